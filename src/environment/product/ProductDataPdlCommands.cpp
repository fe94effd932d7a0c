// The model's data files, and the bytes of its PDL commands.

#include "environment/product/internal/AmpCommands.h"
#include "environment/product/internal/PdlCommandFile.h"
#include "environment/product/ProductData.h"
#include "environment/security/RevertToPrinterSelfWrapper.h"
#include "utilities/debuggingandexceptions/VorlaException.h"
#include "utilities/utilitiesdll/storage/SimpleFile.h"

#include <algorithm>
#include <string_view>

namespace
{

struct LanguageName
{
    const wchar_t* name;
    ProductData::PdlType type;
};
constexpr LanguageName koLanguageNames[] = {
    {L"PCL", ProductData::PDL_PCL},   {L"PJL", ProductData::PDL_PCL}, {L"PCL5", ProductData::PDL_PCL5},
    {L"PCL6", ProductData::PDL_PCL6}, {L"PS", ProductData::PDL_PS},
};

constexpr wchar_t kchQuote = L'"';
constexpr wchar_t kszLineEnd[] = L"\r\n";
constexpr wchar_t kchCommandStart = L'&';
constexpr wchar_t kchCommandEnd = L';';
constexpr wchar_t kchNumberStart = L'#';
constexpr int knDecimalBase = 10;
constexpr int knBitsPerByte = 8;
constexpr unsigned kuByteMask = 0xFF;

// The int32 of the caller's position block.
enum PositionIndex
{
    kOriginX = 0,
    kOriginY = 1,
    kPhysicalAreaX = 2,
    kPhysicalAreaY = 3,
};

// Languages whose instructions never take a line end: their streams are binary.
bool IsBinaryLanguage(ProductData::PdlType language)
{
    return language == ProductData::PDL_PCL5 || language == ProductData::PDL_PCL6;
}

void AppendLittleEndian(ByteBuffer& out, unsigned value, int bytes)
{
    for (int index = 0; index < bytes; ++index, value >>= knBitsPerByte)
        out.appendByte(static_cast<unsigned char>(value & kuByteMask));
}

bool IsDecimalDigit(wchar_t unit)
{
    return unit >= L'0' && unit <= L'9';
}

} // namespace

bool ProductData::LoadFile(InfoType type, ByteBuffer& out)
{
    // A missing file may only mean that the package has not been unpacked yet on this machine: one unpack, then once
    // more.
    for (bool unpackTried = false;; unpackTried = true)
    {
        CVString path;
        if (!GetPath(type, path))
            return false;
        if (const std::optional<bool> read = ReadDataFile(path, out))
            return *read;
        if (unpackTried || !UnpackProductCabFile(kReasonNone, {}, {}, type != IT_FDB))
            return false;
    }
}

std::optional<bool> ProductData::ReadDataFile(const CVString& path, ByteBuffer& out)
{
    RevertToPrinterSelfWrapper spoolerSelf;
    spoolerSelf.RemoveImpersonationTokenOnlyIfInSpooler();
    SimpleFile file(path);
    if (!file.FileExists())
        return std::nullopt;
    try
    {
        ByteBuffer bytes;
        file.ReadTheFile(bytes);
        out = std::move(bytes);
        return true;
    }
    catch (const VorlaException&)
    {
        return false;
    }
}

bool ProductData::GetPDLCommand(CVString feature, CVString option, PdlType language, ByteBuffer& out, void* positions,
                                CVString qualifier, bool appendLineEnd)
{
    if (m_voPdlCommands.empty())
        ReadPdlCommandFile(appendLineEnd);
    return FindPDLInstruction(feature, option, language, qualifier, out, positions);
}

bool ProductData::FindPDLInstruction(CVString feature, CVString option, PdlType language, CVString qualifier,
                                     ByteBuffer& out, void* positions)
{
    const auto entry = std::ranges::find_if(m_voPdlCommands, [&](const PDLCommandEntry& candidate) {
        return candidate.m_csFeature == feature && candidate.m_csOption == option &&
               (candidate.m_csQualifier.IsEmpty() || (!qualifier.IsEmpty() && candidate.m_csQualifier == qualifier)) &&
               candidate.m_eLanguage == language;
    });
    if (entry == m_voPdlCommands.end())
        return false;
    ByteBuffer bytes;
    if (!ConvertAmpCommands(entry->m_csInstruction, bytes, positions))
        return false;
    out = std::move(bytes);
    return true;
}

void ProductData::ReadPdlCommandFile(bool appendLineEnd)
{
    ByteBuffer bytes;
    if (!LoadFile(IT_PDL, bytes))
        return;
    const CVString text = bytes.getAsStringValueFromAnsiBuffer();
    const std::wstring_view view(text.GetLpcwstr(), text.GetLength());
    size_t position = 0;
    std::wstring_view block;
    while (GetPDLXMLFeature(view, position, block))
    {
        product::ScanFeatureSet(block, [&](const product::PdlInstructionText& found) {
            PDLCommandEntry& entry = m_voPdlCommands.emplace_back();
            entry.m_csFeature = CVString(found.feature.data(), static_cast<int>(found.feature.size()));
            entry.m_csOption = CVString(found.option.data(), static_cast<int>(found.option.size()));
            entry.m_eLanguage = GetPDLType(CVString(found.language.data(), static_cast<int>(found.language.size())));
            entry.m_csQualifier = CVString(found.qualifier.data(), static_cast<int>(found.qualifier.size()));
            entry.m_csInstruction = CVString(found.instruction.data(), static_cast<int>(found.instruction.size()));
            entry.m_csInstruction.Remove(kchQuote);
            if (appendLineEnd && !IsBinaryLanguage(entry.m_eLanguage))
                entry.m_csInstruction += kszLineEnd;
        });
    }
}

bool ProductData::GetPDLXMLFeature(std::wstring_view text, size_t& position, std::wstring_view& block)
{
    return product::FindNextFeatureSet(text, position, block);
}

ProductData::PdlType ProductData::GetPDLType(const CVString& text)
{
    const auto found = std::ranges::find_if(
        koLanguageNames, [&text](const LanguageName& language) { return text.CompareNoCase(language.name) == 0; });
    return found == std::end(koLanguageNames) ? PDL_OTHER : found->type;
}

bool ProductData::ConvertAmpCommands(const CVString& instruction, ByteBuffer& out, void* positions)
{
    const std::wstring_view text(instruction.GetLpcwstr(), instruction.GetLength());
    const auto plain = [&out](std::wstring_view piece) {
        OutputPDLCommand(out, CVString(piece.data(), static_cast<int>(piece.size())));
    };
    size_t start = text.find(kchCommandStart);
    plain(text.substr(0, start));
    if (start == std::wstring_view::npos)
        return true;
    // A command without its ';' is dropped with everything after it.
    for (size_t end = text.find(kchCommandEnd, start + 1); end != std::wstring_view::npos;
         end = text.find(kchCommandEnd, start + 1))
    {
        size_t next = end + 1;
        const AMPCMD* row = product::FindAmpCommand(text.substr(start, next - start));
        if (row && row->takesNumber && next < text.size() && text[next] == kchNumberStart)
        {
            // The number wraps at 32 bits, as it always has.
            unsigned number = 0;
            for (++next; next < text.size() && IsDecimalDigit(text[next]); ++next)
                number = number * knDecimalBase + static_cast<unsigned>(text[next] - L'0');
            const AMPCMD numeric{{}, static_cast<std::int32_t>(number), false, AMPCMD::K_NUMBER};
            OutputAMPValue(out, &numeric, positions);
        }
        else if (!OutputAMPValue(out, row, positions))
        {
            return false;
        }
        start = text.find(kchCommandStart, next);
        plain(text.substr(next, start == std::wstring_view::npos ? std::wstring_view::npos : start - next));
        if (start == std::wstring_view::npos)
            return true;
    }
    return true;
}

void ProductData::OutputPDLCommand(ByteBuffer& out, const CVString& text)
{
    if (text.IsEmpty())
        return;
    const std::vector<char> ansi = text.GetAsMultiByte(CP_ACP);
    // Without the terminator.
    out.insert(out.end(), ansi.begin(), ansi.end() - 1);
}

bool ProductData::OutputAMPValue(ByteBuffer& out, const AMPCMD* row, void* positions)
{
    if (!row)
        return true;
    const auto* block = static_cast<const std::int32_t*>(positions);
    const auto value = static_cast<unsigned>(row->value);
    switch (row->kind)
    {
    case AMPCMD::K_NUMBER: {
        unsigned rest = value;
        do
        {
            out.appendByte(static_cast<unsigned char>(rest & kuByteMask));
            rest >>= knBitsPerByte;
        } while (rest != 0);
        return true;
    }
    case AMPCMD::K_BYTE:
        AppendLittleEndian(out, value, sizeof(std::uint8_t));
        return true;
    case AMPCMD::K_WORD:
        AppendLittleEndian(out, value, sizeof(std::uint16_t));
        return true;
    case AMPCMD::K_DWORD:
        AppendLittleEndian(out, value, sizeof(std::uint32_t));
        return true;
    case AMPCMD::K_ORIGIN:
    case AMPCMD::K_PHYSICAL_AREA: {
        if (!block)
            return false;
        const bool origin = row->kind == AMPCMD::K_ORIGIN;
        AppendLittleEndian(out, static_cast<unsigned>(block[origin ? kOriginX : kPhysicalAreaX]),
                           sizeof(std::uint16_t));
        AppendLittleEndian(out, static_cast<unsigned>(block[origin ? kOriginY : kPhysicalAreaY]),
                           sizeof(std::uint16_t));
        return true;
    }
    default:
        return true;
    }
}

#include "utilities/utilitiesdll/storage/ClientJobDataReaderWriter.h"

#include "utilities/utilitiesdll/foundation/VorlaUtilities.h"
#include "utilities/utilitiesdll/win32/Fetch.h"

#include <cwchar>
#include <cwctype>

namespace
{

constexpr DWORD kdwJobInfoLevel = 2;
// From the private-use area, whose units are never white space nor letters of a script.
constexpr wchar_t kwcMarker = 0xF0;
constexpr int knHighByteShift = 8;
constexpr wchar_t kwcLowByte = 0x00FF;
constexpr wchar_t kwcHighByte = 0xFF00;
constexpr wchar_t kwcFirstUnitBeyondLatin1 = 0x0100;
constexpr wchar_t kwcItemEnd = L';';
constexpr wchar_t kwcValueStart = L'=';

// The job's level-2 information, or nothing.
ByteBuffer ReadJob(HANDLE printer, DWORD job)
{
    auto information = win32::FetchGrowing([&](BYTE* data, DWORD size, DWORD* needed) {
        return ::GetJobW(printer, job, kdwJobInfoLevel, data, size, needed) == TRUE;
    });
    if (!information || !information->As<JOB_INFO_2W>())
        return {};
    return std::move(information->Bytes());
}

wchar_t SwapNibbles(wchar_t unit)
{
    const auto low = static_cast<wchar_t>(unit & kwcLowByte);
    return static_cast<wchar_t>((unit & kwcHighByte) | ((low << 4) & 0xF0) | (low >> 4));
}

// Encoded values may be white space above Latin-1 (U+3000 among them), so only the syntax's own blanks go.
bool IsSyntaxBlank(wchar_t unit)
{
    return unit < kwcFirstUnitBeyondLatin1 && std::iswspace(unit);
}

CVString KeyOf(wchar_t kind, int id)
{
    return CVString::FormatString(L"%c%u=", kind, static_cast<unsigned>(id));
}

// Where the newest item with that key begins: at the start of the text or of an item.
int FindItem(const CVString& text, const CVString& key)
{
    for (int at = text.Find(key); at >= 0; at = text.Find(key, at + 1))
    {
        if (at == 0 || text[at - 1] == kwcItemEnd)
            return at;
    }
    return -1;
}

} // namespace

ClientJobDataReaderWriter::ClientJobDataReaderWriter(void* printer, unsigned long job)
    : m_hPrinter(printer), m_dwJob(job), m_oJobInformation(ReadJob(printer, job))
{
    if (m_oJobInformation.empty())
        return;
    m_pJobInfo2 = reinterpret_cast<JOB_INFO_2W*>(m_oJobInformation.data());
    if (!m_pJobInfo2->pParameters)
        return;
    for (const wchar_t* unit = m_pJobInfo2->pParameters; *unit; ++unit)
    {
        if (!IsSyntaxBlank(*unit))
            m_csParameters += *unit;
    }
}

ClientJobDataReaderWriter::~ClientJobDataReaderWriter() = default;

void ClientJobDataReaderWriter::Dump() const {}

CVString ClientJobDataReaderWriter::EncodeCharsDisallowedInValues(const CVString& value)
{
    CVString encoded = value;
    for (int index = 0; index < encoded.GetLength(); ++index)
    {
        wchar_t unit = SwapNibbles(encoded[index]);
        if ((unit & kwcHighByte) == 0)
            unit = static_cast<wchar_t>(unit | (kwcMarker << knHighByteShift));
        encoded.SetAt(index, unit);
    }
    return encoded;
}

CVString ClientJobDataReaderWriter::RestoreCharsDisallowedInValues(const CVString& value)
{
    CVString restored = value;
    for (int index = 0; index < restored.GetLength(); ++index)
    {
        wchar_t unit = SwapNibbles(restored[index]);
        if ((unit >> knHighByteShift) == kwcMarker)
            unit = static_cast<wchar_t>(unit & kwcLowByte);
        restored.SetAt(index, unit);
    }
    return restored;
}

bool ClientJobDataReaderWriter::FindValue(wchar_t kind, int id, CVString& value) const
{
    const int at = FindItem(m_csParameters, KeyOf(kind, id));
    if (at < 0)
        return false;
    const int start = m_csParameters.Find(kwcValueStart, at);
    const int end = m_csParameters.Find(kwcItemEnd, at);
    if (end < 0)
        return false;
    value = m_csParameters.Mid(start + 1, end - start - 1);
    return true;
}

bool ClientJobDataReaderWriter::GetStringFromParameterList(int id, CVString& out)
{
    out.Empty();
    CVString value;
    if (!FindValue(L'S', id, value))
        return false;
    out = RestoreCharsDisallowedInValues(value);
    return true;
}

bool ClientJobDataReaderWriter::GetLongFromParameterList(int id, long& out)
{
    out = 0;
    CVString value;
    if (!FindValue(L'L', id, value))
        return false;
    // As _wtoi reads it; a number beyond 32 bits is held at the nearest limit.
    out = std::wcstol(value, nullptr, 10);
    return true;
}

bool ClientJobDataReaderWriter::GetByteBufferFromParameterList(int id, ByteBuffer& out)
{
    CVString text;
    if (!GetStringFromParameterList(id, text))
        return false;
    int size = VorlaUtilities::Base64DecodeGetRequiredLength(text.GetLength());
    out.assign(static_cast<size_t>(size), 0);
    if (!VorlaUtilities::Base64Decode(text, text.GetLength(), out.data(), &size))
        return false;
    out.resize(static_cast<size_t>(size));
    return true;
}

void ClientJobDataReaderWriter::AddToParameterList(int id, CVString value)
{
    m_csParameters = KeyOf(L'S', id) + EncodeCharsDisallowedInValues(value) + kwcItemEnd + m_csParameters;
}

void ClientJobDataReaderWriter::AddToParameterList(int id, long value)
{
    m_csParameters =
        KeyOf(L'L', id) + CVString::FormatString(L"%d", static_cast<int>(value)) + kwcItemEnd + m_csParameters;
}

bool ClientJobDataReaderWriter::RemoveFromParameterList(int id)
{
    int at = FindItem(m_csParameters, KeyOf(L'S', id));
    const int number = FindItem(m_csParameters, KeyOf(L'L', id));
    if (at < 0 || (number >= 0 && number < at))
        at = number;
    if (at < 0)
        return false;
    const int end = m_csParameters.Find(kwcItemEnd, at);
    if (end < 0)
        return false;
    m_csParameters.Delete(at, end - at + 1);
    return true;
}

void ClientJobDataReaderWriter::CommitAdditions()
{
    if (!m_pJobInfo2)
        return;
    ByteBuffer fresh = ReadJob(m_hPrinter, m_dwJob);
    if (fresh.empty())
        return;
    m_oJobInformation = std::move(fresh);
    m_pJobInfo2 = reinterpret_cast<JOB_INFO_2W*>(m_oJobInformation.data());
    m_pJobInfo2->pParameters = m_csParameters.GetLpwstrForReadingOnly();
    m_pJobInfo2->Position = JOB_POSITION_UNSPECIFIED;
    ::SetJobW(m_hPrinter, m_dwJob, kdwJobInfoLevel, m_oJobInformation.data(), 0);
}

// VorlaUtilities: the names under which printers and ports are stored.

#include "environment/print/internal/HiddenPrinterName.h"
#include "utilities/utilitiesdll/crypto/Hash32.h"
#include "utilities/utilitiesdll/foundation/VorlaUtilities.h"

#include <algorithm>
#include <string_view>

namespace
{

constexpr int knLongestPlainIppAddress = 30;

struct Escape
{
    const wchar_t* text;
    const wchar_t* replacement;
};

constexpr Escape kaEscapes[] = {{L"\\", L"`"},    {L"/", L","},    {L":", L"&CN&"}, {L"*", L"&AS&"}, {L"?", L"&QM&"},
                                {L"\"", L"&DQ&"}, {L"<", L"&LT&"}, {L">", L"&GT&"}, {L"|", L"&PI&"}};
constexpr Escape kaFinalEscapes[] = {{L" ", L"&SP&"}, {L".", L"&DT&"}};

constexpr std::wstring_view kszNotInFileNames = L"\\/:?\"<>|";

// The system also takes the superscript digits one to three for device numbers.
constexpr const wchar_t* kaReservedFileNames[] = {
    L".",         L"..",        L"CON",  L"PRN",       L"AUX",       L"NUL",       L"COM1",   L"COM2",
    L"COM3",      L"COM4",      L"COM5", L"COM6",      L"COM7",      L"COM8",      L"COM9",   L"COM\u00B9",
    L"COM\u00B2", L"COM\u00B3", L"LPT1", L"LPT2",      L"LPT3",      L"LPT4",      L"LPT5",   L"LPT6",
    L"LPT7",      L"LPT8",      L"LPT9", L"LPT\u00B9", L"LPT\u00B2", L"LPT\u00B3", L"CONIN$", L"CONOUT$"};

CVString EscapedForKeyName(CVString name)
{
    for (const auto& [text, replacement] : kaEscapes)
        name.Replace(text, replacement);
    for (const auto& [text, replacement] : kaFinalEscapes)
    {
        if (name.Right(1) == text)
            return name.Left(name.GetLength() - 1) + replacement;
    }
    return name;
}

bool IsReservedFileName(const CVString& name)
{
    return std::ranges::any_of(kaReservedFileNames,
                               [&](const wchar_t* reserved) { return name.CompareNoCase(reserved) == 0; });
}

} // namespace

CVString VorlaUtilities::GetPrinterPortsKey()
{
    return L"PrinterPorts";
}

CVString VorlaUtilities::GetLanFaxKey()
{
    return L"Fax";
}

CVString VorlaUtilities::GetLanFaxPreferencesKey()
{
    return GetLanFaxKey() + L"Preferences";
}

CVString VorlaUtilities::ConvertPrinterNameToRegistryKey(const CVString& printerName, HANDLE printer)
{
    return EscapedForKeyName(ResolveHiddenPrinterName(printerName, printer).SpanExcluding(L","));
}

CVString VorlaUtilities::ConvertPrinterNameToFilenameCompatible(const CVString& printerName, HANDLE printer)
{
    CVString name = ConvertPrinterNameToRegistryKey(printerName, printer);
    MakeStringCompatibleWithFilenameCompatible(name);
    return name;
}

CVString VorlaUtilities::GetPrinterPortNameCompatibleWithRegistryAndFiles(const CVString& portName, bool /*unused*/)
{
    CVString name = portName.SpanExcluding(L",");
    if (name.GetLength() > knLongestPlainIppAddress && name.Find(L".printer") >= 0)
        name.Format(L"IPP_%x", Hash32::GetHash32(name));
    MakeStringCompatibleWithFilenameCompatible(name);
    return name;
}

void VorlaUtilities::MakeStringCompatibleWithFilenameCompatible(CVString& text)
{
    text.TrimLeft();
    text.TrimRight();
    for (int index = 0; index < text.GetLength(); ++index)
    {
        if (text[index] < L' ' || kszNotInFileNames.find(text[index]) != std::wstring_view::npos)
            text.SetAt(index, L'_');
    }
    // One pass each, so a run is only halved.
    text.Replace(L"__", L"_");
    text.Replace(L"  ", L" ");
    if (IsReservedFileName(text))
        text += L"_port";
}

// The capability word: the rule of each group of bits, and the two places where its answers are kept.

#include "environment/print/PrintDriver.h"
#include "environment/print/Printer.h"
#include "environment/system/OperatingSystem.h"
#include "utilities/debuggingandexceptions/internal/Raise.h"

#include <algorithm>
#include <span>

namespace
{

using Bits = unsigned long long;

struct Keyword
{
    const wchar_t* text; // in lower case
    Bits bits;
};

constexpr Keyword kaoLanguages[] = {
    {L"postscript", PrintDriver::kullPdlPostScript},
    {L"hpgl2", PrintDriver::kullPdlHpgl2},
    {L"pclxl", PrintDriver::kullPdlPclXl},
    {L"vraster", PrintDriver::kullPdlRaster},
    {L"xps", PrintDriver::kullPdlXps},
    {L"pdf", PrintDriver::kullPdlPdf},
};

constexpr Keyword kaoColorModes[] = {
    {L"color", PrintDriver::kullColor},
    {L"monochrome", PrintDriver::kullMonochrome},
};

constexpr Keyword kaoXpsConfigModules[] = {
    {L"ps5ui.dll", PrintDriver::kullXpsWithPScriptUi},
    {L"unidrvui.dll", PrintDriver::kullXpsWithUnidrvUi},
};

// The core drivers' file versions are all 0.3.build.revision.
constexpr DWORD kdwCoreSeries = MAKELONG(3, 0);
constexpr DWORD kdwBuild1296 = MAKELONG(4, 1296);
constexpr DWORD kdwBuild5252 = MAKELONG(0, 5252);

bool Mentions(CVString text, const wchar_t* lowerCaseWord)
{
    text.MakeLower();
    return text.Find(lowerCaseWord) >= 0;
}

// The bits of the table's first keyword that the text holds, or none.
Bits Classify(const CVString& text, std::span<const Keyword> keywords)
{
    const auto found = std::ranges::find_if(keywords, [&](const Keyword& word) { return Mentions(text, word.text); });
    return found == keywords.end() ? 0 : found->bits;
}

bool IsYes(HANDLE printer, const wchar_t* value)
{
    return Mentions(PrintDriver::GetDeviceFeatureValueString(printer, value), L"yes");
}

// Build and revision of a core driver's module; 0 when it has no version, or one of another series.
DWORD CoreBuild(const CVString& module)
{
    ULARGE_INTEGER version{};
    OperatingSystem().GetFileVersion(module, version.QuadPart);
    return version.HighPart == kdwCoreSeries ? version.LowPart : 0;
}

Bits BitsIf(bool condition, Bits bits)
{
    return condition ? bits : 0;
}

Bits ClassifyXpsDriver(const DRIVER_INFO_2W& driver)
{
    const Bits type = Classify(driver.pConfigFile, kaoXpsConfigModules);
    if (type == 0)
        Raise<ExceptionPrintDriverFailure>(L"PrintDriver::GetBaseDriverTypeFromDriverInfo2");
    const Bits language = Mentions(driver.pName, L" pdf") ? PrintDriver::kullPdlPdf : PrintDriver::kullPdlXps;
    return type | language | PrintDriver::kullCore5252;
}

Bits ClassifyCoreDriver(const DRIVER_INFO_2W& driver)
{
    const CVString module = driver.pDriverPath;
    if (Mentions(module, L"unidrv.dll"))
    {
        const DWORD build = CoreBuild(module);
        return PrintDriver::kullUnidrv | BitsIf(build >= kdwBuild1296, PrintDriver::kullUnidrvCore1296) |
               BitsIf(build >= kdwBuild5252, PrintDriver::kullCore5252);
    }
    if (Mentions(module, L"pscript5.dll"))
    {
        return PrintDriver::kullPScript | PrintDriver::kullPdlPostScript |
               BitsIf(CoreBuild(module) >= kdwBuild5252, PrintDriver::kullCore5252);
    }
    return Mentions(module, L"mxdwdrv.dll") ? ClassifyXpsDriver(driver) : 0;
}

// What the installer stored in place of the core driver's bits; 0 when it stored nothing.
Bits StoredBaseCapabilities(HANDLE printer)
{
    Bits stored = 0;
    DWORD type = REG_NONE;
    DWORD needed = 0;
    Printer::GetPrinterDataExMandatoryWrapper(printer, Printer::kszDriverDataKey, L"vBaseDriverCaps", &type,
                                              reinterpret_cast<BYTE*>(&stored), sizeof(stored), &needed);
    return stored;
}

} // namespace

unsigned long long PrintDriver::GetDriverCapability(HANDLE printer, unsigned long long mask)
{
    if (!Printer::IsValidHandle(printer))
        Raise<ExceptionPrintDriverFailure>(L"PrintDriver::GetDriverCapability");
    if (m_ullCapabilities & mask)
        return m_ullCapabilities & mask;

    // The empty name is never entered: all drivers whose names cannot be read would share one entry.
    CVString driver = PrintDriver().GetDriverName(printer);
    if (!driver.IsEmpty() && m_CapabilityCaches.CheckCache(driver, m_ullCapabilities) && (m_ullCapabilities & mask))
        return m_ullCapabilities & mask;

    const Bits answer = ApplyGroupRule(printer, mask) & mask;
    if (mask == kullColorModeMask)
        return answer;

    if (driver.IsEmpty())
        driver = PrintDriver().GetDriverName(printer);
    if (!driver.IsEmpty())
        m_CapabilityCaches.AddCacheEntry(driver, m_ullCapabilities);
    return answer;
}

unsigned long long PrintDriver::GetDriverCapability(const wchar_t* name, unsigned long long mask)
{
    return GetDriverCapability(Printer().CreateHandle(name), mask);
}

unsigned long long PrintDriver::GetCapabilities(HANDLE printer)
{
    // Collected apart from the word, which any of the queries may replace by a cached one without the colour mode.
    Bits answers = 0;
    for (const Bits mask : {kullBaseDriverTypeMask, kullPdlMask, kullColorModeMask, kullInboxMask})
        answers |= GetDriverCapability(printer, mask);
    AddCapabilities(answers);
    return m_ullCapabilities;
}

unsigned long long PrintDriver::GetCapabilities(const wchar_t* name)
{
    return GetCapabilities(Printer().CreateHandle(name));
}

unsigned long long PrintDriver::AddCapabilities(unsigned long long bits)
{
    m_ullCapabilities |= bits;
    return bits;
}

unsigned long long PrintDriver::ApplyGroupRule(HANDLE printer, unsigned long long mask)
{
    switch (mask)
    {
    case kullBaseDriverTypeMask:
        return GetBaseDriverTypeFromDriverInfo2(printer);
    case kullPdlMask:
        return GetPDLTypeFromHandle(printer);
    case kullColorModeMask:
        return GetColorModeFromHandle(printer);
    case kullInboxMask:
        return GetInboxModeFromHandle(printer);
    default:
        return 0;
    }
}

unsigned long long PrintDriver::GetBaseDriverTypeFromDriverInfo2(HANDLE printer)
{
    const Bits stored = StoredBaseCapabilities(printer);
    return AddCapabilities(stored ? stored : ClassifyCoreDriver(PrintDriver().ReadLevel2(printer)));
}

unsigned long long PrintDriver::GetBaseDriverTypeFromDriverInfo2(const wchar_t* name)
{
    return GetBaseDriverTypeFromDriverInfo2(Printer().CreateHandle(name));
}

unsigned long long PrintDriver::GetPDLTypeFromHandle(HANDLE printer)
{
    CVString language = GetDeviceFeatureValueString(printer, L"vPDL");
    if (language.IsEmpty())
    {
        const std::vector<CVString> published = GetDeviceFeatureValueStringsEx(printer, L"DsDriver", L"printLanguage");
        if (!published.empty())
            language = published.front();
    }
    return AddCapabilities(Classify(language, kaoLanguages));
}

unsigned long long PrintDriver::GetColorModeFromHandle(HANDLE printer)
{
    return AddCapabilities(Classify(GetDeviceFeatureValueString(printer, L"vColor"), kaoColorModes));
}

unsigned long long PrintDriver::GetInboxModeFromHandle(HANDLE printer)
{
    return AddCapabilities(IsYes(printer, L"vInbox") ? kullInbox : kullNotInbox);
}

unsigned long long PrintDriver::GetPrintProcessorInstalledFromHandle(HANDLE printer)
{
    if (const Bits known = m_ullCapabilities & kullPrintProcessorMask)
        return known;
    return AddCapabilities(IsYes(printer, L"vPrintProc") ? kullPrintProcessorInstalled
                                                         : kullPrintProcessorNotInstalled);
}

unsigned long long PrintDriver::GetPrintProcessorInstalledFromName(const wchar_t* name)
{
    return GetPrintProcessorInstalledFromHandle(Printer().CreateHandle(name));
}

bool PrintDriver::IsWcsSupported(HANDLE printer)
{
    const auto isColorPlugIn = [](const CVString& path) { return path.Find(L"vrgmmp01.dll") > 0; };
    return OperatingSystem::IsOsVersionGreaterThanOrEqual(6, 0) &&
           (GetDriverCapability(printer, kullColorModeMask) & kullColor) &&
           std::ranges::any_of(ReadDependentPaths(printer), isColorPlugIn);
}

bool PrintDriver::IsWcsSupported(const wchar_t* name)
{
    return IsWcsSupported(Printer().CreateHandle(name));
}

// The language of a printer's texts.

#include "environment/print/PrintDriver.h"
#include "environment/system/OperatingSystem.h"
#include "utilities/debuggingandexceptions/Exceptions.h"
#include "utilities/utilitiesdll/text/TextResourceLoader.h"

#include <vector>

namespace
{

constexpr int knLanguageShift = 48; // above kullLanguageValid
constexpr unsigned long long kullLanguageMask = 0xFFFF;

} // namespace

unsigned long long PrintDriver::GetDriverLanguage(HANDLE printer)
{
    if (m_ullCapabilities & kullLanguageValid)
        return m_ullCapabilities >> knLanguageShift;
    try
    {
        const unsigned long long language =
            OperatingSystem().GetFileLanguage(TextResourceLoader::GenerateTextDllFilePath(printer)) & kullLanguageMask;
        AddCapabilities(kullLanguageValid | language << knLanguageShift);
        return language;
    }
    catch (const ExceptionOperatingSystemFailure&)
    {
        return 0; // not remembered: the module may be installed yet
    }
}

CVString PrintDriver::GetDriverLanguageString(HANDLE printer)
{
    const LCID locale = MAKELCID(static_cast<LANGID>(GetDriverLanguage(printer)), SORT_DEFAULT);
    const int units = ::GetLocaleInfoW(locale, LOCALE_SENGLANGUAGE, nullptr, 0);
    if (units <= 0)
        return L"Unknown";
    std::vector<wchar_t> name(units);
    const int written = ::GetLocaleInfoW(locale, LOCALE_SENGLANGUAGE, name.data(), units);
    return written > 0 ? CVString(name.data(), written - 1) : CVString();
}

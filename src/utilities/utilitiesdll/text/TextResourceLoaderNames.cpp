// What the driver's modules call each language.

#include "utilities/utilitiesdll/text/internal/Languages.h"
#include "utilities/utilitiesdll/text/TextResourceLoader.h"

#include <algorithm>

namespace
{

const Language* FindLanguage(const CVString& code)
{
    const Language* language =
        std::ranges::find_if(kaoLanguages, [&](const Language& each) { return code == each.code; });
    return language == std::end(kaoLanguages) ? nullptr : language;
}

// The caller holds the lock.
const std::map<CVString, CVString>& FilledOnce(std::map<CVString, CVString>& map, const wchar_t* Language::*column)
{
    if (map.empty())
    {
        for (const Language& language : kaoLanguages)
            map.emplace(language.code, language.*column);
    }
    return map;
}

} // namespace

CVString TextResourceLoader::GetTranslatedStringForLanguage(const CVString& code)
{
    const Language* language = FindLanguage(code);
    return language ? LoadStringW(language->displayNameTextId) : CVString();
}

const std::map<CVString, CVString>& TextResourceLoader::GetRegistrationLanguageAbbreviations()
{
    const OwnedCriticalResource lock(m_soResourceLoaderResource);
    return FilledOnce(m_omappingOfRegistrationLanguageAbbreviations, &Language::registrationAbbreviation);
}

const std::map<CVString, CVString>& TextResourceLoader::GetHyperlinkLangCodes()
{
    const OwnedCriticalResource lock(m_soResourceLoaderResource);
    return FilledOnce(m_omappingOfHyperlinkLanguageCodes, &Language::hyperlinkWord);
}

const std::map<CVString, CVString>& TextResourceLoader::GetLanguage128Codes()
{
    const OwnedCriticalResource lock(m_soResourceLoaderResource);
    return FilledOnce(m_omappingOfLanguage128Codes, &Language::languageName);
}

CVString TextResourceLoader::GetHyperlinkLanguageCodes()
{
    const OwnedCriticalResource lock(m_soResourceLoaderResource);
    const std::map<CVString, CVString>& words = GetHyperlinkLangCodes();
    const auto word = words.find(GetCurrentLanguage());
    return word == words.end() ? CVString() : word->second;
}

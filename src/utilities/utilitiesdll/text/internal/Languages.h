#pragma once

#include "utilities/attributebytes/DataModelIds.h"
#include "utilities/utilitiesdll/foundation/CVString.h"

#include <windows.h>

// A language that the driver is translated into, with what the driver's modules call it.
struct Language
{
    const wchar_t* code; // the name of the folder that holds its modules
    BYTE primaryId;      // of the user's interface language
    DataModelIds::tagValueEnum deviceSetting;
    unsigned int displayNameTextId;
    const wchar_t* registrationAbbreviation;
    const wchar_t* hyperlinkWord;
    const wchar_t* languageName;
};

inline constexpr wchar_t kszEnglish[] = L"en-us";
inline constexpr wchar_t kszSimplifiedChinese[] = L"zh-chs";
inline constexpr wchar_t kszTraditionalChinese[] = L"zh-cht";
// The folder of the module whose texts are their own ids; it is no language of the table.
inline constexpr wchar_t kszResourceIdsFolder[] = L"vdrv-language-resource-ids";

// The spellings, "arabic" and "JP" among them, are what registrations and links already use.
inline constexpr Language kaoLanguages[] = {
    {L"ar", LANG_ARABIC, DataModelIds::VE_LANGUAGE_ARABIC, 4607, L"AR", L"arabic", L"arabic"},
    {L"bg", LANG_BULGARIAN, DataModelIds::VE_LANGUAGE_BULGARIAN, 2471, L"BG", L"bulgarian", L"Bulgarian"},
    {L"ca-es", LANG_CATALAN, DataModelIds::VE_LANGUAGE_CATALAN, 2179, L"CA", L"catalan", L"Catalan"},
    {L"cs", LANG_CZECH, DataModelIds::VE_LANGUAGE_CZECH, 38, L"CS", L"czech", L"Czech"},
    {L"da", LANG_DANISH, DataModelIds::VE_LANGUAGE_DANISH, 574, L"DA", L"dansk", L"Dansk"},
    {L"de", LANG_GERMAN, DataModelIds::VE_LANGUAGE_GERMAN, 1197, L"DE", L"german", L"Deutsch"},
    {L"el", LANG_GREEK, DataModelIds::VE_LANGUAGE_GREEK, 999, L"EL", L"greek", L"Greek"},
    {kszEnglish, LANG_ENGLISH, DataModelIds::VE_LANGUAGE_ENGLISH, 1523, L"EN", L"english", L"English"},
    {L"es", LANG_SPANISH, DataModelIds::VE_LANGUAGE_SPANISH, 3546, L"ES", L"spanish", L"Espanol"},
    {L"fi", LANG_FINNISH, DataModelIds::VE_LANGUAGE_FINNISH, 2076, L"FI", L"finnish", L"Finnish"},
    {L"fr", LANG_FRENCH, DataModelIds::VE_LANGUAGE_FRENCH, 2939, L"FR", L"french", L"Francais"},
    {L"he", LANG_HEBREW, DataModelIds::VE_LANGUAGE_HEBREW, 705, L"HE", L"hebrew", L"Hebrew"},
    {L"hu", LANG_HUNGARIAN, DataModelIds::VE_LANGUAGE_HUNGARIAN, 2671, L"HU", L"hungarian", L"Hungarian"},
    {L"it", LANG_ITALIAN, DataModelIds::VE_LANGUAGE_ITALIAN, 4134, L"IT", L"italian", L"Italiano"},
    {L"ja", LANG_JAPANESE, DataModelIds::VE_LANGUAGE_JAPANESE, 2880, L"JP", L"japanese", L"Japanese"},
    {L"ko", LANG_KOREAN, DataModelIds::VE_LANGUAGE_KOREAN, 3125, L"KO", L"korean", L"Korean"},
    {L"nl", LANG_DUTCH, DataModelIds::VE_LANGUAGE_DUTCH, 3523, L"NL", L"dutch", L"Nederlands"},
    {L"no", LANG_NORWEGIAN, DataModelIds::VE_LANGUAGE_NORWEGIAN, 4145, L"NO", L"norwegian", L"Norsk"},
    {L"pl", LANG_POLISH, DataModelIds::VE_LANGUAGE_POLISH, 726, L"PL", L"polish", L"Polish"},
    {L"pt-br", LANG_PORTUGUESE, DataModelIds::VE_LANGUAGE_PORTUGUESE, 1723, L"PT", L"portuguese", L"Portugues"},
    {L"ro", LANG_ROMANIAN, DataModelIds::VE_LANGUAGE_ROMANIAN, 3321, L"RO", L"romanian", L"Romanian"},
    {L"ru", LANG_RUSSIAN, DataModelIds::VE_LANGUAGE_RUSSIAN, 683, L"RU", L"russian", L"Russian"},
    {L"sv", LANG_SWEDISH, DataModelIds::VE_LANGUAGE_SWEDISH, 1888, L"SV", L"swedish", L"Svenska"},
    {L"tr", LANG_TURKISH, DataModelIds::VE_LANGUAGE_TURKISH, 110, L"TR", L"turkish", L"Turkish"},
    {L"uk", LANG_UKRAINIAN, DataModelIds::VE_LANGUAGE_UKRAINIAN, 259, L"UK", L"ukrainian", L"Ukrainian"},
    {kszSimplifiedChinese, LANG_CHINESE, DataModelIds::VE_LANGUAGE_CHINESE_SIMPLIFIED, 1579, L"ZH", L"simple-chinese",
     L"ChineseS"},
    {kszTraditionalChinese, LANG_CHINESE, DataModelIds::VE_LANGUAGE_CHINESE_TRADITIONAL, 1783, L"CH",
     L"traditional-chinese", L"ChineseT"},
};

// Where a module of that language lies.
inline CVString ModulePath(const CVString& languageFolder, const CVString& language, const CVString& fileName)
{
    return languageFolder + L'\\' + language + L'\\' + fileName;
}

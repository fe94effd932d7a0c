#pragma once

#include <windows.h>

// A language that the driver is translated into.
struct Language
{
    const wchar_t* code; // the name of the folder that holds its modules
    BYTE primaryId;
};

inline constexpr wchar_t kszEnglish[] = L"en-us";
inline constexpr wchar_t kszSimplifiedChinese[] = L"zh-chs";
inline constexpr wchar_t kszTraditionalChinese[] = L"zh-cht";

inline constexpr Language kaoLanguages[] = {
    {L"ar", LANG_ARABIC},
    {L"bg", LANG_BULGARIAN},
    {L"ca-es", LANG_CATALAN},
    {L"cs", LANG_CZECH},
    {L"da", LANG_DANISH},
    {L"de", LANG_GERMAN},
    {L"el", LANG_GREEK},
    {kszEnglish, LANG_ENGLISH},
    {L"es", LANG_SPANISH},
    {L"fi", LANG_FINNISH},
    {L"fr", LANG_FRENCH},
    {L"he", LANG_HEBREW},
    {L"hu", LANG_HUNGARIAN},
    {L"it", LANG_ITALIAN},
    {L"ja", LANG_JAPANESE},
    {L"ko", LANG_KOREAN},
    {L"nl", LANG_DUTCH},
    {L"no", LANG_NORWEGIAN},
    {L"pl", LANG_POLISH},
    {L"pt-br", LANG_PORTUGUESE},
    {L"ro", LANG_ROMANIAN},
    {L"ru", LANG_RUSSIAN},
    {L"sv", LANG_SWEDISH},
    {L"tr", LANG_TURKISH},
    {L"uk", LANG_UKRAINIAN},
    {kszSimplifiedChinese, LANG_CHINESE},
    {kszTraditionalChinese, LANG_CHINESE},
};

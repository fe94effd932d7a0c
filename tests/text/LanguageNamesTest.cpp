#include "support/Files.h"
#include "support/Test.h"
#include "support/Texts.h"
#include "utilities/utilitiesdll/text/TextResourceLoader.h"

#include <thread>

namespace
{

using Loader = TextResourceLoader;

TEST(LanguageNames, AreTheThreadsTextsForExactlyTheDriversCodes)
{
    EXPECT_EQ(Loader::GetTranslatedStringForLanguage(L"en-us"), L"") << "unbound";
    BindTexts();
    const std::pair<const wchar_t*, const wchar_t*> cases[] = {
        {L"ar", L"4607"}, {L"cs", L"38"},       {L"en-us", L"1523"},
        {L"ja", L"2880"}, {L"zh-cht", L"1783"}, {L"EN-US", L""},
        {L"en", L""},     {L"", L""},           {L"vdrv-language-resource-ids", L""},
    };
    for (const auto& [code, text] : cases)
        EXPECT_EQ(Loader::GetTranslatedStringForLanguage(code), text) << code;
}

TEST(LanguageNames, HoldEveryLanguageOnceHoweverOftenTheyAreAsked)
{
    std::thread([] { Loader::GetHyperlinkLanguageCodes(); }).join();
    for (int round = 0; round < 2; ++round)
    {
        const auto& abbreviations = Loader::GetRegistrationLanguageAbbreviations();
        const auto& words = Loader::GetHyperlinkLangCodes();
        const auto& names = Loader::GetLanguage128Codes();
        for (const auto* map : {&abbreviations, &words, &names})
            EXPECT_EQ(map->size(), 27u);
        EXPECT_EQ(abbreviations.at(L"ja"), L"JP");
        EXPECT_EQ(abbreviations.at(L"zh-cht"), L"CH");
        EXPECT_EQ(abbreviations.at(L"ca-es"), L"CA");
        EXPECT_EQ(words.at(L"ar"), L"arabic");
        EXPECT_EQ(words.at(L"zh-chs"), L"simple-chinese");
        EXPECT_EQ(names.at(L"ar"), L"arabic");
        EXPECT_EQ(names.at(L"es"), L"Espanol");
        EXPECT_EQ(names.at(L"zh-cht"), L"ChineseT");
    }
}

TEST(LanguageNames, GiveTheHyperlinkWordOfTheThreadsLanguage)
{
    EXPECT_EQ(Loader::GetHyperlinkLanguageCodes(), L"") << "unbound";
    BindTexts(Texts::German);
    EXPECT_EQ(Loader::GetHyperlinkLanguageCodes(), L"german");
    BindTexts(Texts::Hebrew);
    EXPECT_EQ(Loader::GetHyperlinkLanguageCodes(), L"hebrew");

    const TempFolder folder;
    CopyTo(TextModulePath(Texts::Ids), folder / L"vdrv-language-resource-ids\\q4txtQN.dll");
    ASSERT_TRUE(Loader::Initialize(folder / L"vdrv-language-resource-ids\\q4txtQN.dll", true));
    EXPECT_EQ(Loader::GetHyperlinkLanguageCodes(), L"");
    EXPECT_EQ(Loader::GetHyperlinkLangCodes().size(), 27u);
}

} // namespace

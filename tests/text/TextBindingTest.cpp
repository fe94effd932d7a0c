#include "support/Cabinets.h"
#include "support/Files.h"
#include "support/ImportSwap.h"
#include "support/Test.h"
#include "support/Texts.h"
#include "utilities/utilitiesdll/text/TextResourceLoader.h"

#include <strsafe.h>
#include <thread>

namespace
{

using Loader = TextResourceLoader;

// The one text that tells the modules apart.
CVString DecimalPoint()
{
    return Loader::LoadStringW(3792);
}

ImportSwap AsThread(DWORD id)
{
    return SWAP_IMPORT(GetCurrentThreadId, [id] { return id; });
}

ImportSwap WithUserLanguage(LANGID id)
{
    return SWAP_IMPORT(GetUserDefaultUILanguage, [id] { return id; });
}

TEST(TextBinding, AnUnboundThreadHasNoTexts)
{
    EXPECT_FALSE(Loader::Initialize(FixturePath(L"missing.dll"), false));
    EXPECT_FALSE(Loader::InitializeByUsingFirstAvailableThreadData());
    EXPECT_EQ(DecimalPoint(), L"");
    EXPECT_EQ(Loader::GetInstance(), nullptr);
    EXPECT_EQ(Loader::GetCurrentLanguage(), L"");
    EXPECT_FALSE(Loader::IsRightToLeftLanguage());

    wchar_t unit = L'x';
    EXPECT_EQ(Loader::LoadStringW(1, nullptr, 2), E_FAIL);
    EXPECT_EQ(Loader::LoadStringW(1, &unit, 1), E_FAIL);
    EXPECT_EQ(unit, L'x') << "there was no room for a terminator";
    EXPECT_EQ(Loader::LoadStringW(1, &unit, 2), E_FAIL);
    EXPECT_EQ(unit, 0);
}

TEST(TextBinding, LoadsTextsByNumberOrDigits)
{
    BindTexts();
    EXPECT_EQ(Loader::LoadStringW(0x7'0000'002A), L"42");
    EXPECT_EQ(Loader::LoadStringFromResourceIdString(L"  42abc"), L"42");
    EXPECT_EQ(Loader::LoadStringFromResourceIdString(L"abc"), L"");
    wchar_t buffer[3];
    EXPECT_EQ(Loader::LoadStringW(962, buffer, sizeof(buffer)), STRSAFE_E_INSUFFICIENT_BUFFER);
    EXPECT_STREQ(buffer, L"96");
}

TEST(TextBinding, OnlyForceMovesABoundThread)
{
    BindTexts(Texts::German);
    EXPECT_TRUE(Loader::Initialize(TextModulePath(Texts::Hebrew), false));
    EXPECT_TRUE(Loader::InitializeEnglishFromCurrentModulePath());
    EXPECT_TRUE(Loader::InitializeFromDesignatedStartingPath(L"C:\\nowhere", L"none.dll", false));
    EXPECT_EQ(DecimalPoint(), L",");

    EXPECT_TRUE(Loader::Initialize(TextModulePath(Texts::Hebrew), true));
    EXPECT_EQ(DecimalPoint(), L".");
    EXPECT_TRUE(Loader::IsRightToLeftLanguage());

    EXPECT_FALSE(Loader::Initialize(FixturePath(L"missing.dll"), true));
    EXPECT_EQ(DecimalPoint(), L"");
    EXPECT_EQ(Loader::GetCurrentLanguage(), L"he");
}

TEST(TextBinding, TakesAPathInABufferForAPath)
{
    // As a system call hands it over; it would convert to a printer's handle.
    wchar_t path[MAX_PATH]{};
    ASSERT_EQ(::StringCchCopyW(path, std::size(path), TextModulePath(Texts::German)), S_OK);
    EXPECT_TRUE(Loader::Initialize(path, true));
    EXPECT_EQ(DecimalPoint(), L",");
}

TEST(TextBinding, EachThreadHasItsOwnTextsAndEachPathIsLoadedOnce)
{
    int loads = 0;
    const auto counted = SWAP_IMPORT(LoadLibraryExW, [&](const wchar_t* path, HANDLE file, DWORD flags) {
        ++loads;
        return ::LoadLibraryExW(path, file, flags);
    });
    BindTexts(Texts::German);
    std::thread([] {
        EXPECT_EQ(DecimalPoint(), L"");
        BindTexts(Texts::German);
        EXPECT_EQ(Loader::GetCurrentLanguage(), L"de");
        BindTexts(Texts::English);
        EXPECT_EQ(DecimalPoint(), L".");
    }).join();
    EXPECT_EQ(DecimalPoint(), L",");
    EXPECT_EQ(Loader::GetInstance(), ::GetModuleHandleW(TextModulePath(Texts::German)));
    EXPECT_EQ(loads, 2);
}

TEST(TextBinding, CopiesTheBindingOfTheLowestBoundThread)
{
    for (const auto& [id, texts] : {std::pair{900, Texts::English}, {400, Texts::German}, {4, Texts::Hebrew}})
    {
        const auto thread = AsThread(id);
        BindTexts(texts);
        if (id == 4)
            Loader::Initialize(FixturePath(L"missing.dll"), true);
    }
    const auto thread = AsThread(900);
    EXPECT_TRUE(Loader::InitializeByUsingFirstAvailableThreadData());
    EXPECT_EQ(DecimalPoint(), L",");
    EXPECT_EQ(Loader::GetCurrentLanguage(), L"de");
}

TEST(TextBinding, TakesTheLanguageFromTheModulesFolder)
{
    const TempFolder folder;
    CopyTo(TextModulePath(Texts::Ids), folder / L"AR\\texts.dll");
    CopyTo(TextModulePath(Texts::German), folder / L"texts.dll");
    EXPECT_TRUE(Loader::Initialize(folder / L"AR\\texts.dll", true));
    EXPECT_TRUE(Loader::IsRightToLeftLanguage());

    CVString twoPieces = folder.Path();
    twoPieces.Replace(L'\\', L'/');
    EXPECT_TRUE(Loader::Initialize(twoPieces + L"\\texts.dll", true));
    EXPECT_EQ(DecimalPoint(), L",");
    EXPECT_EQ(Loader::GetCurrentLanguage(), L"AR");
}

TEST(TextBinding, FindsTheEnglishMainModuleBelowTheLibrary)
{
    if (RerunWithEnglishMainModule())
        return;
    EXPECT_TRUE(Loader::InitializeEnglishFromCurrentModulePath());
    EXPECT_EQ(Loader::GetCurrentLanguage(), L"en-us");
    EXPECT_EQ(Loader::LoadStringW(962), L"962");
}

TEST(TextBinding, PrefersTheUsersLanguageThenEnglishThenAny)
{
    const TempFolder folder;
    const auto french = WithUserLanguage(MAKELANGID(LANG_FRENCH, SUBLANG_FRENCH_SWISS));
    EXPECT_FALSE(Loader::InitializeFromDesignatedStartingPath(folder.Path(), L"texts.dll", true));
    WriteBytes(folder / L"a file", {});
    for (const CVString language : {L"de", L"en-us", L"fr"})
    {
        CopyTo(TextModulePath(Texts::Ids), folder / language + L"\\texts.dll");
        EXPECT_TRUE(Loader::InitializeFromDesignatedStartingPath(folder.Path(), L"texts.dll", true));
        EXPECT_EQ(Loader::GetCurrentLanguage(), language);
    }
}

TEST(TextBinding, ListsTheFoldersThatHoldAModule)
{
    const TempFolder folder;
    for (const wchar_t* file : {L"de\\texts.dll", L"fr\\other.dll", L"he\\texts.dll", L"texts.dll"})
        WriteBytes(folder / file, {});
    std::vector<CVString> languages{L"earlier"};
    Loader::DetermineInstalledLanguageList(folder.Path(), L"texts.dll", languages);
    EXPECT_THAT(languages, testing::UnorderedElementsAre(CVString(L"earlier"), CVString(L"de"), CVString(L"he")));
}

TEST(TextBinding, UnpacksALanguageCabinetOrSaysThatItCannot)
{
    const TempFolder folder;
    EXPECT_FALSE(Loader::UnpackLanguagesCabFile(folder / L"texts.cab", folder / L"out"));
    WriteBytes(folder / L"out\\V5.0\\de\\texts.dll", Bytes("outdated"));
    ASSERT_EQ(RunHostCommand({L"touch", L"-d", L"@0", HostPath(folder / L"out\\V5.0\\de\\texts.dll")}), 0);
    MakeCabinet(folder / L"texts.cab", {{L"V5.0\\de\\texts.dll", ReadBytes(TextModulePath(Texts::German))}});
    EXPECT_TRUE(Loader::UnpackLanguagesCabFile(folder / L"texts.cab", folder / L"out"));
    EXPECT_TRUE(Loader::InitializeFromDesignatedStartingPath(folder / L"out\\V5.0", L"texts.dll", false));
    EXPECT_EQ(DecimalPoint(), L",");
}

TEST(TextBinding, NamesTheUsersLanguage)
{
    const std::pair<LANGID, const wchar_t*> cases[] = {
        {0x0401, L"ar"},     {0x0403, L"ca-es"},  {0x0C07, L"de"},    {0x0809, L"en-us"},  {0x040D, L"he"},
        {0x0814, L"no"},     {0x0816, L"pt-br"},  {0x0422, L"uk"},    {0x0804, L"zh-chs"}, {0x1004, L"zh-chs"},
        {0x0404, L"zh-cht"}, {0x0C04, L"zh-cht"}, {0x041E, L"en-us"},
    };
    for (const auto& [id, code] : cases)
    {
        const auto language = WithUserLanguage(id);
        EXPECT_EQ(Loader::GetCurrentUserUILanguage(), code) << id;
    }
}

} // namespace

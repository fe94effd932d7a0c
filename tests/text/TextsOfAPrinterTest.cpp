#include "support/Cabinets.h"
#include "support/Files.h"
#include "support/ImportSwap.h"
#include "support/TestPrinter.h"
#include "support/Texts.h"
#include "utilities/attributebytes/AttributeBytesTypedValues.h"
#include "utilities/attributebytes/DataModelIds.h"
#include "utilities/attributebytes/PersistentAttributes.h"
#include "utilities/utilitiesdll/text/TextResourceLoader.h"

namespace
{

using Loader = TextResourceLoader;
using namespace DataModelIds;

constexpr wchar_t kszModule[] = L"q4txtQN.dll";

// The printer's device settings with its language setting, as the configuration module stores them.
ByteBuffer DeviceSettingsWithLanguage(tagValueEnum language)
{
    AttributeBytesRawList list;
    list.AddAttributeBytes(AttributeBytes(AttributeBytesFeatureId(FE_LANGUAGE),
                                          AttributeBytesOptionValue(AttributeBytesValueId(language), true)));
    AttributeBytesNameSpaces nameSpaces;
    nameSpaces.SetNameSpaceAttributes(PersistentAttributes::skoDataModelDocPropNameSpace, list);
    return PersistentAttributes(nameSpaces).GetPersistentAttributesState();
}

struct TextsOfAPrinter : testing::Test
{
    TestPrinter printer;
    CVString languageData = printer.Driver().PathOf(L"Vorla\\Language Data");

    TextsOfAPrinter() { printer.SetText(L"vResDll", L"V"); }

    void SetLanguage(tagValueEnum language) const
    {
        printer.SetData(L"VrlDeviceSettings", DeviceSettingsWithLanguage(language));
    }
    void ShipLanguages(std::initializer_list<std::pair<const wchar_t*, Texts>> languages) const
    {
        std::vector<CabinetEntry> entries;
        for (const auto& [code, texts] : languages)
            entries.push_back({CVString(L"V5.0\\") + code + L'\\' + kszModule, ReadBytes(TextModulePath(texts))});
        MakeCabinet(printer.Driver().PathOf(L"q4txtQN.cab"), entries);
    }
    CVString Installed(const wchar_t* code) const { return languageData + L"\\V5.0\\" + code + L'\\' + kszModule; }
};

TEST_F(TextsOfAPrinter, UnpackTheLanguageCabinetAndFollowTheLanguageSetting)
{
    ShipLanguages({{L"de", Texts::German}, {L"en-us", Texts::English}});
    SetLanguage(VE_LANGUAGE_GERMAN);
    EXPECT_EQ(Loader::GenerateTextDllFilePath(printer.Handle()), Installed(L"de"));
    EXPECT_TRUE(Exists(Installed(L"en-us")));
    EXPECT_TRUE(Loader::UnpackLanguagesCabFile(printer.Handle())) << "all is up to date";

    EXPECT_TRUE(Loader::Initialize(printer.Handle(), true));
    EXPECT_EQ(Loader::GetCurrentLanguage(), L"de");
    EXPECT_EQ(Loader::LoadStringW(3792), L",");

    SetLanguage(VE_LANGUAGE_ENGLISH);
    EXPECT_TRUE(Loader::Initialize(printer.Handle(), false));
    EXPECT_EQ(Loader::GetCurrentLanguage(), L"de") << "a bound thread stays bound";
    EXPECT_TRUE(Loader::Initialize(printer.Handle(), true));
    EXPECT_EQ(Loader::GetCurrentLanguage(), L"en-us");
}

TEST_F(TextsOfAPrinter, FallBackToEnglishThenToAnyInstalledLanguage)
{
    ShipLanguages({{L"de", Texts::German}, {L"he", Texts::Hebrew}, {L"en-us", Texts::English}});
    SetLanguage(VE_LANGUAGE_FRENCH);
    EXPECT_TRUE(Loader::Initialize(printer.Handle(), true));
    EXPECT_EQ(Loader::GetCurrentLanguage(), L"en-us");
    EXPECT_EQ(Loader::LoadStringW(3792), L".");

    RemoveTree(languageData + L"\\V5.0\\en-us");
    RemoveTree(printer.Driver().PathOf(L"q4txtQN.cab"));
    const CVString path = Loader::GenerateTextDllFilePath(printer.Handle());
    EXPECT_TRUE(path == Installed(L"de") || path == Installed(L"he")) << path;
}

TEST_F(TextsOfAPrinter, TakeTheUsersLanguageUnlessTheSettingNamesOne)
{
    ShipLanguages({{L"de", Texts::German}});
    const auto german = SWAP_IMPORT(GetUserDefaultUILanguage, [] { return LANGID{0x0407}; });
    EXPECT_EQ(Loader::GenerateTextDllFilePath(printer.Handle()), Installed(L"de")) << "no settings";

    const std::pair<tagValueEnum, CVString> cases[] = {
        {VE_NO_VALUE, L"de"},
        {VE_LANGUAGE_OF_USER, L"de"},
        {VE_LANGUAGE_ARABIC, L"ar"},
        {VE_LANGUAGE_CHINESE_TRADITIONAL, L"zh-cht"},
        {VE_LANGUAGE_RESOURCE_IDS, L"vdrv-language-resource-ids"},
    };
    for (const auto& [setting, code] : cases)
    {
        SetLanguage(setting);
        CopyTo(TextModulePath(Texts::Ids), Installed(code));
        EXPECT_EQ(Loader::GenerateTextDllFilePath(printer.Handle()), Installed(code)) << setting;
    }

    SetLanguage(tagValueEnum{9859});
    RemoveTree(languageData);
    RemoveTree(printer.Driver().PathOf(L"q4txtQN.cab"));
    EXPECT_EQ(Loader::GenerateTextDllFilePath(printer.Handle()), languageData + L"\\V5.0\\\\" + kszModule)
        << "nothing to fall back on";
    EXPECT_FALSE(Loader::Initialize(printer.Handle(), true));
}

TEST_F(TextsOfAPrinter, StillFallBackWhenTheCabinetIsDamaged)
{
    SetLanguage(VE_LANGUAGE_GERMAN);
    WriteBytes(printer.Driver().PathOf(L"q4txtQN.cab"), Bytes("MSCF but nothing more"));
    CopyTo(TextModulePath(Texts::Hebrew), Installed(L"he"));
    EXPECT_FALSE(Loader::UnpackLanguagesCabFile(printer.Handle()));
    EXPECT_EQ(Loader::GenerateTextDllFilePath(printer.Handle()), Installed(L"he"));
}

TEST_F(TextsOfAPrinter, NameTheirModuleByTheKindOfDriver)
{
    const std::pair<const wchar_t*, const wchar_t*> cases[] = {
        {L"QZ", L"q4ftxtQN.dll"},
        {L"D", L"q4dtxtQN.dll"},
        {L"S", L"q4stxtQN.dll"},
        {L"V", L"q4txtQN.dll"},
        {L"v", L""},
        {L"qz", L""},
        {L"", L""},
    };
    for (const auto& [kind, module] : cases)
    {
        printer.SetText(L"vResDll", kind);
        EXPECT_EQ(Loader::GetCompanySpecificLanguageDllFileName(printer.Handle()), module) << kind;
    }
    printer.DeleteData(L"vResDll");
    EXPECT_EQ(Loader::GetCompanySpecificLanguageDllFileName(printer.Handle()), L"");
}

TEST_F(TextsOfAPrinter, ListTheInstalledLanguages)
{
    CopyTo(TextModulePath(Texts::German), Installed(L"de"));
    WriteBytes(languageData + L"\\V5.0\\fr\\q4ftxtQN.dll", {});
    std::vector<CVString> languages;
    Loader::DetermineInstalledLanguageList(printer.Handle(), languages);
    EXPECT_EQ(languages, std::vector<CVString>{L"de"});
}

} // namespace

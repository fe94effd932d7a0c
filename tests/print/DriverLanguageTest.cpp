#include "environment/print/PrintDriver.h"

#include "support/Files.h"
#include "support/TestPrinter.h"
#include "support/Texts.h"

namespace
{

struct DriverLanguage : testing::Test
{
    TestPrinter printer;
    CVString module = printer.Driver().PathOf(L"Vorla\\Language Data\\V5.0\\en-us\\q4txtQN.dll");

    DriverLanguage() { printer.SetText(L"vResDll", L"V"); }
    void Install(Texts texts) const { CopyTo(TextModulePath(texts), module); }
};

TEST_F(DriverLanguage, IsThatOfTheTextModuleAndIsRemembered)
{
    PrintDriver driver;
    Install(Texts::German);
    EXPECT_EQ(driver.GetDriverLanguage(printer.Handle()), 0x0407u);
    EXPECT_EQ(driver.GetCapabilities(printer.Handle()) >> 47, 0x0407u << 1 | 1);

    RemoveTree(module);
    EXPECT_EQ(driver.GetDriverLanguage(printer.Handle()), 0x0407u) << "the file is not read again";
    EXPECT_EQ(driver.GetDriverLanguageString(printer.Handle()), L"German");
    EXPECT_EQ(PrintDriver().GetDriverLanguage(printer.Handle()), 0u) << "a new object finds no module";
}

TEST_F(DriverLanguage, IsReadAgainWhileTheModuleDoesNotTell)
{
    PrintDriver driver;
    Install(Texts::Ids);
    EXPECT_EQ(driver.GetDriverLanguage(printer.Handle()), 0u);
    EXPECT_EQ(driver.GetCapabilities(printer.Handle()) & PrintDriver::kullLanguageValid, 0u);
    Install(Texts::Hebrew);
    EXPECT_EQ(driver.GetDriverLanguageString(printer.Handle()), L"Hebrew");
}

TEST_F(DriverLanguage, IsUnknownWhenTheSystemHasNoNameForIt)
{
    Install(Texts::Odd);
    PrintDriver driver;
    EXPECT_EQ(driver.GetDriverLanguage(printer.Handle()), 0x00FFu);
    EXPECT_EQ(driver.GetDriverLanguageString(printer.Handle()), L"Unknown");
}

} // namespace

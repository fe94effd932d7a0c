#include "environment/print/PrintDriver.h"

#include "support/ImportSwap.h"
#include "support/TestPrinter.h"

namespace
{

constexpr wchar_t kszStored[] = L"vInstallCompleted";

struct InstallationState : testing::Test
{
    TestPrinter printer;
    PrintDriver driver;

    CVString StoredText() const
    {
        DWORD type = REG_NONE;
        const auto bytes = printer.Data(kszStored, TestPrinter::kszDriverData, &type);
        EXPECT_EQ(type, DWORD{REG_SZ});
        return bytes ? CVString(reinterpret_cast<const wchar_t*>(bytes->data())) : CVString(L"(none)");
    }
};

TEST_F(InstallationState, IsWrittenAsTextAndReadBack)
{
    const std::pair<WORD, const wchar_t*> cases[] = {
        {1, L"No"},           {2, L"Phase1Started"}, {4, L"Phase1Done"}, {8, L"Phase2ADone"},
        {16, L"Phase2BDone"}, {32, L"yes"},          {0, L"No"},         {3, L"No"},
        {64, L"No"},
    };
    for (const auto& [state, text] : cases)
    {
        EXPECT_EQ(PrintDriver::SetInstallationState(printer.Handle(), state), 1);
        EXPECT_EQ(StoredText(), text) << state;
        const auto bytes = printer.Data(kszStored);
        ASSERT_TRUE(bytes);
        EXPECT_EQ(bytes->size(), (wcslen(text) + 1) * sizeof(wchar_t)) << "with its terminator";
        const WORD read = (state & (state - 1)) == 0 && state != 0 && state <= 32 ? state : WORD{1};
        EXPECT_EQ(driver.GetInstallationStateFromHandle(printer.Handle()), read) << state;
    }
}

TEST_F(InstallationState, IsReadFromTheFirstWordThatTheTextHolds)
{
    const std::pair<const wchar_t*, WORD> cases[] = {
        {L"", 1},
        {L"PHASE1DONE", 4},
        {L"Phase2CDone", 32},
        {L"installed: YES", 32},
        {L"phase2adone, phase1started", 2},
        {L"unknown yes", 1},
        {L"done", 1},
        {L"Phase2BDone", 16},
    };
    for (const auto& [text, state] : cases)
    {
        printer.SetText(kszStored, text);
        EXPECT_EQ(driver.GetInstallationStateFromHandle(printer.Handle()), state) << text;
    }
    printer.DeleteData(kszStored);
    EXPECT_EQ(driver.GetInstallationStateFromHandle(printer.Handle()), 1);
}

TEST_F(InstallationState, ReadsAsNotInstalledOnAnyFailure)
{
    printer.SetText(kszStored, L"yes");
    EXPECT_EQ(driver.GetInstallationStateFromHandle(nullptr), 1);
    const auto refusing = SWAP_IMPORT(GetPrinterDataExW, [](auto...) { return DWORD{ERROR_ACCESS_DENIED}; });
    EXPECT_EQ(driver.GetInstallationStateFromHandle(printer.Handle()), 1);
}

TEST_F(InstallationState, SaysWhenThePrinterDataDidNotTakeIt)
{
    const auto refusing = SWAP_IMPORT(SetPrinterDataExW, [](auto...) { return DWORD{ERROR_ACCESS_DENIED}; });
    EXPECT_EQ(PrintDriver::SetInstallationState(printer.Handle(), 4), 0);
}

} // namespace

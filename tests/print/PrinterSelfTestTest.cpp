#include "environment/print/Printer.h"

#include "SpoolerStandIns.h"
#include "support/MessageBoxes.h"

namespace
{

TEST(PrinterSelfTest, KnowsTheFamilysPrintersByTheirDriversFiles)
{
    const TestPrinter family({.driver = {.dependentFiles = {L"other.dll", L"Q4UTILQN.DLL"}}});
    const TestPrinter stranger({.driver = {.dependentFiles = {L"other.dll"}}});
    CVString details = L"untouched";
    EXPECT_TRUE(Printer::TestPrinterHandle(family.Handle(), details));
    EXPECT_FALSE(Printer::TestPrinterHandle(nullptr, details) ||
                 Printer::TestPrinterHandle(INVALID_HANDLE_VALUE, details));
    EXPECT_EQ(details, L"untouched");

    const auto expected = [&](const wchar_t* product) {
        return L"Details: The handle reports the printer name=" + stranger.Name() + L", driver name=" +
               stranger.Driver().Name() + L", product UID from PrinterDriverData=" + product;
    };
    EXPECT_FALSE(Printer::TestPrinterHandle(stranger.Handle(), details));
    EXPECT_EQ(details, expected(L"(not found)"));
    stranger.SetText(L"vProdUID", L"KQ07");
    EXPECT_FALSE(Printer::TestPrinterHandle(stranger.Handle(), details));
    EXPECT_EQ(details, expected(L"KQ07"));
}

TEST(PrinterSelfTest, ReportsADriverThatCannotBeRead)
{
    const TestPrinter printer({.driver = {.dependentFiles = {L"q4utilQN.dll"}}});
    const auto refused = SWAP_IMPORT(GetPrinterDriverW, [](auto...) { return FailWith(ERROR_ACCESS_DENIED); });
    const MessageBoxes boxes;
    CVString details;
    EXPECT_FALSE(Printer::TestPrinterHandle(printer.Handle(), details));
    EXPECT_EQ(boxes.Shown().size(), 1u) << "the failed search is reported";
    EXPECT_EQ(details, L"Details: The handle reports the printer name=" + printer.Name() +
                           L", driver name=, product UID from PrinterDriverData=(not found)");
}

} // namespace

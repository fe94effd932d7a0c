#include "environment/print/Spooler.h"
#include "SpoolerStandIns.h"
#include "support/Files.h"
#include "utilities/debuggingandexceptions/Exceptions.h"

namespace
{

TEST(Spooler, HasNoCapabilitiesToTell)
{
    Thrown<ExceptionSpoolerFailure>([] { Spooler().GetCapabilities(); });
}

TEST(Spooler, TakesAPortForAFileUnlessThePrinterUsesIt)
{
    const TempFolder folder;
    const TestPrinter printer({.port = L"LPT1:,FILE:"});
    std::vector<CVString> opened;
    const auto files = SWAP_IMPORT(CreateFileW, [&](const wchar_t* path, auto... arguments) {
        opened.push_back(path);
        return ::CreateFileW(path, arguments...);
    });

    for (const wchar_t* own : {L"lpt1:,file:", L"LPT1:", L"FILE:", L""})
        EXPECT_FALSE(Spooler().IsPrintToFile(printer.Handle(), own)) << own;
    EXPECT_THAT(opened, testing::IsEmpty());

    const CVString missing = folder / L"new.prn";
    EXPECT_TRUE(Spooler().IsPrintToFile(printer.Handle(), missing));
    EXPECT_TRUE(Exists(missing)) << "a missing file is created";
    EXPECT_TRUE(Spooler().IsPrintToFile(nullptr, missing));
    EXPECT_FALSE(Spooler().IsPrintToFile(printer.Handle(), folder.Path()));
    EXPECT_FALSE(Spooler().IsPrintToFile(printer.Handle(), folder / L"no folder\\new.prn"));
    EXPECT_FALSE(Spooler().IsPrintToFile(printer.Handle(), L"FILE"));
    EXPECT_EQ(opened.size(), 4u);
}

} // namespace

#include "environment/print/Printer.h"
#include "support/ImportSwap.h"
#include "support/IsolatedCommonData.h"
#include "support/Test.h"
#include "support/TestPrinter.h"
#include "utilities/utilitiesdll/storage/LowRightsStorage.h"

namespace
{

struct Flag
{
    const wchar_t* file;
    const wchar_t* value;
};

constexpr Flag koFirstLevel{L"MergedDms", L"1stLevelDmMemCacheDirty"};
constexpr Flag koSecondLevel{L"MergedDms", L"2ndLevelDmCacheDirty"};
constexpr Flag koPrintTickets{L"PtPcCache", L"PtPcCachesDirty"};

class PrinterCacheFlags : public testing::Test
{
protected:
    bool IsSet(const Flag& flag) const
    {
        LowRightsStorage storage(m_oPrinter.Handle(), nullptr, nullptr, flag.file, nullptr, nullptr, nullptr);
        return storage.GetBooleanValue(nullptr, flag.value, false);
    }

    IsolatedCommonData m_oCommon;
    TestPrinter m_oPrinter;
    Printer m_oObject{m_oPrinter.Handle()};
};

TEST_F(PrinterCacheFlags, MarkTheMergedDevmodesAndThenThePrintTicketCachesStale)
{
    EXPECT_TRUE(m_oObject.Invalidate1stLevelDevmodeCache());
    EXPECT_TRUE(IsSet(koFirstLevel));
    EXPECT_FALSE(IsSet(koSecondLevel));
    EXPECT_FALSE(IsSet(koPrintTickets));

    EXPECT_TRUE(m_oObject.InvalidateAllDevmodeAndPrintTicketProviderCaches());
    EXPECT_TRUE(IsSet(koSecondLevel));
    EXPECT_TRUE(IsSet(koPrintTickets));
}

TEST_F(PrinterCacheFlags, AnswerFalseWhenTheStorageRefusesAndThenLeaveThePrintTicketCachesAlone)
{
    {
        const auto refused = SWAP_IMPORT(WritePrivateProfileStringW, [](auto...) { return FALSE; });
        EXPECT_FALSE(m_oObject.Invalidate1stLevelDevmodeCache());
        EXPECT_FALSE(m_oObject.InvalidateAllDevmodeAndPrintTicketProviderCaches());
    }
    EXPECT_FALSE(IsSet(koFirstLevel));
    EXPECT_FALSE(IsSet(koPrintTickets));
}

} // namespace

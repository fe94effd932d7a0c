#include "utilities/utilitiesdll/configuration/AccountIDSourceManager.h"

#include "AdministratorRig.h"
#include "support/Sweep.h"
#include "support/TestPrinter.h"
#include "support/Texts.h"
#include "utilities/debuggingandexceptions/VorlaException.h"

namespace
{

constexpr wchar_t kszSection[] = L"AccountIDSource";
constexpr wchar_t kszLastCheck[] = L"AccountIDSourceLastUpdateCheckTime";
constexpr wchar_t kszCopy[] = L"AccountIDSource";
constexpr wchar_t kszHeader[] = L"Number\tId\tEnabled\tOrder\n";
// Python: b''.join(t.encode('utf-16-le') + b'\0\0' for t in ['2590', '0925']) + b'\0\0'
constexpr char kszCache[] = "32003500390030000000 30003900320035000000 0000";

using Ids = std::vector<CVString>;

// The test language module's text 2590 is "2590": identifiers are made of those four digits.
class AccountIDs : public testing::Test
{
protected:
    AccountIDs() { BindTexts(Texts::Ids); }

    CVString Source() const { return m_oRig.Repository() / L"accounts.txt"; }
    static void WriteSource(const CVString& lines, const CVString& path)
    {
        AdministratorRig::WriteFile(path, Utf16(kszHeader + lines));
    }
    void WriteSource(const CVString& lines) const { WriteSource(lines, Source()); }

    AdministratorRig m_oRig;
    AccountIDSourceManager m_oManager{m_oRig.PrinterName()};
};

TEST_F(AccountIDs, KeepsEnabledValidIdentifiersInOrderAndCachesThem)
{
    WriteSource(L"1\t2590\t1\t2\n2\t0925\t1\t1\n3\t2590\t1\t0\n4\t25 9!\t1\t3\n");
    EXPECT_EQ(m_oManager.GetAccountIDs(Source()), (Ids{L"2590", L"0925"}));
    EXPECT_TRUE(m_oManager.HasAccountID());
    EXPECT_TRUE(m_oManager.HasAccountIDChanged());
    EXPECT_EQ(m_oRig.Copy(kszCopy), Hex(kszCache));
    CVString remembered;
    EXPECT_TRUE(m_oManager.GetAccountIDFileName(remembered, true));
    EXPECT_EQ(remembered, Source());

    {
        const OpenedFiles opened;
        AccountIDSourceManager second(m_oRig.PrinterName());
        EXPECT_EQ(second.GetAccountIDs(Source()), (Ids{L"2590", L"0925"}));
        EXPECT_FALSE(second.HasAccountIDChanged());
        EXPECT_FALSE(opened.Opened(Source()));
    }
    // An edit is seen after the expiration time.
    WriteSource(L"1\t99\t1\t1\n");
    EXPECT_EQ(m_oManager.GetAccountIDs(Source()), (Ids{L"2590", L"0925"}));
    m_oRig.Expire(kszSection, kszLastCheck);
    EXPECT_EQ(m_oManager.GetAccountIDs(Source()), Ids{L"99"});
    EXPECT_TRUE(m_oManager.HasAccountIDChanged());

    AccountIDSourceManager copy(m_oManager);
    EXPECT_EQ(copy.GetAccountIDs(Source()), Ids{L"99"});
}

TEST_F(AccountIDs, TakesOnlyLinesThatMeetTheRules)
{
    const CVString longest(L'5', 32);
    const struct
    {
        CVString lines;
        Ids ids;
    } cases[] = {
        {L"1\t2590\t0\t1\n2\t0925\t1\t2\n", {L"0925"}},
        {L"1\t" + longest + L"\t1\t1\n2\t" + longest + L"5\t1\t1\n", {longest}},
        {L"1\t22\t1\t1\n1\t55\t1\t0\n0\t99\t1\t0\n151\t90\t1\t0\n", {L"22"}},
        // A disabled or invalid line still uses up its number.
        {L"1\tAB\t1\t1\n1\t55\t1\t0\n2\t22\t0\t0\n2\t99\t1\t0\n", {}},
        {L"1\t22\t1\t5\r\n2\t55\t1\t4.5\r\n3\t99\t1\r\n4\t00\n", {L"22", L"55"}},
        {L"1\t\t1\t1\n\n  \n2\t09\t1\t1\tmore\n", {L"09"}},
    };
    for (const auto& [lines, ids] : cases)
    {
        WriteSource(lines);
        m_oRig.Expire(kszSection, kszLastCheck);
        EXPECT_EQ(m_oManager.GetAccountIDs(Source()), ids) << lines;
    }
    // A file of 8-bit text holds no line break when read as UTF-16.
    AdministratorRig::WriteFile(Source(), Bytes("Number\tId\n1\t22\t1\t1\n"));
    m_oRig.Expire(kszSection, kszLastCheck);
    EXPECT_TRUE(m_oManager.GetAccountIDs(Source()).empty());
}

TEST_F(AccountIDs, TheTextEndsAtItsFirstZeroUnit)
{
    ByteBuffer bytes = Utf16(kszHeader);
    bytes.append(Utf16(L"1\t22\t1\t1"));
    bytes.appendNullChar();
    bytes.append(Utf16(L"\n2\t55\t1\t0\n"));
    AdministratorRig::WriteFile(Source(), bytes);
    EXPECT_EQ(m_oManager.GetAccountIDs(Source()), Ids{L"22"});
}

TEST_F(AccountIDs, AnotherPathIsReadAtOnceEvenWithTheSameStamp)
{
    const CVString other = m_oRig.Repository() / L"other.txt";
    WriteSource(L"1\t22\t1\t1\n");
    WriteSource(L"1\t55\t1\t1\n", other);
    EXPECT_EQ(m_oManager.GetAccountIDs(Source()), Ids{L"22"});
    EXPECT_EQ(m_oManager.GetAccountIDs(other), Ids{L"55"});
    EXPECT_TRUE(m_oManager.HasAccountIDChanged());
    CVString upper = other;
    upper.MakeUpper();
    EXPECT_EQ(m_oManager.GetAccountIDs(upper), Ids{L"55"});
    EXPECT_FALSE(m_oManager.HasAccountIDChanged());
}

TEST_F(AccountIDs, AnEmptyListForgetsThePathTheStampAndTheCache)
{
    WriteSource(L"1\t22\t1\t1\n");
    EXPECT_EQ(m_oManager.GetAccountIDs(Source()), Ids{L"22"});
    WriteSource(L"1\tbad\t1\t1\n");
    m_oRig.Expire(kszSection, kszLastCheck);
    EXPECT_TRUE(m_oManager.GetAccountIDs(Source()).empty());
    EXPECT_TRUE(m_oRig.Copy(kszCopy).empty());
    LowRightsStorage storage = m_oRig.Storage();
    for (const wchar_t* value :
         {L"AccountIDSourceFile", L"AccountIDSourceTimeStampLow", L"AccountIDSourceTimeStampHigh",
          L"AccountIDSourceFileSizeLow", L"AccountIDSourceFileSizeHigh"})
        EXPECT_EQ(storage.GetStringValue(kszSection, value, L"none"), L"none") << value;

    // So the next call reads the file again, at once.
    WriteSource(L"1\t55\t1\t1\n");
    EXPECT_EQ(m_oManager.GetAccountIDs(Source()), Ids{L"55"});
}

TEST_F(AccountIDs, NeverServesAnOldListForAFileItCouldNotRead)
{
    WriteSource(L"1\t22\t1\t1\n");
    EXPECT_EQ(m_oManager.GetAccountIDs(Source()), Ids{L"22"});
    WriteSource(L"1\t55\t1\t1\n2\t22\t1\t2\n");
    m_oRig.Expire(kszSection, kszLastCheck);
    WhileLocked(Source(), [&] { EXPECT_THROW(m_oManager.GetAccountIDs(Source()), VorlaException); });
    EXPECT_EQ(m_oManager.GetAccountIDs(Source()), (Ids{L"55", L"22"}));

    // Another file of the same stamp, not read at first: its own list once it is.
    const CVString other = m_oRig.Repository() / L"other.txt";
    WriteSource(L"2\t22\t1\t1\n1\t55\t1\t2\n", other);
    WhileLocked(other, [&] { EXPECT_THROW(m_oManager.GetAccountIDs(other), VorlaException); });
    EXPECT_EQ(m_oManager.GetAccountIDs(other), (Ids{L"22", L"55"}));
}

TEST_F(AccountIDs, ADamagedCacheNeverReadsPastItsEnd)
{
    WriteSource(L"1\t2590\t1\t2\n2\t0925\t1\t3\n");
    ASSERT_EQ(m_oManager.GetAccountIDs(Source()).size(), 2u);
    LowRightsStorage storage = m_oRig.Storage();
    Sweep(Hex(kszCache), kuSlowSweepRandomInputs, [&](const ByteBuffer& cache) {
        m_oRig.ReplaceCopy(kszCopy, cache);
        // Remembered path, stamp and look stay as the first reading left them.
        storage.SetStringValue(kszSection, L"AccountIDSourceFile", Source());
        AccountIDSourceManager manager(m_oRig.PrinterName());
        // An identifier takes a unit at least, and all but the last one more to end it.
        EXPECT_LE(manager.GetAccountIDs(Source()).size(), std::max<size_t>(3, (cache.size() + 2) / 4));
        EXPECT_FALSE(manager.HasAccountIDChanged());
    });
}

TEST(AccountIDsOnAPrinter, TheAdministratorsPathIsKeptInThePrintersData)
{
    BindTexts(Texts::Ids);
    const AdministratorRig rig;
    const TestPrinter printer;
    const CVString source = rig.Repository() / L"accounts.txt";
    AdministratorRig::WriteFile(source, Utf16(CVString(kszHeader) + L"1\t22\t1\t1\n"));

    AccountIDSourceManager manager(printer.Name());
    EXPECT_EQ(manager.GetAccountIDs(source), Ids{L"22"});
    ByteBuffer stored = Utf16(source);
    stored.appendNullChar();
    EXPECT_EQ(printer.Data(L"AccountIDSourceFile"), stored);

    // A printer that Citrix made takes the administrator's path from the printer.
    printer.SetText(L"AccountIDSourceFile", L"\\\\srv\\share\\ids.txt");
    printer.SetText(L"CreatedHow", L"1", L"CitrixPrinterData");
    CVString path;
    EXPECT_TRUE(manager.GetAccountIDFileName(path, false));
    EXPECT_EQ(path, L"\\\\srv\\share\\ids.txt");
    EXPECT_TRUE(manager.GetAccountIDFileName(path, true));
    EXPECT_EQ(path, source);

    // Forgetting empties the user's path and, on the printer itself, the printer's.
    printer.DeleteData(L"CreatedHow", L"CitrixPrinterData");
    manager.HandleNoCustomAccountIDFile(false);
    EXPECT_EQ(printer.Data(L"AccountIDSourceFile"), Hex("0000"));
    EXPECT_TRUE(manager.GetAccountIDFileName(path, true));
    EXPECT_EQ(path, L"");
}

TEST(AccountIDsWithoutAPrinterName, ReadTheFileEveryTime)
{
    BindTexts(Texts::Ids);
    const AdministratorRig rig;
    const CVString source = rig.Repository() / L"accounts.txt";
    AdministratorRig::WriteFile(source, Utf16(CVString(kszHeader) + L"1\t22\t1\t1\n"));
    AccountIDSourceManager manager(L"");
    EXPECT_EQ(manager.GetAccountIDs(source), Ids{L"22"});
    EXPECT_TRUE(manager.HasAccountIDChanged());
    EXPECT_EQ(manager.GetAccountIDs(source), Ids{L"22"});
    EXPECT_TRUE(manager.HasAccountIDChanged());
    CVString path = L"x";
    EXPECT_FALSE(manager.GetAccountIDFileName(path, true));
    EXPECT_EQ(path, L"");
}

} // namespace

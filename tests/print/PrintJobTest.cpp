#include "environment/print/PrintJob.h"
#include "SpoolerStandIns.h"
#include "support/Files.h"

namespace
{

// A job of the printer that is spooled to a file until the object goes.
class SpooledJob
{
public:
    SpooledJob(const TestPrinter& printer, const wchar_t* document) : m_hPrinter(printer.Handle())
    {
        DOC_INFO_1W info{.pDocName = const_cast<wchar_t*>(document)};
        CVString output = m_oFolder / L"job.prn";
        info.pOutputFile = output.GetBuffer();
        m_dwId = ::StartDocPrinterW(m_hPrinter, 1, reinterpret_cast<BYTE*>(&info));
        EXPECT_NE(m_dwId, 0u) << ::GetLastError();
    }
    ~SpooledJob() { ::EndDocPrinter(m_hPrinter); }

    DWORD Id() const { return m_dwId; }

private:
    TempFolder m_oFolder;
    HANDLE m_hPrinter;
    DWORD m_dwId = 0;
};

TEST(PrintJob, HoldsTheRecordOfAJobUntilAReadFails)
{
    const TestPrinter printer;
    const SpooledJob job(printer, L"report");

    PrintJob empty;
    EXPECT_TRUE(!empty.GetJobInfoPtr() && empty.GetJobInfoSize() == 0 && empty.GetJobLevel() == 0);

    PrintJob read(printer.Handle(), job.Id(), 1);
    const auto* info = static_cast<JOB_INFO_1W*>(read.GetJobInfoPtr());
    ASSERT_TRUE(info);
    EXPECT_EQ(read.GetJobLevel(), 1u);
    EXPECT_GE(read.GetJobInfoSize(), sizeof(JOB_INFO_1W));
    EXPECT_EQ(info->JobId, job.Id());
    EXPECT_EQ(CVString(info->pDocument), L"report");

    EXPECT_EQ(read.GetJobInfo(printer.Handle(), job.Id() + 1000, 1), nullptr);
    EXPECT_TRUE(!read.GetJobInfoPtr() && read.GetJobInfoSize() == 0 && read.GetJobLevel() == PrintJob::kdwNoLevel);
    EXPECT_EQ(PrintJob(printer.Handle(), job.Id() + 1000, 1).GetJobLevel(), PrintJob::kdwNoLevel);
}

TEST(PrintJob, IsKnownByItsDocumentNameAndTheTimeItWasSubmitted)
{
    const TestPrinter printer;
    const SpooledJob job(printer, L"report");
    // The spooler of the tests keeps no times.
    const auto timed =
        SWAP_IMPORT(GetJobW, [](HANDLE held, DWORD id, DWORD level, BYTE* out, DWORD size, DWORD* needed) {
            const BOOL read = ::GetJobW(held, id, level, out, size, needed);
            if (read && level == 1)
                reinterpret_cast<JOB_INFO_1W*>(out)->Submitted = {
                    .wHour = 9, .wMinute = 5, .wSecond = 7, .wMilliseconds = 999};
            return read;
        });

    const CVString fifty(L'n', 50);
    for (const auto& [name, expected] : {
             std::pair{CVString(L"abc"), L"8abc" + CVString(L' ', 36) + L"09050799"},
             std::pair{fifty, L"8" + fifty.Left(39) + L"09050799"},
             std::pair{CVString(), L"8" + CVString(L' ', 39) + L"09050799"},
         })
    {
        EXPECT_EQ(PrintJob().GetPellundPrintJobIDkey(printer.Handle(), job.Id(), name), expected);
    }
    EXPECT_EQ(PrintJob().GetPellundPrintJobIDkey(printer.Handle(), job.Id() + 1000, L"abc"),
              L"8abc" + CVString(L' ', 36));
}

} // namespace

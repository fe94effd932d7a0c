#include "environment/print/PrintJob.h"

#include "utilities/utilitiesdll/win32/Fetch.h"

#include <winspool.h>

namespace
{

// The first level that tells when the job was submitted.
constexpr DWORD knTimedLevel = 1;
constexpr int knNameTextLength = 40;
constexpr int knMillisecondsPerHundredth = 10;

} // namespace

PrintJob::PrintJob() = default;

PrintJob::PrintJob(HANDLE printer, DWORD jobId, DWORD level) : m_dwLevel(kdwNoLevel)
{
    GetJobInfo(printer, jobId, level);
}

PrintJob::~PrintJob() = default;

void* PrintJob::GetJobInfo(HANDLE printer, DWORD jobId, DWORD level)
{
    if (!m_oInfo.empty())
    {
        m_dwLevel = kdwNoLevel;
        m_oInfo.clear();
    }
    auto record = win32::FetchGrowing(
        [&](BYTE* data, DWORD size, DWORD* needed) { return ::GetJobW(printer, jobId, level, data, size, needed); },
        win32::knSizeQueryAndOneRead);
    if (!record || record->Bytes().empty())
        return nullptr;
    m_oInfo = std::move(record->Bytes());
    m_dwLevel = level;
    return m_oInfo.data();
}

void* PrintJob::GetJobInfoPtr()
{
    return m_oInfo.empty() ? nullptr : m_oInfo.data();
}

DWORD PrintJob::GetJobInfoSize() const
{
    return static_cast<DWORD>(m_oInfo.size());
}

DWORD PrintJob::GetJobLevel() const
{
    return m_dwLevel;
}

CVString PrintJob::GetPellundPrintJobIDkey(HANDLE printer, DWORD jobId, const CVString& documentName)
{
    PrintJob job;
    CVString time;
    const auto* info = static_cast<const JOB_INFO_1W*>(job.GetJobInfo(printer, jobId, knTimedLevel));
    if (info && job.GetJobInfoSize() >= sizeof(JOB_INFO_1W))
    {
        const SYSTEMTIME& submitted = info->Submitted;
        time = CVString::FormatString(L"%02d%02d%02d%02d", submitted.wHour, submitted.wMinute, submitted.wSecond,
                                      submitted.wMilliseconds / knMillisecondsPerHundredth);
    }
    const CVString name = CVString::FormatString(L"8%-39s", documentName.GetLpcwstr()).Left(knNameTextLength);
    return name + time;
}

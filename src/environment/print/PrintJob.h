#pragma once

#include "utilities/utilitiesdll/Export.h"
#include "utilities/utilitiesdll/foundation/ByteBuffer.h"
#include "utilities/utilitiesdll/foundation/CVString.h"

#include <windows.h>

// One job of the spooler: the JOB_INFO record last read, and the key by which other modules know the job.
//
// Failures give null or an empty object; nothing is thrown. An object belongs to the thread that made it.
class Q4UTIL_API PrintJob
{
public:
    // The level while no record is held.
    enum : DWORD
    {
        kdwNoLevel = 0xFFFFFFFF
    };

    // Holds nothing, at level 0.
    PrintJob();
    // Reads the record at once; a failure leaves the object empty.
    PrintJob(HANDLE printer, DWORD jobId, DWORD level);
    PrintJob(const PrintJob&) = delete;
    PrintJob& operator=(const PrintJob&) = delete;
    virtual ~PrintJob();

    // The record of that level, which lasts until this object reads again; null on failure.
    void* GetJobInfo(HANDLE printer, DWORD jobId, DWORD level);
    // Null while no record is held.
    void* GetJobInfoPtr();
    DWORD GetJobInfoSize() const;
    DWORD GetJobLevel() const;

    // "8", the document name padded with blanks to 39 characters and cut to 40 in all, then the hour, minute, second
    // and hundredths at which the job was submitted, two digits each. Without them when the job cannot be read.
    CVString GetPellundPrintJobIDkey(HANDLE printer, DWORD jobId, const CVString& documentName);

private:
    DWORD m_dwLevel = 0;
    ByteBuffer m_oInfo;
};

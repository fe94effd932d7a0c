#pragma once

#include "utilities/utilitiesdll/Export.h"
#include "utilities/utilitiesdll/foundation/ByteBuffer.h"
#include "utilities/utilitiesdll/foundation/CVString.h"

#include <windows.h>
// After windows.h, which it needs.
#include <winspool.h>

// Small values that travel with one print job, in the parameter text of its level-2 information:
//
//   S<id>=<encoded text>;   L<id>=<decimal number>;   ...   newest first, without white space
//
// The id is written unsigned. An encoded text holds no unit below U+0100, so it never looks like the syntax.
// Byte buffers are texts in Base64. The job is read once, at construction; lookups and changes work on a copy, which
// only CommitAdditions writes back. A job that cannot be read gives an empty copy, and nothing is written for it.
// Nothing throws but a lack of memory. An object belongs to one thread.
class Q4UTIL_API ClientJobDataReaderWriter
{
public:
    ClientJobDataReaderWriter(void* printer, unsigned long job);
    ClientJobDataReaderWriter(const ClientJobDataReaderWriter&) = delete;
    ClientJobDataReaderWriter& operator=(const ClientJobDataReaderWriter&) = delete;
    virtual ~ClientJobDataReaderWriter();

    virtual void Dump() const;

    // The newest item of that id. Out is emptied, or set to 0, first.
    bool GetStringFromParameterList(int id, CVString& out);
    bool GetLongFromParameterList(int id, long& out);
    // False, with out untouched, for no item; false, with out undefined, for a text that is not Base64.
    bool GetByteBufferFromParameterList(int id, ByteBuffer& out);

    // In front of the others; an older item of the same id stays, hidden.
    void AddToParameterList(int id, CVString value);
    void AddToParameterList(int id, long value);
    // The newest item of that id, of either kind.
    bool RemoveFromParameterList(int id);

    // Writes the copy into the job as it is now, keeping the job's place in the queue and all else that it holds.
    // A failure is not reported.
    void CommitAdditions();

protected:
    // One unit for one unit: the halves of the low byte exchanged, a high byte of 0 replaced by a private-use marker.
    CVString EncodeCharsDisallowedInValues(const CVString& value);
    CVString RestoreCharsDisallowedInValues(const CVString& value);

private:
    bool FindValue(wchar_t kind, int id, CVString& value) const;

    HANDLE m_hPrinter;
    DWORD m_dwJob;
    ByteBuffer m_oJobInformation;
    JOB_INFO_2W* m_pJobInfo2 = nullptr;
    CVString m_csParameters;
};

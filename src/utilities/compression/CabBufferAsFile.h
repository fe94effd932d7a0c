#pragma once

#include "utilities/compression/CabAbstractFile.h"
#include "utilities/utilitiesdll/foundation/ByteBuffer.h"

#include <climits>

// A file whose content is in memory, of less than 2 GB. Opening never truncates it, and reading ends where the most
// recent write did. Using a handle that is not the file's throws ExceptionFileOperationCompression.
class Q4UTIL_API CabBufferAsFile : public CabAbstractFile
{
public:
    // Over the caller's buffer, which writing enlarges.
    CabBufferAsFile(const CVString& name, ByteBuffer& buffer);
    // Over the caller's block, which cannot grow.
    CabBufferAsFile(const CVString& name, unsigned char* block, long size);
    // Over a buffer of its own.
    CabBufferAsFile(const CVString& name, CVString* sharedErrorText);

    int ReadCabFile(INT_PTR handle, void* buffer, unsigned int count, int* error) override;
    // Changes nothing when the content cannot grow that far.
    int WriteCabFile(INT_PTR handle, const void* buffer, unsigned int count, int* error) override;
    // The position may lie beyond the end.
    long SeekCabFile(INT_PTR handle, long offset, int origin, int* error) override;
    // Does nothing.
    int DeleteCabFile(int* error) override;
    std::unique_ptr<CabAbstractFile> GetTempCabFile(char* name, int size) override;
    // Date, time and attributes are 0.
    INT_PTR GetOpenInfo(unsigned short* date, unsigned short* time, unsigned short* attributes, int* error) override;

    // Stops a writer that brings more than it should. The write that passes the size still succeeds, so that the
    // excess shows.
    void RefuseWritesOnceLongerThan(long size) { m_lExpectedSize = size; }

protected:
    std::unique_ptr<CabAbstractOpenFileInstance> DoOpenCabFile(int flags, int mode, int* error) override;
    int DoCloseCabFile(INT_PTR handle, int* error) override;

private:
    CabOpenBufferAsFileInstance& GetOpenBufferAsFileInstance(INT_PTR handle) const;
    unsigned char* Content() const;
    bool GrowTo(long long size);

    ByteBuffer m_oOwnBuffer;
    ByteBuffer* m_poBuffer = nullptr; // null for a block
    unsigned char* m_pbyBlock = nullptr;
    long m_lSize = 0;
    unsigned long m_dwReadableLength = 0;
    long m_lExpectedSize = LONG_MAX;
};

#pragma once

#include "utilities/compression/CabAbstractFile.h"

// A file on disk, reached through the C runtime. Its name is its path, and its handles are descriptors.
class Q4UTIL_API CabFile : public CabAbstractFile
{
public:
    CabFile(const CVString& path, CVString* sharedErrorText);

    int ReadCabFile(INT_PTR handle, void* buffer, unsigned int count, int* error) override;
    int WriteCabFile(INT_PTR handle, const void* buffer, unsigned int count, int* error) override;
    long SeekCabFile(INT_PTR handle, long offset, int origin, int* error) override;
    // Closes the file's handles first.
    int DeleteCabFile(int* error) override;
    // Names a file in the temporary folder that does not exist yet.
    std::unique_ptr<CabAbstractFile> GetTempCabFile(char* name, int size) override;
    // The time of the last write, as local time.
    INT_PTR GetOpenInfo(unsigned short* date, unsigned short* time, unsigned short* attributes, int* error) override;

protected:
    std::unique_ptr<CabAbstractOpenFileInstance> DoOpenCabFile(int flags, int mode, int* error) override;
    int DoCloseCabFile(INT_PTR handle, int* error) override;

private:
    template <class... Details>
    long Checked(long result, int* error, const wchar_t* format, Details... details);
    bool MakeTempName(char* name, int size);
};

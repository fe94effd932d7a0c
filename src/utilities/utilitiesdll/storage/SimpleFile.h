#pragma once

#include "utilities/utilitiesdll/Export.h"
#include "utilities/utilitiesdll/foundation/ByteBuffer.h"
#include "utilities/utilitiesdll/foundation/CVString.h"

// Moves bytes between a file and memory. Each operation opens and closes the file itself, and takes no lock.
//
// Reading throws ExceptionCreateFileForReading when the file does not open, and ExceptionReadFile after that.
// Writing throws ExceptionCreateFileForWriting and ExceptionWriteFile in the same way.
//
// A whole file is replaced, never rewritten in place: its readers in other threads and processes find the old
// version or the new one, never an empty or a partly written file. Readers of the whole file share its deletion,
// so that the replacement can go on while they read.
class Q4UTIL_API SimpleFile
{
public:
    enum _CharacterEncodingMode
    {
        CEM_AS_STORED = 0,
        CEM_DROP_BYTE_ORDER_MARK = 1, // in ReadTheFile only; nothing is converted
    };

    enum FileAttributeActionEnum : int
    {
        FAAE_LEAVE_ATTRIBUTES = 1,
        FAAE_CLEAR_READ_ONLY = 2,
    };

    explicit SimpleFile(const CVString& fullPath, _CharacterEncodingMode mode = CEM_AS_STORED);
    SimpleFile(const SimpleFile&) = default;
    SimpleFile& operator=(const SimpleFile&) = default;
    virtual ~SimpleFile();

    // The whole file. One of more than limit bytes (0 for no limit), or of 4 GB, is refused with out untouched.
    virtual void ReadTheFile(ByteBuffer& out, unsigned long limit = 0);
    // Exactly count bytes. The share mode is CreateFileW's; offsets reach up to 2^31 - 1.
    virtual void ReadFromTheFile(unsigned long shareMode, unsigned long offset, unsigned long count, ByteBuffer& out);
    // Creates or replaces the file whole: the bytes go to a new file in the same folder, which then takes the name.
    // When the write fails, the file is left as it was. A read-only, hidden or system file, a folder, and a name
    // that is no plain name in its folder (a stream) throw ExceptionCreateFileForWriting; a replacement that the
    // system keeps refusing for up to a second, as while others hold the file, throws ExceptionWriteFile.
    virtual void WriteTheFile(const ByteBuffer& bytes, FileAttributeActionEnum action = FAAE_LEAVE_ATTRIBUTES);
    // Create the file when it is missing, and keep the rest of it. A distance of 0 from the end appends.
    virtual void WriteToTheFile(unsigned long shareMode, unsigned long offset, unsigned long count,
                                const unsigned char* bytes, FileAttributeActionEnum action = FAAE_LEAVE_ATTRIBUTES);
    void WriteToTheEndOfFile(unsigned long shareMode, long distance, unsigned long count, const unsigned char* bytes,
                             FileAttributeActionEnum action = FAAE_LEAVE_ATTRIBUTES);

    CVString GetFullFileName() const;

    // None of the rest throws.

    // True when the file opens for reading, or only somebody's use of it prevents that.
    bool FileExists() const;
    static bool DoesFileExist(const CVString& path);
    bool DeleteTheFile(FileAttributeActionEnum action = FAAE_LEAVE_ATTRIBUTES);
    static bool DeleteTheFile(const CVString& path, FileAttributeActionEnum action = FAAE_LEAVE_ATTRIBUTES);
    // Clears the read-only attribute. False for a missing file.
    bool EnsureFileIsWritable();
    static bool EnsureFileIsWritable(const CVString& path);

private:
    CVString m_csFullPath;
    _CharacterEncodingMode m_eEncodingMode;
};

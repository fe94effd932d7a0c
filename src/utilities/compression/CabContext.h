#pragma once

#include "utilities/compression/CabFileObjectManager.h"

#include <fci.h>
#include <span>

// One use of the cabinet interface, which reads a first file and writes a second. While the context lives, the two
// are in the file table and report into its error text; they must outlive it. Only one context may be at work in the
// process at a time.
class Q4UTIL_API CabContext
{
public:
    using AnsiName = char[CB_MAX_FILENAME];

    CabContext(const CabContext&) = delete;
    CabContext& operator=(const CabContext&) = delete;
    virtual ~CabContext();

    // A diagnostic hook; shows nothing.
    virtual void Dump() const;
    // The name and the meaning of one of the interface's error codes.
    virtual CVString GetErrorTypeString(int code) const = 0;

    // The interface's last error, or "None".
    CVString GetErrorDescription() const;
    // What the files and the callbacks have reported since the last step that succeeded.
    const CVString& GetErrorText() const { return m_csErrorText; }

    // Throw ExceptionFileOperationCompression for a name that does not fit.
    static void GetNameWithoutPathFromFileObject(const CabAbstractFile& file, AnsiName& out);
    static void GetPathFromFileObject(const CabAbstractFile& file, AnsiName& out);
    // Returns the bytes written, with the terminator.
    static int GetPathAndNameFromFileObject(const CabAbstractFile& file, AnsiName& out);

protected:
    CabContext(CabAbstractFile& first, CabAbstractFile& second);

    static CVString TextForCode(int code, std::span<const wchar_t* const> texts, const wchar_t* unknown);

    CabAbstractFile& m_oFirstFile;
    CabAbstractFile& m_oSecondFile;
    CabFileObjectManager m_oFiles;
    ERF m_oError{};
    CVString m_csErrorText;

private:
    void DetachFiles();
};

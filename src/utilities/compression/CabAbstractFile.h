#pragma once

#include "utilities/compression/CabOpenFileInstance.h"
#include "utilities/utilitiesdll/foundation/CVString.h"

#include <vector>

// A file as the cabinet interface sees it through its callbacks: a name, and handles to read, write and seek with.
//
// As that interface expects, an operation fails by returning -1 with an errno value in *error. It also adds a line to
// the error text. One object is used by one thread at a time.
class Q4UTIL_API CabAbstractFile
{
public:
    static constexpr int knFailure = -1;

    CabAbstractFile(const CabAbstractFile&) = delete;
    CabAbstractFile& operator=(const CabAbstractFile&) = delete;
    // Forgets the open handles without closing them.
    virtual ~CabAbstractFile();

    // Return the number of bytes moved.
    virtual int ReadCabFile(INT_PTR handle, void* buffer, unsigned int count, int* error) = 0;
    virtual int WriteCabFile(INT_PTR handle, const void* buffer, unsigned int count, int* error) = 0;
    // Returns the new position. The origin is SEEK_SET, SEEK_CUR or SEEK_END.
    virtual long SeekCabFile(INT_PTR handle, long offset, int origin, int* error) = 0;
    virtual int DeleteCabFile(int* error) = 0;
    // A new temporary file of the same kind, whose ANSI name is also put into the buffer; null on failure.
    virtual std::unique_ptr<CabAbstractFile> GetTempCabFile(char* name, int size) = 0;
    // Gives the MS-DOS date, time and attributes, and returns a handle for reading.
    virtual INT_PTR GetOpenInfo(unsigned short* date, unsigned short* time, unsigned short* attributes, int* error) = 0;
    // A diagnostic hook; shows nothing.
    virtual void Dump() const;

    // Flags and mode are those of _open.
    INT_PTR OpenCabFile(int flags, int mode, int* error);
    // Lists a copy of the record, unless its handle is listed already.
    void AddOpenFileInstance(const CabAbstractOpenFileInstance& instance);
    // The record of a listed handle, or null.
    CabAbstractOpenFileInstance* FindOpenFileInstance(INT_PTR handle) const;
    // Forgets the handle even when closing fails.
    int CloseCabFile(INT_PTR handle, int* error);
    // *error becomes -1 when any close failed, else 0.
    void CloseAllOpenHandles(int* error);

    const CVString& GetName() const { return m_csName; }
    CVString GetNameWithoutPath() const;
    // With its final backslash.
    CVString GetPath() const;

    // The shared text when there is one, else the file's own.
    const CVString& GetErrorText() const;
    // The text must live until it is replaced, by null or by another.
    void SetSharedErrorText(CVString* text) { m_pcsSharedErrorText = text; }

protected:
    CabAbstractFile(const CVString& name, CVString* sharedErrorText);

    // The record's handle is -1 on failure.
    virtual std::unique_ptr<CabAbstractOpenFileInstance> DoOpenCabFile(int flags, int mode, int* error) = 0;
    virtual int DoCloseCabFile(INT_PTR handle, int* error) = 0;

    CVString* GetSharedErrorText() const { return m_pcsSharedErrorText; }
    // Adds a line in the manner of CVString::Format.
    void AddErrorLine(const wchar_t* format, ...);
    static CVString LastErrorText();

private:
    CVString m_csName;
    std::vector<std::unique_ptr<CabAbstractOpenFileInstance>> m_vpoOpenInstances;
    CVString m_csOwnErrorText;
    CVString* m_pcsSharedErrorText;
};

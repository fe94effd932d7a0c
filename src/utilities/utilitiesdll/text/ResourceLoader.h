#pragma once

#include "utilities/utilitiesdll/Export.h"
#include "utilities/utilitiesdll/foundation/ByteBuffer.h"
#include "utilities/utilitiesdll/foundation/CVString.h"

#include <windows.h>

// Reads strings and custom resources out of one module, which it has either loaded itself or been lent.
// A loader without a module has no resources.
class Q4UTIL_API ResourceLoader
{
public:
    ResourceLoader() = default;
    // A lent module is never freed.
    explicit ResourceLoader(HINSTANCE module);
    // The copy of a loader that loaded its module keeps that module loaded too.
    ResourceLoader(const ResourceLoader& other);
    ResourceLoader& operator=(const ResourceLoader& other);
    ~ResourceLoader();

    // False when the module does not load, or when one is held already.
    bool LoadDll(const CVString& path);
    void Unload();
    HINSTANCE GetInstance() const;

    // Empty when the module has no such string.
    CVString LoadStringW(unsigned int id) const;
    // Copies as StringCbCopyW does: STRSAFE_E_INSUFFICIENT_BUFFER when the string was cut, and E_INVALIDARG, with
    // nothing written, when there is no room for a terminator.
    HRESULT LoadStringW(unsigned int id, wchar_t* buffer, unsigned long bufferBytes) const;

    // E_FAIL, with out unchanged, when there is no such resource. Only the low 16 bits of an id count.
    HRESULT LoadCustomResource(const wchar_t* name, const wchar_t* type, ByteBuffer& out, bool unused = false) const;
    HRESULT LoadCustomResource(unsigned int id, const wchar_t* type, ByteBuffer& out, bool unused = false) const;
    // Makes the resource the whole content of a file; E_FAIL, with no file written, when there is no such resource.
    // Throws ExceptionCreateFileForWriting or ExceptionWriteFile.
    HRESULT UnpackCustomResourceToFile(unsigned int id, const CVString& type, const CVString& path,
                                       bool unused = false) const;

private:
    HINSTANCE m_hModule = nullptr;
    bool m_bOwnsModule = false;
};

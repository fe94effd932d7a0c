#include "utilities/utilitiesdll/text/ResourceLoader.h"

#include "utilities/utilitiesdll/storage/SimpleFile.h"
#include "utilities/utilitiesdll/win32/Module.h"

#include <strsafe.h>

ResourceLoader::ResourceLoader(HINSTANCE module) : m_hModule(module) {}

ResourceLoader::ResourceLoader(const ResourceLoader& other) : m_hModule(other.m_hModule)
{
    if (other.m_bOwnsModule)
        m_bOwnsModule = ::GetModuleHandleExW(GET_MODULE_HANDLE_EX_FLAG_FROM_ADDRESS,
                                             reinterpret_cast<const wchar_t*>(other.m_hModule), &m_hModule);
}

ResourceLoader& ResourceLoader::operator=(const ResourceLoader& other) // NOLINT(bugprone-unhandled-self-assignment)
{
    ResourceLoader copy(other);
    std::swap(m_hModule, copy.m_hModule);
    std::swap(m_bOwnsModule, copy.m_bOwnsModule);
    return *this;
}

ResourceLoader::~ResourceLoader()
{
    Unload();
}

bool ResourceLoader::LoadDll(const CVString& path)
{
    if (m_hModule)
        return false;
    m_hModule = win32::LoadModuleIsolated(path).Release();
    m_bOwnsModule = m_hModule != nullptr;
    return m_bOwnsModule;
}

void ResourceLoader::Unload()
{
    if (std::exchange(m_bOwnsModule, false))
        ::FreeLibrary(m_hModule);
    m_hModule = nullptr;
}

HINSTANCE ResourceLoader::GetInstance() const
{
    return m_hModule;
}

CVString ResourceLoader::LoadStringW(unsigned int id) const
{
    // To the system a null module is the host's executable, whose resources are none of ours.
    CVString text;
    if (m_hModule)
        text.LoadStringW(m_hModule, id);
    return text;
}

HRESULT ResourceLoader::LoadStringW(unsigned int id, wchar_t* buffer, unsigned long bufferBytes) const
{
    if (!buffer || bufferBytes < sizeof(wchar_t))
        return E_INVALIDARG;
    return ::StringCbCopyW(buffer, bufferBytes, LoadStringW(id));
}

HRESULT ResourceLoader::LoadCustomResource(const wchar_t* name, const wchar_t* type, ByteBuffer& out, bool) const
{
    const HRSRC found = m_hModule ? ::FindResourceW(m_hModule, name, type) : nullptr;
    const HGLOBAL loaded = found ? ::LoadResource(m_hModule, found) : nullptr;
    if (!loaded)
        return E_FAIL;
    out.setWithLpbyte(static_cast<const BYTE*>(::LockResource(loaded)), ::SizeofResource(m_hModule, found));
    ::FreeResource(loaded);
    return S_OK;
}

HRESULT ResourceLoader::LoadCustomResource(unsigned int id, const wchar_t* type, ByteBuffer& out, bool) const
{
    return LoadCustomResource(MAKEINTRESOURCEW(id), type, out);
}

HRESULT ResourceLoader::UnpackCustomResourceToFile(unsigned int id, const CVString& type, const CVString& path,
                                                   bool) const
{
    ByteBuffer bytes;
    if (FAILED(LoadCustomResource(id, type, bytes)))
        return E_FAIL;
    SimpleFile(path).WriteTheFile(bytes);
    return S_OK;
}

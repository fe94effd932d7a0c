// OperatingSystem: modules and their version resources.

#include "environment/system/internal/VersionResource.h"
#include "environment/system/OperatingSystem.h"
#include "utilities/debuggingandexceptions/internal/Raise.h"
#include "utilities/utilitiesdll/foundation/VorlaUtilities.h"

#include <cstring>

namespace
{

constexpr wchar_t kszNoVersion[] = L"??.??.??.??";

} // namespace

HINSTANCE OperatingSystem::LoadModule(const CVString& path, bool throwOnFailure)
{
    UnloadModule();
    if (throwOnFailure && m_hModule)
        Raise<ExceptionOperatingSystemFailure>(L"OperatingSystem::LoadModule");

    m_hModule = ::LoadLibraryW(path);
    if (throwOnFailure && !m_hModule)
        Raise<ExceptionOperatingSystemFailure>(L"OperatingSystem::LoadModule");
    return GetCurrentModule();
}

void OperatingSystem::UnloadModule(HINSTANCE module)
{
    if (module == m_hModule)
    {
        ReleaseModule();
        if (m_uLoadCount > 0)
            return;
        m_hModule = nullptr;
    }
    if (module)
        ::FreeLibrary(module);
}

void OperatingSystem::UnloadModule()
{
    UnloadModule(m_hModule);
}

HINSTANCE OperatingSystem::GetCurrentModule()
{
    ++m_uLoadCount;
    return m_hModule;
}

void OperatingSystem::ReleaseModule()
{
    if (m_uLoadCount > 0)
        --m_uLoadCount;
}

CVString OperatingSystem::GetNameOfModule(HINSTANCE module, bool fullPath)
{
    const CVString path = VorlaUtilities::getModuleName(module);
    return fullPath ? path : VorlaUtilities::getFileNameFromFullPath(path);
}

CVString OperatingSystem::GetNameOfModule(bool fullPath) const
{
    return GetNameOfModule(m_hModule, fullPath);
}

CVString OperatingSystem::GetModulePath(HINSTANCE module)
{
    const CVString path = GetNameOfModule(module, true);
    return path.Left(path.ReverseFind(L'\\'));
}

void* OperatingSystem::GetFileVersionBlock(const CVString& path)
{
    DWORD unused = 0;
    const DWORD size = ::GetFileVersionInfoSizeW(path, &unused);
    m_vbyVersionBlock.assign(size, 0);
    if (size != 0 && ::GetFileVersionInfoW(path, 0, size, m_vbyVersionBlock.data()))
        return m_vbyVersionBlock.data();
    m_vbyVersionBlock.clear();
    return nullptr;
}

const void* OperatingSystem::FindVersionValue(const CVString& path, const wchar_t* name, size_t minimumSize)
{
    if (m_vbyVersionBlock.empty() && !GetFileVersionBlock(path))
        return nullptr;

    const auto value = FindInVersionResource(m_vbyVersionBlock, name);
    return value && value->size() >= minimumSize ? value->data() : nullptr;
}

bool OperatingSystem::GetFileVersion(const CVString& path, unsigned long long& version)
{
    version = 0;
    VS_FIXEDFILEINFO fixed{};
    const void* value = FindVersionValue(path, L"\\", sizeof(fixed));
    if (!value)
        return false;
    std::memcpy(&fixed, value, sizeof(fixed));
    version = ULARGE_INTEGER{.u = {.LowPart = fixed.dwFileVersionLS, .HighPart = fixed.dwFileVersionMS}}.QuadPart;
    return true;
}

bool OperatingSystem::GetFileVersion(HINSTANCE module, unsigned long long& version)
{
    return GetFileVersion(GetNameOfModule(module, true), version);
}

bool OperatingSystem::GetFileVersion(unsigned long long& version)
{
    return GetFileVersion(nullptr, version);
}

unsigned int OperatingSystem::GetFileLanguage(const CVString& path)
{
    Translation first{};
    const void* value = FindVersionValue(path, kszTranslations, sizeof(first));
    if (!value)
        Raise<ExceptionOperatingSystemFailure>(L"OperatingSystem::GetFileLanguage");
    std::memcpy(&first, value, sizeof(first));
    return first.language;
}

unsigned int OperatingSystem::GetFileLanguage(HINSTANCE module)
{
    return GetFileLanguage(GetNameOfModule(module, true));
}

CVString OperatingSystem::GetDisplayableFileVersion(const CVString& path)
{
    unsigned long long version = 0;
    return GetFileVersion(path, version) ? VorlaUtilities::GetDisplayableFileVersion(version) : CVString(kszNoVersion);
}

CVString OperatingSystem::GetDisplayableFileVersion(HINSTANCE module)
{
    return GetDisplayableFileVersion(GetNameOfModule(module, true));
}

// User: the profile, special and temporary folders.

#include "environment/security/User.h"
#include "environment/system/OperatingSystem.h"
#include "environment/system/VProcess.h"
#include "utilities/debuggingandexceptions/internal/Raise.h"
#include "utilities/utilitiesdll/win32/Fetch.h"
#include "utilities/utilitiesdll/win32/Module.h"

#include <shlobj.h>

namespace
{

constexpr wchar_t kszGetProfileDirectory[] = L"User::GetUserProfileDirectory";
constexpr RaiseSite koProfileUnreadable(kszGetProfileDirectory, 724);
constexpr RaiseSite koProfileFunctionMissing(kszGetProfileDirectory, 729);
constexpr RaiseSite koProfileModuleMissing(kszGetProfileDirectory, 734);

} // namespace

CVString User::GetPersonalFolderPath(int csidl) const
{
    wchar_t path[MAX_PATH]{};
    ::SHGetFolderPathW(nullptr, csidl, nullptr, SHGFP_TYPE_CURRENT, path);
    return path[0] ? win32::BoundedText(path) : OperatingSystem::GetWindowsDirectoryW();
}

CVString User::GetUserApplicationDirectory() const
{
    return GetPersonalFolderPath(CSIDL_APPDATA);
}

CVString User::GetPersonalFolder() const
{
    return GetPersonalFolderPath(CSIDL_PERSONAL);
}

CVString User::GetTempFolderPath()
{
    return OperatingSystem::GetTempPathW();
}

CVString User::GetTempFileNameW() const
{
    wchar_t path[MAX_PATH]{};
    return ::GetTempFileNameW(GetTempFolderPath(), L"CRTMP", 0, path) ? win32::BoundedText(path) : CVString();
}

CVString User::GetUserProfileDirectory() const
{
    const win32::UniqueModule module = win32::LoadSystemModule(L"userenv.dll");
    if (!module)
        Raise<ExceptionUserFailure>(koProfileModuleMissing);
    const auto getFolder =
        win32::FindFunction<BOOL WINAPI(HANDLE, wchar_t*, DWORD*)>(module.Get(), "GetUserProfileDirectoryW");
    if (!getFolder)
        Raise<ExceptionUserFailure>(koProfileFunctionMissing);

    VProcess process;
    const HANDLE token = process.CreateProcessToken(TOKEN_QUERY);
    const auto folder = win32::FetchGrowing([&](BYTE* data, DWORD size, DWORD* needed) {
        DWORD units = size / sizeof(wchar_t);
        const bool fetched = getFolder(token, reinterpret_cast<wchar_t*>(data), &units);
        *needed = units * sizeof(wchar_t);
        return fetched;
    });
    if (!folder)
        Raise<ExceptionUserFailure>(koProfileUnreadable);
    return folder->AsText();
}

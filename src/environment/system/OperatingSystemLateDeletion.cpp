// OperatingSystem: deleting a folder late, from another process.

#include "environment/security/User.h"
#include "environment/system/OperatingSystem.h"
#include "utilities/utilitiesdll/win32/Module.h"
#include "utilities/utilitiesdll/win32/Unique.h"

#include <shlwapi.h>
#include <vector>

namespace
{

constexpr wchar_t kszResourceType[] = L"BINARY_DATA";
constexpr WORD kwResourceId = 200;
constexpr WORD kwResourceLanguage = MAKELANGID(LANG_ENGLISH, SUBLANG_ENGLISH_US);
constexpr wchar_t kszModuleFile[] = L"SelfDeleting.dll";
constexpr wchar_t kszHost[] = L"\\rundll32.exe";
constexpr wchar_t kszEntry[] = L"_MagicDelDir@16";
// The module's buffer holds this much of its command line, before the two terminators of the shell's list form.
constexpr int knLongestFolderBytes = 518;

// The module hands the folder to the shell in the ANSI code page, where a character that has no exact form becomes
// "?" or a look-alike, and a wildcard widens the deletion to other folders. Only a path that survives the way there
// unchanged may go.
bool IsSafeForTheModule(const CVString& folder)
{
    if (folder.IsEmpty() || folder.Find(L'*') >= 0 || folder.Find(L'?') >= 0)
        return false;
    BOOL defaulted = FALSE;
    const int bytes = ::WideCharToMultiByte(CP_ACP, WC_NO_BEST_FIT_CHARS, folder, folder.GetLength(), nullptr, 0,
                                            nullptr, &defaulted);
    if (bytes <= 0 || bytes > knLongestFolderBytes || defaulted)
        return false;
    std::vector<char> ansi(bytes);
    ::WideCharToMultiByte(CP_ACP, WC_NO_BEST_FIT_CHARS, folder, folder.GetLength(), ansi.data(), bytes, nullptr,
                          nullptr);
    const int units = ::MultiByteToWideChar(CP_ACP, MB_ERR_INVALID_CHARS, ansi.data(), bytes, nullptr, 0);
    std::vector<wchar_t> back(units);
    ::MultiByteToWideChar(CP_ACP, MB_ERR_INVALID_CHARS, ansi.data(), bytes, back.data(), units);
    return CVString(back.data(), units) == folder;
}

bool WriteModule(const CVString& path)
{
    const HMODULE library = win32::ThisModule();
    const HRSRC found = ::FindResourceExW(library, kszResourceType, MAKEINTRESOURCEW(kwResourceId), kwResourceLanguage);
    const HGLOBAL loaded = found ? ::LoadResource(library, found) : nullptr;
    const auto* bytes = loaded ? static_cast<const BYTE*>(::LockResource(loaded)) : nullptr;
    const DWORD size = found ? ::SizeofResource(library, found) : 0;
    if (!bytes || !size)
        return false;

    win32::UniqueHandle file(
        ::CreateFileW(path, GENERIC_WRITE, 0, nullptr, CREATE_ALWAYS, FILE_ATTRIBUTE_NORMAL, nullptr));
    if (!file)
        return false;
    for (DWORD written = 0, done = 0; done < size; done += written)
    {
        if (!::WriteFile(file.Get(), bytes + done, size - done, &written, nullptr) || !written)
        {
            file.Reset();
            ::DeleteFileW(path);
            return false;
        }
    }
    return ::CloseHandle(file.Release());
}

CVString HostProgram()
{
    const CVString inWindows = OperatingSystem::GetWindowsDirectoryW() + kszHost;
    return ::PathFileExistsW(inWindows) ? inWindows : OperatingSystem::GetSystemDirectoryW() + kszHost;
}

} // namespace

bool OperatingSystem::DeleteDirUsingSelfDeletingDll(CVString& folder)
{
    if (!IsSafeForTheModule(folder))
        return false;
    const CVString module = User::GetTempFolderPath() + kszModuleFile;
    if (!WriteModule(module))
        return false;

    // The host and the module are quoted, since the temporary folder may hold a space; the folder is the rest of the
    // line, which the host hands on as it stands.
    CVString commandLine;
    commandLine.Format(L"\"%s\" \"%s\",%s %s", HostProgram().GetLpcwstr(), module.GetLpcwstr(), kszEntry,
                       folder.GetLpcwstr());
    STARTUPINFOW startup{.cb = sizeof(startup), .dwFlags = STARTF_FORCEOFFFEEDBACK};
    PROCESS_INFORMATION started{};
    if (!::CreateProcessW(nullptr, commandLine.GetBuffer(), nullptr, nullptr, FALSE, NORMAL_PRIORITY_CLASS, nullptr,
                          nullptr, &startup, &started))
        return false;
    ::CloseHandle(started.hThread);
    ::CloseHandle(started.hProcess);
    return true;
}

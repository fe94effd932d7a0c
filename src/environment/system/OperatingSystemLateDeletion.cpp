// OperatingSystem: deleting a folder late, from another process.

#include "environment/security/User.h"
#include "environment/system/OperatingSystem.h"
#include "utilities/utilitiesdll/win32/Accounts.h"
#include "utilities/utilitiesdll/win32/FileBytes.h"
#include "utilities/utilitiesdll/win32/Folder.h"
#include "utilities/utilitiesdll/win32/Module.h"
#include "utilities/utilitiesdll/win32/PinnedFolders.h"
#include "utilities/utilitiesdll/win32/Unique.h"

#include <sddl.h>
#include <shlwapi.h>
#include <vector>

namespace
{

constexpr wchar_t kszResourceType[] = L"BINARY_DATA";
constexpr WORD kwResourceId = 200;
constexpr WORD kwResourceLanguage = MAKELANGID(LANG_ENGLISH, SUBLANG_ENGLISH_US);
// The temporary folder of a spooler or a service is the machine's, where every user may make entries; so the module
// lies in a folder of its caller's own there, named after the caller's account, under a name that no file had.
constexpr wchar_t kszModuleFolderPrefix[] = L"LateDeletion-";
constexpr wchar_t kszModulePrefix[] = L"SelfDeleting-";
constexpr wchar_t kszModuleSuffix[] = L".dll";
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

// The caller owns the folder, and it, the system and administrators alone have rights there. None come from the
// temporary folder, and the module made inside takes these.
CVString OwnFolderAccess(const CVString& sid)
{
    return L"O:" + sid + L"D:P(A;OICI;FA;;;" + sid + L")(A;OICI;FA;;;SY)(A;OICI;FA;;;BA)";
}

// The caller's own folder in the temporary folder, made for it when missing, held open so that it stays what was
// checked. Null when the entry there is a link or another account's, whose maker could change the module between its
// writing and its loading, or no folder.
win32::UniqueHandle HoldModuleFolder(CVString& path)
{
    const ByteBuffer sid = win32::CallerSid();
    win32::UniqueLocal<wchar_t> sidText;
    if (sid.empty() || !::ConvertSidToStringSidW(const_cast<BYTE*>(sid.data()), sidText.Put()))
        return {};
    path = User::GetTempFolderPath() + kszModuleFolderPrefix + sidText.Get();

    win32::UniqueLocal<> descriptor;
    if (!::ConvertStringSecurityDescriptorToSecurityDescriptorW(OwnFolderAccess(sidText.Get()), SDDL_REVISION_1,
                                                                descriptor.Put(), nullptr))
        return {};
    SECURITY_ATTRIBUTES attributes{sizeof(attributes), descriptor.Get(), FALSE};
    if (!::CreateDirectoryW(path, &attributes) && ::GetLastError() != ERROR_ALREADY_EXISTS)
        return {};
    win32::UniqueHandle folder = win32::OpenPinned(path, READ_CONTROL);
    if (!folder || win32::IsPinnedLink(folder.Get(), path) || win32::OwnerOf(folder.Get()) != sid)
        return {};
    return folder;
}

// A file of a name that nothing had in the held folder, open to write and shared with nobody. Its path comes back in
// path.
win32::UniqueHandle CreateModuleFile(HANDLE folder, const CVString& folderPath, CVString& path)
{
    CVString name;
    win32::UniqueHandle file =
        win32::CreateUniqueInFolder(folder, kszModulePrefix, kszModuleSuffix, GENERIC_WRITE, 0, name);
    path = win32::JoinPath(folderPath, name);
    return file;
}

bool WriteModule(HANDLE folder, const CVString& folderPath, CVString& path)
{
    const HMODULE library = win32::ThisModule();
    const HRSRC found = ::FindResourceExW(library, kszResourceType, MAKEINTRESOURCEW(kwResourceId), kwResourceLanguage);
    const HGLOBAL loaded = found ? ::LoadResource(library, found) : nullptr;
    const auto* bytes = loaded ? static_cast<const BYTE*>(::LockResource(loaded)) : nullptr;
    const DWORD size = found ? ::SizeofResource(library, found) : 0;
    if (!bytes || !size)
        return false;

    win32::UniqueHandle file = CreateModuleFile(folder, folderPath, path);
    if (!file)
        return false;
    if (!win32::WriteExactly(file.Get(), bytes, size))
    {
        file.Reset();
        ::DeleteFileW(path);
        return false;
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
    CVString moduleFolder;
    CVString module;
    const win32::UniqueHandle held = HoldModuleFolder(moduleFolder);
    if (!held || !WriteModule(held.Get(), moduleFolder, module))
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
    {
        ::DeleteFileW(module);
        return false;
    }
    ::CloseHandle(started.hThread);
    ::CloseHandle(started.hProcess);
    return true;
}

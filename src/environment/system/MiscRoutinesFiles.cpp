// MiscRoutines: files, special folders and deleting folders.

#include "environment/system/internal/FolderArgument.h"
#include "environment/system/MiscRoutines.h"
#include "utilities/utilitiesdll/win32/Folder.h"
#include "utilities/utilitiesdll/win32/Unique.h"

#include <array>
#include <shellapi.h>
#include <shlobj.h>

namespace
{

using folder_argument::WithoutTrailingSeparators;

constexpr int knGoneChecks = 5;
constexpr DWORD kdwGoneCheckMilliseconds = 100;

// False when the file stays.
bool DeleteOneFile(const CVString& path, bool scheduleAtReboot)
{
    if (::SetFileAttributesW(path, FILE_ATTRIBUTE_NORMAL) && ::DeleteFileW(path))
        return true;
    if (scheduleAtReboot && ::GetFileAttributesW(path) != INVALID_FILE_ATTRIBUTES)
        ::MoveFileExW(path, nullptr, MOVEFILE_DELAY_UNTIL_REBOOT);
    return false;
}

bool HasGone(const CVString& path)
{
    return ::GetFileAttributesW(path) == INVALID_FILE_ATTRIBUTES;
}

} // namespace

bool MiscRoutines::DoesThisFileExist(CVString path)
{
    const win32::UniqueHandle file(
        ::CreateFileW(path, GENERIC_READ, FILE_SHARE_READ, nullptr, OPEN_EXISTING, FILE_ATTRIBUTE_NORMAL, nullptr));
    return static_cast<bool>(file);
}

bool MiscRoutines::DoesThisFileOrFolderExist(CVString path)
{
    return ::GetFileAttributesW(path) != INVALID_FILE_ATTRIBUTES;
}

bool MiscRoutines::IsFileValidExe(CVString path)
{
    SHFILEINFOW information{};
    return ::SHGetFileInfoW(path, 0, &information, sizeof(information), SHGFI_EXETYPE) != 0;
}

bool MiscRoutines::GetCSIDLPath(CVString& path, int csidl)
{
    PIDLIST_ABSOLUTE items = nullptr;
    if (FAILED(::SHGetSpecialFolderLocation(nullptr, csidl, &items)))
        return false;
    std::array<wchar_t, MAX_PATH> buffer{};
    const bool found = ::SHGetPathFromIDListW(items, buffer.data());
    if (found)
        path = buffer.data();
    win32::ComPtr<IMalloc> allocator;
    if (SUCCEEDED(::SHGetMalloc(allocator.Put())))
        allocator->Free(items);
    return found;
}

bool MiscRoutines::DeleteDir(CVString folder, bool recurse, bool scheduleAtReboot, bool keepFolder)
{
    folder = WithoutTrailingSeparators(folder);
    if (!DoesThisFileOrFolderExist(folder))
        return false;
    // A link leads anywhere: only the link itself may go.
    if (win32::IsLink(folder))
        return keepFolder || (::RemoveDirectoryW(folder) && HasGone(folder));

    bool filesGone = true;
    bool allGone = true;
    for (const win32::FolderEntry& entry : win32::FolderListing(folder, L"*.*"))
    {
        if (!entry.IsFolder())
            filesGone = DeleteOneFile(entry.path, scheduleAtReboot) && filesGone;
        else if (recurse)
            allGone = DeleteDir(entry.path, recurse, scheduleAtReboot, false) && allGone;
    }
    if (keepFolder)
        return filesGone && allGone;

    ::RemoveDirectoryW(folder);
    // The system may take a moment to let go of a folder whose last file was just deleted.
    for (int check = 0; filesGone && check < knGoneChecks && !HasGone(folder); ++check)
        ::Sleep(kdwGoneCheckMilliseconds);
    return HasGone(folder);
}

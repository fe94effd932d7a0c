#include "environment/system/VFolder.h"

#include "environment/system/OperatingSystem.h"
#include "utilities/utilitiesdll/win32/Folder.h"

namespace
{

enum class Children
{
    Files,
    Folders,
};

bool ListChildren(const CVString& folder, Children wanted, std::vector<CVString>& paths, bool emptyFirst)
{
    if (emptyFirst)
        paths.clear();
    const win32::FolderListing entries(folder);
    for (const win32::FolderEntry& entry : entries)
    {
        if (entry.IsFolder() == (wanted == Children::Folders))
            paths.push_back(entry.path);
    }
    return static_cast<bool>(entries);
}

} // namespace

VFolder::~VFolder() = default;

void VFolder::Dump() const {}

int VFolder::DoesFolderExist(const wchar_t* path)
{
    if (!path || !*path)
        return 0;
    const DWORD attributes = ::GetFileAttributesW(path);
    if (attributes != INVALID_FILE_ATTRIBUTES)
        return (attributes & FILE_ATTRIBUTE_DIRECTORY) ? 1 : 0;
    const DWORD error = ::GetLastError();
    return error == ERROR_FILE_NOT_FOUND || error == ERROR_PATH_NOT_FOUND ? 0 : -1;
}

bool VFolder::EnumChildFolders(CVString folder, std::vector<CVString>& paths, bool emptyFirst)
{
    return ListChildren(folder, Children::Folders, paths, emptyFirst);
}

bool VFolder::EnumChildFiles(CVString folder, std::vector<CVString>& paths, bool emptyFirst)
{
    return ListChildren(folder, Children::Files, paths, emptyFirst);
}

bool VFolder::CreateFolderAndItsAncestors(const CVString& path)
{
    return OperatingSystem::CreateDirectoryW(path);
}

int VFolder::DeleteFolderAndItsContents(const CVString& path, bool descend)
{
    return OperatingSystem::DeleteDirectoryRecursively(path, descend);
}

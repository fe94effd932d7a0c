#pragma once

#include "utilities/utilitiesdll/Export.h"
#include "utilities/utilitiesdll/foundation/CVString.h"

#include <vector>

// Operations on folders, for any thread.
class Q4UTIL_API VFolder
{
public:
    virtual ~VFolder();
    // A diagnostic hook; does nothing.
    virtual void Dump() const;

    // 1 for a folder; 0 for a file, or a missing, empty or null path; -1 when the system does not tell.
    static int DoesFolderExist(const wchar_t* path);

    // Append the paths of a folder's direct children, in the system's order. False when it cannot be listed.
    static bool EnumChildFolders(CVString folder, std::vector<CVString>& paths, bool emptyFirst);
    static bool EnumChildFiles(CVString folder, std::vector<CVString>& paths, bool emptyFirst);

    // As OperatingSystem::CreateDirectoryW.
    static bool CreateFolderAndItsAncestors(const CVString& path);
    // As OperatingSystem::DeleteDirectoryRecursively: 1 done, 0 failed, -1 only the folder itself remains.
    static int DeleteFolderAndItsContents(const CVString& path, bool descend);
};

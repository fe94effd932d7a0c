// VorlaUtilities: paths and file names.

#include "utilities/utilitiesdll/foundation/VorlaUtilities.h"
#include "utilities/utilitiesdll/win32/Folder.h"
#include "utilities/utilitiesdll/win32/Module.h"

namespace
{

struct TreeSearch
{
    CVString pattern;
    bool wantsFolders;
    bool fullPaths;
    std::vector<CVString>& found;

    bool Start(const CVString& folder) const
    {
        if (folder == L"." || folder == L"..")
            return true;
        const auto fullPath = win32::FullPath(folder);
        return fullPath && Walk(*fullPath);
    }

    // A sub-folder that cannot be read is passed over.
    bool Walk(const CVString& folder) const
    {
        const win32::FolderListing everything(folder);
        if (!everything)
            return false;
        for (const win32::FolderEntry& match : win32::FolderListing(folder, pattern))
        {
            if (match.IsFolder() == wantsFolders)
                found.push_back(fullPaths ? match.path : match.name);
        }
        for (const win32::FolderEntry& entry : everything)
        {
            if (entry.IsFolder() && !entry.IsLink())
                Walk(entry.path);
        }
        return true;
    }
};

} // namespace

CVString VorlaUtilities::getModuleName(HINSTANCE module)
{
    wchar_t path[MAX_PATH + 1]{};
    ::GetModuleFileNameW(module, path, MAX_PATH);
    return path;
}

CVString VorlaUtilities::getModulePath(HINSTANCE module)
{
    return getPathFromFileName(getModuleName(module));
}

CVString VorlaUtilities::getModuleName()
{
    return getModuleName(win32::ThisModule());
}

CVString VorlaUtilities::getModulePath()
{
    return getModulePath(win32::ThisModule());
}

CVString VorlaUtilities::getFileNameFromFullPath(const CVString& path)
{
    return path.Mid(path.ReverseFind(L'\\') + 1);
}

CVString VorlaUtilities::getPathFromFileName(const CVString& path)
{
    return path.Left(path.ReverseFind(L'\\') + 1);
}

CVString VorlaUtilities::GetNameWithoutExtension(const CVString& name)
{
    const int dot = name.ReverseFind(L'.');
    return dot < 0 ? name : name.Left(dot);
}

CVString VorlaUtilities::GetNameWithoutExtensionOrSpaces(const CVString& name)
{
    CVString stem = GetNameWithoutExtension(name);
    stem.Remove(L' ');
    return stem;
}

CVString VorlaUtilities::GetExtensionFromFileName(const CVString& name)
{
    return name.Mid(GetNameWithoutExtension(name).GetLength());
}

bool VorlaUtilities::FindFilesInSubdirectories(const CVString& folder, const CVString& pattern, bool fullPaths,
                                               std::vector<CVString>& out)
{
    return TreeSearch{.pattern = pattern, .wantsFolders = false, .fullPaths = fullPaths, .found = out}.Start(folder);
}

bool VorlaUtilities::FindDirsInSubdirectories(const CVString& folder, const CVString& pattern, bool fullPaths,
                                              std::vector<CVString>& out)
{
    return TreeSearch{.pattern = pattern, .wantsFolders = true, .fullPaths = fullPaths, .found = out}.Start(folder);
}

#include "utilities/utilitiesdll/win32/Folder.h"

#include "utilities/utilitiesdll/win32/Fetch.h"
#include "utilities/utilitiesdll/win32/Unique.h"

#include <algorithm>

namespace win32
{

CVString JoinPath(const CVString& folder, const CVString& name)
{
    const bool needsBackslash = !folder.IsEmpty() && folder.GetAt(folder.GetLength() - 1) != L'\\';
    return needsBackslash ? folder + L'\\' + name : folder + name;
}

std::optional<CVString> FullPath(const CVString& path)
{
    return FetchText([&](wchar_t* text, DWORD units) { return ::GetFullPathNameW(path, units, text, nullptr); });
}

FolderListing::FolderListing(const CVString& folder, const CVString& pattern)
{
    if (folder.IsEmpty())
        return;

    const CVString query = JoinPath(folder, pattern);
    // A pattern may name a sub-folder, where its matches then lie. The system reads "/" as a backslash there, so the
    // folder ends at the last of either; it is named with backslashes only.
    CVString parent = query.Left(std::max(query.ReverseFind(L'\\'), query.ReverseFind(L'/')) + 1);
    parent.Replace(L"/", L"\\");
    WIN32_FIND_DATAW found{};
    const UniqueFind search(::FindFirstFileW(query, &found));
    if (!search)
    {
        // A missing folder is ERROR_PATH_NOT_FOUND.
        m_bStarted = m_bComplete = ::GetLastError() == ERROR_FILE_NOT_FOUND;
        return;
    }

    m_bStarted = true;
    do
    {
        const CVString name = BoundedText(found.cFileName);
        if (name != L"." && name != L"..")
            m_voEntries.push_back({name, parent + name, found.dwFileAttributes, found.ftLastWriteTime});
    } while (::FindNextFileW(search.Get(), &found));
    m_bComplete = ::GetLastError() == ERROR_NO_MORE_FILES;
}

bool HasAttribute(const wchar_t* path, DWORD attribute)
{
    const DWORD attributes = ::GetFileAttributesW(path);
    return attributes != INVALID_FILE_ATTRIBUTES && (attributes & attribute);
}

bool IsFolder(const wchar_t* path)
{
    return HasAttribute(path, FILE_ATTRIBUTE_DIRECTORY);
}

bool IsLink(const wchar_t* path)
{
    return HasAttribute(path, FILE_ATTRIBUTE_REPARSE_POINT);
}

} // namespace win32

#pragma once

#include "utilities/utilitiesdll/foundation/CVString.h"

#include <optional>
#include <vector>
#include <windows.h>

namespace win32
{

// The folder, a backslash unless the folder ends with one, and the name. An empty folder gives the name alone, never
// a path in the root of the current drive.
CVString JoinPath(const CVString& folder, const CVString& name);

// The path as seen from the current directory, without "." and ".." levels; it need not exist.
std::optional<CVString> FullPath(const CVString& path);

struct FolderEntry
{
    CVString name;
    CVString path; // the listed folder, and any folder that the pattern names, joined with the name
    DWORD attributes;
    FILETIME lastWriteTime;

    // True for a link to a folder too.
    bool IsFolder() const { return attributes & FILE_ATTRIBUTE_DIRECTORY; }
    // A junction, a symbolic link or any other reparse point. It may lead anywhere, so a walk does not enter it.
    bool IsLink() const { return attributes & FILE_ATTRIBUTE_REPARSE_POINT; }
};

// The entries of a folder that match a pattern, in the system's order and never "." or "..". They are read at once,
// so the folder may be changed or removed while they are walked.
//
//     for (const win32::FolderEntry& entry : win32::FolderListing(folder, L"*.cache"))
class FolderListing
{
public:
    explicit FolderListing(const CVString& folder, const CVString& pattern = L"*");

    // False when the folder is missing, cannot be read or has an empty name. Finding no match is no failure.
    explicit operator bool() const { return m_bStarted; }
    // False also when an error cut the listing short.
    bool IsComplete() const { return m_bComplete; }

    auto begin() const { return m_voEntries.begin(); }
    auto end() const { return m_voEntries.end(); }

private:
    std::vector<FolderEntry> m_voEntries;
    bool m_bStarted = false;
    bool m_bComplete = false;
};

// False also when the attributes cannot be read.
bool HasAttribute(const wchar_t* path, DWORD attribute);
// True for an existing folder, or a link to one.
bool IsFolder(const wchar_t* path);
// True when the path itself is a reparse point.
bool IsLink(const wchar_t* path);

} // namespace win32

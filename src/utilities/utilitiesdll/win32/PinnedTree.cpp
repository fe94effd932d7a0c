#include "utilities/utilitiesdll/win32/PinnedTree.h"

#include "utilities/utilitiesdll/win32/Folder.h"

#include <cstddef>
#include <cwctype>

namespace win32
{

namespace
{

constexpr wchar_t kszLongPathPrefix[] = L"\\\\?\\";
constexpr wchar_t kszDevicePrefix[] = L"\\\\.\\";
constexpr wchar_t kszUncPrefix[] = L"\\\\";
constexpr wchar_t kszLongUncPrefix[] = L"UNC\\";
constexpr int knPrefixLength = 4;
constexpr int knUncPrefixLength = 2;
constexpr int knDriveRootLength = 3;
constexpr int knNotFound = -1;

// Tried in turn, until one opens or the entry refuses for another reason than its rights or its sharing. Listing a
// file would read it, which its other openers or its owner may not allow. A system may refuse the right to change
// the attributes of a read-only file, and let its handle clear them all the same. A folder that another opener holds
// without delete sharing is still held to be walked, and stays.
constexpr DWORD kadwEntryAccess[] = {
    DELETE | FILE_LIST_DIRECTORY | FILE_READ_ATTRIBUTES | FILE_WRITE_ATTRIBUTES,
    DELETE | FILE_LIST_DIRECTORY | FILE_READ_ATTRIBUTES,
    DELETE | FILE_READ_ATTRIBUTES | FILE_WRITE_ATTRIBUTES,
    DELETE | FILE_READ_ATTRIBUTES,
    FILE_LIST_DIRECTORY | FILE_READ_ATTRIBUTES,
};

// Room for a few hundred entries a call; LONGLONG keeps the records aligned.
constexpr size_t knListingUnits = 8192;

bool IsDriveRoot(const CVString& path, int start)
{
    return path.GetLength() >= start + knDriveRootLength && std::iswalpha(path[start]) && path[start + 1] == L':' &&
           path[start + 2] == L'\\';
}

// "server\share\" from start, the backslash added when the path ends with the share.
CVString ShareRoot(const CVString& path, int start)
{
    const int server = path.Find(L'\\', start);
    if (server <= start)
        return {};
    const int share = path.Find(L'\\', server + 1);
    if (share == server + 1)
        return {};
    return share == knNotFound ? path + L'\\' : path.Left(share + 1);
}

// Appends the records of one answer; false when one does not fit in what was filled.
bool ReadRecords(const std::vector<LONGLONG>& buffer, const CVString& folder, std::vector<FolderEntry>& entries)
{
    const auto* const start = reinterpret_cast<const BYTE*>(buffer.data());
    const size_t size = buffer.size() * sizeof(LONGLONG);
    for (size_t offset = 0;;)
    {
        const auto* record = reinterpret_cast<const FILE_FULL_DIR_INFO*>(start + offset);
        const size_t nameOffset = offsetof(FILE_FULL_DIR_INFO, FileName);
        if (size - offset < nameOffset || size - offset - nameOffset < record->FileNameLength)
            return false;
        const CVString name(record->FileName, static_cast<int>(record->FileNameLength / sizeof(wchar_t)));
        if (name != L"." && name != L"..")
        {
            const FILETIME written{record->LastWriteTime.LowPart, static_cast<DWORD>(record->LastWriteTime.HighPart)};
            entries.push_back({name, JoinPath(folder, name), record->FileAttributes, written});
        }
        if (record->NextEntryOffset == 0)
            return true;
        if (record->NextEntryOffset % sizeof(LONGLONG) != 0 || record->NextEntryOffset >= size - offset)
            return false;
        offset += record->NextEntryOffset;
    }
}

} // namespace

CVString RootOf(const CVString& path)
{
    const CVString prefix = path.Left(knPrefixLength);
    if (prefix == kszLongPathPrefix || prefix == kszDevicePrefix)
    {
        if (IsDriveRoot(path, knPrefixLength))
            return path.Left(knPrefixLength + knDriveRootLength);
        const bool share = path.Mid(knPrefixLength, knPrefixLength).CompareNoCase(kszLongUncPrefix) == 0;
        return share ? ShareRoot(path, knPrefixLength + knPrefixLength) : CVString();
    }
    if (IsDriveRoot(path, 0))
        return path.Left(knDriveRootLength);
    return path.Left(knUncPrefixLength) == kszUncPrefix ? ShareRoot(path, knUncPrefixLength) : CVString();
}

PinnedFolders PinParentsOf(const CVString& path)
{
    const CVString root = RootOf(path);
    const int parent = path.ReverseFind(L'\\');
    if (root.IsEmpty() || parent < root.GetLength() - 1 || path.GetLength() <= root.GetLength())
        return {{}, {}, false};
    return {root, path.Left(parent + 1), false};
}

PinnedEntry::PinnedEntry(const CVString& path) : m_csPath(path)
{
    DWORD error = ERROR_SUCCESS;
    for (const DWORD access : kadwEntryAccess)
    {
        m_hEntry = OpenPinned(path, access);
        error = ::GetLastError();
        if (m_hEntry || (error != ERROR_ACCESS_DENIED && error != ERROR_SHARING_VIOLATION))
            break;
    }
    m_eKind = Classify(error);
}

PinnedEntry::Kind PinnedEntry::Classify(DWORD openError) const
{
    // Where opening a link opens its target, a link whose target is missing or busy does not open at all.
    if (!m_hEntry)
        return IsLink(m_csPath) ? Kind::Link : IsMissing(openError) ? Kind::Missing : Kind::Unavailable;
    if (IsPinnedLink(m_hEntry.Get(), m_csPath))
        return Kind::Link;
    if (IsPinnedFolder(m_hEntry.Get()))
        return Kind::Folder;
    return HasOtherNames(m_hEntry.Get()) ? Kind::FileWithOtherNames : Kind::File;
}

PinnedListing PinnedEntry::List() const
{
    PinnedListing listing;
    if (m_eKind != Kind::Folder)
        return listing;
    std::vector<LONGLONG> buffer(knListingUnits);
    for (FILE_INFO_BY_HANDLE_CLASS query = FileFullDirectoryRestartInfo;; query = FileFullDirectoryInfo)
    {
        if (!::GetFileInformationByHandleEx(m_hEntry.Get(), query, buffer.data(),
                                            static_cast<DWORD>(buffer.size() * sizeof(LONGLONG))))
        {
            const bool ended = ::GetLastError() == ERROR_NO_MORE_FILES;
            listing.started = listing.started || ended;
            listing.complete = ended;
            return listing;
        }
        listing.started = true;
        if (!ReadRecords(buffer, m_csPath, listing.entries))
            return listing;
    }
}

bool PinnedEntry::RemoveLink()
{
    if (m_eKind != Kind::Link)
        return false;
    // A handle that holds the link itself deletes the link. One that holds the link's target must delete nothing:
    // then only a link to a folder is removed, by its path, in the folder that is held, since the removal of a folder
    // removes a link as a link or fails. Deleting a file by the name of a link that the system follows deletes the
    // target, so a link to a file stays.
    if (m_hEntry && IsReparsePoint(m_hEntry.Get()))
    {
        const bool deleted = DeleteByHandle(m_hEntry.Get());
        m_hEntry.Reset();
        return deleted;
    }
    const bool folder = IsFolder(m_csPath);
    m_hEntry.Reset();
    return folder && ::RemoveDirectoryW(m_csPath);
}

bool PinnedEntry::Remove()
{
    if (m_eKind != Kind::File && m_eKind != Kind::Folder)
        return false;
    FILE_BASIC_INFO normal{.FileAttributes = FILE_ATTRIBUTE_NORMAL};
    ::SetFileInformationByHandle(m_hEntry.Get(), FileBasicInfo, &normal, sizeof(normal));
    const bool marked = DeleteByHandle(m_hEntry.Get());
    m_hEntry.Reset();
    // A system may take the mark for a folder that is not empty, and keep the folder once the handle is closed.
    return marked && ::GetFileAttributesW(m_csPath) == INVALID_FILE_ATTRIBUTES;
}

} // namespace win32

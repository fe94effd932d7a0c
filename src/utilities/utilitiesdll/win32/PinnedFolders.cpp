#include "utilities/utilitiesdll/win32/PinnedFolders.h"

#include "utilities/utilitiesdll/win32/Folder.h"
#include "utilities/utilitiesdll/win32/Moment.h"

#include <algorithm>
#include <atomic>
#include <cstring>
#include <cwchar>
#include <winternl.h>

namespace win32
{

namespace
{

// Declared by the headers only for later targets than the library's.
constexpr auto kFileDispositionInfoEx = static_cast<FILE_INFO_BY_HANDLE_CLASS>(FileIdExtdDirectoryRestartInfo + 1);

constexpr wchar_t kszSeparators[] = L"\\/";
// Reading the data is what makes the system weigh the pin's sharing; the attributes are what it is checked by.
constexpr DWORD kdwPinAccess = FILE_READ_DATA | FILE_READ_ATTRIBUTES;
constexpr DWORD kdwShareAll = FILE_SHARE_READ | FILE_SHARE_WRITE | FILE_SHARE_DELETE;
constexpr int knUniqueNameTries = 100;

bool IsSeparator(wchar_t unit)
{
    return unit == L'\\' || unit == L'/';
}

// A drive's root keeps its backslash: "C:" alone is the drive's current directory.
CVString WithoutTrailingSeparators(CVString path)
{
    path.TrimRight(kszSeparators);
    if (!path.IsEmpty() && path[path.GetLength() - 1] == L':')
        path += L'\\';
    return path;
}

// The levels of the path below the root, or none with false when the path does not lie there.
bool LevelsBelow(const CVString& root, const CVString& path, std::vector<CVString>& levels)
{
    const int length = root.GetLength();
    if (path.GetLength() < length || path.Left(length).CompareNoCase(root) != 0)
        return false;
    if (path.GetLength() > length && !IsSeparator(root[length - 1]) && !IsSeparator(path[length]))
        return false;

    CVString rest = path.Mid(length);
    rest.Replace(L'/', L'\\');
    for (const CVString& level : rest.Tokenize(L'\\'))
        if (!level.IsEmpty())
            levels.push_back(level);
    return true;
}

// A level of dots would lead up, out of what has been checked, and a ':' into a stream of the entry.
bool IsPlainLevel(const CVString& name)
{
    return !name.IsEmpty() && name != L"." && name != L".." && !std::wcspbrk(name, L"\\/:");
}

// INVALID_FILE_ATTRIBUTES when they cannot be read.
DWORD AttributesOf(HANDLE handle)
{
    FILE_ATTRIBUTE_TAG_INFO information{};
    if (!::GetFileInformationByHandleEx(handle, FileAttributeTagInfo, &information, sizeof(information)))
        return INVALID_FILE_ATTRIBUTES;
    return information.FileAttributes;
}

// Whether the path names an entry of that kind that is no link, told by the path alone: where a held folder can be
// renamed away from outside the system, only its path shows the link put in its place.
bool NamesPlain(const CVString& path, EntryKind kind)
{
    const DWORD named = ::GetFileAttributesW(path);
    return named != INVALID_FILE_ATTRIBUTES && !(named & FILE_ATTRIBUTE_REPARSE_POINT) &&
           ((named & FILE_ATTRIBUTE_DIRECTORY) != 0) == (kind == EntryKind::Folder);
}

// Whether the held entry is a link, or its attributes cannot be read, told by its handle alone.
bool IsLinkByHandle(HANDLE handle)
{
    const DWORD attributes = AttributesOf(handle);
    return attributes == INVALID_FILE_ATTRIBUTES || (attributes & FILE_ATTRIBUTE_REPARSE_POINT);
}

UniqueHandle Refused()
{
    ::SetLastError(ERROR_ACCESS_DENIED);
    return {};
}

// IsPinnedLink, with the attributes that the handle gives. The name that the system would give the entry where it
// lies as asked, when it is known, spares asking the folder's.
bool IsLinkWith(DWORD held, HANDLE handle, const CVString& path, HANDLE folder, const CVString& expected = {})
{
    if (held == INVALID_FILE_ATTRIBUTES || (held & FILE_ATTRIBUTE_REPARSE_POINT))
        return true;
    const DWORD named = ::GetFileAttributesW(path);
    if (named == INVALID_FILE_ATTRIBUTES || (named & FILE_ATTRIBUTE_REPARSE_POINT))
        return true;
    // Where the system follows a link to a folder, the path shows it; a link to a file shows only by its name.
    if (held & FILE_ATTRIBUTE_DIRECTORY)
        return false;
    if (!expected.IsEmpty() && FinalName(handle).CompareNoCase(expected) == 0)
        return false;
    const int last = path.ReverseFind(L'\\');
    UniqueHandle parent;
    if (!folder)
    {
        parent = UniqueHandle(::CreateFileW(path.Left(last + 1), FILE_READ_ATTRIBUTES, kdwShareAll, nullptr,
                                            OPEN_EXISTING, FILE_FLAG_BACKUP_SEMANTICS, nullptr));
        folder = parent.Get();
    }
    return !IsNamedIn(handle, folder, path.Mid(last + 1));
}

// What open gives, asked again while it fails because another holds the entry with the right to delete it, as a
// writer holds the new version it has just put in place.
template <class Open>
UniqueHandle WhileHeldForAMoment(Open&& open)
{
    return AskAgainForAMoment(open, [](DWORD error) { return error == ERROR_SHARING_VIOLATION; });
}

// One opening relative to the held folder, tried again as OpenPinned tries. The entry itself is opened, never what a
// link leads to, and for backup where the caller may, as CreateFileW opens a folder.
UniqueHandle OpenRelative(HANDLE folder, const CVString& name, DWORD access, DWORD share, ULONG disposition,
                          ULONG options)
{
    if (!folder || !IsPlainLevel(name))
    {
        ::SetLastError(ERROR_INVALID_NAME);
        return {};
    }
    UNICODE_STRING unicodeName{};
    unicodeName.Buffer = const_cast<wchar_t*>(name.GetLpcwstr());
    unicodeName.Length = unicodeName.MaximumLength = static_cast<USHORT>(name.GetLength() * sizeof(wchar_t));
    OBJECT_ATTRIBUTES attributes{};
    InitializeObjectAttributes(&attributes, &unicodeName, OBJ_CASE_INSENSITIVE, folder, nullptr);
    return WhileHeldForAMoment([&] {
        HANDLE opened = nullptr;
        IO_STATUS_BLOCK status{};
        const NTSTATUS result = ::NtCreateFile(
            &opened, access | kdwPinAccess | SYNCHRONIZE, &attributes, &status, nullptr, FILE_ATTRIBUTE_NORMAL,
            share & ~FILE_SHARE_DELETE, disposition,
            options | FILE_OPEN_REPARSE_POINT | FILE_OPEN_FOR_BACKUP_INTENT | FILE_SYNCHRONOUS_IO_NONALERT, nullptr, 0);
        if (NT_SUCCESS(result))
            return UniqueHandle(opened);
        ::SetLastError(::RtlNtStatusToDosError(result));
        return UniqueHandle();
    });
}

} // namespace

UniqueHandle OpenPinned(const CVString& path, DWORD access, DWORD disposition, DWORD share)
{
    return WhileHeldForAMoment([&] {
        return UniqueHandle(::CreateFileW(path, access | kdwPinAccess, share & ~FILE_SHARE_DELETE, nullptr, disposition,
                                          FILE_FLAG_BACKUP_SEMANTICS | FILE_FLAG_OPEN_REPARSE_POINT, nullptr));
    });
}

UniqueHandle CreateInFolder(HANDLE folder, const CVString& name, EntryKind kind, DWORD access, DWORD share)
{
    const ULONG options = kind == EntryKind::Folder ? FILE_DIRECTORY_FILE : FILE_NON_DIRECTORY_FILE;
    return OpenRelative(folder, name, access, share, FILE_CREATE, options);
}

UniqueHandle OpenInFolder(HANDLE folder, const CVString& name, DWORD access, DWORD share)
{
    return OpenRelative(folder, name, access, share, FILE_OPEN, 0);
}

CVString FreshName(const CVString& prefix, const CVString& suffix)
{
    // Begun at the clock, so that a process that has an earlier one's id seldom meets the names that one left.
    static std::atomic<unsigned long> s_ulNext = static_cast<unsigned long>(::GetTickCount64());
    return CVString::FormatString(L"%s%08lX-%08lX%s", prefix.GetLpcwstr(), ::GetCurrentProcessId(), s_ulNext++,
                                  suffix.GetLpcwstr());
}

UniqueHandle CreateUniqueInFolder(HANDLE folder, const CVString& prefix, const CVString& suffix, DWORD access,
                                  DWORD share, CVString& name)
{
    for (int tries = 0; tries < knUniqueNameTries; ++tries)
    {
        name = FreshName(prefix, suffix);
        UniqueHandle file = CreateInFolder(folder, name, EntryKind::File, access, share);
        if (file || ::GetLastError() != ERROR_ALREADY_EXISTS)
            return file;
    }
    return {};
}

bool IsMissing(DWORD error)
{
    return error == ERROR_FILE_NOT_FOUND || error == ERROR_PATH_NOT_FOUND;
}

CVString FinalName(HANDLE handle)
{
    CVString name;
    for (DWORD room = MAX_PATH;;)
    {
        const DWORD length = ::GetFinalPathNameByHandleW(handle, name.GetBuffer(static_cast<int>(room)), room, 0);
        name.ReleaseBuffer(length < room ? static_cast<int>(length) : 0);
        if (length < room)
            return name;
        room = length + 1;
    }
}

bool IsNamedIn(HANDLE entry, HANDLE folder, const CVString& name)
{
    // A drive's root is named with its backslash.
    const CVString inside = WithoutTrailingSeparators(FinalName(folder));
    const CVString own = FinalName(entry);
    return !inside.IsEmpty() && !own.IsEmpty() && own.CompareNoCase(JoinPath(inside, name)) == 0;
}

bool IsPinnedLink(HANDLE handle, const CVString& path, HANDLE folder)
{
    return IsLinkWith(AttributesOf(handle), handle, path, folder);
}

bool IsReparsePoint(HANDLE handle)
{
    const DWORD attributes = AttributesOf(handle);
    return attributes != INVALID_FILE_ATTRIBUTES && (attributes & FILE_ATTRIBUTE_REPARSE_POINT);
}

bool IsPinnedFolder(HANDLE handle)
{
    const DWORD attributes = AttributesOf(handle);
    return attributes != INVALID_FILE_ATTRIBUTES && (attributes & FILE_ATTRIBUTE_DIRECTORY);
}

bool HasOtherNames(HANDLE handle)
{
    FILE_STANDARD_INFO information{};
    return !::GetFileInformationByHandleEx(handle, FileStandardInfo, &information, sizeof(information)) ||
           information.NumberOfLinks != 1;
}

bool DeleteByHandle(HANDLE handle)
{
    // The name goes at once, as the system's own deletions do where the file system allows it, even while others
    // still hold the entry open; elsewhere it goes when the last of them closes it.
    FILE_DISPOSITION_INFO_EX atOnce{.Flags = FILE_DISPOSITION_FLAG_DELETE | FILE_DISPOSITION_FLAG_POSIX_SEMANTICS};
    FILE_DISPOSITION_INFO onClose{.DeleteFile = TRUE};
    return ::SetFileInformationByHandle(handle, kFileDispositionInfoEx, &atOnce, sizeof(atOnce)) ||
           ::SetFileInformationByHandle(handle, FileDispositionInfo, &onClose, sizeof(onClose));
}

PinnedFolders::PinnedFolders(const CVString& root, const CVString& path, bool create)
{
    const CVString top = WithoutTrailingSeparators(root);
    std::vector<CVString> levels;
    if (top.IsEmpty() || !LevelsBelow(top, path, levels))
    {
        Stop(ERROR_INVALID_NAME);
        return;
    }
    if (!Hold(top))
        return;
    m_bComplete = true;
    for (const CVString& level : levels)
        if (!Descend(level, create))
            return;
}

UniqueHandle PinnedFolders::OpenFile(const CVString& name, bool create, DWORD access, DWORD share) const
{
    if (!m_bComplete)
    {
        ::SetLastError(ERROR_PATH_NOT_FOUND);
        return {};
    }
    UniqueHandle file = OpenInFolder(Handle(), name, access, share);
    if (!file && create && ::GetLastError() == ERROR_FILE_NOT_FOUND)
    {
        file = CreateInFolder(Handle(), name, EntryKind::File, access, share);
        // Another writer made it first.
        if (!file && ::GetLastError() == ERROR_ALREADY_EXISTS)
            file = OpenInFolder(Handle(), name, access, share);
    }
    if (!file)
        return {};
    const DWORD attributes = AttributesOf(file.Get());
    const CVString& folderName = m_voLevels.back().finalName;
    const CVString expected = folderName.IsEmpty() ? CVString() : JoinPath(folderName, name);
    if (IsLinkWith(attributes, file.Get(), JoinPath(Path(), name), Handle(), expected) ||
        (attributes & FILE_ATTRIBUTE_DIRECTORY) || HasOtherNames(file.Get()))
        return Refused();
    return file;
}

bool PinnedFolders::RemoveFile(const CVString& name) const
{
    const UniqueHandle file = OpenFile(name, false, DELETE);
    return file && DeleteByHandle(file.Get());
}

UniqueHandle PinnedFolders::MakeUniqueFile(const CVString& prefix, DWORD access, CVString& name) const
{
    return CreateUniqueInFolder(Handle(), prefix, L".tmp", access, FILE_SHARE_READ | FILE_SHARE_WRITE, name);
}

bool PinnedFolders::LeadsTo(HANDLE file, const CVString& name) const
{
    return IsUnchanged() && !IsLinkByHandle(file) && NamesPlain(JoinPath(Path(), name), EntryKind::File);
}

bool PinnedFolders::IsUnchanged() const
{
    // The root's own kind is never asked.
    return m_bComplete && std::all_of(m_voLevels.begin() + 1, m_voLevels.end(), [](const Level& level) {
               return !IsLinkByHandle(level.handle.get()) && NamesPlain(level.path, EntryKind::Folder);
           });
}

bool PinnedFolders::Descend(const CVString& name, bool create, DWORD access)
{
    if (!m_bComplete)
        return false;
    if (!IsPlainLevel(name))
        return Stop(ERROR_INVALID_NAME);
    m_bComplete = DescendTo(name, create, access);
    return m_bComplete;
}

bool PinnedFolders::DescendPath(const CVString& path, bool create)
{
    std::vector<CVString> levels;
    if (m_bComplete && !LevelsBelow(Path(), path, levels))
        Stop(ERROR_INVALID_NAME);
    for (const CVString& level : levels)
        if (!Descend(level, create))
            return false;
    return m_bComplete;
}

void PinnedFolders::Ascend()
{
    if (m_voLevels.size() > 1)
        m_voLevels.pop_back();
}

bool PinnedFolders::DescendTo(const CVString& name, bool create, DWORD access)
{
    m_bStoppedAtLink = m_bStoppedAtMissingFolder = false;
    const CVString path = JoinPath(Path(), name);
    // Opened first, so that a folder that exists costs no attempt to make it.
    UniqueHandle folder = OpenInFolder(Handle(), name, access);
    if (!folder && create && IsMissing(::GetLastError()))
    {
        folder = CreateInFolder(Handle(), name, EntryKind::Folder, access);
        // Another made it first.
        if (!folder && ::GetLastError() == ERROR_ALREADY_EXISTS)
            folder = OpenInFolder(Handle(), name, access);
    }
    if (!folder)
    {
        const DWORD error = ::GetLastError();
        // Where opening a link opens its target, a link whose target is missing does not open at all.
        m_bStoppedAtLink = IsLink(path);
        m_bStoppedAtMissingFolder = !create && !m_bStoppedAtLink && IsMissing(error);
        m_dwStopError = m_bStoppedAtLink ? ERROR_ACCESS_DENIED : error;
        return false;
    }
    const DWORD attributes = AttributesOf(folder.Get());
    m_bStoppedAtLink = IsLinkWith(attributes, folder.Get(), path, Handle());
    if (m_bStoppedAtLink || !(attributes & FILE_ATTRIBUTE_DIRECTORY))
    {
        m_dwStopError = ERROR_ACCESS_DENIED;
        return false;
    }
    const CVString& above = m_voLevels.back().finalName;
    m_voLevels.push_back({path, Share(std::move(folder)), above.IsEmpty() ? CVString() : JoinPath(above, name)});
    return true;
}

bool PinnedFolders::Stop(DWORD error)
{
    m_bComplete = m_bStoppedAtLink = m_bStoppedAtMissingFolder = false;
    m_dwStopError = error;
    return false;
}

bool PinnedFolders::Hold(const CVString& path)
{
    UniqueHandle handle = OpenPinned(path);
    if (!handle)
    {
        m_dwStopError = ::GetLastError();
        return false;
    }
    const CVString finalName = WithoutTrailingSeparators(FinalName(handle.Get()));
    m_voLevels.push_back({path, Share(std::move(handle)), finalName});
    return true;
}

CVString PinnedFolders::Path() const
{
    return m_voLevels.empty() ? CVString() : m_voLevels.back().path;
}

HANDLE PinnedFolders::Handle() const
{
    return m_voLevels.empty() ? nullptr : m_voLevels.back().handle.get();
}

} // namespace win32

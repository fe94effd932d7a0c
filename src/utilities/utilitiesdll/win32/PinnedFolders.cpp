#include "utilities/utilitiesdll/win32/PinnedFolders.h"

#include "utilities/utilitiesdll/win32/Folder.h"

namespace win32
{

namespace
{

constexpr wchar_t kszSeparators[] = L"\\/";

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

// A level of dots would lead up, out of what has been checked.
bool IsPlainLevel(const CVString& name)
{
    return !name.IsEmpty() && name != L"." && name != L".." && name.Find(L'\\') < 0 && name.Find(L'/') < 0;
}

bool Describe(HANDLE handle, BY_HANDLE_FILE_INFORMATION& information)
{
    return ::GetFileInformationByHandle(handle, &information);
}

} // namespace

UniqueHandle OpenPinned(const CVString& path, DWORD access, DWORD disposition)
{
    return UniqueHandle(::CreateFileW(path, access, FILE_SHARE_READ | FILE_SHARE_WRITE, nullptr, disposition,
                                      FILE_FLAG_BACKUP_SEMANTICS | FILE_FLAG_OPEN_REPARSE_POINT, nullptr));
}

bool IsPinnedLink(HANDLE handle, const CVString& path)
{
    BY_HANDLE_FILE_INFORMATION information{};
    if (!Describe(handle, information) || (information.dwFileAttributes & FILE_ATTRIBUTE_REPARSE_POINT))
        return true;
    const DWORD attributes = ::GetFileAttributesW(path);
    return attributes == INVALID_FILE_ATTRIBUTES || (attributes & FILE_ATTRIBUTE_REPARSE_POINT);
}

bool IsPinnedFolder(HANDLE handle)
{
    BY_HANDLE_FILE_INFORMATION information{};
    return Describe(handle, information) && (information.dwFileAttributes & FILE_ATTRIBUTE_DIRECTORY);
}

bool HasOtherNames(HANDLE handle)
{
    BY_HANDLE_FILE_INFORMATION information{};
    return !Describe(handle, information) || information.nNumberOfLinks != 1;
}

PinnedFolders::PinnedFolders(const CVString& root, const CVString& path, bool create)
{
    const CVString top = WithoutTrailingSeparators(root);
    std::vector<CVString> levels;
    if (top.IsEmpty() || !LevelsBelow(top, path, levels) || !Hold(top))
        return;
    m_bComplete = true;
    for (const CVString& level : levels)
        if (!Descend(level, create))
            return;
}

bool PinnedFolders::Descend(const CVString& name, bool create)
{
    m_bComplete = m_bComplete && IsPlainLevel(name) && DescendTo(JoinPath(Path(), name), create);
    return m_bComplete;
}

bool PinnedFolders::DescendTo(const CVString& path, bool create)
{
    if (create)
        ::CreateDirectoryW(path, nullptr);
    if (!Hold(path))
        return false;
    m_bStoppedAtLink = IsPinnedLink(Handle(), path);
    if (m_bStoppedAtLink || !IsPinnedFolder(Handle()))
    {
        m_voLevels.pop_back();
        return false;
    }
    return true;
}

bool PinnedFolders::Hold(const CVString& path)
{
    UniqueHandle handle = OpenPinned(path);
    if (!handle)
        return false;
    m_voLevels.push_back({path, std::move(handle)});
    return true;
}

CVString PinnedFolders::Path() const
{
    return m_voLevels.empty() ? CVString() : m_voLevels.back().path;
}

HANDLE PinnedFolders::Handle() const
{
    return m_voLevels.empty() ? nullptr : m_voLevels.back().handle.Get();
}

} // namespace win32

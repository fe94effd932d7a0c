#include "utilities/registry/internal/KeysWithoutLinks.h"

#include "environment/security/User.h"
#include "utilities/registry/RegistryKey.h"

#include <span>
#include <winternl.h>

// The one way to delete a key through its own handle, and so the one way to delete a link as a link.
extern "C" NTSTATUS NTAPI NtDeleteKey(HANDLE key);

namespace registry
{

namespace
{

// Where the system keeps a link's target.
constexpr wchar_t kszLinkValue[] = L"SymbolicLinkValue";
// What a key is opened with when its tree is to be deleted.
constexpr REGSAM ksamTreeAccess = KEY_QUERY_VALUE | KEY_ENUMERATE_SUB_KEYS | DELETE;

std::vector<CVString> LevelsOf(const CVString& path)
{
    std::vector<CVString> levels;
    for (const CVString& level : path.Tokenize(L'\\'))
    {
        if (!level.IsEmpty())
            levels.push_back(level);
    }
    return levels;
}

// A level is made relative to its parent, through a handle to the parent that may make keys: the walk opened the
// parent only to look at it, and asks for that right only where a key is to be made.
LSTATUS MakeLevel(HKEY parent, const CVString& name, REGSAM access, win32::UniqueKey& key)
{
    win32::UniqueKey maker;
    LSTATUS status = ::RegOpenKeyExW(parent, nullptr, REG_OPTION_OPEN_LINK, KEY_CREATE_SUB_KEY, maker.Put());
    if (status == ERROR_SUCCESS)
        status = ::RegCreateKeyExW(maker.Get(), name, 0, nullptr, REG_OPTION_NON_VOLATILE | REG_OPTION_OPEN_LINK,
                                   access, nullptr, key.Put(), nullptr);
    return status;
}

// Opens each level below the parent as itself, refusing a link on the way and, unless it is to be deleted, at the
// last level.
win32::UniqueKey Walk(HKEY parent, std::span<const CVString> levels, REGSAM access, bool create, bool linkAtEnd,
                      LSTATUS& status)
{
    win32::UniqueKey key;
    if (levels.empty())
    {
        status = ::RegOpenKeyExW(parent, nullptr, REG_OPTION_OPEN_LINK, access | KEY_QUERY_VALUE, key.Put());
        return status == ERROR_SUCCESS ? std::move(key) : win32::UniqueKey();
    }
    for (size_t index = 0; index < levels.size(); ++index)
    {
        const bool last = index + 1 == levels.size();
        const REGSAM levelAccess = (last ? access : 0) | KEY_QUERY_VALUE;
        const HKEY above = key ? key.Get() : parent;
        win32::UniqueKey next;
        status = ::RegOpenKeyExW(above, levels[index], REG_OPTION_OPEN_LINK, levelAccess, next.Put());
        if (status == ERROR_FILE_NOT_FOUND && create)
            status = MakeLevel(above, levels[index], levelAccess, next);
        if (status == ERROR_SUCCESS && !(last && linkAtEnd) && IsLink(next.Get()))
            status = ERROR_ACCESS_DENIED;
        if (status != ERROR_SUCCESS)
            return {};
        key = std::move(next);
    }
    return key;
}

LSTATUS DeleteOpenKey(HKEY key)
{
    const NTSTATUS result = NtDeleteKey(key);
    return NT_SUCCESS(result) ? ERROR_SUCCESS : static_cast<LSTATUS>(::RtlNtStatusToDosError(result));
}

// The key was opened as itself with ksamTreeAccess. A link has no sub-keys of its own: listing them would list its
// target's.
LSTATUS DeleteOpenTree(HKEY key)
{
    LSTATUS status = ERROR_SUCCESS;
    if (!IsLink(key))
    {
        std::vector<CVString> names;
        RegistryKey(key, false).EnumKeyNames(names);
        for (const CVString& name : names)
        {
            LSTATUS childStatus = ERROR_SUCCESS;
            const win32::UniqueKey child = Walk(key, {&name, 1}, ksamTreeAccess, false, true, childStatus);
            if (child)
                childStatus = DeleteOpenTree(child.Get());
            if (status == ERROR_SUCCESS)
                status = childStatus;
        }
    }
    const LSTATUS deleted = DeleteOpenKey(key);
    return status == ERROR_SUCCESS ? deleted : status;
}

} // namespace

bool IsLink(HKEY key)
{
    DWORD type = REG_NONE;
    DWORD size = 0;
    const LSTATUS status = ::RegQueryValueExW(key, kszLinkValue, nullptr, &type, nullptr, &size);
    if (status == ERROR_FILE_NOT_FOUND)
        return false;
    return status != ERROR_SUCCESS || type == REG_LINK;
}

win32::UniqueKey OpenWithoutLinks(HKEY parent, const CVString& path, REGSAM access, bool create, LSTATUS& status)
{
    return Walk(parent, LevelsOf(path), access, create, false, status);
}

win32::UniqueKey OpenBelowRoot(HKEY root, const CVString& path, REGSAM access, bool create, LSTATUS& status)
{
    HKEY sharedRoot = nullptr;
    CVString shared;
    User::GetBaseLowIntegrityRegKeyNameCreatedAtInstall(sharedRoot, shared);
    const int start = shared.GetLength() + 1;
    const bool below = root == sharedRoot && path.Left(start).CompareNoCase(shared + L'\\') == 0;
    const CVString above = below ? shared : path;
    const REGSAM aboveAccess = below ? KEY_QUERY_VALUE : access;
    win32::UniqueKey key;
    status = create ? ::RegCreateKeyExW(root, above, 0, nullptr, REG_OPTION_NON_VOLATILE, aboveAccess, nullptr,
                                        key.Put(), nullptr)
                    : ::RegOpenKeyExW(root, above, 0, aboveAccess, key.Put());
    if (status != ERROR_SUCCESS)
        return {};
    return below ? OpenWithoutLinks(key.Get(), path.Mid(start), access, create, status) : std::move(key);
}

std::vector<CVString> SubKeyNamesWithoutLinks(HKEY parent, const CVString& path)
{
    std::vector<CVString> names;
    LSTATUS status = ERROR_SUCCESS;
    if (const win32::UniqueKey key = OpenWithoutLinks(parent, path, KEY_ENUMERATE_SUB_KEYS, false, status); key)
        RegistryKey(key.Get(), false).EnumKeyNames(names);
    return names;
}

LSTATUS DeleteTreeWithoutLinks(HKEY parent, const CVString& path)
{
    LSTATUS status = ERROR_SUCCESS;
    const win32::UniqueKey key = Walk(parent, LevelsOf(path), ksamTreeAccess, false, true, status);
    return key ? DeleteOpenTree(key.Get()) : status;
}

LSTATUS DeleteKeyWithoutLinks(HKEY parent, const CVString& path)
{
    LSTATUS status = ERROR_SUCCESS;
    const win32::UniqueKey key = Walk(parent, LevelsOf(path), DELETE, false, true, status);
    return key ? DeleteOpenKey(key.Get()) : status;
}

} // namespace registry

// OperatingSystem: single files, and the standard paths.

#include "environment/system/OperatingSystem.h"
#include "utilities/utilitiesdll/win32/Fetch.h"
#include "utilities/utilitiesdll/win32/Folder.h"
#include "utilities/utilitiesdll/win32/Unique.h"

#include <icm.h>
#include <objbase.h>
#include <shlwapi.h>

namespace
{

constexpr DWORD kdwShareEverything = FILE_SHARE_READ | FILE_SHARE_WRITE | FILE_SHARE_DELETE;
constexpr DWORD kdwReadOnlyAndHidden = FILE_ATTRIBUTE_READONLY | FILE_ATTRIBUTE_HIDDEN;

win32::UniqueHandle OpenExisting(const CVString& path, DWORD access, DWORD sharing)
{
    return win32::UniqueHandle(
        ::CreateFileW(path, access, sharing, nullptr, OPEN_EXISTING, FILE_ATTRIBUTE_NORMAL, nullptr));
}

// Succeeds whoever else has the file open, and is in nobody's way.
win32::UniqueHandle OpenToInspect(const CVString& path)
{
    return OpenExisting(path, FILE_READ_ATTRIBUTES, kdwShareEverything);
}

} // namespace

bool OperatingSystem::FileExists(const CVString& path)
{
    return ::PathFileExistsW(path);
}

bool OperatingSystem::IsFileInUse(const CVString& path)
{
    return !OpenExisting(path, GENERIC_READ | GENERIC_WRITE, 0);
}

bool OperatingSystem::GetFileCreationTime(const CVString& path, FILETIME* time)
{
    const auto file = OpenToInspect(path);
    return time && file && ::GetFileTime(file.Get(), time, nullptr, nullptr);
}

bool OperatingSystem::GetFileModifiedTime(const CVString& path, FILETIME* time)
{
    const auto file = OpenToInspect(path);
    return time && file && ::GetFileTime(file.Get(), nullptr, nullptr, time);
}

bool OperatingSystem::GetFileSize(const CVString& path, LARGE_INTEGER* size)
{
    const auto file = OpenToInspect(path);
    return size && file && ::GetFileSizeEx(file.Get(), size);
}

bool OperatingSystem::DeleteFileW(const CVString& path)
{
    return ::DeleteFileW(path);
}

void OperatingSystem::SetFileReadonlyHidden(const CVString& path, bool readOnlyAndHidden)
{
    const DWORD attributes = ::GetFileAttributesW(path);
    if (attributes == INVALID_FILE_ATTRIBUTES)
        return;
    const DWORD wanted = readOnlyAndHidden ? attributes | kdwReadOnlyAndHidden : attributes & ~kdwReadOnlyAndHidden;
    ::SetFileAttributesW(path, wanted ? wanted : FILE_ATTRIBUTE_NORMAL);
}

bool OperatingSystem::FileIsReadOnly(const CVString& path)
{
    return win32::HasAttribute(path, FILE_ATTRIBUTE_READONLY);
}

CVString OperatingSystem::GetTempPathW()
{
    return win32::FetchText([](wchar_t* text, DWORD units) { return ::GetTempPathW(units, text); })
        .value_or(CVString());
}

CVString OperatingSystem::GetWindowsDirectoryW()
{
    return win32::FetchText(::GetWindowsDirectoryW).value_or(CVString());
}

CVString OperatingSystem::GetSystemDirectoryW()
{
    return win32::FetchText(::GetSystemDirectoryW).value_or(CVString());
}

CVString OperatingSystem::GetCurrentDirectoryW()
{
    return win32::FetchText([](wchar_t* text, DWORD units) { return ::GetCurrentDirectoryW(units, text); })
        .value_or(CVString());
}

CVString OperatingSystem::GetColorDirectoryPath()
{
    const auto path = win32::FetchGrowing([](BYTE* data, DWORD size, DWORD* needed) {
        *needed = size;
        return ::GetColorDirectoryW(nullptr, reinterpret_cast<wchar_t*>(data), needed);
    });
    return path ? path->AsText() : CVString();
}

CVString OperatingSystem::GetComputerNameW()
{
    wchar_t name[MAX_COMPUTERNAME_LENGTH + 1]{};
    DWORD units = ARRAYSIZE(name);
    return ::GetComputerNameW(name, &units) ? name : L"";
}

CVString OperatingSystem::GetTempFileNameW(const wchar_t* folder, const wchar_t* prefix, UINT unique)
{
    wchar_t text[MAX_PATH]{};
    GUID guid{};
    if (SUCCEEDED(::CoCreateGuid(&guid)) && ::StringFromGUID2(guid, text, MAX_PATH))
        return CVString(folder) + prefix + text + L".tmp";
    return ::GetTempFileNameW(folder, prefix, unique, text) ? text : L"";
}

CVString OperatingSystem::GetTempFileNameW(const wchar_t* prefix, UINT unique)
{
    return GetTempFileNameW(GetTempPathW(), prefix, unique);
}

void OperatingSystem::MakeSurePathEndsWithBackslash(CVString& path)
{
    path = win32::JoinPath(path, {});
}

void OperatingSystem::RemoveTrailingBackslashIfPresent(CVString& path)
{
    if (path.Right(1) == L"\\")
        path.Delete(path.GetLength() - 1);
}

#include "utilities/utilitiesdll/win32/ReplaceWhole.h"

#include "utilities/utilitiesdll/win32/FileBytes.h"
#include "utilities/utilitiesdll/win32/Moment.h"
#include "utilities/utilitiesdll/win32/PinnedFolders.h"

#include <algorithm>
#include <bit>
#include <cstring>
#include <iterator>
#include <vector>
#include <winternl.h>

namespace win32
{

namespace
{

// The headers' list of classes stops short of the newer form of a rename: it is given as the system numbers it.
constexpr auto kFileRenameInformationEx = std::bit_cast<FILE_INFORMATION_CLASS>(65);
constexpr ULONG kulRenameReplaceIfExists = 0x1;
constexpr ULONG kulRenamePosixSemantics = 0x2;
// What a system or a file system answers when it lacks the newer form of a rename.
constexpr NTSTATUS kalRenameUnsupported[] = {
    static_cast<NTSTATUS>(0xC0000002), // STATUS_NOT_IMPLEMENTED
    static_cast<NTSTATUS>(0xC0000003), // STATUS_INVALID_INFO_CLASS
    static_cast<NTSTATUS>(0xC000000D), // STATUS_INVALID_PARAMETER
    static_cast<NTSTATUS>(0xC00000BB), // STATUS_NOT_SUPPORTED
};

constexpr wchar_t kszReplacementPrefix[] = L"~replace-";
constexpr wchar_t kszReplacementSuffix[] = L".tmp";

// A new file under a replacement name, made inside the held folder. Once renamed, the file is the one that readers
// open until its handle is closed, so it shares what a pin shares.
UniqueHandle CreateReplacement(HANDLE folder)
{
    CVString name;
    return CreateUniqueInFolder(folder, kszReplacementPrefix, kszReplacementSuffix, GENERIC_WRITE | DELETE,
                                FILE_SHARE_READ | FILE_SHARE_WRITE, name);
}

NTSTATUS SetName(HANDLE entry, HANDLE folder, const CVString& name, FILE_INFORMATION_CLASS kind, ULONG flags)
{
    // The structure ends in the first unit of the name; its first member is a flag word or, in the older form, one
    // byte that asks for the replacement.
    const ULONG nameBytes = static_cast<ULONG>(name.GetLength()) * sizeof(wchar_t);
    std::vector<BYTE> request(sizeof(FILE_RENAME_INFO) + nameBytes);
    auto* rename = reinterpret_cast<FILE_RENAME_INFO*>(request.data());
    std::memcpy(rename, &flags, sizeof(flags));
    rename->RootDirectory = folder;
    rename->FileNameLength = nameBytes;
    std::memcpy(rename->FileName, name.GetLpcwstr(), nameBytes);
    IO_STATUS_BLOCK status{};
    return ::NtSetInformationFile(entry, &status, request.data(), static_cast<ULONG>(request.size()), kind);
}

bool IsUnsupported(NTSTATUS result)
{
    return std::ranges::find(kalRenameUnsupported, result) != std::end(kalRenameUnsupported);
}

bool IsHeldByAnother(DWORD error)
{
    return error == ERROR_ACCESS_DENIED || error == ERROR_SHARING_VIOLATION;
}

// Readers in other threads and processes let go of the old version after a moment.
bool PutInPlace(HANDLE file, HANDLE folder, const CVString& name)
{
    return AskAgainForAMoment([&] { return RenameInFolder(file, folder, name, true); }, IsHeldByAnother);
}

} // namespace

CVString ReplacementName()
{
    return FreshName(kszReplacementPrefix, kszReplacementSuffix);
}

bool IsReplacementName(const CVString& name)
{
    const int prefix = static_cast<int>(std::size(kszReplacementPrefix)) - 1;
    const int suffix = static_cast<int>(std::size(kszReplacementSuffix)) - 1;
    return name.GetLength() > prefix + suffix && name.Left(prefix).CompareNoCase(kszReplacementPrefix) == 0 &&
           name.Right(suffix).CompareNoCase(kszReplacementSuffix) == 0;
}

bool RenameInFolder(HANDLE entry, HANDLE folder, const CVString& name, bool replace)
{
    // Windows replaces a file that others hold with delete sharing only with the POSIX semantics, where it has them;
    // the old form refuses while anyone holds the old file.
    NTSTATUS result = kalRenameUnsupported[0];
    if (replace)
        result =
            SetName(entry, folder, name, kFileRenameInformationEx, kulRenameReplaceIfExists | kulRenamePosixSemantics);
    if (IsUnsupported(result))
        result = SetName(entry, folder, name, FileRenameInformation, replace ? TRUE : FALSE);
    if (NT_SUCCESS(result))
        return true;
    ::SetLastError(::RtlNtStatusToDosError(result));
    return false;
}

Replacement ReplaceWhole(HANDLE folder, const CVString& name, const unsigned char* bytes, size_t count)
{
    const UniqueHandle file = CreateReplacement(folder);
    if (!file)
        return Replacement::NotMade;
    const bool written = WriteExactly(file.Get(), bytes, count);
    if (written && PutInPlace(file.Get(), folder, name))
        return Replacement::Done;
    const LastErrorKeeper keeper;
    DeleteByHandle(file.Get());
    return written ? Replacement::Refused : Replacement::NotWritten;
}

} // namespace win32

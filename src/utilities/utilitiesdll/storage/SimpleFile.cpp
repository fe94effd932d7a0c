#include "utilities/utilitiesdll/storage/SimpleFile.h"

#include "utilities/debuggingandexceptions/internal/Raise.h"
#include "utilities/utilitiesdll/win32/FileBytes.h"
#include "utilities/utilitiesdll/win32/ReplaceWhole.h"
#include "utilities/utilitiesdll/win32/Unique.h"

#include <algorithm>
#include <string_view>

namespace
{

using namespace std::string_view_literals;

constexpr DWORD kdwShareReadAndWrite = FILE_SHARE_READ | FILE_SHARE_WRITE;
constexpr DWORD kdwShareAll = kdwShareReadAndWrite | FILE_SHARE_DELETE;
// What makes CreateFileW refuse to replace an existing entry with a normal file.
constexpr DWORD kdwIrreplaceableAttributes =
    FILE_ATTRIBUTE_READONLY | FILE_ATTRIBUTE_HIDDEN | FILE_ATTRIBUTE_SYSTEM | FILE_ATTRIBUTE_DIRECTORY;

// The marks of UTF-32 come first, as one of them begins like a mark of UTF-16.
constexpr std::string_view kaByteOrderMarks[] = {"\x00\x00\xFE\xFF"sv, "\xFF\xFE\x00\x00"sv, "\xFE\xFF"sv, "\xFF\xFE"sv,
                                                 "\xEF\xBB\xBF"sv};

void DropByteOrderMark(ByteBuffer& bytes)
{
    const std::string_view text(reinterpret_cast<const char*>(bytes.data()), bytes.size());
    for (const std::string_view mark : kaByteOrderMarks)
    {
        if (text.starts_with(mark))
        {
            bytes.erase(bytes.begin(), bytes.begin() + std::ssize(mark));
            return;
        }
    }
}

void ApplyAction(const CVString& path, SimpleFile::FileAttributeActionEnum action)
{
    if (action == SimpleFile::FAAE_CLEAR_READ_ONLY)
        SimpleFile::EnsureFileIsWritable(path);
}

win32::UniqueHandle Open(const CVString& path, DWORD access, DWORD shareMode, DWORD disposition)
{
    return win32::UniqueHandle(
        ::CreateFileW(path, access, shareMode, nullptr, disposition, FILE_ATTRIBUTE_NORMAL, nullptr));
}

win32::UniqueHandle OpenForReading(const CVString& path, DWORD shareMode, const RaiseSite& site)
{
    win32::UniqueHandle file = Open(path, GENERIC_READ, shareMode, OPEN_EXISTING);
    if (!file)
        Raise<ExceptionCreateFileForReading>(site);
    return file;
}

win32::UniqueHandle OpenForWriting(const CVString& path, DWORD shareMode, DWORD disposition, const RaiseSite& site)
{
    win32::UniqueHandle file = Open(path, GENERIC_WRITE, shareMode, disposition);
    if (!file)
        Raise<ExceptionCreateFileForWriting>(site);
    return file;
}

unsigned long long SizeOf(HANDLE file, const RaiseSite& site)
{
    ULARGE_INTEGER size{};
    size.LowPart = ::GetFileSize(file, &size.HighPart);
    if (size.LowPart == INVALID_FILE_SIZE)
        Raise<ExceptionCreateFileForReading>(site);
    return size.QuadPart;
}

bool Seek(HANDLE file, long distance, DWORD origin)
{
    return ::SetFilePointer(file, distance, nullptr, origin) != INVALID_SET_FILE_POINTER;
}

bool ReadExactly(HANDLE file, DWORD count, ByteBuffer& out)
{
    out.assign(count, 0);
    DWORD read = 0;
    return count == 0 || (::ReadFile(file, out.data(), count, &read, nullptr) && read == count);
}

// The folder that holds the file, as CreateFileW would find it, and the file's name in that folder.
struct Place
{
    CVString folder;
    CVString name;
};

Place PlaceOf(const CVString& path)
{
    const int separator = std::max(path.ReverseFind(L'\\'), path.ReverseFind(L'/'));
    if (separator >= 0)
        return {path.Left(separator + 1), path.Mid(separator + 1)};
    // "C:name" lies in the drive's current folder.
    if (path.GetLength() > 2 && path[1] == L':')
        return {path.Left(2), path.Mid(2)};
    return {L".", path};
}

win32::UniqueHandle OpenFolderOf(const Place& place, const RaiseSite& site)
{
    // Only held, for the new file to be made in it and renamed into it: nobody is kept from doing anything there.
    win32::UniqueHandle folder(::CreateFileW(place.folder, FILE_READ_ATTRIBUTES, kdwShareAll, nullptr, OPEN_EXISTING,
                                             FILE_FLAG_BACKUP_SEMANTICS, nullptr));
    if (!folder)
        Raise<ExceptionCreateFileForWriting>(site);
    return folder;
}

// An existing file keeps what it had before it was replaced whole: a read-only, hidden or system file, or a folder,
// is not written over.
void RefuseIrreplaceable(const CVString& path, const RaiseSite& site)
{
    const DWORD attributes = ::GetFileAttributesW(path);
    if (attributes != INVALID_FILE_ATTRIBUTES && (attributes & kdwIrreplaceableAttributes))
    {
        ::SetLastError(ERROR_ACCESS_DENIED);
        Raise<ExceptionCreateFileForWriting>(site);
    }
}

void WriteRange(const CVString& path, DWORD shareMode, long distance, DWORD origin, const unsigned char* bytes,
                DWORD count, const RaiseSite& site)
{
    const win32::UniqueHandle file = OpenForWriting(path, shareMode, OPEN_ALWAYS, site);
    if (!Seek(file.Get(), distance, origin) || !win32::WriteExactly(file.Get(), bytes, count))
        Raise<ExceptionWriteFile>(site);
}

} // namespace

SimpleFile::SimpleFile(const CVString& fullPath, _CharacterEncodingMode mode)
    : m_csFullPath(fullPath), m_eEncodingMode(mode)
{
}

SimpleFile::~SimpleFile() = default;

void SimpleFile::ReadTheFile(ByteBuffer& out, unsigned long limit)
{
    const RaiseSite site(L"SimpleFile::ReadTheFile");
    // Sharing deletion too, so that a writer may replace the file meanwhile; this handle keeps the old version.
    const win32::UniqueHandle file = OpenForReading(m_csFullPath, kdwShareAll, site);
    const unsigned long long size = SizeOf(file.Get(), site);
    if (size > (limit ? limit : MAXDWORD) || !ReadExactly(file.Get(), static_cast<DWORD>(size), out))
        Raise<ExceptionReadFile>(site);
    if (m_eEncodingMode == CEM_DROP_BYTE_ORDER_MARK)
        DropByteOrderMark(out);
}

void SimpleFile::ReadFromTheFile(unsigned long shareMode, unsigned long offset, unsigned long count, ByteBuffer& out)
{
    const RaiseSite site(L"SimpleFile::ReadFromTheFile");
    const win32::UniqueHandle file = OpenForReading(m_csFullPath, shareMode, site);
    // The count may come from a stored header, so nothing is allocated on its word alone.
    if (count > SizeOf(file.Get(), site) || !Seek(file.Get(), static_cast<long>(offset), FILE_BEGIN) ||
        !ReadExactly(file.Get(), count, out))
        Raise<ExceptionReadFile>(site);
}

void SimpleFile::WriteTheFile(const ByteBuffer& bytes, FileAttributeActionEnum action)
{
    const RaiseSite site(L"SimpleFile::WriteTheFile");
    ApplyAction(m_csFullPath, action);
    RefuseIrreplaceable(m_csFullPath, site);
    const Place place = PlaceOf(m_csFullPath);
    const win32::UniqueHandle folder = OpenFolderOf(place, site);
    switch (win32::ReplaceWhole(folder.Get(), place.name, bytes.data(), bytes.size()))
    {
    case win32::Replacement::Done:
        return;
    case win32::Replacement::NotMade:
        Raise<ExceptionCreateFileForWriting>(site);
    case win32::Replacement::NotWritten:
    case win32::Replacement::Refused:
        Raise<ExceptionWriteFile>(site);
    }
}

void SimpleFile::WriteToTheFile(unsigned long shareMode, unsigned long offset, unsigned long count,
                                const unsigned char* bytes, FileAttributeActionEnum action)
{
    ApplyAction(m_csFullPath, action);
    WriteRange(m_csFullPath, shareMode, static_cast<long>(offset), FILE_BEGIN, bytes, count,
               L"SimpleFile::WriteToTheFile");
}

void SimpleFile::WriteToTheEndOfFile(unsigned long shareMode, long distance, unsigned long count,
                                     const unsigned char* bytes, FileAttributeActionEnum action)
{
    ApplyAction(m_csFullPath, action);
    WriteRange(m_csFullPath, shareMode, distance, FILE_END, bytes, count, L"SimpleFile::WriteToTheEndOfFile");
}

CVString SimpleFile::GetFullFileName() const
{
    return m_csFullPath;
}

bool SimpleFile::FileExists() const
{
    return DoesFileExist(m_csFullPath);
}

bool SimpleFile::DoesFileExist(const CVString& path)
{
    // Sharing everything: the look alone must not make another thread's or process's write of the file fail.
    return Open(path, GENERIC_READ, kdwShareAll, OPEN_EXISTING) || ::GetLastError() == ERROR_SHARING_VIOLATION;
}

bool SimpleFile::DeleteTheFile(FileAttributeActionEnum action)
{
    return DeleteTheFile(m_csFullPath, action);
}

bool SimpleFile::DeleteTheFile(const CVString& path, FileAttributeActionEnum action)
{
    ApplyAction(path, action);
    return ::DeleteFileW(path);
}

bool SimpleFile::EnsureFileIsWritable()
{
    return EnsureFileIsWritable(m_csFullPath);
}

bool SimpleFile::EnsureFileIsWritable(const CVString& path)
{
    WIN32_FILE_ATTRIBUTE_DATA file{};
    if (!::GetFileAttributesExW(path, GetFileExInfoStandard, &file))
        return false;
    return !(file.dwFileAttributes & FILE_ATTRIBUTE_READONLY) ||
           ::SetFileAttributesW(path, file.dwFileAttributes & ~FILE_ATTRIBUTE_READONLY);
}

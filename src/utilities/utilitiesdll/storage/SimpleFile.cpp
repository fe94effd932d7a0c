#include "utilities/utilitiesdll/storage/SimpleFile.h"

#include "utilities/debuggingandexceptions/internal/Raise.h"
#include "utilities/utilitiesdll/win32/Unique.h"

#include <string_view>

namespace
{

using namespace std::string_view_literals;

constexpr DWORD kdwShareReadAndWrite = FILE_SHARE_READ | FILE_SHARE_WRITE;
constexpr DWORD kdwShareAll = kdwShareReadAndWrite | FILE_SHARE_DELETE;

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

bool WriteExactly(HANDLE file, const unsigned char* bytes, size_t count)
{
    DWORD written = 0;
    return count == 0 || (::WriteFile(file, bytes, static_cast<DWORD>(count), &written, nullptr) && written == count);
}

void WriteRange(const CVString& path, DWORD shareMode, long distance, DWORD origin, const unsigned char* bytes,
                DWORD count, const RaiseSite& site)
{
    const win32::UniqueHandle file = OpenForWriting(path, shareMode, OPEN_ALWAYS, site);
    if (!Seek(file.Get(), distance, origin) || !WriteExactly(file.Get(), bytes, count))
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
    const win32::UniqueHandle file = OpenForReading(m_csFullPath, kdwShareReadAndWrite, site);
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
    win32::UniqueHandle file = OpenForWriting(m_csFullPath, kdwShareReadAndWrite, CREATE_ALWAYS, site);
    if (WriteExactly(file.Get(), bytes.data(), bytes.size()))
        return;
    file.Reset();
    DeleteTheFile();
    Raise<ExceptionWriteFile>(site);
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

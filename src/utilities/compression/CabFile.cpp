#include "utilities/compression/CabFile.h"

#include "utilities/utilitiesdll/win32/Unique.h"

#include <array>
#include <cerrno>
#include <cstdio>
#include <cstring>
#include <fcntl.h>
#include <io.h>
#include <sys/stat.h>

namespace
{

constexpr DWORD kdwStoredAttributes =
    FILE_ATTRIBUTE_READONLY | FILE_ATTRIBUTE_HIDDEN | FILE_ATTRIBUTE_SYSTEM | FILE_ATTRIBUTE_ARCHIVE;

// Empty when the path does not fit, as a part of it would name another file.
std::array<char, MAX_PATH> AnsiPath(const CVString& path)
{
    std::array<char, MAX_PATH> ansi{};
    if (!path.GetAsMultiByte(ansi.data(), ansi.size()))
        ansi[0] = 0;
    return ansi;
}

int Descriptor(INT_PTR handle)
{
    return static_cast<int>(handle);
}

} // namespace

CabFile::CabFile(const CVString& path, CVString* sharedErrorText) : CabAbstractFile(path, sharedErrorText) {}

// Passes on the result of a call of the C runtime. The format ends in places for errno and the last error.
template <class... Details>
long CabFile::Checked(long result, int* error, const wchar_t* format, Details... details)
{
    *error = errno;
    if (result == knFailure)
        AddErrorLine(format, details..., *error, LastErrorText().GetLpcwstr());
    return result;
}

int CabFile::ReadCabFile(INT_PTR handle, void* buffer, unsigned int count, int* error)
{
    return Checked(::_read(Descriptor(handle), buffer, count), error,
                   L"CabFile::ReadCabFile(0x%p, 0x%p, %ld bytes): _read returned -1! errno=%ld %s ", handle, buffer,
                   count);
}

int CabFile::WriteCabFile(INT_PTR handle, const void* buffer, unsigned int count, int* error)
{
    return Checked(::_write(Descriptor(handle), buffer, count), error,
                   L"CabFile::WriteCabFile(0x%p, 0x%p, %ld bytes): _write returned -1! errno=%ld %s ", handle, buffer,
                   count);
}

long CabFile::SeekCabFile(INT_PTR handle, long offset, int origin, int* error)
{
    return Checked(::_lseek(Descriptor(handle), offset, origin), error,
                   L"CabFile::SeekCabFile(0x%p, %ld, 0x%x): _lseek -1! errno=%ld %s ", handle, offset, origin);
}

int CabFile::DeleteCabFile(int* error)
{
    if (GetName().IsEmpty())
    {
        *error = ENOENT;
        AddErrorLine(L"CabFile::DeleteCabFile(): The filename hasn't been specified, yet! ");
        return knFailure;
    }
    CloseAllOpenHandles(error);
    const auto path = AnsiPath(GetName());
    return Checked(std::remove(path.data()), error, L"CabFile::DeleteCabFile(%S): remove -1! errno=%ld %s ",
                   path.data());
}

std::unique_ptr<CabAbstractFile> CabFile::GetTempCabFile(char* name, int size)
{
    return MakeTempName(name, size) ? std::make_unique<CabFile>(name, GetSharedErrorText()) : nullptr;
}

bool CabFile::MakeTempName(char* name, int size)
{
    const auto failure = [this](const wchar_t* format, auto... details) {
        AddErrorLine(format, details..., LastErrorText().GetLpcwstr());
        return false;
    };

    const auto length = static_cast<long>(size > 0 ? ::GetTempPathA(size, name) : 0);
    if (length == 0 || length >= size)
        return failure(L"CabFile::GetTempCabFile(): Failed to get a temporary path in the buffer of size %ld! "
                       L"GetTempPathA returned %ld. %s ",
                       size, length);
    if (::GetFileAttributesA(name) == INVALID_FILE_ATTRIBUTES && !::CreateDirectoryA(name, nullptr))
        return failure(L"CabFile::GetTempCabFile(): Failed to create the '%S' directory! %s ", name);

    // The system writes up to MAX_PATH bytes, whatever room the caller has.
    char path[MAX_PATH]{};
    const bool made = ::GetTempFileNameA(name, "FCI", 0, path);
    if (made && !::DeleteFileA(path))
        return failure(
            L"CabFile::GetTempCabFile(): Failed to remove the temporary file, '%S', after getting the name! %s ", path);
    if (!made || ::lstrlenA(path) >= size)
        return failure(L"CabFile::GetTempCabFile(): Failed to get a temporary filename in the '%S' directory! %s ",
                       name);
    std::strcpy(name, path);
    return true;
}

INT_PTR CabFile::GetOpenInfo(unsigned short* date, unsigned short* time, unsigned short* attributes, int* error)
{
    win32::UniqueHandle file(::CreateFileW(GetName(), GENERIC_READ, FILE_SHARE_READ, nullptr, OPEN_EXISTING,
                                           FILE_ATTRIBUTE_NORMAL | FILE_FLAG_SEQUENTIAL_SCAN, nullptr));
    if (!file)
    {
        *error = ENOENT;
        AddErrorLine(L"CabFile::GetOpenInfo(): Failed to open the file, '%s', with CreateFile()! %s ",
                     GetName().GetLpcwstr(), LastErrorText().GetLpcwstr());
        return knFailure;
    }
    BY_HANDLE_FILE_INFORMATION information{};
    if (!::GetFileInformationByHandle(file.Get(), &information))
    {
        *error = EIO;
        AddErrorLine(L"CabFile::GetOpenInfo(): Failed to get file information for the file, '%s', using handle 0x%p "
                     L"with GetFileInformationByHandle()! %s ",
                     GetName().GetLpcwstr(), file.Get(), LastErrorText().GetLpcwstr());
        return knFailure;
    }
    file.Reset();

    FILETIME local{};
    ::FileTimeToLocalFileTime(&information.ftLastWriteTime, &local);
    if (!::FileTimeToDosDateTime(&local, date, time))
        *date = *time = 0;
    const DWORD all = ::GetFileAttributesW(GetName());
    *attributes = all == INVALID_FILE_ATTRIBUTES ? 0 : all & kdwStoredAttributes;
    return OpenCabFile(_O_RDONLY | _O_BINARY, _S_IREAD | _S_IWRITE, error);
}

std::unique_ptr<CabAbstractOpenFileInstance> CabFile::DoOpenCabFile(int flags, int mode, int* error)
{
    // Made first, so that a lack of memory cannot lose a descriptor.
    auto instance = std::make_unique<CabOpenFileInstance>(knFailure);
    if (GetName().IsEmpty())
    {
        *error = ENOENT;
        AddErrorLine(L"CabFile::DoOpenCabFile(0x%x, 0x%x): The filename hasn't been specified, yet! ", flags, mode);
        return instance;
    }
    const auto path = AnsiPath(GetName());
    *instance = CabOpenFileInstance(
        Checked(::_open(path.data(), flags, mode), error,
                L"CabFile::DoOpenCabFile(0x%x, 0x%x): _open returned -1 for the file '%S'! errno=%ld %s ", flags, mode,
                path.data()));
    return instance;
}

int CabFile::DoCloseCabFile(INT_PTR handle, int* error)
{
    return Checked(::_close(Descriptor(handle)), error,
                   L"CabFile::DoCloseCabFile(0x%p): _close returned -1! errno=%ld %s ", handle);
}

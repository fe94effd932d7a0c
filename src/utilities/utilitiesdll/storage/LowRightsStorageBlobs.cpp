// The blobs of the low-rights storage, each in a file of its own.

#include "utilities/utilitiesdll/storage/LowRightsStorage.h"

#include "utilities/utilitiesdll/storage/internal/LowRightsStoragePins.h"
#include "utilities/utilitiesdll/storage/internal/Quietly.h"
#include "utilities/utilitiesdll/storage/internal/StoredFileLock.h"
#include "utilities/utilitiesdll/storage/SimpleFileWithCompression.h"
#include "utilities/utilitiesdll/storage/SimpleFileWithEncryption.h"
#include "utilities/utilitiesdll/win32/FileBytes.h"

#include <functional>
#include <memory>

namespace
{

std::unique_ptr<SimpleFile> FileOf(const CVString& path, bool compressed)
{
    if (compressed)
        return std::make_unique<SimpleFileWithCompression>(path);
    return std::make_unique<SimpleFile>(path);
}

// What a read gives, or the default after any failure. The file and its folders are held first, so that nothing is
// read through a link or through a file with another name, and in turn with the library's writers of the blob, so
// that the pin is not refused while one of them holds the version it has just put in place.
template <class Read>
ByteBuffer ReadOrDefault(const CVString& folder, const CVString& path, const ByteBuffer& defaultValue, Read&& read)
{
    return Quietly(defaultValue, [&] {
        if (path.IsEmpty())
            return defaultValue;
        const StoredFileLock lock(path);
        const PinnedFile file(path, folder, false);
        if (!file)
            return defaultValue;
        ByteBuffer bytes;
        read(bytes);
        return bytes;
    });
}

// Whether the name holds nothing yet, or a file of the storage's own: no link, no folder, no file with another name.
// Only the attributes are asked for, so that nobody's sharing stands in the way, as that of a writer who has just put
// its file in place; and the file is not held afterwards, since a file held without delete sharing cannot be
// replaced.
bool IsOwnFileOrFree(const CVString& path)
{
    const win32::UniqueHandle file(
        ::CreateFileW(path, FILE_READ_ATTRIBUTES, FILE_SHARE_READ | FILE_SHARE_WRITE | FILE_SHARE_DELETE, nullptr,
                      OPEN_EXISTING, FILE_FLAG_BACKUP_SEMANTICS | FILE_FLAG_OPEN_REPARSE_POINT, nullptr));
    if (!file)
        return ::GetLastError() == ERROR_FILE_NOT_FOUND;
    return !win32::IsPinnedLink(file.Get(), path) && !win32::IsPinnedFolder(file.Get()) &&
           !win32::HasOtherNames(file.Get());
}

// Runs write, which replaces the file whole by its name, while its folders are held and checked, and checked again
// right before: the folder and its sub folder are made when missing. Whatever lies under the name when the new file
// takes it is replaced as an entry, never written through, and a failed write leaves the old version in place. The
// library's readers and writers of the blob take turns with it.
bool WriteBlob(const CVString& folder, const CVString& path, const std::function<void()>& write)
{
    const StoredFileLock lock(path);
    const win32::PinnedFolders folders = PinFolderOf(path, folder, true);
    if (!folders || !IsOwnFileOrFree(path) || !folders.IsUnchanged())
        return false;
    write();
    return true;
}

// Writes count bytes at offset through a handle of its own, so that the sharing asked is the one that holds.
bool WriteRange(const CVString& folder, const CVString& path, DWORD shareMode, unsigned long offset,
                unsigned long count, const unsigned char* bytes)
{
    const StoredFileLock lock(path);
    const PinnedFile file(path, folder, true, GENERIC_WRITE, shareMode);
    return file &&
           ::SetFilePointer(file.Handle(), static_cast<LONG>(offset), nullptr, FILE_BEGIN) !=
               INVALID_SET_FILE_POINTER &&
           win32::WriteExactly(file.Handle(), bytes, count);
}

// Reads count bytes from offset through a handle of its own, for the same reason.
ByteBuffer ReadRange(const CVString& folder, const CVString& path, DWORD shareMode, unsigned long offset,
                     unsigned long count, const ByteBuffer& defaultValue)
{
    return Quietly(defaultValue, [&] {
        const StoredFileLock lock(path);
        const PinnedFile file(path, folder, false, GENERIC_READ, shareMode);
        ByteBuffer bytes;
        bytes.assign(count, 0);
        DWORD read = 0;
        if (!file ||
            ::SetFilePointer(file.Handle(), static_cast<LONG>(offset), nullptr, FILE_BEGIN) ==
                INVALID_SET_FILE_POINTER ||
            (count != 0 && (!::ReadFile(file.Handle(), bytes.data(), count, &read, nullptr) || read != count)))
            return defaultValue;
        return bytes;
    });
}

// Held once with the right to delete it, checked and deleted through that one handle, so that the file checked is
// the one that goes, in turn with the library's other readers and writers of it.
bool DeleteFileBelow(const CVString& folder, const CVString& path)
{
    const StoredFileLock lock(path);
    const PinnedFile file(path, folder, false, DELETE);
    return file && win32::DeleteByHandle(file.Handle());
}

} // namespace

CVString LowRightsStorage::BlobPath(const wchar_t* name, const wchar_t* subFolder, const wchar_t* extension) const
{
    if (m_csDataFolder.IsEmpty() || !name || !*name)
        return {};
    return MakeStoragePath(MakeStoragePath(MakeStoragePath(m_csDataFolder, subFolder), name), extension);
}

ByteBuffer LowRightsStorage::GetLowRightsDataValuesFromFile(const wchar_t* name, const ByteBuffer& defaultValue,
                                                            bool compressed, unsigned long maxSize,
                                                            const wchar_t* subFolder, const wchar_t* extension)
{
    const CVString path = BlobPath(name, subFolder, extension);
    return ReadOrDefault(m_csDataFolder, path, defaultValue,
                         [&](ByteBuffer& bytes) { FileOf(path, compressed)->ReadTheFile(bytes, maxSize); });
}

ByteBuffer LowRightsStorage::GetLowRightsDataValues(const wchar_t* name, const ByteBuffer& defaultValue,
                                                    bool compressed, unsigned long maxSize, const wchar_t* subFolder,
                                                    const wchar_t* extension)
{
    return Quietly(defaultValue, [&] {
        return GetLowRightsDataValuesFromFile(name, defaultValue, compressed, maxSize, subFolder, extension);
    });
}

ByteBuffer LowRightsStorage::GetLowRightsDataValuesFromFile(const wchar_t* name, unsigned long shareMode,
                                                            unsigned long offset, unsigned long count,
                                                            const ByteBuffer& defaultValue, const wchar_t* subFolder,
                                                            const wchar_t* extension)
{
    return ReadRange(m_csDataFolder, BlobPath(name, subFolder, extension), shareMode, offset, count, defaultValue);
}

ByteBuffer LowRightsStorage::GetEncryptedLowRightsDataValuesFromFile(const wchar_t* name,
                                                                     const ByteBuffer& defaultValue,
                                                                     unsigned long maxSize, const wchar_t* subFolder,
                                                                     const wchar_t* extension)
{
    const CVString path = BlobPath(name, subFolder, extension);
    return ReadOrDefault(m_csDataFolder, path, defaultValue, [&](ByteBuffer& bytes) {
        SimpleFileWithEncryption(path, SimpleFileWithEncryption::SFWE_OBFUSCATED).ReadTheFile(bytes, maxSize);
    });
}

bool LowRightsStorage::SetLowRightsDataValuesToFile(const wchar_t* name, const ByteBuffer& bytes, bool compressed,
                                                    const wchar_t* subFolder, const wchar_t* extension)
{
    return Quietly(false, [&] {
        const CVString path = BlobPath(name, subFolder, extension);
        return !m_bDiskReadOnly && !path.IsEmpty() && WriteBlob(MakeStoragePath(m_csDataFolder, subFolder), path, [&] {
            FileOf(path, compressed)->WriteTheFile(bytes, SimpleFile::FAAE_LEAVE_ATTRIBUTES);
        });
    });
}

bool LowRightsStorage::SetLowRightsDataValues(const wchar_t* name, const ByteBuffer& bytes, bool compressed,
                                              const wchar_t* subFolder, const wchar_t* extension)
{
    return Quietly(false, [&] { return SetLowRightsDataValuesToFile(name, bytes, compressed, subFolder, extension); });
}

bool LowRightsStorage::SetLowRightsDataValuesToFile(const wchar_t* name, unsigned long shareMode, unsigned long offset,
                                                    unsigned long count, const ByteBuffer& bytes,
                                                    const wchar_t* subFolder, const wchar_t* extension)
{
    return Quietly(false, [&] {
        const CVString path = BlobPath(name, subFolder, extension);
        return !m_bDiskReadOnly && !path.IsEmpty() && count <= bytes.size() &&
               WriteRange(MakeStoragePath(m_csDataFolder, subFolder), path, shareMode, offset, count, bytes.data());
    });
}

bool LowRightsStorage::SetEncryptedLowRightsDataValuesToFile(const wchar_t* name, ByteBuffer& bytes,
                                                             const wchar_t* subFolder, const wchar_t* extension)
{
    return Quietly(false, [&] {
        const CVString path = BlobPath(name, subFolder, extension);
        return !m_bDiskReadOnly && !path.IsEmpty() && WriteBlob(MakeStoragePath(m_csDataFolder, subFolder), path, [&] {
            SimpleFileWithEncryption(path, SimpleFileWithEncryption::SFWE_OBFUSCATED)
                .WriteTheFile(bytes, SimpleFile::FAAE_LEAVE_ATTRIBUTES);
        });
    });
}

bool LowRightsStorage::DoesLowRightsDataExist(const wchar_t* /*unused*/, const wchar_t* fileName)
{
    return Quietly(false, [&] {
        const CVString path = BlobPath(fileName, nullptr, nullptr);
        // In turn with the library's writers, which hold a new version for a moment after putting it in place.
        const StoredFileLock lock(path);
        return !path.IsEmpty() && static_cast<bool>(PinnedFile(path, m_csDataFolder, false));
    });
}

bool LowRightsStorage::DeleteLowRightsData(const wchar_t* name, const wchar_t* /*unused*/, const wchar_t* extension)
{
    return Quietly(false, [&] {
        const CVString path = BlobPath(name, nullptr, extension);
        return !m_bDiskReadOnly && !path.IsEmpty() && DeleteFileBelow(m_csDataFolder, path);
    });
}

bool LowRightsStorage::DeleteLowRightsData()
{
    return Quietly(false, [&] {
        return !m_bDiskReadOnly && !m_csIniFilePath.IsEmpty() && DeleteFileBelow(m_csDataFolder, m_csIniFilePath);
    });
}

bool LowRightsStorage::DeleteLowRightsStorage()
{
    // A missing file is the one failure that is told.
    return m_bDiskReadOnly || DeleteLowRightsData();
}

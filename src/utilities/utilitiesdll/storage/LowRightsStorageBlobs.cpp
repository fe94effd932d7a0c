// The blobs of the low-rights storage, each in a file of its own.

#include "utilities/utilitiesdll/storage/LowRightsStorage.h"

#include "environment/security/internal/UserFolder.h"
#include "utilities/utilitiesdll/storage/internal/Quietly.h"
#include "utilities/utilitiesdll/storage/SimpleFileWithCompression.h"
#include "utilities/utilitiesdll/storage/SimpleFileWithEncryption.h"

#include <memory>

namespace
{

std::unique_ptr<SimpleFile> FileOf(const CVString& path, bool compressed)
{
    if (compressed)
        return std::make_unique<SimpleFileWithCompression>(path);
    return std::make_unique<SimpleFile>(path);
}

// What a read gives, or the default after any failure.
template <class Read>
ByteBuffer ReadOrDefault(const CVString& path, const ByteBuffer& defaultValue, Read&& read)
{
    return Quietly(defaultValue, [&] {
        if (path.IsEmpty() || !SimpleFile::DoesFileExist(path))
            return defaultValue;
        ByteBuffer bytes;
        read(bytes);
        return bytes;
    });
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
    return ReadOrDefault(path, defaultValue,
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
    const CVString path = BlobPath(name, subFolder, extension);
    return ReadOrDefault(path, defaultValue,
                         [&](ByteBuffer& bytes) { SimpleFile(path).ReadFromTheFile(shareMode, offset, count, bytes); });
}

ByteBuffer LowRightsStorage::GetEncryptedLowRightsDataValuesFromFile(const wchar_t* name,
                                                                     const ByteBuffer& defaultValue,
                                                                     unsigned long maxSize, const wchar_t* subFolder,
                                                                     const wchar_t* extension)
{
    const CVString path = BlobPath(name, subFolder, extension);
    return ReadOrDefault(path, defaultValue, [&](ByteBuffer& bytes) {
        SimpleFileWithEncryption(path, SimpleFileWithEncryption::SFWE_OBFUSCATED).ReadTheFile(bytes, maxSize);
    });
}

bool LowRightsStorage::SetLowRightsDataValuesToFile(const wchar_t* name, const ByteBuffer& bytes, bool compressed,
                                                    const wchar_t* subFolder, const wchar_t* extension)
{
    return Quietly(false, [&] {
        const CVString path = BlobPath(name, subFolder, extension);
        if (m_bDiskReadOnly || path.IsEmpty() || !EnsureFolderUnlessLink(MakeStoragePath(m_csDataFolder, subFolder)))
            return false;
        FileOf(path, compressed)->WriteTheFile(bytes, SimpleFile::FAAE_LEAVE_ATTRIBUTES);
        return true;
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
        if (m_bDiskReadOnly || path.IsEmpty() || count > bytes.size() ||
            !EnsureFolderUnlessLink(MakeStoragePath(m_csDataFolder, subFolder)))
            return false;
        SimpleFile(path).WriteToTheFile(shareMode, offset, count, bytes.data(), SimpleFile::FAAE_LEAVE_ATTRIBUTES);
        return true;
    });
}

bool LowRightsStorage::SetEncryptedLowRightsDataValuesToFile(const wchar_t* name, ByteBuffer& bytes,
                                                             const wchar_t* subFolder, const wchar_t* extension)
{
    return Quietly(false, [&] {
        const CVString path = BlobPath(name, subFolder, extension);
        if (m_bDiskReadOnly || path.IsEmpty() || !EnsureFolderUnlessLink(MakeStoragePath(m_csDataFolder, subFolder)))
            return false;
        SimpleFileWithEncryption(path, SimpleFileWithEncryption::SFWE_OBFUSCATED)
            .WriteTheFile(bytes, SimpleFile::FAAE_LEAVE_ATTRIBUTES);
        return true;
    });
}

bool LowRightsStorage::DoesLowRightsDataExist(const wchar_t* /*unused*/, const wchar_t* fileName)
{
    return Quietly(false, [&] {
        const CVString path = BlobPath(fileName, nullptr, nullptr);
        return !path.IsEmpty() && SimpleFile::DoesFileExist(path);
    });
}

bool LowRightsStorage::DeleteLowRightsData(const wchar_t* name, const wchar_t* /*unused*/, const wchar_t* extension)
{
    return Quietly(false, [&] {
        const CVString path = BlobPath(name, nullptr, extension);
        return !m_bDiskReadOnly && !path.IsEmpty() && SimpleFile::DoesFileExist(path) && ::DeleteFileW(path);
    });
}

bool LowRightsStorage::DeleteLowRightsData()
{
    return Quietly(false, [&] {
        return !m_bDiskReadOnly && !m_csIniFilePath.IsEmpty() && IniFileExists() && ::DeleteFileW(m_csIniFilePath);
    });
}

bool LowRightsStorage::DeleteLowRightsStorage()
{
    // A missing file is the one failure that is told.
    return m_bDiskReadOnly || DeleteLowRightsData();
}

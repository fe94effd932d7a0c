// The typed values of the low-rights storage, in its INI file.

#include "utilities/utilitiesdll/storage/LowRightsStorage.h"

#include "utilities/utilitiesdll/storage/internal/LowRightsStorageNames.h"
#include "utilities/utilitiesdll/storage/internal/LowRightsStoragePins.h"
#include "utilities/utilitiesdll/storage/internal/Quietly.h"
#include "utilities/utilitiesdll/storage/internal/StoredFileLock.h"
#include "utilities/utilitiesdll/storage/SimpleFile.h"
#include "utilities/utilitiesdll/win32/FileBytes.h"
#include "utilities/utilitiesdll/win32/PinnedFolders.h"
#include "utilities/utilitiesdll/win32/ReplaceWhole.h"
#include "utilities/utilitiesdll/win32/Unique.h"

#include <algorithm>
#include <cstring>
#include <cwchar>
#include <cwctype>
#include <iterator>
#include <string>
#include <string_view>

using namespace LowRightsStorageNames;

namespace
{

// Room for 259 characters and the terminator.
constexpr unsigned long kulStringRoom = 260;
constexpr unsigned long kulFirstListRoom = 256;
// What the platform answers when a list does not fit.
constexpr unsigned long kulListDidNotFit = 2;
constexpr unsigned char kaUtf16LittleEndianMark[] = {0xFF, 0xFE};
// Of the file in which a new INI file is begun.
constexpr wchar_t kszStartPrefix[] = L"ini";

const wchar_t* SectionOrDefault(const wchar_t* section)
{
    return section && *section ? section : kszDefaultSection;
}

// A line break would begin another key or section.
bool IsOneLine(const wchar_t* text)
{
    return !text || !std::wcspbrk(text, L"\r\n");
}

// The size of a held file, or -1.
long long FileSize(HANDLE file)
{
    LARGE_INTEGER size{};
    return ::GetFileSizeEx(file, &size) ? size.QuadPart : -1;
}

// A list of texts, each closed by a NUL, from a wide private-profile call; the room doubles until it fits.
template <class Read>
std::vector<CVString> ReadList(Read&& read)
{
    for (unsigned long room = kulFirstListRoom;; room *= 2)
    {
        std::vector<wchar_t> list(room, L'\0');
        const unsigned long count = read(list.data(), room);
        if (count == room - kulListDidNotFit)
            continue;
        std::vector<CVString> texts;
        for (unsigned long at = 0; at < count && list[at];)
        {
            const CVString text(list.data() + at, static_cast<int>(wcsnlen(list.data() + at, count - at)));
            texts.push_back(text);
            at += text.GetLength() + 1;
        }
        return texts;
    }
}

// Of the INI file at that path below the folder, held first.
bool AppendSectionNames(const CVString& path, const CVString& folder, std::vector<CVString>& names)
{
    if (path.IsEmpty())
        return false;
    const PinnedFile file(path, folder, false);
    if (!file)
        return false;
    for (const CVString& name :
         ReadList([&](wchar_t*list, unsigned long room) { return ::GetPrivateProfileSectionNamesW(list, room, path); }))
        names.push_back(name);
    return !names.empty();
}

// The names of a section's keys. Throws when they cannot be listed, which must never pass for a section without keys.
std::vector<CVString> KeyNamesOf(const CVString& path, const wchar_t* section)
{
    std::vector<CVString> names;
    for (const CVString& entry : ReadList(
             [&](wchar_t*list, unsigned long room) { return ::GetPrivateProfileSectionW(section, list, room, path); }))
    {
        const int equals = entry.Find(L'=');
        names.push_back(equals < 0 ? CVString() : entry.Left(equals));
    }
    return names;
}

} // namespace

// ---- Reading

bool LowRightsStorage::GetBooleanValue(const wchar_t* section, const wchar_t* key, bool defaultValue)
{
    return Quietly(defaultValue, [&] {
        const StoredFileLock lock(m_csIniFilePath);
        const PinnedFile file(m_csIniFilePath, m_csDataFolder, false);
        if (!file)
            return defaultValue;
        return m_oIniFile.GetPrivateProfileIntW(SectionOrDefault(section), key, defaultValue ? 1 : 0,
                                                m_csIniFilePath) != 0;
    });
}

long LowRightsStorage::GetLongValue(const wchar_t* section, const wchar_t* key, long defaultValue)
{
    return Quietly(defaultValue, [&] {
        const StoredFileLock lock(m_csIniFilePath);
        const PinnedFile file(m_csIniFilePath, m_csDataFolder, false);
        if (!file)
            return defaultValue;
        return static_cast<long>(
            m_oIniFile.GetPrivateProfileIntW(SectionOrDefault(section), key, defaultValue, m_csIniFilePath));
    });
}

long long LowRightsStorage::GetLong64Value(const wchar_t* section, const wchar_t* key, long long defaultValue)
{
    return Quietly(defaultValue, [&] {
        const CVString text = GetStringValue(section, key, CVString());
        ByteBuffer bytes;
        if (text.IsEmpty() || !ByteBuffer::ConvertHexBinaryStringToByteBuffer(text, bytes) ||
            bytes.size() < sizeof(long long))
            return defaultValue;
        return bytes.getAsLong64Value();
    });
}

CVString LowRightsStorage::GetStringValue(const wchar_t* section, const wchar_t* key, const CVString& defaultValue)
{
    return Quietly(defaultValue, [&] {
        const StoredFileLock lock(m_csIniFilePath);
        const PinnedFile file(m_csIniFilePath, m_csDataFolder, false);
        if (!file)
            return defaultValue;
        wchar_t text[kulStringRoom] = {};
        const int count = m_oIniFile.GetPrivateProfileStringW(SectionOrDefault(section), key, defaultValue, text,
                                                              kulStringRoom, m_csIniFilePath);
        return count == 0 ? defaultValue : CVString(text, count);
    });
}

ByteBuffer LowRightsStorage::GetBytesValue(const wchar_t* section, const wchar_t* key, const ByteBuffer& defaultValue)
{
    return Quietly(defaultValue, [&] {
        const StoredFileLock lock(m_csIniFilePath);
        if (!key)
            return defaultValue;
        const PinnedFile file(m_csIniFilePath, m_csDataFolder, false);
        if (!file)
            return defaultValue;
        const wchar_t* name = SectionOrDefault(section);
        const CVString sizeKey = CVString(key) + kszSizeKeySuffix;
        const auto size = static_cast<int>(m_oIniFile.GetPrivateProfileIntW(name, sizeKey, 0, m_csIniFilePath));
        // Others write this file: a size that it cannot hold is not believed.
        if (size <= 0 || size > FileSize(file.Handle()))
            return defaultValue;
        ByteBuffer bytes;
        bytes.resize(static_cast<size_t>(size));
        if (!m_oIniFile.GetPrivateProfileStructW(name, key, bytes.data(), static_cast<unsigned>(size), m_csIniFilePath))
            return defaultValue;
        return bytes;
    });
}

// ---- Writing

namespace
{

bool WriteMark(HANDLE file)
{
    return win32::WriteExactly(file, kaUtf16LittleEndianMark, sizeof(kaUtf16LittleEndianMark));
}

// A new file starts with the mark of UTF-16, so that the platform keeps every character of it. The mark is written
// to a file of its own, made in the held folder, that is then renamed into place through its handle: another writer,
// in this process or another, never finds the file empty, nor held open without sharing, and no other name is
// written through.
bool StartUnicodeFile(const win32::PinnedFolders& folder, const CVString& name)
{
    CVString start;
    const win32::UniqueHandle file = folder.MakeUniqueFile(kszStartPrefix, GENERIC_WRITE | DELETE, start);
    if (!file)
        return false;
    const bool marked = WriteMark(file.Get());
    if (marked && win32::RenameInFolder(file.Get(), folder.Handle(), name, false))
        return true;
    const DWORD error = ::GetLastError();
    win32::DeleteByHandle(file.Get());
    return marked && (error == ERROR_ALREADY_EXISTS || error == ERROR_FILE_EXISTS);
}

} // namespace

bool LowRightsStorage::WriteIniFile(bool create, const std::function<bool()>& write)
{
    if (m_bDiskReadOnly || m_csIniFilePath.IsEmpty())
        return false;
    // The platform writes the file by its name, which the held folders and the held file keep for the checked one.
    const PinnedFile file = create ? PinnedFile(m_csIniFilePath, m_csDataFolder, PinnedFile::Maker(StartUnicodeFile))
                                   : PinnedFile(m_csIniFilePath, m_csDataFolder, false);
    if (!file)
        return !create && file.IsMissing();
    return write();
}

bool LowRightsStorage::SetBooleanValue(const wchar_t* section, const wchar_t* key, bool value)
{
    return SetLongValue(section, key, value ? 1 : 0);
}

bool LowRightsStorage::SetLongValue(const wchar_t* section, const wchar_t* key, long value)
{
    return Quietly(false, [&] {
        const StoredFileLock lock(m_csIniFilePath);
        // Without a key the platform would delete the whole section.
        if (!key || !IsOneLine(section) || !IsOneLine(key))
            return false;
        return WriteIniFile(true, [&] {
            return m_oIniFile.WritePrivateProfileInt(SectionOrDefault(section), key, static_cast<int>(value),
                                                     m_csIniFilePath);
        });
    });
}

bool LowRightsStorage::SetLong64Value(const wchar_t* section, const wchar_t* key, long long value)
{
    return Quietly(false, [&] {
        return SetStringValue(section, key, ByteBuffer::createFromLong64Value(value).GetDumpDisplayString());
    });
}

bool LowRightsStorage::SetStringValue(const wchar_t* section, const wchar_t* key, const CVString& value)
{
    return Quietly(false, [&] {
        const StoredFileLock lock(m_csIniFilePath);
        if (!key || !IsOneLine(section) || !IsOneLine(key) || !IsOneLine(value))
            return false;
        return WriteIniFile(true, [&] {
            return m_oIniFile.WritePrivateProfileStringW(SectionOrDefault(section), key, value, m_csIniFilePath);
        });
    });
}

bool LowRightsStorage::SetBytesValue(const wchar_t* section, const wchar_t* key, const ByteBuffer& value)
{
    return Quietly(false, [&] {
        const StoredFileLock lock(m_csIniFilePath);
        if (!key || !SetLongValue(section, CVString(key) + kszSizeKeySuffix, static_cast<long>(value.size())))
            return false;
        return WriteIniFile(true, [&] {
            return m_oIniFile.WritePrivateProfileStructW(SectionOrDefault(section), key,
                                                         const_cast<unsigned char*>(value.data()),
                                                         static_cast<unsigned>(value.size()), m_csIniFilePath);
        });
    });
}

// ---- Deleting

bool LowRightsStorage::DeleteValue(const wchar_t* section, const wchar_t* key)
{
    return Quietly(false, [&] {
        const StoredFileLock lock(m_csIniFilePath);
        const wchar_t* name = SectionOrDefault(section);
        return WriteIniFile(false, [&] {
            if (!key || !m_oIniFile.WritePrivateProfileStringW(name, key, nullptr, m_csIniFilePath))
                return false;
            // A section whose keys cannot be listed is kept, lest its other keys go with the one.
            if (Quietly(false, [&] { return KeyNamesOf(m_csIniFilePath, name).empty(); }))
                DeleteKey(name);
            return true;
        });
    });
}

bool LowRightsStorage::DeleteKey(const wchar_t* section)
{
    return Quietly(false, [&] {
        const StoredFileLock lock(m_csIniFilePath);
        return WriteIniFile(false, [&] {
            return ::WritePrivateProfileSectionW(SectionOrDefault(section), nullptr, m_csIniFilePath) == TRUE;
        });
    });
}

bool LowRightsStorage::DeleteKeyAndSubkeys(const wchar_t* section)
{
    return Quietly(false, [&] {
        const StoredFileLock lock(m_csIniFilePath);
        return WriteIniFile(false, [&] {
            // Keys that cannot be listed fail the call: their child sections would stay.
            const std::vector<CVString> keys = KeyNamesOf(m_csIniFilePath, SectionOrDefault(section));
            bool deleted = true;
            for (const CVString& key : keys)
            {
                // An entry without a name must not stand for the default section.
                if (!key.IsEmpty())
                    deleted = DeleteKey(key) && deleted;
            }
            return DeleteKey(SectionOrDefault(section)) && deleted;
        });
    });
}

// ---- Listing, with the wide calls, which also find non-ASCII sections and files.

bool LowRightsStorage::EnumKeyNames(std::vector<CVString>& names)
{
    return Quietly(false, [&] {
        const StoredFileLock lock(m_csIniFilePath);
        return AppendSectionNames(m_csIniFilePath, m_csDataFolder, names);
    });
}

bool LowRightsStorage::EnumKeyNames(const wchar_t* fileName, std::vector<CVString>& names)
{
    return Quietly(false, [&] {
        const StoredFileLock lock(MakeStoragePath(m_csStorageFolder, fileName));
        return fileName && *fileName && !m_csStorageFolder.IsEmpty() &&
               AppendSectionNames(MakeStoragePath(m_csStorageFolder, fileName), m_csStorageFolder, names);
    });
}

unsigned long LowRightsStorage::GetCountOfKeys()
{
    std::vector<CVString> names;
    EnumKeyNames(names);
    return static_cast<unsigned long>(names.size());
}

bool LowRightsStorage::EnumSubKeyNames(const wchar_t* section, std::vector<CVString>& names)
{
    return Quietly(false, [&] {
        const StoredFileLock lock(m_csIniFilePath);
        const PinnedFile file(m_csIniFilePath, m_csDataFolder, false);
        if (!file)
            return false;
        std::ranges::move(KeyNamesOf(m_csIniFilePath, SectionOrDefault(section)), std::back_inserter(names));
        return !names.empty();
    });
}

unsigned long LowRightsStorage::GetCountOfSubKeys(const wchar_t* section)
{
    std::vector<CVString> names;
    EnumSubKeyNames(section, names);
    return static_cast<unsigned long>(names.size());
}

namespace
{

// Whether every line that is not blank is a section's header: a name of printable characters in brackets, then
// blanks.
bool HoldsOnlySectionHeaders(std::wstring_view text)
{
    enum class Place
    {
        LineStart,
        Name,
        AfterName,
    } place = Place::LineStart;
    for (const wchar_t unit : text)
    {
        if (place == Place::Name)
        {
            if (unit < L' ')
                return false;
            if (unit == L']')
                place = Place::AfterName;
        }
        else if (unit == L'\n')
            place = Place::LineStart;
        else if (place == Place::LineStart && unit == L'[')
            place = Place::Name;
        else if (unit != 0 && !std::iswspace(unit))
            return false;
    }
    return place != Place::Name;
}

// An INI file whose last key is gone holds at most the UTF-16 mark, blank lines and the headers of sections that are
// left empty. A blob that a caller stored under the same name holds anything else, and must stay.
bool HoldsNoEntries(HANDLE file)
{
    constexpr DWORD kdwLongestFileWithoutEntries = 4096;
    BYTE bytes[kdwLongestFileWithoutEntries + 1];
    DWORD read = 0;
    if (!::ReadFile(file, bytes, sizeof(bytes), &read, nullptr) || read > kdwLongestFileWithoutEntries)
        return false;

    const DWORD mark = sizeof(kaUtf16LittleEndianMark);
    if (read < mark || std::memcmp(bytes, kaUtf16LittleEndianMark, mark) != 0)
        return HoldsOnlySectionHeaders(std::wstring(bytes, bytes + read));
    if ((read - mark) % sizeof(wchar_t) != 0)
        return false;
    std::wstring units((read - mark) / sizeof(wchar_t), L'\0');
    std::memcpy(units.data(), bytes + mark, read - mark);
    return HoldsOnlySectionHeaders(units);
}

} // namespace

bool LowRightsStorage::DeleteIniFileWithoutKeys()
{
    // The bytes alone decide, read through the handle that deletes: a call by the path could not open the file while
    // it is held for deletion, and would tell of no keys.
    if (m_bDiskReadOnly || m_csIniFilePath.IsEmpty())
        return false;
    const PinnedFile file(m_csIniFilePath, m_csDataFolder, false, DELETE);
    return file && HoldsNoEntries(file.Handle()) && win32::DeleteByHandle(file.Handle());
}

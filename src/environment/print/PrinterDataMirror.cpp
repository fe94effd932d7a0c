// The mandatory wrappers, and the copy of a printer's data that they keep in the machine's registry:
//
//   <mirror path>                  "Mirroring", "PreventInitOfMirroring"
//   <mirror path>\Mirrored\<key>   the key's values, with their names, types and bytes

#include "environment/print/Printer.h"
#include "environment/security/RevertToPrinterSelfWrapper.h"
#include "environment/security/User.h"
#include "utilities/debuggingandexceptions/Exceptions.h"
#include "utilities/registry/RegistryKey.h"
#include "utilities/utilitiesdll/win32/Unique.h"

#include <algorithm>
#include <cstring>
#include <optional>

namespace
{

constexpr wchar_t kszMirroring[] = L"Mirroring";
constexpr wchar_t kszPreventMirroring[] = L"PreventInitOfMirroring";
constexpr wchar_t kszMirroredKeys[] = L"\\Mirrored\\";

RegistryKey Machine()
{
    return {HKEY_LOCAL_MACHINE, false};
}

// A flag is set only by the number 1; a value too short for a number is not that.
bool IsSet(const RegistryKey& key, const wchar_t* flag)
{
    ByteBuffer bytes;
    return key.GetValue(flag, bytes) && bytes.size() >= sizeof(long) && bytes.getAsLongValue() == 1;
}

// Nothing when the printer's name cannot be read: the path would be that of the whole driver, for any such printer.
std::optional<CVString> MirrorPathOf(HANDLE printer)
{
    const CVString path = Printer::GetRegPathForMirroredPrinterData(printer);
    return path.Right(1) == L"\\" ? std::nullopt : std::optional(path);
}

// For a mirrored printer, runs access(path of the key's copy) and returns its code; in the spooler, as the spooler
// itself. For any other printer, and when anything is thrown, the result is the code given.
template <class Access>
DWORD InMirror(HANDLE printer, const wchar_t* key, DWORD otherwise, Access&& access) noexcept
try
{
    const std::optional<CVString> path = MirrorPathOf(printer);
    if (!path)
        return otherwise;
    RevertToPrinterSelfWrapper spooler;
    spooler.RemoveImpersonationTokenOnlyIfInSpooler();
    return Printer::IsPrinterDataMirrored(*path) ? access(*path + kszMirroredKeys + key) : otherwise;
}
catch (...)
{
    return otherwise;
}

struct MirroredValue
{
    ByteBuffer name; // terminated
    DWORD type = REG_NONE;
    ByteBuffer data;
};

std::vector<MirroredValue> ReadValues(const RegistryKey& key)
{
    std::vector<CVString> names;
    key.EnumValueNames(names);
    std::vector<MirroredValue> values;
    for (const CVString& name : names)
    {
        MirroredValue value{.name = ByteBuffer(name).appendNullChar()};
        if (key.GetValue(name, value.data, &value.type))
            values.push_back(std::move(value));
    }
    return values;
}

size_t ListingSize(const std::vector<MirroredValue>& values)
{
    size_t size = 0;
    for (const MirroredValue& value : values)
        size += sizeof(PRINTER_ENUM_VALUESW) + value.name.size() + value.data.size();
    return size;
}

// All records, then each value's name and data.
void WriteListing(const std::vector<MirroredValue>& values, BYTE* buffer)
{
    BYTE* tail = buffer + values.size() * sizeof(PRINTER_ENUM_VALUESW);
    const auto append = [&](const ByteBuffer& bytes) {
        return std::exchange(tail, std::ranges::copy(bytes, tail).out);
    };
    for (const MirroredValue& value : values)
    {
        const PRINTER_ENUM_VALUESW record{.pValueName = reinterpret_cast<wchar_t*>(append(value.name)),
                                          .cbValueName = static_cast<DWORD>(value.name.size()),
                                          .dwType = value.type,
                                          .pData = append(value.data),
                                          .cbData = static_cast<DWORD>(value.data.size())};
        std::memcpy(buffer, &record, sizeof(record));
        buffer += sizeof(record);
    }
}

DWORD ListMirroredKey(const CVString& path, BYTE* buffer, DWORD size, DWORD& needed, DWORD& count)
{
    needed = 0;
    count = 0;
    std::unique_ptr<RegistryKey> key;
    long status = ERROR_SUCCESS;
    if (!RegistryKey::OpenRegistryKey(key, Machine(), path, KEY_READ, status))
        return status;

    const std::vector<MirroredValue> values = ReadValues(*key);
    const size_t total = ListingSize(values);
    count = static_cast<DWORD>(values.size());
    if (total > (buffer ? size : 0))
    {
        needed = static_cast<DWORD>(total);
        return ERROR_MORE_DATA;
    }
    WriteListing(values, buffer);
    return ERROR_SUCCESS;
}

DWORD ReadMirroredValue(const CVString& path, const wchar_t* value, DWORD* type, BYTE* data, DWORD size, DWORD& needed)
{
    win32::UniqueKey key;
    if (const LSTATUS status = ::RegOpenKeyExW(HKEY_LOCAL_MACHINE, path, 0, KEY_READ, key.Put()))
        return status;

    DWORD length = size;
    const LSTATUS status = ::RegQueryValueExW(key.Get(), value, nullptr, type, data, &length);
    if (status != ERROR_SUCCESS && status != ERROR_MORE_DATA)
        return status;
    needed = length;
    // Given no buffer, the registry reports success where the spooler asks for more room.
    return !data && length != 0 ? ERROR_MORE_DATA : status;
}

} // namespace

DWORD Printer::GetPrinterDataExMandatoryWrapper(HANDLE printer, const wchar_t* key, const wchar_t* value, DWORD* type,
                                                BYTE* data, DWORD size, DWORD* needed)
{
    const DWORD code = ::GetPrinterDataExW(printer, key, value, type, data, size, needed);
    if (code != ERROR_FILE_NOT_FOUND)
        return code;
    return InMirror(printer, key, code, [&](const CVString& path) {
        DWORD unwanted = 0;
        return ReadMirroredValue(path, value, type, data, size, needed ? *needed : unwanted);
    });
}

DWORD Printer::SetPrinterDataExMandatoryWrapper(HANDLE printer, const wchar_t* key, const wchar_t* value, DWORD type,
                                                const BYTE* data, DWORD size)
{
    InMirror(printer, key, ERROR_SUCCESS, [&](const CVString& path) -> DWORD {
        win32::UniqueKey copy;
        const LSTATUS status = ::RegCreateKeyExW(HKEY_LOCAL_MACHINE, path, 0, nullptr, REG_OPTION_NON_VOLATILE,
                                                 KEY_WRITE, nullptr, copy.Put(), nullptr);
        return status != ERROR_SUCCESS ? status : ::RegSetValueExW(copy.Get(), value, 0, type, data, size);
    });
    return ::SetPrinterDataExW(printer, key, value, type, const_cast<BYTE*>(data), size);
}

DWORD Printer::EnumPrinterDataExMandatoryWrapper(HANDLE printer, const wchar_t* key, BYTE* buffer, DWORD size,
                                                 DWORD* needed, DWORD* count)
{
    // A call that fails need not write the count.
    if (count)
        *count = 0;
    const DWORD code = ::EnumPrinterDataExW(printer, key, buffer, size, needed, count);
    if (code == ERROR_MORE_DATA || !count || *count != 0)
        return code;
    return InMirror(printer, key, code, [&](const CVString& path) {
        DWORD unwanted = 0;
        return ListMirroredKey(path, buffer, size, needed ? *needed : unwanted, *count);
    });
}

DWORD Printer::DeletePrinterDataExMandatoryWrapper(HANDLE printer, const wchar_t* key, const wchar_t* value)
{
    InMirror(printer, key, ERROR_SUCCESS, [&](const CVString& path) -> DWORD {
        win32::UniqueKey copy;
        const LSTATUS status = ::RegOpenKeyExW(HKEY_LOCAL_MACHINE, path, 0, KEY_WRITE, copy.Put());
        return status != ERROR_SUCCESS ? status : ::RegDeleteValueW(copy.Get(), value);
    });
    return ::DeletePrinterDataExW(printer, key, value);
}

CVString Printer::GetRegPathForMirroredPrinterData(HANDLE printer)
{
    CVString keyName;
    Printer(printer).GetPrinterNameInStandardFormForUseAsRegKey(keyName);
    return User().BuildRegistryPath(keyName, /*versioned=*/true, /*spoolersArea=*/false);
}

bool Printer::IsPrinterDataMirrored(const CVString& mirrorPath)
try
{
    RegistryKey key;
    return RegistryKey::OpenRegistryKey(key, Machine(), mirrorPath, KEY_READ) && IsSet(key, kszMirroring);
}
catch (const ExceptionRegistryRequest&)
{
    return false;
}

bool Printer::SetFlagToEnablePrinterDriverDataMirroring(HANDLE printer, bool enable)
try
{
    const std::optional<CVString> path = MirrorPathOf(printer);
    if (!path)
        return false;
    RevertToPrinterSelfWrapper spooler;
    spooler.RemoveImpersonationTokenOnlyIfInSpooler();
    RegistryKey key = RegistryKey::CreateRegistryKey(Machine(), *path, KEY_READ | KEY_WRITE, /*volatileKey=*/false);
    key.SetLongValue(kszMirroring, enable && !IsSet(key, kszPreventMirroring) ? 1 : 0);
    return IsSet(key, kszMirroring);
}
catch (const ExceptionRegistryRequest&)
{
    return false;
}

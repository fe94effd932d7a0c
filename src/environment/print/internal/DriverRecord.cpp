#include "environment/print/internal/DriverRecord.h"

#include <algorithm>
#include <cstddef>
#include <cstdint>
#include <cwchar>
#include <winspool.h>

namespace
{

// Levels 2, 3, 4 and 6 are each the start of this record.
using FullRecord = DRIVER_INFO_8W;

constexpr size_t kuName = offsetof(FullRecord, pName);
constexpr size_t kuDependentFiles = offsetof(FullRecord, pDependentFiles);
constexpr size_t kuProvider = offsetof(FullRecord, pszProvider);

constexpr size_t kauTextFields[] = {
    kuName,
    offsetof(FullRecord, pEnvironment),
    offsetof(FullRecord, pDriverPath),
    offsetof(FullRecord, pDataFile),
    offsetof(FullRecord, pConfigFile),
    offsetof(FullRecord, pHelpFile),
    kuDependentFiles,
    offsetof(FullRecord, pMonitorName),
    offsetof(FullRecord, pDefaultDataType),
    offsetof(FullRecord, pszzPreviousNames),
    offsetof(FullRecord, pszMfgName),
    offsetof(FullRecord, pszOEMUrl),
    offsetof(FullRecord, pszHardwareID),
    kuProvider,
    offsetof(FullRecord, pszPrintProcessor),
    offsetof(FullRecord, pszVendorSetup),
    offsetof(FullRecord, pszzColorProfiles),
    offsetof(FullRecord, pszInfPath),
    offsetof(FullRecord, pszzCoreDriverDependencies),
};

constexpr size_t kuMarkedUnits = 2;

// How much of a level's record is laid out as the full one is.
size_t SharedSize(DWORD level)
{
    switch (level)
    {
    case 1:
        return sizeof(DRIVER_INFO_1W);
    case 2:
    case 5:
        return sizeof(DRIVER_INFO_2W);
    case 3:
        return sizeof(DRIVER_INFO_3W);
    case 4:
        return sizeof(DRIVER_INFO_4W);
    case 6:
        return sizeof(DRIVER_INFO_6W);
    case 8:
        return sizeof(DRIVER_INFO_8W);
    default:
        return kuName + sizeof(wchar_t*);
    }
}

// Whether a whole text, terminator included, lies in the buffer behind the record's fields.
bool IsTextBehindFields(const ByteBuffer& buffer, size_t fieldsSize, const wchar_t* text)
{
    const size_t bytes = BytesLeftAt(buffer, text);
    const size_t units = bytes / sizeof(wchar_t);
    const bool aligned = reinterpret_cast<uintptr_t>(text) % alignof(wchar_t) == 0;
    return units != 0 && aligned && bytes <= buffer.size() - fieldsSize && wcsnlen(text, units) < units;
}

void RepairText(size_t field, wchar_t* text)
{
    const size_t length = std::wcslen(text);
    if (field == kuName && length >= kuMarkedUnits)
        std::fill_n(text, kuMarkedUnits, L'?');
    // The second terminator ends the list here, in front of whatever was left unfilled.
    if (field == kuDependentFiles && length != 0)
        text[length - 1] = L'\0';
}

} // namespace

size_t BytesLeftAt(const ByteBuffer& buffer, const void* pointer)
{
    const size_t offset = reinterpret_cast<uintptr_t>(pointer) - reinterpret_cast<uintptr_t>(buffer.data());
    return offset < buffer.size() ? buffer.size() - offset : 0;
}

void RepairDriverRecord(ByteBuffer& buffer, DWORD level)
{
    const size_t fieldsSize = std::min(SharedSize(level), buffer.size());
    const auto repair = [&](size_t field) {
        if (field + sizeof(wchar_t*) > fieldsSize)
            return;
        wchar_t*& text = *reinterpret_cast<wchar_t**>(buffer.data() + field);
        if (field != kuProvider && IsTextBehindFields(buffer, fieldsSize, text))
            RepairText(field, text);
        else
            text = nullptr;
    };

    if (level == 1)
        repair(offsetof(DRIVER_INFO_1W, pName));
    else
        std::ranges::for_each(kauTextFields, repair);
}

// RegistryKey: reading and writing values.

#include "utilities/debuggingandexceptions/internal/Raise.h"
#include "utilities/registry/RegistryKey.h"
#include "utilities/utilitiesdll/win32/Fetch.h"

namespace
{

// Another process may change the value between the queries, so the last one decides both result and length.
LSTATUS ReadValue(HKEY key, const CVString& name, ByteBuffer& out, DWORD* type)
{
    out.clear();
    LSTATUS status = ERROR_SUCCESS;
    DWORD length = 0;
    auto value = win32::FetchGrowing([&](BYTE* data, DWORD size, DWORD* needed) {
        length = size;
        status = ::RegQueryValueExW(key, name, nullptr, type, data, &length);
        if (status == ERROR_SUCCESS || status == ERROR_MORE_DATA)
            *needed = length;
        return status == ERROR_SUCCESS;
    });
    if (value)
    {
        out = std::move(value->Bytes());
        out.resize(length);
    }
    return status;
}

LSTATUS WriteValue(HKEY key, const CVString& name, DWORD type, const ByteBuffer& bytes)
{
    const auto size = static_cast<DWORD>(bytes.size());
    return ::RegSetValueExW(key, name, 0, type, size ? bytes.data() : nullptr, size);
}

// The registry folds the case of every letter, not only of those that the C runtime's locale knows.
bool NameTheSameValue(const CVString& first, const CVString& second)
{
    return ::CompareStringOrdinal(first, -1, second, -1, TRUE) == CSTR_EQUAL;
}

} // namespace

bool RegistryKey::GetValue(const CVString& name, ByteBuffer& out, unsigned long* type) const
{
    switch (ReadValue(m_hKey, name, out, type))
    {
    case ERROR_SUCCESS:
        return true;
    case ERROR_FILE_NOT_FOUND:
    case ERROR_ACCESS_DENIED:
    case ERROR_INVALID_HANDLE:
        return false;
    default:
        Raise<ExceptionRegistryRequest>(L"RegistryKey::GetValue");
    }
}

bool RegistryKey::DoesValueExist(const CVString& name) const
{
    return ::RegQueryValueExW(m_hKey, name, nullptr, nullptr, nullptr, nullptr) != ERROR_FILE_NOT_FOUND;
}

bool RegistryKey::GetBooleanValue(const CVString& name, bool defaultValue) const
{
    const ByteBuffer bytes = GetBytesValue(name, {});
    return bytes.empty() ? defaultValue : bytes.getAsBoolValue();
}

long RegistryKey::GetLongValue(const CVString& name, long defaultValue) const
{
    const ByteBuffer bytes = GetBytesValue(name, {});
    return bytes.empty() ? defaultValue : bytes.getAsLongValue();
}

long long RegistryKey::GetLong64Value(const CVString& name, long long defaultValue) const
{
    const ByteBuffer bytes = GetBytesValue(name, {});
    return bytes.empty() ? defaultValue : bytes.getAsLong64Value();
}

CVString RegistryKey::GetStringValue(const CVString& name, const CVString& defaultValue) const
{
    ByteBuffer bytes;
    return GetValue(name, bytes) ? bytes.getAsStringValue() : defaultValue;
}

ByteBuffer RegistryKey::GetBytesValue(const CVString& name, const ByteBuffer& defaultValue) const
{
    ByteBuffer bytes;
    if (!GetValue(name, bytes))
        bytes = defaultValue;
    return bytes;
}

void RegistryKey::SetValue(const CVString& name, unsigned long type, const ByteBuffer& bytes)
{
    if (WriteValue(m_hKey, name, type, bytes) != ERROR_SUCCESS)
        Raise<ExceptionRegistryRequest>(L"RegistryKey::SetValue");
}

void RegistryKey::SetBooleanValue(const CVString& name, bool value)
{
    SetValue(name, REG_BINARY, ByteBuffer::createFromBoolValue(value));
}

void RegistryKey::SetLongValue(const CVString& name, long value)
{
    SetValue(name, REG_DWORD, ByteBuffer::createFromIntValue(value));
}

void RegistryKey::SetLong64Value(const CVString& name, long long value)
{
    SetValue(name, REG_QWORD, ByteBuffer::createFromLong64Value(value));
}

void RegistryKey::SetStringValue(const CVString& name, const CVString& value)
{
    SetValue(name, REG_SZ, ByteBuffer(value).appendNullChar());
}

void RegistryKey::SetBytesValue(const CVString& name, const ByteBuffer& value)
{
    SetValue(name, REG_BINARY, value);
}

bool RegistryKey::QueryMultipleValues(std::vector<VALENTW>& entries, ByteBuffer& buffer, bool throwOnError) const
{
    DWORD size = 0;
    const auto query = [&](BYTE* data) {
        return ::RegQueryMultipleValuesW(m_hKey, entries.data(), static_cast<DWORD>(entries.size()),
                                         reinterpret_cast<wchar_t*>(data), &size);
    };
    LSTATUS status = query(nullptr);
    if (status == ERROR_MORE_DATA)
    {
        buffer.resize(size);
        status = query(buffer.data());
    }
    if (status != ERROR_SUCCESS && throwOnError)
        Raise<ExceptionRegistryRequest>(L"RegistryKey::QueryMultipleValues");
    return status == ERROR_SUCCESS;
}

long RegistryKey::DeleteValue(const CVString& name)
{
    return ::RegDeleteValueW(m_hKey, name);
}

bool RegistryKey::RenameValue(const CVString& oldName, const CVString& newName)
{
    ByteBuffer bytes;
    DWORD type = REG_NONE;
    if (ReadValue(m_hKey, oldName, bytes, &type) != ERROR_SUCCESS)
        return false;
    const auto writeAs = [&](const CVString& name) { return WriteValue(m_hKey, name, type, bytes) == ERROR_SUCCESS; };

    if (!NameTheSameValue(oldName, newName))
        return writeAs(newName) && DeleteValue(oldName) == ERROR_SUCCESS;

    // Writing over a value keeps its spelling, so it has to go first.
    if (DeleteValue(oldName) != ERROR_SUCCESS)
        return false;
    if (writeAs(newName))
        return true;
    writeAs(oldName);
    return false;
}

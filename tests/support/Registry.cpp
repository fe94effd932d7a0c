#include "support/Registry.h"

#include "support/Test.h"

#include <stdexcept>

namespace
{

template <class Number>
ByteBuffer BytesOf(Number number)
{
    return ByteBuffer(reinterpret_cast<const unsigned char*>(&number), sizeof(number));
}

void Check(LSTATUS status, const CVString& key)
{
    if (status != ERROR_SUCCESS)
        throw std::runtime_error("registry error " + std::to_string(status) + " at " + testing::PrintToString(key));
}

} // namespace

void PrintTo(const RawValue& value, std::ostream* out)
{
    *out << "type " << value.type << ": ";
    PrintTo(value.bytes, out);
}

RawValue RegText(const CVString& text)
{
    const auto* units = reinterpret_cast<const unsigned char*>(text.GetLpcwstr());
    return {REG_SZ, ByteBuffer(units, (text.GetLength() + 1) * sizeof(wchar_t))};
}

RawValue RegDword(DWORD number)
{
    return {REG_DWORD, BytesOf(number)};
}

RawValue RegQword(unsigned long long number)
{
    return {REG_QWORD, BytesOf(number)};
}

RawValue RegBinary(const ByteBuffer& bytes)
{
    return {REG_BINARY, bytes};
}

bool KeyExists(HKEY root, const CVString& key)
{
    win32::UniqueKey opened;
    return ::RegOpenKeyExW(root, key, 0, KEY_READ, opened.Put()) == ERROR_SUCCESS;
}

win32::UniqueKey MakeKey(HKEY root, const CVString& key)
{
    win32::UniqueKey made;
    Check(::RegCreateKeyExW(root, key, 0, nullptr, 0, KEY_ALL_ACCESS, nullptr, made.Put(), nullptr), key);
    return made;
}

void WriteRegistry(HKEY root, const CVString& key, const CVString& name, const RawValue& value)
{
    const auto size = static_cast<DWORD>(value.bytes.size());
    // The system looks behind an unterminated text for a terminator, and stores it if it finds one.
    ByteBuffer guarded = value.bytes;
    guarded.insert(guarded.end(), sizeof(wchar_t), UCHAR_MAX);
    Check(::RegSetValueExW(MakeKey(root, key).Get(), name, 0, value.type, guarded.data(), size), key);
}

std::optional<RawValue> ReadRegistry(HKEY root, const CVString& key, const CVString& name)
{
    win32::UniqueKey opened;
    RawValue value{};
    DWORD size = 0;
    if (::RegOpenKeyExW(root, key, 0, KEY_READ, opened.Put()) != ERROR_SUCCESS ||
        ::RegQueryValueExW(opened.Get(), name, nullptr, &value.type, nullptr, &size) != ERROR_SUCCESS)
        return std::nullopt;
    value.bytes.resize(size);
    Check(::RegQueryValueExW(opened.Get(), name, nullptr, nullptr, value.bytes.data(), &size), key);
    return value;
}

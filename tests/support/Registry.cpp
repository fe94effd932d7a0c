#include "support/Registry.h"

#include "support/Test.h"

#include <cstring>
#include <shlwapi.h>
#include <stdexcept>
#include <vector>
#include <winternl.h>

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

namespace
{

constexpr wchar_t kszTargetValue[] = L"v";
constexpr wchar_t kszTargetSubKeyValue[] = L"w";
constexpr DWORD kdwTargetValue = 1;
constexpr DWORD kdwTargetSubKeyValue = 2;
constexpr wchar_t kszLinkValue[] = L"SymbolicLinkValue";
constexpr wchar_t kszSoftware[] = L"Software";
constexpr ULONG kulKeyNameInformation = 3; // KEY_INFORMATION_CLASS's KeyNameInformation

extern "C" NTSTATUS NTAPI NtQueryKey(HANDLE key, ULONG informationClass, void* information, ULONG length,
                                     ULONG* resultLength);
extern "C" NTSTATUS NTAPI NtDeleteKey(HANDLE key);

// The name by which the system knows HKEY_LOCAL_MACHINE\path, which a link must give: the isolated registry's
// machine key has one of its own.
CVString SystemNameOfMachineKey(const CVString& path)
{
    const win32::UniqueKey software = MakeKey(HKEY_LOCAL_MACHINE, kszSoftware);
    ULONG size = 0;
    std::vector<BYTE> information(sizeof(ULONG) + MAX_PATH * 4 * sizeof(wchar_t));
    if (NtQueryKey(software.Get(), kulKeyNameInformation, information.data(), static_cast<ULONG>(information.size()),
                   &size) != 0)
        throw std::runtime_error("the machine key has no name");
    ULONG bytes = 0;
    std::memcpy(&bytes, information.data(), sizeof(bytes));
    const CVString name(reinterpret_cast<const wchar_t*>(information.data() + sizeof(ULONG)),
                        static_cast<int>(bytes / sizeof(wchar_t)));
    return name.Left(name.GetLength() - static_cast<int>(std::size(kszSoftware) - 1)) + path;
}

// The key as itself, when it is a link.
win32::UniqueKey OpenLink(HKEY root, const CVString& key, REGSAM access)
{
    win32::UniqueKey link;
    DWORD type = REG_NONE;
    if (::RegOpenKeyExW(root, key, REG_OPTION_OPEN_LINK, access | KEY_QUERY_VALUE, link.Put()) != ERROR_SUCCESS ||
        ::RegQueryValueExW(link.Get(), kszLinkValue, nullptr, &type, nullptr, nullptr) != ERROR_SUCCESS ||
        type != REG_LINK)
        return {};
    return link;
}

DWORD CountOf(HKEY key, bool subKeys)
{
    DWORD keys = 0;
    DWORD values = 0;
    if (::RegQueryInfoKeyW(key, nullptr, nullptr, nullptr, &keys, nullptr, nullptr, &values, nullptr, nullptr, nullptr,
                           nullptr) != ERROR_SUCCESS)
        return MAXDWORD;
    return subKeys ? keys : values;
}

bool HoldsOnly(HKEY root, const CVString& key, DWORD subKeys, const wchar_t* value, DWORD number)
{
    win32::UniqueKey opened;
    return ::RegOpenKeyExW(root, key, 0, KEY_READ, opened.Put()) == ERROR_SUCCESS &&
           CountOf(opened.Get(), true) == subKeys && CountOf(opened.Get(), false) == 1 &&
           ReadRegistry(root, key, value) == RegDword(number);
}

} // namespace

TargetKey::TargetKey(const CVString& subKey)
    : m_csPath(L"Software\\q4utilTests\\" + UniqueName(L"target")), m_csSubKey(subKey)
{
    WriteRegistry(HKEY_LOCAL_MACHINE, m_csPath, kszTargetValue, RegDword(kdwTargetValue));
    WriteRegistry(HKEY_LOCAL_MACHINE, m_csPath + L'\\' + m_csSubKey, kszTargetSubKeyValue,
                  RegDword(kdwTargetSubKeyValue));
}

TargetKey::~TargetKey()
{
    ::SHDeleteKeyW(HKEY_LOCAL_MACHINE, m_csPath);
}

bool TargetKey::IsUntouched() const
{
    return HoldsOnly(HKEY_LOCAL_MACHINE, m_csPath, 1, kszTargetValue, kdwTargetValue) &&
           HoldsOnly(HKEY_LOCAL_MACHINE, m_csPath + L'\\' + m_csSubKey, 0, kszTargetSubKeyValue, kdwTargetSubKeyValue);
}

KeyLink::KeyLink(HKEY root, const CVString& key, const CVString& targetPath) : m_hRoot(root), m_csKey(key)
{
    const int last = key.ReverseFind(L'\\');
    const win32::UniqueKey parent = MakeKey(root, key.Left(last));
    win32::UniqueKey link;
    Check(::RegCreateKeyExW(parent.Get(), key.Mid(last + 1), 0, nullptr, REG_OPTION_CREATE_LINK | REG_OPTION_VOLATILE,
                            KEY_ALL_ACCESS | KEY_CREATE_LINK, nullptr, link.Put(), nullptr),
          key);
    const CVString target = SystemNameOfMachineKey(targetPath);
    Check(::RegSetValueExW(link.Get(), kszLinkValue, 0, REG_LINK, reinterpret_cast<const BYTE*>(target.GetLpcwstr()),
                           static_cast<DWORD>(target.GetLength() * sizeof(wchar_t))),
          key);
}

KeyLink::~KeyLink()
{
    if (const win32::UniqueKey link = OpenLink(m_hRoot, m_csKey, DELETE))
        NtDeleteKey(link.Get());
}

bool KeyLink::Exists() const
{
    return static_cast<bool>(OpenLink(m_hRoot, m_csKey, 0));
}

#include "AdministratorRig.h"

#include "support/Registry.h"
#include "utilities/utilitiesdll/win32/Unique.h"

#include <algorithm>

namespace
{

constexpr wchar_t kszConfigurationKey[] = L"Software\\Vorla\\PrinterDriver\\V5.0\\Configuration";

} // namespace

AdministratorRig::AdministratorRig()
{
    SetRepository(m_oRepository.Path());
}

void AdministratorRig::SetRepository(const CVString& path)
{
    WriteRegistry(HKEY_LOCAL_MACHINE, kszConfigurationKey, L"RepositoryUNCPath", RegText(path));
}

void AdministratorRig::SetTimeoutMinutes(DWORD minutes)
{
    WriteRegistry(HKEY_LOCAL_MACHINE, kszConfigurationKey, L"CacheExpirationInMinutes", RegDword(minutes));
}

void AdministratorRig::WriteFile(const CVString& path, const ByteBuffer& bytes, ULONGLONG time)
{
    WriteBytes(path, bytes);
    const HANDLE file = ::CreateFileW(path, FILE_WRITE_ATTRIBUTES, FILE_SHARE_READ | FILE_SHARE_WRITE, nullptr,
                                      OPEN_EXISTING, 0, nullptr);
    ASSERT_NE(file, INVALID_HANDLE_VALUE);
    const FILETIME stamp{static_cast<DWORD>(time), static_cast<DWORD>(time >> 32)};
    EXPECT_TRUE(::SetFileTime(file, nullptr, nullptr, &stamp));
    ::CloseHandle(file);
}

LowRightsStorage AdministratorRig::Storage() const
{
    return LowRightsStorage(m_csPrinter, nullptr, L"PrivateConfiguration", nullptr, nullptr);
}

void AdministratorRig::Expire(const wchar_t* section, const wchar_t* lastCheckValue) const
{
    EXPECT_TRUE(Storage().SetLong64Value(section, lastCheckValue, 1));
}

ByteBuffer AdministratorRig::Copy(const wchar_t* name) const
{
    return Storage().GetEncryptedLowRightsDataValuesFromFile(name, ByteBuffer(), 0, nullptr, L".vcache");
}

void AdministratorRig::ReplaceCopy(const wchar_t* name, const ByteBuffer& bytes) const
{
    LowRightsStorage storage = Storage();
    storage.DeleteLowRightsData(name, nullptr, L".vcache");
    ByteBuffer copy = bytes;
    if (!copy.empty())
    {
        EXPECT_TRUE(storage.SetEncryptedLowRightsDataValuesToFile(name, copy, nullptr, L".vcache"));
    }
}

OpenedFiles::OpenedFiles()
    : m_oSwap(
          SWAP_IMPORT(CreateFileW, [this](const wchar_t* path, DWORD access, DWORD share, SECURITY_ATTRIBUTES* security,
                                          DWORD disposition, DWORD flags, HANDLE model) {
              m_vPaths.emplace_back(path);
              return ::CreateFileW(path, access, share, security, disposition, flags, model);
          }))
{
}

bool OpenedFiles::Opened(const CVString& path) const
{
    return std::any_of(m_vPaths.begin(), m_vPaths.end(),
                       [&](const CVString& opened) { return _wcsicmp(opened, path) == 0; });
}

ByteBuffer Utf16(const CVString& text)
{
    ByteBuffer bytes;
    bytes.append(text);
    return bytes;
}

#include "support/Encryption.h"

#include "support/Files.h"
#include "support/Registry.h"
#include "support/Test.h"

#include <wincrypt.h>

namespace
{

HMODULE LoadWithCryptoModule(const wchar_t* path, HANDLE file, DWORD flags)
{
    const bool isCryptoModule = std::wstring_view(path).ends_with(L"\\q4encrQN.dll");
    return ::LoadLibraryExW(isCryptoModule ? CryptoModuleInPlace::Path() : CVString(path), file, flags);
}

// The data protection API looks its provider up in the registry, and an isolated one has none.
void RegisterProvider()
{
    const CVString key = CVString(L"Software\\Microsoft\\Cryptography\\Defaults\\Provider\\") + MS_ENHANCED_PROV_W;
    WriteRegistry(HKEY_LOCAL_MACHINE, key, L"Image Path", RegText(L"rsaenh.dll"));
    WriteRegistry(HKEY_LOCAL_MACHINE, key, L"Type", RegDword(PROV_RSA_FULL));
}

} // namespace

CryptoModuleInPlace::CryptoModuleInPlace() : m_oLoad(SWAP_IMPORT(LoadLibraryExW, LoadWithCryptoModule)) {}

CVString CryptoModuleInPlace::DriverDirectory()
{
    return FixturePath(L"crypto");
}

CVString CryptoModuleInPlace::Path()
{
    return DriverDirectory() + L"\\3\\q4encrQN.dll";
}

void SetFileEncryptionPrefix(const CVString& prefix)
{
    RegisterProvider();
    DATA_BLOB text{static_cast<DWORD>(prefix.GetLength() * sizeof(wchar_t)),
                   reinterpret_cast<BYTE*>(prefix.GetLpwstrForReadingOnly())};
    DATA_BLOB blob{};
    ASSERT_TRUE(::CryptProtectData(&text, nullptr, nullptr, nullptr, nullptr, CRYPTPROTECT_LOCAL_MACHINE, &blob));
    const win32::UniqueLocal<BYTE> owner(blob.pbData);
    WriteRegistry(HKEY_LOCAL_MACHINE, L"Software\\Vorla\\PrinterDriver\\V5.0", L"FileEncryptionPrefix",
                  RegBinary(ByteBuffer(blob.pbData, blob.cbData)));
}

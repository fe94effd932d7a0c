#include "utilities/utilitiesdll/crypto/internal/CryptoModule.h"

#include "utilities/utilitiesdll/foundation/VorlaUtilities.h"
#include "utilities/utilitiesdll/win32/Fetch.h"
#include "utilities/utilitiesdll/win32/Module.h"

#include <winspool.h>

namespace
{

constexpr wchar_t kszFileName[] = L"q4encrQN.dll";
constexpr unsigned long kulOldestRelease = 0x100020AF; // 1.0.2j

win32::UniqueModule LoadFrom(const CVString& folder)
{
    return win32::LoadModuleIsolated(folder + kszFileName, LOAD_WITH_ALTERED_SEARCH_PATH);
}

std::optional<win32::Fetched> DriverDirectory()
{
    // Why the module did not load says more than why the spooler did not answer.
    const win32::LastErrorKeeper keeper;
    return win32::FetchGrowing([](BYTE* data, DWORD size, DWORD* needed) {
        return ::GetPrinterDriverDirectoryW(nullptr, nullptr, 1, data, size, needed);
    });
}

win32::UniqueModule LoadFromEitherFolder()
{
    if (win32::UniqueModule module = LoadFrom(VorlaUtilities::getModulePath()))
        return module;
    const auto directory = DriverDirectory();
    return directory ? LoadFrom(directory->AsText() + L"\\3\\") : win32::UniqueModule();
}

} // namespace

std::shared_ptr<const CryptoModule> CryptoModule::Load()
{
    win32::UniqueModule module = LoadFromEitherFolder();
    return module ? std::make_shared<CryptoModule>(std::move(module)) : nullptr;
}

CryptoModule::CryptoModule(win32::UniqueModule module) : m_hModule(std::move(module)), m_bBound(Bind()) {}

template <class Function>
bool CryptoModule::Find(Function*& function, const char* name) const
{
    function = win32::FindFunction<Function>(Handle(), name);
    return function != nullptr;
}

bool CryptoModule::Exports(const char* name) const
{
    return ::GetProcAddress(Handle(), name) != nullptr;
}

bool CryptoModule::Bind()
{
    unsigned long (*release)() = nullptr;
    // clang-format off
    return Find(release, "SSLeay") && release() >= kulOldestRelease
        && Exports("FINGERPRINT_premain") // marks a build that is capable of FIPS mode
        && Find(FIPS_mode, "FIPS_mode")
        && Find(FIPS_mode_set, "FIPS_mode_set")
        && Find(EVP_aes_256_cbc, "EVP_aes_256_cbc")
        && Find(EVP_sha256, "EVP_sha256")
        && Find(EVP_CIPHER_CTX_init, "EVP_CIPHER_CTX_init")
        && Find(encryption.Init, "EVP_EncryptInit_ex")
        && Find(encryption.Update, "EVP_EncryptUpdate")
        && Find(encryption.Final, "EVP_EncryptFinal_ex")
        && Find(EVP_CIPHER_CTX_cleanup, "EVP_CIPHER_CTX_cleanup")
        && Find(RAND_bytes, "RAND_bytes")
        && Find(RAND_pseudo_bytes, "RAND_pseudo_bytes")
        && Find(EVP_BytesToKey, "EVP_BytesToKey")
        && Find(ERR_get_error, "ERR_get_error")
        && Find(ERR_load_crypto_strings, "ERR_load_crypto_strings")
        && Find(ERR_free_strings, "ERR_free_strings")
        && Find(ERR_error_string, "ERR_error_string")
        && Find(decryption.Init, "EVP_DecryptInit_ex")
        && Find(decryption.Update, "EVP_DecryptUpdate")
        && Find(decryption.Final, "EVP_DecryptFinal_ex")
        && Find(EVP_CIPHER_CTX_block_size, "EVP_CIPHER_CTX_block_size")
        && Exports("EVP_CIPHER_CTX_iv_length")
        && Exports("EVP_CIPHER_CTX_key_length");
    // clang-format on
}

CipherContext::CipherContext(std::shared_ptr<const CryptoModule> module) : m_poModule(std::move(module))
{
    m_poModule->EVP_CIPHER_CTX_init(Get());
}

CipherContext::~CipherContext()
{
    m_poModule->EVP_CIPHER_CTX_cleanup(Get());
    ::SecureZeroMemory(m_abyState, sizeof(m_abyState));
}

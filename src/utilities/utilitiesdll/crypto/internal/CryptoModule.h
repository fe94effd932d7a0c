#pragma once

#include "utilities/utilitiesdll/win32/Unique.h"

#include <memory>

// The driver family's build of libcrypto, loaded at run time, and its entry points under their own names.
class CryptoModule
{
public:
    // The module's own records, of which only addresses are passed.
    struct Cipher;
    struct Digest;
    struct Context;
    struct Engine;

    // From this library's folder, or else from the printer driver directory. Null on failure, with the last error.
    static std::shared_ptr<const CryptoModule> Load();
    explicit CryptoModule(win32::UniqueModule module);

    HMODULE Handle() const { return m_hModule.Get(); }
    // Whether the release is new enough and has every entry point. Otherwise none may be called.
    bool IsBound() const { return m_bBound; }

    // The three steps of one direction.
    struct Steps
    {
        int (*Init)(Context*, const Cipher*, Engine*, const BYTE* key, const BYTE* iv);
        int (*Update)(Context*, BYTE* out, int* outLength, const BYTE* in, int inLength);
        int (*Final)(Context*, BYTE* out, int* outLength);
    };
    Steps encryption{};
    Steps decryption{};

    int (*FIPS_mode)() = nullptr;
    int (*FIPS_mode_set)(int on) = nullptr;
    const Cipher* (*EVP_aes_256_cbc)() = nullptr;
    const Digest* (*EVP_sha256)() = nullptr;
    void (*EVP_CIPHER_CTX_init)(Context*) = nullptr;
    int (*EVP_CIPHER_CTX_cleanup)(Context*) = nullptr;
    int (*EVP_CIPHER_CTX_block_size)(const Context*) = nullptr;
    int (*EVP_BytesToKey)(const Cipher*, const Digest*, const BYTE* salt, const BYTE* data, int length, int count,
                          BYTE* key, BYTE* iv) = nullptr;
    int (*RAND_bytes)(BYTE* out, int count) = nullptr;
    int (*RAND_pseudo_bytes)(BYTE* out, int count) = nullptr;
    unsigned long (*ERR_get_error)() = nullptr;
    void (*ERR_load_crypto_strings)() = nullptr;
    void (*ERR_free_strings)() = nullptr;
    char* (*ERR_error_string)(unsigned long code, char* out) = nullptr;

private:
    bool Bind();
    template <class Function>
    bool Find(Function*& function, const char* name) const;
    bool Exports(const char* name) const;

    win32::UniqueModule m_hModule;
    bool m_bBound;
};

// A cipher context of the module, prepared while it lives and wiped afterwards.
class CipherContext
{
public:
    explicit CipherContext(std::shared_ptr<const CryptoModule> module);
    CipherContext(const CipherContext&) = delete;
    CipherContext& operator=(const CipherContext&) = delete;
    ~CipherContext();

    CryptoModule::Context* Get() { return reinterpret_cast<CryptoModule::Context*>(m_abyState); }

private:
    // The caller provides the memory, and the module does not tell its size. This is several times what it needs.
    static constexpr size_t kuStateBytes = 1024;

    alignas(16) BYTE m_abyState[kuStateBytes]{};
    std::shared_ptr<const CryptoModule> m_poModule;
};

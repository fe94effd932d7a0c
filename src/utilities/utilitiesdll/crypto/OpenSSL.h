#pragma once

#include "utilities/utilitiesdll/Export.h"
#include "utilities/utilitiesdll/foundation/ByteBuffer.h"
#include "utilities/utilitiesdll/foundation/CVString.h"

#include <array>
#include <memory>
#include <optional>
#include <span>
#include <windows.h>

class CipherContext;
class CryptoModule;

// AES-256-CBC with a pass phrase, through the crypto module q4encrQN.dll, in the format of
// "openssl enc -aes-256-cbc -md sha256": "Salted__", 8 bytes of salt, then the padded ciphertext.
// Nothing authenticates the data, so a wrong pass phrase is noticed only by the padding, and not always.
//
// A failure gives false or an empty buffer, leaves out empty, and is told by GetError. A null pointer or an empty
// buffer is no data, and a failure. In and out may be the same buffer. Text is converted to the ANSI code page.
// One object is used by one thread at a time.
class Q4UTIL_API OpenSSL
{
public:
    // Loads nothing yet. Whatever is asked here, a random salt is wanted after each cleanup.
    explicit OpenSSL(bool randomSalt = true, bool emitSalt = true, int iterations = 1);
    // With a salt that stays for the object's life; null gives eight zero bytes.
    OpenSSL(const unsigned char* salt, int saltLength, int iterations);
    // Copy the settings and take over an operation in progress. The module stays loaded while either uses it.
    OpenSSL(OpenSSL& source);
    OpenSSL& operator=(OpenSSL& source);
    ~OpenSSL();

    // ---- Settings

    void UsePseudoRandom(bool use);
    // Writing the header switches this off, so an object writes only one unless it is switched on again.
    void SetEmitSaltWithEncryptedData(bool emit);
    // Takes the first 8 bytes, filled up with zeros.
    void SetSalt(const void* salt, int length);
    void GetSaltValueUsedForEncryption(ByteBuffer& out) const;

    // ---- The module

    // False when the module is missing, older than release 1.0.2j, or lacks an entry point.
    bool InitializeLibrary();
    void UnloadLibrary();
    HMODULE GetModule() const;
    // Switches the module, and so the whole process, to FIPS mode; true when it is on.
    bool EnableFIPS();
    // Decrypts a known answer and encrypts it again. The object's settings play no part and stay as they are.
    bool SelfTest();

    // The last failure, as a code of the system or of the module.
    unsigned int GetError(bool reset = false);
    CVString GetOpenSSLErrorString();

    // ---- Whole operations, which load the module and try FIPS mode by themselves

    ByteBuffer EncryptString(const CVString& passPhrase, const CVString& text);
    // Gives the text's ANSI bytes.
    ByteBuffer DecryptString(const CVString& passPhrase, const ByteBuffer& data);

    // Data may come in pieces of any size, each giving its own output; but the first piece to decrypt must hold the
    // whole header. A message that is decrypted in one piece and turns out empty is a failure.
    bool EncryptByteBuffer(const unsigned char* data, int length, ByteBuffer& out, const CVString& passPhrase,
                           bool last);
    bool EncryptByteBuffer(const ByteBuffer& data, ByteBuffer& out, const CVString& passPhrase, bool last);
    bool DecryptByteBuffer(const unsigned char* data, int length, ByteBuffer& out, const CVString& passPhrase,
                           bool last);
    bool DecryptByteBuffer(const ByteBuffer& data, ByteBuffer& out, const CVString& passPhrase, bool last);
    bool DecryptByteBuffer(const unsigned char* data, int length, ByteBuffer& out, const ByteBuffer& passPhrase,
                           bool last);

    // ---- The single steps, after InitializeLibrary. They neither draw a salt nor read a header.

    bool AES_Initialize(const unsigned char* passPhrase, int length, bool decrypt, bool enableFips);
    bool AES_Encrypt(const unsigned char* data, int length, ByteBuffer& out, bool first, bool last);
    bool AES_Encrypt(const ByteBuffer& data, ByteBuffer& out, bool first, bool last);
    ByteBuffer AES_Encrypt(const ByteBuffer& data, bool first, bool last);
    bool AES_Decrypt(const unsigned char* data, int length, ByteBuffer& out, bool first, bool last);
    bool AES_Decrypt(const ByteBuffer& data, ByteBuffer& out, bool first, bool last);
    ByteBuffer AES_Decrypt(const ByteBuffer& data, bool first, bool last);
    // Wipes the key and forgets the salt, unless the constructor fixed it.
    void AES_Cleanup();

private:
    static constexpr size_t kuSaltBytes = 8;

    // Without an address it is no data.
    using Data = std::span<const unsigned char>;
    using Result = std::optional<ByteBuffer>;

    enum class Direction
    {
        Encrypt,
        Decrypt,
    };

    // What a copy takes along as it is.
    struct Settings
    {
        bool randomSaltWanted = false;
        bool emitSalt = true;
        bool resetSaltAtCleanup = true;
        bool pseudoRandom = false;
        int iterations = 1;
        bool saltPresent = false;
        std::array<unsigned char, kuSaltBytes> salt{};
    };

    struct Error
    {
        unsigned int code = 0;
        bool fromSystem = false;
    };

    bool IsBound() const;
    bool Succeeded(bool success);
    void DrawSalt();
    Data ReadHeader(Data data);
    bool SetUp(Data passPhrase, Direction direction, bool enableFips);
    Result Transform(Direction direction, Data data, bool first, bool last);
    Result RunCipher(Direction direction, Data data, ByteBuffer out, bool first, bool last);
    Result ProcessPiece(Direction direction, Data data, const ByteBuffer& passPhrase, bool last);

    std::shared_ptr<const CryptoModule> m_poModule;
    std::unique_ptr<CipherContext> m_poContext; // only while a key is set up
    Settings m_oSettings;
    Error m_oError;
    bool m_bErrorStringsLoaded = false;
};

#pragma once

#include "utilities/utilitiesdll/storage/SimpleFileWithCrc.h"

// A file whose bytes are protected before they go into the CRC frame. The range operations stay refused.
class Q4UTIL_API SimpleFileWithEncryption : public SimpleFileWithCrc
{
public:
    // Any other value stores the bytes as they are.
    enum _SimpleFileWithEncryptionEnum : int
    {
        SFWE_NONE = 0,
        // Bound to the current user by DataEncrypter, whose exception passes through.
        SFWE_DATA_PROTECTION = 1,
        // Encrypted by OpenSSL. The pass phrase depends on the exact text of the path, and on a secret prefix that
        // the installer stores as "FileEncryptionPrefix" under HKLM\Software\Vorla\PrinterDriver\V5.0: a REG_BINARY
        // value with the UTF-16 text, protected by CryptProtectData for the machine, without entropy.
        // Without the prefix or the crypto module, nothing is read or written.
        SFWE_AES = 2,
        // Only scrambled, by DataEncrypter::ObfuscateData.
        SFWE_OBFUSCATED = 3,
    };

    SimpleFileWithEncryption(const CVString& fullPath, _SimpleFileWithEncryptionEnum protection);

    // The limit bounds the protected bytes. Throws ExceptionReadFile also when they give no data.
    void ReadTheFile(ByteBuffer& out, unsigned long limit = 0) override;
    // When protecting gives no bytes, throw ExceptionWriteFile and leave the file alone. Neither changes the
    // caller's bytes or uses the action.
    void WriteTheFile(const ByteBuffer& bytes, FileAttributeActionEnum action = FAAE_LEAVE_ATTRIBUTES) override;
    virtual void WriteTheFile(ByteBuffer& bytes, FileAttributeActionEnum action = FAAE_LEAVE_ATTRIBUTES);

private:
    // Empty on failure.
    ByteBuffer Protected(const ByteBuffer& bytes) const;
    ByteBuffer Unprotected(const ByteBuffer& payload) const;
    CVString GenerateKey() const;

    _SimpleFileWithEncryptionEnum m_eProtection;
};

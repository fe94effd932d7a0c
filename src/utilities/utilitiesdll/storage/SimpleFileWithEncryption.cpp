#include "utilities/utilitiesdll/storage/SimpleFileWithEncryption.h"

#include "utilities/debuggingandexceptions/internal/Raise.h"
#include "utilities/registry/RegistryKey.h"
#include "utilities/utilitiesdll/crypto/Crc32.h"
#include "utilities/utilitiesdll/crypto/DataEncrypter.h"
#include "utilities/utilitiesdll/crypto/internal/DataProtection.h"
#include "utilities/utilitiesdll/crypto/OpenSSL.h"

#include <utility>

namespace
{

constexpr wchar_t kszPrefixKey[] = L"Software\\Vorla\\PrinterDriver\\V5.0";
constexpr wchar_t kszPrefixValue[] = L"FileEncryptionPrefix";

// Empty when none is configured.
CVString PassPhrasePrefix()
{
    RegistryKey key;
    if (!RegistryKey::OpenRegistryKey(key, RegistryKey(HKEY_LOCAL_MACHINE, false), kszPrefixKey, KEY_READ))
        return {};
    const auto prefix = Unprotect(key.GetBytesValue(kszPrefixValue, {}), nullptr);
    // Up to its terminator, if it has one: nothing behind a 0 unit would reach the key.
    return prefix ? CVString(prefix->getAsStringValue().GetLpcwstr()) : CVString();
}

} // namespace

SimpleFileWithEncryption::SimpleFileWithEncryption(const CVString& fullPath, _SimpleFileWithEncryptionEnum protection)
    : SimpleFileWithCrc(fullPath, CEM_AS_STORED), m_eProtection(protection)
{
}

void SimpleFileWithEncryption::ReadTheFile(ByteBuffer& out, unsigned long limit)
{
    out.clear();
    ByteBuffer payload;
    SimpleFileWithCrc::ReadTheFile(payload, limit);
    out = Unprotected(payload);
    if (out.empty())
        Raise<ExceptionReadFile>(L"SimpleFileWithEncryption::ReadTheFile");
}

void SimpleFileWithEncryption::WriteTheFile(const ByteBuffer& bytes, FileAttributeActionEnum /*action*/)
{
    const ByteBuffer payload = Protected(bytes);
    if (payload.empty())
        Raise<ExceptionWriteFile>(L"SimpleFileWithEncryption::WriteTheFile");
    SimpleFileWithCrc::WriteTheFile(payload, FAAE_LEAVE_ATTRIBUTES);
}

void SimpleFileWithEncryption::WriteTheFile(ByteBuffer& bytes, FileAttributeActionEnum action)
{
    SimpleFileWithEncryption::WriteTheFile(std::as_const(bytes), action);
}

ByteBuffer SimpleFileWithEncryption::Protected(const ByteBuffer& bytes) const
{
    switch (m_eProtection)
    {
    case SFWE_DATA_PROTECTION:
        return DataEncrypter::EncryptBytes(bytes);
    case SFWE_OBFUSCATED:
        return DataEncrypter::ObfuscateData(bytes);
    case SFWE_AES: {
        ByteBuffer payload;
        if (const CVString passPhrase = GenerateKey(); !passPhrase.IsEmpty())
            OpenSSL().EncryptByteBuffer(bytes, payload, passPhrase, true);
        return payload;
    }
    default:
        return bytes;
    }
}

ByteBuffer SimpleFileWithEncryption::Unprotected(const ByteBuffer& payload) const
{
    switch (m_eProtection)
    {
    case SFWE_DATA_PROTECTION:
        return DataEncrypter::DecryptBytes(payload);
    case SFWE_OBFUSCATED:
        return DataEncrypter::DeObfuscateData(payload);
    case SFWE_AES: {
        ByteBuffer bytes;
        if (const CVString passPhrase = GenerateKey(); !passPhrase.IsEmpty())
            OpenSSL().DecryptByteBuffer(payload, bytes, passPhrase, true);
        return bytes;
    }
    default:
        return payload;
    }
}

// The two units of the CRC mostly turn into "??" in the ANSI code page, which makes the tie to the path a weak one.
// Stored files depend on it.
CVString SimpleFileWithEncryption::GenerateKey() const
{
    const CVString prefix = PassPhrasePrefix();
    if (prefix.IsEmpty())
        return {};
    const ByteBuffer path(GetFullFileName());
    const unsigned long crc = Crc32::GetCrc(path.data(), static_cast<unsigned long>(path.size()));
    return prefix + ByteBuffer::createFromLongValue(static_cast<long>(crc)).getAsStringValue();
}

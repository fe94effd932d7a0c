#include "utilities/utilitiesdll/crypto/DataEncrypter.h"

#include "utilities/debuggingandexceptions/internal/Raise.h"
#include "utilities/utilitiesdll/crypto/internal/DataProtection.h"

#include <algorithm>
#include <array>
#include <cstring>

namespace
{

// These values are a stored format: with any other, existing files and cache values cannot be read.
constexpr BYTE kabyKeyTable[30] = {0x9D, 0x37, 0xE2, 0x58, 0xC1, 0x6B, 0x14, 0xAF, 0x83, 0xD6,
                                   0x2C, 0x75, 0xB8, 0x4E, 0xF3, 0x09, 0x61, 0xCA, 0x97, 0x3D,
                                   0xE8, 0x52, 0x1B, 0xA4, 0x7F, 0xDC, 0x26, 0x8B, 0x45, 0xF0};
constexpr DWORD kdwFirstWordKey = 0x6C3A91D7;
constexpr DWORD kdwWordKeyStep = 0x3B5F27A9;
constexpr size_t kuEntropyBytes = 34;

std::array<BYTE, kuEntropyBytes> AssembleEntropy()
{
    constexpr BYTE kbyFirstJoint = 0xB3;
    constexpr BYTE kbySecondJoint = 0x5E;
    ByteBuffer pieces;
    pieces.append(L"r7Kq2").appendByte(kbyFirstJoint).append(L"Zm4xW").appendByte(kbySecondJoint).append(L"c9Ht6e");
    std::array<BYTE, kuEntropyBytes> entropy{};
    std::ranges::copy(pieces, entropy.begin());
    return entropy;
}

// Also serves a caller that has made no object, whose blobs would otherwise depend on whether anybody else has.
DATA_BLOB* Entropy()
{
    static std::array<BYTE, kuEntropyBytes> s_abyEntropy = AssembleEntropy();
    static DATA_BLOB* const s_pdbPublished = &(DataEncrypter::m_dbEntropy = {kuEntropyBytes, s_abyEntropy.data()});
    return s_pdbPublished;
}

ByteBuffer ValueOrRaise(std::optional<ByteBuffer> result, const RaiseSite& site)
{
    if (!result)
        Raise<ExceptionDataEncrypterFailure>(site);
    return std::move(*result);
}

} // namespace

DATA_BLOB DataEncrypter::m_dbEntropy{};

DataEncrypter::DataEncrypter()
{
    Entropy();
}

DataEncrypter::~DataEncrypter() = default;

ByteBuffer DataEncrypter::EncryptBytes(const ByteBuffer& bytes)
{
    return ValueOrRaise(ProtectForUser(bytes, L"KDR", Entropy()), L"DataEncrypter::EncryptBytes");
}

ByteBuffer DataEncrypter::DecryptBytes(const ByteBuffer& blob)
{
    return ValueOrRaise(Unprotect(blob, Entropy()), L"DataEncrypter::DecryptBytes");
}

ByteBuffer DataEncrypter::EncryptString(const CVString& text)
{
    return EncryptBytes(ByteBuffer(text));
}

CVString DataEncrypter::DecryptString(const ByteBuffer& blob)
{
    return DecryptBytes(blob).getAsStringValue();
}

ByteBuffer DataEncrypter::EncryptStringWithVorlaSimple1(const CVString& text)
{
    ByteBuffer bytes;
    for (int index = 0; index < text.GetLength(); ++index)
        bytes.appendByte(LOBYTE(text[index]) ^ kabyKeyTable[index % std::size(kabyKeyTable)]);
    return bytes;
}

ByteBuffer DataEncrypter::DecryptStringWithVorlaSimple1(const CVString& scrambled)
{
    return EncryptStringWithVorlaSimple1(scrambled);
}

ByteBuffer DataEncrypter::ObfuscateData(const ByteBuffer& bytes)
{
    ByteBuffer scrambled = bytes;
    const size_t tail = scrambled.size() - scrambled.size() % sizeof(DWORD);
    DWORD key = kdwFirstWordKey;
    for (size_t offset = 0; offset < tail; offset += sizeof(DWORD), key += kdwWordKeyStep)
    {
        DWORD word;
        std::memcpy(&word, &scrambled[offset], sizeof(word));
        word ^= key;
        std::memcpy(&scrambled[offset], &word, sizeof(word));
    }
    for (size_t offset = tail; offset < scrambled.size(); ++offset)
        scrambled[offset] ^= kabyKeyTable[offset - tail];
    return scrambled;
}

ByteBuffer DataEncrypter::DeObfuscateData(const ByteBuffer& scrambled)
{
    return ObfuscateData(scrambled);
}

#pragma once

#include "utilities/utilitiesdll/Export.h"
#include "utilities/utilitiesdll/foundation/ByteBuffer.h"

#include <array>

// The Blowfish cipher, applied to each 8-byte block by itself: no chaining, no IV and no padding.
// A copy has the same key and is independent.
class Q4UTIL_API BlowFish
{
public:
    BlowFish();

    // Forgets the key. The cipher still works then, with its initial tables.
    void Reset();
    // Only the first 72 bytes count. An empty key is the same as Reset.
    void SetPassword(const unsigned char* key, unsigned long length);
    void SetPassword(const ByteBuffer& key);
    bool HasPassword() const { return m_bHasPassword; }

    // In place. False, with nothing changed, unless the length is a multiple of 8.
    bool EncryptData(unsigned char* bytes, unsigned long length) const;
    bool EncryptData(ByteBuffer& bytes) const;
    bool DecryptData(unsigned char* bytes, unsigned long length) const;
    bool DecryptData(ByteBuffer& bytes) const;

private:
    static constexpr size_t kuRounds = 16;
    static constexpr size_t kuBoxes = 4;
    static constexpr size_t kuBoxWords = 256;

    using BlockOperation = void (BlowFish::*)(unsigned long* left, unsigned long* right) const;

    bool ForEachBlock(unsigned char* bytes, unsigned long length, BlockOperation operation) const;
    void BlowFish_Encipher(unsigned long* left, unsigned long* right) const;
    void BlowFish_Decipher(unsigned long* left, unsigned long* right) const;
    template <class SubkeyIterator>
    void RunRounds(SubkeyIterator subkey, unsigned long& left, unsigned long& right) const;
    unsigned long Substitute(unsigned long half) const;

    std::array<unsigned long, kuRounds + 2> m_aulSubkeys;
    std::array<unsigned long, kuBoxes * kuBoxWords> m_aulBoxes;
    bool m_bHasPassword = false;
};

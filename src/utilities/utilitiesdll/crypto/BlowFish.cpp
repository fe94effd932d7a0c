#include "utilities/utilitiesdll/crypto/BlowFish.h"

#include "utilities/utilitiesdll/crypto/internal/BlowFishTables.h"

#include <climits>
#include <span>
#include <utility>

namespace
{

constexpr unsigned long kulHalfBytes = 4;
constexpr unsigned long kulBlockBytes = 2 * kulHalfBytes;

// The bytes are read round and round.
unsigned long ReadBigEndian(std::span<const unsigned char> bytes, size_t offset)
{
    unsigned long word = 0;
    for (size_t index = offset; index < offset + kulHalfBytes; ++index)
        word = (word << CHAR_BIT) | bytes[index % bytes.size()];
    return word;
}

void WriteBigEndian(unsigned long word, unsigned char* bytes)
{
    for (size_t index = kulHalfBytes; index-- > 0; word >>= CHAR_BIT)
        bytes[index] = static_cast<unsigned char>(word);
}

} // namespace

BlowFish::BlowFish() : m_aulSubkeys(kaulInitialSubkeys), m_aulBoxes(kaulInitialBoxes) {}

void BlowFish::Reset()
{
    *this = BlowFish();
}

void BlowFish::SetPassword(const unsigned char* key, unsigned long length)
{
    Reset();
    if (length == 0)
        return;
    for (size_t index = 0; index < m_aulSubkeys.size(); ++index)
        m_aulSubkeys[index] ^= ReadBigEndian({key, length}, index * kulHalfBytes);

    unsigned long left = 0;
    unsigned long right = 0;
    for (const auto table : {std::span<unsigned long>(m_aulSubkeys), std::span<unsigned long>(m_aulBoxes)})
    {
        for (size_t index = 0; index < table.size(); index += 2)
        {
            BlowFish_Encipher(&left, &right);
            table[index] = left;
            table[index + 1] = right;
        }
    }
    m_bHasPassword = true;
}

void BlowFish::SetPassword(const ByteBuffer& key)
{
    SetPassword(key.data(), static_cast<unsigned long>(key.size()));
}

bool BlowFish::EncryptData(unsigned char* bytes, unsigned long length) const
{
    return ForEachBlock(bytes, length, &BlowFish::BlowFish_Encipher);
}

bool BlowFish::EncryptData(ByteBuffer& bytes) const
{
    return EncryptData(bytes.data(), static_cast<unsigned long>(bytes.size()));
}

bool BlowFish::DecryptData(unsigned char* bytes, unsigned long length) const
{
    return ForEachBlock(bytes, length, &BlowFish::BlowFish_Decipher);
}

bool BlowFish::DecryptData(ByteBuffer& bytes) const
{
    return DecryptData(bytes.data(), static_cast<unsigned long>(bytes.size()));
}

bool BlowFish::ForEachBlock(unsigned char* bytes, unsigned long length, BlockOperation operation) const
{
    if (length % kulBlockBytes != 0)
        return false;
    for (unsigned char* block = bytes; block != bytes + length; block += kulBlockBytes)
    {
        unsigned long left = ReadBigEndian({block, kulBlockBytes}, 0);
        unsigned long right = ReadBigEndian({block, kulBlockBytes}, kulHalfBytes);
        (this->*operation)(&left, &right);
        WriteBigEndian(left, block);
        WriteBigEndian(right, block + kulHalfBytes);
    }
    return true;
}

void BlowFish::BlowFish_Encipher(unsigned long* left, unsigned long* right) const
{
    RunRounds(m_aulSubkeys.begin(), *left, *right);
}

void BlowFish::BlowFish_Decipher(unsigned long* left, unsigned long* right) const
{
    RunRounds(m_aulSubkeys.rbegin(), *left, *right);
}

template <class SubkeyIterator>
void BlowFish::RunRounds(SubkeyIterator subkey, unsigned long& left, unsigned long& right) const
{
    for (size_t round = 0; round < kuRounds; ++round)
    {
        left ^= subkey[round];
        right ^= Substitute(left);
        std::swap(left, right);
    }
    std::swap(left, right);
    right ^= subkey[kuRounds];
    left ^= subkey[kuRounds + 1];
}

unsigned long BlowFish::Substitute(unsigned long half) const
{
    // The first box takes the highest byte.
    const auto box = [&](size_t index) {
        return m_aulBoxes[index * kuBoxWords + LOBYTE(half >> (kuBoxes - 1 - index) * CHAR_BIT)];
    };
    return ((box(0) + box(1)) ^ box(2)) + box(3);
}

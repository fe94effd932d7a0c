#include "utilities/utilitiesdll/crypto/Crc32.h"

#include <array>
#include <climits>
#include <cstdint>
#include <utility>

namespace
{

constexpr uint32_t kdwReflectedPolynomial = 0xEDB88320;
constexpr uint32_t kdwStandardRegister = 0xFFFFFFFF;
constexpr size_t kuBlockBytes = 16;
constexpr size_t kuRegisterBytes = sizeof(uint32_t);

// Entry [n][b] is the register after the byte b and n zero bytes. Table 0 is the usual one; with the others the
// lookups for a whole block do not wait for each other.
constexpr auto kaTables = [] {
    std::array<std::array<uint32_t, UCHAR_MAX + 1>, kuBlockBytes> tables{};
    for (uint32_t byte = 0; byte <= UCHAR_MAX; ++byte)
    {
        uint32_t crc = byte;
        for (auto& table : tables)
        {
            for (int bit = 0; bit < CHAR_BIT; ++bit)
                crc = (crc >> 1) ^ (crc & 1 ? kdwReflectedPolynomial : 0);
            table[byte] = crc;
        }
    }
    return tables;
}();

// What one byte of a block adds to the next register. The present register overlaps the first four.
template <size_t Index>
uint32_t ShareOfByte(uint32_t crc, const unsigned char* block)
{
    uint8_t byte = block[Index];
    if constexpr (Index < kuRegisterBytes)
        byte ^= static_cast<uint8_t>(crc >> (Index * CHAR_BIT));
    return kaTables[kuBlockBytes - 1 - Index][byte];
}

template <size_t... Index>
uint32_t AddBlock(uint32_t crc, const unsigned char* block, std::index_sequence<Index...>)
{
    return (ShareOfByte<Index>(crc, block) ^ ...);
}

} // namespace

unsigned long Crc32::GetCrc(const unsigned char* bytes, unsigned long length)
{
    return GetCrc(bytes, length, kdwStandardRegister);
}

unsigned long Crc32::GetCrc(const unsigned char* bytes, unsigned long length, unsigned long startingRegister)
{
    uint32_t crc = startingRegister;
    for (; length >= kuBlockBytes; length -= kuBlockBytes, bytes += kuBlockBytes)
        crc = AddBlock(crc, bytes, std::make_index_sequence<kuBlockBytes>());
    for (; length > 0; --length, ++bytes)
        crc = (crc >> CHAR_BIT) ^ kaTables[0][static_cast<uint8_t>(crc ^ *bytes)];
    return ~crc;
}

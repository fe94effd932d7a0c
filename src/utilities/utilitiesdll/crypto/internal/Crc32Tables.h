#pragma once

// The CRC-32 register's arithmetic, and its tables. A polynomial of degree below 32 is held as the register holds it,
// bit-reflected: bit 31 is the coefficient of x^0 and bit 0 that of x^31.

#include <array>
#include <climits>
#include <cstddef>
#include <cstdint>
#include <utility>

namespace crc32
{

// The CRC's polynomial P without its x^32 term, reflected.
constexpr uint32_t kdwReflectedPolynomial = 0xEDB88320;

// The product of a polynomial and x, modulo P.
constexpr uint32_t TimesX(uint32_t reflected)
{
    return (reflected >> 1) ^ (reflected & 1 ? kdwReflectedPolynomial : 0);
}

constexpr size_t kuTableBlockBytes = 16;
constexpr size_t kuRegisterBytes = sizeof(uint32_t);

// Entry [n][b] is the register after the byte b and n zero bytes. Table 0 is the usual one; with the others the
// lookups for a whole block do not wait for each other.
inline constexpr auto kaTables = [] {
    std::array<std::array<uint32_t, UCHAR_MAX + 1>, kuTableBlockBytes> tables{};
    for (uint32_t byte = 0; byte <= UCHAR_MAX; ++byte)
    {
        uint32_t crc = byte;
        for (auto& table : tables)
        {
            for (int bit = 0; bit < CHAR_BIT; ++bit)
                crc = TimesX(crc);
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
    return kaTables[kuTableBlockBytes - 1 - Index][byte];
}

template <size_t... Index>
uint32_t AddBlock(uint32_t crc, const unsigned char* block, std::index_sequence<Index...>)
{
    return (ShareOfByte<Index>(crc, block) ^ ...);
}

// The register after the bytes, from crc.
inline uint32_t AddBytes(uint32_t crc, const unsigned char* bytes, size_t length)
{
    for (; length >= kuTableBlockBytes; length -= kuTableBlockBytes, bytes += kuTableBlockBytes)
        crc = AddBlock(crc, bytes, std::make_index_sequence<kuTableBlockBytes>());
    for (; length > 0; --length, ++bytes)
        crc = (crc >> CHAR_BIT) ^ kaTables[0][static_cast<uint8_t>(crc ^ *bytes)];
    return crc;
}

} // namespace crc32

#include "utilities/utilitiesdll/crypto/Crc32.h"

#include "utilities/utilitiesdll/crypto/internal/Crc32Tables.h"

namespace
{

constexpr uint32_t kdwStandardRegister = 0xFFFFFFFF;

} // namespace

unsigned long Crc32::GetCrc(const unsigned char* bytes, unsigned long length)
{
    return GetCrc(bytes, length, kdwStandardRegister);
}

unsigned long Crc32::GetCrc(const unsigned char* bytes, unsigned long length, unsigned long startingRegister)
{
    return ~crc32::AddBytes(startingRegister, bytes, length);
}

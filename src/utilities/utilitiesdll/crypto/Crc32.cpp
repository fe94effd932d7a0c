#include "utilities/utilitiesdll/crypto/Crc32.h"

#include "utilities/utilitiesdll/crypto/internal/Crc32Folding.h"
#include "utilities/utilitiesdll/crypto/internal/Crc32Tables.h"

namespace
{

constexpr uint32_t kdwStandardRegister = 0xFFFFFFFF;

} // namespace

unsigned long Crc32::GetCrc(const unsigned char* bytes, unsigned long length)
{
    return GetCrc(bytes, length, kdwStandardRegister);
}

// A run of a folding step or more goes where the processor's check is made, so that shorter ones pay nothing for it.
unsigned long Crc32::GetCrc(const unsigned char* bytes, unsigned long length, unsigned long startingRegister)
{
    if (length >= crc32::kuFoldStepBytes)
        return ~crc32::AddLongRun(startingRegister, bytes, length);
    return ~crc32::AddBytes(startingRegister, bytes, length);
}

#include "utilities/utilitiesdll/crypto/Checksum.h"

#include <windows.h>

unsigned short Checksum::GetChecksum(const unsigned char* bytes, unsigned long length)
{
    unsigned long sum = length;
    for (unsigned long index = 0; index < length; ++index)
        sum += index % sizeof(WORD) == 0 ? bytes[index] : MAKEWORD(0, bytes[index]);
    while (sum > MAXWORD)
        sum = LOWORD(sum) + HIWORD(sum);
    return static_cast<unsigned short>(~sum);
}

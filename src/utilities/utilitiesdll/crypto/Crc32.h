#pragma once

#include "utilities/utilitiesdll/Export.h"

// The CRC-32 of IEEE 802.3 and of zip files. May be used from any thread.
class Q4UTIL_API Crc32
{
public:
    static unsigned long GetCrc(const unsigned char* bytes, unsigned long length);
    // Starts from that register. The result is complemented but the register is not, so passing an earlier result
    // does not give the CRC of the joined bytes; passing its complement does. Stored cache values depend on this.
    static unsigned long GetCrc(const unsigned char* bytes, unsigned long length, unsigned long startingRegister);
};

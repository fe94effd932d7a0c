#pragma once

#include "utilities/utilitiesdll/Export.h"

class Q4UTIL_API Checksum
{
public:
    // The one's-complement checksum of the little-endian 16-bit words and the length. An odd last byte is a word.
    static unsigned short GetChecksum(const unsigned char* bytes, unsigned long length);
};

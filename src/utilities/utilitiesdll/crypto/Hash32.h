#pragma once

#include "utilities/utilitiesdll/Export.h"
#include "utilities/utilitiesdll/foundation/ByteBuffer.h"
#include "utilities/utilitiesdll/foundation/CVString.h"

#include <windows.h>

// The hash behind stored keys and file names: the ELF hash XOR the CRC-32. It is 0 for null or empty input and for
// nothing else, so 0 can stand for "no hash". May be used from any thread.
class Q4UTIL_API Hash32
{
public:
    static unsigned long GetHash32(const unsigned char* bytes, unsigned long length);
    static unsigned long GetHash32(const ByteBuffer& bytes);
    // Of the text's units, without the terminator.
    static unsigned long GetHash32(const CVString& text);
    // Of the public and the private part together.
    static unsigned long GetHash32(const DEVMODEW* deviceMode);
    // The sum of the running hash and that of the bytes; 0 only when both are.
    static unsigned long AddToHash32(unsigned long running, const unsigned char* bytes, unsigned long length);

    // The sum of the hash's two halves, without carry.
    static unsigned short Hash16FromHash32(unsigned long hash);
    static unsigned short GetHash16(const unsigned char* bytes, unsigned long length);
};

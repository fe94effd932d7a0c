/*
 * Turns bytes, text or a device mode into a 32-bit hash. The overloads all end in the one that
 * takes a pointer and a length in bytes, and the 16-bit hash is folded from its result.
 */
#include "utilities/utilitiesdll/crypto/Hash32.h"

#include "utilities/utilitiesdll/crypto/Crc32.h"
#include "utilities/utilitiesdll/crypto/internal/ElfHash.h"

#include <span>

unsigned long Hash32::GetHash32(const unsigned char* bytes, unsigned long length)
{
    if (!bytes || length == 0)
        return 0;
    const unsigned long hash = ElfHash(std::span<const unsigned char>(bytes, length)) ^ Crc32::GetCrc(bytes, length);
    // The two hashes can cancel each other out; 1 then keeps 0 free for input without bytes.
    return hash != 0 ? hash : 1;
}

unsigned long Hash32::GetHash32(const ByteBuffer& bytes)
{
    return GetHash32(bytes.data(), static_cast<unsigned long>(bytes.size()));
}

unsigned long Hash32::GetHash32(const CVString& text)
{
    return GetHash32(reinterpret_cast<const unsigned char*>(text.GetLpcwstr()), text.GetLength() * sizeof(wchar_t));
}

unsigned long Hash32::GetHash32(const DEVMODEW* deviceMode)
{
    if (!deviceMode)
        return 0;
    return GetHash32(reinterpret_cast<const unsigned char*>(deviceMode),
                     deviceMode->dmSize + deviceMode->dmDriverExtra);
}

unsigned long Hash32::AddToHash32(unsigned long running, const unsigned char* bytes, unsigned long length)
{
    const unsigned long sum = running + GetHash32(bytes, length);
    // A sum that wraps to 0, such as 0xFFFFFFFF + 1, becomes MAXDWORD. With a running hash of 0, a
    // zero sum means that there were no bytes.
    return sum == 0 && running != 0 ? MAXDWORD : sum;
}

unsigned short Hash32::Hash16FromHash32(unsigned long hash)
{
    // For example, 0x12345678 gives 0x1234 + 0x5678 = 0x68AC.
    return static_cast<unsigned short>(HIWORD(hash) + LOWORD(hash));
}

unsigned short Hash32::GetHash16(const unsigned char* bytes, unsigned long length)
{
    return Hash16FromHash32(GetHash32(bytes, length));
}

// The expected values were made with Python, the CRCs by its zlib.

#include "support/Test.h"
#include "utilities/utilitiesdll/crypto/Checksum.h"
#include "utilities/utilitiesdll/crypto/Crc32.h"
#include "utilities/utilitiesdll/crypto/Hash32.h"

#include <algorithm>
#include <cstdint>
#include <numeric>
#include <random>
#include <vector>
#include <zlib.h>

namespace
{

TEST(Checksums, EqualIndependentOnesAroundEveryBlockSize)
{
    ByteBuffer bytes;
    for (unsigned int index = 0; index < 300'000; ++index)
        bytes.appendByte(static_cast<unsigned char>(index * 131 + index / 251 + 200));

    const struct
    {
        unsigned long length, crc, hash;
        unsigned short checksum;
    } cases[] = {{0, 0x00000000, 0x00000000, 0xFFFF},     {1, 0x47BDA50F, 0x47BDA5C7, 0xFF36},
                 {15, 0x046891E4, 0x02909336, 0x6E06},    {16, 0x550E24CE, 0x5A8E093B, 0xF904},
                 {17, 0x1DED7430, 0x15EF9488, 0xF80B},    {47, 0x01240950, 0x04A86752, 0x498C},
                 {300000, 0x65EFA764, 0x65B6EC24, 0xDDB1}};
    for (const auto& [length, crc, hash, checksum] : cases)
    {
        EXPECT_EQ(Crc32::GetCrc(bytes.data(), length), crc) << length;
        EXPECT_EQ(Hash32::GetHash32(bytes.data(), length), hash) << length;
        EXPECT_EQ(Checksum::GetChecksum(bytes.data(), length), checksum) << length;
    }
    EXPECT_EQ(Checksum::GetChecksum(Hex("FF FF").data(), 2), 0xFFFD);
}

TEST(Crc32, TakesTheStartingRegisterAsItIs)
{
    const ByteBuffer digits = Bytes("123456789");
    EXPECT_EQ(Crc32::GetCrc(Bytes("abc").data(), 3, 0), 0x359A672Fu);
    EXPECT_EQ(Crc32::GetCrc(&digits[4], 5, ~Crc32::GetCrc(digits.data(), 4)), 0xCBF43926u);
}

// zlib takes and gives complemented registers.
unsigned long ZlibCrc(const unsigned char* bytes, unsigned long length, unsigned long startingRegister)
{
    return ::crc32(~startingRegister, bytes, length);
}

// A call shorter than one folding step of 64 bytes has nothing to fold, so it takes the tables on any processor; the
// register form chains such calls over any length.
unsigned long CrcByTablesAlone(const unsigned char* bytes, unsigned long length, unsigned long startingRegister)
{
    constexpr unsigned long kulLongestPiece = 63;
    unsigned long crc = ~startingRegister;
    for (unsigned long done = 0; done < length;)
    {
        const unsigned long piece = std::min(kulLongestPiece, length - done);
        crc = Crc32::GetCrc(bytes + done, piece, ~crc);
        done += piece;
    }
    return crc;
}

struct CrcCase
{
    const unsigned char* start;
    unsigned long length;
    unsigned long startingRegister;
};

constexpr size_t kuAlignments = 16;

std::ostream& operator<<(std::ostream& out, const CrcCase& crcCase)
{
    return out << crcCase.length << " bytes from " << reinterpret_cast<uintptr_t>(crcCase.start) % kuAlignments
               << " past a multiple of 16, register " << std::hex << crcCase.startingRegister;
}

// Every length up to 4 KB and a step, which passes each size at which folding changes, and a long one; each from
// every alignment within 16 bytes, and from several registers: the standard one, none, one of no pattern, and an
// earlier result passed on unchanged, as the data cache chains its CRCs. Stops at the first failure.
template <class Check>
void ForEachCrcCase(Check check)
{
    constexpr unsigned long kulEveryLengthTo = 4096 + 64;
    constexpr unsigned long kulLongLength = (1 << 20) + 63;
    static const std::vector<unsigned char> s_vBytes = [] {
        std::vector<unsigned char> bytes(kulLongLength + kuAlignments);
        std::ranges::generate(bytes, std::mt19937());
        return bytes;
    }();
    std::vector<unsigned long> lengths(kulEveryLengthTo + 1);
    std::iota(lengths.begin(), lengths.end(), 0);
    lengths.push_back(kulLongLength);

    const unsigned long registers[] = {0xFFFFFFFF, 0, 0x5EED1234, Crc32::GetCrc(Bytes("key").data(), 3)};
    for (const unsigned long startingRegister : registers)
    {
        for (size_t offset = 0; offset < kuAlignments; ++offset)
        {
            for (const unsigned long length : lengths)
            {
                check(CrcCase{s_vBytes.data() + offset, length, startingRegister});
                if (::testing::Test::HasFailure())
                    return;
            }
        }
    }
}

TEST(Crc32, TablesAloneGiveZlibsCrcs)
{
    ForEachCrcCase([](const CrcCase& crcCase) {
        const auto& [start, length, startingRegister] = crcCase;
        EXPECT_EQ(CrcByTablesAlone(start, length, startingRegister), ZlibCrc(start, length, startingRegister))
            << crcCase;
    });
}

// Where the processor can fold, every call from one step on folds.
TEST(Crc32, WholeCallsGiveWhatTheTablesAloneGive)
{
    ForEachCrcCase([](const CrcCase& crcCase) {
        const auto& [start, length, startingRegister] = crcCase;
        EXPECT_EQ(Crc32::GetCrc(start, length, startingRegister), CrcByTablesAlone(start, length, startingRegister))
            << crcCase;
    });
}

TEST(Hash32, HashesTheBytesOfEachKindOfInput)
{
    EXPECT_EQ(Hash32::GetHash32(Bytes("abc")), 0x35242641u);
    EXPECT_EQ(Hash32::GetHash32(CVString(L"abc")), 0xAB835C80u);
    EXPECT_EQ(Hash32::GetHash16(Bytes("abc").data(), 3), 0x5B65);
    EXPECT_EQ(Hash32::Hash16FromHash32(0xFFFF0001), 0);

    const DEVMODEW modes[2] = {{.dmSize = sizeof(DEVMODEW), .dmDriverExtra = 5}, {L"private"}};
    EXPECT_EQ(Hash32::GetHash32(modes), Hash32::GetHash32(reinterpret_cast<const BYTE*>(modes), sizeof(DEVMODEW) + 5));
}

TEST(Hash32, IsZeroOnlyForNothing)
{
    EXPECT_EQ(Hash32::GetHash32(nullptr, 5), 0u);
    EXPECT_EQ(Hash32::GetHash32(static_cast<DEVMODEW*>(nullptr)), 0u);
    EXPECT_EQ(Hash32::GetHash32(Hex("0062D0C97F")), 1u) << "the two hashes of these bytes are equal";

    const ByteBuffer abc = Bytes("abc");
    EXPECT_EQ(Hash32::AddToHash32(0, abc.data(), 0), 0u);
    EXPECT_EQ(Hash32::AddToHash32(1, abc.data(), 3), 0x35242642u);
    EXPECT_EQ(Hash32::AddToHash32(0 - 0x35242641u, abc.data(), 3), 0xFFFFFFFFu);
}

} // namespace

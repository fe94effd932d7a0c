/*
 * Checks that a buffer's stored state, a cabinet with a footer behind it, gives back the bytes
 * that went in, and that older zlib states are converted to this form. Small helpers build
 * cabinets, footers and states; later tests lay cabinets out byte by byte, sign them again and
 * count what is read or passed on to the system. Reading a faulty state through Restored or
 * UncompressBuffer throws, while TryToUncompressStateData returns false and leaves its argument as
 * it was. System functions are swapped for the length of a scope, to count calls or make them
 * fail.
 */
#include "utilities/compression/CabCompressedBuffer.h"

#include "support/Cabinets.h"
#include "support/ChildProcess.h"
#include "support/ImportSwap.h"
#include "support/Sweep.h"
#include "support/Test.h"
#include "utilities/compression/CabBufferAsFile.h"
#include "utilities/compression/CabDecompressionContext.h"
#include "utilities/debuggingandexceptions/Exceptions.h"

#include <climits>
#include <fci.h>
#include <fdi.h>
#include <functional>
#include <optional>
#include <random>
#include <thread>
#include <zlib.h>

namespace
{

// Python's zlib.compress of OldSettings(), of 32767 and 32768 times "a", and of nothing.
const ByteBuffer koZlibSettings = Hex("78dacbcf4951284e2d29c9cc4b2fd651c81fe541790045286631");
const ByteBuffer koZlib32767 =
    Hex("78daedc18100000000c320d6f94b1ce45501000000000000000000000000000000000000000000000000"
        "000000000000c0bd0129418270");
// One byte past koZlib32767, and that byte decides: a recorded size of 00007FFF is converted,
// 00008000 is refused.
const ByteBuffer koZlib32768 =
    Hex("78daedc181000000008020d6fd2516a90a00000000000000000000000000000000000000000000000000"
        "00000000000018ac1282d1");
const ByteBuffer koZlibNothing = Hex("78da030000000001");

ByteBuffer OldSettings()
{
    ByteBuffer bytes;
    for (int index = 0; index < 20; ++index)
        bytes.append(Bytes("old settings, "));
    return bytes;
}

ByteBuffer Noise(size_t size, unsigned int seed = 1)
{
    // The standard fixes this generator's sequence, so one seed gives the same bytes in every run,
    // and a test can call Noise again instead of keeping a copy.
    std::minstd_rand next(seed);
    ByteBuffer bytes;
    bytes.resize(size);
    std::ranges::generate(bytes, [&] { return 'a' + next() % 16; });
    return bytes;
}

// The fields are big-endian. COM5 takes a kind byte, 01 for zlib data or 02 for a cabinet, then a
// 4-byte number that the caller gave (-1 is FFFFFFFF) and the 4-byte plain size. COM4 lacks the
// kind, and COMP lacks the number as well. With the signature that makes footers of 13, 12 and 8
// bytes.
ByteBuffer Footed(ByteBuffer data, std::string_view fields, std::string_view signature = "COM5")
{
    return data.append(Hex(fields)).append(Bytes(signature));
}

ByteBuffer Tail(const ByteBuffer& bytes, int count)
{
    return {bytes.end() - count, bytes.end()};
}

ByteBuffer CabinetOf(const ByteBuffer& plain)
{
    ByteBuffer cabinet;
    CabCompressedBuffer::CompressBuffer(plain.data(), plain.size(), cabinet, -1);
    return cabinet;
}

ByteBuffer StateOf(const ByteBuffer& plain)
{
    return CabCompressedBuffer::CreateWithUncompressedData(plain, -1)->GetCompressedBufferState();
}

ByteBuffer Restored(const ByteBuffer& state)
{
    ByteBuffer plain = Bytes("left over");
    CabCompressedBuffer::CreateWithBufferState(state)->GetOriginalData(plain);
    return plain;
}

void ExpectLeftAlone(const ByteBuffer& state)
{
    ByteBuffer data = state;
    EXPECT_FALSE(CabCompressedBuffer::TryToUncompressStateData(data));
    EXPECT_EQ(data, state);
}

} // namespace

CHILD_ROUTINE(StoreFile)
{
    WriteBytes(arguments[1], StateOf(ReadBytes(arguments[0])));
}

TEST(CabCompressedBuffer, AnEmptyBufferIsOnlyAFooter)
{
    const ByteBuffer footer = Footed({}, "02 FFFFFFFF 00000000");
    EXPECT_EQ(CabCompressedBuffer().GetCompressedBufferState(), footer);
    EXPECT_EQ(Restored(footer), ByteBuffer());

    const auto buffer = CabCompressedBuffer::CreateWithUncompressedData(Noise(300), -1);
    // Compression cannot start from here on, so storing nothing has to get by without it. The
    // number -1 survives the change of contents.
    const auto unused = SWAP_IMPORT(FCICreate, [](auto...) { return nullptr; });
    buffer->Store(ByteBuffer());
    EXPECT_EQ(buffer->GetCompressedBufferState(), footer);
}

TEST(CabCompressedBuffer, TheStateIsOneCabinetAndOneBigEndianFooter)
{
    const auto buffer = CabCompressedBuffer::CreateWithUncompressedData(Noise(5000), 0x01020304);
    const auto clone = buffer->Clone();
    buffer->Store(Noise(300));

    ByteBuffer cabinet;
    buffer->GetCompressedData(cabinet);
    EXPECT_EQ(cabinet, CabinetOf(Noise(300)));
    EXPECT_EQ(ByteBuffer(buffer->GetCompressedBufferStateLpbyte(), buffer->GetCompressedBufferStateDword()),
              Footed(cabinet, "02 01020304 0000012C"));
    // Offset 26 lies in the 36-byte cabinet header, where flags of 0 say that no other cabinet
    // belongs to this one. The 8-byte folder entry follows at 36 with its compression type at 42,
    // then the file entry at 44, whose name starts 16 bytes on at 60.
    EXPECT_EQ(ByteBuffer(&cabinet[26], 8), Hex("0100 0100 0000 3930")) << "folders, files, flags, set";
    EXPECT_EQ(ByteBuffer(&cabinet[42], 2), Hex("0100")) << "MSZIP";
    EXPECT_STREQ(reinterpret_cast<const char*>(&cabinet[60]), "//Uncompressed-Data//");

    EXPECT_EQ(Restored(clone->GetCompressedBufferState()), Noise(5000));
    // A bare cabinet has no footer, so the size of 300 must be worked out from the cabinet itself,
    // and the number falls back to -1.
    EXPECT_EQ(CabCompressedBuffer::CreateWithCompressedData(cabinet)->GetCompressedBufferState(), StateOf(Noise(300)));
}

TEST(CabCompressedBuffer, RoundTripsOnEightThreadsWithoutAFile)
{
    std::atomic<int> opened = 0;
    const auto noFiles = SwapImport("_open", std::type_identity<int (*)()>(), [&] { return ++opened, -1; });
    std::vector<std::jthread> threads;
    for (unsigned int seed = 1; seed <= 8; ++seed)
    {
        threads.emplace_back([seed] {
            for (const size_t size : {1, 32768, 32769, 100'000})
            {
                const ByteBuffer plain = Noise(size, seed);
                ByteBuffer data = StateOf(plain);
                EXPECT_TRUE(CabCompressedBuffer::TryToUncompressStateData(data) && data == plain) << size;
            }
        });
    }
    threads.clear();
    EXPECT_EQ(opened, 0);
}

TEST(CabCompressedBuffer, TheOutputHoldsExactlyTheResult)
{
    const ByteBuffer plain = Bytes("short");
    ByteBuffer out = Noise(1000);
    // The buffer starts with 1000 bytes, far more than the result, so bytes left behind would
    // show. The 7 has no effect on the cabinet, as CabinetOf passes -1 and gets the same one.
    CabCompressedBuffer::CompressBuffer(plain.data(), plain.size(), out, 7);
    EXPECT_EQ(out, CabinetOf(plain));
    EXPECT_EQ(ByteBuffer(&out[8], 4).getAsIntValue(), std::ssize(out));

    // Input and output are one buffer here, so the input must not be overwritten before it has
    // been read to its end.
    CabCompressedBuffer::UncompressBuffer(out, out);
    EXPECT_EQ(out, plain);

    for (const ByteBuffer& noCabinet : {ByteBuffer(), Hex(std::string(40, '0'))})
        EXPECT_THROW(CabCompressedBuffer::UncompressBuffer(noCabinet, out), ExceptionCompression);
    EXPECT_EQ(out, plain);
}

TEST(CabCompressedBuffer, AFailedStoreKeepsTheEarlierState)
{
    const auto buffer = CabCompressedBuffer::CreateWithUncompressedData(Noise(300), -1);
    {
        // This swap must end before StateOf is called below, since that compresses too.
        const auto failing = SWAP_IMPORT(FCIFlushCabinet, [](auto...) { return FALSE; });
        const auto thrown = Thrown<ExceptionCompression>([&] { buffer->Store(Noise(20)); });
        ASSERT_TRUE(thrown);
        EXPECT_EQ(thrown->GetExceptionLocationFunctionName(), L"CabCompressionContext::FlushCabinet");
    }
    EXPECT_EQ(buffer->GetOriginalDataSize(), 300u);
    EXPECT_EQ(buffer->GetCompressedBufferState(), StateOf(Noise(300)));
}

// Not expanding too: Wine's decompressor does not check its own allocations.
TEST(CabCompressedBuffer, ALackOfMemoryWhileCompressingGivesAnExceptionOrTheRightState)
{
    const ByteBuffer plain = Noise(300);
    const ByteBuffer state = StateOf(plain);
    // Fails the first allocation, then the second, and so on. If a whole run makes 10, the run
    // with failing at 11 has no failure; the + 1 in the condition lets that run happen, and 12
    // ends the loop.
    for (size_t failing = 1, made = 1; failing <= made + 1; ++failing)
    {
        const Allocations allocations(failing);
        try
        {
            EXPECT_EQ(StateOf(plain), state) << failing;
        }
        catch (const std::exception&)
        {
        }
        made = allocations.Count();
    }
    EXPECT_EQ(Restored(StateOf(plain)), plain);
}

TEST(CabCompressedBuffer, RefusesABadFooter)
{
    // 7 bytes cannot hold the 8 of a COMP footer, 10 and 12 cannot hold the 13 of COM5, and 11
    // cannot hold the 12 of COM4. The last one is long enough but has an unknown signature.
    for (const char* state : {"", "123COMP", "123456COM5", "12345678COM5", "1234567COM4", "1234567890123COM6"})
    {
        EXPECT_THROW(CabCompressedBuffer::CreateWithBufferState(Bytes(state)),
                     ExceptionMissingOrBadCompressedBufferFooter)
            << state;
        ExpectLeftAlone(Bytes(state));
    }
}

TEST(CabCompressedBuffer, NeverTakesTheFootersWordForTheSize)
{
    const ByteBuffer plain = Noise(300);
    const ByteBuffer cabinet = CabinetOf(plain);
    ByteBuffer otherName = cabinet;
    // Offset 62 is the U of the name //Uncompressed-Data//. The name is not covered by the
    // checksums of the blocks, so the cabinet stays sound, yet its file is no longer taken for the
    // data.
    otherName[62] = 'X';

    const Allocations allocations;
    // The cabinet holds 300 bytes, or 12C. A footer that says 301 or 7FFFFFFF still yields them
    // through GetOriginalData, while TryToUncompressStateData wants the exact size and declines.
    // 8000012C is negative as a signed number and yields nothing. A footer that says less, such as
    // 12B, makes GetOriginalData throw.
    const std::pair<ByteBuffer, ByteBuffer> overstated[] = {
        {Footed(cabinet, "02 FFFFFFFF 0000012D"), plain}, {Footed(cabinet, "02 FFFFFFFF 7FFFFFFF"), plain},
        {Footed(cabinet, "02 FFFFFFFF 8000012C"), {}},    {Footed(otherName, "02 FFFFFFFF 0000012C"), {}},
        {Footed({}, "02 FFFFFFFF 7FFFFFFF"), {}},
    };
    for (const auto& [state, yielded] : overstated)
    {
        EXPECT_EQ(Restored(state), yielded);
        ExpectLeftAlone(state);
    }
    for (const char* understated : {"02 FFFFFFFF 0000012B", "02 FFFFFFFF 00000000"})
    {
        EXPECT_THROW(Restored(Footed(cabinet, understated)), ExceptionCompression);
        ExpectLeftAlone(Footed(cabinet, understated));
    }
    EXPECT_LT(allocations.Largest(), 1'000'000u);
}

TEST(CabCompressedBuffer, StopsExpandingOncePastTheRecordedSize)
{
    ByteBuffer zeros;
    zeros.resize(5'000'000);
    // The zeros pack into very little, and the footer admits to 32768 of the 5,000,000. The limit
    // of a million bytes per allocation shows that expanding ends soon after the recorded size is
    // passed, not after the whole has been written.
    const auto bomb = CabCompressedBuffer::CreateWithBufferState(Footed(CabinetOf(zeros), "02 FFFFFFFF 00008000"));

    const Allocations allocations;
    ByteBuffer out;
    EXPECT_FALSE(bomb->GetOriginalDataOfRecordedSize(out));
    EXPECT_THROW(bomb->GetOriginalData(out), ExceptionCompression);
    EXPECT_LT(allocations.Largest(), 1'000'000u);
}

TEST(CabCompressedBuffer, ADamagedStateIsRefusedOrGivesTheRightBytes)
{
    const ByteBuffer plain = OldSettings();
    for (const ByteBuffer& sound :
         {StateOf(plain), Footed(koZlibSettings, "01 00000009 00000118"),
          Footed(koZlibSettings, "00000006 00000118", "COM4"), Footed(koZlibSettings, "00000118", "COMP")})
    {
        Sweep(sound, [&](const ByteBuffer& state) {
            ByteBuffer data = state;
            const bool restored = CabCompressedBuffer::TryToUncompressStateData(data);
            if (!restored)
            {
                EXPECT_EQ(data, state);
            }
            // An empty state, or a cabinet whose one file has another name, holds nothing.
            else if (!data.empty() && data != plain)
            {
                EXPECT_EQ(SoundCabinetContent(CabinetOfState(state)), data) << testing::PrintToString(state);
            }
            // Comes last because it may throw, which would skip the checks above.
            Restored(state);
        });
    }
}

TEST(CabCompressedBuffer, ADamagedCabinetIsRefusedOrGivesTheRightBytes)
{
    // Two blocks.
    ByteBuffer plain;
    // 117 copies make 32760 bytes, still within one block, so the loop adds one more and ends at
    // 33040, with 272 bytes in the second block.
    while (plain.size() <= 0x8000)
        plain.append(OldSettings());
    Sweep(CabinetOf(plain), [&](const ByteBuffer& cabinet) {
        ByteBuffer out = Bytes("left over");
        try
        {
            CabCompressedBuffer::UncompressBuffer(cabinet, out);
        }
        catch (const VorlaException&)
        {
            EXPECT_EQ(out, Bytes("left over"));
            throw;
        }
        EXPECT_TRUE(EveryBlockHasAChecksum(cabinet)) << testing::PrintToString(cabinet);
        if (!out.empty() && out != plain)
        {
            EXPECT_EQ(SoundCabinetContent(cabinet), out) << testing::PrintToString(cabinet);
        }
        EXPECT_EQ(CabCompressedBuffer::CreateWithCompressedData(cabinet)->GetCompressedBufferState(), StateOf(out));
    });
}

TEST(CabCompressedBuffer, ConvertsZlibStatesOfEveryAge)
{
    const struct
    {
        ByteBuffer state;
        ByteBuffer plain;
        const char* footer;
    } cases[] = {
        {Footed(koZlibSettings, "01 00000009 00000118"), OldSettings(), "02 00000009 00000118"},
        {Footed(koZlibSettings, "00000006 00000118", "COM4"), OldSettings(), "02 00000006 00000118"},
        {Footed(koZlibSettings, "00000118", "COMP"), OldSettings(), "02 FFFFFFFF 00000118"},
        {Footed(koZlib32767, "00007FFF", "COMP"), Bytes(std::string(32767, 'a')), "02 FFFFFFFF 00007FFF"},
        {Footed(koZlibNothing, "00000000", "COMP"), {}, "02 FFFFFFFF 00000000"},
        {Footed({}, "00000006 00000000", "COM4"), {}, "02 00000006 00000000"},
    };
    for (const auto& [state, plain, footer] : cases)
    {
        // Conversion happens while the state is taken in. The number carries over, 9 and 6 here,
        // and becomes FFFFFFFF for COMP, which has none. A zlib stream of no bytes ends as a bare
        // footer, like a buffer that was empty from the start.
        const ByteBuffer converted = CabCompressedBuffer::CreateWithBufferState(state)->GetCompressedBufferState();
        EXPECT_EQ(converted, Footed(plain.empty() ? ByteBuffer() : CabinetOf(plain), footer));
        ByteBuffer data = state;
        EXPECT_TRUE(CabCompressedBuffer::TryToUncompressStateData(data) && data == plain) << footer;
    }
}

TEST(CabCompressedBuffer, RefusesWhatItCannotConvert)
{
    ByteBuffer wrongLiteral = koZlibSettings;
    wrongLiteral[3] ^= 0x01;
    ByteBuffer wrongChecksum = koZlibSettings;
    wrongChecksum.back() ^= 0x01;

    // The settings are 280 bytes, or 118, so 119 and 0 are wrong sizes for a sound stream, and
    // FFFF0118 is negative as a signed number. Kind 03 is neither zlib data nor a cabinet.
    for (const ByteBuffer& state : {
             Footed(koZlib32768, "00000006 00008000", "COM4"),
             Footed(koZlibSettings, "03 00000006 00000118"),
             Footed(koZlibSettings, "FFFF0118", "COMP"),
             Footed(koZlibSettings, "00000119", "COMP"),
             Footed(koZlibSettings, "00000000", "COMP"),
             Footed(wrongLiteral, "00000118", "COMP"),
             Footed(wrongChecksum, "00000118", "COMP"),
             Footed(Hex("78"), "00000001", "COMP"),
             Footed(Noise(0x10000), "00000118", "COMP"),
         })
    {
        SCOPED_TRACE(testing::PrintToString(Tail(state, 9)));
        EXPECT_THROW(CabCompressedBuffer::CreateWithBufferState(state), ExceptionIncompatibleCompressionFormat);
        ExpectLeftAlone(state);
    }
}

TEST(CabCompressedBuffer, ShowsTheSystemNoZlibStreamThatZlibRefuses)
{
    std::atomic<int> shown = 0;
    const auto unused = SWAP_IMPORT(FDICreate, [&](auto...) { return ++shown, HFDI(); });
    // Six bytes of no zlib stream that the system's decompressor, once shown them, crashed on.
    const ByteBuffer crashed = Footed(Hex("7E0465000000"), "00000090", "COMP");
    ExpectLeftAlone(crashed);
    EXPECT_THROW(Restored(crashed), ExceptionIncompatibleCompressionFormat);

    // Zlib restores a sound stream too, and the system only compresses it again.
    const auto converted = CabCompressedBuffer::CreateWithBufferState(Footed(koZlibSettings, "00000118", "COMP"));
    EXPECT_EQ(shown, 0);
    EXPECT_EQ(converted->GetCompressedBufferState(), StateOf(OldSettings()));
}

namespace
{

// The checksum of the cabinet format: the data's words, then its sizes, folded together with exclusive or. Written
// into the block that begins at that place, as a forger would to keep it right.
void SignBlock(ByteBuffer& bytes, size_t block)
{
    // A block starts with a 4-byte checksum, the 2-byte packed size and the 2-byte plain size, and
    // its data follows at offset 8. The size is read as signed and made unsigned, so that lengths
    // from 8000 on do not turn negative.
    const size_t size = static_cast<unsigned short>(ByteBuffer(&bytes[block + 4], 2).getAsShortValue());
    unsigned long sum = 0;
    const auto fold = [&](const unsigned char* data, size_t count) {
        size_t index = 0;
        for (; index + 4 <= count; index += 4)
            sum ^= data[index] | data[index + 1] << 8 | data[index + 2] << 16 | (0UL + data[index + 3]) << 24;
        // Up to three bytes are left over, and they are joined with the first one highest, unlike
        // the little-endian words above: 01 02 03 gives 010203.
        unsigned long tail = 0;
        for (; index < count; ++index)
            tail = tail << 8 | data[index];
        sum ^= tail;
    };
    fold(&bytes[block + 8], size);
    fold(&bytes[block + 4], 4);
    for (int shift = 0; shift < 32; shift += 8)
        bytes[block + shift / 8] = static_cast<unsigned char>(sum >> shift);
}

// The places of a cabinet that CompressBuffer wrote.
struct OneFileCabinet
{
    // The cabinet header takes 36 bytes and the single folder entry 8, so the file entry begins at
    // 44; the offsets follow from that. They hold for a cabinet without a reserved area or a link
    // to another cabinet.
    static constexpr size_t kuSize = 8;
    static constexpr size_t kuFlags = 30;
    static constexpr size_t kuFirstBlock = 36;
    static constexpr size_t kuBlockCount = 40;
    static constexpr size_t kuCompression = 42;
    static constexpr size_t kuFileSize = 44;
    static constexpr size_t kuFileFolder = 52;

    explicit OneFileCabinet(const ByteBuffer& plain) : bytes(CabinetOf(plain)) {}

    size_t Block() const { return static_cast<size_t>(ByteBuffer(&bytes[kuFirstBlock], 4).getAsIntValue()); }
    unsigned char* BlockData() { return &bytes[Block() + 8]; }
    void Set(size_t offset, std::string_view littleEndian)
    {
        const ByteBuffer value = Hex(littleEndian);
        std::ranges::copy(value, bytes.begin() + static_cast<long>(offset));
    }

    void Sign() { SignBlock(bytes, Block()); }

    ByteBuffer bytes;
};

} // namespace

TEST(CabCompressedBuffer, ShowsTheSystemOnlyASoundCabinet)
{
    const ByteBuffer plain = Noise(40'000);
    std::atomic<int> shown = 0;
    // Turning every cabinet down makes each call throw, sound or not, so the count is what tells
    // them apart: 1 when the checks made beforehand let the cabinet through to the system, 0 when
    // they stopped it.
    const auto unused = SWAP_IMPORT(FDIIsCabinet, [&](auto...) { return ++shown, FALSE; });
    const auto ShownToTheSystem = [&](const ByteBuffer& cabinet) {
        shown = 0;
        ByteBuffer out;
        EXPECT_THROW(CabCompressedBuffer::UncompressBuffer(cabinet, out), ExceptionCompression);
        return shown.load();
    };
    OneFileCabinet sound(plain);
    sound.Sign();
    ASSERT_EQ(sound.bytes, CabinetOf(plain)) << "the test's checksum is the system's";
    EXPECT_EQ(ShownToTheSystem(sound.bytes), 1);

    const struct
    {
        const char* damage;
        std::function<void(OneFileCabinet&)> change;
        // With a fresh checksum, the named damage itself has to be noticed and not a checksum that
        // no longer fits. The first two cases are about the checksum, so signing again would undo
        // them.
        bool signedAgain;
    } cases[] = {
        {"no checksum", [](auto& cabinet) { cabinet.Set(cabinet.Block(), "00000000"); }, false},
        {"a changed byte", [](auto& cabinet) { cabinet.BlockData()[20] ^= 0x10; }, false},
        {"no deflate data", [](auto& cabinet) { cabinet.BlockData()[2] = 0x07; }, true},
        {"no signature", [](auto& cabinet) { cabinet.BlockData()[1] = 'L'; }, true},
        {"a block too large", [](auto& cabinet) { cabinet.Set(cabinet.Block() + 6, "0180"); }, true},
        {"blocks that are not there", [](auto& cabinet) { cabinet.Set(OneFileCabinet::kuBlockCount, "0300"); }, true},
        {"no compression", [](auto& cabinet) { cabinet.Set(OneFileCabinet::kuCompression, "0000"); }, true},
        {"another compression", [](auto& cabinet) { cabinet.Set(OneFileCabinet::kuCompression, "0312"); }, true},
        {"a reserved area", [](auto& cabinet) { cabinet.Set(OneFileCabinet::kuFlags, "0400"); }, true},
        {"a next cabinet", [](auto& cabinet) { cabinet.Set(OneFileCabinet::kuFlags, "0200"); }, true},
        {"more bytes than are there", [](auto& cabinet) { cabinet.Set(OneFileCabinet::kuSize, "FFFF0000"); }, true},
        {"a file larger than its folder", [](auto& cabinet) { cabinet.Set(OneFileCabinet::kuFileSize, "419C0000"); },
         true},
        {"a folder that is not there", [](auto& cabinet) { cabinet.Set(OneFileCabinet::kuFileFolder, "0100"); }, true},
        {"a later version", [](auto& cabinet) { cabinet.Set(25, "02"); }, true},
    };
    // The plain data is 40000 bytes, or 9C40, in two blocks. So a file size of 9C41 is one byte
    // more than the folder holds, a count of 3 blocks is one too many, and 8001 exceeds the 32768
    // bytes of a block. The 07 sets the deflate block type to 3, which the format reserves.
    for (const auto& [damage, change, signedAgain] : cases)
    {
        SCOPED_TRACE(damage);
        OneFileCabinet damaged(plain);
        change(damaged);
        if (signedAgain)
            damaged.Sign();
        EXPECT_EQ(ShownToTheSystem(damaged.bytes), 0);

        const ByteBuffer state = Footed(damaged.bytes, "02 FFFFFFFF 00009C40");
        ExpectLeftAlone(state);
        EXPECT_THROW(Restored(state), ExceptionCompression);
        EXPECT_EQ(shown, 0);
    }
}

namespace
{

// An in-memory cabinet that counts the bytes read from it.
class CountedCabinet : public CabBufferAsFile
{
public:
    explicit CountedCabinet(ByteBuffer& bytes) : CabBufferAsFile(L"//Compressed-Data//", bytes) {}

    int ReadCabFile(INT_PTR handle, void* buffer, unsigned int count, int* error) override
    {
        const int read = CabBufferAsFile::ReadCabFile(handle, buffer, count, error);
        // A failed read gives a negative number, which would turn into a huge count when added to
        // an unsigned one.
        m_uRead += std::max(read, 0);
        return read;
    }

    size_t Read() const { return m_uRead; }

private:
    size_t m_uRead = 0;
};

// What the check makes of a cabinet for a reader that takes that many plain bytes, whether it fits (none when it is
// refused as damage), and how many of its bytes were read meanwhile.
std::pair<std::optional<bool>, size_t> Checked(ByteBuffer cabinet, unsigned long long largestPlainSize)
{
    CountedCabinet file(cabinet);
    ByteBuffer plain;
    CabBufferAsFile target(L"//Uncompressed-Data//", plain);
    CabDecompressionContext context(file, target);
    context.OpenCabinetContext();
    try
    {
        // A braced list is evaluated from left to right, so Read is called after the check and
        // counts what the check has read.
        return {context.ValidateCabinet(largestPlainSize), file.Read()};
    }
    catch (const ExceptionCompression&)
    {
        return {std::nullopt, file.Read()};
    }
}

ByteBuffer Zeros(size_t size)
{
    ByteBuffer bytes;
    bytes.resize(size);
    return bytes;
}

} // namespace

TEST(CabCompressedBuffer, TakesDataBlocksOnlyAsTheCompressorLaysThemOut)
{
    // Each folder's file is written over the one before.
    ByteBuffer restored;
    CabCompressedBuffer::UncompressBuffer(CraftedCabinet(4, {{0, 2}, {2, 2}}), restored);
    EXPECT_EQ(restored, Zeros(0x10000)) << "a sound layout";

    const struct
    {
        const char* layout;
        size_t blocks;
        std::vector<CraftedFolder> folders;
    } cases[] = {
        {"shared", 4, std::vector<CraftedFolder>(64, {0, 4})},
        {"overlapping", 5, {{0, 3}, {2, 3}}},
        {"a gap between runs", 5, {{0, 2}, {3, 2}}},
        {"a gap before the first run", 3, {{1, 2}}},
        {"a block after the last run", 3, {{0, 2}}},
        {"out of order", 4, {{0, 1}, {3, 1}, {1, 2}}},
        {"beyond the end", 3, {{0, 2}, {2, 2}}},
    };
    // A folder is given as its first block and its number of blocks. The runs must follow one
    // another from block 0 to the last without a gap: {0, 3} and {2, 3} share block 2, and {2, 2}
    // in a cabinet of 3 wants a block 3 that is not there.
    for (const auto& [layout, blocks, folders] : cases)
    {
        SCOPED_TRACE(layout);
        const ByteBuffer cabinet = CraftedCabinet(blocks, folders);
        // With no limit on the plain size, the refusal has to come from the layout. If 64 folders
        // that share 4 blocks were checked one by one, the same blocks would be read again and
        // again and the count would pass the cabinet's size.
        const auto [fits, read] = Checked(cabinet, ULLONG_MAX);
        EXPECT_EQ(fits, std::nullopt);
        EXPECT_LE(read, cabinet.size()) << "no byte read twice";

        ByteBuffer out = Bytes("left over");
        EXPECT_THROW(CabCompressedBuffer::UncompressBuffer(cabinet, out), ExceptionCompression);
        EXPECT_EQ(out, Bytes("left over"));
    }
}

TEST(CabCompressedBuffer, RefusesMorePlainBytesThanTheReaderTakesBeforeExpandingAny)
{
    const ByteBuffer cabinet = CraftedCabinet(4, {{0, 4}});
    constexpr unsigned long kdwPlainSize = 4 * 0x8000;
    constexpr size_t kuBlockHeaderSize = 8;
    // Takes off the packed data of the 4 blocks but leaves their 8-byte headers, whose plain sizes
    // are enough to add up 4 times 32768, or 131072. With a limit one lower the count must be
    // exactly this, so no packed data was read before the answer.
    const size_t tablesAndBlockHeaders = cabinet.size() - 4 * (CraftedBlockSize() - kuBlockHeaderSize);
    EXPECT_EQ(Checked(cabinet, kdwPlainSize).first, true);
    EXPECT_EQ(Checked(cabinet, kdwPlainSize - 1), std::pair(std::optional(false), tablesAndBlockHeaders));

    ByteBuffer plain;
    EXPECT_TRUE(CabCompressedBuffer::CreateWithBufferState(Footed(cabinet, "02 FFFFFFFF 00020000"))
                    ->GetOriginalDataOfRecordedSize(plain));
    EXPECT_EQ(plain, Zeros(kdwPlainSize));

    const ByteBuffer understated = Footed(cabinet, "02 FFFFFFFF 0001FFFF");
    const auto buffer = CabCompressedBuffer::CreateWithBufferState(understated);
    EXPECT_FALSE(buffer->GetOriginalDataOfRecordedSize(plain));
    EXPECT_THROW(buffer->GetOriginalData(plain), ExceptionCompression);
    ExpectLeftAlone(understated);
}

namespace
{

// A block of raw deflate data that zlib made, with that history before it.
ByteBuffer Deflated(const unsigned char* data, size_t size, const ByteBuffer& history)
{
    z_stream stream{};
    ByteBuffer packed;
    // Twice the size and 64 bytes more leaves room even for data that does not shrink, so that a
    // single call with Z_FINISH reaches the end of the stream.
    packed.resize(2 * size + 64);
    // The negative -15 asks for raw deflate data, without zlib's header and checksum, and a window
    // of 32 KB. The dictionary has to be set after this call and before deflate.
    deflateInit2(&stream, Z_DEFAULT_COMPRESSION, Z_DEFLATED, -15, 8, Z_DEFAULT_STRATEGY);
    if (!history.empty())
        deflateSetDictionary(&stream, history.data(), static_cast<uInt>(history.size()));
    stream.next_in = const_cast<unsigned char*>(data);
    stream.avail_in = static_cast<uInt>(size);
    stream.next_out = packed.data();
    stream.avail_out = static_cast<uInt>(packed.size());
    EXPECT_EQ(deflate(&stream, Z_FINISH), Z_STREAM_END);
    packed.resize(stream.total_out);
    deflateEnd(&stream);
    return packed;
}

// The cabinet that a compressor which keeps its history from block to block writes: each block may refer back into
// the 32 KB that the blocks before it expanded to.
ByteBuffer CabinetWithHistory(const ByteBuffer& plain)
{
    constexpr size_t kuBlock = 32768;
    // The header's 36 bytes, the folder entry's 8, the file entry's 16 and the name's 21
    // characters with a closing null make 82, the offset of the first block.
    constexpr unsigned long kdwFirstBlock = 36 + 8 + 16 + 22;
    ByteBuffer blocks;
    std::vector<size_t> starts;
    for (size_t offset = 0; offset < plain.size(); offset += kuBlock)
    {
        const size_t size = std::min(kuBlock, plain.size() - offset);
        const ByteBuffer history(plain.data() + offset - std::min(offset, kuBlock), std::min(offset, kuBlock));
        ByteBuffer data = Bytes("CK").append(Deflated(plain.data() + offset, size, history));
        starts.push_back(kdwFirstBlock + blocks.size());
        AppendLittleEndian(AppendLittleEndian(AppendLittleEndian(blocks, 0, 4), data.size(), 2), size, 2).append(data);
    }

    ByteBuffer cabinet = Bytes("MSCF");
    AppendLittleEndian(cabinet, 0, 4);
    AppendLittleEndian(cabinet, kdwFirstBlock + blocks.size(), 4);
    AppendLittleEndian(cabinet, 0, 4);
    AppendLittleEndian(cabinet, 44, 4);
    AppendLittleEndian(cabinet, 0, 4);
    cabinet.append(Hex("0301 0100 0100 0000 0000 0000"));
    AppendLittleEndian(cabinet, kdwFirstBlock, 4);
    AppendLittleEndian(cabinet, starts.size(), 2);
    AppendLittleEndian(cabinet, 1, 2);
    AppendLittleEndian(cabinet, plain.size(), 4);
    cabinet.append(Hex("00000000 0000 6C22 BA59 0000")).append(Bytes("//Uncompressed-Data//")).appendByte(0);
    cabinet.append(blocks);
    // The blocks were written with a checksum of 0, and the starts count from the beginning of the
    // cabinet, so signing has to wait until the blocks are in place.
    for (const size_t start : starts)
        SignBlock(cabinet, start);
    return cabinet;
}

} // namespace

TEST(CabCompressedBuffer, FollowsTheHistoryOfAFolderFromBlockToBlock)
{
    // 32768, 20000 and 30000 bytes make 82768, which gives blocks of 32768, 32768 and 17232. The
    // second and third are packed with the 32768 bytes before them as history, so the decompressor
    // must keep its window from one block to the next.
    ByteBuffer plain = Noise(32768, 1);
    plain.append(ByteBuffer(plain.data() + 100, 20000)).append(Noise(30000, 2));
    const ByteBuffer cabinet = CabinetWithHistory(plain);
    ASSERT_LT(cabinet.size(), 52'000u) << "the second block refers back into the first";

    ByteBuffer restored;
    CabCompressedBuffer::UncompressBuffer(cabinet, restored);
    EXPECT_EQ(restored, plain);
}

/*
 * Checks the frame of eight bytes that SimpleFileWithCrc puts before a payload, and the compressed
 * payloads that SimpleFileWithCompression puts into the same frame. Both objects of the fixture
 * work on one path: the plain one can strip the frame from a compressed file, or wrap a damaged
 * state in a frame with a correct CRC, so that the compressed one meets the damage behind a valid
 * frame. Two child routines write and read single frames for a script outside this program.
 */
#include "support/Cabinets.h"
#include "support/ChildProcess.h"
#include "support/Files.h"
#include "support/Sweep.h"
#include "support/Test.h"
#include "utilities/compression/CabCompressedBuffer.h"
#include "utilities/debuggingandexceptions/Exceptions.h"
#include "utilities/utilitiesdll/storage/SimpleFileWithCompression.h"

namespace
{

class FramedFile : public testing::Test
{
protected:
    static ByteBuffer Read(SimpleFile& file, unsigned long limit = 0)
    {
        ByteBuffer bytes;
        file.ReadTheFile(bytes, limit);
        return bytes;
    }

    const TempFolder m_oFolder;
    const CVString m_csPath = m_oFolder / L"framed";
    SimpleFileWithCrc m_oPlain{m_csPath};
    SimpleFileWithCompression m_oCompressed{m_csPath};
};

// Any kind other than compressed gives the plain frame; a misspelt kind is not reported.
std::unique_ptr<SimpleFile> FramedAs(const CVString& kind, const CVString& path)
{
    if (kind == L"compressed")
        return std::make_unique<SimpleFileWithCompression>(path);
    return std::make_unique<SimpleFileWithCrc>(path);
}

} // namespace

// frames_test.py compares the frames with its own.
CHILD_ROUTINE(WriteFrame)
{
    FramedAs(arguments[0], arguments[2])->WriteTheFile(ReadBytes(arguments[1]));
}

// Takes the kind, the path of the frame and the file that receives the payload.
CHILD_ROUTINE(ReadFrame)
{
    ByteBuffer bytes;
    FramedAs(arguments[0], arguments[1])->ReadTheFile(bytes);
    WriteBytes(arguments[2], bytes);
}

TEST_F(FramedFile, TheLimitCountsOnlyThePayload)
{
    m_oPlain.WriteTheFile(Bytes("abc"));
    // Python: struct.pack("<II", zlib.crc32(b"abc"), 0) + b"abc"
    EXPECT_EQ(ReadBytes(m_csPath), Hex("C2412435 00000000 616263"));
    // Zero means no limit. The two large ones would wrap if the eight bytes of the frame were
    // added in 32 bits: 0xFFFFFFF9 plus 8 gives 1, and the file would look too large.
    for (const unsigned long limit : {0UL, 3UL, 0xFFFFFFF9UL, 0xFFFFFFFFUL})
        EXPECT_EQ(Read(m_oPlain, limit), Bytes("abc")) << limit;
    EXPECT_THROW(Read(m_oPlain, 2), ExceptionReadFile);
}

TEST_F(FramedFile, OnlyAPayloadThatItsCrcVouchesForIsRead)
{
    Sweep(Hex("C2412435 00000000 616263"), [&](const ByteBuffer& frame) {
        WriteBytes(m_csPath, frame);
        // A frame cut to fewer than eight bytes has no payload; the minimum keeps the start of the
        // range from passing its end.
        const ByteBuffer payload(frame.begin() + std::min<long>(std::ssize(frame), 8), frame.end());
        // The payload is tested first, as only then does the frame surely have the four bytes
        // compared here. The second word is left out on purpose: damage there does not stop the
        // plain reader.
        if (!payload.empty() && ByteBuffer(&frame[0], 4) == StoredCrc32(payload))
            EXPECT_EQ(Read(m_oPlain), payload);
        else
            EXPECT_THROW(Read(m_oPlain), ExceptionReadFile);
    });
}

TEST_F(FramedFile, NothingCanBeReadBackOnlyWhenCompressed)
{
    // The CRC of no bytes is 0, so the frame is all zeros. Writing it works, but reading it back
    // is refused.
    m_oPlain.WriteTheFile({});
    EXPECT_EQ(ReadBytes(m_csPath), Hex("00000000 00000000"));
    EXPECT_THROW(Read(m_oPlain), ExceptionReadFile);

    m_oCompressed.WriteTheFile({});
    EXPECT_EQ(Read(m_oCompressed), ByteBuffer());
}

TEST_F(FramedFile, RangesAndReadOnlyFilesAreRefused)
{
    for (SimpleFile* file : std::initializer_list<SimpleFile*>{&m_oPlain, &m_oCompressed})
    {
        ByteBuffer bytes = Bytes("x");
        EXPECT_THROW(file->ReadFromTheFile(0, 0, 1, bytes), ExceptionReadFile);
        EXPECT_THROW(file->WriteToTheFile(0, 0, 1, bytes.data()), ExceptionWriteFile);
        EXPECT_FALSE(Exists(m_csPath));

        // Only a whole write creates the file. The deletion at the end of the loop, which does
        // honour the flag, clears the path so that the next object starts without a file.
        file->WriteTheFile(bytes);
        ::SetFileAttributesW(m_csPath, FILE_ATTRIBUTE_READONLY);
        EXPECT_THROW(file->WriteTheFile(bytes, SimpleFile::FAAE_CLEAR_READ_ONLY), ExceptionCreateFileForWriting);
        file->DeleteTheFile(SimpleFile::FAAE_CLEAR_READ_ONLY);
    }
}

TEST_F(FramedFile, ACompressedPayloadIsAStateWhoseSizeMustHold)
{
    const ByteBuffer plain = Bytes(std::string(300, 'a'));
    m_oCompressed.WriteTheFile(plain);
    // Reading through the plain object strips the frame but does not unpack, which leaves the
    // compressed state itself.
    ByteBuffer state = Read(m_oPlain);
    EXPECT_EQ(state, CabCompressedBuffer::CreateWithUncompressedData(plain)->GetCompressedBufferState());
    // The second word of the frame is 1 for a compressed payload and 0 for a plain one.
    EXPECT_EQ(ByteBuffer(ReadBytes(m_csPath).data() + 4, 4), Hex("01000000"));
    // The limit applies to the compressed state and not to the 300 bytes that come out of it.
    EXPECT_EQ(Read(m_oCompressed, state.size()), plain);
    EXPECT_THROW(Read(m_oCompressed, state.size() - 1), ExceptionReadFile);

    for (const int recorded : {299, 301})
    {
        // The state ends with a big-endian size and four letters, so the fifth byte from the end
        // is the low byte of the size. 300 is 0x012C; putting 0x2B or 0x2D there records 299 or
        // 301.
        state.end()[-5] = LOBYTE(recorded);
        m_oPlain.WriteTheFile(state);
        EXPECT_THROW(Read(m_oCompressed), ExceptionReadFile) << recorded;
    }
}

TEST_F(FramedFile, ADamagedCompressedPayloadIsRefusedOrGivesTheRightBytes)
{
    ByteBuffer plain;
    for (int count = 0; count < 10; ++count)
        plain.append(Bytes("framed and compressed, "));
    // Python: zlib.compress(plain), then the footer.
    const ByteBuffer zlibState =
        Hex("789c4b2b4acc4d4d5148cc4b5148cecf2d284a2d2e4e4dd151481b5ec200f91853df 000000e6").append(Bytes("COMP"));
    // Two sound states of the same 230 bytes, one with a cabinet and one with a zlib stream. The
    // size before COMP is 0xE6, which is 230.
    for (const ByteBuffer& sound :
         {CabCompressedBuffer::CreateWithUncompressedData(plain)->GetCompressedBufferState(), zlibState})
    {
        // Each damaged state gets a frame with a fresh CRC, so the check of the frame cannot catch
        // the damage first.
        Sweep(sound, [&](const ByteBuffer& state) {
            m_oPlain.WriteTheFile(state);
            const ByteBuffer read = Read(m_oCompressed);
            // An empty state, or a cabinet whose one file has another name, holds nothing.
            if (!read.empty() && read != plain)
            {
                // Other bytes than the original are acceptable only if an independent tool
                // extracts the same ones from the damaged cabinet. If that tool refuses the
                // cabinet, the optional is empty and the comparison fails.
                EXPECT_EQ(SoundCabinetContent(CabinetOfState(state)), read) << testing::PrintToString(state);
            }
        });
    }
}

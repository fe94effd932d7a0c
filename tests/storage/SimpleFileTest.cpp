/*
 * Checks how SimpleFile reads, replaces, patches and deletes a file, and above all what is left on
 * disk when a step fails. The fixture gives each test an empty temporary folder, one path in it
 * and an output buffer with known content. Conditions that are hard to bring about for real, such
 * as huge files, short writes and refused renames, come from SWAP_IMPORT, which puts a lambda in
 * place of a system call while its result is in scope. Whole writes must leave either the old or
 * the new version and no other file in the folder, whereas range writes change the file in place.
 */
#include "utilities/utilitiesdll/storage/SimpleFile.h"

#include "support/Files.h"
#include "support/ImportSwap.h"
#include "support/Test.h"
#include "utilities/debuggingandexceptions/Exceptions.h"
#include "utilities/utilitiesdll/win32/Unique.h"

#include <bit>
#include <climits>
#include <cstring>
#include <vector>
#include <winternl.h>

namespace
{

constexpr auto kRename = static_cast<FILE_INFORMATION_CLASS>(10);
constexpr auto kRenameWithFlags = static_cast<FILE_INFORMATION_CLASS>(65);
constexpr ULONG kulReplaceWithPosixSemantics = 0x3;
constexpr auto klAccessDenied = static_cast<NTSTATUS>(0xC0000022);
constexpr auto klNotImplemented = static_cast<NTSTATUS>(0xC0000002);

using SetInformation = decltype(&::NtSetInformationFile);

// Looks the function up by name in the loaded ntdll.dll and calls it by address, so the test needs
// no import of its own for it.
SetInformation RealSetInformation()
{
    return std::bit_cast<SetInformation>(::GetProcAddress(::GetModuleHandleW(L"ntdll.dll"), "NtSetInformationFile"));
}

// One rename that the library asked of the system.
struct Rename
{
    // The defaulted comparison below covers both members, so whole sequences of requests can be
    // compared with one EXPECT_EQ.
    FILE_INFORMATION_CLASS kind;
    ULONG flags;

    bool operator==(const Rename&) const = default;
};

class SimpleFileTest : public testing::Test
{
protected:
    // Opens the existing file for reading and keeps it open for as long as the returned handle
    // lives. The share mode decides what others may do meanwhile: an access that it leaves out is
    // refused to them.
    win32::UniqueHandle Hold(DWORD shareMode) const
    {
        return win32::UniqueHandle(
            ::CreateFileW(m_csPath, GENERIC_READ, shareMode, nullptr, OPEN_EXISTING, 0, nullptr));
    }

    // The order of these members matters: the path is built from the folder, and the file object
    // from the path.
    TempFolder m_oFolder;
    CVString m_csPath = m_oFolder / L"file.bin";
    SimpleFile m_oFile{m_csPath, SimpleFile::CEM_AS_STORED};
    // A known content, so that a failed read that touches the buffer shows.
    ByteBuffer m_oOut = Bytes("untouched");
};

TEST_F(SimpleFileTest, ReplacesAndReadsTheWholeFile)
{
    // Each content is shorter than the one before, so bytes left over from an earlier version
    // would show. The last one checks that an empty file can be written and read.
    for (const ByteBuffer& content : {Bytes("a longer content"), Bytes("short"), Bytes("")})
    {
        m_oFile.WriteTheFile(content);
        EXPECT_EQ(ReadBytes(m_csPath), content);
        m_oFile.ReadTheFile(m_oOut);
        EXPECT_EQ(m_oOut, content);
    }
}

TEST_F(SimpleFileTest, RefusesAMissingOrTooLargeFileWithoutTouchingTheOutput)
{
    EXPECT_THROW(m_oFile.ReadTheFile(m_oOut), ExceptionCreateFileForReading);
    WriteBytes(m_csPath, Bytes("12345"));
    // Five bytes against a limit of four are refused; the limit of five further down lets the same
    // file through, so the limit itself is still allowed.
    EXPECT_THROW(m_oFile.ReadTheFile(m_oOut, 4), ExceptionReadFile);
    {
        // Reports a high word of 1 and a low word of 5, which is 4 GB and 5 bytes. A reader that
        // looked at the low word alone would take the file for the five bytes that it really has.
        const auto over4GB = SWAP_IMPORT(GetFileSize, [](HANDLE, DWORD* high) { return *high = 1, 5; });
        EXPECT_THROW(m_oFile.ReadTheFile(m_oOut), ExceptionReadFile);
    }
    EXPECT_EQ(m_oOut, Bytes("untouched"));
    m_oFile.ReadTheFile(m_oOut, 5);
    EXPECT_EQ(m_oOut, Bytes("12345"));

    // Claims six bytes where the file has five, as if it had shrunk after its size was taken. The
    // short read must be an error and not a buffer with an unfilled tail.
    const auto shrunk = SWAP_IMPORT(GetFileSize, [](HANDLE, DWORD* high) { return *high = 0, 6; });
    EXPECT_THROW(m_oFile.ReadTheFile(m_oOut), ExceptionReadFile);
}

TEST_F(SimpleFileTest, DropsOneByteOrderMarkWhenAsked)
{
    // FFFE0000 begins with the two-byte mark FFFE, so the longer mark has to be tried first, or
    // two zero bytes would stay in the text. Only one mark goes, even when a second follows, and a
    // lone FF is not a mark.
    const std::pair<const char*, const char*> cases[] = {{"EFBBBF 41", "41"},   {"EFBBBF EFBBBF", "EFBBBF"},
                                                         {"FFFE0000 41", "41"}, {"0000FEFF 41", "41"},
                                                         {"FFFE 4100", "4100"}, {"FEFF", ""},
                                                         {"FF", "FF"},          {"", ""}};
    for (const auto& [stored, text] : cases)
    {
        WriteBytes(m_csPath, Hex(stored));
        SimpleFile(m_csPath, SimpleFile::CEM_DROP_BYTE_ORDER_MARK).ReadTheFile(m_oOut);
        EXPECT_EQ(m_oOut, Hex(text));
        // The object made with CEM_AS_STORED reads the same file with its mark.
        m_oFile.ReadTheFile(m_oOut);
        EXPECT_EQ(m_oOut, Hex(stored));
    }
}

TEST_F(SimpleFileTest, WritesAndReadsRanges)
{
    // The file grows to abcd and then to abcdef. An offset of -2 from the end of six bytes is
    // position 4, which gives abcdEf, and BC written at position 1 gives aBCdEf.
    m_oFile.WriteToTheEndOfFile(0, 0, 4, Bytes("abcd").data());
    m_oFile.WriteToTheEndOfFile(0, 0, 2, Bytes("ef").data());
    m_oFile.WriteToTheEndOfFile(0, -2, 1, Bytes("E").data());
    m_oFile.WriteToTheFile(0, 1, 2, Bytes("BC").data());
    // Seven bytes back from the end of a six-byte file lies before its start. This write and the
    // next must fail and leave the content as it is.
    EXPECT_THROW(m_oFile.WriteToTheEndOfFile(0, -7, 1, Bytes("x").data()), ExceptionWriteFile);
    EXPECT_THROW(m_oFile.WriteToTheFile(0, 0x80000000, 1, Bytes("x").data()), ExceptionWriteFile);
    EXPECT_EQ(ReadBytes(m_csPath), Bytes("aBCdEf"));

    // The first argument of a range read is its share mode. With 0 it allows no other reader, so
    // it cannot open the file while this handle reads it; with FILE_SHARE_READ it can.
    const win32::UniqueHandle reader = Hold(FILE_SHARE_READ);
    EXPECT_THROW(m_oFile.ReadFromTheFile(0, 2, 4, m_oOut), ExceptionCreateFileForReading);
    m_oFile.ReadFromTheFile(FILE_SHARE_READ, 2, 4, m_oOut);
    EXPECT_EQ(m_oOut, Bytes("CdEf"));

    // Watches the allocations from here on. A range that reaches beyond the file must be refused
    // before a buffer of the requested 100 MB is made, and not after. The first range ends at 7,
    // one past the six bytes.
    const Allocations allocations;
    EXPECT_THROW(m_oFile.ReadFromTheFile(FILE_SHARE_READ, 3, 4, m_oOut), ExceptionReadFile);
    EXPECT_THROW(m_oFile.ReadFromTheFile(FILE_SHARE_READ, 0, 100'000'000, m_oOut), ExceptionReadFile);
    EXPECT_LT(allocations.Largest(), 1'000'000u);
}

TEST_F(SimpleFileTest, AShortWriteLeavesAWholeFileAsItWasButKeepsAPatchedOne)
{
    WriteBytes(m_csPath, Bytes("old"));
    // Writes one byte whatever the caller asked for, yet reports success, so only the count of
    // written bytes tells that something is missing.
    const auto full = SWAP_IMPORT(WriteFile, [](HANDLE file, const void* bytes, DWORD, DWORD* written, OVERLAPPED*) {
        return ::WriteFile(file, bytes, 1, written, nullptr);
    });
    // The patch goes straight into the file, so its one written byte stays: old becomes Nld.
    EXPECT_THROW(m_oFile.WriteToTheFile(0, 0, 2, Bytes("NE").data()), ExceptionWriteFile);
    EXPECT_EQ(ReadBytes(m_csPath), Bytes("Nld"));
    // A whole write does not touch the existing file until the new content is complete, so the
    // failure leaves Nld, and the folder shows that no partial file stays behind.
    EXPECT_THROW(m_oFile.WriteTheFile(Bytes("new")), ExceptionWriteFile);
    EXPECT_EQ(ReadBytes(m_csPath), Bytes("Nld"));
    EXPECT_EQ(NamesIn(m_oFolder.Path()), std::vector<CVString>{L"file.bin"});
}

// The new version takes the name in one step, so a reader holds either version whole; a reader that keeps the old
// file from being deleted keeps it from being replaced.
TEST_F(SimpleFileTest, ReplacesAWholeFileOnlyWhereNoReaderHoldsItAgainstDeletion)
{
    WriteBytes(m_csPath, Bytes("old"));
    {
        // Shares reading and writing but not deletion, which is what blocks the replacement.
        const win32::UniqueHandle reader = Hold(FILE_SHARE_READ | FILE_SHARE_WRITE);
        EXPECT_THROW(m_oFile.WriteTheFile(Bytes("new")), ExceptionWriteFile);
        // The handle opened before the attempt must still give the old content.
        ByteBuffer held = Bytes("...");
        DWORD read = 0;
        ASSERT_TRUE(::ReadFile(reader.Get(), held.data(), 3, &read, nullptr));
        EXPECT_EQ(held, Bytes("old"));
    }
    EXPECT_EQ(ReadBytes(m_csPath), Bytes("old"));
    EXPECT_EQ(NamesIn(m_oFolder.Path()), std::vector<CVString>{L"file.bin"});
    m_oFile.WriteTheFile(Bytes("new"));
    EXPECT_EQ(ReadBytes(m_csPath), Bytes("new"));
    EXPECT_EQ(NamesIn(m_oFolder.Path()), std::vector<CVString>{L"file.bin"});
}

// A system that refuses to put the new version in place, as Wine does while anyone holds the old file, is asked again
// for a while; then the old version stays. The form with POSIX semantics, which lets readers that share deletion keep
// the old version open, comes first, and the older form stands in where a system lacks it.
TEST_F(SimpleFileTest, AsksAgainWhileTheReplacementIsRefused)
{
    WriteBytes(m_csPath, Bytes("old"));
    std::vector<Rename> asked;
    // Two refusals make three rounds. In each the newer form is not implemented and the older one
    // is tried: denied with 2 left, denied with 1 left, then let through, which gives the six
    // requests expected below.
    int refusals = 2;
    bool posix = false;
    const auto refusing = SWAP_IMPORT(NtSetInformationFile,
                                      [&](HANDLE file, IO_STATUS_BLOCK* status, void* information, ULONG length,
                                          FILE_INFORMATION_CLASS kind) -> NTSTATUS {
                                          ULONG flags = 0;
                                          std::memcpy(&flags, information, sizeof(flags));
                                          // The older form starts with a one-byte flag and the
                                          // newer with a full ULONG. For the older one only the
                                          // low byte counts, since the three bytes behind the flag
                                          // are padding and may hold anything.
                                          asked.push_back({kind, kind == kRename ? flags & 0xFF : flags});
                                          if (kind == kRenameWithFlags && !posix)
                                              return klNotImplemented;
                                          if (refusals-- > 0)
                                              return klAccessDenied;
                                          // The older form, asked to replace, does what the newer does for a file that
                                          // nobody holds.
                                          if (kind == kRenameWithFlags)
                                          {
                                              // Both forms have the same layout behind their first
                                              // word, so rewriting that word is enough to pass the
                                              // request on as the older kind.
                                              const ULONG replace = TRUE;
                                              std::memcpy(information, &replace, sizeof(replace));
                                          }
                                          return RealSetInformation()(file, status, information, length,
                                                                      kind == kRenameWithFlags ? kRename : kind);
                                      });

    m_oFile.WriteTheFile(Bytes("new"));
    EXPECT_EQ(ReadBytes(m_csPath), Bytes("new"));
    const Rename newer{kRenameWithFlags, kulReplaceWithPosixSemantics};
    const Rename older{kRename, TRUE};
    EXPECT_EQ(asked, (std::vector<Rename>{newer, older, newer, older, newer, older}));

    asked.clear();
    // Once the newer form is accepted, a single request must do, with no fallback to the older
    // one.
    posix = true;
    m_oFile.WriteTheFile(Bytes("newer"));
    EXPECT_EQ(ReadBytes(m_csPath), Bytes("newer"));
    EXPECT_EQ(asked, std::vector<Rename>{newer});

    // More refusals than the writer could ever use up, so it has to give up by itself. More than
    // two requests show that it did try again first.
    refusals = INT_MAX;
    EXPECT_THROW(m_oFile.WriteTheFile(Bytes("late")), ExceptionWriteFile);
    EXPECT_EQ(ReadBytes(m_csPath), Bytes("newer"));
    EXPECT_GT(asked.size(), 2u);
    EXPECT_EQ(NamesIn(m_oFolder.Path()), std::vector<CVString>{L"file.bin"});
}

// A reader of the whole file keeps the version it opened, and lets a writer give the name to the next one meanwhile.
TEST_F(SimpleFileTest, AWholeReadLetsTheNameGoToAnotherFileMeanwhile)
{
    WriteBytes(m_csPath, Bytes("old"));
    bool moved = false;
    // Renames the file between its opening and the actual read. Windows allows that only if the
    // reader's handle shares deletion, so moved tells how the library opened the file.
    const auto reading = SWAP_IMPORT(ReadFile, [&](HANDLE file, void* bytes, DWORD count, DWORD* read, OVERLAPPED*) {
        moved = ::MoveFileW(m_csPath, m_oFolder / L"aside.bin");
        return ::ReadFile(file, bytes, count, read, nullptr);
    });
    m_oFile.ReadTheFile(m_oOut);
    EXPECT_TRUE(moved);
    EXPECT_EQ(m_oOut, Bytes("old"));
}

TEST_F(SimpleFileTest, AReadOnlyFileGivesWayOnlyWhenAsked)
{
    // Sets the attribute anew before each step that has to clear it. A failed ASSERT_TRUE in here
    // leaves only the lambda; the test goes on and is marked as failed.
    const auto protect = [&] { ASSERT_TRUE(::SetFileAttributesW(m_csPath, FILE_ATTRIBUTE_READONLY)); };
    // The file does not exist yet, and a missing file does not count as writable.
    EXPECT_FALSE(m_oFile.EnsureFileIsWritable());
    WriteBytes(m_csPath, Bytes("old"));
    EXPECT_TRUE(m_oFile.EnsureFileIsWritable());

    protect();
    EXPECT_THROW(m_oFile.WriteTheFile(Bytes("new"), SimpleFile::FAAE_LEAVE_ATTRIBUTES), ExceptionCreateFileForWriting);
    EXPECT_FALSE(m_oFile.DeleteTheFile(SimpleFile::FAAE_LEAVE_ATTRIBUTES));
    m_oFile.WriteTheFile(Bytes("new"), SimpleFile::FAAE_CLEAR_READ_ONLY);
    protect();
    m_oFile.WriteToTheFile(0, 0, 1, Bytes("N").data(), SimpleFile::FAAE_CLEAR_READ_ONLY);
    protect();
    m_oFile.WriteToTheEndOfFile(0, 0, 1, Bytes("s").data(), SimpleFile::FAAE_CLEAR_READ_ONLY);
    // Each of the three writes got past the attribute: new, then N over its first byte, then s at
    // the end.
    EXPECT_EQ(ReadBytes(m_csPath), Bytes("News"));
    protect();
    EXPECT_TRUE(m_oFile.DeleteTheFile(SimpleFile::FAAE_CLEAR_READ_ONLY));
    EXPECT_FALSE(Exists(m_csPath));
}

TEST_F(SimpleFileTest, AFileExistsEvenWhileSomebodyHoldsIt)
{
    EXPECT_FALSE(m_oFile.FileExists());
    // A folder has a name too, but it does not count as a file.
    EXPECT_FALSE(SimpleFile::DoesFileExist(m_oFolder.Path()));
    WriteBytes(m_csPath, {});
    EXPECT_TRUE(m_oFile.FileExists());
    // Shares nothing, so any attempt to open the file for reading would fail; the answer must not
    // depend on that.
    const win32::UniqueHandle holder = Hold(0);
    EXPECT_TRUE(m_oFile.FileExists());
}

} // namespace

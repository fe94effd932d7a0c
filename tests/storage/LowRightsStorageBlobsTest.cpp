#include "utilities/utilitiesdll/storage/LowRightsStorage.h"

#include "support/ChildProcess.h"
#include "support/Files.h"
#include "support/ImportSwap.h"
#include "support/IsolatedCommonData.h"
#include "support/Test.h"
#include "utilities/utilitiesdll/win32/Unique.h"

#include <cstring>
#include <deque>
#include <optional>
#include <string>
#include <thread>
#include <vector>
#include <winternl.h>

namespace
{

constexpr wchar_t kszBlob[] = L"shared";
constexpr wchar_t kszExtension[] = L".bin";
constexpr int knRounds = 30;
constexpr size_t knLargestVersion = 64 * 1024;

enum class Kind
{
    Plain,
    Compressed,
    Scrambled,
};

struct Stamp
{
    unsigned writer;
    unsigned round;
};

// What a writer writes in a round: the stamp, then bytes that follow from it, of a length that varies from round to
// round. A file cut short or one writer's head on another's tail is no version at all.
ByteBuffer Version(Stamp stamp)
{
    const size_t size = sizeof(Stamp) + (stamp.writer * 7919 + stamp.round * 104729) % knLargestVersion;
    ByteBuffer bytes;
    bytes.resize(size);
    std::memcpy(bytes.data(), &stamp, sizeof(stamp));
    unsigned state = stamp.writer * 65537 + stamp.round + 1;
    for (size_t at = sizeof(stamp); at < size; ++at)
        bytes[at] = static_cast<unsigned char>((state = state * 1103515245 + 12345) >> 16);
    return bytes;
}

// The stamp of a whole version; nothing for what is empty, cut short or mixed.
std::optional<Stamp> WholeVersion(const ByteBuffer& bytes)
{
    Stamp stamp{};
    if (bytes.size() < sizeof(stamp))
        return std::nullopt;
    std::memcpy(&stamp, bytes.data(), sizeof(stamp));
    if (stamp.round >= knRounds || bytes != Version(stamp))
        return std::nullopt;
    return stamp;
}

bool Write(LowRightsStorage& storage, Kind kind, const ByteBuffer& bytes)
{
    if (kind == Kind::Scrambled)
        return storage.SetEncryptedLowRightsDataValuesToFile(kszBlob, const_cast<ByteBuffer&>(bytes), nullptr,
                                                             kszExtension);
    return storage.SetLowRightsDataValues(kszBlob, bytes, kind == Kind::Compressed, nullptr, kszExtension);
}

ByteBuffer Read(LowRightsStorage& storage, Kind kind)
{
    if (kind == Kind::Scrambled)
        return storage.GetEncryptedLowRightsDataValuesFromFile(kszBlob, {}, 0, nullptr, kszExtension);
    return storage.GetLowRightsDataValues(kszBlob, {}, kind == Kind::Compressed, 0, nullptr, kszExtension);
}

struct Outcome
{
    // The last round whose write succeeded.
    std::optional<unsigned> lastWritten;
    int refused = 0;
    // Reads that gave nothing, or no writer's whole version.
    int notWhole = 0;
};

// One writer with a storage object of its own: each round writes its version and reads the blob back at once.
Outcome Rewrite(unsigned writer, Kind kind)
{
    LowRightsStorage storage(L"P", L"F", nullptr, nullptr, nullptr);
    Outcome outcome;
    for (unsigned round = 0; round < knRounds; ++round)
    {
        if (Write(storage, kind, Version({writer, round})))
            outcome.lastWritten = round;
        else
            ++outcome.refused;
        outcome.notWhole += !WholeVersion(Read(storage, kind));
    }
    return outcome;
}

// What the blob holds once every writer is done: the last version that one of them wrote.
void ExpectTheLastWriteOfOne(Kind kind, const std::vector<Outcome>& outcomes)
{
    LowRightsStorage storage(L"P", L"F", nullptr, nullptr, nullptr);
    const std::optional<Stamp> last = WholeVersion(Read(storage, kind));
    ASSERT_TRUE(last);
    ASSERT_LT(last->writer, outcomes.size());
    EXPECT_EQ(outcomes[last->writer].lastWritten, last->round);
}

// Whether the system refused to rename a file over another because someone holds that one.
bool IsRefusedRename(FILE_INFORMATION_CLASS kind, NTSTATUS result)
{
    constexpr auto kFileRenameInformationEx = static_cast<FILE_INFORMATION_CLASS>(65);
    constexpr auto klAccessDenied = static_cast<NTSTATUS>(0xC0000022);
    constexpr auto klSharingViolation = static_cast<NTSTATUS>(0xC0000043);
    return (kind == FileRenameInformation || kind == kFileRenameInformationEx) &&
           (result == klAccessDenied || result == klSharingViolation);
}

class LowRightsStorageBlobsTest : public testing::Test
{
protected:
    IsolatedCommonData m_oCommon;
};

TEST_F(LowRightsStorageBlobsTest, EightThreadsRewritingOneBlobNeverReadItEmptyOrTorn)
{
    constexpr unsigned knThreads = 8;
    // Under Wine, threads that open a printer together for the first time in a process crash now and then in the
    // spooler's client, which each storage object asks for its printer. The first opening is made alone, as a driver's
    // process has long made it before its storage is busy.
    LowRightsStorage(L"P", L"F", nullptr, nullptr, nullptr);
    for (const Kind kind : {Kind::Plain, Kind::Compressed, Kind::Scrambled})
    {
        std::vector<Outcome> outcomes(knThreads);
        {
            std::vector<std::jthread> writers;
            for (unsigned writer = 0; writer < knThreads; ++writer)
                writers.emplace_back([&, writer] { outcomes[writer] = Rewrite(writer, kind); });
        }
        for (const Outcome& outcome : outcomes)
        {
            EXPECT_EQ(outcome.notWhole, 0) << static_cast<int>(kind);
            EXPECT_EQ(outcome.refused, 0) << static_cast<int>(kind);
        }
        ExpectTheLastWriteOfOne(kind, outcomes);
    }
}

// A writer that has just put its version in place holds it, with the right to delete it, until it closes its handle.
// The next writer's look at the old file is kept from nobody by that, and its replacement, refused while the other
// holds the old file, is asked again meanwhile.
TEST_F(LowRightsStorageBlobsTest, ReplacesABlobThatAnotherWriterHoldsForAMoment)
{
    LowRightsStorage storage(L"P", L"F", nullptr, nullptr, nullptr);
    ASSERT_TRUE(Write(storage, Kind::Plain, Version({0, 0})));
    win32::UniqueHandle writer(::CreateFileW(storage.GetStoragePath(L"shared.bin"), GENERIC_WRITE | DELETE,
                                             FILE_SHARE_READ | FILE_SHARE_WRITE, nullptr, OPEN_EXISTING, 0, nullptr));
    ASSERT_TRUE(writer);
    // The other writer lets go once a rename has been refused for it.
    int refused = 0;
    const auto renaming = SWAP_IMPORT(NtSetInformationFile, [&](HANDLE file, IO_STATUS_BLOCK* status, void* request,
                                                                ULONG size, FILE_INFORMATION_CLASS kind) {
        const NTSTATUS result = ::NtSetInformationFile(file, status, request, size, kind);
        if (writer && IsRefusedRename(kind, result))
        {
            ++refused;
            writer.Reset();
        }
        return result;
    });
    EXPECT_TRUE(Write(storage, Kind::Plain, Version({1, 0})));
    EXPECT_EQ(refused, 1);
    EXPECT_EQ(Read(storage, Kind::Plain), Version({1, 0}));
}

CHILD_ROUTINE(RewriteTheSharedBlob)
{
    ASSERT_TRUE(NamedEvent(arguments[1]).Wait());
    const Outcome outcome =
        Rewrite(static_cast<unsigned>(std::stoul(arguments[0].GetAsMultiByte(CP_UTF8).data())), Kind::Plain);
    EXPECT_EQ(outcome.notWhole, 0);
    EXPECT_EQ(outcome.refused, 0);
    ASSERT_TRUE(outcome.lastWritten);
    WriteBytes(arguments[2], Bytes(std::to_string(*outcome.lastWritten)));
}

TEST_F(LowRightsStorageBlobsTest, FourProcessesRewritingOneBlobNeverReadItEmptyOrTorn)
{
    constexpr unsigned knProcesses = 4;
    const TempFolder results;
    std::vector<NamedEvent> starts;
    std::deque<ChildProcess> children;
    for (unsigned writer = 0; writer < knProcesses; ++writer)
    {
        const CVString start = UniqueName(L"BlobWriterStart");
        starts.emplace_back(start);
        children.emplace_back(RewriteTheSharedBlob,
                              ChildOptions{.arguments = {CVString::FormatString(L"%u", writer), start,
                                                         results / CVString::FormatString(L"%u", writer)}});
    }
    // All four are started before any begins, so that their rounds overlap.
    for (const NamedEvent& start : starts)
        start.Set();
    std::vector<Outcome> outcomes(knProcesses);
    for (unsigned writer = 0; writer < knProcesses; ++writer)
    {
        EXPECT_EQ(children[writer].Wait(), 0u) << writer;
        const ByteBuffer last = ReadBytes(results / CVString::FormatString(L"%u", writer));
        outcomes[writer].lastWritten = std::stoul(std::string(last.begin(), last.end()));
    }
    ExpectTheLastWriteOfOne(Kind::Plain, outcomes);
}

} // namespace

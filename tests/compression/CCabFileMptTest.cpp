/*
 * Exercises cabinet extraction through the real Windows cabinet walk, and with single imports
 * swapped where a rare course of events has to be played. The fixture makes a two-file cabinet in
 * a temporary folder; Extract unpacks all of it and ExtractMatch one file chosen by a filter, and
 * both return the result with the status, 1 and 0 for full success. Tests change the cabinet, the
 * target or existing files between calls, then compare the outcome with what is on disk.
 */
#include "utilities/compression/CCabFileMpt.h"

#include "support/Cabinets.h"
#include "support/Files.h"
#include "support/Impersonation.h"
#include "support/ImportSwap.h"
#include "support/Sweep.h"
#include "support/Test.h"

#include <setupapi.h>

namespace
{

// "1.cab" and "2.cab", made with Python's struct: "split.txt" has "01234" in one and "56789" in the other.
const ByteBuffer koFirstOfSet = Hex("4d534346000000005b000000000000003400000000000000030101000100020007000000322e"
                                    "6361620064004e000000010000000a00000000000000feff432aa320200073706c69742e7478"
                                    "740000000000050000003031323334");
// One data block is split over the two cabinets: the part in the first records 5 packed and 0
// plain bytes, the part in this one 5 and 10. The ten bytes come out only when both are read in
// order.
const ByteBuffer koSecondOfSet = Hex("4d534346000000005b000000000000003400000000000000030101000100010007000100312e"
                                     "6361620064004e000000010000000a00000000000000fdff432aa320200073706c69742e7478"
                                     "74000000000005000a003536373839");

// The result and the status.
using Outcome = std::pair<int, int>;

class CabExtraction : public testing::Test
{
protected:
    CabExtraction() { MakeCabinet(m_csCabinet, {{L"a.txt", Bytes("first")}, {L"sub\\b.txt", Bytes("second")}}); }

    Outcome Extract(int overwrite = CAB_OVERWRITE_IF_TIME_DIFFERS)
    {
        int status = -1;
        const int result =
            CCabFileMpt().ExtractCabFile(m_csCabinet, m_csTarget, status, _CAB_OverwriteFlags(overwrite));
        return {result, status};
    }

    Outcome ExtractMatch(const CVString& filter)
    {
        int status = -1;
        const int result = CCabFileMpt().ExtractCabFile(m_csCabinet, m_csTarget, filter, status, CAB_OVERWRITE_ALWAYS);
        return {result, status};
    }

    CVString Target(const CVString& name) const { return m_csTarget + L'\\' + name; }

    // A file from another day and hour than the cabinet's entries.
    void PutOldFile(const CVString& name, WORD minute, WORD second) const
    {
        WriteBytes(Target(name), Bytes("older and longer"));
        const SYSTEMTIME time{.wYear = 2010, .wMonth = 7, .wDay = 8, .wHour = 9, .wMinute = minute, .wSecond = second};
        FILETIME written{};
        ::SystemTimeToFileTime(&time, &written);
        const HANDLE file = ::CreateFileW(Target(name), GENERIC_WRITE, 0, nullptr, OPEN_EXISTING, 0, nullptr);
        EXPECT_TRUE(::SetFileTime(file, nullptr, nullptr, &written));
        ::CloseHandle(file);
    }

    const TempFolder m_oFolder;
    const CVString m_csCabinet = m_oFolder / L"1.cab";
    CVString m_csTarget = m_oFolder / L"out\\target";
};

} // namespace

TEST_F(CabExtraction, MakesTheSameTreeAsCabextract)
{
    MakeCabinet(m_csCabinet, {{L"a.txt", Bytes("first")},
                              {L"sub\\b.txt", Bytes("second")},
                              {L"sub\\deeper\\c.txt", Bytes("third")},
                              {L"other\\d.txt", Bytes("")}});
    const CVString reference = HostPath(m_oFolder / L"reference");
    ASSERT_EQ(RunHostCommand({L"cabextract", L"-q", L"-d", reference, HostPath(m_csCabinet)}), 0);
    for (const int overwrite : {CAB_OVERWRITE_NEVER, CAB_OVERWRITE_IF_TIME_DIFFERS, CAB_OVERWRITE_ALWAYS})
    {
        m_csTarget = m_oFolder / CVString::FormatString(L"mode%d", overwrite);
        EXPECT_EQ(Extract(overwrite), Outcome(1, 0)) << overwrite;
        EXPECT_EQ(RunHostCommand({L"diff", L"-r", reference, HostPath(m_csTarget)}), 0) << overwrite;
    }
}

TEST_F(CabExtraction, TreatsAnExistingFileAsTheOverwriteModeSays)
{
    const struct
    {
        int overwrite;
        WORD minute, second;
        const char* content;
        int status;
    } cases[] = {
        {0, 1, 2, "older and longer", 0},    {2, 5, 6, "second", 0}, {1, 5, 6, "older and longer", 5503},
        {7, 5, 6, "older and longer", 5503}, {1, 5, 8, "second", 0}, {1, 4, 6, "second", 0},
    };
    // The cases take 5:06 as the entry's minute and second. With mode 1 an existing file at 5:06
    // counts as unchanged and is kept with status 5503, even though its day and hour differ, while
    // 5:08 and 4:06 are replaced. Mode 7 acts like mode 1 at 5:06; mode 0 keeps the file and
    // reports 0.
    for (const auto& [overwrite, minute, second, content, status] : cases)
    {
        SCOPED_TRACE(testing::Message() << overwrite << ' ' << minute << ':' << second);
        ::DeleteFileW(Target(L"a.txt"));
        PutOldFile(L"sub\\b.txt", minute, second);
        EXPECT_EQ(Extract(overwrite), Outcome(1, status));
        EXPECT_EQ(ReadBytes(Target(L"a.txt")), Bytes("first"));
        EXPECT_EQ(ReadBytes(Target(L"sub\\b.txt")), Bytes(content));
    }
}

TEST_F(CabExtraction, AStaleLastErrorIsNoFailure)
{
    const auto stale = SWAP_IMPORT(SetupIterateCabinetW, [](auto... arguments) {
        // The walk succeeds yet leaves an error code behind. The last error means something only
        // after a failed walk, so the status must stay 0.
        const BOOL walked = ::SetupIterateCabinetW(arguments...);
        ::SetLastError(ERROR_ALREADY_EXISTS);
        return walked;
    });
    EXPECT_EQ(Extract(), Outcome(1, 0));
}

// Windows tells of a file that it could not write only afterwards, and goes on when the answer is no error.
TEST_F(CabExtraction, AFileThatCannotBeWrittenFailsTheCall)
{
    const auto diskFull = SWAP_IMPORT(SetupIterateCabinetW, [](auto, auto, auto callback, void* context) {
        FILE_IN_CABINET_INFO_W entry{.NameInCabinet = L"a.txt"};
        EXPECT_EQ(callback(context, SPFILENOTIFY_FILEINCABINET, UINT_PTR(&entry), 0), UINT{FILEOP_DOIT});
        FILEPATHS_W written{.Target = entry.FullTargetName, .Win32Error = ERROR_DISK_FULL};
        // The callback filled in FullTargetName when it was asked about the entry, and must now
        // answer with the error that this notice carries. An answer of NO_ERROR would make the
        // walk go on and the call succeed.
        const UINT answer = callback(context, SPFILENOTIFY_FILEEXTRACTED, UINT_PTR(&written), 0);
        ::SetLastError(answer);
        return answer == NO_ERROR;
    });
    EXPECT_EQ(Extract(), Outcome(0, ERROR_DISK_FULL));
    EXPECT_EQ(ExtractMatch(L"a.txt"), Outcome(0, ERROR_DISK_FULL));
}

TEST_F(CabExtraction, TheFilterTakesOneFileAndSucceedsOnlyForTheLast)
{
    EXPECT_EQ(ExtractMatch(L"c.txt"), Outcome(0, 5502));
    EXPECT_FALSE(Exists(m_csTarget));

    // The filter ignores case and matches part of a path. Both files match .TXT, but the walk ends
    // after the first, and that early end gives 0 although a.txt was written. B.TXT matches the
    // cabinet's last file, so that call gives 1.
    EXPECT_EQ(ExtractMatch(L".TXT").first, 0);
    EXPECT_TRUE(::DeleteFileW(Target(L"a.txt")));
    EXPECT_FALSE(Exists(Target(L"sub")));

    PutOldFile(L"sub\\b.txt", 5, 6);
    EXPECT_EQ(ExtractMatch(L"B.TXT"), Outcome(1, 0));
    EXPECT_EQ(ReadBytes(Target(L"sub\\b.txt")), Bytes("second"));
    EXPECT_FALSE(Exists(Target(L"a.txt")));
}

TEST_F(CabExtraction, LongPathsAreUsedWholeOrRefused)
{
    const auto folderOfLength = [&](int length) {
        return m_oFolder / CVString(L'f', length - m_oFolder.Path().GetLength() - 1);
    };
    m_csTarget = folderOfLength(200);
    // The filter is the target's own path with sub at its end, so it has to be matched against the
    // whole target path and not just the name in the cabinet.
    EXPECT_EQ(ExtractMatch(Target(L"sub")), Outcome(1, 0));
    EXPECT_EQ(ReadBytes(Target(L"sub\\b.txt")), Bytes("second"));

    // 200 characters of folder, a backslash and 58 of name make 259, which with the closing null
    // fills the 260 of MAX_PATH. A name of 59 no longer fits, and the last check shows that no
    // shortened name was written.
    MakeCabinet(m_csCabinet, {{CVString(L'n', 58), Bytes("fits")}, {CVString(L'o', 59), Bytes("does not")}});
    EXPECT_EQ(Extract(), Outcome(0, 5501));
    EXPECT_TRUE(Exists(Target(CVString(L'n', 58))));
    EXPECT_FALSE(Exists(Target(CVString(L'o', 58))));
}

TEST_F(CabExtraction, ANameThatLeadsOutEndsTheExtraction)
{
    const std::string placeholder(16, 'N');
    MakeCabinet(m_csCabinet, {{placeholder.c_str(), Bytes("evil")}, {L"later.txt", Bytes("later")}});
    const ByteBuffer sound = ReadBytes(m_csCabinet);
    // Writes the name over the placeholder without changing a length, so the cabinet's offsets
    // stay right; shorter names are filled up to 16 bytes with x. It starts from the sound copy,
    // as the placeholder is gone from the file after the first call.
    const auto rename = [&](std::string name) {
        ByteBuffer cabinet = sound;
        name.resize(placeholder.size(), 'x');
        std::ranges::copy(name, std::ranges::search(cabinet, placeholder).begin());
        WriteBytes(m_csCabinet, cabinet);
    };

    for (const char* name : {"..\\", "x/../../", "x\\.. .\\", "...\\", "C:\\", "a.txt:", "xxxxxxxxxxxxx\\.."})
    {
        rename(name);
        EXPECT_EQ(Extract(), Outcome(0, 5501)) << name;
        EXPECT_FALSE(Exists(m_oFolder / L"out")) << name;
    }
    rename("..a/b..c/dd.text");
    EXPECT_EQ(Extract(), Outcome(1, 0));
    EXPECT_TRUE(Exists(Target(L"..a\\b..c\\dd.text")));
}

TEST_F(CabExtraction, ReportsAFolderItCannotMakeAndACabinetItCannotOpen)
{
    WriteBytes(Target(L"sub"), Bytes("a file in the way"));
    EXPECT_EQ(Extract(), Outcome(0, 5501));
    EXPECT_TRUE(Exists(Target(L"a.txt")));
    EXPECT_EQ(CCabFileMpt::CreateDirectoryW(L"a.txt"), 0);

    ::DeleteFileW(m_csCabinet);
    EXPECT_EQ(Extract(), Outcome(0, ERROR_FILE_NOT_FOUND));
}

TEST_F(CabExtraction, FollowsASetButNeverWaitsForItsNextCabinet)
{
    WriteBytes(m_csCabinet, koFirstOfSet);
    EXPECT_EQ(Extract(CAB_OVERWRITE_ALWAYS), Outcome(0, ERROR_FILE_NOT_FOUND));

    WriteBytes(m_oFolder / L"2.cab", koSecondOfSet);
    EXPECT_EQ(Extract(CAB_OVERWRITE_ALWAYS), Outcome(1, 0));
    EXPECT_EQ(ReadBytes(Target(L"split.txt")), Bytes("0123456789"));

    // Windows asks again for as long as the cabinet that it finds is not the right one.
    const auto insistent = SWAP_IMPORT(SetupIterateCabinetW, [&](auto, auto, auto callback, void* context) {
        CABINET_INFO_W next{.CabinetPath = m_oFolder.Path(), .CabinetFile = L"2.cab"};
        const auto ask = [&] { return callback(context, SPFILENOTIFY_NEEDNEWCABINET, UINT_PTR(&next), 0); };
        EXPECT_EQ(ask(), UINT{NO_ERROR});
        // The second request for the same cabinet has to be answered with an error, because
        // handing out 2.cab again would make Windows go on asking.
        EXPECT_EQ(ask(), UINT{ERROR_FILE_NOT_FOUND});
        return FALSE;
    });
    EXPECT_EQ(Extract().first, 0);
}

TEST_F(CabExtraction, OnlyTheFormForAllFilesWorksAsTheSpoolerAndContainsExceptions)
{
    if (RerunAsSpooler())
        return;
    const ImpersonatedClient client;
    std::vector<bool> asClient;
    const auto throwing = SWAP_IMPORT(GetFileAttributesExW, [&](auto...) -> BOOL {
        // The throw ends each call at its first use of this import, so the vector gets one entry
        // per call: false for Extract, which works without the client's identity and turns the
        // exception into a 0, and true for ExtractMatch, which keeps the identity and lets the
        // exception out.
        asClient.push_back(client.IsOnThread());
        throw std::runtime_error("inside the callback");
    });
    EXPECT_EQ(Extract().first, 0);
    EXPECT_THROW(ExtractMatch(L"a.txt"), std::runtime_error);
    EXPECT_EQ(asClient, (std::vector{false, true}));
}

TEST_F(CabExtraction, ADamagedCabinetWritesNothingOutsideTheTarget)
{
    const CVString out = m_oFolder / L"out";
    Sweep(ReadBytes(m_csCabinet), kuSlowSweepRandomInputs, [&](const ByteBuffer& cabinet) {
        WriteBytes(m_csCabinet, cabinet);
        Extract(CAB_OVERWRITE_ALWAYS);
        // The target goes first, so whatever remains under out was written beside it. Then out
        // goes too, and anything left in the folder was written further up.
        RemoveTree(m_csTarget);
        RemoveTree(m_csCabinet);
        EXPECT_TRUE(HoldsNothing(out)) << testing::PrintToString(cabinet);
        RemoveTree(out);
        EXPECT_TRUE(HoldsNothing(m_oFolder.Path())) << testing::PrintToString(cabinet);
    });
}

#include "environment/system/MiscRoutines.h"

#include "support/Files.h"
#include "support/ImportSwap.h"
#include "support/Test.h"
#include "utilities/utilitiesdll/win32/Unique.h"

namespace
{

using MR = MiscRoutines;
using testing::UnorderedElementsAre;

constexpr FILETIME kftEarlier{.dwLowDateTime = 0, .dwHighDateTime = 0x01D00000};
constexpr FILETIME kftLater{.dwLowDateTime = 0, .dwHighDateTime = 0x01D80000};

win32::UniqueHandle OpenForTimes(const CVString& path)
{
    return win32::UniqueHandle(::CreateFileW(path, FILE_WRITE_ATTRIBUTES | FILE_READ_ATTRIBUTES,
                                             FILE_SHARE_READ | FILE_SHARE_WRITE | FILE_SHARE_DELETE, nullptr,
                                             OPEN_EXISTING, FILE_FLAG_BACKUP_SEMANTICS, nullptr));
}

void SetWriteTime(const CVString& path, FILETIME time)
{
    ASSERT_TRUE(::SetFileTime(OpenForTimes(path).Get(), nullptr, nullptr, &time)) << path;
}

unsigned long long WriteTime(const CVString& path)
{
    WIN32_FILE_ATTRIBUTE_DATA data{};
    ::GetFileAttributesExW(path, GetFileExInfoStandard, &data);
    return (static_cast<unsigned long long>(data.ftLastWriteTime.dwHighDateTime) << 32) |
           data.ftLastWriteTime.dwLowDateTime;
}

// A file that holds another's bytes and time was copied from it.
bool IsCopyOf(const CVString& copy, const CVString& original)
{
    return Exists(copy) && ReadBytes(copy) == ReadBytes(original) && WriteTime(copy) == WriteTime(original);
}

std::vector<CVString> Names(const CVString& folder)
{
    std::vector<CVString> names;
    WIN32_FIND_DATAW found{};
    const win32::UniqueFind search(::FindFirstFileW(folder + L"\\*", &found));
    for (bool more = static_cast<bool>(search); more; more = ::FindNextFileW(search.Get(), &found))
    {
        if (wcscmp(found.cFileName, L".") && wcscmp(found.cFileName, L".."))
            names.emplace_back(found.cFileName);
    }
    return names;
}

// Where the source stands against the destination.
enum class Order
{
    Newer,
    Older,
    Same,
    Missing,
};

struct File
{
    const wchar_t* fixture; // a versioned module, or null for a text without a version
    FILETIME time;
};

const File koMajor{L"versions\\major.dll", kftEarlier}; // 2.0.0.1, yet the earlier file
const File koBare{L"versioned\\bare.dll", kftLater};    // 1.2.3.4, yet the later file
const File koBareEarlier{L"versioned\\bare.dll", kftEarlier};
const File koTextEarlier{nullptr, kftEarlier};
const File koTextLater{nullptr, kftLater};

void Make(const CVString& path, const File& file, const char* text)
{
    if (file.fixture)
        CopyTo(FixturePath(file.fixture), path);
    else
        WriteBytes(path, Bytes(text));
    SetWriteTime(path, file.time);
}

TEST(MiscRoutines, CopiesAFileByVersionBeforeTimeUnderEachPolicy)
{
    const struct
    {
        const char* name;
        File source;
        std::optional<File> destination;
        Order order;
        bool readOnly = false;
    } cases[] = {
        {"higher version, earlier time", koMajor, koBare, Order::Newer},
        {"lower version, later time", koBare, File{koMajor.fixture, kftEarlier}, Order::Older},
        {"equal versions, earlier time", koBareEarlier, koBare, Order::Same},
        {"only the source has a version", koMajor, koTextLater, Order::Newer},
        {"only the destination has one", koTextLater, koMajor, Order::Older},
        {"no versions, later time", koTextLater, koTextEarlier, Order::Newer},
        {"no versions, earlier time", koTextEarlier, koTextLater, Order::Older},
        {"no versions, same time", koTextLater, koTextLater, Order::Same},
        {"a read-only destination", koMajor, koBare, Order::Newer, true},
        {"no destination", koTextEarlier, std::nullopt, Order::Missing},
    };
    const auto copies = [](MR::OverwriteFilesEnum policy, Order order) {
        switch (policy)
        {
        case MR::OFE_Always:
            return true;
        case MR::OFE_Never:
            return order == Order::Missing;
        case MR::OFE_IfNewer:
            return order == Order::Newer || order == Order::Missing;
        case MR::OFE_IfNewerOrSame:
            return order != Order::Older;
        default:
            return false;
        }
    };

    for (const auto& row : cases)
    {
        for (const auto policy : {MR::OFE_Always, MR::OFE_Never, MR::OFE_IfNewer, MR::OFE_IfNewerOrSame,
                                  static_cast<MR::OverwriteFilesEnum>(4)})
        {
            SCOPED_TRACE(testing::Message() << row.name << ", policy " << policy);
            const TempFolder folder;
            const CVString source = folder / L"source.dll";
            const CVString destination = folder / L"destination.dll";
            Make(source, row.source, "source");
            if (row.destination)
                Make(destination, *row.destination, "destination");
            if (row.readOnly)
                ::SetFileAttributesW(destination, FILE_ATTRIBUTE_READONLY);
            const ByteBuffer before = row.destination ? ReadBytes(destination) : ByteBuffer();

            const bool expected = copies(policy, row.order);
            EXPECT_EQ(MR().VCopyFile(source, destination, policy, false, false), expected);
            if (expected)
                EXPECT_TRUE(IsCopyOf(destination, source));
            else if (row.destination)
                EXPECT_EQ(ReadBytes(destination), before);
            else
                EXPECT_FALSE(Exists(destination));
        }
    }
}

TEST(MiscRoutines, NeverCopiesAFileOrFolderOntoItselfOrIntoItsOwnContent)
{
    const TempFolder folder;
    const CVString file = folder / L"kept.txt";
    WriteBytes(file, Bytes("kept"));
    WriteBytes(folder / L"inner\\file.txt", Bytes("inner"));
    for (int policy = MR::OFE_Always; policy <= MR::OFE_IfNewerOrSame; ++policy)
    {
        const auto asked = static_cast<MR::OverwriteFilesEnum>(policy);
        for (const CVString& alias : {file, folder / L".\\KEPT.TXT", folder / L"inner\\..\\kept.txt"})
            EXPECT_FALSE(MR().VCopyFile(file, alias, asked, false, false)) << alias;
        EXPECT_EQ(ReadBytes(file), Bytes("kept"));

        EXPECT_FALSE(MR().VCopyFile(folder.Path(), folder.Path() + L"\\", asked, true, true));
        EXPECT_FALSE(MR().VCopyFile(folder / L"inner", folder.Path(), asked, false, true));
        EXPECT_THAT(Names(folder.Path()), UnorderedElementsAre(CVString(L"kept.txt"), CVString(L"inner")));
        EXPECT_EQ(ReadBytes(folder / L"inner\\file.txt"), Bytes("inner"));
    }
}

TEST(MiscRoutines, ASourceThatCannotBeReadLeavesTheDestinationAsItWas)
{
    const TempFolder folder;
    WriteBytes(folder / L"source.txt", Bytes("new"));
    WriteBytes(folder / L"destination.txt", Bytes("old"));
    const win32::UniqueHandle locked(
        ::CreateFileW(folder / L"source.txt", GENERIC_READ, 0, nullptr, OPEN_EXISTING, 0, nullptr));
    ASSERT_TRUE(locked);
    for (const auto policy : {MR::OFE_Always, MR::OFE_IfNewerOrSame})
    {
        EXPECT_FALSE(MR().VCopyFile(folder / L"source.txt", folder / L"destination.txt", policy, false, false));
        EXPECT_EQ(ReadBytes(folder / L"destination.txt"), Bytes("old"));
    }
    EXPECT_FALSE(MR().VCopyFile(folder / L"missing.txt", folder / L"destination.txt", MR::OFE_Always, false, false));
    EXPECT_FALSE(MR().VCopyFile(L"", folder / L"destination.txt", MR::OFE_Always, false, false));
    EXPECT_FALSE(MR().VCopyFile(folder / L"destination.txt", L" ", MR::OFE_Always, false, false));
    EXPECT_EQ(ReadBytes(folder / L"destination.txt"), Bytes("old"));
}

TEST(MiscRoutines, ReplacesAFolderOnlyWhenThePolicyChoosesTo)
{
    for (const auto& [policy, sourceTime, replaced] : {std::tuple{MR::OFE_Always, kftEarlier, true},
                                                       {MR::OFE_Never, kftLater, false},
                                                       {MR::OFE_IfNewer, kftEarlier, false},
                                                       {MR::OFE_IfNewer, kftLater, true},
                                                       {MR::OFE_IfNewerOrSame, kftEarlier, false}})
    {
        SCOPED_TRACE(testing::Message() << "policy " << policy << ", replaced " << replaced);
        const TempFolder folder;
        WriteBytes(folder / L"source\\new.txt", Bytes("new"));
        WriteBytes(folder / L"destination\\old.txt", Bytes("old"));
        ::SetFileAttributesW(folder / L"destination", FILE_ATTRIBUTE_READONLY);
        SetWriteTime(folder / L"source", sourceTime);
        SetWriteTime(folder / L"destination",
                     kftEarlier.dwHighDateTime == sourceTime.dwHighDateTime ? kftLater : kftEarlier);

        EXPECT_FALSE(MR().VCopyFile(folder / L"source", folder / L"destination", policy, false, true));
        if (replaced)
            EXPECT_THAT(Names(folder / L"destination"), UnorderedElementsAre(CVString(L"new.txt")));
        else
            EXPECT_THAT(Names(folder / L"destination"), UnorderedElementsAre(CVString(L"old.txt")));
        EXPECT_EQ(ReadBytes(folder / L"source\\new.txt"), Bytes("new"));
    }
}

TEST(MiscRoutines, CopiesTheMatchingEntriesOfAFolder)
{
    const TempFolder folder;
    const CVString source = folder / L"source";
    const CVString destination = folder / L"made\\destination";
    WriteBytes(source + L"\\a.txt", Bytes("a"));
    WriteBytes(source + L"\\b.dat", Bytes("b"));
    WriteBytes(source + L"\\sub.txt\\c.txt", Bytes("c"));

    EXPECT_FALSE(MR().VCopyFileDir(source, destination, L"*.txt", false, false, MR::OFE_Always, false));
    EXPECT_FALSE(Exists(destination));
    EXPECT_TRUE(MR().VCopyFileDir(source + L"\\", destination + L"\\", L"*.txt", true, false, MR::OFE_Always, false));
    EXPECT_THAT(Names(destination), UnorderedElementsAre(CVString(L"a.txt"), CVString(L"sub.txt")));
    EXPECT_EQ(ReadBytes(destination + L"\\sub.txt\\c.txt"), Bytes("c"));

    // Declined copies are no failure; cleaning deletes only the destination's own files.
    WriteBytes(destination + L"\\stale.txt", Bytes("stale"));
    WriteBytes(destination + L"\\a.txt", Bytes("kept"));
    EXPECT_TRUE(MR().VCopyFileDir(source, destination, L"a.txt", false, false, MR::OFE_Never, false));
    EXPECT_EQ(ReadBytes(destination + L"\\a.txt"), Bytes("kept"));
    EXPECT_TRUE(MR().VCopyFileDir(source, destination, L"b.dat", false, true, MR::OFE_Never, false));
    EXPECT_THAT(Names(destination), UnorderedElementsAre(CVString(L"b.dat"), CVString(L"sub.txt")));

    for (const CVString& refused : {CVString(L"."), CVString(L".."), folder / L"missing", source + L"\\b.dat"})
        EXPECT_FALSE(MR().VCopyFileDir(refused, destination, L"*", true, false, MR::OFE_Always, false)) << refused;
}

TEST(MiscRoutines, AFolderCopyGoesOnPastAFailureAndReportsIt)
{
    const TempFolder folder;
    const CVString source = folder / L"source";
    WriteBytes(source + L"\\1.txt", Bytes("1"));
    WriteBytes(source + L"\\2.txt", Bytes("2"));
    WriteBytes(source + L"\\3.txt", Bytes("3"));
    WriteBytes(folder / L"destination\\2.txt", Bytes("locked"));
    {
        const win32::UniqueHandle locked(
            ::CreateFileW(folder / L"destination\\2.txt", GENERIC_READ, 0, nullptr, OPEN_EXISTING, 0, nullptr));
        EXPECT_FALSE(MR().VCopyFileDir(source, folder / L"destination", L"*", false, false, MR::OFE_Always, false));
    }
    EXPECT_EQ(ReadBytes(folder / L"destination\\1.txt"), Bytes("1"));
    EXPECT_EQ(ReadBytes(folder / L"destination\\2.txt"), Bytes("locked"));
    EXPECT_EQ(ReadBytes(folder / L"destination\\3.txt"), Bytes("3"));

    // Cleaning a folder into itself would empty the source.
    EXPECT_FALSE(MR().VCopyFileDir(source, source + L"\\", L"*", true, true, MR::OFE_Always, false));
    EXPECT_THAT(Names(source), UnorderedElementsAre(CVString(L"1.txt"), CVString(L"2.txt"), CVString(L"3.txt")));
}

TEST(MiscRoutines, DeletesAFolderOrOnlyItsContent)
{
    const TempFolder folder;
    const auto fill = [&] {
        WriteBytes(folder / L"tree\\file.txt", Bytes("1"));
        WriteBytes(folder / L"tree\\deep\\deeper\\file.txt", Bytes("2"));
        ::SetFileAttributesW(folder / L"tree\\deep\\deeper\\file.txt", FILE_ATTRIBUTE_READONLY);
    };
    fill();
    EXPECT_TRUE(MR().DeleteDir(folder / L"tree\\", true, false, true));
    EXPECT_TRUE(Names(folder / L"tree").empty());
    EXPECT_TRUE(MR().DeleteDir(folder / L"tree/", true, false, false));
    EXPECT_FALSE(Exists(folder / L"tree"));
    EXPECT_FALSE(MR().DeleteDir(folder / L"tree", true, false, false));

    // Without recurse, the sub-folders stay, and so does the folder unless it is kept anyway.
    fill();
    EXPECT_FALSE(MR().DeleteDir(folder / L"tree", false, false, false));
    EXPECT_THAT(Names(folder / L"tree"), UnorderedElementsAre(CVString(L"deep")));
    EXPECT_TRUE(MR().DeleteDir(folder / L"tree", false, false, true));
    EXPECT_TRUE(Exists(folder / L"tree\\deep\\deeper\\file.txt"));
}

TEST(MiscRoutines, AFileThatResistsDeletionFailsItsFolderAndMayBeLeftForTheRestart)
{
    const TempFolder folder;
    WriteBytes(folder / L"tree\\a.txt", Bytes("a"));
    WriteBytes(folder / L"tree\\sub\\held.txt", Bytes("held"));
    WriteBytes(folder / L"tree\\sub\\b.txt", Bytes("b"));
    const win32::UniqueHandle held(
        ::CreateFileW(folder / L"tree\\sub\\held.txt", GENERIC_READ, 0, nullptr, OPEN_EXISTING, 0, nullptr));

    std::vector<CVString> scheduled;
    const auto schedule = SWAP_IMPORT(MoveFileExW, [&](const wchar_t* path, const wchar_t* target, DWORD flags) {
        EXPECT_EQ(target, nullptr);
        EXPECT_EQ(flags, static_cast<DWORD>(MOVEFILE_DELAY_UNTIL_REBOOT));
        scheduled.emplace_back(path);
        return TRUE;
    });
    EXPECT_FALSE(MR().DeleteDir(folder / L"tree", true, false, true));
    EXPECT_TRUE(scheduled.empty());
    EXPECT_FALSE(MR().DeleteDir(folder / L"tree", true, true, false));
    EXPECT_THAT(scheduled, UnorderedElementsAre(folder / L"tree\\sub\\held.txt"));
    EXPECT_THAT(Names(folder / L"tree\\sub"), UnorderedElementsAre(CVString(L"held.txt")));
    EXPECT_THAT(Names(folder / L"tree"), UnorderedElementsAre(CVString(L"sub")));
}

TEST(MiscRoutines, DeletingAFolderNeverEntersALink)
{
    const TempFolder folder;
    WriteBytes(folder / L"target\\precious.txt", Bytes("precious"));
    WriteBytes(folder / L"tree\\file.txt", Bytes("1"));
    LinkFolder(folder / L"tree\\link", folder / L"target");
    LinkFolder(folder / L"link", folder / L"target");

    MR().DeleteDir(folder / L"tree", true, false, false);
    EXPECT_FALSE(Exists(folder / L"tree\\file.txt"));
    MR().DeleteDir(folder / L"link", true, false, true);
    MR().DeleteDir(folder / L"link", true, false, false);
    EXPECT_EQ(ReadBytes(folder / L"target\\precious.txt"), Bytes("precious"));
}

} // namespace

/*
 * Runs the file, folder, path and name helpers of OperatingSystem and VFolder against real files
 * in a temporary folder, and checks both their results and what is left on disk. Where a real
 * system cannot be made to fail, refuse or change at the right moment, a test swaps an imported
 * Windows function for a lambda, and the swap lasts as long as the object that holds it. The
 * fixture makes its temporary folder the current directory, so a bare name and a path built from
 * the root mean the same file. Much of the code concerns deletion: which paths are refused, how
 * links are treated, and how the result tells success from resistance.
 */
#include "environment/system/OperatingSystem.h"
#include "environment/system/VFolder.h"
#include "support/Files.h"
#include "support/ImportSwap.h"
#include "support/TakeOver.h"
#include "support/Test.h"
#include "utilities/utilitiesdll/win32/Unique.h"

#include <objbase.h>
#include <shellapi.h>

namespace
{

using OS = OperatingSystem;
using testing::UnorderedElementsAre;

// The returned lambda takes any arguments, so it can stand in for a function of any signature.
// Inside another lambda it is called at once, as FailWith(error)(), to set the error and yield
// FALSE in one expression.
auto FailWith(DWORD error)
{
    return [error](auto...) {
        ::SetLastError(error);
        return FALSE;
    };
}

class Folders : public testing::Test
{
protected:
    // Names may include sub-folders that do not exist yet. The attribute comes last because a
    // read-only file cannot be opened for writing, which is also why tests avoid making the same
    // file twice. Read-only files make deletion harder: a plain DeleteFileW refuses them.
    void MakeReadOnlyFiles(std::initializer_list<CVString> names) const
    {
        for (const CVString& name : names)
        {
            WriteBytes(m_oRoot / name, Bytes("12345"));
            ::SetFileAttributesW(m_oRoot / name, FILE_ATTRIBUTE_READONLY);
        }
    }

    bool Has(const CVString& name) const { return Exists(m_oRoot / name); }

    // Share mode 0 keeps others from opening the file for reading, writing or deletion until the
    // returned handle is destroyed. OPEN_ALWAYS creates a missing file, but its folder must exist.
    win32::UniqueHandle Lock(const CVString& name) const
    {
        return win32::UniqueHandle(::CreateFileW(m_oRoot / name, GENERIC_WRITE, 0, nullptr, OPEN_ALWAYS, 0, nullptr));
    }

    // Keeps a test's relative and empty paths inside its own folder.
    void SetUp() override
    {
        // Must be read before the directory changes, as TearDown goes back to it.
        m_csOuterDirectory = OS::GetCurrentDirectoryW();
        ASSERT_TRUE(::SetCurrentDirectoryW(m_oRoot.Path()));
    }

    void TearDown() override
    {
        // The code under test may not leave the current directory changed, and a test that moves
        // it must move it back before it ends. Windows does not remove a folder that is a
        // process's current directory, so the process leaves m_oRoot before the member is
        // destroyed.
        EXPECT_EQ(OS::GetCurrentDirectoryW(), m_oRoot.Path());
        ::SetCurrentDirectoryW(m_csOuterDirectory);
    }

    const TempFolder m_oRoot;
    CVString m_csOuterDirectory;
};

TEST_F(Folders, TimesAndSizeCanBeReadWhileAFileIsInUse)
{
    // Only the high half is set: 30000000 * 2^32 ticks of 100 ns after 1601 fall in 2009, so the
    // value cannot be mistaken for the time at which the test wrote the file.
    const FILETIME written{0, 30000000};
    FILETIME created{};
    FILETIME time{};
    LARGE_INTEGER size{};
    WriteBytes(m_oRoot / L"file", Bytes("12345"));
    EXPECT_FALSE(OS::IsFileInUse(L"file"));
    // From here on the file cannot be opened for its data, so times and size have to be obtained
    // without such access. The modified time is set through the lock's own handle for the same
    // reason.
    const auto lock = Lock(L"file");
    ::SetFileTime(lock.Get(), nullptr, nullptr, &written);
    ::GetFileTime(lock.Get(), &created, nullptr, nullptr);

    EXPECT_TRUE(OS::IsFileInUse(L"file"));
    EXPECT_FALSE(OS::DeleteFileW(L"file"));
    EXPECT_TRUE(OS::GetFileModifiedTime(L"file", &time) && ::CompareFileTime(&time, &written) == 0);
    EXPECT_TRUE(OS::GetFileCreationTime(L"file", &time) && ::CompareFileTime(&time, &created) == 0);
    EXPECT_TRUE(OS::GetFileSize(L"file", &size) && size.QuadPart == 5);
    // A null output pointer gives false instead of being written through.
    EXPECT_FALSE(OS::GetFileModifiedTime(L"file", nullptr));

    // A missing file counts as in use, so a caller that must tell the two apart has to ask
    // FileExists as well.
    EXPECT_TRUE(OS::IsFileInUse(L"missing"));
    EXPECT_FALSE(OS::FileExists(L"missing") || OS::FileIsReadOnly(L"missing") || OS::GetFileSize(L"missing", &size));
}

TEST_F(Folders, ReadOnlyAndHiddenChangeTogether)
{
    // Not every file system under Wine stores the hidden attribute.
    DWORD attributes = FILE_ATTRIBUTE_ARCHIVE;
    // Both swaps work on one variable and ignore the path, so no file is needed. The archive bit
    // shows that unrelated attributes survive: 0x20 becomes 0x23 and then 0x20 again. It also
    // keeps the value returned by the write swap nonzero, which counts as success.
    const auto read = SWAP_IMPORT(GetFileAttributesW, [&](const wchar_t*) { return attributes; });
    const auto write =
        SWAP_IMPORT(SetFileAttributesW, [&](const wchar_t*, DWORD wanted) { return attributes = wanted; });
    OS::SetFileReadonlyHidden(L"file", true);
    EXPECT_EQ(attributes, DWORD{FILE_ATTRIBUTE_ARCHIVE | FILE_ATTRIBUTE_READONLY | FILE_ATTRIBUTE_HIDDEN});
    EXPECT_TRUE(OS::FileIsReadOnly(L"file"));
    OS::SetFileReadonlyHidden(L"file", false);
    EXPECT_EQ(attributes, DWORD{FILE_ATTRIBUTE_ARCHIVE});
    EXPECT_FALSE(OS::FileIsReadOnly(L"file"));
}

TEST_F(Folders, CreatesAncestorsButNeverMistakesAFileForAFolder)
{
    EXPECT_TRUE(VFolder::CreateFolderAndItsAncestors(m_oRoot / L"a\\b\\c\\"));
    EXPECT_EQ(VFolder::DoesFolderExist(L"a\\b\\c"), 1);
    // A folder that already exists counts as created.
    EXPECT_TRUE(OS::CreateDirectoryW(m_oRoot / L"a\\b"));
    // A relative path is refused before any part of it is made. Has would find a stray folder,
    // since the current directory is the root.
    EXPECT_FALSE(OS::CreateDirectoryW(L"relative\\child") || Has(L"relative"));

    MakeReadOnlyFiles({L"file"});
    // A file in the way is a failure, both as the last part of the path and as an ancestor.
    EXPECT_FALSE(OS::CreateDirectoryW(m_oRoot / L"file"));
    EXPECT_FALSE(OS::CreateDirectoryW(m_oRoot / L"file\\child"));
}

TEST_F(Folders, CreatesBelowAShareThatRefusesToBeCreated)
{
    // This list plays the file system: a folder exists if it is listed, and can be created only if
    // its parent is. An attempt on \\server\share itself looks for \\server, finds nothing and is
    // denied. The call therefore has to notice that the share exists, then make a before b.
    std::vector<CVString> folders = {L"\\\\server\\share"};
    const auto exists = [&](const CVString& path) { return std::ranges::count(folders, path) != 0; };
    const auto attributes = SWAP_IMPORT(GetFileAttributesW, [&](const wchar_t* path) {
        return exists(path) ? FILE_ATTRIBUTE_DIRECTORY : INVALID_FILE_ATTRIBUTES;
    });
    const auto create = SWAP_IMPORT(CreateDirectoryW, [&](const CVString& path, SECURITY_ATTRIBUTES*) {
        if (!exists(path.Left(path.ReverseFind(L'\\'))))
            return FailWith(ERROR_ACCESS_DENIED)();
        folders.push_back(path);
        return TRUE;
    });
    EXPECT_TRUE(OS::CreateDirectoryW(L"\\\\server\\share\\a\\b"));
    EXPECT_TRUE(exists(L"\\\\server\\share\\a\\b"));
}

TEST_F(Folders, DeletesMatchingFilesAndTheFoldersThatBecomeEmpty)
{
    // The folder x.tmp holds nothing but deep\b.tmp, so it goes once that file is deleted, while y
    // stays because of kept. The file outside.tmp matches the pattern too, but lies beside the
    // tree.
    MakeReadOnlyFiles(
        {L"outside.tmp", L"tree\\a.tmp", L"tree\\x.tmp\\deep\\b.tmp", L"tree\\y\\c.tmp", L"tree\\y\\kept"});
    EXPECT_TRUE(OS::DeleteDirectory(L"tree\\", L"*.tmp"));
    EXPECT_FALSE(Has(L"tree\\a.tmp") || Has(L"tree\\x.tmp") || Has(L"tree\\y\\c.tmp"));
    EXPECT_TRUE(Has(L"tree\\y\\kept"));

    // A pattern may name a sub-folder, with either separator, and only what lies there matches.
    MakeReadOnlyFiles({L"tree\\kept"});
    for (const wchar_t* pattern : {L"y\\kept", L"y/kept"})
    {
        // On the first pass the file is still there from the earlier deletion. Later it has to be
        // made again, because the previous pattern removed it.
        if (!Has(L"tree\\y\\kept"))
            MakeReadOnlyFiles({L"tree\\y\\kept"});
        EXPECT_TRUE(OS::DeleteDirectory(L"tree", pattern));
        EXPECT_FALSE(Has(L"tree\\y\\kept")) << pattern;
        // Same file name, one level higher: the folder part of the pattern must count.
        EXPECT_TRUE(Has(L"tree\\kept")) << pattern;
    }

    EXPECT_FALSE(OS::DeleteDirectory(L"tree", L""));
    EXPECT_FALSE(OS::DeleteDirectory(L"missing", L"*.*"));
    // This reports success but deletes nothing: outside.tmp would match and is still there at the
    // end, and the next call needs tree to exist, as a missing folder gives false.
    EXPECT_TRUE(OS::DeleteDirectory(L".", L"*.*"));
    EXPECT_TRUE(OS::DeleteDirectory(m_oRoot / L"tree", L"*.*"));
    EXPECT_FALSE(Has(L"tree"));
    EXPECT_TRUE(Has(L"outside.tmp"));
}

TEST_F(Folders, NeverTouchesTheRootOfADrive)
{
    // Any listing started through FindFirstFileW fails the test and names its query. The invalid
    // handle stops the caller from going further, so a mistake here does no harm to the real
    // drive.
    const auto listing = SWAP_IMPORT(FindFirstFileW, [](const wchar_t* query, WIN32_FIND_DATAW*) {
        ADD_FAILURE() << query;
        return INVALID_HANDLE_VALUE;
    });
    // The shell pretends to succeed, so a refusal to copy from an empty path has to come from the
    // function's own check.
    const auto shell = SWAP_IMPORT(SHFileOperationW, [](SHFILEOPSTRUCTW*) { return 0; });
    // Different spellings of a root, or of a path that names no folder of its own. C:\windows\..
    // becomes a root only once it is resolved, so comparing the text as given would miss it.
    for (const CVString root : {L"", L"\\", L"C:", L"C:\\", L"C:\\\\", L"C://", L"C:\\.", L"C:\\windows\\..", L"\\."})
        EXPECT_EQ(OS::DeleteDirectoryRecursively(root, true), 0) << root;
    EXPECT_FALSE(OS::DeleteDirectory(L"", L"*.*"));
    EXPECT_FALSE(OS::CopyDirectoryUsingShell(L"", m_oRoot.Path()));
    std::vector<CVString> paths;
    EXPECT_FALSE(VFolder::EnumChildFiles(L"", paths, true));
}

TEST_F(Folders, DeletesATreeOrOnlyItsFiles)
{
    // These names begin like the entries "." and "..", so a walk that skips entries by their first
    // characters would overlook them.
    MakeReadOnlyFiles({L"tree\\.dot", L"tree\\..more\\file"});
    // With false only the files directly in the folder go; sub-folders keep their contents. With
    // true the folder itself goes too.
    EXPECT_EQ(VFolder::DeleteFolderAndItsContents(m_oRoot / L"tree", false), 1);
    EXPECT_FALSE(Has(L"tree\\.dot"));
    EXPECT_TRUE(Has(L"tree\\..more\\file"));
    EXPECT_EQ(VFolder::DeleteFolderAndItsContents(m_oRoot / L"tree\\", true), 1);
    EXPECT_FALSE(Has(L"tree"));
    // Nothing is left to delete, and that counts as success.
    EXPECT_EQ(OS::DeleteDirectoryRecursively(m_oRoot / L"tree", true), 1);
}

TEST_F(Folders, DeletesTheTreeItWasGivenWhileTheCurrentDirectoryMoves)
{
    // The second tree mirrors the first under another parent. If the relative path were resolved
    // again after the current directory has moved, the deletion would reach the mirror instead.
    MakeReadOnlyFiles({L"tree\\sub\\file", L"elsewhere\\tree\\sub\\file"});
    {
        // As another thread of the host may do at any moment.
        const auto moving = SWAP_IMPORT(DeleteFileW, [&](const wchar_t* path) {
            ::SetCurrentDirectoryW(m_oRoot / L"elsewhere");
            return ::DeleteFileW(path);
        });
        EXPECT_EQ(OS::DeleteDirectoryRecursively(L"tree", true), 1);
    }
    ::SetCurrentDirectoryW(m_oRoot.Path());
    EXPECT_FALSE(Has(L"tree"));
    EXPECT_TRUE(Has(L"elsewhere\\tree\\sub\\file"));
}

TEST_F(Folders, TellsWhatResistedDeletion)
{
    MakeFolder(m_oRoot / L"tree\\child");
    {
        // Creates the file as well as locking it, so the folder cannot be emptied while the handle
        // lives.
        const auto lock = Lock(L"tree\\child\\file");
        EXPECT_EQ(OS::DeleteDirectoryRecursively(L"tree", true), 0);
    }
    {
        // A folder is listed through its handle, a batch of entries at a time: a listing cut short after the first
        // batch leaves the folder.
        const auto brokenOff = SWAP_IMPORT(
            GetFileInformationByHandleEx, [](HANDLE file, FILE_INFO_BY_HANDLE_CLASS query, void* data, DWORD size) {
                // Only the follow-up query fails. FileFullDirectoryRestartInfo, which begins a
                // listing, passes through, so a first batch does arrive.
                return query != FileFullDirectoryInfo ? ::GetFileInformationByHandleEx(file, query, data, size)
                                                      : FailWith(ERROR_NETNAME_DELETED)();
            });
        EXPECT_EQ(OS::DeleteDirectoryRecursively(L"tree", true), 0);
    }
    const auto busy = SWAP_IMPORT(
        SetFileInformationByHandle, [](HANDLE file, FILE_INFO_BY_HANDLE_CLASS query, void* data, DWORD size) {
            // Refuses just the request that marks an entry for deletion; other uses of the
            // function go to Windows.
            return query == FileDispositionInfo ? FailWith(ERROR_SHARING_VIOLATION)()
                                                : ::SetFileInformationByHandle(file, query, data, size);
        });
    EXPECT_EQ(OS::DeleteDirectoryRecursively(L"tree", true), 0);
    // Here the folder named in the call is itself what resists, and the result is -1. In the call
    // above, something below the named folder resisted as well, which gives 0.
    EXPECT_EQ(OS::DeleteDirectoryRecursively(L"tree\\child", true), -1);
}

TEST_F(Folders, DeletionRemovesALinkAndSparesItsTarget)
{
    // Wine cannot remove a link.
    const auto removeLinks = SWAP_IMPORT(RemoveDirectoryW, [](const wchar_t* path) {
        if (!(::GetFileAttributesW(path) & FILE_ATTRIBUTE_REPARSE_POINT))
            return ::RemoveDirectoryW(path);
        RemoveTree(path);
        return TRUE;
    });
    MakeReadOnlyFiles({L"outside\\file"});
    for (const bool byPattern : {false, true})
    {
        // The link by name, the link with trailing backslashes, which Windows would take as its
        // target, and a tree that holds the link.
        for (const CVString doomed : {L"tree\\link", L"tree\\link\\\\", L"tree"})
        {
            // When only the link is deleted, the tree and its read-only files remain for the next
            // round, hence a new name each time.
            MakeReadOnlyFiles({L"tree\\" + UniqueName(L"file")});
            LinkFolder(m_oRoot / L"tree\\link", m_oRoot / L"outside");
            const CVString path = m_oRoot / doomed;
            EXPECT_EQ(byPattern ? OS::DeleteDirectory(path, L"*.*") : OS::DeleteDirectoryRecursively(path, true), 1);
            EXPECT_FALSE(Has(doomed)) << doomed;
            // Stops at once if the target was emptied, because the later rounds link to the same
            // folder.
            ASSERT_TRUE(Has(L"outside\\file")) << doomed;
        }
    }
}

// Wine cannot remove a link itself, and would remove an empty target in its place.
ImportSwap RemovableLinks()
{
    return SWAP_IMPORT(RemoveDirectoryW, [](const wchar_t* path) {
        // Only an entry that is itself a link takes the detour. The swap ends with the returned
        // object, so the caller has to keep it in a variable for as long as links must be
        // removable.
        if (!(::GetFileAttributesW(path) & FILE_ATTRIBUTE_REPARSE_POINT))
            return ::RemoveDirectoryW(path);
        RemoveTree(path);
        return TRUE;
    });
}

TEST_F(Folders, AFolderOnTheWayCannotBeSwappedForALinkOnceChecked)
{
    const auto removeLinks = RemovableLinks();
    const CVString files[] = {L"a\\tree\\file", L"a\\tree\\sub\\file", L"a\\tree\\sub\\deeper\\file"};
    // Above the tree, the tree itself, and a folder of the tree while it is walked.
    for (const CVString checked : {L"a", L"a\\tree", L"a\\tree\\sub"})
    {
        // What lies below the checked folder, copied to where the link would lead.
        const CVString decoy = UniqueName(L"decoy");
        for (const CVString& file : files)
        {
            MakeReadOnlyFiles({file});
            // For checked = a\tree, the file a\tree\sub\file is copied to decoy\sub\file, as
            // Mid(6) leaves \sub\file. For a\tree\sub, the file a\tree\file lies outside and gets
            // no copy.
            if (file.Find(checked + L'\\') == 0)
                MakeReadOnlyFiles({decoy + file.Mid(checked.GetLength())});
        }
        {
            // While this lives, an attempt is made to put a link to the decoy in place of the
            // checked folder.
            const FolderTakeOver takeOver(m_oRoot / checked, m_oRoot / decoy);
            EXPECT_EQ(OS::DeleteDirectoryRecursively(m_oRoot / L"a\\tree", true), 1) << checked;
            // Without Tried the round would show nothing. Moved must be false: the deletion has to
            // keep the folder from being replaced while it works.
            EXPECT_TRUE(takeOver.Tried() && !takeOver.Moved()) << checked;
        }
        EXPECT_FALSE(Has(L"a\\tree")) << checked;
        // Reads as an implication: a file below the checked folder must still have its copy in the
        // decoy.
        for (const CVString& file : files)
            ASSERT_TRUE(file.Find(checked + L'\\') != 0 || Has(decoy + file.Mid(checked.GetLength()))) << checked;
        // The parent a outlives the deletion and would disturb the next round.
        RemoveTree(m_oRoot / L"a");
    }
}

TEST_F(Folders, ALinkAboveTheTreeKeepsEverythingWhole)
{
    MakeReadOnlyFiles({L"outside\\tree\\file"});
    LinkFolder(m_oRoot / L"above\\link", m_oRoot / L"outside");
    for (const CVString tree : {L"above\\link\\tree", L"above\\link\\tree\\"})
    {
        // A link inside the tree, or named as the thing to delete, is simply removed. One higher
        // up would lead the whole deletion elsewhere, so the call refuses and touches nothing.
        EXPECT_EQ(OS::DeleteDirectoryRecursively(m_oRoot / tree, true), 0) << tree;
        EXPECT_EQ(VFolder::DeleteFolderAndItsContents(m_oRoot / tree, false), 0) << tree;
        ASSERT_TRUE(Has(L"outside\\tree\\file")) << tree;
    }
}

TEST_F(Folders, AFileWithAnotherNameIsNeitherChangedNorDeleted)
{
    MakeReadOnlyFiles({L"outside\\file", L"tree\\first"});
    // Both names now share one file, and attributes belong to the file, not to the name. Clearing
    // read-only in order to delete tree\second would therefore show in outside\file, so the entry
    // has to stay and the result is 0.
    ASSERT_TRUE(::CreateHardLinkW(m_oRoot / L"tree\\second", m_oRoot / L"outside\\file", nullptr));
    const DWORD attributes = ::GetFileAttributesW(m_oRoot / L"outside\\file");
    ASSERT_TRUE(attributes & FILE_ATTRIBUTE_READONLY);
    EXPECT_EQ(OS::DeleteDirectoryRecursively(m_oRoot / L"tree", true), 0);
    EXPECT_TRUE(Has(L"tree\\second"));
    EXPECT_EQ(::GetFileAttributesW(m_oRoot / L"outside\\file"), attributes);
    EXPECT_EQ(ReadBytes(m_oRoot / L"outside\\file"), Bytes("12345"));
}

TEST_F(Folders, AnEntryThatNoPathCanNameResists)
{
    // A path reads "x." and "x " as "x", another entry.
    for (const wchar_t* name : {L"x.", L"x "})
    {
        MakeReadOnlyFiles({L"tree\\x\\file"});
        // Made by a command of the host, since a Windows path would lose the final dot or space
        // and name x instead. The real x beside it is what a careless deletion would hit.
        ASSERT_EQ(RunHostCommand({L"mkdir", HostPath(m_oRoot / L"tree") + L'/' + name}), 0);
        EXPECT_EQ(OS::DeleteDirectoryRecursively(m_oRoot / L"tree", true), 0) << name;
        RemoveTree(m_oRoot / L"tree");
    }
}

TEST_F(Folders, TheShellIsNeverLetIntoALink)
{
    MakeReadOnlyFiles({L"outside\\file"});
    for (const bool removable : {false, true})
    {
        // Wine cannot remove a link, and its shell would walk into one.
        const auto removeLinks = SWAP_IMPORT(RemoveDirectoryW, [&](const wchar_t* path) {
            if (!(::GetFileAttributesW(path) & FILE_ATTRIBUTE_REPARSE_POINT))
                return ::RemoveDirectoryW(path);
            if (removable)
                RemoveTree(path);
            return BOOL(removable);
        });
        // The expected result equals removable. If the link cannot be removed, the shell must not
        // be started and the folder stays; if it can, the link goes first and the shell deletes
        // the rest.
        for (const CVString doomed : {L"tree", L"tree\\deep\\link"})
        {
            MakeReadOnlyFiles({L"tree\\file"});
            LinkFolder(m_oRoot / L"tree\\deep\\link", m_oRoot / L"outside");
            EXPECT_EQ(OS::DeleteDirectoryUsingShell(m_oRoot / doomed), removable) << doomed;
            EXPECT_NE(Has(doomed), removable) << doomed;
            ASSERT_TRUE(Has(L"outside\\file")) << doomed;
            RemoveTree(m_oRoot / L"tree");
        }
    }
}

TEST_F(Folders, TheShellDeletesTheTreeWhoseLinksWereRemoved)
{
    MakeFolder(m_oRoot / L"tree");
    MakeFolder(m_oRoot / L"elsewhere\\tree");
    // The search runs before the directory moves, so the look for links sees the right folder. A
    // relative path resolved after that would mean elsewhere\tree, which exists and would raise no
    // error.
    const auto moving = SWAP_IMPORT(FindFirstFileW, [&](const wchar_t* query, WIN32_FIND_DATAW* found) {
        const HANDLE search = ::FindFirstFileW(query, found);
        // As another thread of the host may do at any moment.
        ::SetCurrentDirectoryW(m_oRoot / L"elsewhere");
        return search;
    });
    CVString deleted;
    // Records the path instead of deleting. The shell takes a list of paths that ends with two
    // nulls, and the assignment keeps the text up to the first null.
    const auto shell = SWAP_IMPORT(SHFileOperationW, [&](SHFILEOPSTRUCTW* request) {
        deleted = request->pFrom;
        return 0;
    });
    EXPECT_TRUE(OS::DeleteDirectoryUsingShell(L"tree"));
    ::SetCurrentDirectoryW(m_oRoot.Path());
    EXPECT_EQ(deleted, m_oRoot / L"tree");
}

TEST_F(Folders, CopiesAndDeletesThroughTheShell)
{
    WriteBytes(m_oRoot / L"source\\child\\file", Bytes("content"));
    WriteBytes(m_oRoot / L"source\\top", {});
    EXPECT_TRUE(OS::CopyDirectoryUsingShell(m_oRoot / L"source", m_oRoot / L"copy"));
    EXPECT_EQ(ReadBytes(m_oRoot / L"copy\\child\\file"), Bytes("content"));
    EXPECT_TRUE(OS::CopyFileOrDirectoryUsingShell(m_oRoot / L"source\\top", m_oRoot / L"single") && Has(L"single"));
    EXPECT_FALSE(OS::CopyDirectoryUsingShell(m_oRoot / L"missing", m_oRoot / L"copy"));

    EXPECT_TRUE(OS::DeleteDirectoryUsingShell(m_oRoot / L"copy"));
    EXPECT_FALSE(Has(L"copy"));
}

TEST_F(Folders, ListsChildren)
{
    MakeReadOnlyFiles({L"file", L".child\\inner"});
    std::vector<CVString> paths = {L"old"};
    // With false the results are added to what the list holds, hence old remains. A folder that
    // cannot be listed adds nothing. With true the list is emptied first. Only direct children are
    // listed, so inner does not appear.
    EXPECT_TRUE(VFolder::EnumChildFolders(m_oRoot / L"", paths, false));
    EXPECT_FALSE(VFolder::EnumChildFiles(m_oRoot / L"missing", paths, false));
    EXPECT_THAT(paths, UnorderedElementsAre(L"old", m_oRoot / L".child"));
    EXPECT_TRUE(VFolder::EnumChildFiles(m_oRoot.Path(), paths, true));
    EXPECT_THAT(paths, UnorderedElementsAre(m_oRoot / L"file"));
}

TEST_F(Folders, TellsAMissingFolderFromAnUnreadableOne)
{
    MakeReadOnlyFiles({L"file"});
    // Null, empty, a file and a missing parent are plain answers of "no", not errors.
    for (const wchar_t* path : std::initializer_list<const wchar_t*>{nullptr, L"", L"file", L"missing", L"missing\\a"})
        EXPECT_EQ(VFolder::DoesFolderExist(path), 0);
    const auto denied = SWAP_IMPORT(GetFileAttributesW, [](const wchar_t*) {
        ::SetLastError(ERROR_ACCESS_DENIED);
        return INVALID_FILE_ATTRIBUTES;
    });
    // The result has three values, so a caller that tests it for nonzero would take an unreadable
    // folder for an existing one.
    EXPECT_EQ(VFolder::DoesFolderExist(m_oRoot.Path()), -1);
}

TEST_F(Folders, NamesATemporaryFileAndMakesItOnlyWithoutAGuid)
{
    const CVString name = OS::GetTempFileNameW(L"job", 0);
    const CVString start = OS::GetTempPathW() + L"job{";
    EXPECT_EQ(name.Left(start.GetLength()), start);
    // A GUID in braces has 38 characters. The opening one belongs to start, which leaves 36 for
    // the digits, hyphens included.
    EXPECT_EQ(name.Mid(start.GetLength() + 36), L"}.tmp");
    EXPECT_NE(name, OS::GetTempFileNameW(L"job", 0));
    EXPECT_FALSE(Exists(name));

    // Without a GUID the name comes from a way that creates the file to reserve it, so a missing
    // folder yields an empty name.
    const auto noGuid = SWAP_IMPORT(CoCreateGuid, [](GUID*) { return E_FAIL; });
    EXPECT_TRUE(Exists(OS::GetTempFileNameW(m_oRoot.Path(), L"job", 0)));
    EXPECT_EQ(OS::GetTempFileNameW(m_oRoot / L"missing", L"job", 0), L"");
}

TEST(OperatingSystemPaths, GivesTheStandardFoldersAndTheComputersName)
{
    wchar_t text[MAX_PATH]{};
    ::GetWindowsDirectoryW(text, MAX_PATH);
    EXPECT_EQ(OS::GetWindowsDirectoryW(), text);
    // Compared without case, since systems spell this folder's name differently.
    EXPECT_EQ(OS::GetSystemDirectoryW().CompareNoCase(CVString(text) + L"\\system32"), 0);
    EXPECT_EQ(OS::GetColorDirectoryPath(), OS::GetSystemDirectoryW() + L"\\spool\\drivers\\color");
    EXPECT_EQ(OS::GetTempPathW().Right(1), L"\\");
    ::GetEnvironmentVariableW(L"COMPUTERNAME", text, MAX_PATH);
    EXPECT_EQ(OS::GetComputerNameW(), text);
}

TEST(OperatingSystemPaths, AddsOrRemovesOneTrailingBackslash)
{
    // Columns: the path, the result of adding, the result of removing. An empty path stays empty,
    // as a lone backslash would mean a root. Of two trailing backslashes, adding changes nothing
    // and removing takes just one.
    const std::array<CVString, 3> cases[] = {{L"", L"", L""}, {L"a", L"a\\", L"a"}, {L"a\\\\", L"a\\\\", L"a\\"}};
    for (const auto& [path, with, without] : cases)
    {
        CVString changed = path;
        OS::MakeSurePathEndsWithBackslash(changed);
        EXPECT_EQ(changed, with);
        changed = path;
        OS::RemoveTrailingBackslashIfPresent(changed);
        EXPECT_EQ(changed, without);
    }
}

} // namespace

// Works outside the fixture's temporary folder, in a place shared by the whole prefix, so it
// cleans up itself and two runs at once would disturb each other.
TEST(FoldersAlone, DeletesATreeOnAShare)
{
    // The folder of the prefix that stands for \\q4share\data: every program of the prefix sees it.
    const CVString host = HostPath(L"C:\\") + L"../dosdevices/unc/q4share";
    ASSERT_EQ(RunHostCommand({L"mkdir", L"-p", host + L"/data"}), 0);
    WriteBytes(L"\\\\q4share\\data\\tree\\sub\\file", Bytes("x"));
    EXPECT_EQ(OS::DeleteDirectoryRecursively(L"\\\\q4share\\data\\tree", true), 1);
    EXPECT_FALSE(Exists(L"\\\\q4share\\data\\tree"));
    // The top of a share is refused like the root of a drive.
    EXPECT_EQ(OS::DeleteDirectoryRecursively(L"\\\\q4share\\data", true), 0);
    EXPECT_TRUE(Exists(L"\\\\q4share\\data"));
    RunHostCommand({L"rm", L"-rf", host});
}

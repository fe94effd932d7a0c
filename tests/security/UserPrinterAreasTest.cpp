#include "environment/security/ResourceAccessControl.h"
#include "environment/security/User.h"
#include "support/IsolatedCommonData.h"
#include "support/TestPrinter.h"

#include <aclapi.h>

namespace
{

CVString Owner()
{
    return ResourceAccessControl().CreateRegKeyNameBasedOnThreadOwner();
}

TEST(UserPrinterAreas, NameTheKeysOfTheGivenPrinterOrElseTheHandles)
{
    const TestPrinter printer;
    const CVString user = LR"(Software\Vorla\PrinterDriver\V5.0\Low\)" + Owner() + L'\\';
    for (const auto& [getKey, tail] : {std::pair{&User::GetCurrentUsersRegKeyNameForPrinter, L""},
                                       {&User::GetCurrentUsersRegKeyForPtPcCache, L"\\PtPcCache"},
                                       {&User::GetCurrentUsersRegKeyForDevmodeMergeCache, L"\\MergedDms"},
                                       {&User::GetCurrentUsersRegKeyForDevmode1stLevelCache, L"\\MergedDms"}})
    {
        HKEY root = nullptr;
        CVString key;
        getKey(printer.Handle(), LR"(\\host\A)", root, key);
        EXPECT_EQ(root, HKEY_LOCAL_MACHINE);
        EXPECT_EQ(key, user + L"``host`A" + tail);
        getKey(printer.Handle(), nullptr, root, key);
        EXPECT_EQ(key, user + printer.Name() + tail);
    }
}

TEST(UserPrinterAreas, NameTheFoldersAndTheCacheFile)
{
    // The hashes are Python's, of the key in UTF-16 with its ASCII letters in lower case.
    EXPECT_EQ(User::GetCurrentUsersDevmodeMergeCacheFileName(L"P13"), L"l2c_11f45a6.cache");
    EXPECT_EQ(User::GetCurrentUsersDevmodeMergeCacheFileName(L"p13"), L"l2c_11f45a6.cache");
    EXPECT_EQ(User::GetCurrentUsersDevmodeMergeCacheFileName(L"\u00C4"), L"l2c_ee4f0cf5.cache");

    const IsolatedCommonData common;
    const CVString base = common.LowIntegrityBase() + L'\\';
    long status = 1;
    EXPECT_EQ(User::GetCurrentUsersFolderPathForPtPcCache(nullptr, L"A?", false, status, nullptr),
              base + Owner() + LR"(\A&QM&\PtPcCache)");
    EXPECT_EQ(status, 0);
    EXPECT_EQ(User::GetCurrentUsersDevmodeMergeCacheFileNameAndPath(L"Office", L"user", L"Owner", nullptr, false),
              base + LR"(Owner\office\MergedDms\l2c_f5ec21b0.cache)");
    const TempFolder given;
    EXPECT_EQ(User::GetCurrentUsersFolderPathForPtPcCache(nullptr, L"A", true, status, given.Path()),
              given / L"A\\PtPcCache");
    EXPECT_TRUE(Exists(given / L"A\\PtPcCache"));
    EXPECT_FALSE(Exists(base));

    EXPECT_EQ(User::GetCurrentUsersDevmodeMergeCacheFileNameAndPath(L"Office", nullptr, L"", nullptr, false),
              base + Owner() + LR"(\office\MergedDms\l2c_f5ec21b0.cache)");
    EXPECT_TRUE(Exists(base + Owner()) && !Exists(base + Owner() + L"\\office"));
}

TEST(UserPrinterAreas, GiveAMissingBaseFolderItsRights)
{
    const IsolatedCommonData common;
    int changes = 0;
    const auto counting = SWAP_IMPORT(SetSecurityInfo, [&](auto... arguments) {
        ++changes;
        return ::SetSecurityInfo(arguments...);
    });

    long status = 0;
    EXPECT_TRUE(Exists(User::GetCurrentUsersFolderPathForPtPcCache(nullptr, L"A", true, status, L"")));
    EXPECT_GT(std::exchange(changes, 0), 0);

    RemoveTree(common.LowIntegrityBase());
    User::GetCurrentUsersDevmodeMergeCacheFileNameAndPath(L"A", nullptr, L"Owner", nullptr, true);
    EXPECT_TRUE(Exists(common.LowIntegrityBase() + LR"(\Owner\a\MergedDms)"));
    EXPECT_GT(changes, 0);
}

} // namespace

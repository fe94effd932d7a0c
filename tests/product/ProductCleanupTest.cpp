/*
 * Sets up registry keys, cache folders and driver data folders for printers that exist and
 * printers that do not, runs the clean-ups of ProductData, and checks what is left. SharedStorage
 * puts the shared keys and folders into a registry and a common folder of the test's own, and
 * Cleanup makes single steps callable where an entry point would run several. The isolating
 * objects and test printers have to be made before the data is written and live until the last
 * check, since the clean-ups go through everything they find. Several tests add links to places
 * outside, which must come through untouched.
 */
#include "environment/product/ProductData.h"

#include "environment/security/User.h"
#include "support/ImportSwap.h"
#include "support/IsolatedCommonData.h"
#include "support/IsolatedRegistry.h"
#include "support/IsolatedSpooler.h"
#include "support/Registry.h"
#include "support/TakeOver.h"
#include "support/TestPrinter.h"
#include "utilities/utilitiesdll/crypto/Hash32.h"
#include "utilities/utilitiesdll/storage/LowRightsStorage.h"

#include <functional>
#include <optional>
#include <utility>
#include <winddiui.h>

namespace
{

// Reaches the steps that the entry points put together.
class Cleanup : public ProductData
{
public:
    using ProductData::DeleteOrphanedPerPrinterCacheFilesInSharedLowIntegrityKey;
    using ProductData::DeleteOrphanedPerPrinterPtPcCacheFilesFromTempFolder;
    using ProductData::DeleteOrphanedPerPrinterRegKeysExceptSharedLowIntegrityKey;
    using ProductData::DeleteOrphanedPerPrinterRegKeysInSharedLowIntegrityKey;
};

// Callers put the returned name below HKEY_LOCAL_MACHINE without asking for the root again, so the
// root is checked here.
CVString SharedKey()
{
    HKEY root = nullptr;
    CVString name;
    User::GetBaseLowIntegrityRegKeyNameCreatedAtInstall(root, name);
    EXPECT_EQ(root, HKEY_LOCAL_MACHINE);
    return name;
}

// Two owners' shared storage for printers, each a key with a value and a folder with a file, in a registry and a
// common application-data folder of the test's own: the clean-ups of other tests never see them. The registry is the
// test's spooler's where a TestPrinter has made one already.
struct SharedStorage
{
    // A test that needs a TestPrinter has to make it before this object. Its registry is then
    // found active here, and no second one is laid over it, in which the printer would be unknown.
    SharedStorage()
    {
        if (!IsolatedRegistry::IsActive())
            registry.emplace();
    }

    std::optional<IsolatedRegistry> registry;
    // Has to stand before the two folder paths: members are initialised in the order of their
    // declaration, and the paths are meant to lie in this folder.
    const IsolatedCommonData common;
    const CVString key = SharedKey();
    const CVString current = User::GetBaseLowIntegrityFolderPathCreatedAtInstall(false);
    const CVString older = User::GetBaseLowIntegrityFolderPathCreatedAtInstallOld(false);

    void Add(const CVString& owner, const CVString& printer) const
    {
        // The printer's key gets a value and, below, two further levels, so a clean-up has to
        // remove a whole tree. The cache file goes below the current folder only; a test that
        // needs the older one writes there itself.
        WriteRegistry(HKEY_LOCAL_MACHINE, key + L'\\' + owner + L'\\' + printer, L"v", RegDword(1));
        WriteRegistry(HKEY_LOCAL_MACHINE, key + L'\\' + owner + L'\\' + printer + L"\\MergedDms\\1stLevel", L"v",
                      RegDword(1));
        WriteBytes(current + L'\\' + owner + L'\\' + printer + L"\\cache.bin", Bytes("x"));
    }
};

} // namespace

// Shared keys and shared folders follow opposite rules for installed printers: the plain printer
// keeps its keys and loses its folders, the low-rights printer loses its keys and keeps its
// folders. The printer that is gone loses both. One call has to get all of this right for two
// owners at once.
TEST(ProductCleanup, KeepsExactlyWhatTheInstalledPrintersUse)
{
    const TestPrinter plain;
    const TestPrinter lowRights;
    LowRightsStorage::SetLowRightsDriverFlag(lowRights.Handle());
    const CVString gone = UniqueName(L"deleted");
    const SharedStorage shared;
    for (const wchar_t* owner : {L"owner1", L"owner2"})
    {
        for (const CVString& printer : {plain.Name(), lowRights.Name(), gone})
            shared.Add(owner, printer);
    }
    // Stands among the printers' folders without being one. It has no installed printer's name,
    // yet it has to stay.
    MakeFolder(shared.current + L"\\owner1\\PrivateConfiguration");
    WriteBytes(shared.older + L"\\owner3\\" + gone + L"\\old.bin", Bytes("x"));
    // The low-rights printer's folders stay while its machine key is there.
    const CVString base = User::GetUserBasePathFromRegistry(true);
    MakeKey(HKEY_LOCAL_MACHINE, base + L'\\' + lowRights.Name());
    // A planted link to a folder elsewhere.
    const TempFolder elsewhere;
    WriteBytes(elsewhere / L"precious.txt", Bytes("keep"));
    LinkFolder(shared.current + L"\\owner2\\planted", elsewhere.Path());
    // Per-printer keys of the current user: only a printer's is deleted, and only when no printer has its name.
    for (const CVString& name : {plain.Name(), gone})
        MakeKey(HKEY_CURRENT_USER, base + L'\\' + name + L"\\MergedDms");
    // Settings has no MergedDms below it, unlike the printers' keys. The next key does have one
    // and ends in the name of the deleted printer, but its prefix makes it another name, so it
    // stays too.
    MakeKey(HKEY_CURRENT_USER, base + L"\\Settings");
    MakeKey(HKEY_CURRENT_USER, base + L"\\//CSR|" + gone + L"\\MergedDms");

    CVString event = gone;
    EXPECT_TRUE(ProductData::GarbageCollectOrphanedPerPrinterRegKeysAndTempFiles(event, PRINTER_EVENT_DELETE));

    for (const wchar_t* owner : {L"owner1", L"owner2"})
    {
        const CVString ownerKey = shared.key + L'\\' + owner;
        // A low-rights printer keeps its data elsewhere, so its shared keys go.
        EXPECT_TRUE(KeyExists(HKEY_LOCAL_MACHINE, ownerKey + L'\\' + plain.Name())) << owner;
        EXPECT_FALSE(KeyExists(HKEY_LOCAL_MACHINE, ownerKey + L'\\' + lowRights.Name())) << owner;
        EXPECT_FALSE(KeyExists(HKEY_LOCAL_MACHINE, ownerKey + L'\\' + gone)) << owner;

        const CVString ownerFolder = shared.current + L'\\' + owner;
        EXPECT_FALSE(Exists(ownerFolder + L'\\' + plain.Name())) << owner;
        EXPECT_TRUE(Exists(ownerFolder + L'\\' + lowRights.Name() + L"\\cache.bin")) << owner;
        EXPECT_FALSE(Exists(ownerFolder + L'\\' + gone)) << owner;
    }
    EXPECT_TRUE(Exists(shared.current + L"\\owner1\\PrivateConfiguration"));
    EXPECT_EQ(ReadBytes(elsewhere / L"precious.txt"), Bytes("keep"));
    // The deleted printer's folder was all that this owner had, and the emptied owner's folder
    // goes with it.
    EXPECT_FALSE(Exists(shared.older + L"\\owner3"));

    EXPECT_TRUE(KeyExists(HKEY_CURRENT_USER, base + L'\\' + plain.Name()));
    EXPECT_FALSE(KeyExists(HKEY_CURRENT_USER, base + L'\\' + gone));
    EXPECT_TRUE(KeyExists(HKEY_CURRENT_USER, base + L"\\Settings"));
    EXPECT_TRUE(KeyExists(HKEY_CURRENT_USER, base + L"\\//CSR|" + gone));
}

// The printer stays installed during both calls; the event makes the difference. At
// PRINTER_EVENT_INITIALIZE it counts as in use and the base folder stays. At PRINTER_EVENT_DELETE
// it counts as gone although it is still in the list, and as no other low-rights printer is left,
// the whole base folder goes and not just the printer's part.
TEST(ProductCleanup, TheLastLowRightsPrinterTakesTheBaseFolderOnlyWhenItIsDeleted)
{
    const TestPrinter lowRights;
    LowRightsStorage::SetLowRightsDriverFlag(lowRights.Handle());
    const SharedStorage shared;
    shared.Add(L"owner1", lowRights.Name());
    // Which holds the shared folders while it lives.
    LowRightsStorage storage(L"P", L"F", nullptr, nullptr, nullptr);
    ASSERT_TRUE(storage.SetLongValue(nullptr, L"k", 1));
    ProductData::InstalledPrinters printers;
    ASSERT_TRUE(ProductData::EnumeratePerPrinterRegKeysForInstalledPrinters(printers));
    // The list is handed to the call itself, so a copy is needed to see that the first event
    // leaves it unchanged.
    const ProductData::InstalledPrinters before = printers;

    CVString printer = lowRights.Name();
    EXPECT_TRUE(Cleanup::DeleteOrphanedPerPrinterCacheFilesInSharedLowIntegrityKey(printer, PRINTER_EVENT_INITIALIZE,
                                                                                   printers));
    EXPECT_TRUE(Exists(shared.current));
    EXPECT_EQ(printers, before);
    EXPECT_TRUE(
        Cleanup::DeleteOrphanedPerPrinterCacheFilesInSharedLowIntegrityKey(printer, PRINTER_EVENT_DELETE, printers));
    // The storage object is still alive here, so the deletion has to work while the folders are
    // held.
    EXPECT_FALSE(Exists(shared.current));
}

// During the clean-up, something tries to replace the owner's folder with a link to the decoy. The
// decoy holds a folder of the same printer name, so a deletion that followed the link would find
// cache.bin there and remove it.
TEST(ProductCleanup, AnOwnersFolderCannotBeSwappedForALinkWhileAPrintersDataIsDeleted)
{
    const SharedStorage shared;
    const CVString printer = UniqueName(L"victim");
    shared.Add(L"owner1", printer);
    const TempFolder decoy;
    WriteBytes(decoy / (printer + L"\\cache.bin"), Bytes("keep"));
    {
        const FolderTakeOver takeOver(shared.current + L"\\owner1", decoy.Path());
        CVString name = printer;
        EXPECT_TRUE(ProductData::GarbageCollectSharedLowIntegrityKeyRegKeysAndFilesForOnePrinter(name));
        // Both halves matter: without an attempt during the call, an unmoved folder would prove
        // nothing.
        EXPECT_TRUE(takeOver.Tried() && !takeOver.Moved());
    }
    EXPECT_FALSE(Exists(shared.current + L"\\owner1\\" + printer));
    EXPECT_EQ(ReadBytes(decoy / (printer + L"\\cache.bin")), Bytes("keep"));
}

TEST(ProductCleanup, RemovesOnePrintersSharedStorageUnderEveryOwner)
{
    const SharedStorage shared;
    const CVString victim = UniqueName(L"victim");
    for (const wchar_t* owner : {L"owner1", L"owner2"})
    {
        shared.Add(owner, victim);
        shared.Add(owner, L"other");
    }
    // Names that would reach beyond one printer are refused, and change nothing.
    for (CVString name : {L"", L"..", L". .", L"owner1\\other", L"a/b"})
        EXPECT_FALSE(ProductData::GarbageCollectSharedLowIntegrityKeyRegKeysAndFilesForOnePrinter(name))
            << name.GetLpcwstr();
    // The refused names were an empty one, dots, and names with a separator. Joined to an owner's
    // folder, an empty name would mean that folder with all its printers, and .. the folder above
    // it, so the other printer's data shows whether one of them got through.
    EXPECT_TRUE(Exists(shared.current + L"\\owner1\\other"));

    CVString name = victim;
    EXPECT_TRUE(ProductData::GarbageCollectSharedLowIntegrityKeyRegKeysAndFilesForOnePrinter(name));
    for (const wchar_t* owner : {L"owner1", L"owner2"})
    {
        EXPECT_FALSE(KeyExists(HKEY_LOCAL_MACHINE, shared.key + L'\\' + owner + L'\\' + victim));
        EXPECT_FALSE(Exists(shared.current + L'\\' + owner + L'\\' + victim));
        EXPECT_TRUE(Exists(shared.current + L'\\' + owner + L"\\other"));
    }
}

// Any user may make a link below the shared key, at an owner's key or at a printer's key below it.
TEST(ProductCleanup, DeletesNoKeyThatALinkInTheSharedKeyLeadsTo)
{
    const SharedStorage shared;
    const CVString printer = UniqueName(L"gone");
    // The same link has to survive three ways in: the step for the shared key, the clean-up for
    // one printer, and the full run at a deletion event. Each entry runs once for every place of
    // the link.
    const struct
    {
        const char* name;
        std::function<void()> run;
    } cleanups[] = {
        {"the shared key's clean-up",
         [] {
             // With an empty list no printer counts as installed, so every printer's key in the
             // shared key is up for deletion.
             ProductData::InstalledPrinters none;
             EXPECT_TRUE(Cleanup::DeleteOrphanedPerPrinterRegKeysInSharedLowIntegrityKey(none));
         }},
        {"one printer's clean-up",
         [&] {
             CVString name = printer;
             ProductData::GarbageCollectSharedLowIntegrityKeyRegKeysAndFilesForOnePrinter(name);
         }},
        {"a printer's deletion event",
         [&] {
             CVString event = printer;
             EXPECT_TRUE(ProductData::GarbageCollectOrphanedPerPrinterRegKeysAndTempFiles(event, PRINTER_EVENT_DELETE));
         }},
    };
    for (const auto& [name, cleanup] : cleanups)
    {
        for (const bool atOwner : {true, false})
        {
            // Through the owner's link, the printer's key would be the target's sub-key.
            const TargetKey target(printer);
            // A new owner's name in each round keeps a link that an earlier round left behind out
            // of the way.
            const CVString owner = shared.key + L'\\' + UniqueName(L"owner");
            const KeyLink link(HKEY_LOCAL_MACHINE, atOwner ? owner : owner + L'\\' + printer, target.Path());
            cleanup();
            EXPECT_TRUE(target.IsUntouched()) << name << (atOwner ? ", at the owner's key" : ", at the printer's key");
            // A printer's key that is a link is deleted as a link.
            EXPECT_TRUE(atOwner || !link.Exists());
        }
    }
}

TEST(ProductCleanup, NeverTakesTheSharedKeyForAPrintersKey)
{
    const IsolatedRegistry registry;
    const CVString base = User::GetUserBasePathFromRegistry(true);
    const CVString gone = base + UniqueName(L"gone");
    // The shared key gets the same sub-key as a printer's key, so the presence of MergedDms cannot
    // tell the two apart.
    MakeKey(HKEY_LOCAL_MACHINE, SharedKey() + L"\\MergedDms");
    MakeKey(HKEY_LOCAL_MACHINE, gone + L"\\MergedDms");
    EXPECT_TRUE(Cleanup::DeleteOrphanedPerPrinterRegKeysExceptSharedLowIntegrityKey(ProductData::CT_LOCAL_MACHINE));
    EXPECT_TRUE(KeyExists(HKEY_LOCAL_MACHINE, SharedKey() + L"\\MergedDms"));
    // The counterpart to the check above: it shows that the clean-up did run and delete, and did
    // not merely leave everything alone.
    EXPECT_FALSE(KeyExists(HKEY_LOCAL_MACHINE, gone));
}

TEST(ProductCleanup, DeletesTheProductDataFoldersOfNoInstalledDriver)
{
    // The core module's name in any case marks a driver of the family.
    const TestPrinter installed({.driver = {.dataFile = L"vAB12cQN.ini", .dependentFiles = {L"Q4COREQN.DLL"}}});
    std::vector<CVString> used;
    ASSERT_TRUE(ProductData::EnumerateProductDataFoldersUsedByInstalledDrivers(used));
    // The folder name comes from the driver's data file: vAB12cQN.ini gives AB12, which is set
    // between q4 and qn, all in lower case.
    EXPECT_EQ(used, std::vector<CVString>{L"q4ab12qn"});

    const CVString folder = installed.Driver().PathOf(L"Vorla\\Product Data");
    for (const wchar_t* name : {L"q4AB12QN\\V5.0\\a.map", L"q4ZZ99QN\\V5.0\\a.map", L"Public\\DCPs\\x.txt"})
        WriteBytes(folder + L'\\' + name, Bytes("x"));
    EXPECT_TRUE(ProductData::DeleteOrphanedProductDataFolders());
    // On the disk the folder is q4AB12QN while the list of used ones says q4ab12qn, so the
    // comparison must ignore case. The Public folder is in no driver's list either, but it is not
    // named like a product's folder and stays.
    EXPECT_TRUE(Exists(folder + L"\\q4AB12QN\\V5.0\\a.map"));
    EXPECT_FALSE(Exists(folder + L"\\q4ZZ99QN"));
    EXPECT_TRUE(Exists(folder + L"\\Public\\DCPs\\x.txt"));
}

TEST(ProductCleanup, ATargetWithoutARootDoesNothing)
{
    // Should a clean-up run after all, it finds only what is the test's own.
    const IsolatedRegistry registry;
    const IsolatedCommonData common;
    // This step has no folder to clean for the terminal server target, and the value 7 below is
    // outside the known targets. Both have to be refused, not led to some default place.
    EXPECT_FALSE(
        Cleanup::DeleteOrphanedPerPrinterPtPcCacheFilesFromTempFolder(ProductData::CT_TERMINAL_SERVER_INSTALL));
    EXPECT_FALSE(Cleanup::DeleteOrphanedPerPrinterRegKeysExceptSharedLowIntegrityKey(ProductData::CleanupTarget{7}));
    CVString none;
    EXPECT_TRUE(ProductData::GarbageCollectOrphanedPerPrinterRegKeysAndTempFiles(none, PRINTER_EVENT_DELETE));
}

TEST(ProductCleanup, AnExceptionLeavesTheNextRunFree)
{
    // Each run cleans the shared key and folders of every printer that is gone: these are the test's own.
    const IsolatedSpooler spooler;
    const IsolatedCommonData common;
    const CVString gone = UniqueName(L"deleted");
    // Only the machine side cleans this root.
    const CVString terminalServerKey =
        CVString(L"SOFTWARE\\Microsoft\\Windows NT\\CurrentVersion\\Terminal Server\\Install\\") +
        User::GetUserBasePathFromRegistry(true) + L'\\' + gone;
    {
        bool thrown = false;
        const auto failing = SWAP_IMPORT(EnumPrintersW,
                                         [&](DWORD flags, LPWSTR name, DWORD level, LPBYTE buffer, DWORD size,
                                             LPDWORD needed, LPDWORD returned) -> BOOL {
                                             // std::exchange returns the old value, so the first
                                             // enumeration throws and later ones reach the
                                             // spooler. The exception must not leave the entry
                                             // point, which is still expected to return true.
                                             if (!std::exchange(thrown, true))
                                                 throw std::bad_alloc();
                                             return ::EnumPrintersW(flags, name, level, buffer, size, needed, returned);
                                         });
        CVString event = gone;
        EXPECT_TRUE(ProductData::GarbageCollectOrphanedPerPrinterRegKeysAndTempFiles(event, PRINTER_EVENT_DELETE));
        ASSERT_TRUE(thrown);
    }
    // Made only after the failed run, so that its deletion can only be the work of the second one.
    // If the first run had left its mark behind, the second would skip the machine side and the
    // key would stay.
    MakeKey(HKEY_LOCAL_MACHINE, terminalServerKey + L"\\MergedDms");
    CVString event = gone;
    EXPECT_TRUE(ProductData::GarbageCollectOrphanedPerPrinterRegKeysAndTempFiles(event, PRINTER_EVENT_DELETE));
    EXPECT_FALSE(KeyExists(HKEY_LOCAL_MACHINE, terminalServerKey)) << "the machine side was left marked as running";
}

TEST(ProductCleanup, DeletesThePtPcCacheFoldersOfPrintersThatAreGone)
{
    const TestPrinter installed;
    const TempFolder temp;
    const CVString base = User::GetUserBasePathFromRegistry(true);
    // The clean-up is given a target but no folder, so the test's temp folder has to reach it
    // through this value.
    WriteRegistry(HKEY_CURRENT_USER, base, L"TPath", RegText(temp.Path()));
    long status = 0;
    const CVString cache = User::GetCurrentUsersFolderPathForPtPcCache(nullptr, {}, false, status, temp.Path());
    CVString keyName = installed.Name();
    // A cache folder is named by the hash of the printer's name, taken after backslashes have
    // become slashes and written as lower-case hex without leading zeros. Hashing the name
    // unchanged would give a network printer's folder another name, and the clean-up would delete
    // it as a leftover.
    keyName.Replace(L'\\', L'/');
    const CVString kept = CVString::FormatString(L"%x", static_cast<unsigned int>(Hash32::GetHash32(keyName)));
    // deadbeef has the form of a hash but belongs to no installed printer, so it has to go. The
    // name .hidden is no hex number and has to stay.
    for (const CVString& name : {kept, CVString(L"deadbeef"), CVString(L".hidden")})
        WriteBytes(cache + L'\\' + name + L"\\cache.bin", Bytes("x"));

    EXPECT_TRUE(Cleanup::DeleteOrphanedPerPrinterPtPcCacheFilesFromTempFolder(ProductData::CT_CURRENT_USER));
    EXPECT_TRUE(Exists(cache + L'\\' + kept + L"\\cache.bin"));
    EXPECT_FALSE(Exists(cache + L"\\deadbeef"));
    EXPECT_TRUE(Exists(cache + L"\\.hidden"));
}

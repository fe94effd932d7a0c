/*
 * Checks how an OperatingSystem object holds a loaded module and remembers a file's version data.
 * It loads small DLLs that carry known versions and asks Windows whether they are still in the
 * process. A second group of tests shows that version queries answer from a block kept in the
 * object, so the order of calls decides which file the answer is about. Swapped version functions
 * cover reads that fail or return too little.
 */
#include "environment/system/OperatingSystem.h"
#include "support/Files.h"
#include "support/ImportSwap.h"
#include "support/Test.h"
#include "utilities/debuggingandexceptions/Exceptions.h"

namespace
{

class OperatingSystemModules : public testing::Test
{
protected:
    // GetModuleHandleW does not add a reference, so asking never keeps a module loaded.
    static bool IsLoaded(const CVString& path) { return ::GetModuleHandleW(path); }

    const CVString m_csGerman = FixturePath(L"versioned\\german.dll");
    const CVString m_csBare = FixturePath(L"versioned\\bare.dll");
    const CVString m_csMissing = FixturePath(L"versioned\\missing.dll");
    OperatingSystem m_oSystem;
    // Starts at 1 so that a 0 after a failed call must have been written by that call.
    unsigned long long m_ullVersion = 1;
};

// Four parts of 16 bits: 5, 1, 0x9C40 = 40000 and 3. The third exceeds 32767 and would turn
// negative if it were read as signed.
constexpr unsigned long long kullGermanVersion = 0x0005'0001'9C40'0003;
constexpr unsigned long long kullBareVersion = 0x0001'0002'0003'0004;

TEST_F(OperatingSystemModules, HoldsOneModuleUntilItsLastUseEnds)
{
    {
        OperatingSystem system;
        const HINSTANCE module = system.LoadModule(m_csGerman);
        EXPECT_EQ(system.GetNameOfModule(false), L"german.dll");
        EXPECT_EQ(system.GetModulePath(module) + L"\\german.dll", system.GetNameOfModule(true));

        EXPECT_EQ(system.GetCurrentModule(), module);
        // A second load is refused while a module is held. ReleaseModule lifts that without
        // unloading: german.dll stays until bare.dll takes its place, and the destructor frees the
        // last one.
        EXPECT_THROW(system.LoadModule(m_csBare), ExceptionOperatingSystemFailure);
        system.ReleaseModule();
        EXPECT_TRUE(IsLoaded(m_csGerman));
        system.LoadModule(m_csBare);
        EXPECT_FALSE(IsLoaded(m_csGerman));
        EXPECT_TRUE(IsLoaded(m_csBare));
    }
    EXPECT_FALSE(IsLoaded(m_csBare));
    EXPECT_THROW(m_oSystem.LoadModule(m_csMissing), ExceptionOperatingSystemFailure);
    // With false a failure gives null instead of an exception.
    EXPECT_EQ(m_oSystem.LoadModule(m_csMissing, false), nullptr);
}

TEST_F(OperatingSystemModules, AModuleStillInUseOutlivesAQuietReplacement)
{
    m_oSystem.LoadModule(m_csGerman);
    const HINSTANCE inUse = m_oSystem.GetCurrentModule();
    // With false a held module is replaced without an error, but it is not freed. Whoever still
    // has its handle must unload it.
    EXPECT_NE(m_oSystem.LoadModule(m_csBare, false), nullptr);
    EXPECT_TRUE(IsLoaded(m_csGerman));
    m_oSystem.UnloadModule(inUse);
    EXPECT_FALSE(IsLoaded(m_csGerman));
}

TEST_F(OperatingSystemModules, AModuleUnloadedByHandleIsNotFreedAgain)
{
    // The test's own reference. LoadModule raises the count to 2 and UnloadModule lowers it to 1;
    // another release by the destructor would unload the module.
    const HMODULE hosts = ::LoadLibraryW(m_csGerman);
    {
        OperatingSystem system;
        system.UnloadModule(system.LoadModule(m_csGerman));
    }
    EXPECT_TRUE(IsLoaded(m_csGerman));
    ::FreeLibrary(hosts);
}

TEST_F(OperatingSystemModules, AnswersForTheFirstFileThatHadAVersion)
{
    EXPECT_FALSE(m_oSystem.GetFileVersion(m_csMissing, m_ullVersion));
    EXPECT_EQ(m_ullVersion, 0u);
    EXPECT_EQ(m_oSystem.GetDisplayableFileVersion(m_csMissing), L"??.??.??.??");
    EXPECT_EQ(m_oSystem.GetFileLanguage(m_csGerman), 0x0407u);
    // The failed queries kept nothing, and the language query then stored the block of german.dll.
    // Later queries use that block whatever path they are given.
    EXPECT_TRUE(m_oSystem.GetFileVersion(m_csBare, m_ullVersion));
    EXPECT_EQ(m_ullVersion, kullGermanVersion);

    // Asking for the block itself reads the file anew and replaces the stored one, so bare.dll now
    // answers even for german.dll.
    EXPECT_NE(m_oSystem.GetFileVersionBlock(m_csBare), nullptr);
    EXPECT_TRUE(m_oSystem.GetFileVersion(m_csGerman, m_ullVersion));
    EXPECT_EQ(m_ullVersion, kullBareVersion);
    EXPECT_THROW(m_oSystem.GetFileLanguage(m_csBare), ExceptionOperatingSystemFailure);

    const HINSTANCE module = m_oSystem.LoadModule(m_csGerman);
    // New objects have no stored block, so these answers come from the module.
    EXPECT_EQ(OperatingSystem().GetDisplayableFileVersion(module), L"5.1.40000.3");
    EXPECT_EQ(OperatingSystem().GetFileLanguage(module), 0x0407u);
}

TEST_F(OperatingSystemModules, AFailedReadLeavesNoBlockBehind)
{
    {
        // Only the read fails, not the size query before it. A block kept from this attempt would
        // be used by the next query, which must read bare.dll instead.
        const auto failing = SWAP_IMPORT(GetFileVersionInfoW, [](auto...) { return FALSE; });
        EXPECT_EQ(m_oSystem.GetFileVersionBlock(m_csGerman), nullptr);
    }
    EXPECT_TRUE(m_oSystem.GetFileVersion(m_csBare, m_ullVersion));
    EXPECT_EQ(m_ullVersion, kullBareVersion);
}

TEST_F(OperatingSystemModules, AValueShorterThanItsStructureIsMissing)
{
    // The call still succeeds and gives a valid pointer; only the length betrays the fault. Three
    // bytes are too few even for one language entry of two 16-bit words.
    const auto shortened =
        SWAP_IMPORT(VerQueryValueW, [](const void* block, const wchar_t* name, void** value, UINT* size) {
            const BOOL found = ::VerQueryValueW(block, name, value, size);
            *size = 3;
            return found;
        });
    EXPECT_FALSE(m_oSystem.GetFileVersion(m_csGerman, m_ullVersion));
    EXPECT_THROW(m_oSystem.GetFileLanguage(m_csGerman), ExceptionOperatingSystemFailure);
}

} // namespace

#include "environment/system/VerifyDotNet.h"

#include "support/ImportSwap.h"
#include "support/IsolatedRegistry.h"
#include "support/Registry.h"
#include "support/Test.h"

#include <clocale>
#include <cwchar>

namespace
{

constexpr wchar_t kszSetup[] = L"Software\\Microsoft\\NET Framework Setup\\NDP\\";
constexpr wchar_t kszPolicy10[] = L"Software\\Microsoft\\.NETFramework\\Policy\\v1.0";

void Install(const CVString& release, const wchar_t* version, const wchar_t* flag = L"Install")
{
    WriteRegistry(HKEY_LOCAL_MACHINE, kszSetup + release, flag, RegDword(1));
    WriteRegistry(HKEY_LOCAL_MACHINE, kszSetup + release, L"Version", RegText(version));
}

// The runtime loader, which the tests' Wine leaves out, stands in as a module that reports one runtime version.
struct RuntimeLoader
{
    static inline const wchar_t* s_pszVersion = nullptr;
    static inline DWORD s_dwFlags = 0;
    static inline DWORD s_dwCapacities[2]{};

    static HRESULT WINAPI Report(const wchar_t*, const wchar_t*, const wchar_t*, DWORD, DWORD flags, wchar_t*,
                                 DWORD directoryCapacity, DWORD*, wchar_t* version, DWORD versionCapacity, DWORD*)
    {
        s_dwFlags = flags;
        s_dwCapacities[0] = directoryCapacity;
        s_dwCapacities[1] = versionCapacity;
        if (!s_pszVersion)
            return E_FAIL;
        wcsncpy(version, s_pszVersion, versionCapacity);
        return S_OK;
    }

    explicit RuntimeLoader(const wchar_t* version) { s_pszVersion = version; }

    CVString asked;
    ImportSwap loading = SWAP_IMPORT(LoadLibraryExW, [this](const wchar_t* path, HANDLE file, DWORD flags) {
        if (!wcsstr(path, L"mscoree.dll"))
            return ::LoadLibraryExW(path, file, flags);
        asked = path;
        return ::LoadLibraryExW(L"version.dll", nullptr, 0);
    });
    ImportSwap lookup = SWAP_IMPORT(GetProcAddress, [](HMODULE module, const char* name) -> FARPROC {
        if (strcmp(name, "GetRequestedRuntimeInfo") == 0 || strcmp(name, "GetCORVersion") == 0)
            return reinterpret_cast<FARPROC>(reinterpret_cast<void (*)()>(&Report));
        return ::GetProcAddress(module, name);
    });
};

CVString SystemFolder()
{
    wchar_t folder[MAX_PATH]{};
    ::GetSystemDirectoryW(folder, MAX_PATH);
    return folder;
}

TEST(VerifyDotNet, EachReleaseNeedsItsKeyItsVersionItsRuntimeAndItsPrerequisite)
{
    const IsolatedRegistry registry;
    Install(L"v2.0.50727", L"2.0.50727.4927");
    Install(L"v3.0\\Setup", L"3.0.30729.4926", L"InstallSuccess");
    Install(L"v3.5", L"3.5.30729.4926");
    WriteRegistry(HKEY_LOCAL_MACHINE, kszPolicy10, L"50727", RegText(L"50727-50727"));
    {
        const RuntimeLoader loader(L"v2.0.50727");
        VerifyDotNet verify;
        EXPECT_EQ(loader.asked, SystemFolder() + L"\\mscoree.dll");
        EXPECT_EQ(RuntimeLoader::s_dwFlags, 0x51u);
        EXPECT_EQ(RuntimeLoader::s_dwCapacities[0], static_cast<DWORD>(MAX_PATH));
        EXPECT_EQ(RuntimeLoader::s_dwCapacities[1], 64u);
        EXPECT_TRUE(verify.IsNetfx20Installed());
        EXPECT_TRUE(verify.IsNetfx30Installed());
        EXPECT_TRUE(verify.IsNetfx35Installed());
        EXPECT_FALSE(verify.IsNetfx10Installed());
        EXPECT_FALSE(verify.IsNetfx11Installed());
        EXPECT_FALSE(verify.IsNetfx40FullInstalled());
    }

    // Without the runtime, 2.0 fails, and with it the releases that need it.
    VerifyDotNet withoutLoader;
    EXPECT_FALSE(withoutLoader.IsNetfx20Installed());
    EXPECT_FALSE(withoutLoader.IsNetfx30Installed());
    EXPECT_FALSE(withoutLoader.IsNetfx35Installed());

    // 1.0 is known by its policy value, not by the runtime alone.
    const RuntimeLoader loader(L"v1.0.3705");
    EXPECT_FALSE(VerifyDotNet().IsNetfx10Installed());
    WriteRegistry(HKEY_LOCAL_MACHINE, kszPolicy10, L"3705", RegText(L""));
    EXPECT_FALSE(VerifyDotNet().IsNetfx10Installed());
    WriteRegistry(HKEY_LOCAL_MACHINE, kszPolicy10, L"3705", RegText(L"3321-3705"));
    EXPECT_TRUE(VerifyDotNet().IsNetfx10Installed());

    // A failed report, or one that fills its whole buffer, gives no runtime of that name.
    const RuntimeLoader failing(nullptr);
    EXPECT_FALSE(VerifyDotNet().IsNetfx10Installed());
}

TEST(VerifyDotNet, Release4NeedsItsProfileKeyAndRuntime)
{
    const IsolatedRegistry registry;
    Install(L"v4\\Full", L"4.0.30319");
    const RuntimeLoader loader(L"v4.0.30319");
    VerifyDotNet verify;
    EXPECT_TRUE(verify.IsNetfx40FullInstalled());
    EXPECT_FALSE(verify.IsNetfx40ClientInstalled());
    Install(L"v4\\Client", L"4.0.30318.9");
    EXPECT_FALSE(verify.IsNetfx40ClientInstalled());
}

TEST(VerifyDotNet, ChecksTheLeastBuildPartByPart)
{
    const IsolatedRegistry registry;
    const CVString key = CVString(kszSetup) + L"v3.5";
    const struct
    {
        const wchar_t* version;
        bool enough;
    } cases[] = {
        {L"3.5.21022.7", false},
        {L"3.5.21022.8", true},
        {L"3.6", true},
        {L"3.5.21023", true},
        {L"4", true},
        {L"3.4.99999.99", false},
        {L"", false},
        {L"3.5.21022.8.1", true},
        {L"3.5.21022.7.9", false},
        {L" 3.5 . 21022 . 8", true},
    };
    VerifyDotNet verify;
    for (const auto& row : cases)
    {
        WriteRegistry(HKEY_LOCAL_MACHINE, key, L"Version", RegText(row.version));
        EXPECT_EQ(verify.CheckNetfxBuildNumber(key, L"Version", 3, 5, 21022, 8), row.enough) << row.version;
    }
    EXPECT_FALSE(verify.CheckNetfxBuildNumber(key + L"\\missing", L"Version", 0, 0, 0, 1));
    EXPECT_TRUE(verify.CheckNetfxBuildNumber(key + L"\\missing", L"Version", 0, 0, 0, 0));
}

TEST(VerifyDotNet, ComparesAsManyPartsAsTheWantedVersionHas)
{
    const IsolatedRegistry registry;
    Install(L"v4\\Full", L"4.0.30319.2");
    Install(L"v3.5", L"3.5.30729.4926");
    // Neither a name without a lower-case "v" nor a release without its flag counts.
    Install(L"CDF\\v9", L"9.9");
    Install(L"V9", L"9.9");
    WriteRegistry(HKEY_LOCAL_MACHINE, CVString(kszSetup) + L"v8", L"Version", RegText(L"8.0"));

    const struct
    {
        const wchar_t* wanted;
        bool met;
    } cases[] = {
        {L"4", true},
        {L"4.5", false},
        {L"3.5", true},
        {L"4.0", true},
        {L"3.5.30729", true},
        {L"3.5.30730", true}, // met by the later 4.0
        {L"3.5.30729.4927.0", false},
        {L"4.0.30319", true},
        {L"4.0.30320", false},
        {L"4.0.30319.1", true},
        {L"4.0.30319.2", true},
        {L"4.0.30319.3", false},
        {L"3.5.30729.4927", true}, // met by the later 4.0
        {L"4.1.0.0", false},
        {L"4.0.30319.2.0", false},
        {L"8.0", false},
        {L"9", false},
        {L"3.5.30729.4926", true},
        {L"4.0.30319.2", true},
    };
    VerifyDotNet verify;
    for (const auto& row : cases)
        EXPECT_EQ(verify.IsNetFxVersionOrLaterInstalled(row.wanted), row.met) << row.wanted;

    // In a locale whose decimal separator is ",", "4.5" is still more than "4.0".
    ASSERT_TRUE(setlocale(LC_ALL, "German"));
    EXPECT_FALSE(verify.IsNetFxVersionOrLaterInstalled(L"4.5"));
    EXPECT_TRUE(verify.IsNetFxVersionOrLaterInstalled(L"3.5"));
    setlocale(LC_ALL, "C");
}

} // namespace

// The private queries, reached through the pointers that an explicit instantiation may name.
template <auto Member, class Tag>
struct Expose
{
    friend constexpr auto Get(Tag) { return Member; }
};
struct SpLevelTag
{
    friend constexpr auto Get(SpLevelTag);
};
struct AllVersionsTag
{
    friend constexpr auto Get(AllVersionsTag);
};
template struct Expose<&VerifyDotNet::GetNetfx10SPLevel, SpLevelTag>;
template struct Expose<&VerifyDotNet::GetAllNetVersionsInstalled, AllVersionsTag>;

namespace
{

TEST(VerifyDotNet, ReadsTheServicePackAndListsTheInstalledVersions)
{
    const IsolatedRegistry registry;
    VerifyDotNet verify;
    const auto level = Get(SpLevelTag());
    EXPECT_EQ((verify.*level)(), -1);
    const wchar_t* const component =
        L"Software\\Microsoft\\Active Setup\\Installed Components\\{78705f0d-e8db-4b2d-8193-982bdda15ecd}";
    for (const auto& [text, expected] : {std::pair{L"1,0,3705,3", 3},
                                         {L"1,0,3705,", -1},
                                         {L"1.0.3705.3", -1},
                                         std::pair{L"", -1},
                                         {L"1,0,3705, 12", 12}})
    {
        WriteRegistry(HKEY_LOCAL_MACHINE, component, L"Version", RegText(text));
        EXPECT_EQ((verify.*level)(), expected) << text;
    }

    std::vector<CVString> versions{L"kept"};
    const auto all = Get(AllVersionsTag());
    EXPECT_TRUE((verify.*all)(versions));
    EXPECT_EQ(versions, std::vector<CVString>{L"kept"});
    Install(L"v2.0.50727", L"2.0.50727.4927");
    Install(L"v4\\Client", L"4.0.30319");
    Install(L"v4\\Full", L"");
    Install(L"CDF", L"3.0");
    EXPECT_TRUE((verify.*all)(versions));
    EXPECT_THAT(versions, testing::ElementsAre(CVString(L"kept"), CVString(L"2.0.50727.4927"), CVString(L"4.0.30319")));
}

} // namespace

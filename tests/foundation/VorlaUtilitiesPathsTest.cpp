// Paths, searches of folder trees, stored names and environment variables.

#include "support/ChildProcess.h"
#include "support/ImportSwap.h"
#include "support/Test.h"
#include "utilities/utilitiesdll/foundation/VorlaUtilities.h"

#include <string_view>
#include <userenv.h>
#include <wtsapi32.h>

namespace
{

using Names = std::vector<CVString>;
using Conversion = std::pair<const wchar_t*, const wchar_t*>;
using testing::UnorderedElementsAreArray;

TEST(Paths, SplitAtTheLastBackslashOrDot)
{
    const struct
    {
        const wchar_t *path, *folder, *file, *stem, *extension;
    } cases[] = {{L"C:\\a\\b.c.txt", L"C:\\a\\", L"b.c.txt", L"C:\\a\\b.c", L".txt"},
                 {L"a/b", L"", L"a/b", L"a/b", L""},
                 {L"v1.0\\", L"v1.0\\", L"", L"v1", L".0\\"},
                 {L"", L"", L"", L"", L""}};
    for (const auto& [path, folder, file, stem, extension] : cases)
    {
        EXPECT_EQ(VorlaUtilities::getPathFromFileName(path), folder);
        EXPECT_EQ(VorlaUtilities::getFileNameFromFullPath(path), file);
        EXPECT_EQ(VorlaUtilities::GetNameWithoutExtension(path), stem);
        EXPECT_EQ(VorlaUtilities::GetExtensionFromFileName(path), extension);
    }
    EXPECT_EQ(VorlaUtilities::GetNameWithoutExtensionOrSpaces(L" a b .c d"), L"ab");
    EXPECT_EQ(VorlaUtilities::getModuleName(), LibraryFolder() + L"\\q4utilQN.dll");
    EXPECT_EQ(VorlaUtilities::getModulePath(), LibraryFolder() + L'\\');
}

TEST(FolderSearch, ListsEachEntryOnceAndIsNotTrappedByALink)
{
    const TempFolder root;
    for (const wchar_t* file : {L"a.txt", L"b.bin", L"sub.txt\\c.txt", L"sub.txt\\deep\\d.txt"})
        WriteBytes(root / file, {});
    LinkFolder(root / L"sub.txt\\loop", root.Path());

    Names found = {L"earlier"};
    EXPECT_TRUE(VorlaUtilities::FindFilesInSubdirectories(root.Path(), L"*.txt", false, found));
    EXPECT_THAT(found, UnorderedElementsAreArray(Names{L"earlier", L"a.txt", L"c.txt", L"d.txt"}));

    found.clear();
    EXPECT_TRUE(VorlaUtilities::FindDirsInSubdirectories(root / L"", L"*", true, found));
    EXPECT_THAT(found,
                UnorderedElementsAreArray({root / L"sub.txt", root / L"sub.txt\\deep", root / L"sub.txt\\loop"}));

    for (const wchar_t* pattern : {L"deep\\*.txt", L"deep/*.txt"})
    {
        found.clear();
        EXPECT_TRUE(VorlaUtilities::FindFilesInSubdirectories(root.Path(), pattern, true, found));
        EXPECT_EQ(found, Names{root / L"sub.txt\\deep\\d.txt"}) << pattern;
    }
}

TEST(FolderSearch, StartsFromTheCurrentDirectoryAndLeavesItAlone)
{
    const TempFolder root;
    WriteBytes(root / L"sub\\a.txt", {});
    ASSERT_TRUE(::SetCurrentDirectoryW(root.Path()));
    const win32::ScopeExit leave([] { ::SetCurrentDirectoryW(LibraryFolder()); });

    Names found;
    for (const wchar_t* unreadable : {L"missing", L"sub\\a.txt", L""})
        EXPECT_FALSE(VorlaUtilities::FindFilesInSubdirectories(unreadable, L"*", true, found)) << unreadable;
    EXPECT_TRUE(VorlaUtilities::FindFilesInSubdirectories(L".", L"*", true, found));
    VorlaUtilities::FindFilesInSubdirectories(L"sub", CVString(L'x', 300), true, found);
    EXPECT_TRUE(VorlaUtilities::FindFilesInSubdirectories(L"sub", L"*", true, found));
    EXPECT_EQ(found, Names{root / L"sub\\a.txt"});

    wchar_t current[MAX_PATH]{};
    ::GetCurrentDirectoryW(MAX_PATH, current);
    EXPECT_EQ(root.Path(), current);
}

TEST(StoredNames, OfAPrinter)
{
    const Conversion keys[] = {{L"Printer A, LPT1:", L"Printer A"},
                               {L"a/b:c?", L"a,b&CN&c&QM&"},
                               {L"\\\\srv\\*\"<>|&", L"``srv`&AS&&DQ&&LT&&GT&&PI&&"},
                               {L"a. ", L"a.&SP&"},
                               {L"a ..,x", L"a .&DT&"},
                               {L",x", L""}};
    for (const auto& [printer, key] : keys)
        EXPECT_EQ(VorlaUtilities::ConvertPrinterNameToRegistryKey(printer, nullptr), key);

    const Conversion files[] = {{L" a/b\x01:", L"a,b_&CN&"}, {L"..\t", L".._port"}};
    for (const auto& [printer, file] : files)
        EXPECT_EQ(VorlaUtilities::ConvertPrinterNameToFilenameCompatible(printer, nullptr), file);
    EXPECT_EQ(VorlaUtilities::GetLanFaxPreferencesKey(), L"FaxPreferences");
}

// Every name that the system takes for a device, or that names a folder itself or its parent. Devices are numbered
// one to nine, also with the superscript digits one to three.
std::vector<CVString> ReservedNames()
{
    std::vector<CVString> names = {L".", L"..", L"CON", L"PRN", L"AUX", L"NUL", L"CONIN$", L"CONOUT$"};
    for (const wchar_t* device : {L"COM", L"LPT"})
    {
        for (const wchar_t number : std::wstring_view(L"123456789\u00B9\u00B2\u00B3"))
            names.push_back(CVString(device) + number);
    }
    return names;
}

TEST(StoredNames, OfAPortNeverNameADevice)
{
    for (const CVString& reserved : ReservedNames())
    {
        CVString lower = reserved;
        lower.MakeLower();
        for (const CVString& name : {reserved, lower})
            EXPECT_EQ(VorlaUtilities::GetPrinterPortNameCompatibleWithRegistryAndFiles(name, false), name + L"_port");
    }
}

TEST(StoredNames, OfAPort)
{
    const Conversion cases[] = {{L" con ", L"con_port"},
                                {L"lpt9,x", L"lpt9_port"},
                                {L"COM10", L"COM10"},
                                {L"LPT1:", L"LPT1_"},
                                {L"a*b", L"a*b"},
                                {L"a\\b/c:d?e\"f<g>h|i\tj\x1Fk", L"a_b_c_d_e_f_g_h_i_j_k"},
                                {L"a___b   c", L"a__b  c"},
                                {L"http://abcdefghijklmn/.printer", L"http__abcdefghijklmn_.printer"},
                                {L"http://abcdefghijklmno/.printer,x", L"IPP_ece86c1d"},
                                {L"", L""}};
    for (const auto& [port, name] : cases)
        EXPECT_EQ(VorlaUtilities::GetPrinterPortNameCompatibleWithRegistryAndFiles(port, false), name);
}

TEST(EnvironmentVariables, AreResolvedFromWhatTheProcessHadAtFirstNeed)
{
    if (RerunInChild())
        return;
    ::SetEnvironmentVariableW(L"Q4b", L"x=%Q4b%");
    ::SetEnvironmentVariableW(L"=Q:", L"Q:\\x");
    const Conversion cases[] = {{L"a\\%q4B%\\b%Q4B%", L"a\\x=%Q4b%\\bx=%Q4b%"},
                                {L"%Q4a%\\x", L"%Q4a%\\x"},
                                {L"%Q4a%%Q4b%", L"%Q4a%x=%Q4b%"},
                                {L"5%Q4a%Q4b% 7%", L"5%Q4ax=%Q4b% 7%"},
                                {L"%Q4b%Q4b%", L"x=%Q4b%Q4b%"},
                                {L"%%", L"%%"},
                                {L"%", L"%"}};
    for (const auto& [text, resolved] : cases)
        EXPECT_EQ(VorlaUtilities::ResolveEnvironmentVariables(text), resolved);

    ::SetEnvironmentVariableW(L"Q4a", L"late");
    EXPECT_EQ(VorlaUtilities::ResolveEnvironmentVariables(L"%Q4a%"), L"%Q4a%");
}

TEST(EnvironmentVariables, AreTheLoggedOnUsersInTheSpooler)
{
    if (RerunInChild({.programName = L"spoolsv.exe"}))
        return;
    ::SetEnvironmentVariableW(L"Own", L"the spooler's");
    wchar_t users[] = L"Home=first\0=C:=C:\\x\0Bare\0HOME=second\0";
    int blocks = 0;
    const auto token = SWAP_IMPORT(WTSQueryUserToken, [](ULONG, HANDLE* out) {
        return ::OpenProcessToken(::GetCurrentProcess(), TOKEN_ALL_ACCESS, out);
    });
    const auto create = SWAP_IMPORT(CreateEnvironmentBlock, [&](void** block, HANDLE user, BOOL inherit) {
        *block = users;
        return user && !inherit && ++blocks;
    });
    const auto destroy = SWAP_IMPORT(DestroyEnvironmentBlock, [&](void* block) { return block == users && blocks--; });

    EXPECT_EQ(VorlaUtilities::ResolveEnvironmentVariables(L"%home%[%Bare%]%%,%Own%"), L"second[]%%,%Own%");
    EXPECT_EQ(blocks, 0);
}

} // namespace

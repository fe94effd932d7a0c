#include "environment/system/OperatingSystem.h"

#include "support/Files.h"
#include "support/ImportSwap.h"
#include "support/Test.h"
#include "utilities/utilitiesdll/win32/Unique.h"

#include <aclapi.h>
#include <functional>
#include <optional>
#include <sddl.h>
#include <set>
#include <shlwapi.h>
#include <string>

using testing::UnorderedElementsAre;

namespace
{

// The name that the module once had in the temporary folder itself.
constexpr wchar_t kszModuleName[] = L"SelfDeleting.dll";

// The module as the library carries it.
ByteBuffer CarriedModule()
{
    const HMODULE library = ::GetModuleHandleW(L"q4utilQN.dll");
    const HRSRC found =
        ::FindResourceExW(library, L"BINARY_DATA", MAKEINTRESOURCEW(200), MAKELANGID(LANG_ENGLISH, SUBLANG_ENGLISH_US));
    if (!found)
        return {};
    const auto* bytes = static_cast<const BYTE*>(::LockResource(::LoadResource(library, found)));
    return ByteBuffer(bytes, ::SizeofResource(library, found));
}

// A module file, read by the headers of the format.
class PortableExecutable
{
public:
    explicit PortableExecutable(ByteBuffer bytes) : m_vbyBytes(std::move(bytes)) {}

    const IMAGE_NT_HEADERS32& Headers() const { return *At<IMAGE_NT_HEADERS32>(At<IMAGE_DOS_HEADER>(0)->e_lfanew); }

    const char* Text(DWORD rva) const { return At<char>(Offset(rva)); }

    std::vector<std::string> ExportNames(std::string& moduleName) const
    {
        const auto& entry = Headers().OptionalHeader.DataDirectory[IMAGE_DIRECTORY_ENTRY_EXPORT];
        const auto* exports = At<IMAGE_EXPORT_DIRECTORY>(Offset(entry.VirtualAddress));
        moduleName = Text(exports->Name);
        std::vector<std::string> names;
        const auto* pointers = At<DWORD>(Offset(exports->AddressOfNames));
        for (DWORD index = 0; index < exports->NumberOfNames; ++index)
            names.emplace_back(Text(pointers[index]));
        EXPECT_EQ(exports->NumberOfFunctions, 1u);
        return names;
    }

    std::vector<std::string> Imports() const
    {
        const auto& entry = Headers().OptionalHeader.DataDirectory[IMAGE_DIRECTORY_ENTRY_IMPORT];
        std::vector<std::string> names;
        for (const auto* module = At<IMAGE_IMPORT_DESCRIPTOR>(Offset(entry.VirtualAddress)); module->Name; ++module)
        {
            for (const auto* thunk = At<IMAGE_THUNK_DATA32>(Offset(module->OriginalFirstThunk));
                 thunk->u1.AddressOfData; ++thunk)
            {
                EXPECT_FALSE(IMAGE_SNAP_BY_ORDINAL32(thunk->u1.Ordinal));
                names.push_back(std::string(Text(module->Name)) + ":" +
                                At<IMAGE_IMPORT_BY_NAME>(Offset(thunk->u1.AddressOfData))->Name);
            }
        }
        return names;
    }

private:
    template <class Record>
    const Record* At(size_t offset) const
    {
        if (offset + sizeof(Record) > m_vbyBytes.size())
            throw std::out_of_range("past the end of the module");
        return reinterpret_cast<const Record*>(m_vbyBytes.data() + offset);
    }

    size_t Offset(DWORD rva) const
    {
        const IMAGE_NT_HEADERS32& headers = Headers();
        const auto* sections = reinterpret_cast<const IMAGE_SECTION_HEADER*>(
            reinterpret_cast<const BYTE*>(&headers.OptionalHeader) + headers.FileHeader.SizeOfOptionalHeader);
        for (WORD index = 0; index < headers.FileHeader.NumberOfSections; ++index)
        {
            const IMAGE_SECTION_HEADER& section = sections[index];
            if (rva >= section.VirtualAddress && rva < section.VirtualAddress + section.Misc.VirtualSize)
                return rva - section.VirtualAddress + section.PointerToRawData;
        }
        throw std::out_of_range("an address outside every section");
    }

    ByteBuffer m_vbyBytes;
};

TEST(LateFolderDeletion, CarriesA32BitModuleWithOneEntryAndFewImports)
{
    const PortableExecutable module(CarriedModule());
    EXPECT_EQ(module.Headers().Signature, static_cast<DWORD>(IMAGE_NT_SIGNATURE));
    EXPECT_EQ(module.Headers().FileHeader.Machine, IMAGE_FILE_MACHINE_I386);
    EXPECT_TRUE(module.Headers().FileHeader.Characteristics & IMAGE_FILE_DLL);
    EXPECT_EQ(module.Headers().OptionalHeader.Magic, IMAGE_NT_OPTIONAL_HDR32_MAGIC);

    std::string name;
    EXPECT_THAT(module.ExportNames(name), testing::ElementsAre("_MagicDelDir@16"));
    EXPECT_EQ(name, "SelfDeletingDll.dll");
    EXPECT_THAT(module.Imports(), UnorderedElementsAre("KERNEL32.dll:Sleep", "KERNEL32.dll:GetModuleFileNameA",
                                                       "KERNEL32.dll:FreeLibrary", "KERNEL32.dll:DeleteFileA",
                                                       "KERNEL32.dll:ExitProcess", "SHELL32.dll:SHFileOperationA"));
}

CVString SystemFolder()
{
    wchar_t folder[MAX_PATH]{};
    ::GetSystemDirectoryW(folder, MAX_PATH);
    return folder;
}

CVString WindowsFolder()
{
    wchar_t folder[MAX_PATH]{};
    ::GetWindowsDirectoryW(folder, MAX_PATH);
    return folder;
}

// The string form of the account that this process runs as.
CVString OwnSid()
{
    win32::UniqueHandle token;
    ::OpenProcessToken(::GetCurrentProcess(), TOKEN_QUERY, token.Put());
    BYTE user[SECURITY_MAX_SID_SIZE + sizeof(TOKEN_USER)]{};
    DWORD size = 0;
    win32::UniqueLocal<wchar_t> text;
    if (!::GetTokenInformation(token.Get(), TokenUser, user, sizeof(user), &size) ||
        !::ConvertSidToStringSidW(reinterpret_cast<TOKEN_USER*>(user)->User.Sid, text.Put()))
        return {};
    return text.Get();
}

// This process's temporary folder, for the length of a scope: a new one whose name holds a space.
class TemporaryFolder
{
public:
    TemporaryFolder() : m_csPath(m_oRoot / L"temp folder")
    {
        MakeFolder(m_csPath);
        ::SetEnvironmentVariableW(L"TMP", m_csPath);
    }
    ~TemporaryFolder() { ::SetEnvironmentVariableW(L"TMP", nullptr); }

    // With a trailing backslash, as the system gives it.
    CVString Path() const { return m_csPath + L'\\'; }
    // The caller's own folder there, which holds the module.
    CVString ModuleFolder() const { return Path() + L"LateDeletion-" + OwnSid(); }

private:
    TempFolder m_oRoot;
    CVString m_csPath;
};

// A stand-in for CreateProcessW that records what the library asked for and finds the module written in full.
struct Launches
{
    struct Launch
    {
        bool application;
        CVString commandLine;
        CVString module;
        BOOL inherits;
        DWORD flags;
        DWORD startupFlags;
        bool moduleWritten;
    };

    explicit Launches(BOOL answer = TRUE) : m_bAnswer(answer) {}

    std::vector<Launch> calls;
    std::set<HANDLE> handedOut;
    std::set<HANDLE> closed;

private:
    BOOL m_bAnswer;

    // The second quoted word of the line.
    static CVString ModuleOf(const CVString& commandLine)
    {
        const std::vector<CVString> pieces = commandLine.Tokenize(L'"');
        return pieces.size() > 3 ? pieces[3] : CVString();
    }

public:
    ImportSwap starting =
        SWAP_IMPORT(CreateProcessW, [this](const wchar_t* application, wchar_t* commandLine, SECURITY_ATTRIBUTES*,
                                           SECURITY_ATTRIBUTES*, BOOL inherits, DWORD flags, void*, const wchar_t*,
                                           STARTUPINFOW* startup, PROCESS_INFORMATION* started) {
            const CVString module = ModuleOf(commandLine);
            calls.push_back({application != nullptr, commandLine, module, inherits, flags, startup->dwFlags,
                             Exists(module) && ReadBytes(module) == CarriedModule()});
            if (!m_bAnswer)
                return ::SetLastError(ERROR_FILE_NOT_FOUND), FALSE;
            started->hProcess = ::CreateEventW(nullptr, TRUE, FALSE, nullptr);
            started->hThread = ::CreateEventW(nullptr, TRUE, FALSE, nullptr);
            handedOut = {started->hProcess, started->hThread};
            return TRUE;
        });
    ImportSwap closing = SWAP_IMPORT(CloseHandle, [this](HANDLE handle) {
        closed.insert(handle);
        return ::CloseHandle(handle);
    });
};

TEST(LateFolderDeletion, StartsTheWrittenModuleWithQuotedPathsAndThePlainFolder)
{
    const TemporaryFolder temporary;
    Launches launches;
    CVString folder = L"C:\\Program Files\\Vorla\\old data";
    EXPECT_TRUE(OperatingSystem::DeleteDirUsingSelfDeletingDll(folder));

    ASSERT_EQ(launches.calls.size(), 1u);
    const Launches::Launch& launch = launches.calls[0];
    const CVString host = Exists(WindowsFolder() + L"\\rundll32.exe") ? WindowsFolder() : SystemFolder();
    EXPECT_EQ(launch.commandLine, L'"' + host + L"\\rundll32.exe\" \"" + launch.module +
                                      L"\",_MagicDelDir@16 C:\\Program Files\\Vorla\\old data");
    EXPECT_EQ(launch.module.Left(launch.module.ReverseFind(L'\\')), temporary.ModuleFolder());
    EXPECT_TRUE(::PathMatchSpecW(launch.module, L"*\\SelfDeleting-*.dll")) << launch.module;
    EXPECT_FALSE(launch.application);
    EXPECT_EQ(launch.inherits, FALSE);
    EXPECT_EQ(launch.flags, static_cast<DWORD>(NORMAL_PRIORITY_CLASS));
    EXPECT_EQ(launch.startupFlags, static_cast<DWORD>(STARTF_FORCEOFFFEEDBACK));
    EXPECT_TRUE(launch.moduleWritten);
    for (const HANDLE handle : launches.handedOut)
        EXPECT_TRUE(launches.closed.contains(handle));
}

TEST(LateFolderDeletion, TakesTheSystemFoldersHostWhenTheWindowsFolderHasNone)
{
    const TemporaryFolder temporary;
    Launches launches;
    std::vector<CVString> looked;
    const auto missing = SWAP_IMPORT(PathFileExistsW, [&](const wchar_t* path) {
        looked.emplace_back(path);
        return FALSE;
    });
    CVString folder = L"C:\\old";
    EXPECT_TRUE(OperatingSystem::DeleteDirUsingSelfDeletingDll(folder));
    EXPECT_THAT(looked, testing::ElementsAre(WindowsFolder() + L"\\rundll32.exe"));
    ASSERT_EQ(launches.calls.size(), 1u);
    EXPECT_EQ(launches.calls[0].commandLine.Find(L'"' + SystemFolder() + L"\\rundll32.exe\" "), 0);
}

TEST(LateFolderDeletion, RefusesAFolderThatTheModuleCouldMistake)
{
    const TemporaryFolder temporary;
    Launches launches;
    const CVString longest = L"C:\\" + CVString(L'x', 515);
    CVString fits = longest;
    EXPECT_TRUE(OperatingSystem::DeleteDirUsingSelfDeletingDll(fits));
    EXPECT_EQ(launches.calls.size(), 1u);

    for (CVString folder : {CVString(), CVString(L"C:\\data*"), CVString(L"C:\\dat?"), CVString(L"C:\\\x03A9mega"),
                            CVString(L"C:\\\x0141\x00F3d\x017A"), longest + L"x", CVString(L"C:\\\xD800x")})
    {
        EXPECT_FALSE(OperatingSystem::DeleteDirUsingSelfDeletingDll(folder)) << folder;
        EXPECT_EQ(launches.calls.size(), 1u) << folder;
    }
    // A character that the code page holds is no reason to refuse.
    CVString accented = L"C:\\Caf\x00E9";
    EXPECT_TRUE(OperatingSystem::DeleteDirUsingSelfDeletingDll(accented));
}

TEST(LateFolderDeletion, StartsNothingUnlessTheModuleIsWrittenInFull)
{
    const TemporaryFolder temporary;
    CVString folder = L"C:\\old";
    {
        Launches launches;
        const auto failing = SWAP_IMPORT(
            WriteFile, [](HANDLE file, const void* bytes, DWORD size, DWORD* written, OVERLAPPED* overlapped) {
                return ::WriteFile(file, bytes, size / 2, written, overlapped) &&
                       ::WriteFile(file, bytes, 0, written, nullptr);
            });
        EXPECT_FALSE(OperatingSystem::DeleteDirUsingSelfDeletingDll(folder));
        EXPECT_TRUE(launches.calls.empty());
        EXPECT_TRUE(HoldsNothing(temporary.ModuleFolder()));
    }
    {
        Launches launches;
        const auto missing = SWAP_IMPORT(FindResourceExW, [](auto...) { return static_cast<HRSRC>(nullptr); });
        EXPECT_FALSE(OperatingSystem::DeleteDirUsingSelfDeletingDll(folder));
        EXPECT_TRUE(launches.calls.empty());
    }
    // A module that no host runs would never go.
    Launches refused(FALSE);
    EXPECT_FALSE(OperatingSystem::DeleteDirUsingSelfDeletingDll(folder));
    EXPECT_EQ(refused.calls.size(), 1u);
    EXPECT_TRUE(HoldsNothing(temporary.ModuleFolder()));
}

// What the system reports about a folder's owner and rights, read through its own handle.
struct ReadRights
{
    explicit ReadRights(const CVString& path)
        : folder(::CreateFileW(path, READ_CONTROL, FILE_SHARE_READ | FILE_SHARE_WRITE, nullptr, OPEN_EXISTING,
                               FILE_FLAG_BACKUP_SEMANTICS | FILE_FLAG_OPEN_REPARSE_POINT, nullptr))
    {
        ::GetSecurityInfo(folder.Get(), SE_FILE_OBJECT, OWNER_SECURITY_INFORMATION | DACL_SECURITY_INFORMATION, &owner,
                          nullptr, &dacl, nullptr, descriptor.Put());
    }

    static CVString Text(PSID sid)
    {
        win32::UniqueLocal<wchar_t> text;
        return sid && ::ConvertSidToStringSidW(sid, text.Put()) ? CVString(text.Get()) : CVString();
    }
    // The accounts that the entries of the list are for, each with its kind of entry.
    std::vector<std::pair<BYTE, CVString>> Entries() const
    {
        std::vector<std::pair<BYTE, CVString>> found;
        for (DWORD index = 0; dacl && index < dacl->AceCount; ++index)
        {
            ACCESS_ALLOWED_ACE* entry = nullptr;
            if (::GetAce(dacl, index, reinterpret_cast<void**>(&entry)))
                found.emplace_back(entry->Header.AceType, Text(&entry->SidStart));
        }
        return found;
    }

    win32::UniqueHandle folder;
    win32::UniqueLocal<> descriptor;
    PSID owner = nullptr;
    PACL dacl = nullptr;
};

// Wine keeps only what its file modes can say, so a list narrower than the one given is no fault; any other account
// in it is one.
TEST(LateFolderDeletion, WritesEachModuleUnderANewNameInAFolderOfTheCallersAlone)
{
    const TemporaryFolder temporary;
    Launches launches;
    CVString folder = L"C:\\old";
    ASSERT_TRUE(OperatingSystem::DeleteDirUsingSelfDeletingDll(folder));
    ASSERT_TRUE(OperatingSystem::DeleteDirUsingSelfDeletingDll(folder));
    ASSERT_EQ(launches.calls.size(), 2u);
    EXPECT_NE(launches.calls[0].module, launches.calls[1].module);
    EXPECT_TRUE(launches.calls[0].moduleWritten && launches.calls[1].moduleWritten);

    const ReadRights rights(temporary.ModuleFolder());
    ASSERT_TRUE(rights.dacl);
    EXPECT_EQ(ReadRights::Text(rights.owner), OwnSid());
    const std::vector<std::pair<BYTE, CVString>> entries = rights.Entries();
    EXPECT_THAT(entries, testing::Contains(std::pair<BYTE, CVString>(ACCESS_ALLOWED_ACE_TYPE, OwnSid())));
    for (const auto& [type, account] : entries)
    {
        EXPECT_EQ(type, ACCESS_ALLOWED_ACE_TYPE) << account;
        EXPECT_THAT(account, testing::AnyOf(OwnSid(), CVString(L"S-1-5-18"), CVString(L"S-1-5-32-544")));
    }
}

TEST(LateFolderDeletion, LeavesALinkAtTheOldNameAlone)
{
    const TemporaryFolder temporary;
    const TempFolder elsewhere;
    const CVString target = elsewhere / L"target.dll";
    WriteBytes(target, Bytes("target"));
    const CVString link = temporary.Path() + kszModuleName;
    ASSERT_EQ(RunHostCommand({L"ln", L"-s", HostPath(target), HostPath(link)}), 0);

    Launches launches;
    CVString folder = L"C:\\old";
    EXPECT_TRUE(OperatingSystem::DeleteDirUsingSelfDeletingDll(folder));
    EXPECT_EQ(ReadBytes(target), Bytes("target"));
    EXPECT_TRUE(
        win32::UniqueHandle(::CreateFileW(link, 0, 0, nullptr, OPEN_EXISTING, FILE_FLAG_OPEN_REPARSE_POINT, nullptr)));
}

// Whoever made the folder could change the module before its host loads it.
TEST(LateFolderDeletion, RefusesAModuleFolderThatIsALinkNoFolderOrAnotherAccounts)
{
    const TempFolder elsewhere;
    const CVString target = elsewhere / L"target";
    MakeFolder(target);
    BYTE other[SECURITY_MAX_SID_SIZE]{};
    PSID otherSid = other;
    DWORD otherSize = sizeof(other);
    ASSERT_TRUE(::CreateWellKnownSid(WinBuiltinUsersSid, nullptr, otherSid, &otherSize));
    const struct
    {
        const char* name;
        std::function<void(const CVString& path)> plant;
        bool otherOwner;
        std::function<bool(const CVString& path)> unchanged;
    } cases[] = {
        {"a link to a folder", [&](const CVString& path) { LinkFolder(path, target); }, false,
         [&](const CVString&) { return HoldsNothing(target); }},
        {"a file", [](const CVString& path) { WriteBytes(path, Bytes("file")); }, false,
         [](const CVString& path) { return ReadBytes(path) == Bytes("file"); }},
        {"another account's folder", [](const CVString& path) { MakeFolder(path); }, true,
         [](const CVString& path) { return Exists(path) && HoldsNothing(path); }},
    };
    for (const auto& [name, plant, otherOwner, unchanged] : cases)
    {
        const TemporaryFolder temporary;
        plant(temporary.ModuleFolder());
        // Wine gives every entry the caller for its owner.
        std::optional<ImportSwap> owned;
        if (otherOwner)
            owned.emplace(SWAP_IMPORT(GetSecurityInfo, [&](HANDLE handle, SE_OBJECT_TYPE type,
                                                           SECURITY_INFORMATION parts, PSID* owner, PSID* group,
                                                           PACL* dacl, PACL* sacl, PSECURITY_DESCRIPTOR* descriptor) {
                const DWORD result = ::GetSecurityInfo(handle, type, parts, owner, group, dacl, sacl, descriptor);
                if (result == ERROR_SUCCESS && owner)
                    *owner = otherSid;
                return result;
            }));
        Launches launches;
        CVString folder = L"C:\\old";
        EXPECT_FALSE(OperatingSystem::DeleteDirUsingSelfDeletingDll(folder)) << name;
        EXPECT_TRUE(launches.calls.empty()) << name;
        EXPECT_TRUE(unchanged(temporary.ModuleFolder())) << name;
    }
}

// The module waits two seconds before it deletes; its host has this long to end.
constexpr DWORD kHostBoundMilliseconds = 10'000;

// The 32-bit rundll32.exe, which runs the carried module.
CVString ThirtyTwoBitHost()
{
    wchar_t folder[MAX_PATH]{};
    return ::GetSystemWow64DirectoryW(folder, MAX_PATH) ? CVString(folder) + L"\\rundll32.exe" : CVString();
}

// A host started for a test.
class Host
{
public:
    // Returns once it has ended, or once the time has passed.
    void WaitAtMost(DWORD milliseconds) const { ::WaitForSingleObject(m_hProcess.Get(), milliseconds); }

    // Its exit code, or STILL_ACTIVE when it has not ended within the bound.
    DWORD ExitCode() const
    {
        WaitAtMost(kHostBoundMilliseconds);
        DWORD code = STILL_ACTIVE;
        if (m_hProcess)
            ::GetExitCodeProcess(m_hProcess.Get(), &code);
        return code;
    }

protected:
    win32::UniqueHandle m_hProcess;
};

// The library's launch, under the 32-bit rundll32.exe in place of the host that the line names: Windows' 64-bit
// host hands a 32-bit module over to it, and Wine's does not. The rest of the launch goes as the library made it.
class HandedOver : public Host
{
public:
    ImportSwap starting = SWAP_IMPORT(
        CreateProcessW, [this](const wchar_t* application, wchar_t* commandLine, SECURITY_ATTRIBUTES* processSecurity,
                               SECURITY_ATTRIBUTES* threadSecurity, BOOL inherits, DWORD flags, void* environment,
                               const wchar_t* directory, STARTUPINFOW* startup, PROCESS_INFORMATION* started) {
            std::wstring line = commandLine;
            const size_t hostEnd = line.find(L'"', 1);
            if (line.starts_with(L'"') && hostEnd != std::wstring::npos)
                line.replace(1, hostEnd - 1, ThirtyTwoBitHost().GetLpcwstr());
            const BOOL done = ::CreateProcessW(application, line.data(), processSecurity, threadSecurity, inherits,
                                               flags, environment, directory, startup, started);
            if (done)
                ::DuplicateHandle(::GetCurrentProcess(), started->hProcess, ::GetCurrentProcess(), m_hProcess.Put(), 0,
                                  FALSE, DUPLICATE_SAME_ACCESS);
            return done;
        });
};

TEST(LateFolderDeletion, TheCarriedModuleDeletesTheFolderOnceLetGoThenItselfAndEndsItsHost)
{
    ASSERT_TRUE(Exists(ThirtyTwoBitHost())) << "the prefix has no 32-bit Wine";
    const TempFolder root;
    const TemporaryFolder temporary;
    // An earlier call's module, and a file of the temporary folder's own, both of which stay.
    WriteBytes(temporary.ModuleFolder() + L"\\SelfDeleting-earlier.dll", Bytes("earlier"));
    WriteBytes(temporary.Path() + kszModuleName, Bytes("kept"));
    const CVString doomed = root / L"old data";
    WriteBytes(doomed + L"\\file.txt", Bytes("old"));
    WriteBytes(doomed + L"\\deep\\file.txt", Bytes("old"));
    ::SetFileAttributesW(doomed + L"\\deep\\file.txt", FILE_ATTRIBUTE_READONLY);
    WriteBytes(root / L"old data2\\kept.txt", Bytes("kept"));
    WriteBytes(root / L"old\\kept.txt", Bytes("kept"));

    HandedOver host;
    {
        // The caller holds a file of the folder without delete sharing, and lets go a second after the call.
        const win32::UniqueHandle held(::CreateFileW(doomed + L"\\file.txt", GENERIC_READ,
                                                     FILE_SHARE_READ | FILE_SHARE_WRITE, nullptr, OPEN_EXISTING, 0,
                                                     nullptr));
        ASSERT_TRUE(held);
        CVString folder = doomed;
        ASSERT_TRUE(OperatingSystem::DeleteDirUsingSelfDeletingDll(folder));
        host.WaitAtMost(1'000);
    }
    EXPECT_EQ(host.ExitCode(), 0u);
    EXPECT_FALSE(Exists(doomed));
    EXPECT_THAT(NamesIn(temporary.ModuleFolder()), testing::ElementsAre(CVString(L"SelfDeleting-earlier.dll")));
    EXPECT_THAT(NamesIn(temporary.Path()),
                UnorderedElementsAre(CVString(L"LateDeletion-") + OwnSid(), CVString(kszModuleName)));
    EXPECT_TRUE(Exists(root / L"old data2\\kept.txt"));
    EXPECT_TRUE(Exists(root / L"old\\kept.txt"));
}

// The module started with a line of the test's own, under the 32-bit rundll32.exe.
class Started : public Host
{
public:
    Started(const CVString& module, const CVString& line)
    {
        CVString commandLine = L'"' + ThirtyTwoBitHost() + L"\" \"" + module + L"\",_MagicDelDir@16 " + line;
        STARTUPINFOW startup{.cb = sizeof(startup)};
        PROCESS_INFORMATION started{};
        if (::CreateProcessW(nullptr, commandLine.GetBuffer(), nullptr, nullptr, FALSE, 0, nullptr, nullptr, &startup,
                             &started))
        {
            m_hProcess.Reset(started.hProcess);
            ::CloseHandle(started.hThread);
        }
    }
};

// The library never starts the module with such a line. Wine's shell refuses a path longer than MAX_PATH whatever the
// module does, so this shows that a line that overruns the module's buffer harms neither the module's stack nor the
// folder, not that the module refuses it.
TEST(LateFolderDeletion, TheCarriedModuleSurvivesALineLongerThanItsBuffer)
{
    ASSERT_TRUE(Exists(ThirtyTwoBitHost())) << "the prefix has no 32-bit Wine";
    const TempFolder root;
    const CVString kept = root / L"kept";
    WriteBytes(kept + L"\\file.txt", Bytes("kept"));
    const CVString module = root / kszModuleName;
    WriteBytes(module, CarriedModule());

    CVString line = kept;
    while (line.GetLength() <= 2000)
        line += L"\\.";
    const Started host(module, line);
    EXPECT_EQ(host.ExitCode(), 0u);
    EXPECT_TRUE(Exists(kept + L"\\file.txt"));
    EXPECT_FALSE(Exists(module));
}

} // namespace

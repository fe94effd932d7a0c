// A rig that misses a failure would make every other test worthless.

#include "support/ChildProcess.h"
#include "support/ImportSwap.h"
#include "support/IsolatedRegistry.h"
#include "support/MessageBoxes.h"
#include "support/Registry.h"
#include "support/Test.h"

#include <functional>
#include <ntstatus.h>
#include <optional>
#include <string_view>
#include <winternl.h>

extern "C" NTSTATUS NTAPI NtCreateKey(HANDLE* key, ACCESS_MASK access, OBJECT_ATTRIBUTES* attributes, ULONG index,
                                      UNICODE_STRING* keyClass, ULONG options, ULONG* disposition);
extern "C" NTSTATUS NTAPI NtOpenKey(HANDLE* key, ACCESS_MASK access, OBJECT_ATTRIBUTES* attributes);

namespace
{

CHILD_ROUTINE(FailAnExpectation)
{
    ADD_FAILURE() << "on purpose";
}

CHILD_ROUTINE(ShowAMessageBox)
{
    ::MessageBoxW(nullptr, L"on purpose", L"", MB_OK);
}

CHILD_ROUTINE(CrashInAWindowProcedure)
{
    const WNDCLASSW crashing{
        .lpfnWndProc = [](HWND, UINT, WPARAM, LPARAM) -> LRESULT { return *reinterpret_cast<volatile int*>(8); },
        .lpszClassName = L"Crashing"};
    ::RegisterClassW(&crashing);
    ::CreateWindowW(crashing.lpszClassName, L"", 0, 0, 0, 1, 1, HWND_MESSAGE, nullptr, nullptr, nullptr);
}

TEST(Rig, FailsAChildForAnExpectationAMessageBoxOrASwallowedCrash)
{
    for (const ChildRoutine& routine : {FailAnExpectation, ShowAMessageBox, CrashInAWindowProcedure})
        EXPECT_NE(ChildProcess(routine).Wait(), 0u) << routine.Name();
    EXPECT_NE(ChildProcess(FailAnExpectation, {.timeZone = L"Europe/Berlin"}).Wait(), 0u) << "behind a relay";
}

TEST(Rig, GivesAChildItsLocaleZoneAndVersion)
{
    if (RerunInChild({.locale = L"de_DE", .timeZone = L"Europe/Berlin", .windowsVersion = L"winxp64"}))
        return;
    EXPECT_EQ(PRIMARYLANGID(::GetUserDefaultLangID()), LANG_GERMAN);
    EXPECT_EQ(PRIMARYLANGID(::GetUserDefaultUILanguage()), LANG_GERMAN);
    TIME_ZONE_INFORMATION zone{};
    ::GetTimeZoneInformation(&zone);
    EXPECT_EQ(zone.Bias, -60);
    EXPECT_EQ(LOWORD(::GetVersion()), MAKEWORD(5, 2));
}

CHILD_ROUTINE(MakeAMachineKey)
{
    win32::UniqueKey key;
    ::RegCreateKeyW(HKEY_LOCAL_MACHINE, arguments[0], key.Put());
}

TEST(Rig, SharesAnIsolatedRegistryWithAChildAndNobodyElse)
{
    const CVString name = L"Software\\" + UniqueName(L"key");
    win32::UniqueKey key;
    {
        const IsolatedRegistry registry;
        RunInChild(MakeAMachineKey, {.programName = L"spoolsv.exe", .arguments = {name}});
        EXPECT_EQ(::RegOpenKeyW(HKEY_LOCAL_MACHINE, name, key.Put()), ERROR_SUCCESS);
    }
    EXPECT_EQ(::RegOpenKeyW(HKEY_LOCAL_MACHINE, name, key.Put()), ERROR_FILE_NOT_FOUND);
}

// Another test's isolated registry, in a process of its own as under ctest, which ends when told to.
CHILD_ROUTINE(HoldAnIsolatedRegistryUntilTold)
{
    const IsolatedRegistry registry;
    NamedEvent(arguments[0]).Set();
    EXPECT_TRUE(NamedEvent(arguments[1]).Wait());
}

// A key whose path is not there in full is made one level at a time, each level opened or made inside the one above.
// Until it is swapped back, this runs what it was given once, at the moment that such a walk has opened a level and
// is about to make the next one inside it.
class BeforeTheFirstNewLevel
{
public:
    explicit BeforeTheFirstNewLevel(std::function<void()> action)
        : m_oWalk("NtCreateKey", std::bit_cast<void*>(&CreateKey), {}, L"kernelbase.dll")
    {
        s_oAction = std::move(action);
    }
    ~BeforeTheFirstNewLevel() { s_oAction = nullptr; }

    static bool HasRun() { return !s_oAction; }

private:
    static NTSTATUS NTAPI CreateKey(HANDLE* key, ACCESS_MASK access, OBJECT_ATTRIBUTES* attributes, ULONG index,
                                    UNICODE_STRING* keyClass, ULONG options, ULONG* disposition)
    {
        HANDLE existing = nullptr;
        if (s_oAction && IsOneLevel(*attributes->ObjectName) &&
            NtOpenKey(&existing, KEY_READ, attributes) == STATUS_OBJECT_NAME_NOT_FOUND)
            std::exchange(s_oAction, nullptr)();
        if (existing)
            NtClose(existing);
        return NtCreateKey(key, access, attributes, index, keyClass, options, disposition);
    }

    static bool IsOneLevel(const UNICODE_STRING& name)
    {
        const std::wstring_view text(name.Buffer, name.Length / sizeof(wchar_t));
        return text.find(L'\\') == std::wstring_view::npos;
    }

    static inline std::function<void()> s_oAction;
    ImportSwap m_oWalk;
};

// Under ctest, one test's registry ends while another's is being made: the ending one must delete nothing that the
// other walks through.
TEST(Rig, MakesAnIsolatedRegistryWholeWhileAnotherEnds)
{
    const CVString madeName = UniqueName(L"made");
    const CVString endName = UniqueName(L"end");
    const NamedEvent made(madeName);
    const NamedEvent end(endName);
    ChildProcess other(HoldAnIsolatedRegistryUntilTold, {.arguments = {madeName, endName}});
    ASSERT_TRUE(made.Wait());

    std::optional<IsolatedRegistry> registry;
    {
        const BeforeTheFirstNewLevel ending([&] {
            end.Set();
            EXPECT_EQ(other.Wait(), 0u);
        });
        registry.emplace();
        ASSERT_TRUE(BeforeTheFirstNewLevel::HasRun()) << "no level of the path was new";
    }
    const CVString key = L"Software\\" + UniqueName(L"key");
    WriteRegistry(HKEY_LOCAL_MACHINE, key, L"Value", RegDword(1));
    WriteRegistry(HKEY_CURRENT_USER, key, L"Value", RegDword(2));
    EXPECT_EQ(ReadRegistry(HKEY_LOCAL_MACHINE, key, L"Value"), RegDword(1));
    EXPECT_EQ(ReadRegistry(HKEY_CURRENT_USER, key, L"Value"), RegDword(2));
}

TEST(Rig, SeesHandlesAllocationsAndLinks)
{
    const NamedEvent opensTheNameSpace(UniqueName(L"event"));
    const int handles = OpenHandleCount();
    const NamedEvent event(UniqueName(L"event"));
    EXPECT_EQ(OpenHandleCount(), handles + 1);

    const TempFolder target;
    {
        const TempFolder folder;
        LinkFolder(folder / L"link", target.Path());
        EXPECT_TRUE(::GetFileAttributesW(folder / L"link") & FILE_ATTRIBUTE_REPARSE_POINT);
    }
    EXPECT_TRUE(Exists(target.Path()));

    const Allocations failing(2);
    EXPECT_NO_THROW(CVString(L"first"));
    EXPECT_THROW(CVString(L"second"), std::bad_alloc);
}

} // namespace

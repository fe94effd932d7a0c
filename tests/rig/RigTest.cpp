// A rig that misses a failure would make every other test worthless.

#include "support/ChildProcess.h"
#include "support/ImportSwap.h"
#include "support/IsolatedRegistry.h"
#include "support/MessageBoxes.h"
#include "support/Test.h"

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

#include "environment/system/VProcess.h"

#include "support/ChildProcess.h"
#include "support/ImportSwap.h"
#include "support/Test.h"
#include "utilities/debuggingandexceptions/Exceptions.h"

#include <wtsapi32.h>

namespace
{

constexpr wchar_t kszExitWith7[] = L"cmd.exe /c exit 7";

TEST(VProcess, RunsACommandAndLeavesNoHandleOpen)
{
    EXPECT_EQ(VProcess::SpawnProcessAndWait(kszExitWith7, CREATE_NO_WINDOW), 7u);
    const int handles = OpenHandleCount();
    EXPECT_EQ(VProcess::SpawnProcessAndWait(kszExitWith7, CREATE_NO_WINDOW), 7u);
    EXPECT_THROW(VProcess::SpawnProcessAndWait(L"no-such-program.exe", 0), ExceptionProcessSpawnFailure);

    const TempFolder folder;
    win32::UniqueHandle process(VProcess::SpawnProcess(L"cmd.exe /c mkdir made", CREATE_NO_WINDOW, &folder.Path()));
    EXPECT_TRUE(VProcess::WaitForProcess(process.Get()));
    EXPECT_TRUE(Exists(folder / L"made"));
    process.Reset();
    EXPECT_EQ(OpenHandleCount(), handles);
}

TEST(VProcess, AnUnknownExitCodeDoesNotReadAsSuccess)
{
    {
        const auto failing = SWAP_IMPORT(GetExitCodeProcess, [](auto...) { return FALSE; });
        EXPECT_EQ(VProcess::SpawnProcessAndWait(kszExitWith7, CREATE_NO_WINDOW), 0xFFFFFFFF);
    }
    const auto failing = SWAP_IMPORT(WaitForSingleObject, [](auto...) { return WAIT_FAILED; });
    EXPECT_EQ(VProcess::SpawnProcessAndWait(kszExitWith7, CREATE_NO_WINDOW), 0xFFFFFFFF);
}

TEST(VProcess, WaitsDispatchMessagesAndLeaveAQuitForTheCaller)
{
    static HANDLE s_hDone = nullptr;
    const auto idle = SWAP_IMPORT(WaitForInputIdle, &::WaitForSingleObject);
    for (const auto wait : {VProcess::WaitForProcess, VProcess::WaitForInputIdleProcess})
    {
        const win32::UniqueHandle done(::CreateEventW(nullptr, TRUE, FALSE, nullptr));
        s_hDone = done.Get();
        // Only a dispatched message ends the wait, and the quit is met right after it.
        const HWND window = ::CreateWindowW(L"STATIC", L"", 0, 0, 0, 1, 1, HWND_MESSAGE, nullptr, nullptr, nullptr);
        const WNDPROC signal = [](HWND, UINT, WPARAM, LPARAM) -> LRESULT { return ::SetEvent(s_hDone); };
        ::SetWindowLongPtrW(window, GWLP_WNDPROC, reinterpret_cast<LONG_PTR>(signal));
        ::PostMessageW(window, WM_USER, 0, 0);
        ::PostQuitMessage(42);

        EXPECT_TRUE(wait(done.Get(), 1));
        MSG message{};
        EXPECT_TRUE(::PeekMessageW(&message, nullptr, 0, 0, PM_REMOVE));
        EXPECT_EQ(message.message, static_cast<UINT>(WM_QUIT));
        EXPECT_EQ(message.wParam, 42u);
        EXPECT_FALSE(wait(nullptr, 1));
        ::DestroyWindow(window);
    }
}

CHILD_ROUTINE(InspectTheParent)
{
    PROCESSENTRY32W entry{};
    ASSERT_TRUE(VProcess::GetParentPID(entry, 0));
    EXPECT_EQ(entry.th32ProcessID, ::GetCurrentProcessId());
    EXPECT_EQ(VProcess::GetProcessExecutableName(entry.th32ParentProcessID), arguments[0]);
}

TEST(VProcess, FindsAParentAndItsExecutable)
{
    wchar_t self[MAX_PATH]{};
    ::GetModuleFileNameW(nullptr, self, MAX_PATH);
    RunInChild(InspectTheParent, {.programName = L"child.exe", .arguments = {self}});

    constexpr DWORD kdwNoProcess = 0x7FFFFFF0;
    PROCESSENTRY32W entry{};
    EXPECT_FALSE(VProcess::GetParentPID(entry, kdwNoProcess));
    EXPECT_EQ(VProcess::GetProcessExecutableName(kdwNoProcess), L"");
}

bool IsTcbPrivilegeEnabled(HANDLE token)
{
    PRIVILEGE_SET wanted{1, PRIVILEGE_SET_ALL_NECESSARY};
    ::LookupPrivilegeValueW(nullptr, SE_TCB_NAME, &wanted.Privilege[0].Luid);
    BOOL enabled = FALSE;
    EXPECT_TRUE(::PrivilegeCheck(token, &wanted, &enabled));
    return enabled;
}

TEST(VProcess, NamesTheOwnerAndLeavesItsPrivilegesAsTheyWere)
{
    wchar_t user[MAX_PATH]{};
    DWORD units = MAX_PATH;
    ::GetUserNameW(user, &units);
    VProcess process;
    const HANDLE token = process.CreateProcessToken(TOKEN_QUERY);
    EXPECT_EQ(VProcess::GetProcessOwner(), user);
    EXPECT_FALSE(IsTcbPrivilegeEnabled(token));
    EXPECT_THROW(VProcess::GetProcessOwner(nullptr), ExceptionProcessFailure);

    const auto unmapped = SWAP_IMPORT(LookupAccountSidW, [&](auto...) {
        EXPECT_TRUE(IsTcbPrivilegeEnabled(token));
        ::SetLastError(ERROR_NONE_MAPPED);
        return FALSE;
    });
    EXPECT_THROW(VProcess::GetProcessOwner(), ExceptionProcessFailure);
    EXPECT_FALSE(IsTcbPrivilegeEnabled(token));
}

TEST(VProcess, OwnsOneTokenOfEachKind)
{
    const int handles = OpenHandleCount();
    {
        VProcess process;
        process.CreateProcessToken(TOKEN_QUERY);
        process.CreateProcessToken(TOKEN_QUERY);
        process.GetTokenForLoggedInUser();
        TOKEN_TYPE type{};
        DWORD size = 0;
        EXPECT_TRUE(::GetTokenInformation(process.GetTokenForLoggedInUser(), TokenType, &type, sizeof(type), &size));
        EXPECT_EQ(type, TokenImpersonation);
        EXPECT_EQ(OpenHandleCount(), handles + 2);

        const auto refused = SWAP_IMPORT(OpenProcessToken, [](auto...) { return FALSE; });
        EXPECT_THROW(process.CreateProcessToken(TOKEN_QUERY), ExceptionUserFailure);
        EXPECT_EQ(process.GetProcessToken(), nullptr);
    }
    EXPECT_EQ(OpenHandleCount(), handles);
}

TEST(VProcess, AsksForTheUserOfTheFirstActiveSession)
{
    WTS_SESSION_INFOW sessions[] = {{2, nullptr, WTSDisconnected}, {5, nullptr, WTSActive}, {6, nullptr, WTSActive}};
    DWORD listed = 0;
    std::vector<DWORD> asked;
    const auto release = SWAP_IMPORT(WTSFreeMemory, [](void*) {});
    const auto list = SWAP_IMPORT(WTSEnumerateSessionsW, [&](HANDLE, DWORD, DWORD, auto** out, DWORD* count) {
        *out = sessions;
        *count = listed;
        return TRUE;
    });
    const auto query = SWAP_IMPORT(WTSQueryUserToken, [&](DWORD session, HANDLE*) {
        asked.push_back(session);
        return FALSE;
    });
    for (const DWORD count : {3, 1})
    {
        listed = count;
        EXPECT_EQ(VProcess().GetTokenForLoggedInUser(), INVALID_HANDLE_VALUE);
    }
    EXPECT_THAT(asked, testing::ElementsAre(5, 0));
}

} // namespace

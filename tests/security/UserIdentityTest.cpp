#define SECURITY_WIN32

#include "environment/security/User.h"
#include "support/Impersonation.h"
#include "support/Test.h"
#include "system/FakeWindows.h"
#include "utilities/debuggingandexceptions/Exceptions.h"

#include <lm.h>
#include <ntsecapi.h>
#include <security.h>
#include <shlobj.h>

namespace
{

CVString Variable(const wchar_t* name)
{
    return _wgetenv(name);
}

auto FailingWith(DWORD error)
{
    return [error](auto...) {
        ::SetLastError(error);
        return FALSE;
    };
}

TEST(UserRights, FollowTheThreadButCountTheLinkedTokenForTheUser)
{
    const User user;
    EXPECT_TRUE(user.IsThreadRunningAsAdmin());
    EXPECT_TRUE(user.IsUserAdmin());

    win32::UniqueHandle own;
    ::OpenProcessToken(::GetCurrentProcess(), TOKEN_DUPLICATE, own.Put());
    const ImpersonatedClient filtered;
    EXPECT_FALSE(user.IsThreadRunningAsAdmin());
    const int handles = OpenHandleCount();
    {
        const auto elevated = SWAP_IMPORT(GetTokenInformation, [&](HANDLE, auto kind, void* linked, DWORD, DWORD*) {
            return kind == TokenLinkedToken &&
                   ::DuplicateToken(own.Get(), SecurityIdentification, static_cast<HANDLE*>(linked));
        });
        EXPECT_TRUE(user.IsUserAdmin());
        const auto beforeVista = ReportVersion(5, 2);
        EXPECT_FALSE(user.IsUserAdmin());
    }
    for (const DWORD none : {ERROR_NO_SUCH_LOGON_SESSION, ERROR_PRIVILEGE_NOT_HELD})
    {
        const auto standard = SWAP_IMPORT(GetTokenInformation, FailingWith(none));
        EXPECT_FALSE(user.IsUserAdmin());
    }

    const auto lineWith = [&](const ImportSwap&) {
        return Thrown<ExceptionUserFailure>([&] { user.IsUserAdmin(); }).value().GetExceptionLocationLineNumber();
    };
    const auto fail = FailingWith(ERROR_GEN_FAILURE);
    EXPECT_EQ(lineWith(SWAP_IMPORT(OpenProcessToken, fail)), 874u);
    EXPECT_EQ(lineWith(SWAP_IMPORT(CreateWellKnownSid, fail)), 868u);
    EXPECT_EQ(lineWith(SWAP_IMPORT(CheckTokenMembership, fail)), 862u);
    EXPECT_EQ(lineWith(SWAP_IMPORT(GetVersionExW, fail)), 850u);
    EXPECT_EQ(lineWith(SWAP_IMPORT(GetTokenInformation, fail)), 842u);
    EXPECT_EQ(OpenHandleCount(), handles);
}

TEST(UserNames, AreTheSystemsOrNothing)
{
    CVString domain;
    EXPECT_EQ(User::GetUserNameW(), Variable(L"USERNAME"));
    EXPECT_EQ(User::GetFullComputerName(), Variable(L"COMPUTERNAME"));
    wchar_t corp[] = L"CORP";
    WKSTA_USER_INFO_1 levelOne{.wkui1_logon_domain = corp};
    const auto release = SWAP_IMPORT(NetApiBufferFree, [](void*) { return NERR_Success; });
    const auto workstation = SWAP_IMPORT(NetWkstaUserGetInfo, [&](auto, DWORD level, BYTE** record) {
        *record = level == 1 ? reinterpret_cast<BYTE*>(&levelOne) : nullptr;
        return *record ? NERR_Success : NERR_WkstaNotStarted;
    });
    EXPECT_TRUE(User::GetCurrentUsersDomain(domain));
    EXPECT_EQ(domain, L"CORP");
    EXPECT_FALSE(User::GetCurrentUserName(domain));
    EXPECT_EQ(User::GetUserNameW(), L"");

    const std::pair<CVString, CVString> cases[] = {
        {L"corp.example/Users/Ann", L"corp.example"}, {L"/Users/Ann", L"/Users/Ann"}, {L"Ann", L"Ann"}, {L"", L"old"}};
    for (const auto& [canonical, expected] : cases)
    {
        const auto names = SWAP_IMPORT(GetUserNameExW, [&](EXTENDED_NAME_FORMAT format, wchar_t* name, ULONG*) {
            ::lstrcpyW(name, canonical);
            return format == NameCanonical && !canonical.IsEmpty();
        });
        CVString name = L"old";
        EXPECT_EQ(User::GetFullyQualifyDomainName(name), !canonical.IsEmpty());
        EXPECT_EQ(name, expected);
    }
}

TEST(UserLogonTime, IsThatOfTheFirstInteractiveSessionWithExactlyThatName)
{
    const CVString name = User::GetUserNameW();
    CVString otherCase = name;
    otherCase.SetAt(0, name[0] ^ L' ');
    const CVString longer = name + L"x";
    SID sid{};
    const auto session = [&](const CVString& user, int length, SECURITY_LOGON_TYPE type, LONGLONG time) {
        const auto bytes = static_cast<USHORT>(length * sizeof(wchar_t));
        return SECURITY_LOGON_SESSION_DATA{.UserName = {bytes, bytes, user.GetLpwstrForReadingOnly()},
                                           .LogonType = ULONG{type},
                                           .Sid = time ? &sid : nullptr,
                                           .LogonTime = {.QuadPart = time}};
    };
    const int length = name.GetLength();
    SECURITY_LOGON_SESSION_DATA sessions[] = {session(name, length, Network, 1),
                                              session(otherCase, length, Interactive, 2),
                                              session(longer, length + 1, Interactive, 3),
                                              session(name, length, Interactive, 0),
                                              session(longer, length, CachedInteractive, 0x5'00000006),
                                              session(name, length, Interactive, 7)};
    LUID ids[] = {{0}, {1}, {2}, {3}, {4}, {5}};
    ULONG listed = std::size(ids);
    int outstanding = 0;
    const auto list = SWAP_IMPORT(LsaEnumerateLogonSessions, [&](ULONG* count, LUID** out) {
        *count = listed;
        *out = ids;
        ++outstanding;
        return 0;
    });
    const auto data = SWAP_IMPORT(LsaGetLogonSessionData, [&](LUID* id, SECURITY_LOGON_SESSION_DATA** out) {
        *out = &sessions[id->LowPart];
        ++outstanding;
        return 0;
    });
    const auto release = SWAP_IMPORT(LsaFreeReturnBuffer, [&](void*) { return --outstanding; });

    FILETIME time{};
    EXPECT_TRUE(User().GetCurrentUserLogonTime(&time));
    EXPECT_EQ(std::bit_cast<LONGLONG>(time), 0x5'00000006);
    listed = 4;
    EXPECT_FALSE(User().GetCurrentUserLogonTime(&time));
    EXPECT_EQ(std::bit_cast<LONGLONG>(time), 0);
    EXPECT_FALSE(User().GetCurrentUserLogonTime(nullptr));
    EXPECT_EQ(outstanding, 0);
}

TEST(UserFolders, AreTheSystemsWithTheWindowsFolderAsLastResort)
{
    const User user;
    EXPECT_EQ(user.GetUserApplicationDirectory(), Variable(L"APPDATA"));
    EXPECT_EQ(user.GetPersonalFolder(), Variable(L"USERPROFILE") + L"\\Documents");
    EXPECT_EQ(user.GetPersonalFolderPath(CSIDL_BITBUCKET), Variable(L"windir"));

    const TempFolder temp;
    ::SetEnvironmentVariableW(L"TMP", temp.Path());
    const CVString file = user.GetTempFileNameW();
    EXPECT_EQ(file.Find(temp / L"CRT"), 0);
    EXPECT_TRUE(Exists(file));
    EXPECT_NE(user.GetTempFileNameW(), file);
    ::SetEnvironmentVariableW(L"TMP", temp / L"missing");
    EXPECT_EQ(user.GetTempFileNameW(), L"");
}

TEST(UserFolders, FindTheProfileThroughTheSystemsOwnModule)
{
    const auto line = [] {
        return Thrown<ExceptionUserFailure>([] { User().GetUserProfileDirectory(); })
            .value()
            .GetExceptionLocationLineNumber();
    };
    EXPECT_EQ(User().GetUserProfileDirectory(), Variable(L"USERPROFILE"));
    {
        const auto failing = Provide(
            "GetUserProfileDirectoryW", +[](HANDLE, wchar_t*, DWORD*) { return FALSE; });
        EXPECT_EQ(line(), 724u);
    }
    const auto missing = Withhold("GetUserProfileDirectoryW");
    EXPECT_EQ(line(), 729u);

    CVString loaded;
    const auto unloadable = SWAP_IMPORT(LoadLibraryExW, [&](const wchar_t* path, HANDLE, DWORD) {
        loaded = path;
        return nullptr;
    });
    EXPECT_EQ(line(), 734u);
    EXPECT_EQ(loaded, Variable(L"windir") + L"\\system32\\userenv.dll");
}

} // namespace

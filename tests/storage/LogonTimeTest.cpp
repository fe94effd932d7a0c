#include "environment/security/User.h"
#include "support/ChildProcess.h"
#include "support/Files.h"
#include "support/ImportSwap.h"
#include "support/IsolatedCommonData.h"
#include "support/Test.h"
#include "utilities/utilitiesdll/foundation/VorlaUtilities.h"
#include "utilities/utilitiesdll/storage/LowRightsStorage.h"

#include <ntsecapi.h>

namespace
{

// Wine lists no logon sessions, so the test lists one: the current user's, interactive, at that time.
class LogonSession
{
public:
    explicit LogonSession(LONGLONG time)
    {
        const auto bytes = static_cast<USHORT>(m_csName.GetLength() * sizeof(wchar_t));
        m_oSession = {.UserName = {bytes, bytes, m_csName.GetLpwstrForReadingOnly()},
                      .LogonType = ULONG{Interactive},
                      .Sid = &m_oSid,
                      .LogonTime = {.QuadPart = time}};
    }

    void SetTime(LONGLONG time) { m_oSession.LogonTime.QuadPart = time; }

private:
    CVString m_csName = User::GetUserNameW();
    SID m_oSid{};
    LUID m_oId{};
    SECURITY_LOGON_SESSION_DATA m_oSession{};
    ImportSwap m_oList = SWAP_IMPORT(LsaEnumerateLogonSessions, [this](ULONG* count, LUID** ids) {
        *count = 1;
        *ids = &m_oId;
        return 0;
    });
    ImportSwap m_oData = SWAP_IMPORT(LsaGetLogonSessionData, [this](LUID*, SECURITY_LOGON_SESSION_DATA** out) {
        *out = &m_oSession;
        return 0;
    });
    ImportSwap m_oFree = SWAP_IMPORT(LsaFreeReturnBuffer, [](void*) { return 0; });
};

TEST(LogonTime, ChangesOncePerLogonOfTheUser)
{
    const IsolatedCommonData common;
    // The low part does not fit a positive 32-bit number.
    constexpr LONGLONG kllFirst = 0x01D9'8765'F000'0001;
    LogonSession session(kllFirst);
    LowRightsStorage storage(L"P", L"F", nullptr, nullptr, nullptr);
    EXPECT_FALSE(VorlaUtilities::DidLogonTimeChange(nullptr, L"Logon"));
    EXPECT_TRUE(VorlaUtilities::DidLogonTimeChange(&storage, L"Logon"));
    EXPECT_EQ(static_cast<DWORD>(storage.GetLongValue(L"Logon", L"LastLogonLow", 0)), 0xF0000001);
    EXPECT_EQ(storage.GetLongValue(L"Logon", L"LastLogonHigh", 0), 0x01D98765);
    EXPECT_FALSE(VorlaUtilities::DidLogonTimeChange(&storage, L"Logon"));
    EXPECT_TRUE(VorlaUtilities::DidLogonTimeChange(&storage, L"Other"));

    session.SetTime(kllFirst + 1);
    EXPECT_TRUE(VorlaUtilities::DidLogonTimeChange(&storage, L"Logon"));
    EXPECT_FALSE(VorlaUtilities::DidLogonTimeChange(&storage, L"Logon"));
}

TEST(LogonTime, IsNotAskedInTheSpooler)
{
    if (RerunInChild({.programName = L"spoolsv.exe"}))
        return;
    const IsolatedCommonData common;
    LogonSession session(1);
    LowRightsStorage storage(L"P", L"F", nullptr, nullptr, nullptr);
    EXPECT_FALSE(VorlaUtilities::DidLogonTimeChange(&storage, L"Logon"));
    EXPECT_EQ(storage.GetCountOfKeys(), 0u);
}

} // namespace

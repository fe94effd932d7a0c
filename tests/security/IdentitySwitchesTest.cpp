#include "environment/security/ImpersonateMainSessionUserWrapper.h"
#include "environment/security/RevertToPrinterSelfWrapper.h"
#include "environment/security/SafeCoInitialize.h"
#include "environment/security/SetThreadTokenWrapper.h"
#include "environment/security/ThreadTokenManager.h"
#include "support/Impersonation.h"
#include "support/Test.h"
#include "system/FakeWindows.h"
#include "utilities/debuggingandexceptions/Exceptions.h"
#include "utilities/xmlparser/VpifParseException.h"

#include <functional>
#include <objbase.h>
#include <stdexcept>
#include <wtsapi32.h>

extern "C" BOOL WINAPI ImpersonatePrinterClient(HANDLE token);

namespace
{

TEST(RevertToPrinterSelfWrapper, DropsTheClientOnceAndGivesItBackOnEveryWayOut)
{
    if (RerunAsSpooler())
        return;
    const ImpersonatedClient client;
    RevertToPrinterSelfWrapper outer;
    EXPECT_FALSE(outer.RestoreImpersonationToken());
    EXPECT_TRUE(outer.RemoveImpersonationTokenOnlyIfInSpooler());
    EXPECT_FALSE(outer.RemoveImpersonationToken());
    {
        RevertToPrinterSelfWrapper inner;
        inner.RemoveImpersonationToken();
    }
    EXPECT_EQ(ThreadTokenId(), 0u) << "the inner scope must not end the outer one";
    EXPECT_TRUE(outer.RestoreImpersonationToken());
    EXPECT_TRUE(client.IsOnThread());
    EXPECT_FALSE(outer.RestoreImpersonationToken());

    RevertToPrinterSelfWrapper refused; // Its destructor has to try again.
    refused.RemoveImpersonationToken();
    const auto refusing = SWAP_IMPORT(ImpersonatePrinterClient, [](HANDLE) { return FALSE; });
    EXPECT_FALSE(refused.RestoreImpersonationToken());
}

TEST(RevertToPrinterSelfWrapper, LeavesAnApplicationAloneUnlessToldOtherwise)
{
    if (RerunInChild({.filesBeside = SpoolerProcess().filesBeside}))
        return;
    const ImpersonatedClient client;
    RevertToPrinterSelfWrapper wrapper;
    EXPECT_FALSE(wrapper.RemoveImpersonationTokenOnlyIfInSpooler());
    EXPECT_TRUE(client.IsOnThread());
    EXPECT_TRUE(wrapper.RemoveImpersonationToken());
    EXPECT_FALSE(client.IsOnThread());
}

TEST(SetThreadTokenWrapper, TakesOffOnlyWhatItApplied)
{
    const win32::UniqueHandle token = MakeClientToken();
    {
        SetThreadTokenWrapper wrapper;
        EXPECT_FALSE(wrapper.ApplyImpersonationToken(nullptr));
        EXPECT_FALSE(wrapper.ApplyImpersonationToken(INVALID_HANDLE_VALUE));
        EXPECT_TRUE(wrapper.ApplyImpersonationToken(token.Get()));
        EXPECT_EQ(ThreadTokenId(), TokenId(token.Get()));
        EXPECT_TRUE(SetThreadTokenWrapper::IsThisThreadImpersonating());
    }
    EXPECT_FALSE(SetThreadTokenWrapper::IsThisThreadImpersonating());

    std::optional<SetThreadTokenWrapper> finished(token.Get());
    EXPECT_TRUE(finished->RemoveImpersonationToken());
    const ImpersonatedClient later;
    finished.reset();
    EXPECT_TRUE(later.IsOnThread());
    EXPECT_FALSE(SetThreadTokenWrapper().ApplyImpersonationToken(token.Get()));
}

TEST(ThreadTokenManager, PutsBackTheTokenItSawAndNothingElse)
{
    ThreadTokenManager sawNone;
    const ImpersonatedClient client;
    EXPECT_FALSE(sawNone.SetThreadToken());
    EXPECT_TRUE(client.IsOnThread());

    const int handles = OpenHandleCount();
    {
        ThreadTokenManager manager;
        for (int round = 0; round < 2; ++round)
        {
            ::RevertToSelf();
            EXPECT_TRUE(manager.SetThreadToken());
            EXPECT_TRUE(client.IsOnThread());
        }
    }
    EXPECT_EQ(OpenHandleCount(), handles);
}

class MainSessionUser : public testing::Test
{
protected:
    // Which session's user the thread becomes; nothing when it stays who it was.
    std::optional<DWORD> SessionEntered(bool onlyInSpooler)
    {
        const auto before = ThreadTokenId();
        const int handles = OpenHandleCount();
        m_oAsked.reset();
        {
            const ImpersonateMainSessionUserWrapper wrapper(onlyInSpooler);
            EXPECT_EQ(ThreadTokenId(), m_oAsked ? m_ullUserToken : before);
        }
        EXPECT_EQ(ThreadTokenId(), before);
        EXPECT_EQ(OpenHandleCount(), handles);
        return m_oAsked;
    }

    std::vector<WTS_SESSION_INFOW> m_voSessions{
        {1, nullptr, WTSListen}, {7, nullptr, WTSActive}, {3, nullptr, WTSActive}};

private:
    std::optional<DWORD> m_oAsked;
    unsigned long long m_ullUserToken = 0;
    ImportSwap m_oList = SWAP_IMPORT(WTSEnumerateSessionsW, [this](HANDLE, DWORD, DWORD, auto sessions, DWORD* count) {
        *sessions = m_voSessions.data();
        *count = m_voSessions.size();
        return !m_voSessions.empty();
    });
    ImportSwap m_oFree = SWAP_IMPORT(WTSFreeMemory, [](void*) {});
    ImportSwap m_oToken = SWAP_IMPORT(WTSQueryUserToken, [this](ULONG session, HANDLE* token) {
        m_oAsked = session;
        *token = MakeClientToken().Release();
        m_ullUserToken = TokenId(*token);
        return TRUE;
    });
};

TEST_F(MainSessionUser, IsThatOfTheFirstActiveSessionOrOfSessionZero)
{
    EXPECT_EQ(SessionEntered(true), std::nullopt);
    EXPECT_EQ(SessionEntered(false), 7u);
    m_voSessions.resize(1);
    EXPECT_EQ(SessionEntered(false), 0u);
    m_voSessions.clear();
    EXPECT_EQ(SessionEntered(false), std::nullopt);
}

TEST_F(MainSessionUser, GivesASpoolerThreadItsClientBack)
{
    if (RerunAsSpooler())
        return;
    const ImpersonatedClient client;
    EXPECT_EQ(SessionEntered(true), 7u);
}

// Ends a scope by an exception when asked to.
void LeaveEarlyIf(bool early)
{
    if (early)
        throw std::runtime_error("leaving the scope early");
}

TEST_F(MainSessionUser, NoScopeLeavesAnImpersonatingThreadWithAnotherToken)
{
    if (RerunAsSpooler())
        return;
    const ImpersonatedClient client;
    const win32::UniqueHandle other = MakeClientToken();
    const auto clientToken = ThreadTokenId();
    const std::function<void(bool)> scopes[] = {
        [&](bool early) {
            RevertToPrinterSelfWrapper wrapper;
            EXPECT_TRUE(wrapper.RemoveImpersonationTokenOnlyIfInSpooler());
            EXPECT_EQ(ThreadTokenId(), 0u);
            LeaveEarlyIf(early);
        },
        [&](bool early) {
            const SetThreadTokenWrapper wrapper(other.Get());
            EXPECT_EQ(ThreadTokenId(), clientToken);
            LeaveEarlyIf(early);
        },
        [&](bool early) {
            ThreadTokenManager manager;
            ::RevertToSelf();
            EXPECT_TRUE(manager.SetThreadToken());
            LeaveEarlyIf(early);
        },
        [&](bool early) {
            const ImpersonateMainSessionUserWrapper wrapper;
            EXPECT_NE(ThreadTokenId(), clientToken);
            LeaveEarlyIf(early);
        },
        [&](bool early) {
            const SafeCoInitialize com(COINIT_MULTITHREADED, false);
            LeaveEarlyIf(early);
        },
    };
    for (const auto& scope : scopes)
    {
        scope(false);
        EXPECT_EQ(ThreadTokenId(), clientToken);
        EXPECT_THROW(scope(true), std::runtime_error);
        EXPECT_EQ(ThreadTokenId(), clientToken);
    }
}

bool IsInAnApartment()
{
    APTTYPE type{};
    APTTYPEQUALIFIER qualifier{};
    return ::CoGetApartmentType(&type, &qualifier) == S_OK;
}

TEST(SafeCoInitialize, UndoesOnlyItsOwnInitialisation)
{
    {
        const SafeCoInitialize com(COINIT_APARTMENTTHREADED, false);
        EXPECT_EQ(SafeCoInitialize().TryInitializeCom(COINIT_MULTITHREADED, false), S_OK);
        EXPECT_TRUE(IsInAnApartment());

        const auto oldSystem = Withhold("CoGetApartmentType");
        EXPECT_EQ(SafeCoInitialize().TryInitializeCom(COINIT_MULTITHREADED, false), S_FALSE);
        SafeCoInitialize again(COINIT_APARTMENTTHREADED, false);
        again.TryInitializeCom(COINIT_APARTMENTTHREADED, false);
        again.UninitializeCom();
        again.UninitializeCom();
        EXPECT_TRUE(IsInAnApartment());
    }
    EXPECT_FALSE(IsInAnApartment());
}

TEST(SafeCoInitialize, ThrowsWhenComDoesNotStart)
{
    HRESULT result = E_OUTOFMEMORY;
    const auto failing = SWAP_IMPORT(CoInitializeEx, [&](void*, DWORD) { return result; });
    const auto start = [] { const SafeCoInitialize com(COINIT_MULTITHREADED, false); };
    EXPECT_EQ(Thrown<ExceptionOutOfMemory>(start).value().GetExceptionLocationLineNumber(), 47u);
    result = E_UNEXPECTED;
    const auto failure = Thrown<VpifParseException>(start);
    EXPECT_EQ(failure.value().GetExceptionLocationLineNumber(), 53u);
    EXPECT_EQ(failure->GetCode(), 24);
}

} // namespace

#include "support/Impersonation.h"

#include "support/Test.h"

#include <bit>

ChildOptions SpoolerProcess()
{
    return {.programName = L"spoolsv.exe", .filesBeside = {FixturePath(L"spoolss\\spoolss.dll")}};
}

bool RerunAsSpooler()
{
    return RerunInChild(SpoolerProcess());
}

win32::UniqueHandle MakeClientToken()
{
    alignas(SID) BYTE administrators[SECURITY_MAX_SID_SIZE]{};
    DWORD size = sizeof(administrators);
    SID_AND_ATTRIBUTES disabled{administrators, 0};
    win32::UniqueHandle own;
    win32::UniqueHandle restricted;
    win32::UniqueHandle client;
    EXPECT_TRUE(::CreateWellKnownSid(WinBuiltinAdministratorsSid, nullptr, administrators, &size) &&
                ::OpenProcessToken(::GetCurrentProcess(), TOKEN_ALL_ACCESS, own.Put()) &&
                ::CreateRestrictedToken(own.Get(), 0, 1, &disabled, 0, nullptr, 0, nullptr, restricted.Put()) &&
                ::DuplicateTokenEx(restricted.Get(), TOKEN_ALL_ACCESS, nullptr, SecurityImpersonation,
                                   TokenImpersonation, client.Put()));
    return client;
}

unsigned long long TokenId(HANDLE token)
{
    TOKEN_STATISTICS statistics{};
    DWORD size = 0;
    EXPECT_TRUE(::GetTokenInformation(token, TokenStatistics, &statistics, sizeof(statistics), &size));
    return std::bit_cast<unsigned long long>(statistics.TokenId);
}

unsigned long long ThreadTokenId()
{
    win32::UniqueHandle token;
    return ::OpenThreadToken(::GetCurrentThread(), TOKEN_QUERY, TRUE, token.Put()) ? TokenId(token.Get()) : 0;
}

ImpersonatedClient::ImpersonatedClient()
    : m_hToken(MakeClientToken()), m_oHive(SWAP_IMPORT(RegOpenCurrentUser, [](REGSAM access, HKEY* key) {
          return ::RegOpenKeyExW(HKEY_CURRENT_USER, nullptr, 0, access, key);
      }))
{
    EXPECT_TRUE(::SetThreadToken(nullptr, m_hToken.Get()));
}

ImpersonatedClient::~ImpersonatedClient()
{
    EXPECT_TRUE(IsOnThread()) << "the thread did not get its client's token back";
    ::RevertToSelf();
}

bool ImpersonatedClient::IsOnThread() const
{
    return ThreadTokenId() == TokenId(m_hToken.Get());
}

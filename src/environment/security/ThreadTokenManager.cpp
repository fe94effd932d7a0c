#include "environment/security/ThreadTokenManager.h"

#include "utilities/utilitiesdll/win32/Unique.h"

ThreadTokenManager::ThreadTokenManager()
{
    HANDLE token = nullptr;
    if (::OpenThreadToken(::GetCurrentThread(), TOKEN_DUPLICATE | TOKEN_IMPERSONATE | TOKEN_QUERY, TRUE, &token))
        m_hToken = token;
}

ThreadTokenManager::~ThreadTokenManager()
{
    const win32::UniqueHandle token(m_hToken);
}

void ThreadTokenManager::Dump() const {}

bool ThreadTokenManager::SetThreadToken()
{
    return m_hToken != INVALID_HANDLE_VALUE && ::SetThreadToken(nullptr, m_hToken);
}

bool ThreadTokenManager::IsThisThreadImpersonating()
{
    win32::UniqueHandle token;
    return ::OpenThreadToken(::GetCurrentThread(), TOKEN_QUERY, FALSE, token.Put());
}

#include "environment/security/SetThreadTokenWrapper.h"

#include "environment/security/ThreadTokenManager.h"
#include "utilities/utilitiesdll/foundation/VorlaUtilities.h"
#include "utilities/utilitiesdll/win32/Scope.h"

SetThreadTokenWrapper::SetThreadTokenWrapper(HANDLE token)
{
    ApplyImpersonationToken(token);
}

SetThreadTokenWrapper::~SetThreadTokenWrapper()
{
    const win32::LastErrorKeeper keeper;
    if (m_bApplied)
        RemoveImpersonationToken();
}

void SetThreadTokenWrapper::Dump() const {}

bool SetThreadTokenWrapper::ApplyImpersonationToken(HANDLE token)
{
    if (!VorlaUtilities::IsValidHandle(token) || IsThisThreadImpersonating() || !::SetThreadToken(nullptr, token))
        return false;
    m_bApplied = true;
    return true;
}

bool SetThreadTokenWrapper::RemoveImpersonationToken()
{
    if (!::RevertToSelf())
        return false;
    m_bApplied = false;
    return true;
}

bool SetThreadTokenWrapper::IsThisThreadImpersonating()
{
    return ThreadTokenManager::IsThisThreadImpersonating();
}

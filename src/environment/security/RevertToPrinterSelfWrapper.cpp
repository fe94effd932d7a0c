#include "environment/security/RevertToPrinterSelfWrapper.h"

#include "environment/system/DriverLoadedContext.h"
#include "utilities/utilitiesdll/win32/Scope.h"

// The system's header for these two redeclares much of the spooler's client interface.
extern "C"
{
    DECLSPEC_IMPORT HANDLE WINAPI RevertToPrinterSelf();
    DECLSPEC_IMPORT BOOL WINAPI ImpersonatePrinterClient(HANDLE token);
}

RevertToPrinterSelfWrapper::~RevertToPrinterSelfWrapper()
{
    const win32::LastErrorKeeper keeper;
    RestoreImpersonationToken();
}

void RevertToPrinterSelfWrapper::Dump() const {}

bool RevertToPrinterSelfWrapper::RemoveImpersonationToken()
{
    if (m_hClientToken)
        return false;
    m_hClientToken = ::RevertToPrinterSelf();
    return m_hClientToken != nullptr;
}

bool RevertToPrinterSelfWrapper::RemoveImpersonationTokenOnlyIfInSpooler()
{
    return DriverLoadedContext().IsSpoolerContext() && RemoveImpersonationToken();
}

bool RevertToPrinterSelfWrapper::RestoreImpersonationToken()
{
    if (!m_hClientToken || !::ImpersonatePrinterClient(m_hClientToken))
        return false;
    m_hClientToken = nullptr; // The spooler has closed it.
    return true;
}

// Whether the user has logged on anew since the storage last looked.

#include "environment/security/User.h"
#include "environment/system/DriverLoadedContext.h"
#include "utilities/utilitiesdll/foundation/VorlaUtilities.h"
#include "utilities/utilitiesdll/storage/LowRightsStorage.h"

namespace
{

constexpr wchar_t kszLowPart[] = L"LastLogonLow";
constexpr wchar_t kszHighPart[] = L"LastLogonHigh";
constexpr long klNoTime = -1;

} // namespace

bool VorlaUtilities::DidLogonTimeChange(LowRightsStorage* storage, const CVString& section)
{
    if (!storage || !DriverLoadedContext().IsApplicationOrSplWow64Context())
        return false;
    FILETIME logon{};
    if (!User(L"PrinterDriver").GetCurrentUserLogonTime(&logon))
        return false;
    // The parts are kept as the 32-bit numbers that they are.
    const FILETIME kept{static_cast<DWORD>(storage->GetLongValue(section, kszLowPart, klNoTime)),
                        static_cast<DWORD>(storage->GetLongValue(section, kszHighPart, klNoTime))};
    if (::CompareFileTime(&logon, &kept) == 0)
        return false;
    storage->SetLongValue(section, kszLowPart, static_cast<long>(logon.dwLowDateTime));
    storage->SetLongValue(section, kszHighPart, static_cast<long>(logon.dwHighDateTime));
    return true;
}

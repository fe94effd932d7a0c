#include "environment/security/ColorAuthorization.h"

#include "environment/security/CActiveDirectoryGroup.h"
#include "environment/security/CActiveDirectoryServer.h"

#include <sensapi.h>

VCA_RESULT IsLoggedInUserAuthorizedToPrintColor(const wchar_t* groupList)
{
    CActiveDirectoryServer server;
    CActiveDirectoryGroup group(&server);
    group.SetGroupList(groupList);
    const ADG_RESULT cached = group.CheckCachedMembershipStatusForLoggedInUser();
    switch (cached)
    {
    case ADG_MEMBER:
        return VCA_AUTHORIZED;
    case ADG_NOT_MEMBER:
        return VCA_DENIED;
    case ADG_NOT_DECIDED_IN_SPOOLER:
        return VCA_NOT_DECIDED;
    default:
        break;
    }

    // While the directory cannot answer, a grant of an earlier session holds.
    const VCA_RESULT grandfathered = cached == ADG_CACHED_MEMBER_OF_ANOTHER_SESSION ? VCA_AUTHORIZED : VCA_DENIED;
    DWORD network = 0;
    if (!::IsNetworkAlive(&network))
        return grandfathered;
    switch (group.IsLoggedInUserMember(TRUE))
    {
    case ADG_MEMBER:
        return VCA_AUTHORIZED;
    case ADG_NOT_MEMBER:
        return VCA_DENIED;
    default:
        return grandfathered;
    }
}

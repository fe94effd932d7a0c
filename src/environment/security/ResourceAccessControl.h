#pragma once

#include "utilities/utilitiesdll/Export.h"
#include "utilities/utilitiesdll/foundation/ByteBuffer.h"
#include "utilities/utilitiesdll/foundation/CVString.h"

#include <windows.h>
// After <windows.h>, which it needs.
#include <accctrl.h>

// Changes one trustee's rights on a securable object, and the object's integrity level. Levels are the
// SECURITY_MANDATORY_..._RID values. An object is used by one thread at a time.
class Q4UTIL_API ResourceAccessControl
{
public:
    static constexpr unsigned long KEEP_EXISTING_ACCESS_RIGHTS = 0;
    static constexpr unsigned long KEEP_EXISTING_INTEGRITY_LEVEL = 0;

    // Without an object, for the name operations.
    ResourceAccessControl() = default;
    // The handle stays the caller's.
    ResourceAccessControl(SE_OBJECT_TYPE type, HANDLE handle);
    ResourceAccessControl(const ResourceAccessControl&) = delete;
    ResourceAccessControl& operator=(const ResourceAccessControl&) = delete;
    virtual ~ResourceAccessControl();

    // A diagnostic hook; does nothing.
    virtual void Dump() const;

    // Writes rights and level together, both to be inherited by everything inside the object; or returns false, with
    // the last error, having written nothing. The trustee is an account's name.
    //
    // A grant or a denial replaces the trustee's own entry of that kind. An object without a DACL, which is open to
    // everyone, stays so after a grant and refuses the other modes. The medium level removes the label; before
    // Windows Vista the level is ignored.
    bool ChangeAccessRightsAndIntegrityLevel(DWORD rights, ACCESS_MODE mode, DWORD level, const wchar_t* trustee);
    bool GrantAccessRights(DWORD rights, const wchar_t* trustee);
    bool DenyAccessRights(DWORD rights, const wchar_t* trustee);
    bool SetAccessRights(DWORD rights, const wchar_t* trustee);
    bool SetIntegrityLevel(DWORD level);
    // Medium for an object without a label, and when error is not ERROR_SUCCESS.
    DWORD GetIntegrityLevel(DWORD& error);

    // The string SID of the account that the calling thread works as, but one name for all service accounts.
    // "S-ANONYMOUS", "S-LOW" or "S-UNKNOWN" when the token cannot be read.
    CVString CreateRegKeyNameBasedOnThreadOwner() const;
    static CVString GetRegKeyNameForSystemAccounts();

    // The account's name in the system's language, without its domain; false and empty when there is none.
    static bool GetTrusteeNameFromStringSid(CVString sid, CVString& name);
    static bool GetTrusteeNameFromSid(PSID sid, CVString& name);

protected:
    // For a kind that opens its object itself.
    ResourceAccessControl(SE_OBJECT_TYPE type, bool fullAccess);

    // INVALID_HANDLE_VALUE, with the last error, when the object cannot be opened.
    virtual HANDLE GetHandle();
    // The access with which to open the object.
    DWORD DesiredAccess() const;

    // Empty, with the last error, for a name that is no account's.
    ByteBuffer GetSidFromTrustee(const wchar_t* name) const;
    // Merges an entry that names its trustee into an ACL, which may be null. Returns a Win32 error; on success the
    // caller frees newAcl with LocalFree.
    DWORD ReplaceOrAddEntriesInAcl(EXPLICIT_ACCESS_W* entry, PACL oldAcl, PACL* newAcl) const;
    // FALSE on a system without AddMandatoryAce.
    BOOL CallAddMandatoryAceIfVistaOrLater(PACL acl, DWORD aceRevision, DWORD aceFlags, DWORD mandatoryPolicy,
                                           PSID labelSid) const;

    SE_OBJECT_TYPE m_eObjectType = SE_UNKNOWN_OBJECT_TYPE;
    bool m_bFullAccess = false;
    HANDLE m_hObject = INVALID_HANDLE_VALUE;

private:
    // Changes the DACL, the label or both. Returns a Win32 error.
    DWORD WriteSecurity(SECURITY_INFORMATION parts, EXPLICIT_ACCESS_W& entry, DWORD level);
    // Leaves acl empty for the level that needs no label. False with the last error.
    bool BuildLabel(DWORD level, ByteBuffer& acl) const;
};

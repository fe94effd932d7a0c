// ResourceAccessControl: reading and writing an object's rights and label.

#include "environment/security/ResourceAccessControl.h"

#include "environment/system/OperatingSystem.h"
#include "utilities/utilitiesdll/foundation/VorlaUtilities.h"
#include "utilities/utilitiesdll/win32/Module.h"

#include <aclapi.h>

namespace
{

constexpr DWORD kdwFirstMajorVersionWithLabels = 6;

// The last error of a call that has failed, which must never read as success.
DWORD LastFailure(DWORD otherwise)
{
    const DWORD error = ::GetLastError();
    return error == ERROR_SUCCESS ? otherwise : error;
}

PACL AsAcl(ByteBuffer& bytes)
{
    return bytes.empty() ? nullptr : reinterpret_cast<PACL>(bytes.data());
}

bool IsReplacedBy(ACCESS_MODE mode, PSID trustee, ACE_HEADER* ace)
{
    const bool sameKind = (mode == GRANT_ACCESS && ace->AceType == ACCESS_ALLOWED_ACE_TYPE) ||
                          (mode == DENY_ACCESS && ace->AceType == ACCESS_DENIED_ACE_TYPE);
    // The two kinds are laid out alike.
    return sameKind && !(ace->AceFlags & INHERITED_ACE) &&
           ::EqualSid(trustee, &reinterpret_cast<ACCESS_ALLOWED_ACE*>(ace)->SidStart);
}

// Copies all the entries that a change in that mode leaves. False, with the last error, when any would be lost.
bool CopyRemainingEntries(PACL source, ACCESS_MODE mode, PSID trustee, ByteBuffer& copy)
{
    ACL_SIZE_INFORMATION size{};
    if (!::GetAclInformation(source, &size, sizeof(size), AclSizeInformation))
        return false;
    copy.assign(size.AclBytesInUse, 0);
    if (!::InitializeAcl(AsAcl(copy), size.AclBytesInUse, source->AclRevision))
        return false;

    WORD used = sizeof(ACL);
    for (DWORD index = 0; index < size.AceCount; ++index)
    {
        void* found = nullptr;
        if (!::GetAce(source, index, &found))
            return false;
        auto* const ace = static_cast<ACE_HEADER*>(found);
        if (IsReplacedBy(mode, trustee, ace))
            continue;
        if (!::AddAce(AsAcl(copy), source->AclRevision, MAXDWORD, ace, ace->AceSize))
            return false;
        used += ace->AceSize;
    }
    AsAcl(copy)->AclSize = used;
    return true;
}

} // namespace

ResourceAccessControl::ResourceAccessControl(SE_OBJECT_TYPE type, HANDLE handle)
    : m_eObjectType(type), m_hObject(handle)
{
}

ResourceAccessControl::ResourceAccessControl(SE_OBJECT_TYPE type, bool fullAccess)
    : m_eObjectType(type), m_bFullAccess(fullAccess)
{
}

ResourceAccessControl::~ResourceAccessControl() = default;

void ResourceAccessControl::Dump() const {}

HANDLE ResourceAccessControl::GetHandle()
{
    return m_hObject;
}

DWORD ResourceAccessControl::DesiredAccess() const
{
    return m_bFullAccess ? STANDARD_RIGHTS_REQUIRED : GENERIC_READ;
}

bool ResourceAccessControl::GrantAccessRights(DWORD rights, const wchar_t* trustee)
{
    return ChangeAccessRightsAndIntegrityLevel(rights, GRANT_ACCESS, KEEP_EXISTING_INTEGRITY_LEVEL, trustee);
}

bool ResourceAccessControl::DenyAccessRights(DWORD rights, const wchar_t* trustee)
{
    return ChangeAccessRightsAndIntegrityLevel(rights, DENY_ACCESS, KEEP_EXISTING_INTEGRITY_LEVEL, trustee);
}

bool ResourceAccessControl::SetAccessRights(DWORD rights, const wchar_t* trustee)
{
    return ChangeAccessRightsAndIntegrityLevel(rights, SET_ACCESS, KEEP_EXISTING_INTEGRITY_LEVEL, trustee);
}

bool ResourceAccessControl::SetIntegrityLevel(DWORD level)
{
    return ChangeAccessRightsAndIntegrityLevel(KEEP_EXISTING_ACCESS_RIGHTS, SET_ACCESS, level, nullptr);
}

bool ResourceAccessControl::ChangeAccessRightsAndIntegrityLevel(DWORD rights, ACCESS_MODE mode, DWORD level,
                                                                const wchar_t* trustee)
{
    SECURITY_INFORMATION parts = 0;
    if (rights != KEEP_EXISTING_ACCESS_RIGHTS)
        parts |= DACL_SECURITY_INFORMATION;
    if (level != KEEP_EXISTING_INTEGRITY_LEVEL &&
        OperatingSystem::IsOsVersionGreaterThanOrEqual(kdwFirstMajorVersionWithLabels, 0))
        parts |= LABEL_SECURITY_INFORMATION;
    if (!parts)
        return true;

    EXPLICIT_ACCESS_W entry{};
    ::BuildExplicitAccessWithNameW(&entry, const_cast<wchar_t*>(trustee), rights, mode,
                                   SUB_CONTAINERS_AND_OBJECTS_INHERIT);
    const DWORD error = WriteSecurity(parts, entry, level);
    if (error != ERROR_SUCCESS)
        ::SetLastError(error);
    return error == ERROR_SUCCESS;
}

DWORD ResourceAccessControl::WriteSecurity(SECURITY_INFORMATION parts, EXPLICIT_ACCESS_W& entry, DWORD level)
{
    // The system would take INVALID_HANDLE_VALUE for the current process.
    ::SetLastError(ERROR_SUCCESS);
    const HANDLE object = GetHandle();
    if (!VorlaUtilities::IsValidHandle(object))
        return LastFailure(ERROR_INVALID_HANDLE);

    PACL oldDacl = nullptr;
    PACL oldLabel = nullptr;
    win32::UniqueLocal<> descriptor;
    if (const DWORD error =
            ::GetSecurityInfo(object, m_eObjectType, parts, nullptr, nullptr, &oldDacl, &oldLabel, descriptor.Put()))
        return error;

    // Without a DACL everyone has every right. One made of the new entry alone would lock all others out.
    if ((parts & DACL_SECURITY_INFORMATION) && !oldDacl)
    {
        if (entry.grfAccessMode != GRANT_ACCESS)
            return ERROR_NO_SECURITY_ON_OBJECT;
        parts &= ~DACL_SECURITY_INFORMATION;
    }

    win32::UniqueLocal<ACL> dacl;
    ByteBuffer label;
    DWORD error = ERROR_SUCCESS;
    if (parts & DACL_SECURITY_INFORMATION)
        error = ReplaceOrAddEntriesInAcl(&entry, oldDacl, dacl.Put());
    if (!error && (parts & LABEL_SECURITY_INFORMATION) && !BuildLabel(level, label))
        error = LastFailure(ERROR_INVALID_ACL);
    if (error || !parts)
        return error;
    return ::SetSecurityInfo(object, m_eObjectType, parts, nullptr, nullptr, dacl.Get(), AsAcl(label));
}

DWORD ResourceAccessControl::ReplaceOrAddEntriesInAcl(EXPLICIT_ACCESS_W* entry, PACL oldAcl, PACL* newAcl) const
{
    *newAcl = nullptr;
    ByteBuffer remaining;
    if (oldAcl)
    {
        ByteBuffer trustee = GetSidFromTrustee(entry->Trustee.ptstrName);
        if (trustee.empty())
            return LastFailure(ERROR_NONE_MAPPED);
        if (!CopyRemainingEntries(oldAcl, entry->grfAccessMode, trustee.data(), remaining))
            return LastFailure(ERROR_INVALID_ACL);
    }
    return ::SetEntriesInAclW(1, entry, AsAcl(remaining), newAcl);
}

bool ResourceAccessControl::BuildLabel(DWORD level, ByteBuffer& acl) const
{
    // An object without a label is at the medium level.
    if (level == SECURITY_MANDATORY_MEDIUM_RID)
        return true;

    SID_IDENTIFIER_AUTHORITY authority = {SECURITY_MANDATORY_LABEL_AUTHORITY};
    win32::UniqueSid sid;
    if (!::AllocateAndInitializeSid(&authority, 1, level, 0, 0, 0, 0, 0, 0, 0, sid.Put()))
        return false;
    const DWORD size = sizeof(ACL) + offsetof(SYSTEM_MANDATORY_LABEL_ACE, SidStart) + ::GetLengthSid(sid.Get());
    acl.assign(size, 0);
    return ::InitializeAcl(AsAcl(acl), size, ACL_REVISION) &&
           CallAddMandatoryAceIfVistaOrLater(AsAcl(acl), ACL_REVISION, OBJECT_INHERIT_ACE | CONTAINER_INHERIT_ACE,
                                             SYSTEM_MANDATORY_LABEL_NO_WRITE_UP, sid.Get());
}

BOOL ResourceAccessControl::CallAddMandatoryAceIfVistaOrLater(PACL acl, DWORD aceRevision, DWORD aceFlags,
                                                              DWORD mandatoryPolicy, PSID labelSid) const
{
    const win32::UniqueModule module = win32::LoadModuleIsolated(L"Advapi32.dll");
    const auto add = win32::FindFunction<decltype(::AddMandatoryAce)>(module.Get(), "AddMandatoryAce");
    return add && add(acl, aceRevision, aceFlags, mandatoryPolicy, labelSid);
}

DWORD ResourceAccessControl::GetIntegrityLevel(DWORD& error)
{
    const HANDLE object = GetHandle();
    PACL label = nullptr;
    win32::UniqueLocal<> descriptor;
    error = VorlaUtilities::IsValidHandle(object)
                ? ::GetSecurityInfo(object, m_eObjectType, LABEL_SECURITY_INFORMATION, nullptr, nullptr, nullptr,
                                    &label, descriptor.Put())
                : ERROR_INVALID_HANDLE;

    void* ace = nullptr;
    if (error || !label || label->AceCount == 0 || !::GetAce(label, 0, &ace))
        return SECURITY_MANDATORY_MEDIUM_RID;
    return *::GetSidSubAuthority(&static_cast<SYSTEM_MANDATORY_LABEL_ACE*>(ace)->SidStart, 0);
}

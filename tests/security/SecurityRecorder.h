#pragma once

#include "support/ImportSwap.h"
#include "support/Test.h"
#include "utilities/utilitiesdll/win32/Unique.h"

#include <aclapi.h>
#include <sddl.h>

// An ACL as its entries, each "type flags mask SID" with the numbers in hexadecimal.
inline std::vector<CVString> EntriesOf(PACL acl)
{
    std::vector<CVString> entries;
    for (void* found = nullptr; acl && entries.size() < acl->AceCount && ::GetAce(acl, entries.size(), &found);)
    {
        auto* const ace = static_cast<ACCESS_ALLOWED_ACE*>(found);
        win32::UniqueLocal<wchar_t> sid;
        ::ConvertSidToStringSidW(&ace->SidStart, sid.Put());
        entries.push_back(
            CVString::FormatString(L"%X %X %X %s", ace->Header.AceType, ace->Header.AceFlags, ace->Mask, sid.Get()));
    }
    return entries;
}

// Keeps the DACL and the label of whatever object the library asks about, since Wine keeps neither for a file and no
// label at all.
class SecurityRecorder
{
public:
    explicit SecurityRecorder(const wchar_t* sddl)
    {
        win32::UniqueLocal<> descriptor;
        EXPECT_TRUE(
            ::ConvertStringSecurityDescriptorToSecurityDescriptorW(sddl, SDDL_REVISION_1, descriptor.Put(), nullptr));
        BOOL present = FALSE;
        BOOL defaulted = FALSE;
        PACL dacl = nullptr;
        ::GetSecurityDescriptorDacl(descriptor.Get(), &present, &dacl, &defaulted);
        m_oDacl = BytesOf(present ? dacl : nullptr);
    }

    std::vector<CVString> Dacl() { return EntriesOf(AclIn(m_oDacl)); }
    std::vector<CVString> Label() { return EntriesOf(AclIn(m_oLabel)); }
    // What each call of SetSecurityInfo wrote.
    const std::vector<SECURITY_INFORMATION>& Writes() const { return m_vdwWrites; }

private:
    static ByteBuffer BytesOf(PACL acl)
    {
        return acl ? ByteBuffer(reinterpret_cast<BYTE*>(acl), acl->AclSize) : ByteBuffer();
    }
    static PACL AclIn(ByteBuffer& bytes) { return bytes.empty() ? nullptr : reinterpret_cast<PACL>(bytes.data()); }

    ByteBuffer m_oDacl;
    ByteBuffer m_oLabel;
    std::vector<SECURITY_INFORMATION> m_vdwWrites;

    ImportSwap m_oGet = SWAP_IMPORT(GetSecurityInfo, [this](HANDLE, SE_OBJECT_TYPE, SECURITY_INFORMATION parts, PSID*,
                                                            PSID*, PACL* dacl, PACL* label, void** descriptor) {
        if (parts & DACL_SECURITY_INFORMATION)
            *dacl = AclIn(m_oDacl);
        if (parts & LABEL_SECURITY_INFORMATION)
            *label = AclIn(m_oLabel);
        *descriptor = ::LocalAlloc(LPTR, SECURITY_DESCRIPTOR_MIN_LENGTH);
        return ERROR_SUCCESS;
    });
    ImportSwap m_oSet = SWAP_IMPORT(
        SetSecurityInfo, [this](HANDLE, SE_OBJECT_TYPE, SECURITY_INFORMATION parts, PSID, PSID, PACL dacl, PACL label) {
            m_vdwWrites.push_back(parts);
            if (parts & DACL_SECURITY_INFORMATION)
                m_oDacl = BytesOf(dacl);
            if (parts & LABEL_SECURITY_INFORMATION)
                m_oLabel = BytesOf(label);
            return ERROR_SUCCESS;
        });
};

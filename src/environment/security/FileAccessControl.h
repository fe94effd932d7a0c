#pragma once

#include "environment/security/ResourceAccessControl.h"

// The rights and integrity level of a file or folder, which is opened on first use.
class Q4UTIL_API FileAccessControl : public ResourceAccessControl
{
public:
    // Without fullAccess they can only be read.
    FileAccessControl(const CVString& path, bool fullAccess);
    ~FileAccessControl() override;

protected:
    HANDLE GetHandle() override;

private:
    CVString m_csPath;
};

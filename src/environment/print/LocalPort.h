#pragma once

#include "utilities/utilitiesdll/Export.h"
#include "utilities/utilitiesdll/foundation/CVString.h"

// A port of the local port monitor, such as a file name. Creating one needs the right to administer the spooler;
// without it, or when the monitor refuses, an operation answers false. Nothing throws.
class Q4UTIL_API LocalPort
{
public:
    LocalPort();
    LocalPort(const LocalPort&) = default;
    LocalPort& operator=(const LocalPort&) = default;
    virtual ~LocalPort();

    // True at once when the port exists; otherwise whether the monitor creates it. The object then names it.
    bool AddLocalPort(const CVString& name);
    // Whether the port exists, which the monitor tells. The object then names it.
    bool OpenPort(const CVString& name);

private:
    CVString m_csPortName;
};

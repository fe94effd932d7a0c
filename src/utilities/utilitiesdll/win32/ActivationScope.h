#pragma once

#include <windows.h>

namespace win32
{

// Activates this library's own manifest on the calling thread for the length of a scope, so that windows get the
// version 6 common controls and loaded modules bind to our runtime. Ending the scope keeps the last error.
class ActivationScope
{
public:
    ActivationScope();
    ActivationScope(const ActivationScope&) = delete;
    ActivationScope& operator=(const ActivationScope&) = delete;
    ~ActivationScope();

    // False when the context could not be made or activated.
    explicit operator bool() const { return m_bActive; }

private:
    ULONG_PTR m_ulCookie = 0;
    bool m_bActive = false;
};

} // namespace win32

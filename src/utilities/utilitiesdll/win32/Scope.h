#pragma once

#include <utility>
#include <windows.h>

namespace win32
{

// Puts the thread's last error back when the scope ends.
class LastErrorKeeper
{
public:
    LastErrorKeeper() = default;
    LastErrorKeeper(const LastErrorKeeper&) = delete;
    LastErrorKeeper& operator=(const LastErrorKeeper&) = delete;
    ~LastErrorKeeper() { ::SetLastError(m_dwError); }

private:
    const DWORD m_dwError = ::GetLastError();
};

// Runs an action on every way out of the scope, keeping the last error. The action must not throw.
template <class Action>
class ScopeExit
{
public:
    [[nodiscard]] explicit ScopeExit(Action action) : m_oAction(std::move(action)) {}
    ScopeExit(const ScopeExit&) = delete;
    ScopeExit& operator=(const ScopeExit&) = delete;

    ~ScopeExit()
    {
        const LastErrorKeeper keeper;
        m_oAction();
    }

private:
    Action m_oAction;
};

} // namespace win32

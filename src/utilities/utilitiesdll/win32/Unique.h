#pragma once

#include "utilities/utilitiesdll/win32/Scope.h"

#include <memory>
#include <type_traits>
#include <utility>
#include <windows.h>

namespace win32
{

// The single owner of a system resource, which it hands to Close when it lets go. Closing keeps the last error.
// Null and INVALID_HANDLE_VALUE both mean that nothing is owned, so the result of any call can be wrapped as it is.
template <class Resource, auto Close>
class Unique
{
public:
    Unique() = default;
    explicit Unique(Resource resource) : m_hResource(resource) {}
    Unique(Unique&& other) noexcept : m_hResource(other.Release()) {}
    ~Unique() { Reset(); }

    Unique& operator=(Unique&& other) noexcept
    {
        Reset(other.Release());
        return *this;
    }

    explicit operator bool() const
    {
        return m_hResource && static_cast<const void*>(m_hResource) != INVALID_HANDLE_VALUE;
    }

    Resource Get() const { return m_hResource; }
    Resource operator->() const { return m_hResource; }

    // Gives the resource up without closing it.
    Resource Release() { return std::exchange(m_hResource, nullptr); }

    void Reset(Resource resource = nullptr)
    {
        if (*this)
        {
            const LastErrorKeeper keeper;
            Close(m_hResource);
        }
        m_hResource = resource;
    }

    // The output argument for a call that makes the resource; what was owned before is closed.
    Resource* Put()
    {
        Reset();
        return &m_hResource;
    }

    // Put() for a call that takes its output untyped, such as QueryInterface.
    void** PutVoid() { return reinterpret_cast<void**>(Put()); }

private:
    Resource m_hResource = nullptr;
};

template <class Interface>
void ReleaseInterface(Interface* object)
{
    object->Release();
}

using UniqueHandle = Unique<HANDLE, ::CloseHandle>;
using UniqueFind = Unique<HANDLE, ::FindClose>;
using UniqueKey = Unique<HKEY, ::RegCloseKey>;
using UniqueModule = Unique<HMODULE, ::FreeLibrary>;
using UniqueSid = Unique<PSID, ::FreeSid>;

template <class T = void>
using UniqueLocal = Unique<T*, ::LocalFree>;

template <class Interface>
using ComPtr = Unique<Interface*, ReleaseInterface<Interface>>;

// A handle that several owners share, closed once the last of them lets go.
using SharedHandle = std::shared_ptr<void>;

// Hands the handle over to shared owners; it is closed even when that fails.
inline SharedHandle Share(UniqueHandle handle)
{
    const HANDLE owned = handle.Release();
    return {owned, [](HANDLE last) { const UniqueHandle closed(last); }};
}

} // namespace win32

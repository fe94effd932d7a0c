#include "environment/security/SafeCoInitialize.h"

#include "utilities/debuggingandexceptions/internal/Raise.h"
#include "utilities/utilitiesdll/win32/Module.h"
#include "utilities/xmlparser/VpifParseException.h"

#include <objbase.h>

namespace
{

constexpr wchar_t kszConstructor[] = L"SafeCoInitialize::SafeCoInitialize";
constexpr RaiseSite koOutOfMemory(kszConstructor, 47);
constexpr RaiseSite koInitializationFailed(kszConstructor, 53);

// Always false before Windows 7, which cannot tell.
bool IsKnownToBeInAnApartment()
{
    const win32::UniqueModule ole = win32::LoadModuleIsolated(L"Ole32.dll");
    const auto getType = win32::FindFunction<decltype(::CoGetApartmentType)>(ole.Get(), "CoGetApartmentType");
    APTTYPE type = APTTYPE_CURRENT;
    APTTYPEQUALIFIER qualifier = APTTYPEQUALIFIER_NONE;
    return getType && getType(&type, &qualifier) == S_OK;
}

} // namespace

SafeCoInitialize::SafeCoInitialize(DWORD coInit, bool unused)
{
    const HRESULT result = TryInitializeCom(coInit, unused);
    if (result == E_OUTOFMEMORY)
        Raise<ExceptionOutOfMemory>(koOutOfMemory);
    if (FAILED(result))
        Raise<VpifParseException>(koInitializationFailed, {}, VpifParseException::COM_INITIALIZATION_FAILURE);
}

SafeCoInitialize::~SafeCoInitialize()
{
    UninitializeCom();
}

void SafeCoInitialize::Dump() const {}

HRESULT SafeCoInitialize::TryInitializeCom(DWORD coInit, bool /*unused*/)
{
    if (m_bInitialized || IsKnownToBeInAnApartment())
        return S_OK;
    const HRESULT result = ::CoInitializeEx(nullptr, coInit);
    m_bInitialized = SUCCEEDED(result);
    return result == RPC_E_CHANGED_MODE ? S_FALSE : result;
}

void SafeCoInitialize::UninitializeCom()
{
    if (std::exchange(m_bInitialized, false))
        ::CoUninitialize();
}

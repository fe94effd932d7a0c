#pragma once

// What the XML layer's COM code shares: the service's interfaces, failures as the service's error, and BSTR text.

#include "utilities/utilitiesdll/foundation/CVString.h"
#include "utilities/utilitiesdll/win32/Unique.h"

#include <comdef.h>
#include <msxml2.h>

namespace xml
{

// Throws _com_error for a failed call.
inline void Check(HRESULT result)
{
    if (FAILED(result))
        throw _com_error(result);
}

// The pointer, or _com_error E_POINTER when there is none.
template <class Interface>
Interface* Held(Interface* object)
{
    if (!object)
        throw _com_error(E_POINTER);
    return object;
}

// A new reference to the object, or null.
template <class Interface>
Interface* AddReference(Interface* object)
{
    if (object)
        object->AddRef();
    return object;
}

template <class Interface>
void ReleaseReference(Interface* object)
{
    if (object)
        object->Release();
}

using UniqueBstr = win32::Unique<BSTR, ::SysFreeString>;

// A copy of the text for the service; throws _com_error when memory runs out.
UniqueBstr MakeBstr(const CVString& text);
// Every unit of the BSTR, which may hold 0 units; empty for null.
CVString TextOf(BSTR text);

// Objects of the service made the documented way: created as IUnknown, run, then asked for the interface.
win32::ComPtr<IUnknown> CreateRunning(const CLSID& type);

} // namespace xml

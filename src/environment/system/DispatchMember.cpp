#include "environment/system/internal/DispatchMember.h"

#include <memory>
#include <new>
#include <oleauto.h>

HRESULT InvokeDispatchMember(WORD flags, VARIANT* result, IDispatch* object, const wchar_t* member,
                             std::span<const VARIANT> arguments)
{
    if (!object)
        return E_FAIL;
    DISPID id = DISPID_UNKNOWN;
    auto* name = const_cast<wchar_t*>(member);
    if (const HRESULT found = object->GetIDsOfNames(IID_NULL, &name, 1, LOCALE_USER_DEFAULT, &id); FAILED(found))
        return found;

    // The arguments are borrowed, not copied with VariantCopy: the caller keeps them and clears them.
    const std::unique_ptr<VARIANT[]> values(new (std::nothrow) VARIANT[arguments.size() + 1]);
    if (!values)
        return E_OUTOFMEMORY;
    std::copy(arguments.begin(), arguments.end(), values.get());

    DISPID named = DISPID_PROPERTYPUT;
    DISPPARAMS parameters{.rgvarg = values.get(), .cArgs = static_cast<UINT>(arguments.size())};
    if (flags & DISPATCH_PROPERTYPUT)
    {
        parameters.rgdispidNamedArgs = &named;
        parameters.cNamedArgs = 1;
    }
    return object->Invoke(id, IID_NULL, LOCALE_SYSTEM_DEFAULT, flags, &parameters, result, nullptr, nullptr);
}

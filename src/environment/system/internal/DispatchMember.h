#pragma once

#include <oaidl.h>
#include <span>

// Calls a member of an automation object by its name. The arguments go to the member in the order given; a property
// put names its value as DISPID_PROPERTYPUT. E_FAIL for a null object.
HRESULT InvokeDispatchMember(WORD flags, VARIANT* result, IDispatch* object, const wchar_t* member,
                             std::span<const VARIANT> arguments = {});

// A VARIANT that clears itself.
class OwnedVariant
{
public:
    OwnedVariant() { ::VariantInit(&m_oValue); }
    OwnedVariant(const OwnedVariant&) = delete;
    OwnedVariant& operator=(const OwnedVariant&) = delete;
    ~OwnedVariant() { ::VariantClear(&m_oValue); }

    VARIANT* Put()
    {
        ::VariantClear(&m_oValue);
        return &m_oValue;
    }
    VARIANT& Get() { return m_oValue; }

private:
    VARIANT m_oValue;
};

#include "environment/system/OfficePageQueries.h"
#include "environment/security/SafeCoInitialize.h"
#include "environment/system/internal/DispatchMember.h"
#include "utilities/utilitiesdll/win32/Scope.h"
#include "utilities/utilitiesdll/win32/Unique.h"

#include <initializer_list>
#include <objbase.h>
#include <oleauto.h>
#include <optional>

namespace
{

using Dispatch = win32::ComPtr<IDispatch>;

constexpr long knWordPortrait = 0;
constexpr long knPowerPointPortrait = 2;

// The application's own window gives up the foreground while another process's automation calls run, and takes it
// back afterwards.
class Deactivation
{
public:
    Deactivation() : m_hWindow(::GetParent(::GetForegroundWindow()))
    {
        ::SendMessageW(m_hWindow, WM_ACTIVATE, WA_INACTIVE, 0);
        ::SendMessageW(m_hWindow, WM_ACTIVATEAPP, FALSE, 0);
    }
    Deactivation(const Deactivation&) = delete;
    Deactivation& operator=(const Deactivation&) = delete;
    ~Deactivation() { ::SendMessageW(m_hWindow, WM_ACTIVATEAPP, TRUE, 0); }

private:
    HWND m_hWindow;
};

Dispatch RunningApplication(const wchar_t* progId, bool needsExactSuccess)
{
    CLSID type{};
    const HRESULT found = ::CLSIDFromProgID(progId, &type);
    if (needsExactSuccess ? found != S_OK : FAILED(found))
        return {};
    win32::ComPtr<IUnknown> running;
    Dispatch application;
    if (FAILED(::GetActiveObject(type, nullptr, running.Put())) || !running ||
        FAILED(running->QueryInterface(IID_IDispatch, application.PutVoid())))
        return {};
    return application;
}

// Follows a path of properties, each of which must be an object.
Dispatch Walk(Dispatch object, std::initializer_list<const wchar_t*> path)
{
    for (const wchar_t* step : path)
    {
        OwnedVariant value;
        if (FAILED(InvokeDispatchMember(DISPATCH_PROPERTYGET, value.Put(), object.Get(), step)) ||
            value.Get().vt != VT_DISPATCH || !value.Get().pdispVal)
            return {};
        object = Dispatch(std::exchange(value.Get().pdispVal, nullptr));
        value.Get().vt = VT_EMPTY;
    }
    return object;
}

// A property as a number of that type; nothing when it is missing or no number.
template <VARTYPE Type>
bool ReadNumber(IDispatch* object, const wchar_t* name, VARIANT& number)
{
    OwnedVariant value;
    if (FAILED(InvokeDispatchMember(DISPATCH_PROPERTYGET, value.Put(), object, name)))
        return false;
    const VARTYPE found = value.Get().vt;
    if (found == VT_EMPTY || found == VT_NULL || found == VT_DISPATCH || found == VT_UNKNOWN)
        return false;
    return SUCCEEDED(::VariantChangeType(&number, &value.Get(), 0, Type)) && number.vt == Type;
}

bool ReadDouble(IDispatch* object, const wchar_t* name, double& out)
{
    VARIANT number{};
    if (!ReadNumber<VT_R8>(object, name, number))
        return false;
    out = number.dblVal;
    return true;
}

bool ReadLong(IDispatch* object, const wchar_t* name, long& out)
{
    VARIANT number{};
    if (!ReadNumber<VT_I4>(object, name, number))
        return false;
    out = number.lVal;
    return true;
}

bool ReadWordPage(int* paperSize, double* pageWidth, double* pageHeight, bool* portrait)
{
    const Dispatch page =
        Walk(RunningApplication(L"Word.Application", true), {L"ActiveDocument", L"Sections", L"First", L"PageSetup"});
    long orientation = 0;
    long paper = 0;
    if (!page || !ReadDouble(page.Get(), L"PageWidth", *pageWidth) ||
        !ReadDouble(page.Get(), L"PageHeight", *pageHeight) || !ReadLong(page.Get(), L"Orientation", orientation))
        return false;
    *portrait = orientation == knWordPortrait;
    if (!ReadLong(page.Get(), L"PaperSize", paper))
        return false;
    *paperSize = paper;
    return true;
}

bool ReadSlideOrientation(bool* portrait)
{
    const Dispatch page =
        Walk(RunningApplication(L"PowerPoint.Application", false), {L"ActivePresentation", L"PageSetup"});
    long orientation = 0;
    if (!page || !ReadLong(page.Get(), L"SlideOrientation", orientation))
        return false;
    *portrait = orientation == knPowerPointPortrait;
    return true;
}

template <class Query>
bool AskOffice(Query&& query) noexcept
{
    try
    {
        const Deactivation deactivation;
        SafeCoInitialize com;
        com.TryInitializeCom(COINIT_APARTMENTTHREADED, false);
        return query();
    }
    catch (...)
    {
        return false;
    }
}

} // namespace

bool GetWordPageSizeAndOrientation(int* paperSize, double* pageWidth, double* pageHeight, bool* portrait)
{
    if (!paperSize || !pageWidth || !pageHeight || !portrait)
        return false;
    return AskOffice([&] { return ReadWordPage(paperSize, pageWidth, pageHeight, portrait); });
}

bool GetPowerPointOrientation(bool* portrait)
{
    return portrait && AskOffice([&] { return ReadSlideOrientation(portrait); });
}

/*
 * Pairs a COM initialisation with its own CoUninitialize; the flag carries the outcome from
 * constructor to destructor, so both must run on the same thread.
 */
#include "utilities/xmlparser/MicrosoftComLibrary.h"

#include "utilities/debuggingandexceptions/internal/Raise.h"
#include "utilities/xmlparser/VpifParseException.h"

#include <objbase.h>

namespace
{

constexpr wchar_t kszConstructor[] = L"MicrosoftComLibrary::MicrosoftComLibrary";

} // namespace

MicrosoftComLibrary::MicrosoftComLibrary()
{
    const HRESULT result = ::CoInitializeEx(nullptr, COINIT_APARTMENTTHREADED);
    // S_FALSE means that COM was already initialised on this thread; it still counts as a success
    // that needs its own CoUninitialize.
    if (result == S_OK || result == S_FALSE)
        m_bOwnsInitialization = true;
    else if (result == E_OUTOFMEMORY)
        Raise<ExceptionOutOfMemory>(kszConstructor);
    else if (result != RPC_E_CHANGED_MODE)
        Raise<VpifParseException>(kszConstructor, {}, VpifParseException::COM_INITIALIZATION_FAILURE);
}

MicrosoftComLibrary::~MicrosoftComLibrary()
{
    // Still false after RPC_E_CHANGED_MODE, where uninitialising would undo a call that this
    // object did not make.
    if (m_bOwnsInitialization)
        ::CoUninitialize();
}

/*
 * Copies text to and from BSTRs and creates COM objects, turning failures into _com_error.
 */
#include "utilities/xmlparser/internal/Com.h"

#include <ole2.h>

namespace xml
{

UniqueBstr MakeBstr(const CVString& text)
{
    // The explicit length keeps zero units within the text, where SysAllocString would stop at the
    // first.
    UniqueBstr copy(::SysAllocStringLen(text, text.GetLength()));
    if (!copy)
        throw _com_error(E_OUTOFMEMORY);
    return copy;
}

CVString TextOf(BSTR text)
{
    return text ? CVString(text, static_cast<int>(::SysStringLen(text))) : CVString();
}

win32::ComPtr<IUnknown> CreateRunning(const CLSID& type)
{
    win32::ComPtr<IUnknown> object;
    Check(::CoCreateInstance(type, nullptr, CLSCTX_ALL, IID_IUnknown, object.PutVoid()));
    Check(::OleRun(object.Get()));
    return object;
}

} // namespace xml

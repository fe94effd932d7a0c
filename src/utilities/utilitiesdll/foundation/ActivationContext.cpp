#include "utilities/utilitiesdll/foundation/ActivationContext.h"

#include "utilities/utilitiesdll/foundation/CVString.h"

#include <new>

namespace
{

constexpr int knNameAttempts = 10;

CVString ModuleFileName(HINSTANCE module)
{
    CVString name;
    for (int attempt = 0, room = MAX_PATH; attempt < knNameAttempts; ++attempt, room *= 2)
    {
        const auto length = static_cast<int>(::GetModuleFileNameW(module, name.GetBuffer(room), room));
        name.ReleaseBuffer(length);
        if (length < room)
            break;
    }
    return name;
}

} // namespace

HANDLE CreateActivationContextFromResource(HINSTANCE module, const wchar_t* resourceName)
{
    try
    {
        const CVString source = ModuleFileName(module);
        if (source.IsEmpty())
            return INVALID_HANDLE_VALUE;

        const ACTCTXW request{.cbSize = sizeof(ACTCTXW),
                              .dwFlags = ACTCTX_FLAG_RESOURCE_NAME_VALID,
                              .lpSource = source,
                              .lpResourceName = resourceName};
        return ::CreateActCtxW(&request);
    }
    catch (const std::bad_alloc&)
    {
        return INVALID_HANDLE_VALUE;
    }
}

bool CreateMyActivationContext(HINSTANCE module, HANDLE* cache)
{
    if (*cache == INVALID_HANDLE_VALUE)
        *cache = CreateActivationContextFromResource(module, ISOLATIONAWARE_MANIFEST_RESOURCE_ID);
    return *cache != INVALID_HANDLE_VALUE;
}

HANDLE GetMyActivationContext(HINSTANCE module, HANDLE* cache)
{
    CreateMyActivationContext(module, cache);
    return *cache;
}

#include "utilities/utilitiesdll/win32/Module.h"

#include "utilities/utilitiesdll/win32/ActivationScope.h"
#include "utilities/utilitiesdll/win32/Fetch.h"

namespace win32
{

static HMODULE s_hThisModule = nullptr;

HMODULE ThisModule()
{
    return s_hThisModule;
}

void SetThisModule(HMODULE module)
{
    s_hThisModule = module;
}

UniqueModule LoadSystemModule(const wchar_t* fileName)
{
    const auto folder = FetchText(::GetSystemDirectoryW);
    if (!folder)
        return {};
    return UniqueModule(::LoadLibraryExW(*folder + L'\\' + fileName, nullptr, LOAD_WITH_ALTERED_SEARCH_PATH));
}

UniqueModule LoadModuleIsolated(const wchar_t* path, DWORD flags)
{
    const ActivationScope scope;
    return UniqueModule(scope ? ::LoadLibraryExW(path, nullptr, flags) : nullptr);
}

} // namespace win32

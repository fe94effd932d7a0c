#include "debuggingandexceptions/UpdaterHost.h"

#include "support/ChildProcess.h"
#include "support/Files.h"
#include "support/IsolatedRegistry.h"
#include "support/Test.h"

#include <optional>
#include <shlwapi.h>

DWORD RunUpdaterHost(const wchar_t* mode, int rounds)
{
    // The host writes the configuration that it watches below HKEY_LOCAL_MACHINE: never into the prefix's own.
    std::optional<IsolatedRegistry> registry;
    if (!IsolatedRegistry::IsActive())
        registry.emplace();
    const CVString subPath = L"Tests\\" + UniqueName(L"updater");
    const DWORD code = RunProgram(CVString::FormatString(
        L"\"%s\" \"%s\\q4utilQN.dll\" \"%s\" %s \"%s\" \"%s\" %d", FixturePath(L"updater/host.exe").GetLpcwstr(),
        LibraryFolder().GetLpcwstr(), FixturePath(L"updater/owner.dll").GetLpcwstr(), mode, subPath.GetLpcwstr(),
        UniqueName(L"updater").GetLpcwstr(), rounds));
    ::SHDeleteKeyW(HKEY_LOCAL_MACHINE, L"SOFTWARE\\Vorla\\" + subPath);
    return code;
}

#include "debuggingandexceptions/UpdaterHost.h"

#include "support/ChildProcess.h"
#include "support/Files.h"
#include "support/Test.h"

#include <shlwapi.h>

DWORD RunUpdaterHost(const wchar_t* mode, int rounds)
{
    const CVString subPath = L"Tests\\" + UniqueName(L"updater");
    const DWORD code = RunProgram(CVString::FormatString(
        L"\"%s\" \"%s\\q4utilQN.dll\" \"%s\" %s \"%s\" \"%s\" %d", FixturePath(L"updater/host.exe").GetLpcwstr(),
        LibraryFolder().GetLpcwstr(), FixturePath(L"updater/owner.dll").GetLpcwstr(), mode, subPath.GetLpcwstr(),
        UniqueName(L"updater").GetLpcwstr(), rounds));
    ::SHDeleteKeyW(HKEY_LOCAL_MACHINE, L"SOFTWARE\\Vorla\\" + subPath);
    return code;
}

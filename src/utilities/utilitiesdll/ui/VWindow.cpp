#include "utilities/utilitiesdll/ui/VWindow.h"

#include "environment/system/VProcess.h"
#include "utilities/utilitiesdll/foundation/VorlaUtilities.h"

namespace
{

constexpr DWORD kdwThisProcess = 0;

// 0 when there is no such window.
DWORD ProcessOf(HWND window)
{
    DWORD process = 0;
    ::GetWindowThreadProcessId(window, &process);
    return process;
}

bool Runs(DWORD process, const wchar_t* program)
{
    const CVString path = VProcess::GetProcessExecutableName(process);
    return VorlaUtilities::getFileNameFromFullPath(path).CompareNoCase(program) == 0;
}

bool HasVisibleStyle(HWND window)
{
    return ::GetWindowLongPtrW(window, GWL_STYLE) & WS_VISIBLE;
}

HWND LastVisibleAncestor(HWND window)
{
    HWND last = window;
    for (HWND parent = ::GetParent(window); parent; parent = ::GetParent(parent))
    {
        if (HasVisibleStyle(parent))
            last = parent;
    }
    return last;
}

} // namespace

VWindow::~VWindow() = default;

HWND VWindow::GetAppVisibleTopmostHWND(HWND window)
{
    m_bWalkUpOwners = false;
    return GetAppHWND(window);
}

HWND VWindow::GetAppVisibleParentHWND(HWND window)
{
    m_bWalkUpOwners = true;
    return GetAppHWND(window);
}

bool VWindow::IsCurrentAppisExplorer(HWND window)
{
    const DWORD process = ProcessOf(window);
    return process != 0 && Runs(process, L"explorer.exe");
}

HWND VWindow::GetAppHWND(HWND window)
{
    m_hGiven = window;
    m_hFound = nullptr;
    m_dwTargetProcess = 0;

    PROCESSENTRY32W entry{};
    if (!VProcess::GetParentPID(entry, ProcessOf(window)) && !VProcess::GetParentPID(entry, kdwThisProcess))
        return nullptr;
    m_dwTargetProcess = Runs(entry.th32ProcessID, L"splwow64.exe") ? entry.th32ParentProcessID : entry.th32ProcessID;
    ::EnumWindows(EnumWindProc, reinterpret_cast<LPARAM>(this));
    return m_hFound;
}

BOOL CALLBACK VWindow::EnumWindProc(HWND candidate, LPARAM search)
{
    VWindow& self = *reinterpret_cast<VWindow*>(search);
    if (!HasVisibleStyle(candidate) || candidate == self.m_hGiven || ProcessOf(candidate) != self.m_dwTargetProcess)
        return TRUE;
    self.m_hFound = self.m_bWalkUpOwners ? LastVisibleAncestor(candidate) : candidate;
    return FALSE;
}

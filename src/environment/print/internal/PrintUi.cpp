#include "environment/print/internal/PrintUi.h"

#include "utilities/utilitiesdll/win32/Module.h"

bool CallPrintUiEntry(const CVString& commandLine)
{
    using Entry = DWORD WINAPI(HWND owner, HINSTANCE instance, const wchar_t* commandLine, UINT show);

    const win32::UniqueModule module = win32::LoadSystemModule(L"printui.dll");
    Entry* const entry = win32::FindFunction<Entry>(module.Get(), "PrintUIEntryW");
    return entry && entry(nullptr, nullptr, commandLine, SW_SHOW) == ERROR_SUCCESS;
}

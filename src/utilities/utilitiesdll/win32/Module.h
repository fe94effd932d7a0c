#pragma once

#include "utilities/utilitiesdll/win32/Unique.h"

#include <windows.h>

namespace win32
{

// This library's own module. The entry point sets it.
HMODULE ThisModule();
void SetThisModule(HMODULE module);

// Loads a module of Windows from the system folder, and from nowhere else. Empty on failure, with the last error.
UniqueModule LoadSystemModule(const wchar_t* fileName);

// Loads a module by its path inside this library's activation context. Empty on failure, with the last error.
UniqueModule LoadModuleIsolated(const wchar_t* path, DWORD flags = 0);

// An export of a module as a pointer to Function, usually decltype(::Name); null when module or export is missing.
template <class Function>
Function* FindFunction(HMODULE module, const char* name)
{
    return module ? reinterpret_cast<Function*>(reinterpret_cast<void (*)()>(::GetProcAddress(module, name))) : nullptr;
}

} // namespace win32

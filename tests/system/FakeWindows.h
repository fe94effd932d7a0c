#pragma once

#include "support/ImportSwap.h"

#include <cstring>
#include <cwchar>
#include <windows.h>

// Makes the library see another version of Windows. A major version of 0 cannot be read.
inline ImportSwap ReportVersion(DWORD major, DWORD minor, BYTE product = VER_NT_WORKSTATION,
                                const wchar_t* servicePack = L"")
{
    return SWAP_IMPORT(GetVersionExW, [=](OSVERSIONINFOW* version) {
        OSVERSIONINFOEXW answer{version->dwOSVersionInfoSize, major, minor, 2600, VER_PLATFORM_WIN32_NT};
        answer.wProductType = product;
        std::wcscpy(answer.szCSDVersion, servicePack);
        std::memcpy(version, &answer, answer.dwOSVersionInfoSize);
        return major != 0;
    });
}

inline ImportSwap ReportProcessor(WORD architecture)
{
    return SWAP_IMPORT(GetNativeSystemInfo,
                       [=](SYSTEM_INFO* system) { system->wProcessorArchitecture = architecture; });
}

// Makes the library find a function of ours when it looks one up by that name.
template <class Function>
ImportSwap Provide(const char* wanted, Function* function)
{
    return SWAP_IMPORT(GetProcAddress, [=](HMODULE module, const char* name) {
        return module && std::strcmp(name, wanted) == 0 ? std::bit_cast<FARPROC>(function)
                                                        : ::GetProcAddress(module, name);
    });
}

// Makes the library find no function of that name.
inline ImportSwap Withhold(const char* wanted)
{
    return Provide<void()>(wanted, nullptr);
}

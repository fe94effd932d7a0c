#include "environment/print/internal/Xcv.h"

CVString XcvMonitorName(const CVString& monitor)
{
    return L",XcvMonitor " + monitor;
}

CVString XcvPortName(const CVString& port, const CVString& server)
{
    const CVString local = L",XcvPort " + port;
    return server.IsEmpty() ? local : server + L'\\' + local;
}

UniquePrinter OpenXcvToAdminister(const CVString& name)
{
    PRINTER_DEFAULTSW defaults{.DesiredAccess = SERVER_ACCESS_ADMINISTER};
    HANDLE xcv = nullptr;
    if (!::OpenPrinterW(name.GetLpwstrForReadingOnly(), &xcv, &defaults))
        return {};
    return UniquePrinter(xcv);
}

bool CallXcv(HANDLE xcv, const wchar_t* command, const void* input, DWORD inputSize, void* output, DWORD outputSize,
             XcvDataCall call)
{
    DWORD needed = 0;
    DWORD status = ERROR_GEN_FAILURE;
    const BOOL succeeded = call(xcv, command, static_cast<BYTE*>(const_cast<void*>(input)), inputSize,
                                static_cast<BYTE*>(output), outputSize, &needed, &status);
    return succeeded && status == ERROR_SUCCESS;
}

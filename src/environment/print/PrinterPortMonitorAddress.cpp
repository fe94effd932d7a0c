// What the port monitors know of the device behind a port.

#include "environment/print/internal/CWSDFunctionDiscovery.h"
#include "environment/print/internal/OnNamedPrinter.h"
#include "environment/print/internal/PrinterInfo.h"
#include "environment/print/internal/Xcv.h"
#include "environment/print/Printer.h"

#include "environment/system/OperatingSystem.h"
#include "utilities/debuggingandexceptions/Exceptions.h"
#include "utilities/utilitiesdll/win32/Fetch.h"
#include "utilities/utilitiesdll/win32/Module.h"

#include <algorithm>
#include <array>

namespace
{

constexpr wchar_t kszMonitorsPath[] = L"SYSTEM\\CurrentControlSet\\Control\\Print\\Monitors";
constexpr wchar_t kszClusterResources[] = L"Cluster\\Resources\\";
constexpr wchar_t kszClusterMonitors[] = L"\\Parameters\\Monitors";
constexpr wchar_t kszDriversMark[] = L"\\Drivers\\";

constexpr const wchar_t* kszQueriedPortMarks[] = {L"WSD-", L"PCOUNT_"};
constexpr wchar_t kszWsdPortMark[] = L"WSD-";

// The monitor's answer: 261 units of text.
constexpr DWORD kdwAnswerBytes = 520;

bool KeyOpens(HKEY machine, const CVString& path, REGSAM access)
{
    win32::UniqueKey key;
    return ::RegOpenKeyExW(machine, path, 0, access, key.Put()) == ERROR_SUCCESS;
}

} // namespace

bool Printer::GetIPOrHostNameFromTcpMon(HANDLE printer, CVString& address, PRINTER_INFO_2W* info)
{
    address.Empty();
    if (!info)
        info = ReadInfo<PRINTER_INFO_2W>(printer);
    if (!info)
        return false;
    const CVString port = info->pPortName ? info->pPortName : L"";
    const CVString server = info->pServerName ? info->pServerName : L"";

    // A port named like the queue, "\\server\queue", names the server.
    if (info->pPrinterName && port == info->pPrinterName)
    {
        const std::vector<CVString> pieces = port.Tokenize(L'\\');
        constexpr size_t knServerPiece = 2;
        if (pieces.size() > knServerPiece)
        {
            address = pieces[knServerPiece];
            return !address.IsEmpty();
        }
    }
    const bool queried =
        std::ranges::any_of(kszQueriedPortMarks, [&](const wchar_t* mark) { return port.Find(mark) >= 0; });
    if (server.IsEmpty() && !queried)
        return false;

    Printer xcv;
    if (!IsValidHandle(xcv.TryToCreateHandle(XcvPortName(port, server), nullptr)))
        return false;
    const win32::UniqueModule spooler = win32::LoadSystemModule(L"winspool.drv");
    const auto call = win32::FindFunction<std::remove_pointer_t<XcvDataCall>>(spooler.Get(), "XcvDataW");
    if (!call)
        return false;

    const auto ask = [&](const wchar_t* command) {
        std::array<BYTE, kdwAnswerBytes> answer{};
        if (!CallXcv(xcv.GetPrinterHandle(), command, nullptr, 0, answer.data(), kdwAnswerBytes, call))
            return CVString();
        return win32::BoundedText(answer.data(), answer.size());
    };
    for (const wchar_t* command : {L"HostName", L"IPAddress"})
    {
        address = ask(command);
        if (!address.IsEmpty())
            return true;
    }
    if (port.Find(kszWsdPortMark) < 0)
        return false;
    const CVString device = ask(L"DeviceID");
    if (device.IsEmpty())
        return false;
    CWSDFunctionDiscovery discovery;
    return discovery.GetDeviceIPOrHostName(device, address);
}

bool Printer::GetIPOrHostNameFromTcpMon(const wchar_t* printerName, CVString& address)
{
    address.Empty();
    return OnNamedPrinter(printerName, PrinterAccess::Default,
                          [&](HANDLE printer) { return GetIPOrHostNameFromTcpMon(printer, address, nullptr); });
}

bool Printer::GetIPOrHostNameFromTcpMon(CVString& address)
{
    return GetIPOrHostNameFromTcpMon(m_hPrinter, address, nullptr);
}

bool Printer::GetMonitorsSubKeyPath(HKEY machine, HINSTANCE module, CVString& path)
{
    path.Empty();
    if (!machine)
        return false;
    if (KeyOpens(machine, kszMonitorsPath, READ_CONTROL))
    {
        path = kszMonitorsPath;
        return true;
    }
    if (!module || !KeyOpens(machine, kszClusterResources, KEY_READ))
        return false;

    try
    {
        const CVString modulePath = OperatingSystem::GetNameOfModule(module, true);
        const int mark = modulePath.Find(kszDriversMark);
        const int markLength = static_cast<int>(std::size(kszDriversMark)) - 1;
        const int end = mark < 0 ? -1 : modulePath.Find(L'\\', mark + markLength);
        if (end < 0)
            return false;
        // The resource may be named by the whole "\Drivers\<id>" piece or by its identifier alone.
        const CVString candidates[] = {
            kszClusterResources + modulePath.Mid(mark + 1, end - mark - 1) + kszClusterMonitors,
            kszClusterResources + modulePath.Mid(mark + markLength, end - mark - markLength) + kszClusterMonitors,
        };
        for (const CVString& candidate : candidates)
        {
            if (KeyOpens(machine, candidate, KEY_READ))
            {
                path = candidate;
                return true;
            }
        }
        return false;
    }
    catch (const ExceptionOperatingSystemFailure&)
    {
        return false;
    }
}

// Adding print queues, and the system's test page.

#include "environment/print/internal/LocalPrinters.h"
#include "environment/print/internal/PrinterInfo.h"
#include "environment/print/internal/PrintUi.h"
#include "environment/print/PrintDriver.h"
#include "environment/print/Printer.h"

#include "utilities/utilitiesdll/foundation/VorlaUtilities.h"

#include <algorithm>
#include <cfgmgr32.h>
#include <newdev.h>

namespace
{

constexpr wchar_t kszUsbPortMark[] = L"USB";
constexpr wchar_t kszUsbHardwareIdPrefix[] = L"USBPRINT\\";

CVString FreePrinterName(const CVString& wanted)
{
    ByteBuffer records;
    const auto printers = LocalPrinterRecords(records);
    return FirstFreeName(wanted, [&](const CVString& candidate, bool) {
        return std::ranges::any_of(printers, [&](const PRINTER_INFO_2W& info) {
            return IsNamed(info.pShareName, candidate) || IsNamed(info.pPrinterName, candidate);
        });
    });
}

// The USB port of a printer whose driver name holds the fragment, preferring one of exactly that driver; empty when
// there is none.
CVString FindUsbPort(const CVString& driverFragment, const CVString& driver)
{
    ByteBuffer records;
    CVString port;
    for (const PRINTER_INFO_2W& info : LocalPrinterRecords(records))
    {
        if (!info.pDriverName || !info.pPortName || !wcsstr(info.pDriverName, driverFragment) ||
            !wcsstr(info.pPortName, kszUsbPortMark))
            continue;
        port = info.pPortName;
        if (driver == info.pDriverName)
            break;
    }
    return port;
}

// Asks Plug and Play to find the devices of this machine again.
bool ReenumerateDevices()
{
    HMACHINE machine = nullptr;
    if (::CM_Connect_MachineW(nullptr, &machine) != CR_SUCCESS)
        return false;
    DEVINST root = 0;
    const bool done = ::CM_Locate_DevNode_ExW(&root, nullptr, CM_LOCATE_DEVNODE_NORMAL, machine) == CR_SUCCESS &&
                      ::CM_Reenumerate_DevNode_Ex(root, CM_REENUMERATE_NORMAL, machine) == CR_SUCCESS;
    ::CM_Disconnect_Machine(machine);
    return done;
}

bool InstallPlugAndPlayDriver(const CVString& hardwareId, const CVString& infPath)
{
    const CVString device = kszUsbHardwareIdPrefix + hardwareId;
    const auto update = [&] {
        return ::UpdateDriverForPlugAndPlayDevicesW(nullptr, device, infPath, INSTALLFLAG_FORCE, nullptr);
    };
    if (update())
        return true;
    return ::GetLastError() == ERROR_NO_SUCH_DEVINST && ReenumerateDevices() && update();
}

// The first printer of the list that the earlier list lacks; empty when there is none.
CVString FirstNewPrinter(std::span<const PRINTER_INFO_2W> earlier, std::span<const PRINTER_INFO_2W> now)
{
    for (const PRINTER_INFO_2W& info : now)
    {
        const CVString name = info.pPrinterName ? info.pPrinterName : L"";
        if (std::ranges::none_of(earlier, [&](const PRINTER_INFO_2W& old) { return IsNamed(old.pPrinterName, name); }))
            return name;
    }
    return {};
}

} // namespace

Printer::PrinterStatusFlagEnum Printer::AddLocalPrinter(CVString& name, CVString driver, CVString port,
                                                        bool makeDefault, bool share)
{
    name = FreePrinterName(name);
    const CVString printProcessor = L"WinPrint";
    const CVString dataType = L"RAW";
    PRINTER_INFO_2W info{.pPrinterName = name.GetLpwstrForReadingOnly(),
                         .pShareName = name.GetLpwstrForReadingOnly(),
                         .pPortName = port.GetLpwstrForReadingOnly(),
                         .pDriverName = driver.GetLpwstrForReadingOnly(),
                         .pPrintProcessor = printProcessor.GetLpwstrForReadingOnly(),
                         .pDatatype = dataType.GetLpwstrForReadingOnly(),
                         .Attributes =
                             static_cast<DWORD>(PRINTER_ATTRIBUTE_LOCAL | PRINTER_ATTRIBUTE_DO_COMPLETE_FIRST |
                                                (share ? PRINTER_ATTRIBUTE_SHARED : 0))};

    ClosePrinterHandleIfOwned();
    const HANDLE added = ::AddPrinterW(nullptr, kdwInfoLevel<PRINTER_INFO_2W>, reinterpret_cast<BYTE*>(&info));
    if (!IsValidHandle(added))
        return PSFE_NO_PRINTER;
    SetPrinterHandle(added, true);
    if (makeDefault)
        ::SetDefaultPrinterW(name);
    return PSFE_PRINTER_HANDLE_HELD;
}

Printer::PrinterStatusFlagEnum Printer::AddUSBPrinter(CVString name, CVString driverFragment, CVString infPath,
                                                      CVString driver, CVString hardwareId, bool makeDefault,
                                                      bool share)
{
    const CVString usbPort = FindUsbPort(driverFragment, driver);
    if (!usbPort.IsEmpty())
    {
        CVString infFolder = VorlaUtilities::getPathFromFileName(infPath);
        infFolder.TrimRight(L'\\');
        if (!PrintDriver::AddPrintDriver(VorlaUtilities::getFileNameFromFullPath(infPath), driver, infFolder))
            return PSFE_NO_PRINTER;
        return AddLocalPrinter(name, driver, usbPort, makeDefault, share);
    }

    ByteBuffer earlierRecords;
    const auto earlier = LocalPrinterRecords(earlierRecords);
    if (!InstallPlugAndPlayDriver(hardwareId, infPath))
        return PSFE_NO_PRINTER;
    ByteBuffer records;
    const auto now = LocalPrinterRecords(records);
    const CVString queue = FirstNewPrinter(earlier, now);
    if (now.size() <= earlier.size() || queue.IsEmpty())
        return PSFE_INSTALLED_WITHOUT_QUEUE;

    ClosePrinterHandleIfOwned();
    CreateGreatestAccessHandleAllowed(queue);
    if (share)
        WriteSharing(&queue);
    // Plug and Play chose the queue's name.
    if (makeDefault)
        ::SetDefaultPrinterW(queue);
    return IsValidHandle() ? PSFE_PRINTER_HANDLE_HELD : PSFE_NO_PRINTER;
}

bool Printer::PrintTestPage()
{
    CVString name;
    return GetPrinterName(m_hPrinter, name) && RunPrintUi(LR"(/n "%s" /k /q)", name);
}

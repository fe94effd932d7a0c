#include "environment/print/Spooler.h"

#include "environment/print/internal/PrinterInfo.h"
#include "environment/print/Printer.h"
#include "utilities/debuggingandexceptions/internal/Raise.h"
#include "utilities/utilitiesdll/win32/Unique.h"

namespace
{

constexpr DWORD kdwFileAccess = FILE_READ_DATA | FILE_WRITE_DATA | FILE_APPEND_DATA;

// The spooler separates a printer's ports by commas.
bool IsAmongPorts(const CVString& ports, const CVString& port)
{
    return ports.CompareNoCase(port) == 0 || ports.Find(L',' + port) >= 0 || ports.Find(port + L',') >= 0;
}

bool IsWritableFile(const CVString& path)
{
    const win32::UniqueHandle file(::CreateFileW(path, kdwFileAccess, 0, nullptr, OPEN_ALWAYS, 0, nullptr));
    BY_HANDLE_FILE_INFORMATION information{};
    return file && ::GetFileInformationByHandle(file.Get(), &information) == TRUE;
}

} // namespace

Spooler::Spooler() = default;
Spooler::~Spooler() = default;

unsigned long long Spooler::GetCapabilities()
{
    Raise<ExceptionSpoolerFailure>(L"Spooler::GetCapabilities");
}

bool Spooler::IsPrintToFile(HANDLE printer, const CVString& portName)
try
{
    if (portName.IsEmpty())
        return false;
    Printer reader(printer);
    const auto* info =
        static_cast<const PRINTER_INFO_2W*>(reader.GetPrinterInfo(printer, kdwInfoLevel<PRINTER_INFO_2W>));
    if (info && info->pPortName && IsAmongPorts(info->pPortName, portName))
        return false;
    return IsWritableFile(portName);
}
catch (const std::exception&)
{
    return false;
}

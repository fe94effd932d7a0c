// What a printer's driver offers: the default device modes and the trays.

#include "environment/print/internal/PrinterInfo.h"
#include "environment/print/Printer.h"
#include "utilities/debuggingandexceptions/internal/Raise.h"

#include <cstddef>
#include <cstdint>

namespace
{

constexpr size_t kuBinNameBytes = 24 * sizeof(wchar_t);
constexpr size_t kuBytesThroughSizeFields = offsetof(DEVMODEW, dmFields);

// Copies a device mode out of the information that it came with.
ByteBuffer CopyDevmode(const DEVMODEW* devmode, const ByteBuffer& info, const RaiseSite& site)
{
    const size_t offset = reinterpret_cast<std::uintptr_t>(devmode) - reinterpret_cast<std::uintptr_t>(info.data());
    const size_t room = offset < info.size() ? info.size() - offset : 0;
    const DWORD size = room >= kuBytesThroughSizeFields ? devmode->dmSize + devmode->dmDriverExtra : 0;
    if (size == 0 || size > room)
        Raise<ExceptionPrinterFailure>(site);
    return {reinterpret_cast<const BYTE*>(devmode), size};
}

} // namespace

ByteBuffer Printer::GetRawSystemDefaultDevmode(HANDLE printer)
{
    Printer reader(printer);
    const auto* info = reader.ReadInfo<PRINTER_INFO_8W>(printer);
    return CopyDevmode(info ? info->pDevMode : nullptr, reader.m_oInfo, L"Printer::GetRawSystemDefaultDevmode");
}

ByteBuffer Printer::GetRawUserDefaultDevmode(HANDLE printer)
{
    Printer reader(printer);
    const auto* info = reader.ReadInfo<PRINTER_INFO_9W>(printer);
    if (!info || !info->pDevMode)
        return GetRawSystemDefaultDevmode(printer);
    return CopyDevmode(info->pDevMode, reader.m_oInfo, L"Printer::GetRawUserDefaultDevmode");
}

DWORD Printer::GetSupportedTrays(const CVString& printerName, std::vector<unsigned short>& bins, ByteBuffer& binNames)
{
    CVString port;
    Printer opened(printerName, false);
    if (!opened.GetPrinterPort(port))
        return 0;
    const auto ask = [&](WORD capability, void* out) {
        return ::DeviceCapabilitiesW(printerName, port, capability, static_cast<wchar_t*>(out), nullptr);
    };

    const int count = ask(DC_BINS, nullptr);
    if (count <= 0)
        return 0;
    bins.assign(count, 0);
    binNames.assign(count * kuBinNameBytes, 0);
    const int binCount = ask(DC_BINS, bins.data());
    const int nameCount = ask(DC_BINNAMES, binNames.data());
    return binCount > 0 && binCount == nameCount ? count : 0;
}

void Printer::EnsureThatDeviceCapabilitiesAndInfoNuggetCachesAreReady(HANDLE printer, const wchar_t* deviceName)
{
    CVString name = deviceName;
    if (name.IsEmpty())
        Printer(printer).GetPrinterName(name);
    ::DeviceCapabilitiesW(name, nullptr, DC_BINS, nullptr, nullptr);
}

// The address of the device behind a printer's port.

#include "environment/print/DeviceSettingsManager.h"
#include "environment/print/internal/Enumerate.h"
#include "environment/print/internal/PrinterInfo.h"
#include "environment/print/Printer.h"

#include "utilities/attributebytes/DataModelIds.h"
#include "utilities/debuggingandexceptions/Exceptions.h"
#include "utilities/registry/RegistryKey.h"
#include "utilities/utilitiesdll/win32/Fetch.h"
#include "utilities/utilitiesdll/win32/Unique.h"

#include <algorithm>
#include <optional>
#include <span>

namespace
{

constexpr wchar_t kszMobilePortMonitor[] = L"Vorla Mobile Port";
constexpr wchar_t kszIPrintServerPortMonitor[] = L"iPrint Server Port";
constexpr wchar_t kszIPrintDirectPortMonitor[] = L"iPrint Direct Port";
constexpr wchar_t kszInternetPortMonitor[] = L"Internet Port";
constexpr wchar_t kszMobilePortKey[] = L"Software\\Vorla\\MobilePort\\Ports\\%s";
constexpr wchar_t kszMobilePortAddress[] = L"Address";

// The monitors' keys of their ports, and the values in which they keep the address, each in the order tried.
constexpr const wchar_t* kszMonitorPortKeys[] = {
    L"Standard TCP/IP Port\\Ports",
    L"LPR Port\\Ports",
    L"Vorla TCP/IP Port\\Port Names",
    L"PMC Portmon\\Ports",
};
// "Adress" is how one monitor spells it.
constexpr const wchar_t* kszAddressValues[] = {L"IPAddress", L"Adress", L"Server Name", L"DeviceIP", L"HostName"};

// A port of Novell's distributed print services, which keeps no address of its own.
constexpr const wchar_t* kszNdpsPortMarks[] = {L"\\NDPS", L"CLIENT:", L"CLIENT/"};

// A cluster's name for the machine, "\\CSR|<name>", stands for the machine "\\<name>".
constexpr wchar_t kszClusterMachineMark[] = L"\\\\CSR|";
constexpr int knClusterMachinePrefixLength = 6;

CVString TextOf(const wchar_t* field)
{
    return field ? CVString(field) : CVString();
}

// An empty text when the key or the value is missing or cannot be read.
CVString ReadRegistryText(HKEY root, const CVString& path, const wchar_t* value)
{
    try
    {
        RegistryKey key;
        if (!RegistryKey::OpenRegistryKey(key, RegistryKey(root, false), path, KEY_READ))
            return {};
        return key.GetStringValue(value, L"");
    }
    catch (const ExceptionRegistryRequest&)
    {
        return {};
    }
}

// The name, or else the description, of the monitor of this machine's port of that name.
CVString MonitorOfPort(const CVString& port)
{
    ByteBuffer records;
    DWORD count = 0;
    EnumerateRecords(records, &count, [](BYTE* data, DWORD size, DWORD* needed, DWORD* found) {
        return ::EnumPortsW(nullptr, 2, data, size, needed, found);
    });
    for (const PORT_INFO_2W& info : std::span(reinterpret_cast<const PORT_INFO_2W*>(records.data()), count))
    {
        if (!info.pPortName || port.CompareNoCase(info.pPortName) != 0)
            continue;
        const CVString monitor = TextOf(info.pMonitorName);
        return monitor.IsBlank() ? TextOf(info.pDescription) : monitor;
    }
    return {};
}

// An Internet port's URL without its scheme, up to the path that leads to "ipp"; nothing for a URL of another form.
std::optional<CVString> InternetPortAddress(CVString port)
{
    port.MakeLower();
    constexpr wchar_t kszSchemeEnd[] = L"://";
    const int scheme = port.Find(kszSchemeEnd);
    const int pathStart = port.Find(L'/', scheme < 0 ? 0 : scheme + static_cast<int>(std::size(kszSchemeEnd)) - 1);
    // "ipp" in the host, as in "shipping", is no mark.
    const int ipp = pathStart < 0 ? -1 : port.Find(L"ipp", pathStart);
    if (ipp < 0 || port.Find(L".printer") >= 0)
        return std::nullopt;
    CVString address = port.Left(ipp - 1);
    address.Replace(L"http://", L"");
    address.Replace(L"https://", L"");
    return address;
}

bool IsNdpsPort(const CVString& port)
{
    return std::ranges::all_of(kszNdpsPortMarks, [&](const wchar_t* mark) { return port.Find(mark) >= 0; });
}

CVString MachineOfServer(const CVString& server)
{
    return server.Find(kszClusterMachineMark) >= 0 ? L"\\\\" + server.Mid(knClusterMachinePrefixLength) : server;
}

// The first address that a monitor's key of the port holds.
CVString AddressInMonitorsKey(HKEY machine, const CVString& monitorsPath, const CVString& port)
{
    for (const wchar_t* monitorKey : kszMonitorPortKeys)
    {
        RegistryKey key;
        const CVString path =
            CVString::FormatString(L"%s\\%s\\%s", monitorsPath.GetLpcwstr(), monitorKey, port.GetLpcwstr());
        try
        {
            if (!RegistryKey::OpenRegistryKey(key, RegistryKey(machine, false), path, KEY_READ))
                continue;
        }
        catch (const ExceptionRegistryRequest&)
        {
            continue;
        }
        for (const wchar_t* value : kszAddressValues)
        {
            CVString address;
            try
            {
                address = key.GetStringValue(value, L"");
            }
            catch (const ExceptionRegistryRequest&)
            {
            }
            if (!address.IsEmpty())
                return address;
        }
    }
    return {};
}

void RemoveBrackets(CVString& address)
{
    if (address.GetLength() >= 2 && address[0] == L'[' && address[address.GetLength() - 1] == L']')
    {
        address.Remove(L'[');
        address.Remove(L']');
    }
}

} // namespace

bool Printer::GetPrinterIPOrHostFromPort(HANDLE printer, HINSTANCE module, CVString& address, CVString& portMonitor)
{
    address.Empty();
    try
    {
        PRINTER_INFO_2W* info = ReadInfo<PRINTER_INFO_2W>(printer);
        if (!info)
            return false;
        const CVString port = TextOf(info->pPortName);
        const CVString server = TextOf(info->pServerName);
        portMonitor = MonitorOfPort(port);

        CVString found;
        if (portMonitor.Find(kszMobilePortMonitor) >= 0)
        {
            found = ReadRegistryText(HKEY_LOCAL_MACHINE, CVString::FormatString(kszMobilePortKey, port.GetLpcwstr()),
                                     kszMobilePortAddress);
            if (found.IsBlank())
                found.Empty();
        }
        else if (portMonitor.Find(kszIPrintServerPortMonitor) >= 0 || portMonitor.Find(kszIPrintDirectPortMonitor) >= 0)
            found = ReadIPrintAddress(printer);
        else if (portMonitor.Find(kszInternetPortMonitor) >= 0)
        {
            const auto internet = InternetPortAddress(port);
            if (!internet)
                return false;
            found = *internet;
        }
        else
            GetIPOrHostNameFromTcpMon(printer, found, info);

        if (found.IsEmpty() && portMonitor.Find(kszInternetPortMonitor) < 0 && !IsNdpsPort(port))
        {
            const CVString machine = MachineOfServer(server);
            win32::UniqueKey remote;
            if (!machine.IsEmpty() && ::RegConnectRegistryW(machine, HKEY_LOCAL_MACHINE, remote.Put()) != ERROR_SUCCESS)
                return false;
            const HKEY root = remote ? remote.Get() : HKEY_LOCAL_MACHINE;
            CVString monitorsPath;
            if (GetMonitorsSubKeyPath(root, module, monitorsPath))
                found = AddressInMonitorsKey(root, monitorsPath, port);
        }

        RemoveBrackets(found);
        address = found;
        return !address.IsEmpty();
    }
    catch (const VorlaException&)
    {
        address.Empty();
        return false;
    }
}

bool Printer::GetPrinterIPOrHostFromPort(HANDLE printer, CVString& address, CVString& portMonitor)
{
    return GetPrinterIPOrHostFromPort(printer, nullptr, address, portMonitor);
}

CVString Printer::ReadIPrintAddress(HANDLE printer)
{
    const auto text = [&](const wchar_t* value) {
        const void* data =
            Corvalt_cannot_use_GetPrinterDataEx_use_GetPrinterDataExMandatoryWrapper_in_Printer_class_instead(
                printer, kszDriverDataKey, value);
        return data ? win32::BoundedText(data, GetPrinterDataSize()) : CVString();
    };

    const CVString addressAndPort = text(L"NovellSNMPAddressAndPort");
    if (!addressAndPort.IsBlank())
    {
        const int colon = addressAndPort.Find(L':');
        const CVString address = colon < 0 ? CVString() : addressAndPort.Left(colon);
        return address.IsBlank() ? CVString() : address;
    }
    const CVString address = text(L"NovellSNMPAddressV6");
    return address.IsBlank() ? CVString() : address;
}

bool Printer::GetCurrentPrinterIPOrHost(HANDLE printer, CVString& address, AttributeBytesIndexedList* deviceSettings)
{
    try
    {
        Printer adopted(printer);
        const AttributeBytesIndexedList* settings = deviceSettings;
        std::optional<DeviceSettingsManager> manager;
        try
        {
            if (!settings)
                settings = &manager.emplace(adopted).GetAttributeBytesIndexedListRef();
        }
        catch (const VorlaException&)
        {
            // Damaged settings say nothing: the port still tells the address.
            settings = nullptr;
        }

        CVString configured;
        DataModelIds::tagValueEnum source = DataModelIds::VE_NO_VALUE;
        if (settings)
        {
            configured = settings->GetStringValue(DataModelIds::FE_DEVICE_ADDRESS);
            source = settings->GetOptionValue(DataModelIds::FE_DEVICE_ADDRESS_SOURCE);
        }
        if (source == DataModelIds::VE_DEVICE_ADDRESS_NONE)
            return false;
        if (source == DataModelIds::VE_DEVICE_ADDRESS_CONFIGURED)
        {
            address = configured;
            return true;
        }

        CVString portMonitor;
        if (adopted.GetPrinterIPOrHostFromPort(printer, address, portMonitor))
            return true;
        if (configured.IsEmpty() ||
            !(adopted.IsRemotePrinterConnection(printer) || portMonitor.Find(kszInternetPortMonitor) >= 0))
            return false;
        address = configured;
        return true;
    }
    catch (const VorlaException&)
    {
        address.Empty();
        return false;
    }
}

bool Printer::GetCurrentPrinterIPOrHost(CVString& address, AttributeBytesIndexedList* deviceSettings)
{
    return GetCurrentPrinterIPOrHost(m_hPrinter, address, deviceSettings);
}

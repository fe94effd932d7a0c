#include "environment/print/Printer.h"
#include "FakeFunctionDiscovery.h"
#include "FixtureMonitor.h"
#include "SpoolerStandIns.h"
#include "support/Files.h"
#include "support/ImportSwap.h"
#include "support/TestPrinter.h"
#include "utilities/attributebytes/AttributeBytesIndexedList.h"
#include "utilities/attributebytes/AttributeBytesTypedValues.h"

namespace
{

struct Found
{
    bool found;
    CVString address;
    CVString monitor;

    bool operator==(const Found&) const = default;
    friend void PrintTo(const Found& value, std::ostream* out)
    {
        *out << value.found << " \"" << value.address << "\" from \"" << value.monitor << '"';
    }
};

Found AddressBehind(const TestPrinter& printer)
{
    Found result{};
    result.found = Printer().GetPrinterIPOrHostFromPort(printer.Handle(), result.address, result.monitor);
    return result;
}

// Text with or without its terminator.
RawValue Unterminated(const CVString& text)
{
    return {REG_SZ, ByteBuffer(reinterpret_cast<const BYTE*>(text.GetLpcwstr()), text.GetLength() * 2UL)};
}

// COM on this thread, as a program that shows the driver's dialogs has it.
struct Apartment
{
    Apartment() { ::CoInitializeEx(nullptr, COINIT_APARTMENTTHREADED); }
    ~Apartment() { ::CoUninitialize(); }
};

const CVString kcsWsdPort = L"WSD-6a3c";

} // namespace

TEST(DeviceAddress, ComesFromTheMonitorsRegistry)
{
    const FixtureMonitor tcp(L"Standard TCP/IP Port");
    const FixtureMonitor lpr(L"LPR Port");
    const FixtureMonitor other(L"Vorla TCP/IP Port");
    tcp.CreatePort(L"tcp_host", {{L"IPAddress", RegText(L"")}, {L"HostName", RegText(L"printer1")}});
    tcp.CreatePort(L"tcp_v6", {{L"IPAddress", RegText(L"[fe80::1]")}, {L"HostName", RegText(L"printer1")}});
    tcp.CreatePort(L"tcp_none", {{L"Queue", RegText(L"q")}});
    lpr.CreatePort(L"lpr", {{L"Adress", RegText(L"10.0.0.5")}});
    // Another monitor keeps its ports below "Port Names".
    MakeKey(HKEY_LOCAL_MACHINE,
            L"System\\CurrentControlSet\\Control\\Print\\Monitors\\Vorla TCP/IP Port\\Ports\\vorla");
    WriteRegistry(HKEY_LOCAL_MACHINE,
                  L"System\\CurrentControlSet\\Control\\Print\\Monitors\\Vorla TCP/IP Port\\Port Names\\vorla",
                  L"DeviceIP", RegText(L"10.9.9.9"));

    const struct
    {
        const wchar_t* port;
        Found expected;
    } cases[] = {
        {L"tcp_host", {true, L"printer1", L"Standard TCP/IP Port"}},
        {L"tcp_v6", {true, L"fe80::1", L"Standard TCP/IP Port"}},
        {L"tcp_none", {false, L"", L"Standard TCP/IP Port"}},
        {L"lpr", {true, L"10.0.0.5", L"LPR Port"}},
        {L"vorla", {true, L"10.9.9.9", L"Vorla TCP/IP Port"}},
        {L"LPT1:", {false, L"", L"Local Monitor"}},
    };
    const TestDriver driver;
    for (const auto& [port, expected] : cases)
    {
        const TestPrinter printer({.port = port, .sharedDriver = &driver});
        EXPECT_EQ(AddressBehind(printer), expected) << port;
    }
}

TEST(DeviceAddress, ComesFromTheMobilePortAndIPrintPorts)
{
    const FixtureMonitor mobile(L"Vorla Mobile Port");
    const FixtureMonitor iPrint(L"iPrint Server Port");
    mobile.CreatePort(L"mobile");
    mobile.CreatePort(L"mobile_blank");
    iPrint.CreatePort(L"iprint");
    WriteRegistry(HKEY_LOCAL_MACHINE, L"Software\\Vorla\\MobilePort\\Ports\\mobile", L"Address", RegText(L"10.4.4.4"));
    WriteRegistry(HKEY_LOCAL_MACHINE, L"Software\\Vorla\\MobilePort\\Ports\\mobile_blank", L"Address", RegText(L"  "));

    // A standard user may read the machine's key, but not write it.
    const auto readOnly =
        SWAP_IMPORT(RegOpenKeyExW, [](HKEY root, const wchar_t* path, DWORD options, REGSAM access, HKEY* key) {
            if (path && wcsstr(path, L"MobilePort") && (access & ~KEY_READ))
                return LSTATUS{ERROR_ACCESS_DENIED};
            return ::RegOpenKeyExW(root, path, options, access, key);
        });
    const TestDriver driver;
    const TestPrinter onMobile({.port = L"mobile", .sharedDriver = &driver});
    EXPECT_EQ(AddressBehind(onMobile), (Found{true, L"10.4.4.4", L"Vorla Mobile Port"}));
    const TestPrinter onBlank({.port = L"mobile_blank", .sharedDriver = &driver});
    EXPECT_EQ(AddressBehind(onBlank), (Found{false, L"", L"Vorla Mobile Port"}));

    const TestPrinter onIPrint({.port = L"iprint", .sharedDriver = &driver});
    const struct
    {
        const wchar_t* addressAndPort;
        const wchar_t* v6;
        Found expected;
    } cases[] = {
        {L"10.1.1.1:161", L"fe80::2", {true, L"10.1.1.1", L"iPrint Server Port"}},
        {L"10.1.1.1", L"fe80::2", {false, L"", L"iPrint Server Port"}},
        {L" :161", L"fe80::2", {false, L"", L"iPrint Server Port"}},
        {L"", L"[fe80::2]", {true, L"fe80::2", L"iPrint Server Port"}},
        {L" ", L"", {false, L"", L"iPrint Server Port"}},
    };
    for (const auto& [addressAndPort, v6, expected] : cases)
    {
        onIPrint.SetText(L"NovellSNMPAddressAndPort", addressAndPort);
        onIPrint.SetText(L"NovellSNMPAddressV6", v6);
        EXPECT_EQ(AddressBehind(onIPrint), expected) << addressAndPort;
    }
}

TEST(DeviceAddress, ComesFromTheUrlOfAnInternetPort)
{
    const FixtureMonitor internet(L"Internet Port");
    const struct
    {
        const wchar_t* port;
        Found expected;
    } cases[] = {
        {L"http://Printer7:631/ipp/print", {true, L"printer7:631", L"Internet Port"}},
        {L"https://10.0.0.3/ipp", {true, L"10.0.0.3", L"Internet Port"}},
        // Only the path marks it: a host that holds "ipp" is no cut.
        {L"http://shipping:631/ipp", {true, L"shipping:631", L"Internet Port"}},
        {L"http://shipping:631/printers/lab", {false, L"", L"Internet Port"}},
        {L"http://host/printers/lab.printer", {false, L"", L"Internet Port"}},
    };
    const TestDriver driver;
    for (const auto& [port, expected] : cases)
    {
        internet.CreatePort(port);
        // The registry is not asked after an Internet port.
        WriteRegistry(HKEY_LOCAL_MACHINE,
                      CVString(L"System\\CurrentControlSet\\Control\\Print\\Monitors\\LPR Port\\Ports\\") + port,
                      L"IPAddress", RegText(L"10.7.7.7"));
        const TestPrinter printer({.port = port, .sharedDriver = &driver});
        EXPECT_EQ(AddressBehind(printer), expected) << port;
    }
}

TEST(DeviceAddress, ComesFromTheMonitorOfAWsdPort)
{
    const FixtureMonitor wsd(L"WSD Port");
    const TestDriver driver;
    const TestPrinter printer({.port = kcsWsdPort, .sharedDriver = &driver});
    const CVString full(L'a', 260);
    const struct
    {
        std::vector<std::pair<CVString, RawValue>> values;
        Found expected;
    } cases[] = {
        {{{L"HostName", RegText(L"wsd-host")}, {L"IPAddress", RegText(L"10.3.3.3")}}, {true, L"wsd-host", L"WSD Port"}},
        {{{L"HostName", RegText(L"")}, {L"IPAddress", RegText(L"10.3.3.3")}}, {true, L"10.3.3.3", L"WSD Port"}},
        {{{L"IPAddress", RegText(L"[fe80::3]")}}, {true, L"fe80::3", L"WSD Port"}},
        // The monitor's text fills its buffer without a terminator.
        {{{L"HostName", Unterminated(full)}}, {true, full, L"WSD Port"}},
        {{{L"HostName", Unterminated(full + L"b")}}, {false, L"", L"WSD Port"}},
    };
    for (const auto& [values, expected] : cases)
    {
        ::RegDeleteTreeW(HKEY_LOCAL_MACHINE, wsd.PortKey(kcsWsdPort));
        wsd.CreatePort(kcsWsdPort, values);
        EXPECT_EQ(AddressBehind(printer), expected) << values.front().first;
    }

    // A port of no such kind is not asked.
    const FixtureMonitor tcp(L"Standard TCP/IP Port");
    tcp.CreatePort(L"tcp", {{L"HostName", RegText(L"asked")}});
    const TestPrinter onTcp({.port = L"tcp", .sharedDriver = &driver});
    EXPECT_EQ(AddressBehind(onTcp), (Found{true, L"asked", L"Standard TCP/IP Port"}));
    EXPECT_THAT(tcp.Commands(), testing::IsEmpty());
}

TEST(DeviceAddress, ComesFromFunctionDiscoveryForAWsdDevice)
{
    const Apartment apartment;
    const FixtureMonitor wsd(L"WSD Port");
    wsd.CreatePort(kcsWsdPort, {{L"DeviceID", RegText(L"urn:uuid:8e9a")}});
    const TestDriver driver;
    const TestPrinter printer({.port = kcsWsdPort, .sharedDriver = &driver});

    using fd::kdwPnpxIpAddress;
    using fd::kdwPnpxXAddrs;
    const struct
    {
        std::vector<FakeProperty> properties;
        Found expected;
    } cases[] = {
        {{{kdwPnpxXAddrs, {L"http://[fe80::5%12]:5357/6a3c"}}}, {true, L"fe80::5", L"WSD Port"}},
        {{{kdwPnpxXAddrs, {L"http://lab-printer:5357/6a3c"}}, {kdwPnpxIpAddress, {L"10.5.5.5"}}},
         {true, L"10.5.5.5", L"WSD Port"}},
        {{{kdwPnpxIpAddress, {L"10.5.5.6", L"10.5.5.7"}, true}}, {true, L"10.5.5.6", L"WSD Port"}},
        {{{kdwPnpxIpAddress, {}, true}, {kdwPnpxXAddrs, {L"http://lab-printer:5357/x"}, true}},
         {true, L"lab-printer", L"WSD Port"}},
        // No "/" after the host.
        {{{kdwPnpxXAddrs, {L"http://lab-printer:5357"}}}, {false, L"", L"WSD Port"}},
        // A null text, and an empty list.
        {{{kdwPnpxIpAddress, {}}}, {false, L"", L"WSD Port"}},
        {{{kdwPnpxXAddrs, {}, true}}, {false, L"", L"WSD Port"}},
        {{}, {false, L"", L"WSD Port"}},
    };
    for (const auto& [properties, expected] : cases)
    {
        const FakeFunctionDiscovery discovery(properties);
        EXPECT_EQ(AddressBehind(printer), expected);
        EXPECT_EQ(FakeFunctionDiscovery::LiveReferences(), 0);
        EXPECT_EQ(FakeFunctionDiscovery::Category(), L"Provider\\Microsoft.Base.PnP");
        EXPECT_EQ(FakeFunctionDiscovery::Identity(), L"urn:uuid:8e9a");
        EXPECT_EQ(FakeFunctionDiscovery::Constraint(), fd::QC_EQUALS);
    }

    // Without Function Discovery there is no address.
    EXPECT_EQ(AddressBehind(printer), (Found{false, L"", L"WSD Port"}));
}

TEST(DeviceAddress, TheDriversSettingsComeFirst)
{
    const FixtureMonitor tcp(L"Standard TCP/IP Port");
    tcp.CreatePort(L"tcp", {{L"HostName", RegText(L"from-port")}});
    const TestPrinter printer({.port = L"tcp"});

    const auto settings = [](long source, const CVString& configured) {
        AttributeBytesIndexedList list;
        list.AddAttributeBytes(AttributeBytes(AttributeBytesFeatureId(256),
                                              AttributeBytesOptionValue(AttributeBytesValueId(source), true)));
        list.AddAttributeBytes(
            AttributeBytes(AttributeBytesFeatureId(257), AttributeBytesStringValue(configured, true)));
        return list;
    };
    Printer held(printer.Handle());
    {
        int portsListed = 0;
        const auto counted = SWAP_IMPORT(EnumPortsW, [&](auto...) {
            ++portsListed;
            return FailWith(ERROR_ACCESS_DENIED);
        });
        AttributeBytesIndexedList configured = settings(7752, L"10.2.2.2");
        CVString address;
        EXPECT_TRUE(held.GetCurrentPrinterIPOrHost(address, &configured));
        EXPECT_EQ(address, L"10.2.2.2");
        AttributeBytesIndexedList none = settings(7751, L"10.2.2.2");
        address = L"untouched";
        EXPECT_FALSE(held.GetCurrentPrinterIPOrHost(printer.Handle(), address, &none));
        EXPECT_EQ(address, L"untouched");
        EXPECT_EQ(portsListed, 0);
    }

    AttributeBytesIndexedList fromPort = settings(7750, L"10.2.2.2");
    CVString address;
    EXPECT_TRUE(held.GetCurrentPrinterIPOrHost(address, &fromPort));
    EXPECT_EQ(address, L"from-port");

    // The printer's own settings, here damaged, then none at all.
    printer.SetData(L"VrlDeviceSettings", Hex("0102030405"));
    EXPECT_TRUE(held.GetCurrentPrinterIPOrHost(address, nullptr));
    EXPECT_EQ(address, L"from-port");

    // The configured address stands in for a remote connection's port, but not for a local one's.
    ::RegDeleteTreeW(HKEY_LOCAL_MACHINE, tcp.PortKey(L"tcp"));
    tcp.CreatePort(L"tcp");
    EXPECT_FALSE(held.GetCurrentPrinterIPOrHost(address, &fromPort));
    EXPECT_TRUE(address.IsEmpty());
    const auto remote = PretendPrinterName(L"\\\\server\\lab", L"\\\\server");
    EXPECT_TRUE(held.GetCurrentPrinterIPOrHost(address, &fromPort));
    EXPECT_EQ(address, L"10.2.2.2");
}

TEST(DeviceAddress, ComesFromTheNameOfAQueuesPortOrAnotherMachinesMonitor)
{
    const TestPrinter printer({.port = L"LPT2:"});
    const auto record = [](const wchar_t* port, const wchar_t* server) {
        return SWAP_IMPORT(GetPrinterW, [=](HANDLE handle, DWORD level, BYTE* data, DWORD size, DWORD* needed) {
            static CVString s_csPort;
            static CVString s_csServer;
            s_csPort = port;
            s_csServer = server ? server : L"";
            if (!::GetPrinterW(handle, level, data, size, needed))
                return FALSE;
            if (level == 2)
            {
                auto* info = reinterpret_cast<PRINTER_INFO_2W*>(data);
                info->pPortName = s_csPort.GetBuffer();
                info->pPrinterName = server ? info->pPrinterName : s_csPort.GetBuffer();
                info->pServerName = server ? s_csServer.GetBuffer() : nullptr;
            }
            return TRUE;
        });
    };
    {
        const auto queue = record(L"\\\\printsrv\\lab", nullptr);
        EXPECT_EQ(AddressBehind(printer), (Found{true, L"printsrv", L""}));
    }

    std::vector<CVString> opened;
    const auto remote = record(L"IP_10.1.1.9", L"\\\\printsrv");
    const auto refused = SWAP_IMPORT(OpenPrinterW, [&](wchar_t* name, HANDLE* handle, PRINTER_DEFAULTSW* defaults) {
        opened.push_back(name);
        return CVString(name).Find(L"Xcv") >= 0 ? FailWith(ERROR_ACCESS_DENIED)
                                                : ::OpenPrinterW(name, handle, defaults);
    });
    const auto noRemoteRegistry = SWAP_IMPORT(RegConnectRegistryW, [&](const wchar_t* machine, HKEY, HKEY*) {
        opened.push_back(CVString(L"registry of ") + machine);
        return LSTATUS{ERROR_BAD_NETPATH};
    });
    EXPECT_EQ(AddressBehind(printer), (Found{false, L"", L""}));
    EXPECT_THAT(opened, testing::ElementsAre(L"\\\\printsrv\\,XcvPort IP_10.1.1.9", L"registry of \\\\printsrv"));
}

TEST(DeviceAddress, AClusteredSpoolerFindsItsMonitorsKeyByItsModulesPath)
{
    const TestPrinter printer({.port = L"clustered"});
    const TempFolder folder;
    const CVString modulePath = folder / L"Drivers\\res42\\driver.dll";
    CopyTo(FixturePath(L"twotrays.dll"), modulePath);
    const win32::UniqueModule module(::LoadLibraryW(modulePath));
    ASSERT_TRUE(module);

    const auto noMonitorsKey =
        SWAP_IMPORT(RegOpenKeyExW, [](HKEY root, const wchar_t* path, DWORD options, REGSAM access, HKEY* key) {
            if (path && _wcsicmp(path, L"SYSTEM\\CurrentControlSet\\Control\\Print\\Monitors") == 0)
                return LSTATUS{ERROR_FILE_NOT_FOUND};
            return ::RegOpenKeyExW(root, path, options, access, key);
        });
    const auto addressIn = [&](const CVString& resource) {
        ::RegDeleteTreeW(HKEY_LOCAL_MACHINE, L"Cluster");
        WriteRegistry(HKEY_LOCAL_MACHINE,
                      L"Cluster\\Resources\\" + resource + L"\\Parameters\\Monitors\\LPR Port\\Ports\\clustered",
                      L"HostName", RegText(L"cluster-printer"));
        Found result{};
        result.found =
            Printer().GetPrinterIPOrHostFromPort(printer.Handle(), module.Get(), result.address, result.monitor);
        return result;
    };
    EXPECT_EQ(addressIn(L"res42"), (Found{true, L"cluster-printer", L""}));
    EXPECT_EQ(addressIn(L"Drivers\\res42"), (Found{true, L"cluster-printer", L""}));
    EXPECT_EQ(addressIn(L"res43"), (Found{false, L"", L""}));
    ::RegDeleteTreeW(HKEY_LOCAL_MACHINE, L"Cluster");
    // Without the module nothing tells the key.
    EXPECT_EQ(AddressBehind(printer), (Found{false, L"", L""}));
}

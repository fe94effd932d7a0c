#include "environment/print/LocalPort.h"
#include "environment/print/TCPMonPort.h"
#include "FixtureMonitor.h"
#include "SpoolerStandIns.h"
#include "support/ChildProcess.h"
#include "support/Files.h"
#include "support/ImportSwap.h"
#include "support/Test.h"

#include <winspool.h>

namespace
{

constexpr wchar_t kszTcpMonitor[] = L"Standard TCP/IP Port";
constexpr DWORD kdwProtocolOffset = 132;
constexpr DWORD kdwHostOffset = 144;

// A record of the Standard TCP/IP monitor for a port of that name, address and protocol (1 RAW, 2 LPR).
ByteBuffer RecordOf(const CVString& name, const CVString& address, DWORD protocol)
{
    ByteBuffer record;
    record.assign(964, 0);
    memcpy(record.data(), name.GetLpcwstr(), name.GetLength() * sizeof(wchar_t));
    memcpy(record.data() + kdwProtocolOffset, &protocol, sizeof(protocol));
    memcpy(record.data() + kdwHostOffset, address.GetLpcwstr(), address.GetLength() * sizeof(wchar_t));
    return record;
}

bool LocalPortListed(const CVString& name)
{
    return ReadRegistry(HKEY_LOCAL_MACHINE, L"Software\\Microsoft\\Windows NT\\CurrentVersion\\Ports", name)
        .has_value();
}

int AddsGiven(const FixtureMonitor& monitor)
{
    return static_cast<int>(std::ranges::count_if(
        monitor.Commands(), [](const CVString& command) { return command.Find(L"AddPort ") == 0; }));
}

} // namespace

// The record goes to a file, which ports_record.py compares with one that Python's struct builds.
CHILD_ROUTINE(AddTcpPort)
{
    const FixtureMonitor monitor(kszTcpMonitor);
    TCPMonPort port;
    EXPECT_TRUE(arguments[1].IsEmpty() ? port.AddTCPPort(arguments[0], TCPMonPort::PORTTYPE_RAW)
                                       : port.AddTCPPort(arguments[1], arguments[0], TCPMonPort::PORTTYPE_LPR));
    WriteBytes(arguments[2], monitor.Record(port.GetPortName()));
}

TEST(TCPMonPort, ReusesAPortOfTheSameAddressAndNumbersAClash)
{
    const FixtureMonitor monitor(kszTcpMonitor);
    monitor.CreatePort(L"V_192_168_0_7", {{L"Record", RegBinary(RecordOf(L"V_192_168_0_7", L"192.168.0.7", 1))}});
    monitor.CreatePort(L"Lab", {{L"Record", RegBinary(RecordOf(L"Lab", L"10.0.0.1", 1))}});

    TCPMonPort same;
    EXPECT_TRUE(same.AddTCPPort(L"192.168.0.7", TCPMonPort::PORTTYPE_LPR));
    EXPECT_EQ(same.GetPortName(), L"V_192_168_0_7");
    EXPECT_EQ(AddsGiven(monitor), 0);

    TCPMonPort other;
    EXPECT_TRUE(other.AddTCPPort(L"Lab", L"10.0.0.2", TCPMonPort::PORTTYPE_RAW));
    EXPECT_EQ(other.GetPortName(), L"Lab_1");
    EXPECT_EQ(other.GetPortAddress(), L"10.0.0.2");
    EXPECT_EQ(monitor.Record(L"Lab_1").size(), 964U);

    // A second add of the numbered port for the same address finds it.
    TCPMonPort again;
    EXPECT_TRUE(again.AddTCPPort(L"Lab", L"10.0.0.2", TCPMonPort::PORTTYPE_RAW));
    EXPECT_EQ(again.GetPortName(), L"Lab_1");
    EXPECT_EQ(AddsGiven(monitor), 1);
}

TEST(TCPMonPort, ALongNameIsLookedForAsTheRecordHoldsIt)
{
    const FixtureMonitor monitor(kszTcpMonitor);
    const CVString requested(L'P', 70);
    const CVString stored = requested.Left(63);
    monitor.CreatePort(stored, {{L"Record", RegBinary(RecordOf(stored, L"10.0.0.1", 1))}});

    TCPMonPort same;
    EXPECT_TRUE(same.AddTCPPort(requested, L"10.0.0.1", TCPMonPort::PORTTYPE_RAW));
    EXPECT_EQ(same.GetPortName(), stored);
    EXPECT_EQ(AddsGiven(monitor), 0);

    // The number of a clash is kept whole, within the field.
    TCPMonPort other;
    EXPECT_TRUE(other.AddTCPPort(requested, L"10.0.0.2", TCPMonPort::PORTTYPE_RAW));
    EXPECT_EQ(other.GetPortName(), requested.Left(61) + L"_1");
    EXPECT_EQ(monitor.Record(requested.Left(61) + L"_1").size(), 964U);
}

TEST(TCPMonPort, ReadsTheTypeAndBoundsTheTexts)
{
    const FixtureMonitor monitor(kszTcpMonitor);
    monitor.CreatePort(L"Queue", {{L"Record", RegBinary(RecordOf(L"Queue", L"printer1", 2))}});
    ByteBuffer unterminated = RecordOf(CVString(L'n', 64), CVString(L'h', 49), 1);
    monitor.CreatePort(L"Full", {{L"Record", RegBinary(unterminated)}});
    ByteBuffer longer = RecordOf(L"Longer", L"h", 2);
    longer.resize(1000);
    monitor.CreatePort(L"Longer", {{L"Record", RegBinary(longer)}});

    TCPMonPort port;
    ASSERT_TRUE(port.OpenPort(L"Queue"));
    EXPECT_EQ(port.GetPortAddress(), L"printer1");
    // Taken as LPR: the same address makes no RAW port of it.
    EXPECT_TRUE(port.AddTCPPort(L"Queue", L"printer1", TCPMonPort::PORTTYPE_RAW));
    EXPECT_EQ(monitor.Record(L"Queue"), RecordOf(L"Queue", L"printer1", 2));

    ASSERT_TRUE(port.OpenPort(L"Full"));
    EXPECT_EQ(port.GetPortName(), CVString(L'n', 64));
    EXPECT_EQ(port.GetPortAddress(), CVString(L'h', 49));

    // A record that the monitor cannot hand back whole, and a port that does not exist, leave the object alone.
    EXPECT_FALSE(port.OpenPort(L"Longer"));
    EXPECT_FALSE(port.OpenPort(L"Missing"));
    EXPECT_EQ(port.GetPortName(), CVString(L'n', 64));

    // A call that fails is no answer, whatever status it leaves.
    const auto failing =
        SWAP_IMPORT(XcvDataW, [](HANDLE, const wchar_t*, BYTE*, DWORD, BYTE*, DWORD, DWORD*, DWORD* status) {
            *status = ERROR_SUCCESS;
            return FailWith(ERROR_INVALID_HANDLE);
        });
    EXPECT_FALSE(port.OpenPort(L"Queue"));
    EXPECT_FALSE(port.AddTCPPort(L"10.0.0.8", TCPMonPort::PORTTYPE_RAW));
}

TEST(TCPMonPort, RefusesAnAddressThatDoesNotFitAndAMonitorThatFails)
{
    {
        const FixtureMonitor monitor(kszTcpMonitor);
        TCPMonPort port;
        EXPECT_FALSE(port.AddTCPPort(L"Long", CVString(L'a', 49), TCPMonPort::PORTTYPE_RAW));
        EXPECT_TRUE(port.AddTCPPort(L"Fits", CVString(L'a', 48), TCPMonPort::PORTTYPE_RAW));
        EXPECT_TRUE(monitor.Record(L"Long").empty());
        // The monitor refuses a port that it has already: a status of failure is no success.
        monitor.CreatePort(L"Taken");
        EXPECT_FALSE(port.AddTCPPort(L"Taken", L"10.0.0.9", TCPMonPort::PORTTYPE_RAW));
    }
    // No monitor of that name.
    const IsolatedSpooler spooler;
    TCPMonPort port;
    EXPECT_FALSE(port.AddTCPPort(L"10.0.0.9", TCPMonPort::PORTTYPE_RAW));
}

TEST(LocalPort, AddsAPortOnceThroughTheMonitor)
{
    const IsolatedSpooler spooler;
    const TempFolder folder;
    const CVString name = folder / L"out.prn";

    LocalPort port;
    EXPECT_FALSE(port.OpenPort(name));
    ASSERT_TRUE(port.AddLocalPort(name));
    EXPECT_TRUE(LocalPortListed(name));
    EXPECT_TRUE(port.OpenPort(name));

    // A port that exists is not asked for again, so a monitor that cannot be opened does not matter.
    const auto refused = SWAP_IMPORT(OpenPrinterW, [](wchar_t* printer, HANDLE* handle, PRINTER_DEFAULTSW* defaults) {
        return CVString(printer).Find(L"XcvMonitor") >= 0 ? FALSE : ::OpenPrinterW(printer, handle, defaults);
    });
    EXPECT_TRUE(LocalPort().AddLocalPort(name));
    EXPECT_TRUE(LocalPort().AddLocalPort(L"FILE:"));
    EXPECT_FALSE(LocalPort().AddLocalPort(folder / L"other.prn"));
}

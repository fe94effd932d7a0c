#pragma once

#include "utilities/utilitiesdll/Export.h"
#include "utilities/utilitiesdll/foundation/CVString.h"

#include <cstddef>
#include <windows.h>

// The record of the Standard TCP/IP port monitor for "AddPort" and "GetConfigInfo", little-endian, 964 bytes.
struct TCPMonPortData
{
    wchar_t sztPortName[64];
    DWORD dwVersion;
    DWORD dwProtocol;
    DWORD cbSize;
    DWORD dwReserved;
    wchar_t sztHostAddress[49];
    wchar_t sztSNMPCommunity[33];
    DWORD dwDoubleSpool;
    wchar_t sztQueue[33];
    wchar_t sztIPAddress[16];
    BYTE Reserved[540];
    DWORD dwPortNumber;
    DWORD dwSNMPEnabled;
    DWORD dwSNMPDevIndex;
};
static_assert(sizeof(TCPMonPortData) == 964 && offsetof(TCPMonPortData, sztHostAddress) == 144 &&
              offsetof(TCPMonPortData, sztIPAddress) == 378 && offsetof(TCPMonPortData, dwPortNumber) == 952);

// A Standard TCP/IP port: its type and the monitor's record of it. Creating and reading ports needs the right to
// administer the spooler; without it, or when the monitor refuses, an operation answers false. Nothing throws.
class Q4UTIL_API TCPMonPort
{
public:
    enum PortType : DWORD
    {
        PORTTYPE_RAW = 0,
        PORTTYPE_LPR = 1,
    };

    // A RAW port and a record of zeros.
    TCPMonPort();
    TCPMonPort(const TCPMonPort&) = default;
    TCPMonPort& operator=(const TCPMonPort&) = default;
    virtual ~TCPMonPort();

    // Creates a port for the address under that name, at most 63 units of it. A port of that name for the same
    // address is taken as it is; one for another address makes the name "<name>_1", "<name>_2" and so on, the name
    // shortened where the number would not fit otherwise. A RAW port
    // sends to port 9100 of the device. An address longer than 48 units gives false. Afterwards the object holds the
    // record of the port, and its fields that the call does not set keep what the object held before.
    bool AddTCPPort(const CVString& portName, const CVString& address, PortType type);
    // The same under the name "V_" and the address with every "." made "_".
    bool AddTCPPort(const CVString& address, PortType type);
    // Reads the port's record and type from its monitor; on failure the object is unchanged.
    bool OpenPort(const CVString& portName);

    CVString GetPortName() const;
    CVString GetPortAddress() const;

private:
    PortType m_ePortType = PORTTYPE_RAW;
    TCPMonPortData m_oPortData{};
};

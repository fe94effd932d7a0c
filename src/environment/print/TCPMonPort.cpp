#include "environment/print/TCPMonPort.h"

#include "environment/print/internal/Xcv.h"
#include "utilities/utilitiesdll/win32/Fetch.h"

#include <algorithm>

namespace
{

constexpr wchar_t kszMonitor[] = L"Standard TCP/IP Port";
constexpr DWORD kdwRecordVersion = 1;
constexpr DWORD kdwRawPortNumber = 9100;

// The monitor's protocols.
constexpr DWORD kdwProtocolRaw = 1;
constexpr DWORD kdwProtocolLpr = 2;

// The request of "GetConfigInfo".
struct ConfigInfoData
{
    BYTE Reserved[128];
    DWORD dwVersion;
};
static_assert(sizeof(ConfigInfoData) == 132);

// Fills the field with as much of the text as leaves room for a terminator, and zeros after it.
template <size_t Units>
void SetField(wchar_t (&field)[Units], const CVString& text)
{
    std::fill(std::begin(field), std::end(field), L'\0');
    std::copy_n(text.GetLpcwstr(), std::min<size_t>(text.GetLength(), Units - 1), field);
}

} // namespace

TCPMonPort::TCPMonPort() = default;

TCPMonPort::~TCPMonPort() = default;

bool TCPMonPort::AddTCPPort(const CVString& portName, const CVString& address, PortType type)
{
    m_ePortType = type;
    // Cut short, it would name another device.
    if (address.GetLength() >= static_cast<int>(std::size(m_oPortData.sztHostAddress)))
        return false;

    // Candidates are made to fit the record's field, so that the port looked for is the one that would be created.
    constexpr int knLongestName = static_cast<int>(std::size(TCPMonPortData{}.sztPortName)) - 1;
    CVString candidate = portName.Left(knLongestName);
    for (int suffix = 1;; ++suffix)
    {
        TCPMonPort probe;
        if (!probe.OpenPort(candidate))
            break;
        if (probe.GetPortAddress() == address)
        {
            *this = probe;
            return true;
        }
        const CVString ending = CVString::FormatString(L"_%d", suffix);
        candidate = portName.Left(knLongestName - ending.GetLength()) + ending;
    }

    SetField(m_oPortData.sztPortName, candidate);
    SetField(m_oPortData.sztHostAddress, address);
    m_oPortData.dwVersion = kdwRecordVersion;
    m_oPortData.cbSize = sizeof(m_oPortData);
    m_oPortData.dwSNMPEnabled = FALSE;
    if (type == PORTTYPE_RAW)
    {
        m_oPortData.dwProtocol = kdwProtocolRaw;
        m_oPortData.dwPortNumber = kdwRawPortNumber;
    }

    const UniquePrinter monitor = OpenXcvToAdminister(XcvMonitorName(kszMonitor));
    return monitor && CallXcv(monitor.Get(), L"AddPort", &m_oPortData, m_oPortData.cbSize, nullptr, 0);
}

bool TCPMonPort::AddTCPPort(const CVString& address, PortType type)
{
    CVString name = L"V_" + address;
    name.Replace(L'.', L'_');
    return AddTCPPort(name, address, type);
}

bool TCPMonPort::OpenPort(const CVString& portName)
{
    const UniquePrinter port = OpenXcvToAdminister(XcvPortName(portName));
    if (!port)
        return false;
    const ConfigInfoData request{.dwVersion = kdwRecordVersion};
    TCPMonPortData data{};
    if (!CallXcv(port.Get(), L"GetConfigInfo", &request, sizeof(request), &data, sizeof(data)))
        return false;

    m_oPortData = data;
    if (data.dwProtocol == kdwProtocolRaw)
        m_ePortType = PORTTYPE_RAW;
    else if (data.dwProtocol == kdwProtocolLpr)
        m_ePortType = PORTTYPE_LPR;
    return true;
}

CVString TCPMonPort::GetPortName() const
{
    return win32::BoundedText(m_oPortData.sztPortName);
}

CVString TCPMonPort::GetPortAddress() const
{
    return win32::BoundedText(m_oPortData.sztHostAddress);
}

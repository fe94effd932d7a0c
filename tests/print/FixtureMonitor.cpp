#include "FixtureMonitor.h"

#include "support/Files.h"

#include <stdexcept>
#include <winspool.h>

namespace
{

constexpr wchar_t kszModule[] = L"q4portmon.dll";
constexpr DWORD kdwSpareRoom = 4096;

BOOL WINAPI EnumPortsWithRoom(wchar_t* server, DWORD level, BYTE* data, DWORD size, DWORD* needed, DWORD* count)
{
    // The records point into the list, which lasts until the next listing.
    static std::vector<BYTE> s_vList;
    s_vList.assign(size + kdwSpareRoom, 0);
    *count = 0;
    DWORD found = 0;
    if (!::EnumPortsW(server, level, s_vList.data(), static_cast<DWORD>(s_vList.size()), needed, &found))
        return FALSE;
    if (!data || *needed > size)
    {
        ::SetLastError(ERROR_INSUFFICIENT_BUFFER);
        return FALSE;
    }
    memcpy(data, s_vList.data(), found * (level == 1 ? sizeof(PORT_INFO_1W) : sizeof(PORT_INFO_2W)));
    *count = found;
    return TRUE;
}
const CVString kcsMonitors = L"System\\CurrentControlSet\\Control\\Print\\Monitors\\";

} // namespace

FixtureMonitor::FixtureMonitor(const CVString& name)
    : m_csName(name), m_oRoomyPortList("EnumPortsW", std::bit_cast<void*>(&EnumPortsWithRoom))
{
    // The module keeps one monitor's state, so each monitor gets a copy of its own.
    CVString stem = name;
    stem.Filter(true, true, L"");
    const CVString module = CVString::FormatString(L"q4portmon_%s.dll", stem.GetLpcwstr());
    const CVString path = m_oSpooler.SystemFolder() + L'\\' + module;
    if (!Exists(path))
        CopyTo(FixturePath(kszModule), path);
    // The spooler checks for the module in its system folder, then loads it by name: this is the copy it finds.
    ::LoadLibraryW(path);
    MONITOR_INFO_2W info{.pName = m_csName.GetLpwstrForReadingOnly(), .pDLLName = module.GetLpwstrForReadingOnly()};
    if (!::AddMonitorW(nullptr, 2, reinterpret_cast<BYTE*>(&info)))
        throw std::runtime_error("AddMonitorW failed: error " + std::to_string(::GetLastError()));
}

FixtureMonitor::~FixtureMonitor()
{
    ::DeleteMonitorW(nullptr, nullptr, m_csName.GetLpwstrForReadingOnly());
}

CVString FixtureMonitor::PortsKey() const
{
    return kcsMonitors + m_csName + L"\\Ports";
}

void FixtureMonitor::CreatePort(const CVString& port, const std::vector<std::pair<CVString, RawValue>>& values) const
{
    MakeKey(HKEY_LOCAL_MACHINE, PortKey(port));
    for (const auto& [name, value] : values)
        WriteRegistry(HKEY_LOCAL_MACHINE, PortKey(port), name, value);
}

ByteBuffer FixtureMonitor::Record(const CVString& port) const
{
    const auto record = ReadRegistry(HKEY_LOCAL_MACHINE, PortKey(port), L"Record");
    return record ? record->bytes : ByteBuffer();
}

std::vector<CVString> FixtureMonitor::Commands() const
{
    const auto commands = ReadRegistry(HKEY_LOCAL_MACHINE, kcsMonitors + m_csName, L"Commands");
    if (!commands)
        return {};
    std::vector<CVString> lines = CVString(reinterpret_cast<const wchar_t*>(commands->bytes.data())).Tokenize(L'\n');
    lines.pop_back();
    return lines;
}

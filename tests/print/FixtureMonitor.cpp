#include "FixtureMonitor.h"

#include "support/Files.h"

#include <stdexcept>
#include <winspool.h>

namespace
{

constexpr wchar_t kszModule[] = L"q4portmon.dll";
const CVString kcsMonitors = L"System\\CurrentControlSet\\Control\\Print\\Monitors\\";

} // namespace

FixtureMonitor::FixtureMonitor(const CVString& name) : m_csName(name)
{
    const CVString module = m_oSpooler.SystemFolder() + L'\\' + kszModule;
    if (!Exists(module))
        CopyTo(FixturePath(kszModule), module);
    // The spooler checks for the module in its system folder, then loads it by name: this is the copy it finds.
    ::LoadLibraryW(module);
    MONITOR_INFO_2W info{.pName = m_csName.GetLpwstrForReadingOnly(), .pDLLName = const_cast<wchar_t*>(kszModule)};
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

#pragma once

// The fixture port monitor, registered with the isolated spooler under a monitor's name while the object lives. Its
// ports are keys below PortsKey(); a port's values answer the monitor's commands of the same name, and "Record" holds
// the record that "AddPort" was given.

#include "support/ImportSwap.h"
#include "support/IsolatedSpooler.h"
#include "support/Registry.h"

#include <utility>
#include <vector>

class FixtureMonitor
{
public:
    explicit FixtureMonitor(const CVString& name);
    FixtureMonitor(const FixtureMonitor&) = delete;
    FixtureMonitor& operator=(const FixtureMonitor&) = delete;
    ~FixtureMonitor();

    // Below HKEY_LOCAL_MACHINE.
    CVString PortsKey() const;
    CVString PortKey(const CVString& port) const { return PortsKey() + L'\\' + port; }
    // Creates the port with those values.
    void CreatePort(const CVString& port, const std::vector<std::pair<CVString, RawValue>>& values = {}) const;
    // The record that the monitor keeps for the port; empty when there is none.
    ByteBuffer Record(const CVString& port) const;
    // "<command> <port>" for each command that the monitor was given, in order.
    std::vector<CVString> Commands() const;

private:
    IsolatedSpooler m_oSpooler;
    CVString m_csName;
    // Wine's spooler counts no description of another monitor's ports when it merges the lists, and writes past the
    // end of a buffer of the size that it asked for. The library's listings are therefore made in a larger one.
    ImportSwap m_oRoomyPortList;
};

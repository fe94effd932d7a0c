#pragma once

// Function Discovery as a stand-in, registered for this thread's apartment while the object lives. A query for a
// device's global identity finds one instance whose property store holds the given properties. Every object it hands
// out counts its references, so that a test can see that all were released.

#include "environment/print/internal/FunctionDiscovery.h"
#include "utilities/utilitiesdll/foundation/CVString.h"

#include <optional>
#include <vector>

struct FakeProperty
{
    DWORD id; // of the PnP-X property set
    std::vector<CVString> texts;
    bool asVector = false;
};

class FakeFunctionDiscovery
{
public:
    explicit FakeFunctionDiscovery(std::vector<FakeProperty> properties);
    FakeFunctionDiscovery(const FakeFunctionDiscovery&) = delete;
    FakeFunctionDiscovery& operator=(const FakeFunctionDiscovery&) = delete;
    ~FakeFunctionDiscovery();

    // The references that the fake's objects, the class factory aside, still hold, and those taken on the sink.
    static long LiveReferences();
    // What the last query asked for: its category, and the identity with its constraint.
    static CVString Category();
    static CVString Identity();
    static std::optional<fd::PropertyConstraint> Constraint();

private:
    DWORD m_dwCookie = 0;
};

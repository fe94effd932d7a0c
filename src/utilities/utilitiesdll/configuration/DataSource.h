#pragma once

#include "utilities/utilitiesdll/Export.h"
#include "utilities/utilitiesdll/foundation/CVString.h"

#include <vector>

class AttributeBytesNameSpacesId;
class AttributeBytesRawList;
// Interfaces of the driver's data model; only references to them pass through here.
class DataModelObserverInterfaces;
class FeatureServices;
class SourceDataIntegratorInterfaces;

// The base of the driver modules' sources of settings. A source overrides what it needs; every operation but the two
// pure ones does nothing by default. Derived classes in other modules rely on the order of the virtual operations,
// which therefore never changes.
class Q4UTIL_API DataSource
{
public:
    DataSource() = default;
    virtual ~DataSource();

    virtual void Dump() const;
    virtual void ProvideAdditionalDataSourceObjects(std::vector<DataSource*>& sources);
    virtual void RegisterForCurrentSettingsChanges(DataModelObserverInterfaces& observer);
    // A name that tells the source apart in reports.
    virtual CVString GetDataSourceName() const = 0;
    virtual void UnregisterForCurrentSettingsChanges(DataModelObserverInterfaces& observer);
    virtual void RegisterForIntegrateSourceDataChanges(DataModelObserverInterfaces& observer);
    virtual void UnregisterForIntegrateSourceDataChanges(DataModelObserverInterfaces& observer);
    // Takes the settings of a name space into the source; the counterpart of ExportSettings.
    virtual bool ImportSettings(const AttributeBytesNameSpacesId& nameSpace, const AttributeBytesRawList& settings) = 0;
    virtual void SaveFeatureServicesReferenceForUpgradeHandling(FeatureServices& services);
    // Gives the source's settings and their name space; false, with both untouched, by default.
    virtual bool ExportSettings(AttributeBytesNameSpacesId& nameSpace, AttributeBytesRawList& settings);
    virtual void SaveSourceDataIntegratorInterfacesReferenceForUpgradeHandling(
        SourceDataIntegratorInterfaces& integrator);
};

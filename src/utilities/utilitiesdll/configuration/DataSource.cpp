#include "utilities/utilitiesdll/configuration/DataSource.h"

DataSource::~DataSource() = default;

void DataSource::Dump() const {}

void DataSource::ProvideAdditionalDataSourceObjects(std::vector<DataSource*>& /*sources*/) {}

void DataSource::RegisterForCurrentSettingsChanges(DataModelObserverInterfaces& /*observer*/) {}

void DataSource::UnregisterForCurrentSettingsChanges(DataModelObserverInterfaces& /*observer*/) {}

void DataSource::RegisterForIntegrateSourceDataChanges(DataModelObserverInterfaces& /*observer*/) {}

void DataSource::UnregisterForIntegrateSourceDataChanges(DataModelObserverInterfaces& /*observer*/) {}

void DataSource::SaveFeatureServicesReferenceForUpgradeHandling(FeatureServices& /*services*/) {}

bool DataSource::ExportSettings(AttributeBytesNameSpacesId& /*nameSpace*/, AttributeBytesRawList& /*settings*/)
{
    return false;
}

void DataSource::SaveSourceDataIntegratorInterfacesReferenceForUpgradeHandling(
    SourceDataIntegratorInterfaces& /*integrator*/)
{
}

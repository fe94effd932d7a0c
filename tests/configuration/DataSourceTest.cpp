#include "utilities/utilitiesdll/configuration/DataSource.h"
#include "support/Test.h"
#include "utilities/attributebytes/AttributeBytesRawList.h"
#include "utilities/attributebytes/AttributeBytesTypedIds.h"

namespace
{

class Source : public DataSource
{
public:
    explicit Source(bool& destroyed) : m_bDestroyed(destroyed) {}
    ~Source() override { m_bDestroyed = true; }

    CVString GetDataSourceName() const override { return L"test"; }
    bool ImportSettings(const AttributeBytesNameSpacesId&, const AttributeBytesRawList&) override { return true; }

private:
    bool& m_bDestroyed;
};

TEST(DataSource, DoesNothingByDefaultAndIsDeletedThroughItsBase)
{
    bool destroyed = false;
    DataSource* const source = new Source(destroyed);

    AttributeBytesNameSpacesId nameSpace(7);
    AttributeBytesRawList settings;
    EXPECT_FALSE(source->ExportSettings(nameSpace, settings));
    EXPECT_EQ(nameSpace.GetNameSpaceId(), 7);
    EXPECT_TRUE(settings.IsEmpty());

    std::vector<DataSource*> more = {source};
    source->ProvideAdditionalDataSourceObjects(more);
    EXPECT_EQ(more, std::vector<DataSource*>{source});
    // The data model's interfaces are never touched, so any storage stands in for them.
    int unused = 0;
    auto& observer = *reinterpret_cast<DataModelObserverInterfaces*>(&unused);
    source->RegisterForCurrentSettingsChanges(observer);
    source->UnregisterForCurrentSettingsChanges(observer);
    source->RegisterForIntegrateSourceDataChanges(observer);
    source->UnregisterForIntegrateSourceDataChanges(observer);
    source->SaveFeatureServicesReferenceForUpgradeHandling(*reinterpret_cast<FeatureServices*>(&unused));
    source->SaveSourceDataIntegratorInterfacesReferenceForUpgradeHandling(
        *reinterpret_cast<SourceDataIntegratorInterfaces*>(&unused));
    source->Dump();
    EXPECT_EQ(unused, 0);

    delete source;
    EXPECT_TRUE(destroyed);
}

} // namespace

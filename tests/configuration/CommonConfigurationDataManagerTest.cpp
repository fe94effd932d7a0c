#include "utilities/utilitiesdll/configuration/CommonConfigurationDataManager.h"

#include "AdministratorRig.h"
#include "PolicyRecords.h"
#include "support/Registry.h"
#include "utilities/utilitiesdll/foundation/VorlaUtilities.h"
#include "utilities/utilitiesdll/storage/DataCache.h"

namespace
{

using Records = PolicyRecords;

ConfigDataStruct Struct(const wchar_t* feature, const wchar_t* setting, const wchar_t* behavior, bool common = false)
{
    return {feature, setting, behavior, common};
}

// For any model and the mobile edition: Duplex Off enforced, Color Mono; a Tray entry with an empty setting, which
// chooses nothing.
const ByteBuffer kPolicy = Bytes("<?xml version=\"1.0\"?><ConfigurationPolicy>"
                                 "<Feature Name=\"Duplex\"><Model Name=\"*\"><Setting Name=\"Off\" "
                                 "Behavior=\"EnforcedSetting\"/></Model></Feature>"
                                 "<Feature Name=\"Color\"><Model Name=\"*\"><Setting Name=\"Mono\"/></Model></Feature>"
                                 "<Feature Name=\"Tray\"><Model Name=\"*\"><Setting Name=\"\"/></Model></Feature>"
                                 "</ConfigurationPolicy>");

class CommonConfigurationData : public testing::Test
{
protected:
    CVString CommonFile() const { return m_oRig.Repository() / L"CommonConfiguration.xml"; }
    const CVString& Printer() const { return m_oRig.PrinterName(); }
    long SavedFlag() const { return m_oRig.Storage().GetLongValue(L"GrxConfiguration", L"GrxSettingsUpdated", -1); }

    AdministratorRig m_oRig;
    CommonConfigurationDataManager m_oManager;
};

TEST_F(CommonConfigurationData, GivesTheAdministratorsRecordsForAPrinter)
{
    std::vector<ConfigDataStruct> records = {Struct(L"Old", L"One", L"Default")};
    EXPECT_TRUE(m_oManager.GetCommonConfigurationSettings(records, L"ModelA", Printer(), true));
    EXPECT_EQ(records.size(), 1u);

    AdministratorRig::WriteFile(CommonFile(), kPolicy);
    EXPECT_TRUE(m_oManager.GetCommonConfigurationSettings1(records, L"ModelA", Printer(), true));
    EXPECT_EQ(Plain(records), (Records{{L"Old", L"One", L"Default", true},
                                       {L"Duplex", L"Off", L"EnforcedSetting", true},
                                       {L"Color", L"Mono", L"Default", true}}));

    // The update flag, and a removal that clears the kept result.
    EXPECT_TRUE(m_oManager.IsNewCommonConfigurationDataAvailable(Printer()));
    m_oManager.ResetCommonConfigurationDataAvailableFlag(Printer());
    EXPECT_FALSE(m_oManager.IsNewCommonConfigurationDataAvailable(Printer()));
    RemoveTree(CommonFile());
    m_oRig.Expire(L"PrivateConfiguration", L"LastFileUpdateCheckTime");
    EXPECT_TRUE(m_oManager.IsNewCommonConfigurationDataAvailable(Printer()));
    ByteBuffer data;
    DataCache(HKEY_CURRENT_USER, CVString(L"XMLConfiguration"), 0xFFFFFFFF, true)
        .GetCachedBytesValue(L"Data", data, nullptr, false);
    EXPECT_TRUE(data.empty());
}

TEST_F(CommonConfigurationData, TheUsersDefaultsRoundTripAndRaiseTheirFlagOnlyWhenWritten)
{
    std::vector<ConfigDataStruct> records;
    EXPECT_FALSE(m_oManager.GetGrxDefaultsData(records, Printer()));
    const std::vector<ConfigDataStruct> saved = {Struct(L"Duplex", L"On", L"Default", true),
                                                 Struct(L"Empty", L"", L"Default"),
                                                 Struct(L"Paper <&>", L"A4 \"\xE9\"", L"EnforcedSetting")};
    m_oManager.PersistGrxDefaultsData(saved, Printer());
    EXPECT_EQ(SavedFlag(), 1);
    EXPECT_TRUE(m_oManager.GetGrxDefaultsData(records, Printer()));
    EXPECT_EQ(Plain(records), (Records{{L"Duplex", L"On", L"Default", false},
                                       {L"Paper <&>", L"A4 \"\xE9\"", L"EnforcedSetting", false}}));
    m_oManager.ResetGrxConfigurationDataAvailableFlag(Printer());
    EXPECT_EQ(SavedFlag(), 0);

    // A blob that cannot be written leaves the flag down.
    const CVString blob = m_oRig.Storage().GetStoragePath(L"GrxDefaultFile.vcache");
    RemoveTree(blob);
    MakeFolder(blob);
    CommonConfigurationDataManager other;
    other.PersistGrxDefaultsData(saved, Printer());
    EXPECT_EQ(SavedFlag(), 0);

    // Without a printer nothing is kept.
    CommonConfigurationDataManager none;
    none.PersistGrxDefaultsData(saved, L"");
    EXPECT_EQ(none.GetLowRightsStoragePtr(L""), nullptr);
    EXPECT_FALSE(none.GetGrxDefaultsData(records, L""));
}

TEST_F(CommonConfigurationData, TheMobileEditionTakesOnlyEnforcedSettingsOverTheUsersDefaults)
{
    AdministratorRig::WriteFile(CommonFile(), kPolicy);
    std::vector<ConfigDataStruct> records;
    EXPECT_TRUE(m_oManager.GetGrxConfigurationSettings1(records, Printer()));
    EXPECT_EQ(Plain(records),
              (Records{{L"Duplex", L"Off", L"EnforcedSetting", false}, {L"Color", L"Mono", L"Default", false}}));

    m_oManager.PersistGrxDefaultsData({Struct(L"Duplex", L"On", L"Default"), Struct(L"Color", L"Full", L"Default")},
                                      Printer());
    records = {Struct(L"Old", L"One", L"Default", true)};
    EXPECT_TRUE(m_oManager.GetGrxConfigurationSettings1(records, Printer()));
    EXPECT_EQ(Plain(records), (Records{{L"Old", L"One", L"Default", false},
                                       {L"Duplex", L"Off", L"EnforcedSetting", false},
                                       {L"Color", L"Full", L"Default", false}}));

    // Without administrator policy the user's defaults stand alone.
    RemoveTree(CommonFile());
    m_oRig.Expire(L"PrivateConfiguration", L"LastFileUpdateCheckTime");
    records.clear();
    EXPECT_TRUE(m_oManager.GetGrxConfigurationSettings(records, Printer()));
    EXPECT_EQ(Plain(records), (Records{{L"Duplex", L"On", L"Default", false}, {L"Color", L"Full", L"Default", false}}));
    std::vector<ConfigDataStruct> administrator;
    EXPECT_EQ(m_oManager.GetAdminConfigurationDataForGrx(administrator, Printer()),
              DefaultsConfigurationManager::NoCommonDefaults);
    EXPECT_TRUE(administrator.empty());
}

TEST_F(CommonConfigurationData, TheMobileFlagIsReadFromThePrintersRegistryArea)
{
    EXPECT_FALSE(m_oManager.IsNewGrxConfigurationDataAvailable(INVALID_HANDLE_VALUE, Printer()));
    const CVString key = L"Software\\Vorla\\PrinterDriver\\V5.0\\" +
                         VorlaUtilities::ConvertPrinterNameToRegistryKey(Printer(), INVALID_HANDLE_VALUE) +
                         L"\\GrxConfiguration";
    WriteRegistry(HKEY_CURRENT_USER, key, L"GrxSettingsUpdated", RegDword(1));
    EXPECT_TRUE(m_oManager.IsNewGrxConfigurationDataAvailable(INVALID_HANDLE_VALUE, Printer()));
    WriteRegistry(HKEY_CURRENT_USER, key, L"GrxSettingsUpdated", RegDword(0));
    EXPECT_FALSE(m_oManager.IsNewGrxConfigurationDataAvailable(INVALID_HANDLE_VALUE, Printer()));
}

} // namespace

#include "utilities/utilitiesdll/configuration/DefaultsConfigurationManager.h"

#include "AdministratorRig.h"
#include "utilities/debuggingandexceptions/VorlaException.h"

#include <shlwapi.h>

namespace
{

using Source = DefaultsConfigurationManager::CommonDefaultsSource;

constexpr wchar_t kszSection[] = L"PrivateConfiguration";
constexpr wchar_t kszLastCheck[] = L"LastFileUpdateCheckTime";
constexpr wchar_t kszCopy[] = L"CommonConfigFile";

class DefaultsConfiguration : public testing::Test
{
protected:
    CVString CommonFile() const { return m_oRig.Repository() / L"CommonConfiguration.xml"; }

    Source Look(ByteBuffer& bytes, bool checkForNewFile = true)
    {
        return DefaultsConfigurationManager().GetCommonFeatureDefaults(m_oRig.PrinterName(), bytes, checkForNewFile);
    }

    void Expire() const { m_oRig.Expire(kszSection, kszLastCheck); }

    // The first read of the file, whose bytes are then the copy.
    void ReadFirst(const ByteBuffer& content)
    {
        AdministratorRig::WriteFile(CommonFile(), content);
        ByteBuffer bytes;
        ASSERT_EQ(Look(bytes), DefaultsConfigurationManager::CommonDefaultsFromFile);
        ASSERT_EQ(bytes, content);
        ASSERT_EQ(m_oRig.Copy(kszCopy), content);
    }

    AdministratorRig m_oRig;
    const ByteBuffer m_oFirst = Bytes("<ConfigurationPolicy/>");
    const ByteBuffer m_oEdited = Bytes("<ConfigurationPolicy></ConfigurationPolicy>");
};

TEST_F(DefaultsConfiguration, ReadsTheFileOnceAndSeesAnEditOnlyAfterTheExpiry)
{
    ByteBuffer bytes;
    EXPECT_EQ(Look(bytes), DefaultsConfigurationManager::NoCommonDefaults);
    ReadFirst(m_oFirst);
    {
        const OpenedFiles opened;
        EXPECT_EQ(Look(bytes), DefaultsConfigurationManager::CommonDefaultsFromCache);
        EXPECT_EQ(bytes, m_oFirst);
        EXPECT_FALSE(opened.Opened(CommonFile()));
    }

    AdministratorRig::WriteFile(CommonFile(), m_oEdited);
    EXPECT_EQ(Look(bytes), DefaultsConfigurationManager::CommonDefaultsFromCache);
    EXPECT_EQ(bytes, m_oFirst);
    Expire();
    {
        const OpenedFiles opened;
        EXPECT_EQ(Look(bytes), DefaultsConfigurationManager::CommonDefaultsFromFile);
        EXPECT_TRUE(opened.Opened(CommonFile()));
    }
    EXPECT_EQ(bytes, m_oEdited);
    EXPECT_EQ(m_oRig.Copy(kszCopy), m_oEdited);

    // Change is judged by time and size alone.
    AdministratorRig::WriteFile(CommonFile(), Bytes("<ConfigurationPolicy></ConfigurationPolicY>"));
    Expire();
    EXPECT_EQ(Look(bytes), DefaultsConfigurationManager::CommonDefaultsFromCache);
    EXPECT_EQ(bytes, m_oEdited);

    RemoveTree(CommonFile());
    Expire();
    EXPECT_EQ(Look(bytes), DefaultsConfigurationManager::CommonDefaultsFileRemoved);
    EXPECT_TRUE(bytes.empty());
    EXPECT_TRUE(m_oRig.Copy(kszCopy).empty());
    Expire();
    EXPECT_EQ(Look(bytes), DefaultsConfigurationManager::NoCommonDefaults);
}

TEST_F(DefaultsConfiguration, LooksEveryTimeWithoutATimeoutAndNeverWrapsALongOne)
{
    m_oRig.SetTimeoutMinutes(0);
    ReadFirst(m_oFirst);
    AdministratorRig::WriteFile(CommonFile(), m_oEdited);
    ByteBuffer bytes;
    EXPECT_EQ(Look(bytes), DefaultsConfigurationManager::CommonDefaultsFromFile);

    // Sixty times this many minutes does not fit 32 bits.
    m_oRig.SetTimeoutMinutes(0x7FFF'FFFF);
    AdministratorRig::WriteFile(CommonFile(), m_oFirst);
    EXPECT_EQ(Look(bytes), DefaultsConfigurationManager::CommonDefaultsFromCache);
    EXPECT_EQ(bytes, m_oEdited);
    // Without check-for-new the copy serves even when a look is due.
    Expire();
    EXPECT_EQ(Look(bytes, false), DefaultsConfigurationManager::CommonDefaultsFromCache);
    EXPECT_EQ(bytes, m_oEdited);
}

TEST_F(DefaultsConfiguration, NeverLeavesAnOldPolicyInForce)
{
    ReadFirst(m_oFirst);
    ByteBuffer bytes;

    // A file that an editor holds open cannot be read; the next look reads it once it is free.
    AdministratorRig::WriteFile(CommonFile(), m_oEdited);
    Expire();
    WhileLocked(CommonFile(), [&] { EXPECT_THROW(Look(bytes), VorlaException); });
    EXPECT_EQ(Look(bytes), DefaultsConfigurationManager::CommonDefaultsFromFile);
    EXPECT_EQ(bytes, m_oEdited);

    // A lost copy of an unchanged file: the file is read again, at once.
    EXPECT_TRUE(m_oRig.Storage().DeleteLowRightsData(kszCopy, nullptr, L".vcache"));
    EXPECT_EQ(Look(bytes), DefaultsConfigurationManager::CommonDefaultsFromFile);
    EXPECT_EQ(bytes, m_oEdited);

    // An emptied file cannot be copied; the old copy goes.
    AdministratorRig::WriteFile(CommonFile(), ByteBuffer());
    Expire();
    EXPECT_EQ(Look(bytes), DefaultsConfigurationManager::CommonDefaultsFromFile);
    EXPECT_TRUE(bytes.empty());
    EXPECT_TRUE(m_oRig.Copy(kszCopy).empty());
    EXPECT_EQ(Look(bytes), DefaultsConfigurationManager::NoCommonDefaults);
    Expire();
    EXPECT_EQ(Look(bytes), DefaultsConfigurationManager::NoCommonDefaults);
}

TEST_F(DefaultsConfiguration, ANewRepositoryIsReadByTheFirstCallThatLooks)
{
    ReadFirst(m_oFirst);
    // Of the same size and time as the first file.
    const ByteBuffer other = Bytes("<ConfigurationPolicY/>");
    const TempFolder repository;
    const CVString otherFile = repository / L"CommonConfiguration.xml";
    AdministratorRig::WriteFile(otherFile, other);
    m_oRig.SetRepository(repository.Path());

    ByteBuffer bytes;
    EXPECT_EQ(Look(bytes, false), DefaultsConfigurationManager::CommonDefaultsFromCache);
    EXPECT_EQ(bytes, m_oFirst);
    // A read that fails leaves the change for the next look.
    WhileLocked(otherFile, [&] { EXPECT_THROW(Look(bytes), VorlaException); });
    EXPECT_EQ(Look(bytes), DefaultsConfigurationManager::CommonDefaultsFromFile);
    EXPECT_EQ(bytes, other);
    EXPECT_EQ(m_oRig.Storage().GetStringValue(kszSection, L"LastRepositoryUNCPath", L""), repository.Path());
    EXPECT_EQ(Look(bytes), DefaultsConfigurationManager::CommonDefaultsFromCache);
}

TEST_F(DefaultsConfiguration, ExpandsTheRepositoryAndReportsTheFilesStamp)
{
    DefaultsConfigurationManager manager;
    FILETIME time{};
    LARGE_INTEGER size{};
    EXPECT_FALSE(manager.GetConfigFileModifiedTime(time));
    EXPECT_FALSE(manager.GetConfigFileSize(size));

    ::SetEnvironmentVariableW(L"Q4CONFIGTEST", m_oRig.Repository().Path());
    m_oRig.SetRepository(L"%Q4CONFIGTEST%");
    AdministratorRig::WriteFile(CommonFile(), m_oFirst, 0x01DA'1234'5678'9ABC);
    EXPECT_EQ(manager.GetConfigurationFilePathFromRegistry(), m_oRig.Repository().Path());
    EXPECT_TRUE(manager.GetConfigFileModifiedTime(time));
    EXPECT_EQ(time.dwHighDateTime, 0x01DA1234u);
    EXPECT_EQ(time.dwLowDateTime, 0x56789ABCu);
    EXPECT_TRUE(manager.GetConfigFileSize(size));
    EXPECT_EQ(size.QuadPart, static_cast<LONGLONG>(m_oFirst.size()));
    ::SetEnvironmentVariableW(L"Q4CONFIGTEST", nullptr);
}

TEST_F(DefaultsConfiguration, RaisesThePrintersUpdateFlagForEachChange)
{
    DefaultsConfigurationManager manager;
    const CVString& printer = m_oRig.PrinterName();
    bool removed = true;
    EXPECT_FALSE(manager.IsNewCommonConfigurationDataAvailable(printer, removed));
    EXPECT_FALSE(removed);

    AdministratorRig::WriteFile(CommonFile(), m_oFirst);
    EXPECT_TRUE(manager.IsNewCommonConfigurationDataAvailable(printer, removed));
    EXPECT_TRUE(manager.IsNewCommonConfigurationDataAvailable(printer, removed));
    manager.ResetCommonConfigurationDataAvailableFlag(printer);
    EXPECT_FALSE(manager.IsNewCommonConfigurationDataAvailable(printer, removed));

    // After a reset, an edit seen at the next look raises the flag again.
    AdministratorRig::WriteFile(CommonFile(), m_oEdited);
    Expire();
    EXPECT_TRUE(manager.IsNewCommonConfigurationDataAvailable(printer, removed));
    EXPECT_FALSE(removed);
    manager.ResetCommonConfigurationDataAvailableFlag(printer);
    EXPECT_FALSE(manager.IsNewCommonConfigurationDataAvailable(printer, removed));

    RemoveTree(CommonFile());
    Expire();
    EXPECT_TRUE(manager.IsNewCommonConfigurationDataAvailable(printer, removed));
    EXPECT_TRUE(removed);
}

TEST_F(DefaultsConfiguration, FullFeatureSetDefaultsComeFromTheRepositoryAlone)
{
    const TempFolder outside;
    AdministratorRig::WriteFile(m_oRig.Repository() / L"Q1.que", Bytes("queue"));
    AdministratorRig::WriteFile(m_oRig.Repository() / L"ModelX.mdl", Bytes("model"));
    AdministratorRig::WriteFile(m_oRig.Repository() / L"Family.fam", Bytes("family"));
    AdministratorRig::WriteFile(m_oRig.Repository() / L"sub\\Q2.que", Bytes("sub"));
    AdministratorRig::WriteFile(m_oRig.Repository().Path() + L".que", Bytes("outside"));
    const CVString up = L"..\\" + CVString(::PathFindFileNameW(m_oRig.Repository().Path()));

    const struct
    {
        const wchar_t* family;
        const wchar_t* model;
        CVString queue;
        const char* found; // null: false
    } cases[] = {
        {L"Family", L"ModelX", L"Q1", "queue"},        {L"Family", L"ModelX", L"Other", "model"},
        {L"Family", L"Other", L"Other", "family"},     {L"Family", L"", L"Other", nullptr},
        {L"Other", L"Other", L"Other", nullptr},       {L"Family", L"ModelX", L"sub\\Q2", "sub"},
        {L"Family", L"ModelX", L"sub/../Q1", "model"}, {L"Family", L"ModelX", up, "model"},
        {L"Family", L"..", L"Other", "family"},        {L"Family", L"C:ModelX", L"Other", "family"},
        {L"C:Family", L"Other", L"Other", nullptr},    {L"Family", L"ModelX", L"..Q1", "model"},
    };
    for (const auto& [family, model, queue, found] : cases)
    {
        CVString familyName = family, modelName = model, queueName = queue;
        ByteBuffer bytes;
        EXPECT_EQ(DefaultsConfigurationManager().GetFullFeatureSetDefaults(familyName, modelName, queueName, bytes),
                  found != nullptr)
            << queue;
        EXPECT_EQ(bytes, found ? Bytes(found) : ByteBuffer()) << queue;
    }

    m_oRig.SetRepository(L"");
    CVString familyName = L"Family", modelName = L"ModelX", queueName = L"Q1";
    ByteBuffer bytes;
    EXPECT_FALSE(DefaultsConfigurationManager().GetFullFeatureSetDefaults(familyName, modelName, queueName, bytes));
}

TEST_F(DefaultsConfiguration, WithoutAPrinterNothingIsKeptAndEveryLookReads)
{
    AdministratorRig::WriteFile(CommonFile(), m_oFirst);
    DefaultsConfigurationManager manager;
    EXPECT_EQ(manager.GetCommonLowRightsStoragePtr(L""), nullptr);
    ByteBuffer bytes;
    for (int i = 0; i < 2; ++i)
    {
        EXPECT_EQ(manager.GetCommonFeatureDefaults(L"", bytes, true),
                  DefaultsConfigurationManager::CommonDefaultsFromFile);
        EXPECT_EQ(bytes, m_oFirst);
    }
    EXPECT_EQ(manager.GetCommonFeatureDefaults(L"", bytes, false),
              DefaultsConfigurationManager::CommonDefaultsFromFile);
    RemoveTree(CommonFile());
    EXPECT_EQ(manager.GetCommonFeatureDefaults(L"", bytes, true), DefaultsConfigurationManager::NoCommonDefaults);
}

} // namespace

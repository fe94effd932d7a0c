#include "utilities/utilitiesdll/configuration/CommonConfigurationDataManager.h"

#include "environment/security/User.h"
#include "utilities/utilitiesdll/configuration/internal/AdministratorSourceFile.h"
#include "utilities/utilitiesdll/configuration/XMLConfigFileManager.h"
#include "utilities/utilitiesdll/configuration/XMLConfigFileParser.h"
#include "utilities/utilitiesdll/foundation/VorlaUtilities.h"
#include "utilities/utilitiesdll/storage/internal/Quietly.h"
#include "utilities/utilitiesdll/storage/LowRightsStorage.h"

namespace
{

constexpr wchar_t kszDefaultsBlob[] = L"GrxDefaultFile";
constexpr wchar_t kszBlobExtension[] = L".vcache";
constexpr wchar_t kszFlagSection[] = L"GrxConfiguration";
constexpr wchar_t kszFlagValue[] = L"GrxSettingsUpdated";
constexpr wchar_t kszFlagKeyFormat[] = L"%s\\%s";
constexpr wchar_t kszEnforcedSetting[] = L"EnforcedSetting";
constexpr long klSaved = 1;
constexpr long klTakenUp = 0;
constexpr long klNeverSaved = -1;

// Whether the document's records could be read; those read before a failure stay.
bool ReadBack(const ByteBuffer& document, std::vector<ConfigDataStruct>& records, bool keepEmptySettings)
{
    return Quietly(false, [&] {
        XMLConfigFileParser::ReadReducedDocument(document, records, keepEmptySettings);
        return true;
    });
}

void MarkOrigin(std::vector<ConfigDataStruct>& records, bool common)
{
    for (ConfigDataStruct& record : records)
        record.m_bFromCommonConfiguration = common;
}

} // namespace

CommonConfigurationDataManager::CommonConfigurationDataManager() = default;

CommonConfigurationDataManager::CommonConfigurationDataManager(CommonConfigurationDataManager& other)
    : m_pStorage(std::move(other.m_pStorage))
{
}

CommonConfigurationDataManager& CommonConfigurationDataManager::operator=(CommonConfigurationDataManager& other)
{
    if (this != &other)
        m_pStorage = std::move(other.m_pStorage);
    return *this;
}

CommonConfigurationDataManager::~CommonConfigurationDataManager() = default;

bool CommonConfigurationDataManager::GetCommonConfigurationSettings(std::vector<ConfigDataStruct>& records,
                                                                    const CVString& modelName,
                                                                    const CVString& queueName, bool checkForNewFile)
{
    ByteBuffer document;
    if (!XMLConfigFileManager(queueName).GetCommonConfigurationData(document, modelName, queueName, checkForNewFile) ||
        document.empty())
        return true;
    return ReadBack(document, records, true);
}

bool CommonConfigurationDataManager::GetCommonConfigurationSettings1(std::vector<ConfigDataStruct>& records,
                                                                     const CVString& modelName,
                                                                     const CVString& queueName, bool checkForNewFile)
{
    const bool read = GetCommonConfigurationSettings(records, modelName, queueName, checkForNewFile);
    MarkOrigin(records, true);
    return read;
}

bool CommonConfigurationDataManager::IsNewCommonConfigurationDataAvailable(const CVString& printerName)
{
    bool removed = false;
    const bool available = DefaultsConfigurationManager().IsNewCommonConfigurationDataAvailable(printerName, removed);
    if (removed)
        XMLConfigFileManager(printerName).ClearCache();
    return available;
}

void CommonConfigurationDataManager::ResetCommonConfigurationDataAvailableFlag(const CVString& printerName)
{
    DefaultsConfigurationManager().ResetCommonConfigurationDataAvailableFlag(printerName);
}

bool CommonConfigurationDataManager::GetGrxDefaultsData(std::vector<ConfigDataStruct>& records,
                                                        const CVString& printerName)
{
    LowRightsStorage* storage = GetLowRightsStoragePtr(printerName);
    if (!storage)
        return false;
    const ByteBuffer document = Quietly(ByteBuffer(), [&] {
        return storage->GetEncryptedLowRightsDataValuesFromFile(kszDefaultsBlob, ByteBuffer(), 0, nullptr,
                                                                kszBlobExtension);
    });
    if (document.empty() || !ReadBack(document, records, false))
        return false;
    return !records.empty();
}

void CommonConfigurationDataManager::PersistGrxDefaultsData(const std::vector<ConfigDataStruct>& records,
                                                            const CVString& printerName)
{
    Quietly(false, [&] {
        ByteBuffer document;
        XMLConfigFileParser::WriteReducedDocument(records, document);
        LowRightsStorage* storage = GetLowRightsStoragePtr(printerName);
        // The flag tells others that new defaults are there, so it waits for them.
        if (!storage ||
            !storage->SetEncryptedLowRightsDataValuesToFile(kszDefaultsBlob, document, nullptr, kszBlobExtension))
            return false;
        return storage->SetLongValue(kszFlagSection, kszFlagValue, klSaved);
    });
}

DefaultsConfigurationManager::CommonDefaultsSource CommonConfigurationDataManager::GetAdminConfigurationDataForGrx(
    std::vector<ConfigDataStruct>& records, const CVString& printerName)
{
    ByteBuffer document;
    const auto source = XMLConfigFileManager(printerName).GetGrxConfigData(document, printerName);
    const bool hasDocument = source == DefaultsConfigurationManager::CommonDefaultsFromFile ||
                             source == DefaultsConfigurationManager::CommonDefaultsFromCache;
    if (hasDocument && !document.empty() && !ReadBack(document, records, true))
        return DefaultsConfigurationManager::NoCommonDefaults;
    return source;
}

bool CommonConfigurationDataManager::GetGrxConfigurationSettings(std::vector<ConfigDataStruct>& records,
                                                                 const CVString& printerName)
{
    if (!GetGrxDefaultsData(records, printerName))
        return GetAdminConfigurationDataForGrx(records, printerName) != DefaultsConfigurationManager::NoCommonDefaults;
    std::vector<ConfigDataStruct> administrator;
    if (GetAdminConfigurationDataForGrx(administrator, printerName) == DefaultsConfigurationManager::NoCommonDefaults)
        return true;
    for (const ConfigDataStruct& enforced : administrator)
    {
        if (enforced.m_csBehavior != kszEnforcedSetting)
            continue;
        for (ConfigDataStruct& record : records)
        {
            if (record.m_csFeatureName != enforced.m_csFeatureName)
                continue;
            record.m_csSetting = enforced.m_csSetting;
            record.m_csBehavior = enforced.m_csBehavior;
        }
    }
    return true;
}

bool CommonConfigurationDataManager::GetGrxConfigurationSettings1(std::vector<ConfigDataStruct>& records,
                                                                  const CVString& printerName)
{
    const bool read = GetGrxConfigurationSettings(records, printerName);
    MarkOrigin(records, false);
    return read;
}

bool CommonConfigurationDataManager::IsNewGrxConfigurationDataAvailable(void* printer, const CVString& printerName)
{
    CVString subKey;
    subKey.Format(kszFlagKeyFormat, VorlaUtilities::ConvertPrinterNameToRegistryKey(printerName, printer).GetLpcwstr(),
                  kszFlagSection);
    return User(L"PrinterDriver").GetUserDataLongFromRegistry(subKey, kszFlagValue, klNeverSaved, true) > 0;
}

void CommonConfigurationDataManager::ResetGrxConfigurationDataAvailableFlag(const CVString& printerName)
{
    if (LowRightsStorage* storage = GetLowRightsStoragePtr(printerName))
        storage->SetLongValue(kszFlagSection, kszFlagValue, klTakenUp);
}

LowRightsStorage* CommonConfigurationDataManager::GetLowRightsStoragePtr(const CVString& printerName)
{
    if (!m_pStorage && !printerName.IsEmpty())
        m_pStorage = MakeConfigurationStorage(printerName, CVString());
    return m_pStorage.get();
}

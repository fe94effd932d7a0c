#pragma once

#include "utilities/utilitiesdll/configuration/ConfigDataStruct.h"
#include "utilities/utilitiesdll/configuration/DefaultsConfigurationManager.h"
#include "utilities/utilitiesdll/Export.h"
#include "utilities/utilitiesdll/foundation/CVString.h"

#include <memory>
#include <vector>

class LowRightsStorage;

// Configuration policy as records, for both editions of the driver:
//   - the ordinary driver: the administrator's common configuration for a model and queue, and the printer's flag
//     that new common configuration is waiting;
//   - the mobile edition: the user's own saved defaults, overlaid with the administrator's enforced settings, and a
//     flag that the defaults were saved anew.
// Records are appended to the caller's vector. A failure of the XML layer while a document is read or written never
// leaves as an exception. The storage is made on the first call that names a printer; later names are ignored.
class Q4UTIL_API CommonConfigurationDataManager
{
public:
    CommonConfigurationDataManager();
    // Both move the storage.
    CommonConfigurationDataManager(CommonConfigurationDataManager& other);
    CommonConfigurationDataManager& operator=(CommonConfigurationDataManager& other);
    virtual ~CommonConfigurationDataManager();

    // False only when the reduced document cannot be read back: a printer without policy gives true and no records.
    bool GetCommonConfigurationSettings(std::vector<ConfigDataStruct>& records, const CVString& modelName,
                                        const CVString& queueName, bool checkForNewFile);
    // The same, then marks every record of the vector as the common configuration's.
    bool GetCommonConfigurationSettings1(std::vector<ConfigDataStruct>& records, const CVString& modelName,
                                         const CVString& queueName, bool checkForNewFile);
    // When the file was removed, the kept result is cleared too.
    bool IsNewCommonConfigurationDataAvailable(const CVString& printerName);
    void ResetCommonConfigurationDataAvailableFlag(const CVString& printerName);

    // The user's saved mobile-edition defaults, without records whose setting is empty; true when the vector then
    // holds any record.
    bool GetGrxDefaultsData(std::vector<ConfigDataStruct>& records, const CVString& printerName);
    // Saves the records as the user's defaults; "GrxSettingsUpdated" becomes 1 only when they were written.
    void PersistGrxDefaultsData(const std::vector<ConfigDataStruct>& records, const CVString& printerName);
    // The administrator's mobile-edition records, empty settings included; 0 also when they cannot be read.
    DefaultsConfigurationManager::CommonDefaultsSource GetAdminConfigurationDataForGrx(
        std::vector<ConfigDataStruct>& records, const CVString& printerName);
    // The user's defaults with the administrator's "EnforcedSetting" records of the same features laid over them;
    // without saved defaults, every administrator record.
    bool GetGrxConfigurationSettings(std::vector<ConfigDataStruct>& records, const CVString& printerName);
    // The same, then marks every record of the vector as the mobile edition's.
    bool GetGrxConfigurationSettings1(std::vector<ConfigDataStruct>& records, const CVString& printerName);
    // The value "GrxSettingsUpdated" of the printer's key "GrxConfiguration" in the user's registry area is above 0.
    bool IsNewGrxConfigurationDataAvailable(void* printer, const CVString& printerName);
    void ResetGrxConfigurationDataAvailableFlag(const CVString& printerName);

    LowRightsStorage* GetLowRightsStoragePtr(const CVString& printerName);

private:
    std::unique_ptr<LowRightsStorage> m_pStorage;
};

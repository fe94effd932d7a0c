#pragma once

#include "utilities/utilitiesdll/Export.h"
#include "utilities/utilitiesdll/foundation/ByteBuffer.h"
#include "utilities/utilitiesdll/foundation/CVString.h"

#include <memory>
#include <windows.h>

class LowRightsStorage;

// The administrator's repository folder ("RepositoryUNCPath" of the machine's driver key "Configuration", usually a
// share) and the files in it: the common configuration file "CommonConfiguration.xml", of which an encrypted copy is
// kept for the user, and the full-feature-set defaults of a queue, model or family.
//
// The file is looked at again only when "CacheExpirationInMinutes" (default 1440, 0 = every time) has passed, the
// user logged on anew or the repository changed; it is read again only when its last-write time or size changed. An
// unreachable repository counts as a removed file. Per printer, an update flag tells other modules that new data is
// waiting.
//
// The storages are made on the first call that names a printer; later names are ignored. Without them nothing is
// remembered, every look is due and the file is read at every look. One object belongs to one thread at a time.
class Q4UTIL_API DefaultsConfigurationManager
{
public:
    enum CommonDefaultsSource : int
    {
        NoCommonDefaults = 0,
        // The bytes were read from the file just now.
        CommonDefaultsFromFile = 1,
        // The bytes are the copy of the file as last read.
        CommonDefaultsFromCache = 2,
        // The file that had been read is gone; the copy was dropped. Reported once.
        CommonDefaultsFileRemoved = 3,
    };

    DefaultsConfigurationManager();
    // Both move the storages.
    DefaultsConfigurationManager(DefaultsConfigurationManager& other);
    DefaultsConfigurationManager& operator=(DefaultsConfigurationManager& other);
    ~DefaultsConfigurationManager();

    // Environment variables between percent signs expanded; empty when not set.
    CVString GetConfigurationFilePathFromRegistry();
    static long long GetCurrentTimeInSeconds();

    // Null when the first name was empty or the storage could not be made.
    LowRightsStorage* GetCommonLowRightsStoragePtr(const CVString& printerName);
    LowRightsStorage* GetPerPrinterLowRightsStoragePtr(const CVString& printerName);

    // False, with the output untouched, when there is no repository or no file.
    bool GetConfigFileModifiedTime(FILETIME& time);
    // The last-write time of the file as last read, whose bytes the copy holds, for a printer of the storage;
    // false, with the output untouched, when none is recorded.
    bool GetCopiedConfigFileModifiedTime(const CVString& printerName, FILETIME& time);
    bool GetConfigFileSize(LARGE_INTEGER& size);

    // The bytes of the common configuration file. Without checkForNewFile the copy serves whenever there is one. A
    // look at the file that reads it records its stamp only after a successful read; the file exceptions of
    // SimpleFile reach the caller. When the copy cannot be written (an empty file), the old one is deleted. A missing
    // or damaged copy of a file whose stamp is unchanged reads the file again.
    CommonDefaultsSource GetCommonFeatureDefaults(const CVString& printerName, ByteBuffer& bytes, bool checkForNewFile);

    // Whether new common configuration data is waiting for the printer; fileRemoved tells that the file went away.
    bool IsNewCommonConfigurationDataAvailable(const CVString& printerName, bool& fileRemoved);
    void ResetCommonConfigurationDataAvailableFlag(const CVString& printerName);

    // The first of "<queue>.que", "<model>.mdl", "<family>.fam" in the repository. An empty model ends the search
    // before the family. A name with a ".." component or a ':' counts as a missing file. The file exceptions of
    // SimpleFile reach the caller.
    bool GetFullFeatureSetDefaults(CVString& familyName, CVString& modelName, CVString& queueName, ByteBuffer& bytes);

    // Whether the repository differs from the one seen at the last look, which it then becomes.
    bool DidPreConfigPathChange(LowRightsStorage* storage, const CVString& path);

protected:
    long GetConfigurationTimeoutFromRegistry();
    bool IsTimeToCheckForNewConfigurationFile(LowRightsStorage* storage);
    // Forgets the copy and the stamp; true when a file had been read, so that a removal is reported once.
    bool HandleNoXMLConfigurationFile(LowRightsStorage* storage);
    // Whether the file's stamp differs from the recorded one; with record, the new stamp is recorded.
    bool VerifyXMLDataHasChanged(LowRightsStorage* storage, bool record);

private:
    CVString ConfigFilePath();
    // Reads the file when asked, when its stamp changed or when the copy is unusable; else the copy serves.
    CommonDefaultsSource ReadCommonFile(LowRightsStorage* storage, const CVString& path, ByteBuffer& bytes,
                                        bool mustRead);

    std::unique_ptr<LowRightsStorage> m_pCommonStorage;
    std::unique_ptr<LowRightsStorage> m_pPerPrinterStorage;
};

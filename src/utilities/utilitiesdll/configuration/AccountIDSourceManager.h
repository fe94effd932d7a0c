#pragma once

#include "utilities/utilitiesdll/Export.h"
#include "utilities/utilitiesdll/foundation/CVString.h"

#include <memory>
#include <vector>

class LowRightsStorage;

// The accounting identifiers that an administrator lists for a printer in a tab-separated UTF-16LE file: after a
// header line, one a line as number (1 to 150, each once), identifier, enabled ("0" is not) and order. An identifier
// is kept when it is enabled and valid: 1 to 32 units, each among the characters of text 2590 of the thread's
// language module. The list is ordered by the order field, lines of equal order in file order, repeats dropped.
//
// The file is looked at again only when "CacheExpirationInMinutes" has passed, the user logged on anew or the path
// differs (ignoring case) from the remembered one, and read again only when its last-write time or size changed; in
// between the user's encrypted cache serves. A call that ends with no identifier forgets the path, the stamp and the
// cache. An exception while the file itself is read reaches the caller.
class Q4UTIL_API AccountIDSourceManager
{
public:
    explicit AccountIDSourceManager(const CVString& printerName);
    // Both copy the list, the flag and the name, and move the storage.
    AccountIDSourceManager(AccountIDSourceManager& other);
    AccountIDSourceManager& operator=(AccountIDSourceManager& other);
    virtual ~AccountIDSourceManager();

    std::vector<CVString> GetAccountIDs(const CVString& sourcePath);
    bool HasAccountID() const;
    // Whether the last GetAccountIDs read the file.
    bool HasAccountIDChanged();
    // The path that an administrator set on a shared or Citrix-made printer itself, unless localOnly or it is blank;
    // else the one remembered for the user. False without either.
    bool GetAccountIDFileName(CVString& path, bool localOnly);
    // Forgets the stamp and the path; with forgetFileName also the cache and the printer's own path.
    void HandleNoCustomAccountIDFile(LowRightsStorage* storage, bool forgetFileName);
    // Forgets everything, whatever it is given.
    void HandleNoCustomAccountIDFile(bool unused);

private:
    bool Validate(CVString identifier);
    void ReadIdentifiers(const CVString& text);
    void WriteVectorToCache(LowRightsStorage* storage);
    std::vector<CVString> ReadVectorFromCacheOrRegistry();
    bool IsTimeToCheckForNewConfigurationFile(LowRightsStorage* storage, long& timeout);
    long GetConfigurationTimeoutFromRegistry();
    LowRightsStorage* GetLowRightsStoragePtr();
    // For the user, unless printerOnly; and on the printer itself when the thread is an administrator there.
    bool SaveAccountIDFileName(LowRightsStorage* storage, const CVString& path, bool printerOnly);
    long long GetCurrentTimeInSeconds();

    std::vector<CVString> m_vAccountIDs;
    bool m_bChanged = false;
    CVString m_csPrinterName;
    std::unique_ptr<LowRightsStorage> m_pStorage;
};

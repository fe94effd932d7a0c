#pragma once

#include "utilities/utilitiesdll/Export.h"
#include "utilities/utilitiesdll/foundation/CVString.h"

#include <memory>
#include <vector>

class LowRightsStorage;

// One of the administrator's custom media types.
struct _CustomMediaType
{
    // 1 to 150, unique within a list.
    int m_iId = 0;
    CVString m_csName;
    bool m_bVisible = true;
    int m_iOrder = 0;
    // "custom-media-type-<id>".
    CVString m_csKey;
};

// The custom media types that an administrator lists for a printer in a tab-separated UTF-16LE file: after a header
// line, one type a line as id, name, two unused fields, order and visibility ("0" hides it). Lines with fewer fields,
// an id outside 1 to 150 or a repeated id are skipped.
//
// All work happens in the constructor. The file is looked at again only when "CacheExpirationInMinutes" has passed,
// the user logged on anew or the path differs (ignoring case) from the one last read, and read again only when its
// last-write time or size changed, or when forced; in between the user's encrypted cache serves. An exception while
// the file itself is read reaches the caller of the constructor, and the next look reads the file again.
class Q4UTIL_API CustomMediaTypesSourceManager
{
public:
    CustomMediaTypesSourceManager(const CVString& printerName, const CVString& sourcePath, bool force);
    // Both copy the lists, the flag and the name, and move the storage.
    CustomMediaTypesSourceManager(CustomMediaTypesSourceManager& other);
    CustomMediaTypesSourceManager& operator=(CustomMediaTypesSourceManager& other);
    virtual ~CustomMediaTypesSourceManager();

    bool HasCustomMediaTypes() const;
    bool HasCustomMediaTypesVisible() const;
    int GetNumberOfCustomTypes();
    int GetNumberOfCustomTypesVisible();
    // By order, then by name in plain unit order.
    std::vector<_CustomMediaType> GetCustomMediaTypes() const;
    std::vector<_CustomMediaType> GetCustomMediaTypesVisible() const;
    // Whether this object read the file anew.
    bool HasCustomMediaTypesChanged();
    void Sort();

private:
    void ParseSource(const CVString& path, bool force);
    void ReadTypes(const CVString& text);
    void WriteVectorToCache(LowRightsStorage* storage);
    // Whether the cache was whole, its end entry included.
    bool ReadVectorFromCache(LowRightsStorage* storage);
    bool IsTimeToCheckForNewConfigurationFile(LowRightsStorage* storage);
    long GetConfigurationTimeoutFromRegistry();
    void HandleNoCustomMediaFile(LowRightsStorage* storage);
    LowRightsStorage* GetLowRightsStoragePtr();
    long long GetCurrentTimeInSeconds();

    std::vector<_CustomMediaType> m_vAllTypes;
    std::vector<_CustomMediaType> m_vVisibleTypes;
    bool m_bTypesChanged = false;
    CVString m_csPrinterName;
    std::unique_ptr<LowRightsStorage> m_pStorage;
};

#pragma once

#include "utilities/attributebytes/DataModelIds.h"
#include "utilities/utilitiesdll/Export.h"
#include "utilities/utilitiesdll/foundation/CVString.h"

#include <vector>
#include <windows.h>

// The last texts that a user gave a few free-text settings of one printer, newest first, so that dialogs can offer
// them again. Each list is a key of the user's versioned area of the printer driver,
//
//   <printer as a key name>\<list>   values "MRU0" (the newest) to "MRU9"
//
// Until Initialize every operation does nothing, as it does for a feature without a list. Registry failures leave a
// list as far as it got; nothing is reported. One thread at a time per object; two processes may interleave.
class Q4UTIL_API MRUReaderWriter
{
public:
    MRUReaderWriter();
    MRUReaderWriter(const MRUReaderWriter& other) = default;
    MRUReaderWriter& operator=(const MRUReaderWriter& other) = default;
    ~MRUReaderWriter();

    void Initialize(const CVString& printerName, HANDLE printer);

    // Appends the entries that are not empty, newest first.
    void GetMostRecentlyUsedStrings(DataModelIds::tagFeatureEnum feature, std::vector<CVString>& out);
    // Puts the value in front. One already listed (with the same case) moves there; otherwise the oldest falls out.
    void UpdateMostRecentlyUsedValues(DataModelIds::tagFeatureEnum feature, const CVString& value);
    void ClearMostRecentlyUsedValues(DataModelIds::tagFeatureEnum feature);

    struct _MRU_PERSISTENCE_DATA
    {
        DataModelIds::tagFeatureEnum feature;
        int maximumEntries;
        const wchar_t* keyName;
    };

private:
    const _MRU_PERSISTENCE_DATA* findMRUDataByFeature(DataModelIds::tagFeatureEnum feature) const;

    int m_nRowCount;
    CVString m_csPrinterKeyName;
    bool m_bInitialised = false;
};

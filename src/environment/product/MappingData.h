#pragma once

#include "utilities/utilitiesdll/Export.h"
#include "utilities/utilitiesdll/foundation/CVString.h"

#include <vector>

// One model record of a product-data package: the model's name, the SNMP sysObjectIds that identify it, and its
// properties as a run of "key=value;" pairs. None of its operations takes a lock or throws, apart from running out of
// memory.
class Q4UTIL_API MappingData
{
public:
    MappingData() = default;
    // The header is "name, id, id, ...": the name stays as written, each id loses its surrounding white space, and
    // empty pieces are kept.
    MappingData(CVString header, CVString data);
    MappingData(const MappingData&) = default;
    MappingData& operator=(const MappingData&) = default;
    ~MappingData() = default;

    void Clear();
    void SetMapData(CVString& text);

    CVString GetModel() const;
    // Replaces what out held.
    void GetSysObjectIds(std::vector<CVString>& out) const;

    // The text after the first '=' that follows the first occurrence of key anywhere in the data, up to the next ';'.
    // The search is not anchored: "MARG" also finds "PCL4MMMARGINS=...", as package files have always been read.
    // Empty when the data is blank, or key or '=' is missing. The bool is not used.
    CVString GetData(const wchar_t* key, bool unused = false) const;

    // Whether the names have the same words, blank by blank and ignoring every word "Vorla": "Vorla Alpha 5" is
    // "Alpha 5", but "Alpha  5" is not.
    bool MatchesModel(CVString& name) const;
    // Whether the device's id begins with one of the record's ids, dot-separated piece by piece: "1.2.3.4.5" takes
    // "1.2.3.4.5.7" but not "1.2.3.4.50". An empty id of the record takes nothing.
    bool MatchesSysObjectId(CVString& id) const;

private:
    CVString m_csModel;
    std::vector<CVString> m_vcsSysObjectIds;
    CVString m_csData;
};

#pragma once

#include "support/Test.h"
#include "utilities/utilitiesdll/configuration/ConfigDataStruct.h"

#include <vector>

// A policy record as plain values, for comparisons that print well.
struct PolicyRecord
{
    CVString feature;
    CVString setting;
    CVString behavior;
    bool common = false;

    bool operator==(const PolicyRecord&) const = default;
    friend void PrintTo(const PolicyRecord& record, std::ostream* out)
    {
        *out << record.feature << '=' << record.setting << '/' << record.behavior << (record.common ? " common" : "");
    }
};
using PolicyRecords = std::vector<PolicyRecord>;

inline PolicyRecords Plain(const std::vector<ConfigDataStruct>& records)
{
    PolicyRecords plain;
    for (const ConfigDataStruct& record : records)
        plain.push_back(
            {record.m_csFeatureName, record.m_csSetting, record.m_csBehavior, record.m_bFromCommonConfiguration});
    return plain;
}

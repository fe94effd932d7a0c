#pragma once

#include "utilities/utilitiesdll/Export.h"
#include "utilities/utilitiesdll/foundation/CVString.h"

#include <guiddef.h>

// A filter of the rendering pipeline: its COM class, its name, and its stage and priority packed into one value, so
// that ordering by the value orders the filters stage by stage.
class Q4UTIL_API CTargetFilter
{
public:
    // The packed value of a record without a stage.
    static constexpr unsigned long kulNoPackedValue = 0xFFFFFFFF;
    static constexpr int knClassificationShift = 16;
    static constexpr unsigned long kulPriorityMask = 0xFFFF;

    // No stage, no class, no name, and transient.
    CTargetFilter();
    // The value is the stage's base shifted up by 16, with the priority in the low 16 bits.
    CTargetFilter(unsigned long packedValue, GUID clsid, CVString name, bool transient);

    // By the packed values, as unsigned numbers.
    bool operator<(CTargetFilter other) const;

    unsigned long m_ulPackedValue;
    GUID m_oClsid;
    CVString m_csName;
    // A transient record is never stored.
    bool m_bTransient;
};

#pragma once

#include "utilities/utilitiesdll/Export.h"
#include "utilities/utilitiesdll/foundation/CVString.h"

// One record of configuration policy: the setting and behaviour that apply to a feature.
struct Q4UTIL_API ConfigDataStruct
{
    CVString m_csFeatureName;
    CVString m_csSetting;
    // "Default" when the policy names none.
    CVString m_csBehavior;
    // True for the administrator's common configuration, false for the mobile edition's.
    bool m_bFromCommonConfiguration = false;
};

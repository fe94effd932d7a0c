#include "utilities/utilitiesdll/configuration/CTargetFilter.h"

#include <utility>

CTargetFilter::CTargetFilter() : CTargetFilter(kulNoPackedValue, GUID(), CVString(), true) {}

CTargetFilter::CTargetFilter(unsigned long packedValue, GUID clsid, CVString name, bool transient)
    : m_ulPackedValue(packedValue), m_oClsid(clsid), m_csName(std::move(name)), m_bTransient(transient)
{
}

bool CTargetFilter::operator<(CTargetFilter other) const
{
    return m_ulPackedValue < other.m_ulPackedValue;
}

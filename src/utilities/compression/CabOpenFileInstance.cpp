#include "utilities/compression/CabOpenFileInstance.h"

CabAbstractOpenFileInstance::~CabAbstractOpenFileInstance() = default;

void CabAbstractOpenFileInstance::Dump() const {}

std::unique_ptr<CabAbstractOpenFileInstance> CabOpenBufferAsFileInstance::Clone() const
{
    return std::make_unique<CabOpenBufferAsFileInstance>(GetHandle());
}

bool CabOpenBufferAsFileInstance::operator==(const CabAbstractOpenFileInstance& other) const
{
    const auto* same = dynamic_cast<const CabOpenBufferAsFileInstance*>(&other);
    return same && same->GetHandle() == GetHandle() && same->m_dwPosition == m_dwPosition;
}

std::unique_ptr<CabAbstractOpenFileInstance> CabOpenFileInstance::Clone() const
{
    return std::make_unique<CabOpenFileInstance>(GetHandle());
}

bool CabOpenFileInstance::operator==(const CabAbstractOpenFileInstance& other) const
{
    return dynamic_cast<const CabOpenFileInstance*>(&other) && other.GetHandle() == GetHandle();
}

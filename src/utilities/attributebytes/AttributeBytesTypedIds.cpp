#include "utilities/attributebytes/AttributeBytesTypedIds.h"

#include "utilities/utilitiesdll/foundation/VorlaUtilities.h"

namespace
{

// The text that all identifiers share, followed by this one's content.
template <class... Fields>
CVString Described(const AttributeBytesId& id, const wchar_t* format, Fields... fields)
{
    return id.AttributeBytesId::GetDumpDisplayString(false) + L": " + VorlaUtilities::formatString(format, fields...);
}

} // namespace

CVString AttributeBytesFeatureId::GetDumpDisplayString(bool) const
{
    return Described(*this, L"%ld (0x%lx)", m_lNumber, m_lNumber);
}

CVString AttributeBytesNewFeatureId::GetDumpDisplayString(bool) const
{
    return Described(*this, L"%s", m_csName.GetLpcwstr());
}

CVString AttributeBytesValueId::GetDumpDisplayString(bool) const
{
    return Described(*this, L"%ld (0x%lx)", m_lNumber, m_lNumber);
}

CVString AttributeBytesNewValueId::GetDumpDisplayString(bool) const
{
    return Described(*this, L"%s", m_csName.GetLpcwstr());
}

CVString AttributeBytesListOfValuesItemId::GetDumpDisplayString(bool) const
{
    return Described(*this, L"index %ld", m_lNumber);
}

CVString AttributeBytesNameSpacesId::GetDumpDisplayString(bool) const
{
    return Described(*this, L"%ld", m_lNumber);
}

AttributeBytesCapabilityId::AttributeBytesCapabilityId(const long& feature, const short& capabilityType)
    : m_lFeature(feature), m_sCapabilityType(capabilityType)
{
}

bool AttributeBytesCapabilityId::operator==(const AttributeBytesCapabilityId& other) const
{
    return m_lFeature == other.m_lFeature && m_sCapabilityType == other.m_sCapabilityType;
}

bool AttributeBytesCapabilityId::operator<(const AttributeBytesCapabilityId& other) const
{
    return m_lFeature == other.m_lFeature ? m_sCapabilityType < other.m_sCapabilityType : m_lFeature < other.m_lFeature;
}

CVString AttributeBytesCapabilityId::GetDumpDisplayString(bool) const
{
    return Described(*this, L"feature %ld (0x%x), type %d (0x%x)", m_lFeature, m_lFeature, m_sCapabilityType,
                     m_sCapabilityType);
}

ByteBuffer AttributeBytesCapabilityId::GetIdentifierState() const
{
    return ByteBuffer::createFromShortValue(m_sCapabilityType).append(ByteBuffer::createFromLongValue(m_lFeature));
}

void AttributeBytesCapabilityId::WalkBufferToSetIdentifier(unsigned char*& cursor, unsigned int& remaining)
{
    m_sCapabilityType = ByteBuffer::WalkBufferToGetShort(cursor, remaining);
    m_lFeature = ByteBuffer::WalkBufferToGetLong(cursor, remaining);
}

AttributeBytesNewCapabilityId::AttributeBytesNewCapabilityId(const CVString& feature, const short& capabilityType)
    : m_csFeature(feature), m_sCapabilityType(capabilityType)
{
}

bool AttributeBytesNewCapabilityId::operator==(const AttributeBytesNewCapabilityId& other) const
{
    return m_csFeature == other.m_csFeature && m_sCapabilityType == other.m_sCapabilityType;
}

bool AttributeBytesNewCapabilityId::operator<(const AttributeBytesNewCapabilityId& other) const
{
    const int order = m_csFeature.Compare(other.m_csFeature);
    return order == 0 ? m_sCapabilityType < other.m_sCapabilityType : order < 0;
}

CVString AttributeBytesNewCapabilityId::GetDumpDisplayString(bool) const
{
    return Described(*this, L"feature %s, type %d (0x%x)", m_csFeature.GetLpcwstr(), m_sCapabilityType,
                     m_sCapabilityType);
}

ByteBuffer AttributeBytesNewCapabilityId::GetIdentifierState() const
{
    return ByteBuffer::createFromShortValue(m_sCapabilityType)
        .append(ByteBuffer::createCountedStringFormatFromString(m_csFeature));
}

void AttributeBytesNewCapabilityId::WalkBufferToSetIdentifier(unsigned char*& cursor, unsigned int& remaining)
{
    m_sCapabilityType = ByteBuffer::WalkBufferToGetShort(cursor, remaining);
    m_csFeature = ByteBuffer::WalkBufferToGetCountedString(cursor, remaining);
}

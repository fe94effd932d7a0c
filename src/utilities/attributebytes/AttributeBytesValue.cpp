#include "utilities/attributebytes/AttributeBytesValue.h"

#include "utilities/attributebytes/AttributeBytesTypedValues.h"
#include "utilities/attributebytes/internal/States.h"

using namespace attributebytes;

namespace
{

// Users quote these lines in their reports, so they do not follow the source.
constexpr RaiseSite koCreateSite{L"AttributeBytesValueFactory::CreateAttributeBytesValue", 66};
constexpr RaiseSite koStateSite{L"AttributeBytesValue::GetTypeAndValueState", 88};
constexpr RaiseSite koListSite{L"AttributeBytesValue::GetListValue", 117};

constexpr TypeRow<AttributeBytesValue> kaoTypes[] = {
    {AttributeBytesValue::ABVTE_UNSPECIFIED, L"ABVTE_UNSPECIFIED", nullptr},
    RowOf<AttributeBytesValue, AttributeBytesOptionValue>(L"ABVTE_OPTION"),
    RowOf<AttributeBytesValue, AttributeBytesIntegerValue>(L"ABVTE_INTEGER"),
    RowOf<AttributeBytesValue, AttributeBytesStringValue>(L"ABVTE_STRING"),
    RowOf<AttributeBytesValue, AttributeBytesBooleanValue>(L"ABVTE_BOOLEAN"),
    RowOf<AttributeBytesValue, AttributeBytesRangeValue>(L"ABVTE_RANGE"),
    RowOf<AttributeBytesValue, AttributeBytesRangeOfDimensionValue>(L"ABVTE_RANGEOFDIMENSION"),
    RowOf<AttributeBytesValue, AttributeBytesDimensionValue>(L"ABVTE_DIMENSION"),
    RowOf<AttributeBytesValue, AttributeBytesResolutionValue>(L"ABVTE_RESOLUTION"),
    RowOf<AttributeBytesValue, AttributeBytesDataBlobValue>(L"ABVTE_DATABLOB"),
    RowOf<AttributeBytesValue, AttributeBytesListValue>(L"ABVTE_LIST"),
    RowOf<AttributeBytesValue, AttributeBytesDateTimeValue>(L"ABVTE_DATETIME"),
};

} // namespace

AttributeBytesValue::~AttributeBytesValue() = default;

bool AttributeBytesValue::IsList() const
{
    return false;
}

CVString AttributeBytesValue::GetDumpDisplayString(bool) const
{
    return GetTypeDebugDisplayString() + L" value " + (m_bIsSpecified ? L"<specified>" : L"<unspecified>");
}

AttributeBytesListValue& AttributeBytesValue::GetListValue()
{
    return CheckedCast<AttributeBytesListValue>(*this, koListSite);
}

const AttributeBytesListValue& AttributeBytesValue::GetListValue() const
{
    return CheckedCast<const AttributeBytesListValue>(*this, koListSite);
}

ByteBuffer AttributeBytesValue::GetTypeAndValueState() const
{
    ByteBuffer state;
    state.appendByte(static_cast<unsigned char>(GetAttributeBytesValueType()));
    state.appendByte(!m_bIsSpecified);
    state.append(GetValueState());
    return state;
}

void AttributeBytesValue::GetTypeAndValueState(ByteBuffer& out) const
{
    out = GetTypeAndValueState();
}

unsigned int AttributeBytesValue::GetTypeAndValueState(unsigned char* destination, unsigned int capacity) const
{
    return CopyState(GetTypeAndValueState(), destination, capacity, koStateSite);
}

std::unique_ptr<AttributeBytesValue> AttributeBytesValue::WalkBufferToGetTypeAndCreateValue(unsigned char*& cursor,
                                                                                            unsigned int& remaining)
{
    const auto type = static_cast<AttributeBytesValueEnum>(ByteBuffer::WalkBufferToGetByte(cursor, remaining));
    auto value = AttributeBytesValueFactory().CreateAttributeBytesValue(type);
    value->SetIsSpecified(!ByteBuffer::WalkBufferToGetBool(cursor, remaining));
    value->WalkBufferToSetValue(cursor, remaining);
    return value;
}

CVString AttributeBytesValue::GetDebugDisplayString(AttributeBytesValueEnum type)
{
    return NameOfType<AttributeBytesValue>(kaoTypes, type);
}

CVString AttributeBytesValue::GetTypeDebugDisplayString() const
{
    return GetDebugDisplayString(GetAttributeBytesValueType());
}

bool AttributeBytesValue::operator==(const AttributeBytesValue& other) const
{
    return GetAttributeBytesValueType() == other.GetAttributeBytesValueType() && m_bIsSpecified == other.m_bIsSpecified;
}

bool AttributeBytesValue::operator<(const AttributeBytesValue& other) const
{
    return GetAttributeBytesValueType() < other.GetAttributeBytesValueType();
}

std::unique_ptr<AttributeBytesValue> AttributeBytesValueFactory::CreateAttributeBytesValue(
    AttributeBytesValue::AttributeBytesValueEnum type) const
{
    return CreateOfType<AttributeBytesValue>(kaoTypes, type, koCreateSite);
}

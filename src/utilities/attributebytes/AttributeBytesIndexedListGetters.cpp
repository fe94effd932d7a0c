#include "utilities/attributebytes/AttributeBytesIndexedList.h"

#include "utilities/attributebytes/AttributeBytesTypedValues.h"

using namespace DataModelIds;

namespace
{

AttributeBytesListOfValuesItemId Item(unsigned long index)
{
    return AttributeBytesListOfValuesItemId(static_cast<long>(index));
}

// The identifier inside an option, when there is an option and it holds one of that class.
template <class Id>
const Id* ChoiceOf(const AttributeBytesOptionValue* option)
{
    if (!option || option->GetValue().GetAttributeBytesIdType() != Id::keType)
        return nullptr;
    return static_cast<const Id*>(&option->GetValue());
}

tagValueEnum NumberOf(const AttributeBytesOptionValue* option)
{
    const auto* choice = ChoiceOf<AttributeBytesValueId>(option);
    return choice ? static_cast<tagValueEnum>(choice->GetValueId()) : VE_NO_VALUE;
}

// The default of every getter of one object is that object's own.
template <class Value>
auto ContentOrDefault(const Value* value)
{
    return value ? value->GetValue() : decltype(value->GetValue())();
}

} // namespace

template <class Value>
const Value* AttributeBytesIndexedList::GetAttributeBytesValue(const AttributeBytesId& id, bool* isSpecified) const
{
    const AttributeBytes* element = GetAttributeBytesPtr(id);
    const AttributeBytesValue* value = element ? &element->GetAttributeBytesValue() : nullptr;
    const bool specified = value && value->GetAttributeBytesValueType() == Value::keType && value->IsSpecified();
    if (isSpecified)
        *isSpecified = specified;
    return specified ? static_cast<const Value*>(value) : nullptr;
}

tagValueEnum AttributeBytesIndexedList::GetOptionValue(const AttributeBytesFeatureId& id, bool* isSpecified) const
{
    return GetOptionValue(static_cast<const AttributeBytesId&>(id), isSpecified);
}

tagValueEnum AttributeBytesIndexedList::GetOptionValue(const AttributeBytesId& id, bool* isSpecified) const
{
    return NumberOf(GetAttributeBytesValue<AttributeBytesOptionValue>(id, isSpecified));
}

tagValueEnum AttributeBytesIndexedList::GetOptionValueByIndex(unsigned long index, bool* isSpecified) const
{
    return GetOptionValue(Item(index), isSpecified);
}

tagValueEnum AttributeBytesIndexedList::GetOptionValueOrNewId(const AttributeBytesFeatureId& id, CVString& name,
                                                              bool* isSpecified) const
{
    return GetOptionValueOrNewIdByAnyId(id, name, isSpecified);
}

tagValueEnum AttributeBytesIndexedList::GetOptionValueOrNewIdByAnyId(const AttributeBytesId& id, CVString& name,
                                                                     bool* isSpecified) const
{
    const auto* option = GetAttributeBytesValue<AttributeBytesOptionValue>(id, isSpecified);
    const auto* named = ChoiceOf<AttributeBytesNewValueId>(option);
    if (!named)
        return NumberOf(option);
    name = named->GetNewValueId();
    return VE_GIVEN_BY_NAME;
}

CVString AttributeBytesIndexedList::GetNewOptionValueId(const AttributeBytesFeatureId& id, bool* isSpecified) const
{
    CVString name;
    GetOptionValueOrNewId(id, name, isSpecified);
    return name;
}

CVString AttributeBytesIndexedList::GetStringValue(const AttributeBytesFeatureId& id, bool* isSpecified) const
{
    return ContentOrDefault(GetAttributeBytesValue<AttributeBytesStringValue>(id, isSpecified));
}

int AttributeBytesIndexedList::GetIntegerValue(const AttributeBytesFeatureId& id, bool* isSpecified) const
{
    return ContentOrDefault(GetAttributeBytesValue<AttributeBytesIntegerValue>(id, isSpecified));
}

void AttributeBytesIndexedList::GetRangeOfIntegerValue(const AttributeBytesFeatureId& id, long& low, long& high,
                                                       bool* isSpecified) const
{
    GetRange(id, low, high, isSpecified);
}

void AttributeBytesIndexedList::GetRangeOfIntegerValueByIndex(unsigned long index, long& low, long& high,
                                                              bool* isSpecified) const
{
    GetRange(Item(index), low, high, isSpecified);
}

void AttributeBytesIndexedList::GetRange(const AttributeBytesId& id, long& low, long& high, bool* isSpecified) const
{
    low = high = 0;
    if (const auto* range = GetAttributeBytesValue<AttributeBytesRangeValue>(id, isSpecified))
        range->GetValue(low, high);
}

Dimension AttributeBytesIndexedList::GetDimensionValue(const AttributeBytesFeatureId& id, bool* isSpecified) const
{
    return ContentOrDefault(GetAttributeBytesValue<AttributeBytesDimensionValue>(id, isSpecified));
}

void AttributeBytesIndexedList::GetDataBlobValue(const AttributeBytesFeatureId& id, ByteBuffer& out,
                                                 bool* isSpecified) const
{
    if (const auto* blob = GetAttributeBytesValue<AttributeBytesDataBlobValue>(id, isSpecified))
        blob->GetValue(out);
}

UtcTime AttributeBytesIndexedList::GetDateTimeValue(const AttributeBytesFeatureId& id, bool* isSpecified) const
{
    return ContentOrDefault(GetAttributeBytesValue<AttributeBytesDateTimeValue>(id, isSpecified));
}

bool AttributeBytesIndexedList::GetBooleanValue(const AttributeBytesFeatureId& id, bool* isSpecified) const
{
    return ContentOrDefault(GetAttributeBytesValue<AttributeBytesBooleanValue>(id, isSpecified));
}

bool AttributeBytesIndexedList::GetCollection(const AttributeBytesFeatureId& id, AttributeBytesIndexedList& out) const
{
    return GetCollection(static_cast<const AttributeBytesId&>(id), out);
}

bool AttributeBytesIndexedList::GetCollection(const AttributeBytesId& id, AttributeBytesIndexedList& out) const
{
    const auto* collection = GetAttributeBytesValue<AttributeBytesListValue>(id, nullptr);
    if (!collection)
        return false;

    // A copy, because emptying out may destroy the collection.
    AttributeBytesRawList nested;
    collection->GetValue(nested);
    out.ImportFromRawList(nested);
    return true;
}

bool AttributeBytesIndexedList::GetCollectionByIndex(unsigned long index, AttributeBytesIndexedList& out) const
{
    return GetCollection(Item(index), out);
}

void AttributeBytesIndexedList::GetPaperSizeValues(const AttributeBytesFeatureId& id, Dimension& first,
                                                   Dimension& second, bool* isSpecified) const
{
    if (isSpecified)
        *isSpecified = false;
    AttributeBytesIndexedList size;
    if (!GetCollection(id, size))
        return;
    first = size.GetDimensionValue(FE_PAPER_SIZE_FIRST_DIMENSION);
    second = size.GetDimensionValue(FE_PAPER_SIZE_SECOND_DIMENSION, isSpecified);
}

std::vector<std::pair<tagValueEnum, CVString>> AttributeBytesIndexedList::GetListOfValues() const
{
    std::vector<std::pair<tagValueEnum, CVString>> values(GetNumberOfAttributeBytes());
    unsigned long index = 0;
    for (auto& [value, name] : values)
        value = GetOptionValueOrNewIdByAnyId(Item(index++), name);
    return values;
}

std::vector<tagFeatureEnum> AttributeBytesIndexedList::GetListOfFeatures() const
{
    std::vector<tagFeatureEnum> features;
    for (unsigned long index = 0; index < GetNumberOfAttributeBytes(); ++index)
    {
        const auto* option = GetAttributeBytesValue<AttributeBytesOptionValue>(Item(index), nullptr);
        if (const auto* feature = ChoiceOf<AttributeBytesFeatureId>(option))
            features.push_back(static_cast<tagFeatureEnum>(feature->GetFeatureId()));
    }
    return features;
}

#include "utilities/attributebytes/AttributeBytesReader.h"

using namespace DataModelIds;

AttributeBytesReader::~AttributeBytesReader() = default;

bool AttributeBytesReader::IsAttributeBytesListEmpty() const
{
    return GetAttributeBytesIndexedListRef().IsEmpty();
}

bool AttributeBytesReader::IsSpecifiedInAttributeBytes(const AttributeBytesFeatureId& id) const
{
    const AttributeBytes* element = GetAttributeBytesIndexedListRef().GetAttributeBytesPtr(id);
    return element && element->GetAttributeBytesValue().IsSpecified();
}

AttributeBytesValue::AttributeBytesValueEnum AttributeBytesReader::GetValueTypeFromAttributeBytes(
    const AttributeBytesFeatureId& id) const
{
    const AttributeBytes* element = GetAttributeBytesIndexedListRef().GetAttributeBytesPtr(id);
    return element ? element->GetAttributeBytesValue().GetAttributeBytesValueType()
                   : AttributeBytesValue::ABVTE_UNSPECIFIED;
}

tagValueEnum AttributeBytesReader::GetOptionValueFromAttributeBytes(const AttributeBytesFeatureId& id,
                                                                    bool* isSpecified) const
{
    return GetAttributeBytesIndexedListRef().GetOptionValue(id, isSpecified);
}

tagValueEnum AttributeBytesReader::GetOptionValueFromAttributeBytes(const AttributeBytesFeatureId& id,
                                                                    tagValueEnum defaultValue, bool* isSpecified) const
{
    const tagValueEnum value = GetOptionValueFromAttributeBytes(id, isSpecified);
    return value == VE_NO_VALUE ? defaultValue : value;
}

CVString AttributeBytesReader::GetNewValueIdFromAttributeBytes(const AttributeBytesFeatureId& id,
                                                               bool* isSpecified) const
{
    return GetAttributeBytesIndexedListRef().GetNewOptionValueId(id, isSpecified);
}

bool AttributeBytesReader::GetBooleanValueFromAttributeBytes(const AttributeBytesFeatureId& id, bool* isSpecified) const
{
    return GetAttributeBytesIndexedListRef().GetBooleanValue(id, isSpecified);
}

int AttributeBytesReader::GetIntegerValueFromAttributeBytes(const AttributeBytesFeatureId& id, bool* isSpecified) const
{
    return GetAttributeBytesIndexedListRef().GetIntegerValue(id, isSpecified);
}

CVString AttributeBytesReader::GetStringValueFromAttributeBytes(const AttributeBytesFeatureId& id,
                                                                bool* isSpecified) const
{
    return GetAttributeBytesIndexedListRef().GetStringValue(id, isSpecified);
}

UtcTime AttributeBytesReader::GetDateTimeValueFromAttributeBytes(const AttributeBytesFeatureId& id,
                                                                 bool* isSpecified) const
{
    return GetAttributeBytesIndexedListRef().GetDateTimeValue(id, isSpecified);
}

ByteBuffer AttributeBytesReader::GetDataBlobValueFromAttributeBytes(const AttributeBytesFeatureId& id,
                                                                    bool* isSpecified) const
{
    ByteBuffer blob;
    GetAttributeBytesIndexedListRef().GetDataBlobValue(id, blob, isSpecified);
    return blob;
}

Dimension AttributeBytesReader::GetDimensionValueFromAttributeBytes(const AttributeBytesFeatureId& id,
                                                                    bool* isSpecified) const
{
    return GetAttributeBytesIndexedListRef().GetDimensionValue(id, isSpecified);
}

void AttributeBytesReader::GetPaperSizesFromAttributeBytes(const AttributeBytesFeatureId& id, Dimension& first,
                                                           Dimension& second, bool* isSpecified) const
{
    GetAttributeBytesIndexedListRef().GetPaperSizeValues(id, first, second, isSpecified);
}

bool AttributeBytesReader::GetCollectionFromAttributeBytes(const AttributeBytesFeatureId& id,
                                                           AttributeBytesIndexedList& out) const
{
    return GetAttributeBytesIndexedListRef().GetCollection(id, out);
}

bool AttributeBytesReader::GetCollectionFromAttributeBytes(const AttributeBytesId& id,
                                                           AttributeBytesIndexedList& out) const
{
    return GetAttributeBytesIndexedListRef().GetCollection(id, out);
}

bool AttributeBytesReader::GetCollectionFromAttributeBytesByIndex(unsigned long index,
                                                                  AttributeBytesIndexedList& out) const
{
    return GetAttributeBytesIndexedListRef().GetCollectionByIndex(index, out);
}

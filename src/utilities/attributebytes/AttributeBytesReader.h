#pragma once

#include "utilities/attributebytes/AttributeBytesIndexedList.h"

// Gives a class that holds a collection of settings the typed getters of AttributeBytesIndexedList, with the same
// defaults and flags. All of them go through the const accessor, and let through whatever it throws.
class Q4UTIL_API AttributeBytesReader
{
public:
    virtual ~AttributeBytesReader();
    virtual const AttributeBytesIndexedList& GetAttributeBytesIndexedListRef() const = 0;
    virtual AttributeBytesIndexedList& GetAttributeBytesIndexedListRef() = 0;
    virtual void Dump() const = 0;

    bool IsAttributeBytesListEmpty() const;
    // The feature has a specified value, of whatever type.
    bool IsSpecifiedInAttributeBytes(const AttributeBytesFeatureId& id) const;
    // The type of its value, specified or not; ABVTE_UNSPECIFIED when the feature is absent.
    AttributeBytesValue::AttributeBytesValueEnum GetValueTypeFromAttributeBytes(
        const AttributeBytesFeatureId& id) const;

    DataModelIds::tagValueEnum GetOptionValueFromAttributeBytes(const AttributeBytesFeatureId& id,
                                                                bool* isSpecified = nullptr) const;
    // Answers defaultValue in place of VE_NO_VALUE.
    DataModelIds::tagValueEnum GetOptionValueFromAttributeBytes(const AttributeBytesFeatureId& id,
                                                                DataModelIds::tagValueEnum defaultValue,
                                                                bool* isSpecified = nullptr) const;
    CVString GetNewValueIdFromAttributeBytes(const AttributeBytesFeatureId& id, bool* isSpecified = nullptr) const;
    bool GetBooleanValueFromAttributeBytes(const AttributeBytesFeatureId& id, bool* isSpecified = nullptr) const;
    int GetIntegerValueFromAttributeBytes(const AttributeBytesFeatureId& id, bool* isSpecified = nullptr) const;
    CVString GetStringValueFromAttributeBytes(const AttributeBytesFeatureId& id, bool* isSpecified = nullptr) const;
    UtcTime GetDateTimeValueFromAttributeBytes(const AttributeBytesFeatureId& id, bool* isSpecified = nullptr) const;
    ByteBuffer GetDataBlobValueFromAttributeBytes(const AttributeBytesFeatureId& id, bool* isSpecified = nullptr) const;
    Dimension GetDimensionValueFromAttributeBytes(const AttributeBytesFeatureId& id, bool* isSpecified = nullptr) const;
    void GetPaperSizesFromAttributeBytes(const AttributeBytesFeatureId& id, Dimension& first, Dimension& second,
                                         bool* isSpecified = nullptr) const;
    bool GetCollectionFromAttributeBytes(const AttributeBytesFeatureId& id, AttributeBytesIndexedList& out) const;
    bool GetCollectionFromAttributeBytes(const AttributeBytesId& id, AttributeBytesIndexedList& out) const;
    bool GetCollectionFromAttributeBytesByIndex(unsigned long index, AttributeBytesIndexedList& out) const;

protected:
    AttributeBytesReader() = default;
    AttributeBytesReader(const AttributeBytesReader&) = default;
    AttributeBytesReader& operator=(const AttributeBytesReader&) = default;
};

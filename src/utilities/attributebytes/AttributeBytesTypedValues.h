#pragma once

#include "utilities/attributebytes/AttributeBytesRawList.h"
#include "utilities/attributebytes/AttributeBytesTypedIds.h"
#include "utilities/utilitiesdll/foundation/Dimension.h"
#include "utilities/utilitiesdll/foundation/UtcTime.h"

// The eleven kinds of value. A default-constructed one is specified; setting the content does not change whether a
// value is. Copies are deep.

// The operations that follow from a value's type code, its copy constructor and its own == and <.
template <class Value, AttributeBytesValue::AttributeBytesValueEnum type>
class AttributeBytesValueOfType : public AttributeBytesValue
{
public:
    static constexpr AttributeBytesValueEnum keType = type;

    AttributeBytesValueEnum GetAttributeBytesValueType() const override { return keType; }
    std::unique_ptr<AttributeBytesValue> Clone() const override { return std::make_unique<Value>(Typed(*this)); }
    void Dump(bool) const override {}

    bool IsEqual(const AttributeBytesValue& other) const override
    {
        return other.GetAttributeBytesValueType() == keType && Typed(*this) == Typed(other);
    }

    bool LessThan(const AttributeBytesValue& other) const override
    {
        return other.GetAttributeBytesValueType() == keType ? Typed(*this) < Typed(other)
                                                            : AttributeBytesValue::operator<(other);
    }

protected:
    explicit AttributeBytesValueOfType(bool isSpecified = true) : AttributeBytesValue(isSpecified) {}

private:
    static const Value& Typed(const AttributeBytesValue& value) { return static_cast<const Value&>(value); }
};

// A value that is one object and compares as that object does.
template <class Value, AttributeBytesValue::AttributeBytesValueEnum type, class Content>
class AttributeBytesSingleValue : public AttributeBytesValueOfType<Value, type>
{
public:
    Content GetValue() const { return m_oValue; }
    void SetValue(const Content& value) { m_oValue = value; }

    bool operator==(const AttributeBytesSingleValue& other) const
    {
        return AttributeBytesValue::operator==(other) && m_oValue == other.m_oValue;
    }

    bool operator<(const AttributeBytesSingleValue& other) const { return m_oValue < other.m_oValue; }

protected:
    AttributeBytesSingleValue() = default;
    AttributeBytesSingleValue(const Content& value, bool isSpecified)
        : AttributeBytesValueOfType<Value, type>(isSpecified), m_oValue(value)
    {
    }

    Content m_oValue{};
};

// A value that is a range, ordered by its low bound and then by its high one.
template <class Value, AttributeBytesValue::AttributeBytesValueEnum type, class Bound>
class AttributeBytesTwoBounds : public AttributeBytesValueOfType<Value, type>
{
public:
    void GetValue(Bound& low, Bound& high) const
    {
        low = m_oLow;
        high = m_oHigh;
    }

    void SetValue(const Bound& low, const Bound& high)
    {
        m_oLow = low;
        m_oHigh = high;
    }

    bool operator==(const AttributeBytesTwoBounds& other) const
    {
        return AttributeBytesValue::operator==(other) && m_oLow == other.m_oLow && m_oHigh == other.m_oHigh;
    }

    bool operator<(const AttributeBytesTwoBounds& other) const
    {
        return m_oLow == other.m_oLow ? m_oHigh < other.m_oHigh : m_oLow < other.m_oLow;
    }

protected:
    AttributeBytesTwoBounds() = default;
    AttributeBytesTwoBounds(const Bound& low, const Bound& high, bool isSpecified)
        : AttributeBytesValueOfType<Value, type>(isSpecified), m_oLow(low), m_oHigh(high)
    {
    }

    Bound m_oLow{};
    Bound m_oHigh{};
};

// A choice among options, normally by the number or the name of a value; by default the item identifier 0.
// An empty pointer throws ExceptionInvalidArgument.
// Content: the identifier's whole state.
class Q4UTIL_API AttributeBytesOptionValue
    : public AttributeBytesValueOfType<AttributeBytesOptionValue, AttributeBytesValue::ABVTE_OPTION>
{
public:
    AttributeBytesOptionValue();
    AttributeBytesOptionValue(std::unique_ptr<AttributeBytesId> id, bool isSpecified);
    AttributeBytesOptionValue(const AttributeBytesId& id, bool isSpecified);
    AttributeBytesOptionValue(const AttributeBytesOptionValue& other);
    AttributeBytesOptionValue& operator=(const AttributeBytesOptionValue& other);

    AttributeBytesId& GetValue() { return *m_poId; }
    const AttributeBytesId& GetValue() const { return *m_poId; }
    void SetValue(std::unique_ptr<AttributeBytesId> id);
    void SetValue(const AttributeBytesId& id);
    // Throw ExceptionAttributeValueTypeMismatch for an identifier of another kind.
    const AttributeBytesValueId& GetValueIdValue() const;
    const AttributeBytesFeatureId& GetFeatureIdValue() const;

    bool operator==(const AttributeBytesOptionValue& other) const;
    bool operator<(const AttributeBytesOptionValue& other) const;
    CVString GetDumpDisplayString(bool detailed) const override;

protected:
    ByteBuffer GetValueState() const override;
    void WalkBufferToSetValue(unsigned char*& cursor, unsigned int& remaining) override;

private:
    std::unique_ptr<AttributeBytesId> m_poId;
};

// Content: 32 bits, signed.
class Q4UTIL_API AttributeBytesIntegerValue
    : public AttributeBytesSingleValue<AttributeBytesIntegerValue, AttributeBytesValue::ABVTE_INTEGER, long>
{
public:
    AttributeBytesIntegerValue() = default;
    AttributeBytesIntegerValue(const long& value, bool isSpecified) : AttributeBytesSingleValue(value, isSpecified) {}

    CVString GetDumpDisplayString(bool detailed) const override;

protected:
    ByteBuffer GetValueState() const override;
    void WalkBufferToSetValue(unsigned char*& cursor, unsigned int& remaining) override;
};

// Content: a counted string. All units are stored, but comparison stops at the first 0 unit.
class Q4UTIL_API AttributeBytesStringValue
    : public AttributeBytesSingleValue<AttributeBytesStringValue, AttributeBytesValue::ABVTE_STRING, CVString>
{
public:
    AttributeBytesStringValue() = default;
    AttributeBytesStringValue(const CVString& value, bool isSpecified) : AttributeBytesSingleValue(value, isSpecified)
    {
    }

    CVString GetDumpDisplayString(bool detailed) const override;

protected:
    ByteBuffer GetValueState() const override;
    void WalkBufferToSetValue(unsigned char*& cursor, unsigned int& remaining) override;
};

// Content: one byte, written as 0 or 1.
class Q4UTIL_API AttributeBytesBooleanValue
    : public AttributeBytesSingleValue<AttributeBytesBooleanValue, AttributeBytesValue::ABVTE_BOOLEAN, bool>
{
public:
    AttributeBytesBooleanValue() = default;
    AttributeBytesBooleanValue(const bool& value, bool isSpecified) : AttributeBytesSingleValue(value, isSpecified) {}

    CVString GetDumpDisplayString(bool detailed) const override;

protected:
    ByteBuffer GetValueState() const override;
    void WalkBufferToSetValue(unsigned char*& cursor, unsigned int& remaining) override;
};

// Content: low, then high; 32 bits each.
class Q4UTIL_API AttributeBytesRangeValue
    : public AttributeBytesTwoBounds<AttributeBytesRangeValue, AttributeBytesValue::ABVTE_RANGE, long>
{
public:
    AttributeBytesRangeValue() = default;
    AttributeBytesRangeValue(const long& low, const long& high, bool isSpecified)
        : AttributeBytesTwoBounds(low, high, isSpecified)
    {
    }

    CVString GetDumpDisplayString(bool detailed) const override;

protected:
    ByteBuffer GetValueState() const override;
    void WalkBufferToSetValue(unsigned char*& cursor, unsigned int& remaining) override;
};

// Content: low, then high; each as the content of a dimension value.
class Q4UTIL_API AttributeBytesRangeOfDimensionValue
    : public AttributeBytesTwoBounds<AttributeBytesRangeOfDimensionValue, AttributeBytesValue::ABVTE_RANGEOFDIMENSION,
                                     Dimension>
{
public:
    AttributeBytesRangeOfDimensionValue() = default;
    AttributeBytesRangeOfDimensionValue(const Dimension& low, const Dimension& high, bool isSpecified)
        : AttributeBytesTwoBounds(low, high, isSpecified)
    {
    }

    CVString GetDumpDisplayString(bool detailed) const override;

protected:
    ByteBuffer GetValueState() const override;
    void WalkBufferToSetValue(unsigned char*& cursor, unsigned int& remaining) override;
};

// Content: the nearest whole number of thousandths of a millimetre that fits 32 bits. The unit is not stored, so a
// length is read back in thousandths.
class Q4UTIL_API AttributeBytesDimensionValue
    : public AttributeBytesSingleValue<AttributeBytesDimensionValue, AttributeBytesValue::ABVTE_DIMENSION, Dimension>
{
public:
    AttributeBytesDimensionValue() = default;
    AttributeBytesDimensionValue(const Dimension& value, bool isSpecified)
        : AttributeBytesSingleValue(value, isSpecified)
    {
    }

    CVString GetDumpDisplayString(bool detailed) const override;

protected:
    ByteBuffer GetValueState() const override;
    void WalkBufferToSetValue(unsigned char*& cursor, unsigned int& remaining) override;
};

// Ordered by feed, then by cross-feed; the units count for equality only.
// Content: feed (32 bits) before cross-feed (32 bits), unlike the arguments; then the units (16 bits).
class Q4UTIL_API AttributeBytesResolutionValue
    : public AttributeBytesValueOfType<AttributeBytesResolutionValue, AttributeBytesValue::ABVTE_RESOLUTION>
{
public:
    AttributeBytesResolutionValue() = default;
    AttributeBytesResolutionValue(const long& crossFeed, const long& feed, const short& units, bool isSpecified);

    void GetValue(long& crossFeed, long& feed, short& units) const;
    void SetValue(const long& crossFeed, const long& feed, const short& units);

    bool operator==(const AttributeBytesResolutionValue& other) const;
    bool operator<(const AttributeBytesResolutionValue& other) const;
    CVString GetDumpDisplayString(bool detailed) const override;

protected:
    ByteBuffer GetValueState() const override;
    void WalkBufferToSetValue(unsigned char*& cursor, unsigned int& remaining) override;

private:
    long m_lCrossFeed = 0;
    long m_lFeed = 0;
    short m_sUnits = 0;
};

// Content: counted bytes.
class Q4UTIL_API AttributeBytesDataBlobValue
    : public AttributeBytesSingleValue<AttributeBytesDataBlobValue, AttributeBytesValue::ABVTE_DATABLOB, ByteBuffer>
{
public:
    AttributeBytesDataBlobValue() = default;
    AttributeBytesDataBlobValue(const ByteBuffer& value, bool isSpecified)
        : AttributeBytesSingleValue(value, isSpecified)
    {
    }

    void GetValue(ByteBuffer& out) const { out = m_oValue; }
    CVString GetDumpDisplayString(bool detailed) const override;

protected:
    ByteBuffer GetValueState() const override;
    void WalkBufferToSetValue(unsigned char*& cursor, unsigned int& remaining) override;
};

// A nested list, which stays encoded. What its kind means is up to its users. No list is less than another.
// Content: the kind (1 byte), then the raw list's state as counted bytes.
class Q4UTIL_API AttributeBytesListValue
    : public AttributeBytesValueOfType<AttributeBytesListValue, AttributeBytesValue::ABVTE_LIST>
{
public:
    AttributeBytesListValue() = default;
    AttributeBytesListValue(const unsigned char& kind, const AttributeBytesRawList& list);

    bool IsList() const override { return true; }
    unsigned char GetKindOfList() const { return m_byKind; }
    void SetKindOfList(const unsigned char& kind) { m_byKind = kind; }
    void GetValue(AttributeBytesRawList& out) const { out = m_oList; }
    void SetValue(const AttributeBytesRawList& list) { m_oList = list; }

    bool operator==(const AttributeBytesListValue& other) const;
    bool operator<(const AttributeBytesListValue& other) const;
    CVString GetDumpDisplayString(bool detailed) const override;

protected:
    ByteBuffer GetValueState() const override;
    void WalkBufferToSetValue(unsigned char*& cursor, unsigned int& remaining) override;

private:
    unsigned char m_byKind = 0;
    AttributeBytesRawList m_oList;
};

// A point in time, by default the present.
// Content: 64 bits of seconds since 1970, UTC; the zone is not stored. A stored time outside the years 1970 to 3000
// is read as time 0, not specified.
class Q4UTIL_API AttributeBytesDateTimeValue
    : public AttributeBytesSingleValue<AttributeBytesDateTimeValue, AttributeBytesValue::ABVTE_DATETIME, UtcTime>
{
public:
    AttributeBytesDateTimeValue() = default;
    AttributeBytesDateTimeValue(const UtcTime& value, bool isSpecified) : AttributeBytesSingleValue(value, isSpecified)
    {
    }

    CVString GetDumpDisplayString(bool detailed) const override;

protected:
    ByteBuffer GetValueState() const override;
    void WalkBufferToSetValue(unsigned char*& cursor, unsigned int& remaining) override;
};

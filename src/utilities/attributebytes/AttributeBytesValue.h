#pragma once

#include "utilities/utilitiesdll/foundation/ByteBuffer.h"

#include <memory>

class AttributeBytesListValue;

// The value of a setting. Each type code belongs to one class of AttributeBytesTypedValues.h.
//
//   state   type code (1 byte), 0 when specified and 1 when not (1 byte), content
//
// A value that is not specified still has its content.
class Q4UTIL_API AttributeBytesValue
{
public:
    enum AttributeBytesValueEnum : int
    {
        ABVTE_UNSPECIFIED = 1,
        ABVTE_OPTION,
        ABVTE_INTEGER,
        ABVTE_STRING,
        ABVTE_BOOLEAN,
        ABVTE_RANGE,
        ABVTE_RANGEOFDIMENSION,
        ABVTE_DIMENSION,
        ABVTE_RESOLUTION,
        ABVTE_DATABLOB,
        ABVTE_LIST,
        ABVTE_DATETIME,
    };

    virtual ~AttributeBytesValue();
    virtual AttributeBytesValueEnum GetAttributeBytesValueType() const = 0;
    virtual bool IsList() const;
    virtual std::unique_ptr<AttributeBytesValue> Clone() const = 0;
    // Compares type, content and whether the values are specified.
    virtual bool IsEqual(const AttributeBytesValue& other) const = 0;
    // By type code, then by content; whether the values are specified does not count.
    virtual bool LessThan(const AttributeBytesValue& other) const = 0;
    virtual CVString GetDumpDisplayString(bool detailed) const;
    virtual void Dump(bool detailed) const = 0;

    bool IsSpecified() const { return m_bIsSpecified; }
    void SetIsSpecified(bool isSpecified) { m_bIsSpecified = isSpecified; }

    // Throw ExceptionAttributeValueTypeMismatch for any other value.
    AttributeBytesListValue& GetListValue();
    const AttributeBytesListValue& GetListValue() const;

    // Throw ExceptionInvalidArgument for a text of more than 32767 units.
    ByteBuffer GetTypeAndValueState() const;
    void GetTypeAndValueState(ByteBuffer& out) const;
    // Returns the length. Throws ExceptionNotEnoughBytesForDesiredDataType, having written nothing, when it exceeds
    // the capacity.
    unsigned int GetTypeAndValueState(unsigned char* destination, unsigned int capacity) const;

    // Throws ExceptionUnhandledSyntax for an unknown type code, ExceptionNotEnoughBytesForDesiredDataType for a state
    // that ends early and ExceptionMissingOrBadAttributeBytesFormat for a nested list without its magic number.
    // What was read until then stays read.
    static std::unique_ptr<AttributeBytesValue> WalkBufferToGetTypeAndCreateValue(unsigned char*& cursor,
                                                                                  unsigned int& remaining);

    // The enumerator's name, or "UNKNOWN!".
    static CVString GetDebugDisplayString(AttributeBytesValueEnum type);
    CVString GetTypeDebugDisplayString() const;

protected:
    explicit AttributeBytesValue(bool isSpecified = true) : m_bIsSpecified(isSpecified) {}
    AttributeBytesValue(const AttributeBytesValue&) = default;
    AttributeBytesValue& operator=(const AttributeBytesValue&) = default;

    // The same type code, and both specified or neither.
    bool operator==(const AttributeBytesValue& other) const;
    // Compares the type codes.
    bool operator<(const AttributeBytesValue& other) const;

    // Write and read the content.
    virtual ByteBuffer GetValueState() const = 0;
    virtual void WalkBufferToSetValue(unsigned char*& cursor, unsigned int& remaining) = 0;

private:
    bool m_bIsSpecified;
};

class Q4UTIL_API AttributeBytesValueFactory
{
public:
    // A default-constructed value. Throws ExceptionUnhandledSyntax for a type that has no class.
    std::unique_ptr<AttributeBytesValue> CreateAttributeBytesValue(
        AttributeBytesValue::AttributeBytesValueEnum type) const;
};

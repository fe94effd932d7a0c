#pragma once

#include "utilities/attributebytes/AttributeBytes.h"

// A position in a list. It does not know its list: the caller keeps the two together.
class Q4UTIL_API AttributeBytesListIterator
{
public:
    AttributeBytesListIterator() = default;
    virtual ~AttributeBytesListIterator() = 0;

protected:
    AttributeBytesListIterator(const AttributeBytesListIterator&) = default;
    AttributeBytesListIterator& operator=(const AttributeBytesListIterator&) = default;
};

// An ordered collection of elements.
//
// An iterator of another kind of list throws ExceptionAttributeValueTypeMismatch. Reading or advancing one that is at
// the end throws ExceptionIndexOutOfBounds. An iterator stays where it was whenever something is thrown.
class Q4UTIL_API AttributeBytesList
{
public:
    AttributeBytesList() = default;
    virtual ~AttributeBytesList();

    virtual bool IsEmpty() const = 0;
    virtual bool LengthIsExactlyOne() const = 0;
    virtual std::unique_ptr<AttributeBytesListIterator> GetIterator() const = 0;
    virtual bool IsValid(const AttributeBytesListIterator& iterator) const = 0;
    // A copy of the element at the iterator, which advances.
    virtual AttributeBytes GetNextAttributeBytes(AttributeBytesListIterator& iterator) const = 0;
    // Throws ExceptionInvalidArgument for a null pointer.
    virtual void AddAttributeBytes(const AttributeBytesSharedPtr& element) = 0;
    virtual void AddAttributeBytes(const AttributeBytes& element) = 0;
    virtual void DeleteAllAttributeBytes() = 0;
    virtual void Dump(bool detailed) const = 0;

    // Replaces the elements with the other list's, in its order. After a failure, those before it remain.
    void ImportFromOtherList(const AttributeBytesList& other);

protected:
    AttributeBytesList(const AttributeBytesList&) = default;
    AttributeBytesList& operator=(const AttributeBytesList&) = default;

    virtual AttributeBytesSharedPtr GetNextAttributeBytesSharedPtr(AttributeBytesListIterator& iterator) const = 0;
};

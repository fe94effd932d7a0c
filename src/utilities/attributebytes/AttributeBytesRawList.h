#pragma once

#include "utilities/attributebytes/AttributeBytesList.h"

class AttributeBytesIndexedList;

// Stays usable while its list grows.
class Q4UTIL_API AttributeBytesRawListIterator : public AttributeBytesListIterator
{
protected:
    explicit AttributeBytesRawListIterator(unsigned int offset) : m_uOffset(offset) {}

private:
    friend class AttributeBytesRawList;

    unsigned int m_uOffset;
};

// A list in the form in which it travels: the elements stay encoded, in the order in which they were added and with
// any duplicates. An element is decoded, and so a damaged one found, only when an iterator passes it.
//
//   state   "ABRL", then the elements' states up to the end
class Q4UTIL_API AttributeBytesRawList : public AttributeBytesList
{
public:
    AttributeBytesRawList() = default;
    explicit AttributeBytesRawList(const ByteBuffer& state);

    bool IsEmpty() const override;
    // Decodes the first element.
    bool LengthIsExactlyOne() const override;
    std::unique_ptr<AttributeBytesListIterator> GetIterator() const override;
    bool IsValid(const AttributeBytesListIterator& iterator) const override;
    AttributeBytes GetNextAttributeBytes(AttributeBytesListIterator& iterator) const override;
    // An element that cannot be encoded leaves the list as it was.
    void AddAttributeBytes(const AttributeBytesSharedPtr& element) override;
    void AddAttributeBytes(const AttributeBytes& element) override;
    void DeleteAllAttributeBytes() override;
    void Dump(bool detailed) const override;

    AttributeBytesRawListIterator GetRawListIterator() const;
    bool IsValidRawListIterator(const AttributeBytesRawListIterator& iterator) const;
    AttributeBytesSharedPtr GetNextAttributeBytesFromRawListIterator(AttributeBytesRawListIterator& iterator) const;

    ByteBuffer GetAttributeBytesRawListState() const;
    // Checks only the magic number: ExceptionMissingOrBadAttributeBytesFormat for another one,
    // ExceptionNotEnoughBytesForDesiredDataType for none. A failure changes nothing.
    void ImportAttributeBytesRawListState(const ByteBuffer& state);
    // Replaces the elements with the list's, in the order of their identifiers. A failure changes nothing.
    void ImportFromIndexedList(const AttributeBytesIndexedList& list);

    // Compares the bytes, so the order counts.
    bool operator==(const AttributeBytesRawList& other) const;

protected:
    AttributeBytesSharedPtr GetNextAttributeBytesSharedPtr(AttributeBytesListIterator& iterator) const override;

private:
    static AttributeBytesRawListIterator& GetRawListIteratorFromGenericIterator(AttributeBytesListIterator& iterator);
    static const AttributeBytesRawListIterator& GetRawListIteratorFromGenericIterator(
        const AttributeBytesListIterator& iterator);

    ByteBuffer m_oBytes;
};

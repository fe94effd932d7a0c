#include "utilities/attributebytes/AttributeBytesRawList.h"

#include "utilities/attributebytes/AttributeBytesIndexedList.h"
#include "utilities/attributebytes/internal/States.h"

using namespace attributebytes;

namespace
{

constexpr long klMagic = 0x4C524241; // "ABRL"
constexpr RaiseSite koIteratorSite{L"AttributeBytesRawList::GetRawListIteratorFromGenericIterator"};

} // namespace

AttributeBytesRawList::AttributeBytesRawList(const ByteBuffer& state)
{
    ImportAttributeBytesRawListState(state);
}

bool AttributeBytesRawList::IsEmpty() const
{
    return m_oBytes.empty();
}

bool AttributeBytesRawList::LengthIsExactlyOne() const
{
    if (IsEmpty())
        return false;
    AttributeBytesRawListIterator iterator = GetRawListIterator();
    GetNextAttributeBytesFromRawListIterator(iterator);
    return !IsValidRawListIterator(iterator);
}

std::unique_ptr<AttributeBytesListIterator> AttributeBytesRawList::GetIterator() const
{
    return std::make_unique<AttributeBytesRawListIterator>(GetRawListIterator());
}

bool AttributeBytesRawList::IsValid(const AttributeBytesListIterator& iterator) const
{
    return IsValidRawListIterator(GetRawListIteratorFromGenericIterator(iterator));
}

AttributeBytes AttributeBytesRawList::GetNextAttributeBytes(AttributeBytesListIterator& iterator) const
{
    return *GetNextAttributeBytesSharedPtr(iterator);
}

AttributeBytesSharedPtr AttributeBytesRawList::GetNextAttributeBytesSharedPtr(
    AttributeBytesListIterator& iterator) const
{
    return GetNextAttributeBytesFromRawListIterator(GetRawListIteratorFromGenericIterator(iterator));
}

void AttributeBytesRawList::AddAttributeBytes(const AttributeBytesSharedPtr& element)
{
    if (!element.Get())
        Raise<ExceptionInvalidArgument>(L"AttributeBytesRawList::AddAttributeBytes");
    AddAttributeBytes(*element);
}

void AttributeBytesRawList::AddAttributeBytes(const AttributeBytes& element)
{
    m_oBytes.append(element.GetAttributeBytesState());
}

void AttributeBytesRawList::DeleteAllAttributeBytes()
{
    m_oBytes.clear();
}

void AttributeBytesRawList::Dump(bool) const {}

AttributeBytesRawListIterator AttributeBytesRawList::GetRawListIterator() const
{
    return AttributeBytesRawListIterator(0);
}

bool AttributeBytesRawList::IsValidRawListIterator(const AttributeBytesRawListIterator& iterator) const
{
    return iterator.m_uOffset < m_oBytes.size();
}

AttributeBytesSharedPtr AttributeBytesRawList::GetNextAttributeBytesFromRawListIterator(
    AttributeBytesRawListIterator& iterator) const
{
    if (!IsValidRawListIterator(iterator))
        Raise<ExceptionIndexOutOfBounds>(L"AttributeBytesRawList::GetNextAttributeBytesFromRawListIterator");

    const auto [start, length] = m_oBytes.StartWalk();
    unsigned char* cursor = start + iterator.m_uOffset;
    unsigned int remaining = length - iterator.m_uOffset;
    AttributeBytesSharedPtr element = AttributeBytes::WalkBufferToCreateAttributeBytes(cursor, remaining);
    iterator.m_uOffset = length - remaining;
    return element;
}

ByteBuffer AttributeBytesRawList::GetAttributeBytesRawListState() const
{
    return WithMagic(klMagic, m_oBytes);
}

void AttributeBytesRawList::ImportAttributeBytesRawListState(const ByteBuffer& state)
{
    const auto [body, length] = AfterMagic(klMagic, state, L"AttributeBytesRawList::ImportAttributeBytesRawListState");
    m_oBytes = ByteBuffer(body, length);
}

void AttributeBytesRawList::ImportFromIndexedList(const AttributeBytesIndexedList& list)
{
    AttributeBytesRawList encoded;
    for (auto iterator = list.GetIndexedListIterator(); list.IsValidIndexedListIterator(iterator);
         list.IncrementIndexedListIterator(iterator))
    {
        encoded.AddAttributeBytes(list.GetAttributeBytesRefFromIndexedListIterator(iterator));
    }
    m_oBytes.swap(encoded.m_oBytes);
}

bool AttributeBytesRawList::operator==(const AttributeBytesRawList& other) const
{
    return m_oBytes == other.m_oBytes;
}

AttributeBytesRawListIterator& AttributeBytesRawList::GetRawListIteratorFromGenericIterator(
    AttributeBytesListIterator& iterator)
{
    return CheckedCast<AttributeBytesRawListIterator>(iterator, koIteratorSite);
}

const AttributeBytesRawListIterator& AttributeBytesRawList::GetRawListIteratorFromGenericIterator(
    const AttributeBytesListIterator& iterator)
{
    return CheckedCast<const AttributeBytesRawListIterator>(iterator, koIteratorSite);
}

/*
 * Lets a test write attributes, lists and states as one short expression, and prints an element
 * readably when a check fails. The list builders go through ListOf, which adds the elements in the
 * order written, while ElementsOf and StateOf turn a list back into something that can be
 * compared.
 */
#pragma once

#include "support/Test.h"
#include "utilities/attributebytes/AttributeBytesIndexedList.h"
#include "utilities/attributebytes/AttributeBytesTypedValues.h"
#include "utilities/debuggingandexceptions/Exceptions.h"

#include <initializer_list>

// Short ways to write settings down.

using Feature = AttributeBytesFeatureId;
using Item = AttributeBytesListOfValuesItemId;

inline void PrintTo(const AttributeBytes& element, std::ostream* out)
{
    *out << element.GetDumpDisplayString(true);
}

inline AttributeBytesIntegerValue Integer(long value, bool isSpecified = true)
{
    return {value, isSpecified};
}

inline AttributeBytesOptionValue Option(const AttributeBytesId& choice, bool isSpecified = true)
{
    return {choice, isSpecified};
}

inline Dimension Millimetres(double length)
{
    return {length, Dimension::DUE_MMS};
}

inline UtcTime TimeAt(long long seconds)
{
    UtcTime time;
    time.SetWithTime64(seconds);
    return time;
}

template <class List>
List ListOf(std::initializer_list<AttributeBytes> elements)
{
    List list;
    for (const AttributeBytes& element : elements)
        list.AddAttributeBytes(element);
    return list;
}

// Fixes the list type, so that a braced list of elements can be passed without naming the type
// again.
inline constexpr auto Raw = ListOf<AttributeBytesRawList>;
inline constexpr auto Indexed = ListOf<AttributeBytesIndexedList>;

inline AttributeBytesListValue Collection(std::initializer_list<AttributeBytes> elements)
{
    return {0, Raw(elements)};
}

inline std::vector<AttributeBytes> ElementsOf(const AttributeBytesList& list)
{
    std::vector<AttributeBytes> elements;
    // Validity is checked before each step, so an empty list gives an empty vector.
    for (const auto iterator = list.GetIterator(); list.IsValid(*iterator);)
        elements.push_back(list.GetNextAttributeBytes(*iterator));
    return elements;
}

inline ByteBuffer StateOf(const AttributeBytesIndexedList& list)
{
    // Filled beforehand, so a state that was appended instead of replacing the contents would
    // show.
    ByteBuffer state = Bytes("to be replaced");
    list.GetAttributeBytesIndexedListState(state);
    return state;
}

#include "utilities/attributebytes/AttributeBytesList.h"

AttributeBytesListIterator::~AttributeBytesListIterator() = default;

AttributeBytesList::~AttributeBytesList() = default;

void AttributeBytesList::ImportFromOtherList(const AttributeBytesList& other)
{
    if (this == &other)
        return;
    DeleteAllAttributeBytes();
    for (const auto iterator = other.GetIterator(); other.IsValid(*iterator);)
        AddAttributeBytes(other.GetNextAttributeBytesSharedPtr(*iterator));
}

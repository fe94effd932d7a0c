#include "utilities/attributebytes/AttributeBytesNameSpaces.h"

#include "utilities/attributebytes/AttributeBytesTypedValues.h"
#include "utilities/attributebytes/internal/States.h"

using namespace attributebytes;

namespace
{

constexpr long klMagic = 0x534E4241; // "ABNS"
constexpr unsigned char kbyKindOfNameSpaceList = 0;

} // namespace

AttributeBytesNameSpaces::AttributeBytesNameSpaces(const ByteBuffer& state, DriverVersion* version)
{
    const DriverVersion writer = ImportAttributeBytesNameSpacesState(state);
    if (version)
        *version = writer;
}

bool AttributeBytesNameSpaces::IsEmpty() const
{
    return m_oNameSpaces.IsEmpty();
}

unsigned int AttributeBytesNameSpaces::GetNumberOfNameSpaces() const
{
    return m_oNameSpaces.GetNumberOfAttributeBytes();
}

bool AttributeBytesNameSpaces::Exists(const AttributeBytesNameSpacesId& id) const
{
    return m_oNameSpaces.GetAttributeBytesPtr(id) != nullptr;
}

void AttributeBytesNameSpaces::GetNameSpaceAttributes(const AttributeBytesNameSpacesId& id,
                                                      AttributeBytesRawList& out) const
{
    GetAttributeBytesRawList(m_oNameSpaces.GetAttributeBytesRef(id), out);
}

void AttributeBytesNameSpaces::GetNameSpaceByIndex(unsigned int index, AttributeBytesRawList& out) const
{
    if (index >= GetNumberOfNameSpaces())
        Raise<ExceptionIndexOutOfBounds>(L"AttributeBytesNameSpaces::GetNameSpaceByIndex");

    auto iterator = m_oNameSpaces.GetIndexedListIterator();
    for (unsigned int passed = 0; passed < index; ++passed)
        m_oNameSpaces.IncrementIndexedListIterator(iterator);
    GetAttributeBytesRawList(m_oNameSpaces.GetAttributeBytesRefFromIndexedListIterator(iterator), out);
}

void AttributeBytesNameSpaces::SetNameSpaceAttributes(const AttributeBytesNameSpacesId& id,
                                                      const AttributeBytesRawList& list)
{
    m_oNameSpaces.SetAttributeBytes(id, AttributeBytesListValue(kbyKindOfNameSpaceList, list));
}

void AttributeBytesNameSpaces::DeleteNameSpaceAttributes(const AttributeBytesNameSpacesId& id)
{
    m_oNameSpaces.DeleteAttributesBytes(id);
}

void AttributeBytesNameSpaces::GetAttributeBytesNameSpacesState(ByteBuffer& out) const
{
    ByteBuffer table;
    m_oNameSpaces.GetAttributeBytesIndexedListState(table);
    out = WithMagic(klMagic, gkoCurrentBuildDriverVersion.GetVersionAsByteBuffer().append(table));
}

DriverVersion AttributeBytesNameSpaces::ImportAttributeBytesNameSpacesState(const ByteBuffer& state)
{
    auto [cursor, remaining] =
        AfterMagic(klMagic, state, L"AttributeBytesNameSpaces::ImportAttributeBytesNameSpacesState");
    const DriverVersion writer = DriverVersion::WalkBufferToGetDriverVersion(cursor, remaining);
    m_oNameSpaces.ImportAttributeBytesIndexedListState(ByteBuffer(cursor, remaining));
    return writer;
}

void AttributeBytesNameSpaces::Dump(bool) const {}

void AttributeBytesNameSpaces::GetAttributeBytesRawList(const AttributeBytes& element, AttributeBytesRawList& out)
{
    element.GetAttributeBytesValue().GetListValue().GetValue(out);
}

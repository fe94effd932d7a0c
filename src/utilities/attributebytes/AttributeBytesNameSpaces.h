#pragma once

#include "utilities/attributebytes/AttributeBytesIndexedList.h"
#include "utilities/utilitiesdll/foundation/DriverVersion.h"

// Raw lists of settings, each under the number of its name space. Copies share elements as indexed lists do.
//
//   state   "ABNS", the writer's driver version (8 bytes), then the state of an indexed list with one list value for
//           each name space
class Q4UTIL_API AttributeBytesNameSpaces
{
public:
    AttributeBytesNameSpaces() = default;
    explicit AttributeBytesNameSpaces(const ByteBuffer& state, DriverVersion* version = nullptr);

    bool IsEmpty() const;
    unsigned int GetNumberOfNameSpaces() const;
    bool Exists(const AttributeBytesNameSpacesId& id) const;

    // The two getters throw ExceptionAttributeValueTypeMismatch where an imported table holds something that is not
    // a list. The first throws ExceptionFeatureNotFound for an absent name space; the second counts from 0, in the
    // order of the numbers, and throws ExceptionIndexOutOfBounds.
    void GetNameSpaceAttributes(const AttributeBytesNameSpacesId& id, AttributeBytesRawList& out) const;
    void GetNameSpaceByIndex(unsigned int index, AttributeBytesRawList& out) const;
    // Adds or replaces.
    void SetNameSpaceAttributes(const AttributeBytesNameSpacesId& id, const AttributeBytesRawList& list);
    void DeleteNameSpaceAttributes(const AttributeBytesNameSpacesId& id);

    // Always with the version of this build, whichever was read.
    void GetAttributeBytesNameSpacesState(ByteBuffer& out) const;
    // Returns the writer's version. Fails as the import of an indexed list does.
    DriverVersion ImportAttributeBytesNameSpacesState(const ByteBuffer& state);

    void Dump(bool detailed) const;

private:
    static void GetAttributeBytesRawList(const AttributeBytes& element, AttributeBytesRawList& out);

    AttributeBytesIndexedList m_oNameSpaces;
};

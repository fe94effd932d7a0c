#pragma once

#include "utilities/attributebytes/AttributeBytesNameSpaces.h"

// The versioned, compressed container in which a table of name spaces is stored and exchanged.
//
//   blob   header size 16 (4 bytes), format 0x20070001 (4 bytes), the writer's driver version (8 bytes), then the
//          state of a CabCompressedBuffer that holds the table's state
//
// The object holds the blob, and parses it only when it is read, so one that is just passed along is never
// decompressed. An operation that fails changes nothing. The object, its copies and the tables taken from it are used
// by one thread at a time.
class Q4UTIL_API PersistentAttributes
{
public:
    struct PersistentAttributesHeaderType
    {
        unsigned int m_uHeaderSize = 0;
        unsigned int m_uFormatVersion = 0;
        DriverVersion m_oDriverVersion;
    };

    static const AttributeBytesNameSpacesId skoDataModelDocPropNameSpace;
    static const AttributeBytesNameSpacesId skoDataModelDevicePropNameSpace;
    static const AttributeBytesNameSpacesId skoMsDeviceCapabilitiesNameSpace;
    static const AttributeBytesNameSpacesId& GetDataModelDocPropNameSpaceId();
    static const AttributeBytesNameSpacesId& GetDataModelDevicePropNameSpaceId();
    static const AttributeBytesNameSpacesId& GetMsDeviceCapabilitiesNameSpaceId();

    // Holds an empty table.
    PersistentAttributes();
    explicit PersistentAttributes(const AttributeBytesNameSpaces& nameSpaces);
    // Imports the blob, or throws.
    explicit PersistentAttributes(const ByteBuffer& blob, bool storeOnly = false, DriverVersion* version = nullptr);
    PersistentAttributes(const PersistentAttributes& other);
    PersistentAttributes& operator=(const PersistentAttributes& other);
    ~PersistentAttributes();

    // Version receives the writer's. With storeOnly, only the header is checked, and other damage shows at every read.
    // A bad header or size throws ExceptionMissingOrBadPersistentAttributesFormat. Without rethrow, that and a failure
    // to decompress answer false; a damaged table throws all the same.
    bool ImportPersistentAttributesState(const ByteBuffer& blob, DriverVersion& version, bool storeOnly = false,
                                         bool rethrow = true);
    // Writes a new blob, with the version of this build.
    void SetAttributeBytesNameSpaces(const AttributeBytesNameSpaces& nameSpaces);

    ByteBuffer GetPersistentAttributesState() const;
    unsigned int GetPersistentAttributesStateSize() const;

    // A copy: changes take effect when it is set again.
    AttributeBytesNameSpaces GetAttributeBytesNameSpaces() const;
    // An absent name space gives an empty list.
    void GetAttributeBytesListForNameSpace(const AttributeBytesNameSpacesId& id, AttributeBytesRawList& out) const;

    // With detailed, parses the blob and throws what reading it would.
    static void DumpStateData(const ByteBuffer& blob, bool detailed);
    void Dump(bool detailed) const;

private:
    using Header = PersistentAttributesHeaderType;

    static void InitializeHeaderStructure(Header& header);
    static bool IsCurrentVersionHeader(const Header& header);
    static ByteBuffer UpgradeOldStateDataVersionIfNecessary(const ByteBuffer& blob);
    static void GetMajorComponentsFromStateDataBuffer(const ByteBuffer& blob, Header& header, ByteBuffer& compressed);
    static void GetComponentsFromCompressedDataBuffer(const ByteBuffer& compressed, ByteBuffer& state);
    static void GetComponentsFromStateDataBuffer(const ByteBuffer& blob, Header& header, ByteBuffer& state);
    static void CreateStateDataFromComponents(const Header& header, const ByteBuffer& state, ByteBuffer& blob);
    void GetStateData(Header& header, ByteBuffer& state) const;
    void SetStateData(const Header& header, const ByteBuffer& state);
    void DoDefaultConstruction();
    void ValidateCompressedData(const ByteBuffer& compressed) const;
    void Import(const ByteBuffer& blob, DriverVersion& version, bool storeOnly);
    void WriteBlob(const AttributeBytesNameSpaces& nameSpaces);
    const AttributeBytesNameSpaces& ParsedNameSpaces() const;

    ByteBuffer m_oBlob;
    // Null, or exactly what the blob holds.
    mutable std::unique_ptr<AttributeBytesNameSpaces> m_poNameSpaces;
};

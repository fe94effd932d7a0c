#include "utilities/attributebytes/PersistentAttributes.h"

#include "utilities/compression/CabCompressedBuffer.h"
#include "utilities/debuggingandexceptions/internal/Raise.h"

namespace
{

constexpr unsigned int kuHeaderSize = 16;
constexpr unsigned int kuFormatVersion = 0x20070001;

template <class... Kinds>
bool IsOneOf(const VorlaException& exception)
{
    return (dynamic_cast<const Kinds*>(&exception) || ...);
}

// A failure of the container, as opposed to one of the table inside it.
bool IsContainerFailure(const VorlaException& exception)
{
    return IsOneOf<ExceptionMissingOrBadPersistentAttributesFormat, ExceptionMissingOrBadCompressedBufferFooter,
                   ExceptionCompression, ExceptionIncompatibleCompressionFormat, ExceptionFileOperationCompression,
                   ExceptionCabinetLibraryConstructionFailure>(exception);
}

std::unique_ptr<AttributeBytesNameSpaces> CopyOf(const AttributeBytesNameSpaces* nameSpaces)
{
    return nameSpaces ? std::make_unique<AttributeBytesNameSpaces>(*nameSpaces) : nullptr;
}

} // namespace

const AttributeBytesNameSpacesId PersistentAttributes::skoDataModelDocPropNameSpace(1);
const AttributeBytesNameSpacesId PersistentAttributes::skoDataModelDevicePropNameSpace(2);
const AttributeBytesNameSpacesId PersistentAttributes::skoMsDeviceCapabilitiesNameSpace(3);

const AttributeBytesNameSpacesId& PersistentAttributes::GetDataModelDocPropNameSpaceId()
{
    return skoDataModelDocPropNameSpace;
}

const AttributeBytesNameSpacesId& PersistentAttributes::GetDataModelDevicePropNameSpaceId()
{
    return skoDataModelDevicePropNameSpace;
}

const AttributeBytesNameSpacesId& PersistentAttributes::GetMsDeviceCapabilitiesNameSpaceId()
{
    return skoMsDeviceCapabilitiesNameSpace;
}

PersistentAttributes::PersistentAttributes()
{
    DoDefaultConstruction();
}

PersistentAttributes::PersistentAttributes(const AttributeBytesNameSpaces& nameSpaces)
{
    SetAttributeBytesNameSpaces(nameSpaces);
}

PersistentAttributes::PersistentAttributes(const ByteBuffer& blob, bool storeOnly, DriverVersion* version)
{
    DriverVersion writer;
    Import(blob, writer, storeOnly);
    if (version)
        *version = writer;
}

PersistentAttributes::PersistentAttributes(const PersistentAttributes& other)
    : m_oBlob(other.m_oBlob), m_poNameSpaces(CopyOf(other.m_poNameSpaces.get()))
{
}

PersistentAttributes& PersistentAttributes::operator=(const PersistentAttributes& other)
{
    if (this != &other)
    {
        PersistentAttributes copy(other);
        m_oBlob.swap(copy.m_oBlob);
        m_poNameSpaces.swap(copy.m_poNameSpaces);
    }
    return *this;
}

PersistentAttributes::~PersistentAttributes() = default;

bool PersistentAttributes::ImportPersistentAttributesState(const ByteBuffer& blob, DriverVersion& version,
                                                           bool storeOnly, bool rethrow)
{
    try
    {
        Import(blob, version, storeOnly);
        return true;
    }
    catch (const VorlaException& exception)
    {
        if (rethrow || !IsContainerFailure(exception))
            throw;
        return false;
    }
}

void PersistentAttributes::SetAttributeBytesNameSpaces(const AttributeBytesNameSpaces& nameSpaces)
{
    auto copy = CopyOf(&nameSpaces);
    WriteBlob(nameSpaces);
    m_poNameSpaces = std::move(copy);
}

ByteBuffer PersistentAttributes::GetPersistentAttributesState() const
{
    return m_oBlob;
}

unsigned int PersistentAttributes::GetPersistentAttributesStateSize() const
{
    return static_cast<unsigned int>(m_oBlob.size());
}

AttributeBytesNameSpaces PersistentAttributes::GetAttributeBytesNameSpaces() const
{
    return ParsedNameSpaces();
}

void PersistentAttributes::GetAttributeBytesListForNameSpace(const AttributeBytesNameSpacesId& id,
                                                             AttributeBytesRawList& out) const
{
    const AttributeBytesNameSpaces& nameSpaces = ParsedNameSpaces();
    if (nameSpaces.Exists(id))
        nameSpaces.GetNameSpaceAttributes(id, out);
    else
        out.DeleteAllAttributeBytes();
}

void PersistentAttributes::DumpStateData(const ByteBuffer& blob, bool detailed)
{
    if (detailed)
        PersistentAttributes(blob, true).ParsedNameSpaces();
}

void PersistentAttributes::Dump(bool) const {}

void PersistentAttributes::InitializeHeaderStructure(Header& header)
{
    header = {kuHeaderSize, kuFormatVersion, gkoCurrentBuildDriverVersion};
}

bool PersistentAttributes::IsCurrentVersionHeader(const Header& header)
{
    return header.m_uHeaderSize == kuHeaderSize && header.m_uFormatVersion == kuFormatVersion;
}

// There has only ever been one format.
ByteBuffer PersistentAttributes::UpgradeOldStateDataVersionIfNecessary(const ByteBuffer& blob)
{
    return blob;
}

void PersistentAttributes::GetMajorComponentsFromStateDataBuffer(const ByteBuffer& blob, Header& header,
                                                                 ByteBuffer& compressed)
{
    if (blob.size() < kuHeaderSize)
        Raise<ExceptionMissingOrBadPersistentAttributesFormat>(
            L"PersistentAttributes::GetMajorComponentsFromStateDataBuffer");

    auto [cursor, remaining] = blob.StartWalk();
    header.m_uHeaderSize = ByteBuffer::WalkBufferToGetInt(cursor, remaining);
    header.m_uFormatVersion = ByteBuffer::WalkBufferToGetInt(cursor, remaining);
    header.m_oDriverVersion = DriverVersion::WalkBufferToGetDriverVersion(cursor, remaining);
    compressed.setWithLpbyte(cursor, remaining);
}

void PersistentAttributes::GetComponentsFromCompressedDataBuffer(const ByteBuffer& compressed, ByteBuffer& state)
{
    if (!CabCompressedBuffer::CreateWithBufferState(compressed)->GetOriginalDataOfRecordedSize(state))
        Raise<ExceptionMissingOrBadPersistentAttributesFormat>(
            L"PersistentAttributes::GetComponentsFromCompressedDataBuffer");
}

void PersistentAttributes::GetComponentsFromStateDataBuffer(const ByteBuffer& blob, Header& header, ByteBuffer& state)
{
    ByteBuffer compressed;
    GetMajorComponentsFromStateDataBuffer(blob, header, compressed);
    GetComponentsFromCompressedDataBuffer(compressed, state);
}

void PersistentAttributes::CreateStateDataFromComponents(const Header& header, const ByteBuffer& state,
                                                         ByteBuffer& blob)
{
    CabCompressedBuffer compressed;
    compressed.Store(state);
    blob = ByteBuffer::createFromIntValue(static_cast<int>(header.m_uHeaderSize))
               .append(ByteBuffer::createFromIntValue(static_cast<int>(header.m_uFormatVersion)))
               .append(header.m_oDriverVersion.GetVersionAsByteBuffer())
               .append(compressed.GetCompressedBufferState());
}

void PersistentAttributes::GetStateData(Header& header, ByteBuffer& state) const
{
    GetComponentsFromStateDataBuffer(m_oBlob, header, state);
}

void PersistentAttributes::SetStateData(const Header& header, const ByteBuffer& state)
{
    ByteBuffer blob;
    CreateStateDataFromComponents(header, state, blob);
    m_oBlob.swap(blob);
    m_poNameSpaces.reset();
}

void PersistentAttributes::DoDefaultConstruction()
{
    WriteBlob({});
}

void PersistentAttributes::ValidateCompressedData(const ByteBuffer& compressed) const
{
    ByteBuffer discarded;
    GetComponentsFromCompressedDataBuffer(compressed, discarded);
}

void PersistentAttributes::Import(const ByteBuffer& blob, DriverVersion& version, bool storeOnly)
{
    ByteBuffer current = UpgradeOldStateDataVersionIfNecessary(blob);
    Header header;
    ByteBuffer compressed;
    GetMajorComponentsFromStateDataBuffer(current, header, compressed);
    if (!IsCurrentVersionHeader(header))
        Raise<ExceptionMissingOrBadPersistentAttributesFormat>(
            L"PersistentAttributes::ImportPersistentAttributesState");
    version = header.m_oDriverVersion;

    std::unique_ptr<AttributeBytesNameSpaces> nameSpaces;
    if (!storeOnly)
    {
        ByteBuffer state;
        GetComponentsFromCompressedDataBuffer(compressed, state);
        nameSpaces = std::make_unique<AttributeBytesNameSpaces>(state);
    }
    m_oBlob.swap(current);
    m_poNameSpaces = std::move(nameSpaces);
}

void PersistentAttributes::WriteBlob(const AttributeBytesNameSpaces& nameSpaces)
{
    Header header;
    InitializeHeaderStructure(header);
    ByteBuffer state;
    nameSpaces.GetAttributeBytesNameSpacesState(state);
    SetStateData(header, state);
}

const AttributeBytesNameSpaces& PersistentAttributes::ParsedNameSpaces() const
{
    if (!m_poNameSpaces)
    {
        Header header;
        ByteBuffer state;
        GetStateData(header, state);
        m_poNameSpaces = state.empty() ? std::make_unique<AttributeBytesNameSpaces>()
                                       : std::make_unique<AttributeBytesNameSpaces>(state);
    }
    return *m_poNameSpaces;
}

/*
 * Keeps compressed bytes together with a footer that describes them, and leaves compression itself
 * to derived classes through virtual calls. Storing and loading both build the new data in a local
 * buffer and finish in ReplaceState, which moves it in and appends the current footer. Loading
 * first recognises the footer from the end of the state, then has the data converted. Reading back
 * expands m_oState and measures the result against the recorded size.
 */
#include "utilities/compression/CompressedBuffer.h"

#include "utilities/compression/internal/MoreThanRecorded.h"
#include "utilities/debuggingandexceptions/internal/Raise.h"

#include <algorithm>
#include <cstdlib>
#include <cstring>

namespace
{

// The swap relies on a little-endian processor and a four-byte long, as on Windows: 300 is
// 0x0000012C and is appended as 00 00 01 2C.
void AppendBigEndian(ByteBuffer& out, long value)
{
    const unsigned long swapped = _byteswap_ulong(value);
    out.appendLpbyte(reinterpret_cast<const unsigned char*>(&swapped), sizeof(swapped));
}

} // namespace

CompressedBuffer::CompressedBuffer(CompressionFormatEnum format, int parameter)
    : m_nParameter(parameter), m_eFormat(format)
{
    // Even a new object gets a footer, so m_oState holds at least 13 bytes and GetCompressedData
    // has a footer to cut off.
    ReplaceState({}, 0, parameter);
}

CompressedBuffer::CompressedBuffer(const CompressedBuffer& other) = default;

CompressedBuffer& CompressedBuffer::operator=(const CompressedBuffer& other) = default;

CompressedBuffer::~CompressedBuffer() = default;

void CompressedBuffer::Dump() const {}

ByteBuffer CompressedBuffer::GetCompressedBufferState() const
{
    return m_oState;
}

const unsigned char* CompressedBuffer::GetCompressedBufferStateLpbyte() const
{
    return m_oState.data();
}

unsigned int CompressedBuffer::GetCompressedBufferStateSize() const
{
    return static_cast<unsigned int>(m_oState.size());
}

unsigned long CompressedBuffer::GetCompressedBufferStateDword() const
{
    return GetCompressedBufferStateSize();
}

unsigned int CompressedBuffer::GetOriginalDataSize() const
{
    return m_uUncompressedSize;
}

void CompressedBuffer::GetCompressedData(ByteBuffer& out) const
{
    out.assign(m_oState.begin(), m_oState.end() - GetSizeOfFooterInfo());
}

void CompressedBuffer::GetOriginalData(ByteBuffer& out) const
{
    if (!GetOriginalDataOfAtMostRecordedSize(out))
        Raise<ExceptionCompression>(L"CompressedBuffer::GetOriginalData");
}

bool CompressedBuffer::GetOriginalDataOfRecordedSize(ByteBuffer& out) const
{
    // A recorded size that is negative as a long gives true with an empty out from the call; the
    // comparison turns that into false.
    return GetOriginalDataOfAtMostRecordedSize(out) && out.size() == m_uUncompressedSize;
}

bool CompressedBuffer::GetOriginalDataOfAtMostRecordedSize(ByteBuffer& out) const
{
    out.clear();
    const auto recorded = static_cast<long>(m_uUncompressedSize);
    // Data is expanded also when the footer says 0, or a damaged footer would pass for an empty buffer.
    if (recorded < 0 || m_oState.size() <= GetSizeOfFooterInfo())
        return true;
    try
    {
        UncompressData(m_oState, recorded, out);
    }
    catch (const MoreThanRecorded&)
    {
        return false;
    }
    return out.size() <= m_uUncompressedSize;
}

void CompressedBuffer::Store(const ByteBuffer& data)
{
    Store(data.data(), static_cast<unsigned long>(data.size()));
}

void CompressedBuffer::Store(const unsigned char* data, unsigned long size)
{
    ByteBuffer compressed;
    // Empty input does not reach CompressData, so data may be null then, and the state is the
    // 13-byte footer alone.
    if (size != 0)
        CompressData(data, size, compressed, m_nParameter);
    ReplaceState(std::move(compressed), static_cast<long>(size), m_nParameter);
    Dump();
}

void CompressedBuffer::InitializeWithCompressedBufferState(const ByteBuffer& state)
{
    LoadState(state, true);
}

bool CompressedBuffer::TryToInitializeWithCompressedBufferState(const ByteBuffer& state)
{
    return LoadState(state, false);
}

bool CompressedBuffer::LoadState(const ByteBuffer& state, bool raise)
{
    long uncompressedSize = 0;
    int parameter = knNoParameter;
    CompressionFormatEnum format = CFE_ZLIB;
    unsigned int footerSize = 0;
    if (!GetFooterInfo(state, uncompressedSize, parameter, format, footerSize, raise))
        return false;

    ByteBuffer data;
    data.reserve(state.size());
    data.assign(state.begin(), state.end() - footerSize);
    if (!ConvertCompressedDataToNativeFormat(format, parameter, uncompressedSize, data, raise))
        return false;
    // The loaded parameter becomes the object's own, so later calls of Store compress with it; a
    // COMP state sets it to knNoParameter. m_eFormat stays, since the data has been converted to
    // it.
    ReplaceState(std::move(data), uncompressedSize, parameter);
    return true;
}

// Changes nothing when memory runs out.
void CompressedBuffer::ReplaceState(ByteBuffer compressed, long uncompressedSize, int parameter)
{
    // Room for the footer is taken before any member changes, so running out of memory here cannot
    // leave a state with half a footer.
    compressed.reserve(compressed.size() + GetSizeOfFooterInfo());
    m_oState = std::move(compressed);
    m_uUncompressedSize = uncompressedSize;
    m_nParameter = parameter;
    AddFooterInfo(uncompressedSize, parameter, m_eFormat);
}

void CompressedBuffer::AddFooterInfo(long uncompressedSize, int parameter, CompressionFormatEnum format)
{
    m_oState.appendByte(format);
    AppendBigEndian(m_oState, parameter);
    AppendBigEndian(m_oState, uncompressedSize);
    m_oState.insert(m_oState.end(), std::begin(m_skrchSignatureBytes), std::end(m_skrchSignatureBytes));
}

bool CompressedBuffer::GetFooterInfo(const ByteBuffer& state, long& uncompressedSize, int& parameter,
                                     CompressionFormatEnum& format, unsigned int& footerSize, bool raise) const
{
    struct Version
    {
        const char* signature;
        unsigned int size;
    };
    static constexpr Version kaoVersions[] = {{m_skrchSignatureBytes, GetSizeOfFooterInfo()},
                                              {m_skrchSignatureBytes40, GetSizeOf40FooterInfo()},
                                              {m_skrchSignatureBytes37, GetSizeOf37FooterInfo()}};

    const unsigned char* const end = state.data() + state.size();
    // The size test comes first because memcmp would otherwise read before the start of a short
    // state. The signatures differ in their last byte, so at most one entry matches.
    const Version* const version = std::ranges::find_if(kaoVersions, [&](const Version& candidate) {
        return state.size() >= candidate.size &&
               std::memcmp(end - sizeof(Signature), candidate.signature, sizeof(Signature)) == 0;
    });
    if (version == std::end(kaoVersions))
    {
        if (raise)
            Raise<ExceptionMissingOrBadCompressedBufferFooter>(L"CompressedBuffer::GetFooterInfo");
        return false;
    }

    // Each version put one more field in front of the footer before it.
    footerSize = version->size;
    // Fields are located backwards from the end: the size ends 4 bytes before it, the parameter 8
    // bytes before it, and the format is the 13th byte from it. A 12-byte footer has no format
    // byte, and an 8-byte one has no parameter either.
    uncompressedSize = BigEndianBefore(end - sizeof(Signature));
    parameter = footerSize > GetSizeOf37FooterInfo() ? BigEndianBefore(end - GetSizeOf37FooterInfo()) : knNoParameter;
    format = footerSize > GetSizeOf40FooterInfo() ? CompressionFormatEnum{*(end - footerSize)} : CFE_ZLIB;
    return true;
}

long CompressedBuffer::BigEndianBefore(const unsigned char* end)
{
    unsigned long value = 0;
    // The address may have any alignment, so the bytes are copied out instead of read through a
    // long pointer.
    std::memcpy(&value, end - sizeof(value), sizeof(value));
    return static_cast<long>(_byteswap_ulong(value));
}

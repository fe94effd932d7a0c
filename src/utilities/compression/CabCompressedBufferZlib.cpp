// Loading the zlib states of earlier releases. The stream is restored by zlib itself, which checks its header, its
// deflate data and its Adler-32 and keeps to its buffers whatever the data says, and the plain bytes are compressed
// again into a cabinet. The system's decompressor is never shown a stream that nothing has vouched for.

#include "utilities/compression/CabCompressedBuffer.h"

#include "utilities/debuggingandexceptions/internal/CatchAndReport.h"
#include "utilities/utilitiesdll/foundation/VorlaUtilities.h"

#include <optional>
#include <zlib.h>

namespace
{

constexpr wchar_t kszConvert[] = L"CabCompressedBuffer::ConvertCompressedDataToNativeFormat";
constexpr wchar_t kszConversionFailed[] =
    L"Exception thrown while trying to convert the ZLIB data into CAB format. Original data size was %ld bytes. Note "
    L"that original Zlib data > 32K (%ld) bytes will always fail when trying to use CabCompressedBuffer.";

constexpr long klLargestConvertibleSize = 0x7FFF;

// The plain bytes of a whole zlib stream that expands to exactly that size; none for anything else.
std::optional<ByteBuffer> Inflate(const ByteBuffer& stream, long size)
{
    z_stream state{};
    if (inflateInit(&state) != Z_OK)
        return std::nullopt;
    // One byte more than the size shows a stream that goes on.
    ByteBuffer plain;
    plain.resize(static_cast<size_t>(size) + 1);
    state.next_in = const_cast<Bytef*>(stream.data());
    state.avail_in = static_cast<uInt>(stream.size());
    state.next_out = plain.data();
    state.avail_out = static_cast<uInt>(plain.size());
    const int status = inflate(&state, Z_FINISH);
    const bool whole = status == Z_STREAM_END && state.avail_in == 0 && state.total_out == static_cast<uLong>(size);
    inflateEnd(&state);
    if (!whole)
        return std::nullopt;
    plain.resize(static_cast<size_t>(size));
    return plain;
}

} // namespace

bool CabCompressedBuffer::ConvertCompressedDataToNativeFormat(CompressionFormatEnum format, int parameter,
                                                              long uncompressedSize, ByteBuffer& data, bool raise) const
{
    if (format == CFE_CABINET)
        return true;

    if (format == CFE_ZLIB && uncompressedSize >= 0 && uncompressedSize <= klLargestConvertibleSize)
    {
        try
        {
            ConvertZlibData(parameter, uncompressedSize, data);
            return true;
        }
        catch (...)
        {
            if (raise)
                ReportCurrentException(
                    kszConvert, true,
                    VorlaUtilities::SafeFormatString(kszConversionFailed, uncompressedSize, klLargestConvertibleSize));
        }
    }
    if (raise)
        Raise<ExceptionIncompatibleCompressionFormat>(kszConvert);
    return false;
}

void CabCompressedBuffer::ConvertZlibData(int parameter, long uncompressedSize, ByteBuffer& data) const
{
    // An empty buffer is stored without a stream.
    if (uncompressedSize == 0 && data.empty())
        return;
    std::optional<ByteBuffer> plain = Inflate(data, uncompressedSize);
    if (!plain)
        Raise<ExceptionCompression>(kszConvert);

    data.clear();
    if (!plain->empty())
        CompressBuffer(plain->data(), static_cast<unsigned long>(plain->size()), data, parameter);
}

// Loading the zlib states of earlier releases. An MSZIP block is deflate data behind two bytes, just as a zlib stream
// is, so the cabinet interface can expand a stream that is small enough for one block.

#include "utilities/compression/CabCompressedBuffer.h"

#include "utilities/compression/internal/CabinetLayout.h"
#include "utilities/debuggingandexceptions/internal/CatchAndReport.h"
#include "utilities/utilitiesdll/foundation/VorlaUtilities.h"

#include <climits>
#include <fci.h>

namespace
{

constexpr wchar_t kszConvert[] = L"CabCompressedBuffer::ConvertCompressedDataToNativeFormat";
constexpr wchar_t kszConversionFailed[] =
    L"Exception thrown while trying to convert the ZLIB data into CAB format. Original data size was %ld bytes. Note "
    L"that original Zlib data > 32K (%ld) bytes will always fail when trying to use CabCompressedBuffer.";

constexpr long klLargestConvertibleSize = 0x7FFF;
constexpr size_t kuZlibHeaderSize = 2;
constexpr size_t kuZlibChecksumSize = 4;
constexpr unsigned char kabyMszipSignature[kuZlibHeaderSize] = {'C', 'K'};
constexpr WORD kwFileDate = 0x226C; // 12 March 1997
constexpr WORD kwFileTime = 0x59BA; // 11:13:52

long Adler32(const ByteBuffer& bytes)
{
    constexpr unsigned long kdwModulus = 65521;
    unsigned long sum = 1;
    unsigned long sumOfSums = 0;
    for (const unsigned char byte : bytes)
    {
        sum = (sum + byte) % kdwModulus;
        sumOfSums = (sumOfSums + sum) % kdwModulus;
    }
    return MAKELONG(sum, sumOfSums);
}

template <class Record>
void Append(ByteBuffer& out, const Record& record)
{
    out.appendLpbyte(reinterpret_cast<const unsigned char*>(&record), sizeof(record));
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
    if (data.size() < kuZlibHeaderSize + kuZlibChecksumSize)
        Raise<ExceptionCompression>(kszConvert);

    ByteBuffer plain;
    if (uncompressedSize != 0)
    {
        ByteBuffer cabinet;
        MakeZlibDataLookLikeCabinetData(data, uncompressedSize, cabinet);
        UncompressBuffer(cabinet, plain);
    }
    // The block has no checksum of its own, and the new cabinet would vouch for whatever came out.
    if (Adler32(plain) != BigEndianBefore(data.data() + data.size()))
        Raise<ExceptionCompression>(kszConvert);

    data.clear();
    if (!plain.empty())
        CompressBuffer(plain.data(), static_cast<unsigned long>(plain.size()), data, parameter);
}

void CabCompressedBuffer::MakeZlibDataLookLikeCabinetData(const ByteBuffer& zlibData, long uncompressedSize,
                                                          ByteBuffer& out) const
{
    using namespace cabinet;
    if (zlibData.size() > USHRT_MAX || uncompressedSize > USHRT_MAX)
        return;

    constexpr unsigned char kbySpare = 0;
    constexpr DWORD kdwFileOffset = sizeof(Header) + sizeof(Folder);
    constexpr DWORD kdwBlockOffset = kdwFileOffset + sizeof(File) + sizeof(kszPlainFileName) + sizeof(kbySpare);
    constexpr DWORD kdwDataOffset = kdwBlockOffset + sizeof(DataBlock);
    const auto packedSize = static_cast<WORD>(zlibData.size());
    const auto plainSize = static_cast<WORD>(uncompressedSize);

    Append(out, Header{.cbCabinet = kdwDataOffset + packedSize, .coffFiles = kdwFileOffset});
    Append(out, Folder{.coffCabStart = kdwBlockOffset, .typeCompress = tcompTYPE_MSZIP});
    Append(out, File{.cbFile = plainSize, .date = kwFileDate, .time = kwFileTime});
    Append(out, kszPlainFileName);
    Append(out, kbySpare);
    Append(out, DataBlock{.cbData = packedSize, .cbUncomp = plainSize});
    Append(out, kabyMszipSignature);
    // The stream's checksum stays behind the deflate data, where no reader looks.
    out.insert(out.end(), zlibData.begin() + kuZlibHeaderSize, zlibData.end());
}

#pragma once

#include "utilities/compression/CompressedBuffer.h"
#include "utilities/utilitiesdll/foundation/CriticalResource.h"

// A compressed buffer whose data is a cabinet with one MSZIP file, made and read in memory. Zlib states of up to
// 32767 plain bytes are converted when they are loaded.
//
// Failures of the cabinet interface, damaged data included, throw ExceptionCompression or
// ExceptionFileOperationCompression. The static operations may be called from any thread; they take turns.
class Q4UTIL_API CabCompressedBuffer : public CompressedBuffer
{
public:
    CabCompressedBuffer();
    CabCompressedBuffer(const CabCompressedBuffer& other);
    CabCompressedBuffer& operator=(const CabCompressedBuffer& other);
    ~CabCompressedBuffer() override;

    std::unique_ptr<CompressedBuffer> Clone() const override;

    // Throws ExceptionMissingOrBadCompressedBufferFooter or ExceptionIncompatibleCompressionFormat. A cabinet is not
    // looked at until its data is asked for.
    static std::unique_ptr<CabCompressedBuffer> CreateWithBufferState(const ByteBuffer& state);
    static std::unique_ptr<CabCompressedBuffer> CreateWithUncompressedData(const ByteBuffer& data,
                                                                           int parameter = knNoParameter);
    static std::unique_ptr<CabCompressedBuffer> CreateWithCompressedData(const ByteBuffer& cabinet);

    // Replaces a sound state with the bytes that it holds. False, with data unchanged, for anything else.
    static bool TryToUncompressStateData(ByteBuffer& data);

    // Between plain bytes and a bare cabinet, without a footer. Out holds exactly the result, or is unchanged after a
    // failure; it may be the input. The parameter is not used.
    static void CompressBuffer(const unsigned char* data, unsigned long size, ByteBuffer& out,
                               int parameter = knNoParameter);
    static void UncompressBuffer(const ByteBuffer& cabinet, ByteBuffer& out);

    using CompressedBuffer::GetCompressedData;

protected:
    void CompressData(const unsigned char* data, unsigned long size, ByteBuffer& out, int parameter) const override;
    // Raises MoreThanRecorded, before expanding anything, for a cabinet that holds more than the size.
    void UncompressData(const ByteBuffer& state, long uncompressedSize, ByteBuffer& out) const override;
    bool ConvertCompressedDataToNativeFormat(CompressionFormatEnum format, int parameter, long uncompressedSize,
                                             ByteBuffer& data, bool raise) const override;

private:
    explicit CabCompressedBuffer(int parameter);
    explicit CabCompressedBuffer(const ByteBuffer& state);
    CabCompressedBuffer(const ByteBuffer& state, bool& ok);

    // False, with out unchanged, for a cabinet that holds more than stopBeyond plain bytes.
    static bool Unpack(const ByteBuffer& cabinet, long stopBeyond, ByteBuffer& out);
    void ConvertZlibData(int parameter, long uncompressedSize, ByteBuffer& data) const;

    // The pseudo-files of every operation have the same names, in one table for the whole process.
    static CriticalResource m_scCabCompressedBufferResource;
};

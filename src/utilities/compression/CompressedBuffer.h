#pragma once

#include "utilities/utilitiesdll/Export.h"
#include "utilities/utilitiesdll/foundation/ByteBuffer.h"

#include <memory>

// A compressed block of bytes that describes itself. Its stored form, the state, is the compressed data followed by
// a footer. The footer's integers are big-endian, unlike everything else: stored states depend on it.
//
//   format (1)   parameter (4)   uncompressed size (4)   "COM5"    written and read
//                parameter (4)   uncompressed size (4)   "COM4"    only read; zlib
//                                uncompressed size (4)   "COMP"    only read; zlib
//
// One object is used by one thread at a time.
class Q4UTIL_API CompressedBuffer
{
public:
    enum CompressionFormatEnum : unsigned char
    {
        CFE_ZLIB = 1,
        CFE_CABINET = 2,
    };

    virtual ~CompressedBuffer();
    virtual std::unique_ptr<CompressedBuffer> Clone() const = 0;
    // A diagnostic hook; does nothing.
    virtual void Dump() const;

    ByteBuffer GetCompressedBufferState() const;
    const unsigned char* GetCompressedBufferStateLpbyte() const;
    unsigned int GetCompressedBufferStateSize() const;
    unsigned long GetCompressedBufferStateDword() const;

    // What the footer says, which a damaged state may not bear out.
    unsigned int GetOriginalDataSize() const;
    // The bytes that the compressed data really holds, which may be fewer than the footer says; none for a size that
    // is negative as a long. Stops with ExceptionCompression once there are more than it says.
    void GetOriginalData(ByteBuffer& out) const;
    // GetOriginalData that returns false, with out meaningless, for any length other than the footer's.
    [[nodiscard]] bool GetOriginalDataOfRecordedSize(ByteBuffer& out) const;

    // Replace what the buffer holds. When compression fails, it keeps what it had.
    void Store(const ByteBuffer& data);
    void Store(const unsigned char* data, unsigned long size);

protected:
    static constexpr int knNoParameter = -1;

    // The parameter travels in the footer; its meaning belongs to the format.
    CompressedBuffer(CompressionFormatEnum format, int parameter);
    CompressedBuffer(const CompressedBuffer& other);
    CompressedBuffer& operator=(const CompressedBuffer& other);

    // The state without its footer.
    void GetCompressedData(ByteBuffer& out) const;

    // Loads a stored state of any age, converted to this object's format and the current footer. Throws
    // ExceptionMissingOrBadCompressedBufferFooter or what the conversion throws.
    void InitializeWithCompressedBufferState(const ByteBuffer& state);
    bool TryToInitializeWithCompressedBufferState(const ByteBuffer& state);

    virtual void CompressData(const unsigned char* data, unsigned long size, ByteBuffer& out, int parameter) const = 0;
    // Fills out, which is empty, from a state with its footer. The size is only the footer's claim: nothing may be
    // allocated on its word, and the work should end as soon as out is longer.
    virtual void UncompressData(const ByteBuffer& state, long uncompressedSize, ByteBuffer& out) const = 0;
    // Turns data of that format into this class's own, in place. A failure throws when asked to, else returns false.
    virtual bool ConvertCompressedDataToNativeFormat(CompressionFormatEnum format, int parameter, long uncompressedSize,
                                                     ByteBuffer& data, bool raise) const = 0;

    // The integer in the four bytes that end at that place, most significant byte first.
    static long BigEndianBefore(const unsigned char* end);

private:
    using Signature = char[4];

    static constexpr Signature m_skrchSignatureBytes = {'C', 'O', 'M', '5'};
    static constexpr Signature m_skrchSignatureBytes40 = {'C', 'O', 'M', '4'};
    static constexpr Signature m_skrchSignatureBytes37 = {'C', 'O', 'M', 'P'};

    static constexpr unsigned int GetSizeOfFooterInfo() { return 13; }
    static constexpr unsigned int GetSizeOf40FooterInfo() { return 12; }
    static constexpr unsigned int GetSizeOf37FooterInfo() { return 8; }

    void AddFooterInfo(long uncompressedSize, int parameter, CompressionFormatEnum format);
    bool GetFooterInfo(const ByteBuffer& state, long& uncompressedSize, int& parameter, CompressionFormatEnum& format,
                       unsigned int& footerSize, bool raise) const;
    bool LoadState(const ByteBuffer& state, bool raise);
    // GetOriginalData that returns false, with out meaningless, for data that holds more than the footer says.
    bool GetOriginalDataOfAtMostRecordedSize(ByteBuffer& out) const;
    void ReplaceState(ByteBuffer compressed, long uncompressedSize, int parameter);

    ByteBuffer m_oState;
    unsigned int m_uUncompressedSize = 0;
    int m_nParameter;
    CompressionFormatEnum m_eFormat;
};

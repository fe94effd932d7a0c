/*
 * Packs bytes into a cabinet in memory and unpacks them again. Both ways wrap the plain bytes and
 * the cabinet in pseudo-files and run a context over them step by step: CompressBuffer adds one
 * file and flushes, Unpack checks the cabinet before it expands it. The virtual CompressData and
 * UncompressData, through which the base class works, lead to the same two routines. The lock is
 * held for a whole run, from before the pseudo-files are made until they are gone.
 */
#include "utilities/compression/CabCompressedBuffer.h"

#include "utilities/compression/CabBufferAsFile.h"
#include "utilities/compression/CabCompressionContext.h"
#include "utilities/compression/CabDecompressionContext.h"
#include "utilities/compression/internal/CabinetLayout.h"
#include "utilities/compression/internal/MoreThanRecorded.h"
#include "utilities/debuggingandexceptions/internal/Raise.h"

#include <algorithm>
#include <climits>

namespace
{

constexpr wchar_t kszCabinetName[] = L"//Compressed-Data//";

// Makes room for the file at once, rather than as the system writes it. The size in the cabinet is trusted only
// because the cabinet has passed its check by then, which saw that its data expands that far, and only up to where
// the unpacking would stop anyway.
class Unpacking : public CabDecompressionContext
{
public:
    Unpacking(CabBufferAsFile& cabinet, CabBufferAsFile& target, ByteBuffer& out, long stopBeyond)
        : CabDecompressionContext(cabinet, target), m_oOut(out), m_lStopBeyond(stopBeyond)
    {
    }

protected:
    INT_PTR DoFdiNotify(FDINOTIFICATIONTYPE type, FDINOTIFICATION* notification) override
    {
        // The clamp turns a negative size into 0 and caps a large one: 5000 with a stop at 1000
        // reserves 1000. Moving the buffer here is harmless, because the target asks for its
        // address again at each write.
        if (type == fdintCOPY_FILE && m_oSecondFile.GetName() == CVString(notification->psz1))
            m_oOut.reserve(static_cast<size_t>(std::clamp(notification->cb, 0L, m_lStopBeyond)));
        return CabDecompressionContext::DoFdiNotify(type, notification);
    }

private:
    ByteBuffer& m_oOut;
    const long m_lStopBeyond;
};

} // namespace

CriticalResource CabCompressedBuffer::m_scCabCompressedBufferResource(L"CabCompressedBuffer");

CabCompressedBuffer::CabCompressedBuffer() : CabCompressedBuffer(knNoParameter) {}

CabCompressedBuffer::CabCompressedBuffer(int parameter) : CompressedBuffer(CFE_CABINET, parameter) {}

CabCompressedBuffer::CabCompressedBuffer(const ByteBuffer& state) : CabCompressedBuffer()
{
    InitializeWithCompressedBufferState(state);
}

CabCompressedBuffer::CabCompressedBuffer(const ByteBuffer& state, bool& ok) : CabCompressedBuffer()
{
    ok = TryToInitializeWithCompressedBufferState(state);
}

CabCompressedBuffer::CabCompressedBuffer(const CabCompressedBuffer& other) = default;

CabCompressedBuffer& CabCompressedBuffer::operator=(const CabCompressedBuffer& other) = default;

CabCompressedBuffer::~CabCompressedBuffer() = default;

std::unique_ptr<CompressedBuffer> CabCompressedBuffer::Clone() const
{
    return std::make_unique<CabCompressedBuffer>(*this);
}

std::unique_ptr<CabCompressedBuffer> CabCompressedBuffer::CreateWithBufferState(const ByteBuffer& state)
{
    return std::unique_ptr<CabCompressedBuffer>(new CabCompressedBuffer(state));
}

std::unique_ptr<CabCompressedBuffer> CabCompressedBuffer::CreateWithUncompressedData(const ByteBuffer& data,
                                                                                     int parameter)
{
    std::unique_ptr<CabCompressedBuffer> buffer(new CabCompressedBuffer(parameter));
    buffer->Store(data);
    return buffer;
}

// The cabinet is unpacked and packed anew instead of being stored as it came, so damage shows here
// and not at the first use.
std::unique_ptr<CabCompressedBuffer> CabCompressedBuffer::CreateWithCompressedData(const ByteBuffer& cabinet)
{
    ByteBuffer plain;
    UncompressBuffer(cabinet, plain);
    return CreateWithUncompressedData(plain);
}

bool CabCompressedBuffer::TryToUncompressStateData(ByteBuffer& data)
{
    bool loaded = false;
    const CabCompressedBuffer buffer(data, loaded);
    try
    {
        ByteBuffer plain;
        // The bytes go into a local buffer, and data is replaced only after everything has
        // succeeded.
        if (!loaded || !buffer.GetOriginalDataOfRecordedSize(plain))
            return false;
        data = std::move(plain);
        return true;
    }
    catch (const std::exception&)
    {
        return false;
    }
}

void CabCompressedBuffer::CompressBuffer(const unsigned char* data, unsigned long size, ByteBuffer& out, int)
{
    // The pseudo-file takes its size as a long. Without this check, 0x80000000 would turn negative
    // in the cast below and count as 0, giving a cabinet with an empty file.
    if (size > LONG_MAX)
        Raise<ExceptionCompression>(L"CabCompressedBuffer::CompressBuffer");

    const OwnedCriticalResource lock(m_scCabCompressedBufferResource);
    // A local result, so that out may own the very bytes that data points to, and stays as it was
    // if a step throws.
    ByteBuffer packed;
    // The source is only read.
    CabBufferAsFile source(cabinet::kszPlainFileName, const_cast<unsigned char*>(data), static_cast<long>(size));
    CabBufferAsFile target(kszCabinetName, packed);
    CabCompressionContext context(source, target);
    // The order matters: the folder can be ended only after the file is in it, and the cabinet is
    // complete only after both flushes. If a step throws, the destructor of the context destroys
    // the handle.
    context.OpenCabinetContext();
    context.AddFile();
    context.FlushFolder();
    context.FlushCabinet();
    context.CloseCabinetContext(true);
    out = std::move(packed);
}

void CabCompressedBuffer::UncompressBuffer(const ByteBuffer& cabinet, ByteBuffer& out)
{
    ByteBuffer plain;
    // With LONG_MAX as the limit the target never refuses a write for excess, as its size cannot
    // exceed that.
    if (!Unpack(cabinet, LONG_MAX, plain))
        Raise<ExceptionCompression>(L"CabCompressedBuffer::UncompressBuffer");
    out = std::move(plain);
}

bool CabCompressedBuffer::Unpack(const ByteBuffer& cabinet, long stopBeyond, ByteBuffer& out)
{
    const OwnedCriticalResource lock(m_scCabCompressedBufferResource);
    // The source is only read.
    CabBufferAsFile source(kszCabinetName, const_cast<ByteBuffer&>(cabinet));
    CabBufferAsFile target(cabinet::kszPlainFileName, out);
    // A second guard beside the check below: should more come out than the check counted, the
    // target lets one write pass the limit and refuses the next.
    target.RefuseWritesOnceLongerThan(stopBeyond);
    Unpacking context(source, target, out, stopBeyond);
    context.OpenCabinetContext();
    // The limit is raised to at least 0 before the conversion, since -1 would become a huge
    // unsigned number and allow everything.
    if (!context.ValidateCabinet(static_cast<unsigned long long>(std::max(stopBeyond, 0L))))
        return false;
    context.DecompressCabinetFile();
    context.CloseCabinetContext(true);
    return true;
}

void CabCompressedBuffer::CompressData(const unsigned char* data, unsigned long size, ByteBuffer& out,
                                       int parameter) const
{
    CompressBuffer(data, size, out, parameter);
}

void CabCompressedBuffer::UncompressData(const ByteBuffer& state, long uncompressedSize, ByteBuffer& out) const
{
    bool whole = false;
    try
    {
        // Writes straight into out, so that its length still tells, after an exception, how far
        // the unpacking got. With 1000 bytes recorded, a failure at 600 is damage and is thrown
        // again; one at 1200 is excess and goes on to MoreThanRecorded.
        whole = Unpack(state, uncompressedSize, out);
    }
    catch (const ExceptionCompression&)
    {
        // The system's decompressor stopped for excess, which the check should have seen first.
        if (std::ssize(out) <= uncompressedSize)
            throw;
    }
    // False both when the check refused the cabinet and when the exception above was held back.
    if (!whole)
        throw MoreThanRecorded();
}

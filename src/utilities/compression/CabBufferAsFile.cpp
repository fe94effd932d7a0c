/*
 * Lets the cabinet interface read and write memory as if it were a file. Each opening gets its own
 * record with a position, kept in the list of the base class, while content and sizes are shared
 * by all handles of the object. Reading, writing and seeking first look up that record and then
 * move its position. Two lengths are kept apart: m_lSize is how far the content reaches and only
 * grows, while m_dwReadableLength is where reading stops.
 */
#include "utilities/compression/CabBufferAsFile.h"

#include "utilities/debuggingandexceptions/internal/Raise.h"

#include <algorithm>
#include <atomic>
#include <cerrno>
#include <cstdio>

namespace
{

// Handles share one table with the C runtime's descriptors, so they stay far above those, and never reach -1.
INT_PTR NewHandle()
{
    // The first handle is 0x40000001. The remainder stays below 0x40000000, so the largest handle
    // is 0x7FFFFFFF, and after 0x40000000 openings the numbers start to repeat.
    constexpr unsigned long kdwFirstHandle = 0x40000000;
    static constinit std::atomic<unsigned long> s_dwOpenings = 0;
    return kdwFirstHandle + ++s_dwOpenings % kdwFirstHandle;
}

} // namespace

// A larger buffer is seen only up to LONG_MAX, as positions must fit a long. The readable length
// is copied from m_lSize, which works because m_lSize is declared before it.
CabBufferAsFile::CabBufferAsFile(const CVString& name, ByteBuffer& buffer)
    : CabAbstractFile(name, nullptr), m_poBuffer(&buffer),
      m_lSize(static_cast<long>(std::min<size_t>(buffer.size(), LONG_MAX))), m_dwReadableLength(m_lSize)
{
}

// A negative size counts as 0, an empty block.
CabBufferAsFile::CabBufferAsFile(const CVString& name, unsigned char* block, long size)
    : CabAbstractFile(name, nullptr), m_pbyBlock(block), m_lSize(std::max(size, 0L)), m_dwReadableLength(m_lSize)
{
}

CabBufferAsFile::CabBufferAsFile(const CVString& name, CVString* sharedErrorText)
    : CabAbstractFile(name, sharedErrorText), m_poBuffer(&m_oOwnBuffer)
{
}

int CabBufferAsFile::ReadCabFile(INT_PTR handle, void* buffer, unsigned int count, int*)
{
    CabOpenBufferAsFileInstance& instance = GetOpenBufferAsFileInstance(handle);
    const unsigned long position = instance.GetPosition();
    // Seeking may have gone beyond the end; 0 bytes then means end of file, and the subtraction
    // below cannot wrap around.
    if (position >= m_dwReadableLength)
        return 0;

    const unsigned long read = std::min<unsigned long>(m_dwReadableLength - position, count);
    std::copy_n(Content() + position, read, static_cast<unsigned char*>(buffer));
    instance.SetPosition(position + read);
    return static_cast<int>(read);
}

int CabBufferAsFile::WriteCabFile(INT_PTR handle, const void* buffer, unsigned int count, int* error)
{
    CabOpenBufferAsFileInstance& instance = GetOpenBufferAsFileInstance(handle);
    const long long end = static_cast<long long>(instance.GetPosition()) + count;
    // The limit is compared with the size before this write. With a limit of 10 and 8 bytes
    // present, a write of 5 passes and makes 13; the next write is refused.
    if (m_lSize > m_lExpectedSize || !GrowTo(end))
    {
        *error = ENOSPC;
        return knFailure;
    }

    // Content() is asked for after GrowTo, since growing can move the buffer.
    std::copy_n(static_cast<const unsigned char*>(buffer), count, Content() + instance.GetPosition());
    // Set even when the write ends inside the content: writing 4 bytes at the start of 100 leaves
    // 4 readable, while SEEK_END still counts from 100.
    m_dwReadableLength = static_cast<unsigned long>(end);
    instance.SetPosition(m_dwReadableLength);
    return static_cast<int>(count);
}

long CabBufferAsFile::SeekCabFile(INT_PTR handle, long offset, int origin, int* error)
{
    CabOpenBufferAsFileInstance& instance = GetOpenBufferAsFileInstance(handle);
    // Indexed by SEEK_SET, SEEK_CUR and SEEK_END, which are 0, 1 and 2. The sum is made in 64 bits
    // so that it cannot overflow before the range check; an unknown origin gives -1 and fails in
    // the same check.
    const long long starts[] = {0, instance.GetPosition(), m_lSize};
    const long long position = origin >= SEEK_SET && origin <= SEEK_END ? starts[origin] + offset : knFailure;
    if (position < 0 || position > LONG_MAX)
    {
        *error = EBADF;
        AddErrorLine(L"CabBufferAsFile::SeekCabFile(0x%p, %ld, 0x%x): illegal seek position results! ", handle, offset,
                     origin);
        return knFailure;
    }
    instance.SetPosition(static_cast<unsigned long>(position));
    return static_cast<long>(position);
}

int CabBufferAsFile::DeleteCabFile(int*)
{
    return 0;
}

std::unique_ptr<CabAbstractFile> CabBufferAsFile::GetTempCabFile(char* name, int size)
{
    // The system does not give out the same identifier twice before a restart, so temporary names
    // do not clash.
    LUID id{};
    ::AllocateLocallyUniqueId(&id);
    const CVString tempName = CVString::FormatString(L"cbaf0x%x0x%x", id.LowPart, id.HighPart);
    if (size > 0 && tempName.GetAsMultiByte(name, size))
        return std::make_unique<CabBufferAsFile>(tempName, GetSharedErrorText());

    AddErrorLine(L"CabBufferAsFile::GetTempCabFile(): Failed to copy the temporary file name ('%s', size=%ld) into "
                 L"the buffer (size=%ld)! %s ",
                 tempName.GetLpcwstr(), tempName.GetLength(), size, LastErrorText().GetLpcwstr());
    return nullptr;
}

INT_PTR CabBufferAsFile::GetOpenInfo(unsigned short* date, unsigned short* time, unsigned short* attributes, int* error)
{
    *date = *time = *attributes = 0;
    return OpenCabFile(0, 0, error);
}

std::unique_ptr<CabAbstractOpenFileInstance> CabBufferAsFile::DoOpenCabFile(int, int, int* error)
{
    // Flags and mode play no part. On failure the record carries -1, which makes OpenCabFile
    // return before anything is listed.
    if (m_poBuffer || m_pbyBlock)
        return std::make_unique<CabOpenBufferAsFileInstance>(NewHandle());

    *error = ENOENT;
    AddErrorLine(L"CabBufferAsFile::DoOpenCabFile(): There's no buffer specified to serve as the pseudo-file (all "
                 L"possible buffer pointers are NULL)! ");
    return std::make_unique<CabOpenBufferAsFileInstance>(knFailure);
}

int CabBufferAsFile::DoCloseCabFile(INT_PTR, int*)
{
    return 0;
}

CabOpenBufferAsFileInstance& CabBufferAsFile::GetOpenBufferAsFileInstance(INT_PTR handle) const
{
    // The cast gives null both for a handle that is not listed and for a record of another kind.
    auto* instance = dynamic_cast<CabOpenBufferAsFileInstance*>(FindOpenFileInstance(handle));
    if (!instance)
        Raise<ExceptionFileOperationCompression>(L"CabBufferAsFile::GetOpenBufferAsFileInstance");
    return *instance;
}

unsigned char* CabBufferAsFile::Content() const
{
    return m_poBuffer ? m_poBuffer->data() : m_pbyBlock;
}

bool CabBufferAsFile::GrowTo(long long size)
{
    // Never shrinks: a size within the present content succeeds as it is, for a block too.
    if (size <= m_lSize)
        return true;
    if (!m_poBuffer || size > LONG_MAX)
        return false;
    try
    {
        m_poBuffer->resize(size);
    }
    catch (const std::bad_alloc&)
    {
        return false;
    }
    m_lSize = static_cast<long>(size);
    return true;
}

/*
 * Finds the global memory behind a stream and gives access to its bytes without a final line
 * break. FindBlock comes first, as its block and size are what the constructor takes; the
 * constructor locks the block and the destructor unlocks it.
 */
#include "utilities/xmlparser/internal/StreamBytes.h"

#include <combaseapi.h>

namespace xml
{

namespace
{

constexpr unsigned char kaucCrLf[] = {'\r', '\n'};
constexpr unsigned char kaucLfCr[] = {'\n', '\r'};

bool EndsWith(const unsigned char* bytes, unsigned long count, const unsigned char (&end)[2])
{
    return count >= 2 && bytes[count - 2] == end[0] && bytes[count - 1] == end[1];
}

} // namespace

std::optional<HGLOBAL> StreamBytes::FindBlock(IStream* stream, ULONG& size)
{
    HGLOBAL block = nullptr;
    STATSTG status = {};
    if (FAILED(::GetHGlobalFromStream(stream, &block)) || FAILED(stream->Stat(&status, STATFLAG_NONAME)))
        return std::nullopt;
    // A stream on global memory stays far below 4 GB.
    size = status.cbSize.LowPart;
    if (status.cbSize.QuadPart == 0 || status.cbSize.HighPart != 0)
        return std::nullopt;
    return block;
}

StreamBytes::StreamBytes(HGLOBAL block, ULONG size)
    : m_hBlock(block), m_pBytes(static_cast<unsigned char*>(::GlobalLock(block))), m_ulCount(size)
{
    // Removes one pair at most: an ending of CR LF CR LF keeps its first CR LF. Content of just
    // one pair leaves a count of 0 with Bytes() still not null.
    if (m_pBytes && (EndsWith(m_pBytes, m_ulCount, kaucCrLf) || EndsWith(m_pBytes, m_ulCount, kaucLfCr)))
        m_ulCount -= 2;
}

StreamBytes::~StreamBytes()
{
    if (m_pBytes)
        ::GlobalUnlock(m_hBlock);
}

} // namespace xml

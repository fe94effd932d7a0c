#pragma once

#include <objidl.h>
#include <optional>

namespace xml
{

// What the service wrote into a memory stream made by CreateStreamOnHGlobal, locked while the object lives. The count
// is the stream's own size, which the memory block may exceed, less a final CR LF or LF CR.
class StreamBytes
{
public:
    StreamBytes(const StreamBytes&) = delete;
    StreamBytes& operator=(const StreamBytes&) = delete;
    ~StreamBytes();

    // Nothing when the stream's block or size cannot be found, or the stream is empty.
    static std::optional<HGLOBAL> FindBlock(IStream* stream, ULONG& size);
    // Null Bytes() when the block cannot be locked.
    StreamBytes(HGLOBAL block, ULONG size);

    unsigned char* Bytes() const { return m_pBytes; }
    unsigned long Count() const { return m_ulCount; }

private:
    HGLOBAL m_hBlock;
    unsigned char* m_pBytes;
    unsigned long m_ulCount;
};

} // namespace xml

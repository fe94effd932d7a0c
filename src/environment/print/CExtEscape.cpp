#include "environment/print/CExtEscape.h"

#include <algorithm>
#include <cstdarg>
#include <cstdio>
#include <cstring>
#include <new>

namespace
{

constexpr DWORD kdwCountBytes = sizeof(WORD);
constexpr DWORD kdwBlockBytes = kdwCountBytes + CExtEscape::kdwBlockPayloadBytes;

} // namespace

CExtEscape::CExtEscape(HDC dc) : m_hDC(dc), m_pBlock(new (std::nothrow) BYTE[kdwBlockBytes]{})
{
    if (m_pBlock)
        m_pWritePosition = m_pBlock.get() + kdwCountBytes;
}

CExtEscape::~CExtEscape()
{
    FlushBuffer();
}

void CExtEscape::SetHDC(HDC dc)
{
    m_hDC = dc;
}

bool CExtEscape::SendBlockToBuffer(unsigned char* data, unsigned int count)
{
    if (!data || !m_hDC || !m_pBlock)
        return false;
    while (count != 0)
    {
        const DWORD taken = std::min<DWORD>(m_dwFreeBytes, count);
        m_pWritePosition = std::copy_n(data, taken, m_pWritePosition);
        data += taken;
        count -= taken;
        m_dwFreeBytes -= taken;
        m_bPending = true;
        if (m_dwFreeBytes == 0)
            FlushBuffer();
    }
    return true;
}

bool CExtEscape::SendString(const char* text)
{
    return text && SendBlockToBuffer(reinterpret_cast<unsigned char*>(const_cast<char*>(text)), std::strlen(text));
}

void CExtEscape::SendFormattedString(char* format, ...)
{
    if (!format)
        return;
    va_list arguments;
    va_start(arguments, format);
    // Measured once: a text that cannot be converted fails at every size.
    const int length = ::_vscprintf(format, arguments);
    va_end(arguments);
    if (length < 0)
        return;

    const std::unique_ptr<char[]> text(new (std::nothrow) char[length + 1]);
    if (!text)
        return;
    va_start(arguments, format);
    const int written = ::_vsnprintf(text.get(), length + 1, format, arguments);
    va_end(arguments);
    if (written == length)
        SendBlockToBuffer(reinterpret_cast<unsigned char*>(text.get()), length);
}

void CExtEscape::FlushBuffer()
{
    if (!m_hDC || !m_pBlock || m_dwFreeBytes == kdwBlockPayloadBytes)
        return;
    const WORD count = static_cast<WORD>(kdwBlockPayloadBytes - m_dwFreeBytes);
    std::memcpy(m_pBlock.get(), &count, sizeof(count));
    // The count travels in the block, so the escape is told of no input size.
    ::Escape(m_hDC, PASSTHROUGH, 0, reinterpret_cast<const char*>(m_pBlock.get()), nullptr);
    m_pWritePosition = m_pBlock.get() + kdwCountBytes;
    m_dwFreeBytes = kdwBlockPayloadBytes;
    m_bPending = false;
}

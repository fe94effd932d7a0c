#pragma once

#include "utilities/utilitiesdll/Export.h"

#include <memory>
#include <windows.h>

// Streams raw bytes to a printer's device context through the PASSTHROUGH escape, in blocks of up to
// kdwBlockPayloadBytes, each sent with its byte count, unsigned 16-bit little-endian, in front.
//
// The device context is not owned. Whether the escapes succeed is not reported. An object belongs to the thread that
// made it.
class Q4UTIL_API CExtEscape
{
public:
    enum : DWORD
    {
        kdwBlockPayloadBytes = 0xFFFD
    };

    explicit CExtEscape(HDC dc);
    CExtEscape(const CExtEscape&) = delete;
    CExtEscape& operator=(const CExtEscape&) = delete;
    // Sends what is pending.
    ~CExtEscape();

    // Nothing pending is sent.
    void SetHDC(HDC dc);
    // Adds bytes to the block, and sends each block that they fill. False for null data and without a device context.
    bool SendBlockToBuffer(unsigned char* data, unsigned int count);
    // The text without its terminator.
    bool SendString(const char* text);
    // An 8-bit printf text; one that cannot be formatted sends nothing.
    void SendFormattedString(char* format, ...);
    // Sends the block if it holds anything.
    void FlushBuffer();

private:
    HDC m_hDC;
    DWORD m_dwFreeBytes = kdwBlockPayloadBytes;
    bool m_bPending = false;
    BYTE* m_pWritePosition = nullptr;
    std::unique_ptr<BYTE[]> m_pBlock;
};

#pragma once

#include "utilities/utilitiesdll/Export.h"
#include "utilities/utilitiesdll/foundation/ByteBuffer.h"

#include <array>
#include <climits>

// A byte pattern, prepared once for Boyer-Moore-Horspool searches in any number of buffers.
class Q4UTIL_API HorspoolMatch
{
public:
    // Copies the pattern. One that is null or shorter than a byte is never found.
    HorspoolMatch(const char* pattern, int length);

    // The offset of the first occurrence that begins at or after start, or -1.
    int Search(const unsigned char* data, unsigned long length, int start) const;
    int Search(const ByteBuffer& buffer, int start) const;

private:
    void BuildBadCharacterShift();

    ByteBuffer m_oPattern;
    // How far the window may move when it ends in that byte.
    std::array<int, UCHAR_MAX + 1> m_anShifts{};
};

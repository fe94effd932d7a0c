#include "utilities/utilitiesdll/foundation/HorspoolMatch.h"

#include <algorithm>

namespace
{

constexpr int knNotFound = -1;

} // namespace

HorspoolMatch::HorspoolMatch(const char* pattern, int length)
{
    if (pattern && length > 0)
        m_oPattern.assign(pattern, pattern + length);
    BuildBadCharacterShift();
}

void HorspoolMatch::BuildBadCharacterShift()
{
    const int length = static_cast<int>(m_oPattern.size());
    m_anShifts.fill(length);
    for (int index = 0; index < length - 1; ++index)
        m_anShifts[m_oPattern[index]] = length - 1 - index;
}

int HorspoolMatch::Search(const unsigned char* data, unsigned long length, int start) const
{
    if (!data || start < 0 || m_oPattern.empty())
        return knNotFound;

    // An offset beyond INT_MAX could not be reported.
    const long long size = std::ssize(m_oPattern);
    const long long lastWindow = std::min<long long>(length - size, INT_MAX);
    for (long long window = start; window <= lastWindow;)
    {
        const unsigned char last = data[window + size - 1];
        if (last == m_oPattern.back() && std::equal(m_oPattern.begin(), m_oPattern.end(), data + window))
            return static_cast<int>(window);
        window += m_anShifts[last];
    }
    return knNotFound;
}

int HorspoolMatch::Search(const ByteBuffer& buffer, int start) const
{
    return Search(buffer.data(), static_cast<unsigned long>(buffer.size()), start);
}

#pragma once

#include <algorithm>
#include <climits>
#include <cmath>

// The first whole number that 64 signed bits cannot hold.
constexpr double kdBeyondInt64 = 0x1p63;

// The value as a whole count of its last kept decimal: 1.256 to two decimals is 126. A count beyond 64 bits becomes
// the largest one of 32 bits.
inline double RoundToUnits(double value, unsigned int decimals, double threshold)
{
    constexpr double kdFractionSteps = 100000;

    const double scaled = std::abs(value) * std::pow(10.0, decimals);
    if (scaled >= kdBeyondInt64)
        return std::copysign(INT_MAX, value);

    const double units = std::trunc(scaled);
    const double dropped = std::trunc(scaled * kdFractionSteps) - std::trunc(units * kdFractionSteps);
    return std::copysign(dropped > std::trunc(threshold * kdFractionSteps) ? units + 1 : units, value);
}

// Truncates toward zero and stops at the limits; NaN gives 0.
inline int SaturateToInt(double value)
{
    return std::isnan(value) ? 0 : static_cast<int>(std::clamp<double>(value, INT_MIN, INT_MAX));
}

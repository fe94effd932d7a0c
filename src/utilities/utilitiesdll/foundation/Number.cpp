#include "utilities/utilitiesdll/foundation/Number.h"

#include "utilities/utilitiesdll/foundation/internal/Rounding.h"

#include <cmath>

namespace
{

constexpr double kdTolerance = 1e-6;
constexpr double kdTruncationGuard = 1e-7;

} // namespace

double Number::Round(double value, unsigned int decimals, double threshold)
{
    const double magnitude = std::abs(RoundToUnits(value, decimals, threshold)) / std::pow(10.0, decimals);
    return (magnitude + kdTruncationGuard) * (value < 0 ? -1 : 1);
}

bool Number::IsEquivalent(const Number& left, const Number& right, unsigned int decimals, double threshold)
{
    return RoundToUnits(left.m_dValue, decimals, threshold) == RoundToUnits(right.m_dValue, decimals, threshold);
}

double Number::GetDoubleValue(unsigned int decimals, double threshold) const
{
    return Round(m_dValue, decimals, threshold);
}

Number Number::GetValue(unsigned int decimals, double threshold) const
{
    return GetDoubleValue(decimals, threshold);
}

int Number::GetIntValue(double threshold) const
{
    return SaturateToInt(RoundToUnits(m_dValue, 0, threshold));
}

long Number::GetLongValue(double threshold) const
{
    return GetIntValue(threshold);
}

bool Number::operator==(const Number& other) const
{
    return std::abs(m_dValue - other.m_dValue) < kdTolerance;
}

bool Number::operator!=(const Number& other) const
{
    return std::abs(m_dValue - other.m_dValue) > kdTolerance;
}

bool Number::operator<(const Number& other) const
{
    return other > *this;
}

bool Number::operator>(const Number& other) const
{
    return m_dValue - other.m_dValue > kdTolerance;
}

bool Number::operator<=(const Number& other) const
{
    return m_dValue - other.m_dValue < kdTolerance;
}

bool Number::operator>=(const Number& other) const
{
    return other <= *this;
}

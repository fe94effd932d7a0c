/*
 * Converts lengths between units by way of thousandths of a millimetre. The stored value is
 * multiplied by the size of its own unit, then divided by the size of the wanted one, both taken
 * from one table. Rounding and text formatting are left to Number after the conversion.
 */
#include "utilities/utilitiesdll/foundation/Dimension.h"

#include <iterator>

namespace
{

struct Unit
{
    // The size of one such unit, so an inch has 25400.
    double thousandthsOfMM;
    const wchar_t* name;
};

// In the order of Dimension::UnitsEnum.
constexpr Unit kaoUnits[] = {
    {25400, L"[Inches]"},
    {2540, L"[10ths of Inches]"},
    {254, L"[100ths of Inches]"},
    {25.4, L"[1,000ths of Inches]"},
    {2.54, L"[10,000ths of Inches]"},
    {1000, L"[MMs]"},
    {100, L"[10ths of MMs]"},
    {10, L"[100ths of MMs]"},
    {1, L"[1,000ths of MMs]"},
    {25400.0 / 72, L"[Pts]"},
    {2540.0 / 72, L"[10ths of Pts]"},
    {254.0 / 72, L"[100ths of Pts]"},
    {25400.0 / 96, L"[DIUs]"},
    {2540.0 / 96, L"[10ths of DIUs]"},
};
// The enum value is the index into the table, so a new unit needs its row at the matching
// position. This checks the number of rows, not their order.
static_assert(std::size(kaoUnits) == Dimension::DUE_10THS_OF_DIUS + 1);

constexpr unsigned int kuDumpDecimals = 2;

const Unit* FindUnit(Dimension::UnitsEnum units)
{
    // An enum with an int base can hold values outside the named ones, so both ends are tested.
    // The null result is what makes the conversions give 0.
    return units >= 0 && units < std::ssize(kaoUnits) ? &kaoUnits[units] : nullptr;
}

} // namespace

Dimension& Dimension::SetUnits(UnitsEnum units)
{
    // The value is read in the old unit before SetValue replaces both fields. One inch set to
    // DUE_MMS becomes 1 * 25400 / 1000 = 25.4. An unknown unit is stored as well, with the value
    // 0.
    return SetValue(GetValue(units), units);
}

Dimension& Dimension::ReverseSign()
{
    m_oValue.ReverseSign();
    return *this;
}

Number Dimension::GetValue(UnitsEnum units) const
{
    return GetDoubleValue(units);
}

double Dimension::GetDoubleValue(UnitsEnum units) const
{
    const Unit* unit = FindUnit(units);
    return unit ? GetDimensionInThousandthsOfMM() / unit->thousandthsOfMM : 0;
}

Number Dimension::GetValue(UnitsEnum units, unsigned int decimals, double threshold) const
{
    return GetDoubleValue(units, decimals, threshold);
}

double Dimension::GetDoubleValue(UnitsEnum units, unsigned int decimals, double threshold) const
{
    return Number::Round(GetDoubleValue(units), decimals, threshold);
}

CVString Dimension::GetStringValue(UnitsEnum units, unsigned int decimals, double threshold, bool dropTrailingZeros,
                                   bool localised) const
{
    return GetValue(units).GetStringValue(decimals, threshold, false, dropTrailingZeros, localised);
}

CVString Dimension::GetDebugDisplayString(UnitsEnum units)
{
    const Unit* unit = FindUnit(units);
    return unit ? unit->name : L"UNKNOWN!";
}

CVString Dimension::GetUnitsDebugDisplayString() const
{
    return GetDebugDisplayString(m_eUnits);
}

CVString Dimension::GetDumpDisplayString(bool) const
{
    return m_oValue.GetDumpDisplayString(kuDumpDecimals, Number::kdRoundHalfUp) + L' ' + GetUnitsDebugDisplayString();
}

bool Dimension::IsEquivalent(const Dimension& left, const Dimension& right, UnitsEnum units, unsigned int decimals,
                             double threshold)
{
    return Number::IsEquivalent(left.GetValue(units), right.GetValue(units), decimals, threshold);
}

double Dimension::GetDimensionInThousandthsOfMM() const
{
    const Unit* unit = FindUnit(m_eUnits);
    return unit ? m_oValue.GetDoubleValue() * unit->thousandthsOfMM : 0;
}

int Dimension::ComparedLength() const
{
    // Rounding to whole numbers absorbs small floating-point differences, such as those from
    // dividing by 72 or 96. It also keeps the six operators consistent with each other: 1 inch and
    // 25.4 mm both come to 25400 and are equal.
    return Number(GetDimensionInThousandthsOfMM()).GetIntValue(Number::kdRoundHalfUp);
}

#pragma once

#include "utilities/utilitiesdll/Export.h"
#include "utilities/utilitiesdll/foundation/CVString.h"
#include "utilities/utilitiesdll/foundation/Number.h"

// A length and the unit that it is given in. Converting from or to an unknown unit gives 0.
class Q4UTIL_API Dimension
{
public:
    enum UnitsEnum : int
    {
        DUE_INCHES = 0,
        DUE_10THS_OF_INCHES = 1,
        DUE_100THS_OF_INCHES = 2,
        DUE_1000THS_OF_INCHES = 3,
        DUE_10000THS_OF_INCHES = 4,
        DUE_MMS = 5,
        DUE_10THS_OF_MMS = 6,
        DUE_100THS_OF_MMS = 7,
        DUE_1000THS_OF_MMS = 8,
        DUE_PTS = 9, // 1/72 inch
        DUE_10THS_OF_PTS = 10,
        DUE_100THS_OF_PTS = 11,
        DUE_DIUS = 12, // device-independent units, 1/96 inch
        DUE_10THS_OF_DIUS = 13,
    };

    Dimension() = default;
    Dimension(const Number& value, UnitsEnum units) : m_oValue(value), m_eUnits(units) {}
    Dimension(double value, UnitsEnum units) : m_oValue(value), m_eUnits(units) {}
    // Texts are read as by Number, not localised.
    Dimension(const CVString& text, UnitsEnum units) : m_oValue(text, false), m_eUnits(units) {}

    // None of these converts. Without a unit, the present one stays.
    Dimension& SetValue(const Number& value, UnitsEnum units) { return *this = Dimension(value, units); }
    Dimension& SetValue(const Number& value) { return SetValue(value, m_eUnits); }
    Dimension& SetDoubleValue(double value, UnitsEnum units) { return SetValue(value, units); }
    Dimension& SetDoubleValue(double value) { return SetValue(value); }
    Dimension& SetStringValue(const CVString& text, UnitsEnum units) { return *this = Dimension(text, units); }
    Dimension& SetStringValue(const CVString& text) { return SetStringValue(text, m_eUnits); }

    // Keeps the length, and converts the value.
    Dimension& SetUnits(UnitsEnum units);
    Dimension& ReverseSign();

    // In the stored unit.
    Number GetValue() const { return m_oValue; }
    Number GetValue(UnitsEnum units) const;
    double GetDoubleValue(UnitsEnum units) const;
    // Converted, then rounded as by Number.
    Number GetValue(UnitsEnum units, unsigned int decimals, double threshold) const;
    double GetDoubleValue(UnitsEnum units, unsigned int decimals, double threshold) const;
    CVString GetStringValue(UnitsEnum units, unsigned int decimals, double threshold, bool dropTrailingZeros,
                            bool localised) const;

    static CVString GetDebugDisplayString(UnitsEnum units);
    CVString GetUnitsDebugDisplayString() const;
    CVString GetDumpDisplayString(bool unused = false) const;

    // Compare the lengths in whole thousandths of a millimetre, whatever their units.
    bool operator==(const Dimension& other) const { return ComparedLength() == other.ComparedLength(); }
    bool operator!=(const Dimension& other) const { return ComparedLength() != other.ComparedLength(); }
    bool operator<(const Dimension& other) const { return ComparedLength() < other.ComparedLength(); }
    bool operator>(const Dimension& other) const { return ComparedLength() > other.ComparedLength(); }
    bool operator<=(const Dimension& other) const { return ComparedLength() <= other.ComparedLength(); }
    bool operator>=(const Dimension& other) const { return ComparedLength() >= other.ComparedLength(); }

    // Whether both round to the same value in that unit.
    static bool IsEquivalent(const Dimension& left, const Dimension& right, UnitsEnum units, unsigned int decimals,
                             double threshold);

private:
    double GetDimensionInThousandthsOfMM() const;
    int ComparedLength() const;

    Number m_oValue = 0;
    UnitsEnum m_eUnits = DUE_100THS_OF_MMS;
};

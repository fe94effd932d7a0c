#pragma once

#include "utilities/utilitiesdll/Export.h"
#include "utilities/utilitiesdll/foundation/CVString.h"

// A floating-point value with the library's rounding rule, tolerant comparisons and conversion from and to text.
//
// Wherever a value is rounded, its magnitude goes up when the dropped fraction exceeds the threshold; the two are
// compared to five decimals. Localised text takes its formats and separators from the calling thread's language
// module, or else uses the plain ones. The first decimal separator that a module gives holds for the whole process.
class Q4UTIL_API Number
{
public:
    // The threshold that rounds a half away from zero.
    static constexpr double kdRoundHalfUp = 0.499999;

    Number(int value) : m_dValue(value) {}
    Number(long value) : m_dValue(value) {}
    Number(double value) : m_dValue(value) {}
    Number(const CVString& text, bool localised);

    Number& SetValue(int value) { return *this = value; }
    Number& SetValue(long value) { return *this = value; }
    Number& SetValue(double value) { return *this = value; }
    // Reads a decimal number, or 32 signed bits after "0x". "." and "," are always taken as decimal separators, never
    // as thousands separators. What is no number gives 0.
    Number& SetStringValue(const CVString& text, bool localised);
    void ReverseSign() { m_dValue = -m_dValue; }

    double GetDoubleValue() const { return m_dValue; }
    double GetDoubleValue(unsigned int decimals, double threshold) const;
    Number GetValue(unsigned int decimals, double threshold) const;
    // These, and the whole part of a text, stop at the limits of 32 bits; NaN gives 0.
    int GetIntValue(double threshold) const;
    long GetLongValue(double threshold) const;
    CVString GetStringValue(unsigned int decimals, double threshold, bool groupThousands, bool dropTrailingZeros,
                            bool localised) const;
    CVString GetDumpDisplayString(unsigned int decimals, double threshold) const;

    // Values less than 1e-6 apart are equal. At exactly that distance they are neither equal nor unequal.
    bool operator==(const Number& other) const;
    bool operator!=(const Number& other) const;
    bool operator<(const Number& other) const;
    bool operator>(const Number& other) const;
    bool operator<=(const Number& other) const;
    bool operator>=(const Number& other) const;

    // The rounded value moved 1e-7 away from zero, so that truncating it cannot lose a unit.
    static double Round(double value, unsigned int decimals, double threshold);
    // Whether both round to the same value.
    static bool IsEquivalent(const Number& left, const Number& right, unsigned int decimals, double threshold);

    // Read hexadecimal digits after an optional "-", "0x" and "#", keeping the low bits. Any other text gives 0.
    static long long ConvertHexStringToDecimalInt64(const CVString& text);
    static int ConvertHexStringToDecimalInt(const CVString& text);
    static long ConvertHexStringToDecimalLong(const CVString& text);
    // "#RRGGBB".
    static CVString ConvertColorRefToHexString(const unsigned long& color);

private:
    static CVString DecimalPoint(bool localised);
    CVString GetStringValueHelper(unsigned int decimals, double threshold, bool localised, bool groupThousands,
                                  bool dropTrailingZeros) const;

    static CVString m_scsDecimalPoint;

    double m_dValue;
};

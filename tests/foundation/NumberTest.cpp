#include "utilities/utilitiesdll/foundation/Number.h"

#include "support/Test.h"
#include "support/Texts.h"

#include <climits>
#include <cmath>

namespace
{

constexpr double kdHalf = Number::kdRoundHalfUp;

CVString Localised(double value)
{
    return Number(value).GetStringValue(2, kdHalf, true, false, true);
}

} // namespace

TEST(Number, RoundsTheMagnitudeByTheThreshold)
{
    const struct
    {
        double value;
        unsigned int decimals;
        double threshold;
        double expected;
    } cases[] = {
        {2.5, 0, kdHalf, 3.0000001},       {-2.5, 0, kdHalf, -3.0000001}, {2.5, 0, 0.5, 2.0000001},
        {0, 2, kdHalf, 0.0000001},         {1.005, 2, kdHalf, 1.0000001}, {1.256, 2, kdHalf, 1.2600001},
        {2.0001, 0, 0, 3.0000001},         {2.000001, 0, 0, 2.0000001},   {2.99999, 0, 1, 2.0000001},
        {1e19, 0, kdHalf, INT_MAX + 1e-7},
    };
    for (const auto& [value, decimals, threshold, expected] : cases)
        EXPECT_DOUBLE_EQ(Number(value).GetValue(decimals, threshold).GetDoubleValue(), expected) << value;

    EXPECT_EQ(Number(-2.5).GetIntValue(kdHalf), -3);
    EXPECT_EQ(Number(2.4).GetLongValue(kdHalf), 2);
    EXPECT_EQ(Number(3e9).GetIntValue(kdHalf), INT_MAX);
    EXPECT_EQ(Number(-1e300).GetIntValue(kdHalf), -INT_MAX);
    EXPECT_EQ(Number(std::nan("")).GetIntValue(kdHalf), 0);
}

TEST(Number, ComparesWithATolerance)
{
    const auto results = [](Number a, Number b) {
        return std::vector{a == b, a != b, (a < b), (a > b), a <= b, a >= b};
    };
    EXPECT_THAT(results(2.4999999, 2.5), testing::ElementsAre(true, false, false, false, true, true));
    EXPECT_THAT(results(1, 1.00001), testing::ElementsAre(false, true, true, false, true, false));
    EXPECT_THAT(results(1.00001, 1), testing::ElementsAre(false, true, false, true, false, true));
    EXPECT_THAT(results(1e-6, 0), testing::ElementsAre(false, false, false, false, false, true));

    EXPECT_TRUE(Number::IsEquivalent(1.234, 1.2349, 2, kdHalf));
    EXPECT_FALSE(Number::IsEquivalent(1.234, 1.2349, 3, kdHalf));
    EXPECT_FALSE(Number::IsEquivalent(1, -1, 0, kdHalf));
}

TEST(Number, WritesText)
{
    const struct
    {
        double value;
        unsigned int decimals;
        bool group;
        bool dropZeros;
        const wchar_t* expected;
    } cases[] = {
        {1234567, 0, true, false, L"1,234,567"},  {1234.5, 2, true, false, L"1,234.50"},
        {1234.5, 2, true, true, L"1,234.5"},      {1000, 2, true, true, L"1,000"},
        {-123456, 0, true, false, L"-123,456"},   {-0.25, 1, false, false, L"-0.3"},
        {0.004, 2, false, false, L"0.00"},        {0.007, 3, false, false, L"0.007"},
        {999.996, 2, true, false, L"1,000.00"},   {1.5, 7, false, false, L"1.5000000"},
        {0, 7, false, false, L"0.0000000"},       {1.5, 20, false, false, L"1.50000000000000000000"},
        {-1e12, 0, false, false, L"-2147483648"}, {std::nan(""), 1, false, false, L"0.0"},
    };
    for (const auto& [value, decimals, group, dropZeros, expected] : cases)
        EXPECT_EQ(Number(value).GetStringValue(decimals, kdHalf, group, dropZeros, false), expected);
}

TEST(Number, ReadsText)
{
    const std::pair<const wchar_t*, double> cases[] = {
        {L"12.345", 12.345},
        {L" 12,5\t", 12.5},
        {L"-0.75", -0.75},
        {L"+.5", 0.5},
        {L"42mm", 42},
        {L"", 0},
        {L"abc", 0},
        {L"0x1A", 26},
        {L"0XFFFFFFFF", -1},
        {L"0x1.8", 0},
        {L"1,234.5", 0.1},
        {L"1.2.3", 0.012},
        {L"3.14159265358", 3.14159265358},
        {L"5000000000", 5e9},
    };
    for (const auto& [text, expected] : cases)
        EXPECT_DOUBLE_EQ(Number(text, false).GetDoubleValue(), expected) << CVString(text);
}

TEST(Number, UsesPlainFormsUntilALanguageIsBound)
{
    EXPECT_EQ(Localised(-1234.5), L"-1,234.50");
    EXPECT_EQ(Localised(-0.5), L"-0.50");
    EXPECT_EQ(Number(L"12.5", true).GetDoubleValue(), 12.5);

    BindTexts(Texts::German);
    EXPECT_EQ(Localised(-1234567.5), L"-1.234.567,50");
    EXPECT_DOUBLE_EQ(Number(L"1.234,5", true).GetDoubleValue(), 0.1);
    EXPECT_EQ(Number(1234.5).GetDumpDisplayString(1, kdHalf), L"1234.5");

    BindTexts(Texts::English);
    EXPECT_EQ(Localised(0.5), L"0,50") << "the first decimal separator stays";
}

TEST(Number, TakesEachFormFromItsText)
{
    // Every text of this module is its own id, so the whole part is "3188" and the separators have four units.
    BindTexts(Texts::Ids);
    EXPECT_EQ(Localised(1.5), L"3"
                              L"3425"
                              L"188"
                              L"3792"
                              L"50");
    EXPECT_EQ(Localised(-0.5), L"2549"
                               L"3792"
                               L"50");
}

TEST(Number, ConvertsHexadecimalText)
{
    const std::pair<const wchar_t*, long long> cases[] = {
        {L"-0x1a", -26}, {L"#FF", 255}, {L" 0X7f ", 127}, {L"0x#10", 16}, {L"123456789abcdef01", 0x23456789abcdef01},
        {L"", 0},        {L"x1", 0},    {L"1-2", 0},      {L"0x0x1", 0},  {L"#0x1", 0},
        {L"--1", 0},
    };
    for (const auto& [text, expected] : cases)
        EXPECT_EQ(Number::ConvertHexStringToDecimalInt64(text), expected) << CVString(text);

    EXPECT_EQ(Number::ConvertHexStringToDecimalLong(L"1FFFFFFFE"), -2);
    EXPECT_EQ(Number::ConvertColorRefToHexString(0x770366AB), L"#AB6603");
}

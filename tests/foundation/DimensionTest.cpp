#include "utilities/utilitiesdll/foundation/Dimension.h"

#include "support/Test.h"

using enum Dimension::UnitsEnum;

TEST(Dimension, ConvertsAnInchToAndFromEveryUnit)
{
    const std::pair<Dimension::UnitsEnum, double> inch[] = {
        {DUE_INCHES, 1},
        {DUE_10THS_OF_INCHES, 10},
        {DUE_100THS_OF_INCHES, 100},
        {DUE_1000THS_OF_INCHES, 1000},
        {DUE_10000THS_OF_INCHES, 10000},
        {DUE_MMS, 25.4},
        {DUE_10THS_OF_MMS, 254},
        {DUE_100THS_OF_MMS, 2540},
        {DUE_1000THS_OF_MMS, 25400},
        {DUE_PTS, 72},
        {DUE_10THS_OF_PTS, 720},
        {DUE_100THS_OF_PTS, 7200},
        {DUE_DIUS, 96},
        {DUE_10THS_OF_DIUS, 960},
    };
    for (const auto& [units, value] : inch)
    {
        EXPECT_DOUBLE_EQ(Dimension(1, DUE_INCHES).GetDoubleValue(units), value) << units;
        EXPECT_TRUE(Dimension(value, units) == Dimension(1, DUE_INCHES)) << units;
    }
}

TEST(Dimension, AnUnknownUnitGivesZero)
{
    for (const auto units : {Dimension::UnitsEnum{-1}, Dimension::UnitsEnum{14}})
    {
        EXPECT_EQ(Dimension(1, DUE_MMS).GetDoubleValue(units), 0);
        EXPECT_EQ(Dimension(1, units).GetDoubleValue(DUE_MMS), 0);
        EXPECT_EQ(Dimension::GetDebugDisplayString(units), L"UNKNOWN!");
    }
}

TEST(Dimension, ComparesWholeThousandthsOfAMillimetre)
{
    EXPECT_TRUE(Dimension(0.0004, DUE_MMS) == Dimension());
    EXPECT_TRUE(Dimension(0.0005, DUE_MMS) > Dimension());
    EXPECT_TRUE(Dimension(-0.0005, DUE_MMS) < Dimension());
    EXPECT_TRUE(Dimension::IsEquivalent({8.5, DUE_INCHES}, {216, DUE_MMS}, DUE_MMS, 0, Number::kdRoundHalfUp));
    EXPECT_FALSE(Dimension::IsEquivalent({8.5, DUE_INCHES}, {216, DUE_MMS}, DUE_MMS, 1, Number::kdRoundHalfUp));
}

TEST(Dimension, OnlySetUnitsConverts)
{
    Dimension length;
    EXPECT_EQ(length.GetDumpDisplayString(), L"0.00 [100ths of MMs]");
    EXPECT_EQ(length.SetStringValue(L"25,4", DUE_MMS).GetDumpDisplayString(), L"25.40 [MMs]");
    EXPECT_EQ(length.SetUnits(DUE_INCHES).GetDumpDisplayString(), L"1.00 [Inches]");
    EXPECT_EQ(length.SetValue(100).ReverseSign().GetDumpDisplayString(), L"-100.00 [Inches]");
    EXPECT_EQ(length.GetStringValue(DUE_MMS, 2, Number::kdRoundHalfUp, true, false), L"-2540");
}

/*
 * Checks the conversion between numbers and texts with a unit and a decimal prefix, and the
 * rounding and digit counting that go with it. ValueToString picks or is given a prefix,
 * StringToValue undoes it, and one test sends values through both. The texts are Cyrillic, with
 * Latin look-alikes and letters of neighbouring keyboard layouts among the inputs.
 */
#include "components/core/UnitConvert.h"

#include <gtest/gtest.h>

#include <cmath>
#include <limits>

TEST(RoundTo, Modes)
{
    EXPECT_EQ(round_to(2.5, 0, EDigitRoundMode::Nearest), 3);
    // Halves go away from zero.
    EXPECT_EQ(round_to(-2.5, 0, EDigitRoundMode::Nearest), -3);
    EXPECT_EQ(round_to(0, 0, EDigitRoundMode::Nearest), 0);
    EXPECT_EQ(round_to(1499, 3, EDigitRoundMode::Nearest), 1000);
    EXPECT_DOUBLE_EQ(round_to(1.234, -2, EDigitRoundMode::Down), 1.23);
    EXPECT_DOUBLE_EQ(round_to(1.231, -2, EDigitRoundMode::Up), 1.24);
    // Down means towards minus infinity, not towards zero, so the magnitude grows here.
    EXPECT_DOUBLE_EQ(round_to(-1.231, -2, EDigitRoundMode::Down), -1.24);
    // A mode outside the enumeration gives 0.
    EXPECT_EQ(round_to(1.5, 0, static_cast<EDigitRoundMode>(3)), 0);
}

TEST(ValueToString, PrefixesAndClamping)
{
    struct Case {
        double value;
        const char* text;
    } cases[] = {
        {1500, "1,5 кГц"},       {2.5e-7, "250 нГц"},  {1e16, "999 ТГц"},      {-1e16, "-999 ТГц"},
        {INFINITY, "999 ТГц"},   {0.001, "1 мГц"},     {1e-15, "1 пГц"},       {-1e-15, "-1 пГц"},
        {0, "0 Гц"},             {1, "1 Гц"},          {999, "999 Гц"},        {1000, "1 кГц"},
        {3.3e-6, "3,3 мкГц"},    {12.5e9, "12,5 ГГц"}, {-0.5, "-500 мГц"},     {1e-12, "1 пГц"},
        {123456789, "123,456789 МГц"},
    };
    // Values beyond the prefix table stick to its ends: 1e16 and infinity become 999 tera, and
    // 1e-15 becomes 1 pico. Zero is exempt and stays 0.
    for (const auto& c : cases)
        EXPECT_EQ(ValueToString(c.value, "Гц", -12, 0, false, ','), c.text) << c.value;
    EXPECT_EQ(ValueToString(1500, "Гц", -12, 0, false, '.'), "1.5 кГц");
    // The rounding applies to the scaled number: 1234.5678 becomes 1.2345678 and then 1.23.
    EXPECT_EQ(ValueToString(1234.5678, "В", -2, 0, false, ','), "1,23 кВ");
}

TEST(ValueToString, FixedPrefix)
{
    EXPECT_EQ(ValueToString(1500, "Гц", -12, 6, true, ','), "0,0015 МГц");
    EXPECT_EQ(ValueToString(1500, "Гц", -12, 0, true, ','), "1500 Гц");
    EXPECT_EQ(ValueToString(0.25, "Гц", -12, -3, true, ','), "250 мГц");
    EXPECT_EQ(ValueToString(1500, "Гц", -12, 5, true, ','), "0 Гц") << "no prefix has exponent 5";
}

TEST(StringToValue, PrefixesUnitsAndLayouts)
{
    const double nan = std::numeric_limits<double>::quiet_NaN();
    struct Case {
        const char* text;
        double value;
    } cases[] = {
        {"5", 5e6},          {"5 Гц", 5},        {"5 кГц", 5000},    {"5 kГц", 5000},  {"5 rГц", 5000},
        {"5 лГц", 5000},     {"5 МГц", 5e6},     {"5 MГц", 5e6},     {"5 мГц", 0.005}, {"5 kHz", nan},
        {"0 ТГц", 0},        {"1e3 Гц", 1000},   {"-2,5 мГц", -0.0025}, {"кГц", 0},    {"1,5 кГц", 1500},
        {"250 нГц", 250e-9}, {"3 мкГц", 3e-6},   {"3 uГц", 3e-6},    {"3 ТГц", 3e12},  {"3 тГц", 3e-9},
        {"5 а", 5e6},        {"5 f", 5e6},       {"5 к", 5000},      {"5 z", nan},     {"5 ГцГц", nan},
        {"5 Hz", nan},       {"  +7.5 кГц", 7500}, {"1e400 Гц", 0},  {"5 \xff", nan},
    };
    for (const auto& c : cases) {
        // The exponent 6 applies when no unit is given, so "5" is 5e6 but "5 Гц" is 5. Letter case
        // decides between mega and milli.
        const double value = StringToValue(c.text, "Гц", 6);
        // NaN never equals itself, so it needs its own check.
        if (std::isnan(c.value))
            EXPECT_TRUE(std::isnan(value)) << c.text << " gave " << value;
        else
            EXPECT_DOUBLE_EQ(value, c.value) << c.text;
    }
}

TEST(StringToValue, EmptyUnitsLookUpThePrefixAlone)
{
    // With empty units the default exponent is not used: the result is 5, not 5e6.
    EXPECT_EQ(StringToValue("5", "", 6), 5);
    EXPECT_EQ(StringToValue("5 к", "", 6), 5000);
    EXPECT_EQ(StringToValue("5 мк", "", 6), 5e-6);
    EXPECT_TRUE(std::isnan(StringToValue("5 Гц", "", 6)));
}

TEST(UnitConvert, TextsReadBackToTheirValues)
{
    for (double value : {1500.0, 2.5e-7, 0.001, 3.3e-6, 12.5e9, -0.5, 999e12, 1e-12, 7.0})
        for (char separator : {',', '.'})
            EXPECT_DOUBLE_EQ(StringToValue(ValueToString(value, "Гц", -12, 0, false, separator), "Гц", 0), value)
                << value << separator;
}

TEST(DigitCount, ShortestFormOfTheLeadingNumber)
{
    struct Case {
        const char* text;
        int count;
    } cases[] = {{"1,50 кГц", 3}, {"250 нГц", 3}, {"-0,0015 МГц", 7}, {"0 Гц", 1}, {"Гц", 1},
                 {"1.0000000000001 Гц", 1}, {"12,5", 4}};
    for (const auto& c : cases)
        EXPECT_EQ(DigitCount(c.text), c.count) << c.text;
}

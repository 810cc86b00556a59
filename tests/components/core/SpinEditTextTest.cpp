/*
 * Checks the text logic behind a numeric spin edit: reading and clamping values, stepping through
 * plain numbers, value lists and unit prefixes, and deciding what a key press does to the text.
 * Tests change the fixture's settings after the logic object is built and expect the next call to
 * follow them. Stepped texts are turned back with ValueOf before comparing, so those tests pin the
 * value and not its spelling.
 */
#include "components/core/SpinEditText.h"

#include <gtest/gtest.h>

#include <cmath>

using namespace components;

namespace {

// The logic is built from the settings, so settings has to be declared first: members are
// initialised in declaration order.
struct Fixture {
    SpinEditSettings settings;
    SpinEditText logic{settings};
};

} // namespace

TEST(SpinEditText, ReadsEitherSeparatorEmptyAsNaNAndJunkAsZero)
{
    for (char separator : {',', '.'}) {
        EXPECT_EQ(StrToFloatAnySeparator("1,5", separator), 1.5);
        EXPECT_EQ(StrToFloatAnySeparator("1.5", separator), 1.5);
        EXPECT_TRUE(std::isnan(StrToFloatAnySeparator("", separator)));
        EXPECT_EQ(StrToFloatAnySeparator("abc", separator), 0);
    }
}

TEST(SpinEditText, ClampsOnlyWithARangeAndWithoutAList)
{
    Fixture f;
    EXPECT_EQ(f.logic.TextOf(-10), "-10"); // Min = Max = 0: no range
    // Equal limits mean no range whatever their value, so -10 is not raised to 15.
    f.settings.MinValue = f.settings.MaxValue = 15;
    EXPECT_EQ(f.logic.TextOf(-10), "-10");
    f.settings.MinValue = 0;
    f.settings.MaxValue = 100;
    EXPECT_EQ(f.logic.TextOf(150), "100");
    EXPECT_EQ(f.logic.TextOf(-1), "0");
    // A value list switches clamping off even though the 0 to 100 range is still set.
    f.settings.Values = {1, 2, 5, 10};
    EXPECT_EQ(f.logic.TextOf(150), "150");
    EXPECT_EQ(f.logic.TextOf(std::nan("")), "");
}

TEST(SpinEditText, StepsPlainListAndUnits)
{
    struct Case {
        bool units;
        std::vector<double> list;
        const char* from;
        int n;
        double to;
    } cases[] = {
        {false, {}, "1,5", 2, 3.5},       {false, {}, "", 1, 0},
        {false, {1, 2, 5, 10}, "4", 1, 10}, {false, {1, 2, 5, 10}, "1", -1, 1},
        {false, {1, 2, 5, 10}, "7", -5, 1}, {true, {}, "1 кГц", -1, 999},
        {true, {}, "999 Гц", 1, 1000},     {true, {}, "1 Гц", -1, 0},
        {true, {}, "-1 кГц", 1, -999},     {true, {}, "2 кГц", 1, 3000},
        {true, {}, "2 кГц", 3, 5000},
    };
    // With a list, the step starts from the nearest entry and stops at the ends: "4" is nearest to
    // 5, so one step up gives 10, while "7" also starts at 5 and five steps down stop at 1. With
    // units, the step shrinks when the value moves towards zero from a prefix boundary: 1 kHz down
    // is 999 Hz, but 2 kHz up is 3 kHz.
    for (const Case& c : cases) {
        Fixture f;
        f.settings.EnableUnits = c.units;
        f.settings.Units = "Гц";
        f.settings.Values = c.list;
        EXPECT_EQ(f.logic.ValueOf(f.logic.Step(c.from, c.n)), c.to) << c.from << " " << c.n;
    }
}

TEST(SpinEditText, UnitsStepsWithAFixedSubMultiplierAndRoundsToAccuracy)
{
    Fixture f;
    f.settings.EnableUnits = true;
    f.settings.Units = "Гц";
    f.settings.UseFixedSubMultiplier = true;
    f.settings.FixedSubMultiplier = 6;
    EXPECT_EQ(f.logic.ValueOf(f.logic.Step("1 МГц", 1)), 2e6);
    // The same fixture goes on with automatic prefixes. Accuracy is a power of ten, so 3 rounds
    // 1499 to the nearest thousand.
    f.settings.UseFixedSubMultiplier = false;
    f.settings.Accuracy = 3;
    EXPECT_EQ(f.logic.ValueOf(f.logic.TextOf(1499)), 1000);
    EXPECT_EQ(f.logic.ValueOf(f.logic.Step("5 кГц", -1)), 4000); // never steps below 10^Accuracy
}

TEST(SpinEditText, SubMultiplierExamples)
{
    const std::pair<double, int> cases[] = {{1, 0},    {-1, -3}, {999, 0},     {1000, 3},
                                            {0.5, -3}, {0.02, -3}, {0, 0},     {1e6, 6}};
    for (const auto& [value, exponent] : cases)
        EXPECT_EQ(SubMultiplierOf(value, false), exponent) << value;
    // The flag matters for negative values on a boundary: with false, -1 falls to -3, while here
    // -1000 keeps 3.
    EXPECT_EQ(SubMultiplierOf(-1000, true), 3);
}

TEST(SpinEditText, NearestListIndexKeepsTheFirstOfEqualDistances)
{
    Fixture f;
    EXPECT_EQ(f.logic.GetNearestValueListIndex(3), -1);
    f.settings.Values = {1, 3, 5, 3};
    // 4 is at distance 1 from the entries at indexes 1, 2 and 3, and the first wins.
    EXPECT_EQ(f.logic.GetNearestValueListIndex(4), 1);
    EXPECT_EQ(f.logic.GetNearestValueListIndex(100), 2);
}

TEST(SpinEditText, PrefixKeysDeleteAndBackspace)
{
    Fixture f;
    f.settings.EnableUnits = true;
    f.settings.Units = "Гц";
    // The Latin M replaces the Cyrillic prefix in the text, and ValueOf still reads it as 10^6.
    const PrefixEdit prefix = f.logic.SetPrefix("12 кГц", 2, false, PrefixEditKey::Prefix, "M");
    EXPECT_EQ(prefix.text, "12 MГц");
    EXPECT_EQ(f.logic.ValueOf(prefix.text), 12e6);

    const PrefixEdit back = f.logic.SetPrefix("12 кГц", 5, false, PrefixEditKey::Backspace, {});
    EXPECT_TRUE(back.changed);
    EXPECT_EQ(back.text, "12");
    EXPECT_TRUE(back.skipBackspace);
    EXPECT_TRUE(back.caretToEnd);
    // With the caret at the number, Backspace is left to delete a digit as usual.
    EXPECT_FALSE(f.logic.SetPrefix("12 кГц", 2, false, PrefixEditKey::Backspace, {}).changed);
    EXPECT_FALSE(f.logic.SetPrefix("12 кГц", 5, true, PrefixEditKey::Backspace, {}).changed);

    const PrefixEdit del = f.logic.SetPrefix("12 кГц", 2, false, PrefixEditKey::Delete, {});
    EXPECT_EQ(del.text, "12");
    EXPECT_EQ(del.caret, 2);
    // Delete takes the whole unit only from the end of the number; at caret 1 it would remove the
    // digit 2.
    EXPECT_FALSE(f.logic.SetPrefix("12 кГц", 1, false, PrefixEditKey::Delete, {}).changed);
    EXPECT_FALSE(f.logic.SetPrefix("12 кГц", 5, false, PrefixEditKey::Enter, {}).changed);

    for (const char* key : {"Т", "N", "к", "r", "m", "ь", "п", "а", "f"})
        EXPECT_TRUE(IsPrefixKey(key)) << key;
    // The "a" here is Latin and is refused, while the list above holds the Cyrillic letter of the
    // same shape.
    for (const char* key : {"K", "a", "1", "", "мк"})
        EXPECT_FALSE(IsPrefixKey(key)) << key;
}

TEST(SpinEditText, CharacterFilter)
{
    for (const char* c : {"+", ",", "-", ".", "0", "9", "\b"})
        EXPECT_TRUE(IsValidChar(c, true, false)) << c;
    for (const char* c : {"a", " ", "\r", "\x1b", "e", "к"})
        EXPECT_FALSE(IsValidChar(c, true, false)) << c;
    EXPECT_FALSE(IsValidChar("\b", true, true));
    EXPECT_FALSE(IsValidChar("1", false, false));
}

TEST(SpinEditText, ValuesListTextRoundTripStopsAtTheFirstNonNumber)
{
    EXPECT_EQ(ParseValuesList(" 1 2.5\t1e3 x 7"), (std::vector<double>{1, 2.5, 1000}));
    EXPECT_EQ(ParseValuesList(""), std::vector<double>{});
    // Six significant digits are written, so 1234567 would read back as 1234570.
    EXPECT_EQ(FormatValuesList({1, 2.5, 1234567, 0.1}), "1 2.5 1.23457e+06 0.1");
}

TEST(SpinEditText, StepListHeight)
{
    // The height is one more than the item count, up to 16.
    EXPECT_EQ(StepListHeightInItems(14), 15);
    EXPECT_EQ(StepListHeightInItems(15), 16);
    EXPECT_EQ(StepListHeightInItems(40), 16);
}

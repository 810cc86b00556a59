/*
 * Checks that a Variant compares by value whatever kinds its operands hold, and that conversions
 * either give an exact expected result or throw VariantError. Comparisons run from a table,
 * conversions as single expectations. Each check builds its own values, so their order does not
 * matter.
 */
#include "platform/Variant.h"

#include <gtest/gtest.h>

#include <limits>

using platform::Variant;
using platform::VariantError;

TEST(Variant, NumbersCompareByValueAcrossKinds)
{
    // -1 and the largest unsigned must differ, although the built-in C++ comparison would convert
    // -1 to unsigned and find them equal.
    struct Case {
        Variant a, b;
        bool equal;
    } cases[] = {
        {2, 2.0, true},
        {2, 2u, true},
        {2u, 2.0, true},
        {true, 1, true},
        {false, 0.0, true},
        {2, 2.5, false},
        {-1, std::numeric_limits<unsigned>::max(), false},
        {"2", 2, false},
        {"abc", "abc", true},
        {"abc", "abd", false},
        {Variant(), Variant(), true},
        {Variant(), 0, false},
        {Variant(), "", false},
    };
    for (const auto& c : cases) {
        EXPECT_EQ(c.a == c.b, c.equal) << c.a.ToText() << " vs " << c.b.ToText();
        // Both orders are checked because the operands' kinds differ, and int against double may
        // take another path than double against int.
        EXPECT_EQ(c.b == c.a, c.equal) << c.b.ToText() << " vs " << c.a.ToText();
    }
}

TEST(Variant, ConvertsBetweenKinds)
{
    EXPECT_EQ(Variant(2.5).ToInt(), 2); // ties to even
    EXPECT_EQ(Variant(3.5).ToInt(), 4);
    EXPECT_EQ(Variant(-2.7).ToInt(), -3);
    EXPECT_EQ(Variant(" 12 ").ToInt(), 12);
    EXPECT_EQ(Variant("-1.5e3").ToDouble(), -1500.0);
    EXPECT_EQ(Variant(7).ToUnsigned(), 7u);
    EXPECT_TRUE(Variant(2).ToBool());
    EXPECT_FALSE(Variant("False").ToBool());
    EXPECT_EQ(Variant(0.1).ToText(), "0.1");
    EXPECT_EQ(Variant(1e-7).ToText(), "1e-07");
    EXPECT_EQ(Variant(-3).ToText(), "-3");
    EXPECT_EQ(Variant(true).ToText(), "True");
}

TEST(Variant, RefusesWhatDoesNotConvert)
{
    EXPECT_THROW(Variant("1,5").ToDouble(), VariantError);
    EXPECT_THROW(Variant("").ToInt(), VariantError);
    EXPECT_THROW(Variant().ToDouble(), VariantError);
    EXPECT_THROW(Variant(-1).ToUnsigned(), VariantError);
    // 3e9 lies above the largest 32-bit int, 2147483647, so it must throw rather than wrap or
    // saturate.
    EXPECT_THROW(Variant(3e9).ToInt(), VariantError);
    EXPECT_THROW(Variant(std::numeric_limits<double>::quiet_NaN()).ToInt(), VariantError);
}

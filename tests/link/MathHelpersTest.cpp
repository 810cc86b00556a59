#include "link/MathHelpers.h"

#include <gtest/gtest.h>

#include <algorithm>
#include <cmath>
#include <cstdint>
#include <limits>
#include <random>
#include <vector>

TEST(LinearInterpolation, FollowsTheLineBetweenAndMirrorsBeyondTheLowerEnd)
{
    struct Case { double x1, y1, x2, y2, x, expected; };
    const Case cases[] = {
        {0, 0, 10, 100, 5, 50},     // between the points
        {0, 0, 10, 100, 15, 150},   // beyond the larger y: straight on
        {0, 100, 10, 0, 15, 50},    // beyond the smaller y: mirrored
        {0, 0, 10, 100, -5, 50},    // mirrored on the other side
        {10, 100, 0, 0, 2.5, 25},   // points given in falling order of x
        {3, 7, 9, 7, 100, 7},       // equal ordinates
    };
    for (const Case& c : cases)
        EXPECT_DOUBLE_EQ(LinearInterpolation(c.x1, c.y1, c.x2, c.y2, c.x), c.expected)
            << c.x1 << ',' << c.y1 << ' ' << c.x2 << ',' << c.y2 << " at " << c.x;
}

TEST(Gcd, EuclidOnMagnitudes)
{
    constexpr std::int64_t min64 = std::numeric_limits<std::int64_t>::min();
    constexpr std::int64_t min32 = std::numeric_limits<std::int32_t>::min();
    struct Case { std::int64_t a, b, expected; };
    const Case cases[] = {
        {0, 7, 7},
        {7, 0, 7},
        {0, 0, 0},
        {-12, 18, 6},
        {12, -18, 6},
        {65536 * 3, 65536 * 5, 65536},
        {1, 1'000'000'000'000'000'000, 1},
        {min32, min32, -static_cast<std::int64_t>(min32)},
        {min64, 6, 2},
    };
    for (const Case& c : cases)
        EXPECT_EQ(Gcd(c.a, c.b), c.expected) << c.a << ", " << c.b;
    EXPECT_THROW(Gcd(min64, 0), std::overflow_error);
}

TEST(Rounding, TowardAndAwayFromZero)
{
    struct Case { double x, toward, away; };
    const Case cases[] = {
        {2.5, 2, 3}, {-2.5, -2, -3}, {3, 3, 3}, {-3, -3, -3}, {0, 0, 0}, {-0.1, -0, -1},
    };
    for (const Case& c : cases) {
        EXPECT_EQ(RoundTowardZero(c.x), c.toward) << c.x;
        EXPECT_EQ(RoundAwayFromZero(c.x), c.away) << c.x;
    }
}

TEST(FindNearestValIndexes, BracketsTheValue)
{
    const double nan = std::numeric_limits<double>::quiet_NaN();
    struct Case { std::vector<double> values; double x; bool uniform; int lower, upper; };
    const Case cases[] = {
        {{1, 2, 4}, 3, false, 1, 2},
        {{1, 2, 4}, 3, true, 2, 2},     // the uniform step overshoots; clamped to the list
        {{1, 2, 4}, 3.9, true, 2, 2},
        {{1, 2, 4}, 2, false, 1, 1},
        {{1, 2, 4}, 0.5, false, 0, 0},
        {{1, 2, 4}, 1, false, 0, 0},
        {{1, 2, 4}, 4, false, 2, 2},
        {{1, 2, 4}, 9, true, 2, 2},
        {{5}, 9, false, 0, 0},
        {{0, 10, 20, 30}, 15, true, 1, 2},
        {{0, 10, 20, 30}, 20, true, 2, 2},
        {{1, 1, 3}, 2, true, 1, 2},     // equal first values: searched, no division by zero
        {{1, nan, 3}, 0, false, 0, 0},
    };
    for (const Case& c : cases) {
        int lower = -1, upper = -1;
        find_nearest_val_indexes(c.values, c.x, lower, upper, c.uniform);
        EXPECT_EQ(lower, c.lower) << "x " << c.x << " uniform " << c.uniform;
        EXPECT_EQ(upper, c.upper) << "x " << c.x << " uniform " << c.uniform;
    }
}

TEST(FindNearestValIndexes, RefusesEmptyAndUnorderedListsLeavingTheIndexes)
{
    int lower = 7, upper = 8;
    try {
        find_nearest_val_indexes(std::vector<double>{}, 1.0, lower, upper, false);
        FAIL() << "no exception";
    } catch (const std::length_error& e) {
        EXPECT_STREQ(e.what(), "find_nearest_val_indexes: длинна vector'а равна нулю");
    }
    const double nan = std::numeric_limits<double>::quiet_NaN();
    try {
        find_nearest_val_indexes(std::vector<double>{1, nan, 3}, 2.0, lower, upper, false);
        FAIL() << "no exception";
    } catch (const std::invalid_argument& e) {
        EXPECT_STREQ(e.what(), "find_nearest_val_indexes: vector<T> yне упорядочен");
    }
    EXPECT_EQ(lower, 7);
    EXPECT_EQ(upper, 8);
}

TEST(FindNearestValIndexes, WorksOnIntegerLists)
{
    int lower = -1, upper = -1;
    find_nearest_val_indexes(std::vector<int>{10, 20, 30}, 25, lower, upper, false);
    EXPECT_EQ(lower, 1);
    EXPECT_EQ(upper, 2);
}

// Within about half a unit in the last place of the result (of 1 below 1) of the exact
// logarithm, taken in long double: at detector codes (whole 256ths), at random numbers over
// forty octaves, and at and beside the points where the table changes row, in every octave.
TEST(QuickLog2, AsCloseAsTheLibrarysLogarithm)
{
    double worst = 0, worstAt = 0;
    const auto check = [&](double x) {
        const long double exact = std::log2(static_cast<long double>(x));
        const double scale = std::max(std::fabs(static_cast<double>(exact)), 1.0);
        const double unit = std::nextafter(scale, INFINITY) - scale;
        const double error = static_cast<double>(std::fabs(QuickLog2(x) - exact)) / unit;
        if (error > worst) {
            worst = error;
            worstAt = x;
        }
    };
    for (long code = 256; code < 256L * 70000; code += 37)
        check(static_cast<double>(code) / 256.0);
    std::mt19937_64 random(11);
    std::uniform_real_distribution<double> octaves(0, 40);
    for (int i = 0; i < 200000; ++i)
        check(std::exp2(octaves(random)));
    for (int e = 0; e < 60; ++e)
        for (int k = 0; k <= 256; ++k) {
            const double edge = std::ldexp(1.0 + k / 256.0, e);
            for (double x : {edge, std::nextafter(edge, 0.0), std::nextafter(edge, INFINITY)})
                if (x >= 1)
                    check(x);
        }
    EXPECT_LT(worst, 0.6) << "at " << worstAt;
}

// Outside 1 to 2^1000 it reads as std::log2 does.
TEST(QuickLog2, ElsewhereAsStdLog2)
{
    for (double x : {0.999, 0.5, 0.0, -1.0, 0x1p1001, std::numeric_limits<double>::infinity(), std::nan("")}) {
        const double expected = std::log2(x);
        if (std::isnan(expected))
            EXPECT_TRUE(std::isnan(QuickLog2(x))) << x;
        else
            EXPECT_EQ(QuickLog2(x), expected) << x;
    }
}

// Powers of 2, 1 among them, read exactly: a code read as 1 lands on the first row itself.
TEST(QuickLog2, PowersOfTwoExactly)
{
    for (int e = 0; e <= 1000; ++e)
        EXPECT_EQ(QuickLog2(std::ldexp(1.0, e)), e);
}

#if defined(K5T_TWO_LANES)
// Two lanes read exactly as QuickLog2 reads each value, whatever lies beside it; a lane outside
// 1 to 2^1000, or a power of 2, leaves the pair to QuickLog2.
TEST(QuickLog2, TwoLanesReadAsOneByOne)
{
    const auto lanes = [](double low, double high, double* out) {
        __m128d logs;
        if (!QuickLog2Lanes(_mm_set_pd(high, low), logs))
            return false;
        _mm_storeu_pd(out, logs);
        return true;
    };
    const auto powerOfTwo = [](double x) {
        int e = 0;
        return std::frexp(x, &e) == 0.5;
    };
    std::mt19937_64 random(12);
    std::uniform_real_distribution<double> octaves(0, 60);
    for (int i = 0; i < 100000; ++i) {
        const double low = std::exp2(octaves(random)), high = std::exp2(octaves(random));
        if (powerOfTwo(low) || powerOfTwo(high))
            continue;
        double logs[2];
        ASSERT_TRUE(lanes(low, high, logs)) << low << " " << high;
        ASSERT_EQ(logs[0], QuickLog2(low)) << low;
        ASSERT_EQ(logs[1], QuickLog2(high)) << high;
    }
    for (double odd : {0.5, 1.0, 4.0, 0x1p1001, std::numeric_limits<double>::infinity(), std::nan("")}) {
        double logs[2];
        EXPECT_FALSE(lanes(odd, 3.0, logs)) << odd;
        EXPECT_FALSE(lanes(3.0, odd, logs)) << odd;
    }
}
#endif

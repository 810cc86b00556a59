#include "engine/PowerSweepGrid.h"

#include <gtest/gtest.h>

namespace {

void ExpectSweep(const PowerSweep& actual, const PowerSweep& expected)
{
    EXPECT_DOUBLE_EQ(actual.min, expected.min);
    EXPECT_DOUBLE_EQ(actual.max, expected.max);
    EXPECT_DOUBLE_EQ(actual.step, expected.step);
}

TEST(PowerSweepGrid, TwoCalibrationsShareTheirCommonMultipleGrid)
{
    const auto grid = CommonCalibGrid({-20, 0, 2}, {-15, 5, 3});
    ASSERT_TRUE(grid);
    ExpectSweep(*grid, {-14, -2, 6});
    ExpectSweep(FitSweepToGrid({-20, 0, 1}, *grid), {-14, -2, 6});
}

TEST(PowerSweepGrid, CommonGridCases)
{
    // Fractional steps meet exactly in the instrument's resolution.
    const auto fine = CommonCalibGrid({-30, 0, 0.5}, {-30, 0, 0.75});
    ASSERT_TRUE(fine);
    ExpectSweep(*fine, {-30, 0, 1.5});
    // A common multiple beyond 32 bits of ticks: 65536 * 65537 ticks.
    const auto wide = CommonCalibGrid({0, 6e4, 1}, {0, 6e4, 65537.0 / 65536.0});
    ASSERT_TRUE(wide);
    ExpectSweep(*wide, {0, 0, 0});
    // Ranges without a common level.
    EXPECT_FALSE(CommonCalibGrid({-20, -10, 1}, {-5, 0, 1}));
    EXPECT_FALSE(CommonCalibGrid({-20, -15, 4}, {-17, -13, 6})); // first level -8 is above -15
    // A calibration of one level: the grid is that level when the other covers it.
    const auto single = CommonCalibGrid({-10, -10, 0}, {-20, 0, 2});
    ASSERT_TRUE(single);
    ExpectSweep(*single, {-10, -10, 0});
}

TEST(PowerSweepGrid, FittingASweep)
{
    const PowerSweep grid{-20, 0, 2};
    struct Case {
        PowerSweep sweep, fitted;
    } cases[] = {
        {{-30, 10, 1}, {-20, 0, 2}},     // clamped, step raised to the grid's
        {{-19, -3, 5}, {-18, -6, 4}},    // ends rounded inwards, step down to a multiple
        {{-10, -10, 1}, {-10, -10, 0}},  // one level
        {{-11, -11, 1}, {-10, -10, 0}},  // no grid level inside: one level, never reversed
        {{-20, 0, 30}, {-20, 0, 20}},    // a step longer than the sweep
        {{-20, 0, 0}, {-20, 0, 0}},
    };
    for (const auto& c : cases)
        ExpectSweep(FitSweepToGrid(c.sweep, grid), c.fitted);
    ExpectSweep(FitSweepToGrid({-20, 0, 1}, {-7, -7, 0}), {-7, -7, 0}); // zero grid step
}

} // namespace

/*
 * Checks the resampling of a power calibration table, given by its start and step, onto an evenly
 * spaced frequency grid. Between entries the result is linear, and outside the table it holds the
 * nearest end value.
 */
#include "engine/PowerCalibLookup.h"

#include <gtest/gtest.h>

#include "platform/Exception.h"

namespace {

const std::vector<double> table{-10.0, -8.0, -9.0, -5.0}; // 100, 101, 102, 103 MHz

TEST(PowerCalibLookup, TheTableItselfOnItsOwnGrid)
{
    EXPECT_EQ(InterpolatePowerCalib(table, 100, 1, 100, 103, 4), table);
}

TEST(PowerCalibLookup, BetweenBelowAndBeyondTheTable)
{
    // The spacing is (104.5 - 98) / (14 - 1) = 0.5. At 101.5 MHz the level is midway between -8
    // and -9, so -8.5.
    const auto levels = InterpolatePowerCalib(table, 100, 1, 98, 104.5, 14); // every 0.5 MHz
    const std::vector<double> expected{-10, -10, -10, -10,  // below the start: the first entry
                                       -10, -9,  -8,  -8.5, -9, -7, -5,
                                       -5,  -5,  -5};       // at or beyond the last frequency
    ASSERT_EQ(levels.size(), expected.size());
    for (std::size_t i = 0; i < levels.size(); ++i)
        EXPECT_DOUBLE_EQ(levels[i], expected[i]) << i;
}

TEST(PowerCalibLookup, OnePointTakesTheStart)
{
    EXPECT_EQ(InterpolatePowerCalib(table, 100, 1, 101, 200, 1), std::vector<double>{-8.0});
}

TEST(PowerCalibLookup, UnusableCalibrationsAreRefused)
{
    // True only for a platform::Exception with this exact text; an exception of another type
    // escapes and fails the test.
    const auto refused = [](const std::vector<double>& levels, double step, unsigned count) {
        try {
            InterpolatePowerCalib(levels, 100, step, 100, 110, count);
        } catch (const platform::Exception& e) {
            return std::string(e.what()) == "bad power_calib data";
        }
        return false;
    };
    EXPECT_TRUE(refused({}, 1, 3));
    EXPECT_TRUE(refused(table, 0, 3));
    EXPECT_TRUE(refused(table, 1, 0));
}

} // namespace

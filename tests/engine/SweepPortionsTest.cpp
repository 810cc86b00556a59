#include "engine/SweepPortions.h"

#include <gtest/gtest.h>

#include <vector>

namespace {

// The portions one whole sweep is read in, from start 0 until the start wraps to 0.
std::vector<unsigned> SweepPortions(unsigned total, unsigned portionSize)
{
    std::vector<unsigned> portions;
    unsigned start = 0;
    do {
        const unsigned points = PortionPoints(total, start, portionSize);
        portions.push_back(points);
        start = NextPortionStart(start, points, total);
    } while (start != 0 && portions.size() < 10000);
    return portions;
}

TEST(SweepPortions, FrequencySweepPortionSizes)
{
    struct Case {
        unsigned points;
        int exponent;
        unsigned size;
    } cases[] = {
        {1001, 1, 1001}, // 2 * 1001 / 4008 < 1: one part
        {4008, 2, 1002}, // load 4 exactly
        {4009, 2, 801},  // load just above 4: five parts
        {5001, 14, 100}, // capped at 50 parts
        {40, 14, 1},     // 40 / 50 would be an empty portion
        {1, 14, 1},
    };
    for (const auto& c : cases)
        EXPECT_EQ(FrequencyPortionSize(c.points, c.exponent), c.size)
            << c.points << " points, exponent " << c.exponent;
}

TEST(SweepPortions, PowerSweepPortionSizes)
{
    struct Case {
        unsigned points;
        int exponent;
        unsigned size;
    } cases[] = {
        {11, 4, 11},   // r < 1: one part
        {301, 10, 6},  // r capped at 50
        {550, 1, 550}, // r = 0.92
        {100, 10, 2},
        {5, 3, 5},
        {30, 12, 1},   // 30 / 50 would be an empty portion
    };
    for (const auto& c : cases)
        EXPECT_EQ(PowerSweepPortionSize(c.points, c.exponent), c.size)
            << c.points << " points, exponent " << c.exponent;
}

TEST(SweepPortions, WholeSweepsSplitIntoPortions)
{
    EXPECT_EQ(SweepPortions(1001, 1001), (std::vector<unsigned>{500, 501}));
    EXPECT_EQ(SweepPortions(550, 550), (std::vector<unsigned>{275, 275}));
    EXPECT_EQ(SweepPortions(11, 11), (std::vector<unsigned>{11}));
    EXPECT_EQ(SweepPortions(1, 1), (std::vector<unsigned>{1}));

    std::vector<unsigned> expected(49, 6);
    expected.push_back(7); // started at 294: a rest shorter than two portions is taken whole
    EXPECT_EQ(SweepPortions(301, 6), expected);

    // 1002 points of 501: never halved, two portions
    EXPECT_EQ(SweepPortions(1002, 501), (std::vector<unsigned>{501, 501}));
}

// Nor is any portion longer than the room its arrays are given.
TEST(SweepPortions, NoSweepStallsOnAnEmptyPortion)
{
    for (unsigned points : {1u, 2u, 13u, 49u, 50u, 301u, 1001u, 5001u})
        for (int exponent = 1; exponent <= 14; ++exponent) {
            for (unsigned size : {FrequencyPortionSize(points, exponent),
                                  PowerSweepPortionSize(points, exponent)}) {
                unsigned covered = 0;
                for (unsigned p : SweepPortions(points, size)) {
                    ASSERT_GT(p, 0u);
                    ASSERT_LE(p, PortionRoom(points, size));
                    covered += p;
                }
                EXPECT_EQ(covered, points);
            }
        }
}

TEST(SweepPortions, PowerCalibrationPointsPerPass)
{
    EXPECT_EQ(PowerCalibPointsPerPass(3990, 2), 12u); // 319.2 -> 320 parts
    EXPECT_EQ(PowerCalibPointsPerPass(3990, 10), 1u); // 3990 / 5000 would never finish
    EXPECT_EQ(PowerCalibPointsPerPass(10, 2), 10u);   // 0.8 -> one part
    EXPECT_EQ(PowerCalibPointsPerPass(0, 2), 1u);
}

} // namespace

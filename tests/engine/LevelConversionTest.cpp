/*
 * Checks that a level in dB converts to VSWR and to a linear amplitude ratio.
 */
#include "engine/LevelConversion.h"

#include <gtest/gtest.h>

namespace {

TEST(LevelConversion, Vswr)
{
    // -6.0206 dB is a reflection magnitude of 0.5, hence 1.5 / 0.5 = 3.
    struct Case {
        double db;
        double vswr;
    } cases[] = {
        {-6.0206, 3.0}, {0.0, 13.0}, {3.0, 13.0}, {-1.0, 13.0}, // -1 dB gives 17.4, capped
        {-20.0, 1.2222222}, {-200.0, 1.0},
    };
    for (const auto& c : cases)
        EXPECT_NEAR(DbToVswr(c.db), c.vswr, 1e-4) << c.db << " dB";
}

TEST(LevelConversion, Linear)
{
    EXPECT_DOUBLE_EQ(DbToLinear(0.0), 1.0);
    EXPECT_DOUBLE_EQ(DbToLinear(-20.0), 0.1);
    EXPECT_NEAR(DbToLinear(6.0206), 2.0, 1e-4);
}

} // namespace

/*
 * Converts dB levels to linear ratios and, through these, to VSWR.
 */
#include "engine/LevelConversion.h"

#include <algorithm>
#include <cmath>

double DbToVswr(double db)
{
    const double g = DbToLinear(std::min(db, 0.0));
    // At 0 dB the division below would be by zero.
    if (g == 1.0)
        return MaxVswr;
    return std::min((1.0 + g) / (1.0 - g), MaxVswr);
}

double DbToLinear(double db)
{
    return std::pow(10.0, 0.05 * db);
}

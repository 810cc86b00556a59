/*
 * Holds the arithmetic that cuts a sweep into portions, without any state. The size functions fix
 * a portion size once per sweep; PortionPoints and NextPortionStart then walk through the sweep
 * with it.
 */
#include "engine/SweepPortions.h"

#include <algorithm>
#include <cmath>

namespace {

// points / ceil(min(load, cap)), at least 1; a ceiling below 1 keeps all points.
unsigned DividePoints(unsigned points, double load, double cap)
{
    // 2004 points at exponent 4 give a load of 8 in FrequencyPortionSize, hence portions of 250
    // points.
    const double parts = std::ceil(std::min(load, cap));
    if (!(parts >= 1.0))
        return std::max(points, 1u);
    return std::max(static_cast<unsigned>(points / static_cast<unsigned>(parts)), 1u);
}

} // namespace

unsigned FrequencyPortionSize(unsigned points, int exponent)
{
    return DividePoints(points, std::ldexp(1.0, exponent) * points / 4008.0, 50.0);
}

unsigned PowerSweepPortionSize(unsigned points, int exponent)
{
    return DividePoints(points, std::ldexp(1.0, exponent) * points / 1200.0, 50.0);
}

unsigned PortionPoints(unsigned total, unsigned start, unsigned portionSize)
{
    const unsigned rest = start < total ? total - start : 0;
    // With 1000 points and a size of 300, the portions are 300, 300 and 400, so no short remainder
    // is left over. The product is 64 bits wide and cannot wrap.
    unsigned points = rest < 2ull * portionSize ? rest : portionSize;
    if (points > LargestWholePortion)
        points /= 2;
    return points;
}

unsigned PortionRoom(unsigned total, unsigned portionSize)
{
    return static_cast<unsigned>(std::min<unsigned long long>(total, 2ull * portionSize));
}

unsigned NextPortionStart(unsigned start, unsigned points, unsigned total)
{
    const unsigned next = start + points;
    return next >= total ? 0 : next;
}

unsigned PowerCalibPointsPerPass(unsigned count, int exponent)
{
    return DividePoints(count, std::ldexp(1.0, exponent) * count * 0.02, 5000.0);
}

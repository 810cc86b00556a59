/*
 * Does the level arithmetic of power sweeps in whole ticks and converts back to dB only for the
 * result. CommonCalibGrid derives one grid from two calibration sweeps, and FitSweepToGrid places
 * a requested sweep on such a grid or on a single calibration's own sweep. Neither keeps any
 * state.
 */
#include "engine/PowerSweepGrid.h"

#include <algorithm>
#include <cmath>
#include <cstdint>
#include <numeric>

namespace {

using Ticks = std::int64_t;
constexpr double TicksPerDb = 65536.0;

Ticks ToTicks(double level) { return std::llround(level * TicksPerDb); }
double FromTicks(Ticks ticks) { return static_cast<double>(ticks) / TicksPerDb; }

// Quotient of a non-negative distance by a positive step, rounded up.
Ticks StepsUp(Ticks distance, Ticks step) { return (distance + step - 1) / step; }

PowerSweep FromTicks(Ticks min, Ticks max, Ticks step)
{
    return {FromTicks(min), FromTicks(max), FromTicks(step)};
}

} // namespace

std::optional<PowerSweep> CommonCalibGrid(const PowerSweep& first, const PowerSweep& second)
{
    const Ticks firstStep = std::abs(ToTicks(first.step));
    const Ticks secondStep = std::abs(ToTicks(second.step));
    const Ticks step = std::lcm(firstStep, secondStep);
    const Ticks upper = std::min(ToTicks(first.max), ToTicks(second.max));
    const Ticks lower = std::max(ToTicks(first.min), ToTicks(second.min));
    const Ticks base = std::min(ToTicks(first.min), ToTicks(second.min));
    if (lower > upper)
        return std::nullopt;
    // The least common multiple with 0 is 0, so a one-level calibration ends here, before the
    // division by the step.
    if (step == 0)
        return FromTicks(lower, lower, 0);
    const Ticks gridMin = base + step * StepsUp(lower - base, step);
    if (gridMin > upper)
        return std::nullopt;
    // From a grid start of -20 with an upper bound of 0 and a step of 6, three whole steps fit and
    // the grid ends at -2.
    const Ticks gridMax = gridMin + step * ((upper - gridMin) / step);
    return FromTicks(gridMin, gridMax, gridMax - gridMin < step ? 0 : step);
}

PowerSweep FitSweepToGrid(const PowerSweep& sweep, const PowerSweep& grid)
{
    const Ticks a = ToTicks(grid.min);
    const Ticks b = ToTicks(grid.max);
    const Ticks g = ToTicks(grid.step);
    Ticks m = std::clamp(ToTicks(sweep.min), a, b);
    Ticks last = std::clamp(ToTicks(sweep.max), a, b);
    Ticks s = ToTicks(sweep.step);
    if (g <= 0)
        return FromTicks(a, a, 0);
    // The clamps above keep both distances to b non-negative, as StepsUp needs. On a grid of -20
    // to -2 in steps of 6, a sweep of -17 to -5 becomes -14 to -8.
    last = b - g * StepsUp(b - last, g);
    m = b - g * ((b - m) / g);
    if (m >= last)
        return FromTicks(m, m, 0);
    if (s != 0) {
        if (s > last - m)
            s = last - m;
        else
            s = s <= g ? g : g * (s / g);
        last = m + s * ((last - m) / s);
    }
    return FromTicks(m, last, s);
}

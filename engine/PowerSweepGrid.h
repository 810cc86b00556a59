#pragma once
// Fitting a power sweep to the level grid of dynamic-measurement calibrations. Levels are
// handled in the instrument's own resolution of 1/65536 dB as 64-bit integers, so that steps
// such as 2 and 3 dB meet exactly and their common multiple cannot overflow.
#include <optional>

struct PowerSweep {
    double min = 0.0;  // first level, dBm
    double max = 0.0;  // last level, dBm
    double step = 0.0; // level step, dB; 0 for one level
};

// The grid that two calibrations share: its step is the least common multiple of their steps,
// it starts at the first common level and ends on the grid within both ranges; step 0 when it
// holds one level. None when the two ranges have no level in common.
std::optional<PowerSweep> CommonCalibGrid(const PowerSweep& first, const PowerSweep& second);

// The sweep moved onto a grid: its ends clamped into the grid and rounded inwards onto it, its
// step a multiple of the grid's step (one level when the grid or the sweep has step 0).
PowerSweep FitSweepToGrid(const PowerSweep& sweep, const PowerSweep& grid);

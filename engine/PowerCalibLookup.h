#pragma once
// Looking up the generator's output levels of a sweep in a power calibration: a table of levels
// at frequencies start + k * step.
#include <vector>

// Output levels for `count` points evenly spaced from `from` to `to` MHz (one point takes
// `from`): linear between the two table entries around each frequency, the first entry below the
// table and the last entry at or beyond its last frequency. A table without entries, a step that
// is not positive or a count of 0 throws platform::Exception "bad power_calib data".
std::vector<double> InterpolatePowerCalib(const std::vector<double>& levels, double start,
                                          double step, double from, double to, unsigned count);


#pragma once
// Portion rules of the device filters. A sweep longer than one portion is read in portions so
// that the display follows the instrument while it measures; the portion size grows with the
// number of points and shrinks with the averaging, and a portion is never empty.

// The largest portion kept whole; a longer one is halved once.
inline constexpr unsigned LargestWholePortion = 501;

// Portion size of a frequency sweep: points / trunc(ceil(min(2^exponent * points / 4008, 50))),
// at least 1.
unsigned FrequencyPortionSize(unsigned points, int exponent);

// Portion size of a power sweep: points / ceil(min(2^exponent * points / 1200, 50)) (the whole
// sweep when that ceiling is below 1), at least 1.
unsigned PowerSweepPortionSize(unsigned points, int exponent);

// Points of the portion that starts at `start` of a sweep of `total` points: the rest whole when
// fewer than two portions remain, else one portion; above 501 points halved once.
unsigned PortionPoints(unsigned total, unsigned start, unsigned portionSize);

// Room for any portion of a sweep of `total` points: none is as long as twice the portion size.
unsigned PortionRoom(unsigned total, unsigned portionSize);

// Start of the portion after the one at `start` with `points` points: 0 once the sweep is done.
unsigned NextPortionStart(unsigned start, unsigned points, unsigned total);

// Frequencies measured in one pass of a power calibration over `count` frequencies:
// trunc(count / ceil(min(2^exponent * count * 0.02, 5000))), at least 1.
unsigned PowerCalibPointsPerPass(unsigned count, int exponent);

#pragma once
// Conversions of a level in dB into the other display units of the device filters.

// The largest VSWR shown; a reflection of 0 dB or more reads as this.
inline constexpr double MaxVswr = 13.0;

// VSWR of a reflection level in dB: G = 10^(0.05 * min(db, 0)), (1 + G) / (1 - G), at most 13.
double DbToVswr(double db);

// Linear ratio of a level in dB: 10^(0.05 * db).
double DbToLinear(double db);

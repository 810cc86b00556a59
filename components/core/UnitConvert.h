#pragma once
// A physical value as a short text with a decimal SI prefix and a unit ("1,5 кГц") and back,
// and rounding to a power of ten. Texts are UTF-8; prefixes and units are compared by
// characters, so "мк" is two letters. Pure functions, safe from any thread.
#include <cstdint>
#include <string>
#include <string_view>

enum class EDigitRoundMode : std::uint8_t {
    Nearest = 0, // halves away from zero
    Down = 1,    // floor
    Up = 2,      // ceiling
};

// x rounded to a multiple of 10^exp; 0 for a mode outside the enumeration.
double round_to(double x, int exp, EDigitRoundMode mode);

// The value as number, space, prefix and units. The magnitude is kept within 10^-12 … 999·10^12
// and the prefix chosen so that the number lies in 1 … 999, or with `useFixed` always that of
// `fixedSubMultiplier` (an exponent without a prefix gives "0", a space and the units). The
// number is rounded to a multiple of 10^roundExp and written with at most ten decimals and
// `decimalSeparator`.
std::string ValueToString(double value, std::string_view units, int roundExp, int fixedSubMultiplier,
                          bool useFixed, char decimalSeparator);

// The value in base units of a text such as "1,5 кГц", "5 kГц" (a prefix typed in the Latin
// layout) or "1e3 Гц". A comma or a point is the decimal separator. A text without a number
// reads as 0 (and so does a number too large for a double). A bare number is scaled by
// 10^defaultExp, a number with units and no prefix is in base units. NaN when the letters are
// not a known prefix followed by `units`.
double StringToValue(std::string_view text, std::string_view units, int defaultExp);

// The length of the leading number of the text as ValueToString would write it ("1,50 кГц" → 3).
int DigitCount(std::string_view text);

#pragma once
// Numbers as the windows show and read them, in the form the Windows class library's
// FloatToStrF, FormatFloat and StrToFloat gave. The decimal separator is always passed in:
// nothing here reads a locale.
//
// A value is first taken as its 18 significant decimal digits (of the 80-bit extended value)
// and then rounded half away from zero to the digits a format keeps.
#include <optional>
#include <string>
#include <string_view>

namespace platform {

enum class TFloatFormat { ffGeneral, ffExponent, ffFixed, ffNumber, ffCurrency };

// precision: significant digits (2 to 18); digits: decimals for ffFixed, ffNumber and
// ffCurrency, the least exponent digits (0 to 4) for ffExponent; unused by ffGeneral.
// ffNumber puts `thousandsSeparator` between groups of three integer digits. ffCurrency has no
// currency symbol here and is written as ffNumber.
// NaN gives "NAN", the infinities "INF" and "-INF".
std::string FloatToStrF(double value, TFloatFormat format, int precision, int digits,
                        char decimalSeparator, std::string_view thousandsSeparator = {});

// A picture of '0' (a digit always written) and '#' (a digit written when significant) with at
// most one '.' for the decimal separator, such as "0.##########". A value with more than 18
// integer digits is written as FloatToStrF(value, ffGeneral, 15, 0). Throws
// std::invalid_argument for any other picture character.
std::string FormatFloat(std::string_view pattern, double value, char decimalSeparator);

// Blanks, an optional sign, decimal digits with at most one decimal separator among them, an
// optional exponent ("E" or "e", an optional sign, digits), blanks; at least one digit before
// the exponent. A value too small for a double reads as 0. Anything else (a separator or a sign
// with no digit, among them) or a value that overflows gives nothing.
std::optional<double> StrToFloat(std::string_view text, char decimalSeparator);

// The number of a text StrToFloat reads, times 10^decimals, exactly: the digits beyond are cut
// (toward zero). Nothing for other text and for a result outside 64 bits. So "2146,624321" with
// 6 decimals is 2146624321, as no double product gives it. `cut`, when given, tells whether a
// digit other than 0 was cut.
std::optional<long long> StrToScaled(std::string_view text, char decimalSeparator, int decimals, bool* cut = nullptr);

} // namespace platform

#include "components/core/UnitConvert.h"

#include "platform/float_format.h"
#include "platform/utf8.h"

#include <array>
#include <charconv>
#include <cmath>
#include <limits>

namespace {

struct PrefixRow {
    std::u32string_view display;
    int exponent;
    // The Cyrillic and the Latin letter on the same key, for both letters of the prefix, so
    // that a prefix typed in the wrong keyboard layout is still understood.
    std::array<std::u32string_view, 4> accepted;
};

constexpr PrefixRow PrefixTable[] = {
    {U"Т", 12, {U"Т", U"N", U"T", U"Е"}},
    {U"Г", 9, {U"Г", U"U", U"G", U"П"}},
    {U"М", 6, {U"М", U"V", U"M", U"Ь"}},
    {U"к", 3, {U"к", U"r", U"k", U"л"}},
    {U"", 0, {U"а", U"f", U"", U" "}},
    {U"м", -3, {U"м", U"v", U"m", U"ь"}},
    {U"мк", -6, {U"ч", U"x", U"u", U"г"}},
    {U"н", -9, {U"н", U"y", U"n", U"т"}},
    {U"п", -12, {U"п", U"g", U"p", U"з"}},
};

constexpr int NoPrefix = -1;
const char NumberPicture[] = "0.##########";

// The exponent of a prefix text, NoPrefix when nothing matches.
int ExponentOfPrefix(std::u32string_view prefix)
{
    for (const PrefixRow& row : PrefixTable) {
        if (prefix == row.display)
            return row.exponent;
        for (std::u32string_view letter : row.accepted)
            if (prefix == letter)
                return row.exponent;
    }
    return NoPrefix;
}

// The display prefix of an exponent, or "-" when no row has it.
std::string PrefixOfExponent(int exponent)
{
    for (const PrefixRow& row : PrefixTable)
        if (row.exponent == exponent)
            return platform::EncodeUtf8(row.display);
    return "-";
}

double PowerOfTen(int exponent) { return std::pow(10.0, exponent); }

// number·10^exponent; a negative exponent divides by the exact power, which keeps 5·10^-3 at 0.005.
double Scaled(double number, int exponent)
{
    return exponent >= 0 ? number * PowerOfTen(exponent) : number / PowerOfTen(-exponent);
}

bool IsDigit(char32_t c) { return c >= '0' && c <= '9'; }
bool IsBlank(char c) { return c == ' ' || (c >= '\t' && c <= '\r'); }

// The leading number of a text as a C-locale stream reads it (blanks, sign, digits, point,
// exponent), 0 when there is none; a comma counts as the point.
double LeadingNumber(std::string_view text)
{
    std::string s(text);
    for (char& c : s)
        if (c == ',')
            c = '.';
    size_t i = 0;
    while (i < s.size() && IsBlank(s[i]))
        ++i;
    if (i < s.size() && s[i] == '+' && i + 1 < s.size() && s[i + 1] != '-' && s[i + 1] != '+')
        ++i; // from_chars takes '-' but not '+'
    double number = 0;
    const auto result = std::from_chars(s.data() + i, s.data() + s.size(), number);
    if (result.ec != std::errc() || std::isinf(number) || std::isnan(number))
        return 0;
    return number;
}

// Every character except the parts of a number and the space.
std::u32string Letters(const std::u32string& text)
{
    std::u32string letters;
    for (char32_t c : text) {
        if (!IsDigit(c) && c != '+' && c != '-' && c != '.' && c != ',' && c != ' ' && c != 'e' && c != 'E')
            letters += c;
    }
    return letters;
}

// Brings |value| into 1 … 999 in at most five steps of a thousand; the exponent it took.
int EngineeringExponent(double& value)
{
    bool multiplied = false;
    for (int pass = 0; pass < 5; ++pass) {
        const double magnitude = std::fabs(value);
        if (magnitude >= 1 && magnitude < 1000)
            return multiplied ? -3 * pass : 3 * pass;
        if (magnitude < 1) {
            value /= PowerOfTen(-3);
            multiplied = true;
        } else {
            value /= PowerOfTen(3);
        }
    }
    return 0;
}

} // namespace

double round_to(double x, int exp, EDigitRoundMode mode)
{
    const double step = static_cast<double>(std::pow(10.0L, static_cast<long double>(exp)));
    switch (mode) {
    case EDigitRoundMode::Nearest:
        return x > 0 ? std::floor(x / step + 0.5) * step : std::ceil(x / step - 0.5) * step;
    case EDigitRoundMode::Down:
        return std::floor(x / step) * step;
    case EDigitRoundMode::Up:
        return std::ceil(x / step) * step;
    }
    return 0;
}

std::string ValueToString(double value, std::string_view units, int roundExp, int fixedSubMultiplier,
                          bool useFixed, char decimalSeparator)
{
    const double largest = 999e12, smallest = 1e-12;
    if (std::fabs(value) > largest)
        value = std::copysign(largest, value);
    else if (value != 0 && std::fabs(value) < smallest)
        value = std::copysign(smallest, value);

    std::string prefix;
    if (useFixed) {
        prefix = PrefixOfExponent(fixedSubMultiplier);
        value /= PowerOfTen(fixedSubMultiplier);
    } else {
        const int exponent = value == 0 || std::isnan(value) ? 0 : EngineeringExponent(value);
        prefix = PrefixOfExponent(exponent);
    }
    if (prefix == "-")
        return "0 " + std::string(units);
    return platform::FormatFloat(NumberPicture, round_to(value, roundExp, EDigitRoundMode::Nearest),
                                 decimalSeparator)
           + " " + prefix + std::string(units);
}

double StringToValue(std::string_view text, std::string_view units, int defaultExp)
{
    const double number = LeadingNumber(text);
    if (number == 0)
        return 0;
    const auto chars = platform::DecodeUtf8(text);
    const auto unitChars = platform::DecodeUtf8(units);
    const double nan = std::numeric_limits<double>::quiet_NaN();
    if (!chars || !unitChars)
        return nan;
    const std::u32string letters = Letters(*chars);
    if (letters.size() < unitChars->size()) {
        const int exponent = ExponentOfPrefix(letters);
        if (exponent == NoPrefix)
            return nan;
        return Scaled(number, exponent == 0 ? defaultExp : exponent);
    }
    const size_t split = letters.size() - unitChars->size();
    const int exponent = ExponentOfPrefix(std::u32string_view(letters).substr(0, split));
    if (exponent == NoPrefix || letters.substr(split) != *unitChars)
        return nan;
    return Scaled(number, exponent);
}

int DigitCount(std::string_view text)
{
    return static_cast<int>(platform::FormatFloat(NumberPicture, LeadingNumber(text), '.').size());
}

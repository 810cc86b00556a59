/*
 * Writes numbers as text and reads them back with rounding and separators of its own, independent
 * of the locale. For output, a double becomes a Decimal, RoundTo cuts it to the digits wanted, and
 * small helpers lay out the integer part, decimals or exponent; since rounding can raise the
 * exponent, the layout is chosen after it. For input, ReadNumberParts checks and splits the text
 * once for both StrToFloat and StrToScaled. The public functions keep no state between calls.
 */
#include "platform/float_format.h"

#include <algorithm>
#include <charconv>
#include <cmath>
#include <cstdlib>
#include <limits>
#include <stdexcept>

namespace platform {
namespace {

// value = ±0.d1d2d3… × 10^exponent; no trailing zeros; zero has no digits and exponent 0.
struct Decimal {
    bool negative = false;
    // The first digit is not 0 unless the value is zero, and the exponent places the point: 1234.5
    // is "12345" with exponent 4, and 0.05 is "5" with exponent -1.
    std::string digits;
    int exponent = 0;

    bool IsZero() const { return digits.empty(); }
    // The digit at a position, '0' past the end.
    char At(int index) const
    {
        // Negative positions give '0' too, which supplies the zeros between the point and the
        // first digit of a small value.
        return index >= 0 && index < static_cast<int>(digits.size()) ? digits[static_cast<size_t>(index)] : '0';
    }
};

// Also the highest precision and the most decimals that FloatToStrF accepts.
constexpr int ExtendedDigits = 18;

void DropTrailingZeros(Decimal& d)
{
    while (!d.digits.empty() && d.digits.back() == '0')
        d.digits.pop_back();
    // A value that is or was rounded to zero loses its sign here, so -0.3 without decimals prints
    // as "0" and not "-0".
    if (d.digits.empty()) {
        d.negative = false;
        d.exponent = 0;
    }
}

// The 18 significant digits of a finite value.
Decimal ToDecimal(double value)
{
    char text[64];
    // The precision counts the digits after the point, hence one less than the total. The sign is
    // left out and taken from signbit, so the first character is a digit.
    const auto result = std::to_chars(text, text + sizeof text, static_cast<long double>(std::fabs(value)),
                                      std::chars_format::scientific, ExtendedDigits - 1);
    const std::string_view s(text, static_cast<size_t>(result.ptr - text)); // d.ddd…e±xx
    Decimal d;
    d.negative = std::signbit(value);
    d.digits.assign(1, s[0]);
    d.digits.append(s.substr(2, ExtendedDigits - 1));
    const size_t e = s.find('e') + 1;
    const size_t sign = s[e] == '+' ? 1 : 0; // from_chars takes '-' but not '+'
    std::from_chars(s.data() + e + sign, s.data() + s.size(), d.exponent);
    // Scientific form has one digit before the point, Decimal has none: 5e-01 becomes 0.5 × 10^0.
    ++d.exponent;
    DropTrailingZeros(d);
    return d;
}

// Rounds half away from zero to `count` significant digits (none or fewer: the value may round
// to zero or up to one unit of the first place).
void RoundTo(Decimal& d, int count)
{
    // There is nothing to cut, and the digit read below is sure to exist once this has passed.
    if (count >= static_cast<int>(d.digits.size()))
        return;
    // The first digit lies more than one place below the last one kept, so the value is under half
    // a unit and becomes zero.
    if (count < 0) {
        d.digits.clear();
    } else {
        // With count 0 the first digit itself decides: 0.7 becomes 1 through the insertion below,
        // and 0.3 becomes zero.
        const bool up = d.digits[static_cast<size_t>(count)] >= '5';
        d.digits.resize(static_cast<size_t>(count));
        if (up) {
            int i = count - 1;
            while (i >= 0 && d.digits[static_cast<size_t>(i)] == '9')
                d.digits[static_cast<size_t>(i--)] = '0';
            if (i >= 0) {
                ++d.digits[static_cast<size_t>(i)];
            } else {
                // All kept digits were 9, or none was kept, so the carry makes a new first digit.
                // 0.996 to two digits goes from "99" to "00" to "100" with exponent 1, which is 1
                // once the zeros are dropped.
                d.digits.insert(d.digits.begin(), '1');
                ++d.exponent;
            }
        }
    }
    DropTrailingZeros(d);
}

std::string Sign(const Decimal& d) { return d.negative ? "-" : ""; }

// The first `exponent` digits (zeros where the digits run out), "0" for none.
std::string IntegerPart(const Decimal& d)
{
    if (d.exponent <= 0)
        return "0";
    std::string out;
    // The exponent may exceed the digit count: "12" with exponent 4 gives "1200".
    for (int i = 0; i < d.exponent; ++i)
        out += d.At(i);
    return out;
}

// `count` decimals (zeros where the digits run out).
std::string Decimals(const Decimal& d, int count)
{
    std::string out;
    // The first decimal stands at index exponent. For 0.05 that is -1, so two decimals read '0'
    // and then '5'.
    for (int i = 0; i < count; ++i)
        out += d.At(d.exponent + i);
    return out;
}

std::string Grouped(const std::string& integer, std::string_view separator)
{
    std::string out;
    for (size_t i = 0; i < integer.size(); ++i) {
        // Counts the digits still to come, so groups are formed from the right: "1234567" is split
        // before the 2 and the 5. The test on i keeps "123" from starting with a separator.
        if (i > 0 && (integer.size() - i) % 3 == 0)
            out += separator;
        out += integer[i];
    }
    return out;
}

std::string General(const Decimal& d, int precision, char separator)
{
    std::string out = Sign(d);
    const int e = d.exponent;
    const int count = static_cast<int>(d.digits.size());
    // Plain notation runs from 0.0001 up to as many integer digits as the precision. 0.0005 has
    // exponent -3 and stays as it is, while 0.00005 has -4 and becomes "5E-5".
    if (e >= -3 && e <= precision) {
        out += IntegerPart(d);
        // Decimals are written only if digits remain after the integer part. 123.45 has five
        // digits and exponent 3, so two follow the separator; 0.05 has one digit and exponent -1,
        // which also makes two.
        if (count > std::max(e, 0))
            out += separator + Decimals(d, count - e);
        return out;
    }
    out += d.At(0);
    if (count > 1)
        out += separator + d.digits.substr(1);
    const int shown = e - 1;
    return out + "E" + (shown < 0 ? "-" : "") + std::to_string(std::abs(shown));
}

std::string Exponent(const Decimal& d, int precision, int digits, char separator)
{
    // Zero has exponent 0 in Decimal, and taking one off would print it with E-1.
    const int shown = d.IsZero() ? 0 : d.exponent - 1;
    std::string exponent = std::to_string(std::abs(shown));
    // digits is here the least number of exponent digits, four at most: 1234.5 with precision 5
    // and digits 3 gives "1.2345E+003".
    exponent.insert(0, static_cast<size_t>(std::max(0, std::clamp(digits, 0, 4) - static_cast<int>(exponent.size()))), '0');
    std::string mantissa(1, d.At(0));
    mantissa += separator;
    for (int i = 1; i < precision; ++i)
        mantissa += d.At(i);
    return Sign(d) + mantissa + "E" + (shown < 0 ? "-" : "+") + exponent;
}

std::string NotFinite(double value)
{
    if (std::isnan(value))
        return "NAN";
    return value < 0 ? "-INF" : "INF";
}

// The picture "0#…0.00##…": least integer digits, least and most decimals.
struct Picture {
    int minInteger = 0;
    int minDecimals = 0;
    int maxDecimals = 0;
};

// "0.00##" gives one integer digit, two decimals at least and four at most. A '#' before the point
// adds nothing. Other characters throw, a second point among them.
Picture ParsePicture(std::string_view pattern)
{
    Picture picture;
    const size_t point = pattern.find('.');
    const std::string_view integer = pattern.substr(0, point);
    const std::string_view fraction = point == std::string_view::npos ? std::string_view() : pattern.substr(point + 1);
    for (char c : integer) {
        if (c != '0' && c != '#')
            throw std::invalid_argument("unsupported number picture: " + std::string(pattern));
        picture.minInteger += c == '0';
    }
    for (char c : fraction) {
        // maxDecimals runs ahead of minDecimals once a '#' was seen, so a '0' after it, as in
        // "0.#0", is refused.
        if ((c != '0' && c != '#') || (c == '0' && picture.maxDecimals > picture.minDecimals))
            throw std::invalid_argument("unsupported number picture: " + std::string(pattern));
        picture.minDecimals += c == '0';
        ++picture.maxDecimals;
    }
    return picture;
}

bool IsDigit(char c) { return c >= '0' && c <= '9'; }

// Decimal order of a digit string: positive when the value is at least 1.
long long Order(std::string_view integer, std::string_view fraction, long long exponent)
{
    const size_t firstInteger = integer.find_first_not_of('0');
    if (firstInteger != std::string_view::npos)
        return static_cast<long long>(integer.size() - firstInteger) + exponent;
    const size_t firstFraction = fraction.find_first_not_of('0');
    return -static_cast<long long>(firstFraction == std::string_view::npos ? 0 : firstFraction) + exponent;
}

} // namespace

std::string FloatToStrF(double value, TFloatFormat format, int precision, int digits,
                        char decimalSeparator, std::string_view thousandsSeparator)
{
    if (!std::isfinite(value))
        return NotFinite(value);
    // Two digits at least, so the mantissa of the exponent form has a digit after its separator.
    precision = std::clamp(precision, 2, ExtendedDigits);
    digits = std::clamp(digits, 0, ExtendedDigits);
    const bool fixed = format == TFloatFormat::ffFixed || format == TFloatFormat::ffNumber
                       || format == TFloatFormat::ffCurrency;

    Decimal d = ToDecimal(value);
    // Fixed forms round at a decimal place, but to no more digits than the precision. 1234.567
    // with two decimals keeps 4 + 2 digits and gives "1234.57"; with precision 5 it gives
    // "1234.60".
    RoundTo(d, fixed ? std::min(precision, d.exponent + digits) : precision);
    if (format == TFloatFormat::ffExponent)
        return Exponent(d, precision, digits, decimalSeparator);
    // Tested after rounding: 999.7 with precision 3 and no decimals becomes 1000, whose exponent 4
    // exceeds the precision, so General writes "1E3".
    if (!fixed || d.exponent > precision)
        return General(d, precision, decimalSeparator);

    std::string integer = IntegerPart(d);
    // ffNumber and ffCurrency take the same path; no currency sign is added.
    if (format != TFloatFormat::ffFixed)
        integer = Grouped(integer, thousandsSeparator);
    std::string out = Sign(d) + integer;
    if (digits > 0)
        out += decimalSeparator + Decimals(d, digits);
    return out;
}

std::string FormatFloat(std::string_view pattern, double value, char decimalSeparator)
{
    // Parsed before the value is looked at, so a bad picture throws for infinities and NaN too.
    const Picture picture = ParsePicture(pattern);
    if (!std::isfinite(value))
        return NotFinite(value);
    Decimal d = ToDecimal(value);
    // A value with more integer digits than Decimal holds ignores the picture and is written in
    // general form with 15 digits.
    if (d.exponent > ExtendedDigits)
        return FloatToStrF(value, TFloatFormat::ffGeneral, 15, 0, decimalSeparator);
    RoundTo(d, d.exponent + picture.maxDecimals);

    // Values below 1 start with no integer digit, and the '0' places of the picture add them: 0.5
    // gives ".5" for "#.##" and "0.5" for "0.##". For "000.0", 7.25 gives "007.3".
    std::string integer = d.exponent > 0 ? IntegerPart(d) : "";
    if (static_cast<int>(integer.size()) < picture.minInteger)
        integer.insert(0, static_cast<size_t>(picture.minInteger) - integer.size(), '0');
    std::string decimals = Decimals(d, picture.maxDecimals);
    // Removes zeros only from the optional places: for "0.00##", 1.5 first has "5000" and ends as
    // "1.50".
    while (static_cast<int>(decimals.size()) > picture.minDecimals && decimals.back() == '0')
        decimals.pop_back();
    std::string out = Sign(d) + integer;
    if (!decimals.empty())
        out += decimalSeparator + decimals;
    return out;
}

namespace {

// A number's text taken apart: sign, the digits either side of the separator, the exponent
// (more than 9 exponent digits only matter for their sign).
struct NumberParts {
    bool negative = false;
    // Both views point into the text being read and are valid only as long as it is.
    std::string_view integer;
    std::string_view fraction;
    long long exponent = 0;
};

std::optional<NumberParts> ReadNumberParts(std::string_view text, char decimalSeparator)
{
    const size_t first = text.find_first_not_of(' ');
    if (first == std::string_view::npos)
        return std::nullopt;
    // Only spaces are trimmed, and at least one character is left, so reading text[0] below is
    // valid.
    text = text.substr(first, text.find_last_not_of(' ') - first + 1);

    NumberParts number;
    size_t i = 0;
    number.negative = text[i] == '-';
    if (text[i] == '+' || text[i] == '-')
        ++i;
    auto digitsFrom = [&](size_t start) {
        size_t end = start;
        while (end < text.size() && IsDigit(text[end]))
            ++end;
        return text.substr(start, end - start);
    };
    number.integer = digitsFrom(i);
    i += number.integer.size();
    // Digits may be missing on one side, so "5." and ".5" are both numbers.
    if (i < text.size() && text[i] == decimalSeparator) {
        number.fraction = digitsFrom(++i);
        i += number.fraction.size();
    }
    // A number has a digit: a separator alone is none.
    if (number.integer.empty() && number.fraction.empty())
        return std::nullopt;
    if (i < text.size() && (text[i] == 'e' || text[i] == 'E')) {
        ++i;
        const bool negativeExponent = i < text.size() && text[i] == '-';
        if (i < text.size() && (text[i] == '+' || text[i] == '-'))
            ++i;
        const std::string_view exponentDigits = digitsFrom(i);
        if (exponentDigits.empty())
            return std::nullopt;
        i += exponentDigits.size();
        // The cap keeps atoll within range and later sums of exponent and digit count far from
        // overflow.
        number.exponent =
            exponentDigits.size() > 9 ? 1000000000LL : std::atoll(std::string(exponentDigits).c_str());
        if (negativeExponent)
            number.exponent = -number.exponent;
    }
    // Anything left over, such as a unit or a second separator, refuses the whole text.
    if (i != text.size())
        return std::nullopt;
    return number;
}

} // namespace

std::optional<double> StrToFloat(std::string_view text, char decimalSeparator)
{
    const auto parts = ReadNumberParts(text, decimalSeparator);
    if (!parts)
        return std::nullopt;
    // from_chars knows only '.', so the number is put together again in that form: "-,5" read with
    // ',' becomes "-0.5e0".
    const std::string number = std::string(parts->negative ? "-" : "")
                               + (parts->integer.empty() ? "0" : std::string(parts->integer)) + "."
                               + std::string(parts->fraction) + "e" + std::to_string(parts->exponent);
    double value = 0;
    const auto result = std::from_chars(number.data(), number.data() + number.size(), value);
    if (result.ec == std::errc::result_out_of_range) {
        // from_chars reports too large and too small alike and leaves value unset. "1e400" has
        // order 401 and gives nothing; "1e-400" has order -399 and gives zero with its sign.
        if (Order(parts->integer, parts->fraction, parts->exponent) > 0)
            return std::nullopt;
        return parts->negative ? -0.0 : 0.0;
    }
    if (result.ec != std::errc())
        return std::nullopt;
    return value;
}

// Works on the digits themselves, without a double in between, so no binary rounding enters. Extra
// decimals are cut off, not rounded, and cut reports whether one of them was not 0.
std::optional<long long> StrToScaled(std::string_view text, char decimalSeparator, int decimals, bool* cut)
{
    const auto parts = ReadNumberParts(text, decimalSeparator);
    if (!parts)
        return std::nullopt;
    std::string digits = std::string(parts->integer) + std::string(parts->fraction);
    // Leading zeros must go, as the length of digits is compared with kMostDigits below; a zero
    // becomes an empty string.
    digits.erase(0, std::min(digits.find_first_not_of('0'), digits.size()));
    // The value is digits × 10^shift.
    const long long shift = parts->exponent - static_cast<long long>(parts->fraction.size()) + decimals;
    constexpr long long kMostDigits = 19;
    // "12.345" with two decimals has digits "12345" and shift -1, so four are kept: the result is
    // 1234 and cut is true. "1.5" has shift 1, keeps both digits and becomes 150.
    const size_t kept = static_cast<size_t>(std::max(0LL, static_cast<long long>(digits.size()) + std::min(shift, 0LL)));
    if (cut)
        *cut = digits.find_first_not_of('0', kept) != std::string::npos;
    if (shift < 0)
        digits.resize(kept);
    else if (!digits.empty() && static_cast<long long>(digits.size()) + shift > kMostDigits)
        return std::nullopt;
    else if (!digits.empty())
        digits.append(static_cast<size_t>(shift), '0');
    if (digits.empty())
        return 0;
    unsigned long long magnitude = 0;
    std::from_chars(digits.data(), digits.data() + digits.size(), magnitude);
    // The limit is the same for both signs, so the negation below cannot overflow; the lowest long
    // long itself is refused.
    if (magnitude > static_cast<unsigned long long>(std::numeric_limits<long long>::max()))
        return std::nullopt;
    const auto value = static_cast<long long>(magnitude);
    return parts->negative ? -value : value;
}

} // namespace platform

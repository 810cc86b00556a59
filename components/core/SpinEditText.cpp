/*
 * Turns the edit's text into a number and back, and steps it. `Step` reads the text with
 * `ValueOf`, moves the number and writes it with `TextOf`, which also clamps and, in units mode,
 * rounds; a result therefore already obeys the settings. `SpinEditText` holds only a reference to
 * its settings, so they must outlive it, and a change to them takes effect at the next call.
 */
#include "components/core/SpinEditText.h"

#include "components/core/TextHelpers.h"
#include "components/core/UnitConvert.h"

#include <algorithm>
#include <array>
#include <charconv>
#include <cmath>
#include <limits>

namespace components {

namespace {

constexpr double NaN = std::numeric_limits<double>::quiet_NaN();

// The array size must follow the entries: a shorter list would leave empty views at the end, which
// the emptiness test in `IsPrefixKey` keeps from matching.
constexpr std::array<std::string_view, 34> PrefixKeys = {
    "Т", "N", "T", "Е", // tera
    "Г", "U", "G", "П", // giga
    "М", "V", "M", "Ь", // mega
    "к", "r", "k", "л", // kilo
    "м", "v", "m", "ь", // milli
    "ч", "x", "u", "г", // micro
    "н", "y", "n", "т", // nano
    "п", "g", "p", "з", // pico
    "а", "f",           // no prefix
};

} // namespace

double StrToFloatAnySeparator(std::string_view text, char decimalSeparator)
{
    // The empty text has to be caught here, because the reader below reports it like junk and it
    // would become 0 instead of NaN.
    if (text.empty())
        return NaN;
    return ReadNumberAnySeparator(text, decimalSeparator).value_or(0.0);
}

std::optional<double> ReadNumberAnySeparator(std::string_view text, char decimalSeparator)
{
    if (text.empty())
        return std::nullopt;
    std::string unified(text);
    // Both signs become the same separator, so digit grouping is not understood: "1,234.5" reaches
    // the conversion with two separators.
    for (char& c : unified)
        if (c == '.' || c == ',')
            c = decimalSeparator;
    return platform::StrToFloat(unified, decimalSeparator);
}

int SubMultiplierOf(double value, bool negate)
{
    if (negate)
        value = -value;
    // The logarithm of zero is minus infinity, which has no int value.
    if (value == 0)
        return 0;
    double b = std::log10(std::fabs(value));
    // Lifts positive powers of ten just over the boundary. For 1e-6, b is a little above -6,
    // truncates to -5, goes to -3 and ends at -6; without the nudge it would end at -9. Negative
    // values get none, which is why -1 gives -3.
    if (value > 0)
        b += 1e-10;
    // Integer division rounds towards zero, so values below 1 land one prefix too high and the
    // next test takes off 3: 0.5 has b = -0.3, gives 0, then -3.
    int result = static_cast<int>(std::trunc(b)) / 3 * 3;
    if (b <= 0)
        result -= 3;
    return result;
}

bool IsPrefixKey(std::string_view character)
{
    return !character.empty()
           && std::find(PrefixKeys.begin(), PrefixKeys.end(), character) != PrefixKeys.end();
}

double SpinEditText::ValueOf(std::string_view text) const
{
    if (s_.EnableUnits)
        return StringToValue(text, s_.Units, DefaultExponent());
    return StrToFloatAnySeparator(text, s_.DecimalSeparator);
}

std::string SpinEditText::TextOf(double value) const
{
    if (std::isnan(value))
        return {};
    // Clamping comes after rounding, so a bound finer than the accuracy survives: with accuracy 0
    // and a maximum of 2.5, the value 2.7 rounds to 3 and is then limited to 2.5.
    if (s_.EnableUnits)
        return UnitsText(CorrectValue(Round(value)));
    return platform::FloatToStrF(CorrectValue(value), s_.Format, s_.Precision, s_.Digits,
                                 s_.DecimalSeparator);
}

double SpinEditText::CorrectValue(double value) const
{
    // NaN fails both comparisons below and comes back unchanged.
    if (!s_.Values.empty() || s_.MinValue == s_.MaxValue)
        return value;
    if (value < s_.MinValue)
        return s_.MinValue;
    if (value > s_.MaxValue)
        return s_.MaxValue;
    return value;
}

int SpinEditText::GetNearestValueListIndex(double x) const
{
    int best = -1;
    for (int i = 0; i < static_cast<int>(s_.Values.size()); ++i)
        if (best < 0 || std::fabs(s_.Values[i] - x) < std::fabs(s_.Values[best] - x))
            best = i;
    return best;
}

std::string SpinEditText::Step(std::string_view text, int n) const
{
    const double value = ValueOf(text);
    if (std::isnan(value))
        return TextOf(0);
    if (!s_.Values.empty()) {
        const int last = static_cast<int>(s_.Values.size()) - 1;
        // The move starts from the nearest entry, not from the typed value: in 1, 5, 10 the text 6
        // counts as 5, so one step up gives 10 and one down gives 1.
        return TextOf(s_.Values[std::clamp(GetNearestValueListIndex(value) + n, 0, last)]);
    }
    if (!s_.EnableUnits)
        return TextOf(value + n * s_.Increment);
    // Stepping down turns the sign, so that 1 yields exponent -3 and can continue in the smaller
    // prefix.
    double exponent = SubMultiplierOf(value, n < 0);
    std::string result(text);
    const double sign = n < 0 ? -1 : 1;
    // Units mode goes step by step, since the step size may shrink on the way. With increment 1
    // and accuracy 0, two steps down from 2000 give 1000 and then 999.
    for (int pass = 0; pass < std::abs(n); ++pass) {
        const double v = ValueOf(result);
        if (s_.UseFixedSubMultiplier) {
            exponent = s_.FixedSubMultiplier;
        } else {
            const double stepNow = s_.Increment * std::pow(10.0, std::trunc(exponent));
            // Moving towards zero, a step as large as the value itself would reach or cross zero,
            // so the next smaller prefix is used. The exponent is not raised again when moving
            // away: two steps up from 999 give 1000 and 1001.
            if ((v > 0 && n < 0 && v <= stepNow) || (v < 0 && n > 0 && -v <= stepNow))
                exponent -= 3;
            // The floor must follow the reduction; otherwise the step could fall below the
            // rounding and `TextOf` would round it away.
            exponent = std::max<double>(exponent, s_.Accuracy);
        }
        result = TextOf(v + sign * s_.Increment * std::pow(10.0, std::trunc(exponent)));
    }
    return result;
}

PrefixEdit SpinEditText::SetPrefix(std::string_view text, int caret, bool hasSelection,
                                   PrefixEditKey key, std::string_view prefix) const
{
    // `a` is a byte offset but is compared with a caret in characters; the two agree while the
    // number part is plain ASCII. In "12 кГц" it is 2 and `length` is 6.
    const std::size_t blank = text.find(' ');
    const int a = static_cast<int>(blank == std::string_view::npos ? text.size() : blank);
    const std::string number(text.substr(0, static_cast<std::size_t>(a)));
    const int length = static_cast<int>(text_length(text));
    PrefixEdit edit;
    switch (key) {
    case PrefixEditKey::Delete:
        // Delete at the blank or after it strips prefix and units together; before it, or with a
        // selection, `changed` stays false.
        if (caret >= a && !hasSelection)
            edit = {true, number, a, false, false};
        break;
    case PrefixEditKey::Backspace:
        // Unlike Delete, the caret must be past the blank's position: at 2 in "12 кГц" Backspace
        // would remove a digit, so it is left alone.
        if (caret > a && caret <= length && !hasSelection)
            edit = {true, number, a, true, true};
        break;
    case PrefixEditKey::Prefix:
        // Only the prefix is replaced and the digits stay, so the value changes: "12 кГц" becomes
        // "12 МГц". The character goes in as passed, without a check against the key table.
        edit = {true, number + " " + std::string(prefix) + s_.Units, caret, false, false};
        break;
    case PrefixEditKey::Enter:
        break;
    }
    return edit;
}

std::string SpinEditText::ListRowText(double value) const
{
    // Neither rounding nor clamping applies here, unlike in `TextOf`.
    if (s_.EnableUnits)
        return UnitsText(value);
    return platform::FloatToStrF(value, platform::TFloatFormat::ffGeneral, 15, 0,
                                 s_.DecimalSeparator);
}

double SpinEditText::ListRowValue(std::string_view rowText) const
{
    return StringToValue(rowText, s_.Units, DefaultExponent());
}

double SpinEditText::Round(double value) const
{
    return round_to(value, s_.Accuracy, EDigitRoundMode::Nearest);
}

std::string SpinEditText::UnitsText(double value) const
{
    return ValueToString(value, s_.Units, -12, s_.FixedSubMultiplier, s_.UseFixedSubMultiplier,
                         s_.DecimalSeparator);
}

int SpinEditText::DefaultExponent() const
{
    return s_.UseFixedSubMultiplier ? s_.FixedSubMultiplier : 0;
}

bool IsValidChar(std::string_view character, bool editorEnabled, bool skipBackspace)
{
    // A Cyrillic letter takes two bytes in UTF-8 and is refused by its size alone, so prefix keys
    // have to be handled apart from this filter.
    if (!editorEnabled || character.size() != 1)
        return false;
    const char c = character[0];
    if (c == '\b')
        return !skipBackspace;
    return c == '+' || c == ',' || c == '-' || c == '.' || (c >= '0' && c <= '9');
}

std::vector<double> ParseValuesList(std::string_view text)
{
    std::vector<double> values;
    const char* p = text.data();
    const char* end = p + text.size();
    while (true) {
        while (p < end && (*p == ' ' || *p == '\t' || *p == '\r' || *p == '\n'))
            ++p;
        const char* tokenEnd = std::find_if(p, end, [](char c) {
            return c == ' ' || c == '\t' || c == '\r' || c == '\n';
        });
        double value = 0;
        const std::from_chars_result read = std::from_chars(p, tokenEnd, value);
        // A token must be consumed whole: "1 2,5 3" stops at the comma and gives only 1.
        if (p == end || read.ec != std::errc() || read.ptr != tokenEnd)
            return values;
        values.push_back(value);
        p = tokenEnd;
    }
}

std::string FormatValuesList(const std::vector<double>& values)
{
    std::string text;
    for (double value : values) {
        // Six significant digits with sign, point and exponent need at most 13 characters, as in
        // "-1.23457e-308". `to_chars` writes no terminating zero, hence the append up to
        // `written.ptr`.
        char buffer[32];
        const auto written = std::to_chars(buffer, buffer + sizeof buffer, value,
                                           std::chars_format::general, 6);
        if (!text.empty())
            text += ' ';
        text.append(buffer, written.ptr);
    }
    return text;
}

int StepListHeightInItems(int rows)
{
    // The height stops growing at 15 rows: 14 give 15, and 15 or more give 16.
    return rows < 15 ? rows + 1 : 16;
}

} // namespace components

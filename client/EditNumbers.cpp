/*
 * Turns the text of edits into integers, doubles and whole Hz, and turns values back into display
 * text and refusal messages. Readers report unreadable text as an empty optional or replace it
 * with the caller's fallback, and none of them throws. The message builders all end in
 * RefusalMessage, which only composes the string; stopping the send is left to the caller. No
 * state is kept between calls.
 */
#include "client/EditNumbers.h"

#include "platform/float_format.h"

#include <charconv>
#include <cmath>
#include <cstdio>

namespace client {

std::optional<std::int64_t> ParseInteger(std::string_view text)
{
    std::size_t i = 0;
    while (i < text.size() && (text[i] == ' ' || text[i] == '\t'))
        ++i;
    text.remove_prefix(i);
    bool negative = false;
    if (!text.empty() && (text[0] == '+' || text[0] == '-')) {
        negative = text[0] == '-';
        text.remove_prefix(1);
    }
    if (text.empty() || text[0] < '0' || text[0] > '9')
        return std::nullopt;
    std::uint64_t magnitude = 0;
    const auto [end, error] = std::from_chars(text.data(), text.data() + text.size(), magnitude);
    // Both tests are needed: `error` catches digits beyond 64 bits, `end` catches anything after
    // the digits, so "12 " with a trailing blank is refused.
    if (error != std::errc{} || end != text.data() + text.size())
        return std::nullopt;
    constexpr std::uint64_t limit = std::uint64_t{1} << 63;
    // The negative range reaches one further: "-9223372036854775808" is accepted, the same digits
    // without the minus are not.
    if (magnitude > limit || (!negative && magnitude == limit))
        return std::nullopt;
    // Negating while still unsigned avoids signed overflow when the magnitude is 2^63.
    return negative ? static_cast<std::int64_t>(0 - magnitude) : static_cast<std::int64_t>(magnitude);
}

std::int64_t IntegerOr(std::string_view text, std::int64_t fallback)
{
    return ParseInteger(text).value_or(fallback);
}

double NumberOr(std::string_view text, char separator, double fallback)
{
    return platform::StrToFloat(text, separator).value_or(fallback);
}

std::optional<std::int64_t> HzOfMHzText(std::string_view text, char separator, bool* belowHz)
{
    // 1 MHz is 10^6 Hz, so "1.5" with separator '.' gives 1500000.
    constexpr int kHzDigits = 6;
    return platform::StrToScaled(text, separator, kHzDigits, belowHz);
}

std::string NumberText(double value, char separator)
{
    return platform::FloatToStrF(value, platform::TFloatFormat::ffGeneral, 15, 0, separator);
}

std::string HexText(std::uint64_t value, int digits)
{
    // `digits` is a minimum width: 255 with 4 gives "0x00FF". Widths above 29 would be cut by the
    // buffer.
    char text[32];
    std::snprintf(text, sizeof text, "0x%0*llX", digits, static_cast<unsigned long long>(value));
    return text;
}

namespace {

std::int64_t Saturate(double value)
{
    if (std::isnan(value))
        return 0;
    // As a double this literal is 2^63, the first value that no longer fits; casting it would be
    // undefined.
    if (value >= 9223372036854775807.0)
        return INT64_MAX;
    if (value <= -9223372036854775808.0)
        return INT64_MIN;
    return static_cast<std::int64_t>(value);
}

// "«field»: «text»", then `what`, then that nothing was sent. Built by appending: GCC 12 reports
// a false overlap (-Wrestrict) for a literal put in front of a string.
std::string RefusalMessage(std::string_view field, std::string_view text, std::string_view what)
{
    std::string message = "«";
    message += field;
    message += "»: «";
    message += text;
    message += "»";
    message += what;
    message += "; в прибор ничего не отправлено";
    return message;
}

} // namespace

std::int64_t RoundToInt64(double value)
{
    // Halves go away from zero: 2.5 gives 3, -2.5 gives -3.
    return Saturate(std::round(value));
}

std::int64_t TruncToInt64(double value)
{
    return Saturate(value);
}

std::string NotReadMessage(std::string_view field, std::string_view text, std::string_view kind)
{
    return RefusalMessage(field, text, std::string(" не ").append(kind));
}

std::string NotAnIntegerMessage(std::string_view field, std::string_view text)
{
    return NotReadMessage(field, text, "целое число");
}

std::string OutOfRangeMessage(std::string_view field, std::string_view text, std::string_view kind,
                              std::string_view low, std::string_view high)
{
    std::string what = " — нужно ";
    what.append(kind).append(" от ").append(low).append(" до ").append(high);
    return RefusalMessage(field, text, what);
}

std::string BelowHzMessage(std::string_view field, std::string_view text)
{
    return RefusalMessage(field, text,
                          " — прибор принимает частоту с точностью до 1 Гц (не больше 6 знаков после запятой)");
}

} // namespace client

/*
 * Turns one token into a double with from_chars, which ignores the locale; the checks around it
 * narrow what it accepts to the table format.
 */
#include "emulator/TableText.h"

#include <charconv>
#include <cmath>
#include <cctype>

namespace emu {

std::optional<double> ParseTableNumber(std::string_view token)
{
    // from_chars refuses a leading '+'.
    if (!token.empty() && token.front() == '+')
        token.remove_prefix(1);
    // from_chars would also take "inf", "nan" and hexadecimal forms: a digit or '.' must lead.
    const std::string_view magnitude = token.substr(!token.empty() && token.front() == '-' ? 1 : 0);
    if (magnitude.empty() ||
        !(std::isdigit(static_cast<unsigned char>(magnitude.front())) || magnitude.front() == '.'))
        return std::nullopt;
    double value = 0;
    const auto [end, error] =
        std::from_chars(token.data(), token.data() + token.size(), value, std::chars_format::general);
    // The number must use up the token: "1.5x" stops at 'x' and gives nothing, as does the
    // overflowing "1e999".
    if (error != std::errc() || end != token.data() + token.size() || !std::isfinite(value))
        return std::nullopt;
    return value;
}

} // namespace emu

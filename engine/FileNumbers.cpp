/*
 * Converts numbers to and from text with the locale-independent to_chars and from_chars, and cuts
 * a stream into words ready for such parsing. Failure shows as an empty text or nullopt.
 */
#include "engine/FileNumbers.h"

#include <cmath>

namespace engine {

std::string FormatGeneral(double value, int digits)
{
    char buffer[64];
    auto [end, ec] = std::to_chars(buffer, buffer + sizeof buffer, value,
                                   std::chars_format::general, digits);
    // A result that does not fit the 64 characters comes back empty, which ParseDouble refuses.
    return ec == std::errc() ? std::string(buffer, end) : std::string();
}

std::optional<double> ParseDouble(std::string_view text)
{
    std::string_view body = text;
    if (!body.empty() && (body.front() == '+' || body.front() == '-'))
        body.remove_prefix(1);
    // from_chars also takes "inf" and "nan", which no writer of these files produces.
    if (body.empty() || !(body.front() == '.' || (body.front() >= '0' && body.front() <= '9')))
        return std::nullopt;
    // from_chars accepts no leading "+". The check on body has already refused "+-5", whose second
    // character is no digit or point.
    if (text.front() == '+')
        text.remove_prefix(1);
    double value = 0;
    auto [end, ec] = std::from_chars(text.data(), text.data() + text.size(), value);
    // For "1,5" from_chars succeeds with 1 but stops at the comma, so only the comparison of end
    // refuses it.
    if (ec != std::errc() || end != text.data() + text.size() || !std::isfinite(value))
        return std::nullopt;
    return value;
}

bool IsSpace(char c)
{
    return c == ' ' || c == '\t' || c == '\n' || c == '\v' || c == '\f' || c == '\r';
}

std::optional<std::string> ReadWord(std::istream& in, std::size_t maxLength)
{
    std::istream::int_type c;
    while ((c = in.peek()) != std::istream::traits_type::eof() && IsSpace(static_cast<char>(c)))
        in.get();
    if (c == std::istream::traits_type::eof())
        return std::nullopt;
    std::string word;
    bool tooLong = false;
    while ((c = in.peek()) != std::istream::traits_type::eof() && !IsSpace(static_cast<char>(c))) {
        in.get();
        // Excess characters are still taken from the stream, otherwise the next call would return
        // the tail as a word.
        if (word.size() < maxLength)
            word.push_back(static_cast<char>(c));
        else
            tooLong = true;
    }
    return tooLong ? std::string() : word;
}

} // namespace engine

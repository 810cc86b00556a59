#pragma once
// Numbers in the engine's text files: always the C form ("." as the decimal separator), never
// through a process-wide locale.
#include <charconv>
#include <istream>
#include <optional>
#include <string>
#include <string_view>
#include <system_error>

namespace engine {

// The general notation with `digits` significant digits, as printf's "%.*g" in the C locale:
// exponent form only when the decimal exponent is below -4 or at least `digits`, trailing zeros
// dropped.
std::string FormatGeneral(double value, int digits);

// A whole text that is one number: optional sign, digits with an optional ".", optional
// exponent. Anything else (a comma, "inf", "nan", a trailing character, a value out of range)
// is refused.
std::optional<double> ParseDouble(std::string_view text);

// A whole text that is one decimal integer of type Int (an optional "+" or, for signed types,
// "-"); a value that does not fit is refused.
template <class Int>
std::optional<Int> ParseInteger(std::string_view text)
{
    if (!text.empty() && text.front() == '+')
        text.remove_prefix(1);
    if (text.empty() || text.front() == '+')
        return std::nullopt;
    Int value{};
    auto [end, ec] = std::from_chars(text.data(), text.data() + text.size(), value);
    if (ec != std::errc() || end != text.data() + text.size())
        return std::nullopt;
    return value;
}

// Whitespace as the C locale's isspace knows it.
bool IsSpace(char c);

// The next whitespace-delimited word of a stream, leading whitespace skipped; nothing at the end
// of the input. A word longer than `maxLength` characters is consumed and given as an empty text,
// which no parser accepts.
std::optional<std::string> ReadWord(std::istream& in, std::size_t maxLength = 64);

} // namespace engine

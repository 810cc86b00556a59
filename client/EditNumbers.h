#pragma once
// Numbers as the service tool's edits, grids and memos show and read them: integers in the
// StrToIntDef way, floating-point text in the general 15-digit form with the decimal separator
// of the system passed in, hexadecimal register text. Nothing here reads a locale.
#include <cstdint>
#include <optional>
#include <string>
#include <string_view>

namespace client {

// Leading blanks, an optional sign and decimal digits, nothing after them; nothing for other
// text and for values outside 64 bits.
std::optional<std::int64_t> ParseInteger(std::string_view text);
std::int64_t IntegerOr(std::string_view text, std::int64_t fallback);

// Floating-point text with `separator` as decimal separator; `fallback` for other text.
double NumberOr(std::string_view text, char separator, double fallback = 0);

// A frequency typed in MHz, in whole Hz exactly as its decimal text says (digits beyond the Hz
// cut toward zero; `belowHz`, when given, tells whether one of them was not 0), with no binary
// rounding on the way; nothing for text that is not a number.
std::optional<std::int64_t> HzOfMHzText(std::string_view text, char separator, bool* belowHz = nullptr);

// The general floating-point text (up to 15 significant digits) of the class library.
std::string NumberText(double value, char separator);

// "0x" and the value in upper-case hexadecimal, at least `digits` digits.
std::string HexText(std::uint64_t value, int digits);

// A double turned into a 64-bit integer, rounded to nearest or truncated, saturating at the
// ends of the range (NaN gives 0).
std::int64_t RoundToInt64(double value);
std::int64_t TruncToInt64(double value);

// The message for a text of the field `field` (its caption) that is not `kind` ("целое число",
// "число"): nothing goes to the instrument. NotAnIntegerMessage names an integer.
std::string NotReadMessage(std::string_view field, std::string_view text, std::string_view kind);
std::string NotAnIntegerMessage(std::string_view field, std::string_view text);
// The message for a text of the field `field` that is not `kind` ("целое число", "число")
// from `low` to `high` (as shown): nothing goes to the instrument.
std::string OutOfRangeMessage(std::string_view field, std::string_view text, std::string_view kind,
                              std::string_view low, std::string_view high);
// The message for a frequency of the field `field` finer than the whole Hz the instrument takes.
std::string BelowHzMessage(std::string_view field, std::string_view text);

} // namespace client

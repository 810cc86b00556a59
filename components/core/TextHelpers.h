#pragma once
// Small text helpers of the component library: trimming, case, file-name parts, hexadecimal
// bytes, and the numbers of the matrix and two-port text files (C locale, "." separator).
#include <cstddef>
#include <string>
#include <string_view>
#include <vector>

// The characters the file functions trim: space, CR and LF.
inline constexpr std::string_view kBlankChars = " \r\n";

std::string trim_left(std::string_view text, std::string_view chars);
std::string trim_right(std::string_view text, std::string_view chars);
std::string trim(std::string_view text, std::string_view chars);
// Upper-cases the ASCII letters (the option words of the two-port files are ASCII).
std::string to_upper(std::string_view text);
// The number of characters of a UTF-8 text.
std::size_t text_length(std::string_view text);
// The integer in the given radix (2..36), lower-case digits.
std::string int_to_text(long long value, int radix);
// The parts of a path written with '/' or '\\' separators and perhaps a drive ("C:").
std::string file_base_name(std::string_view path);
std::string file_extension(std::string_view path);
// Base name, a point and the extension; no point when there is no extension.
std::string file_name_with_extension(std::string_view path);
// Each byte as two upper-case hexadecimal digits, in order.
std::string bytes_to_hex(const unsigned char* bytes, std::size_t count);

// A number in general notation with 13 significant digits: 0.5, 1, 1e-07.
std::string FormatNumber13(double value);
// The numbers at the start of a line, one after another with blanks and tabs between them,
// up to the first text that is not a number. A comma counts as a decimal point.
std::vector<double> ReadNumbers(std::string_view line);
// The whole text is one such number.
bool IsNumberText(std::string_view text);

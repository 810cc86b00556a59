/*
 * Cuts, measures and converts short texts: trimming, path parts, hexadecimal bytes, and numbers in
 * both directions. The path functions share FileName, which drops the folders first, so a point in
 * a folder name is never taken for the start of an extension. The number readers work on a copy in
 * which commas have become points and hand it to ReadNumber, which reports how many characters it
 * used; IsNumberText compares that count with the whole length, and ReadNumbers moves on by it.
 */
#include "components/core/TextHelpers.h"

#include <algorithm>
#include <cctype>
#include <charconv>

std::string trim_left(std::string_view text, std::string_view chars)
{
    std::size_t first = text.find_first_not_of(chars);
    return first == std::string_view::npos ? std::string() : std::string(text.substr(first));
}

std::string trim_right(std::string_view text, std::string_view chars)
{
    std::size_t last = text.find_last_not_of(chars);
    return last == std::string_view::npos ? std::string() : std::string(text.substr(0, last + 1));
}

std::string trim(std::string_view text, std::string_view chars)
{
    return trim_left(trim_right(text, chars), chars);
}

std::string to_upper(std::string_view text)
{
    std::string upper(text);
    for (char& c : upper)
        if (c >= 'a' && c <= 'z')
            c = static_cast<char>(c - 'a' + 'A');
    return upper;
}

std::size_t text_length(std::string_view text)
{
    std::size_t count = 0;
    // UTF-8 continuation bytes have the form 10xxxxxx and are skipped, so "мк", four bytes long,
    // counts as 2.
    for (char c : text)
        if ((static_cast<unsigned char>(c) & 0xC0) != 0x80)
            ++count;
    return count;
}

std::string int_to_text(long long value, int radix)
{
    // The longest result is the smallest value in radix 2: a sign and 64 digits, 65 characters.
    char buffer[72];
    auto result = std::to_chars(buffer, buffer + sizeof buffer, value, radix);
    return std::string(buffer, result.ptr);
}

namespace {

// The file name of a path: what follows the last separator or drive colon.
std::string_view FileName(std::string_view path)
{
    std::size_t cut = path.find_last_of("/\\:");
    return cut == std::string_view::npos ? path : path.substr(cut + 1);
}

} // namespace

std::string file_base_name(std::string_view path)
{
    std::string_view name = FileName(path);
    // Without a point rfind gives npos and substr keeps the whole name. "dir/a.b.txt" gives "a.b".
    return std::string(name.substr(0, name.rfind('.')));
}

std::string file_extension(std::string_view path)
{
    std::string_view name = FileName(path);
    std::size_t dot = name.rfind('.');
    return dot == std::string_view::npos ? std::string() : std::string(name.substr(dot + 1));
}

std::string file_name_with_extension(std::string_view path)
{
    std::string extension = file_extension(path);
    // A name that ends in a point has an empty extension, so "a." comes back as "a".
    return extension.empty() ? file_base_name(path) : file_base_name(path) + "." + extension;
}

std::string bytes_to_hex(const unsigned char* bytes, std::size_t count)
{
    static const char digits[] = "0123456789ABCDEF";
    std::string hex;
    hex.reserve(2 * count);
    for (std::size_t i = 0; i < count; ++i) {
        hex += digits[bytes[i] >> 4];
        hex += digits[bytes[i] & 15];
    }
    return hex;
}

std::string FormatNumber13(double value)
{
    char buffer[64];
    auto result = std::to_chars(buffer, buffer + sizeof buffer, value, std::chars_format::general, 13);
    return std::string(buffer, result.ptr);
}

namespace {

// Reads one number at the start of text into value; the count of characters used, 0 if none.
// Only decimal numbers count: a sign, digits with perhaps a point, perhaps an exponent.
std::size_t ReadNumber(std::string_view text, double& value)
{
    std::string_view body = text;
    bool negative = false;
    // The sign is taken off by hand because from_chars does not accept '+'.
    if (!body.empty() && (body[0] == '+' || body[0] == '-')) {
        negative = body[0] == '-';
        body.remove_prefix(1);
    }
    // from_chars would also read "inf" and "nan", and a second sign as in "+-5"; this test keeps
    // them out.
    if (body.empty() || !(std::isdigit(static_cast<unsigned char>(body[0])) || body[0] == '.'))
        return 0;
    double magnitude = 0;
    auto result = std::from_chars(body.data(), body.data() + body.size(), magnitude,
                                  std::chars_format::general);
    if (result.ec != std::errc())
        return 0;
    value = negative ? -magnitude : magnitude;
    // Counted from the start of `text`, not of `body`, so the sign is included: "-2.5 x" gives 4.
    return static_cast<std::size_t>(result.ptr - text.data());
}

} // namespace

bool IsNumberText(std::string_view text)
{
    std::string number(text);
    std::replace(number.begin(), number.end(), ',', '.');
    double value = 0;
    return !number.empty() && ReadNumber(number, value) == number.size();
}

std::vector<double> ReadNumbers(std::string_view line)
{
    std::string text(line);
    for (char& c : text)
        if (c == ',')
            c = '.';
    std::vector<double> numbers;
    std::string_view rest(text);
    for (;;) {
        std::size_t start = rest.find_first_not_of(" \t");
        if (start == std::string_view::npos)
            break;
        rest.remove_prefix(start);
        double value = 0;
        std::size_t used = ReadNumber(rest, value);
        // Zero means no progress, so the loop has to end here. "1,5 2e3 x 4" gives 1.5 and 2000.
        if (used == 0)
            break;
        numbers.push_back(value);
        rest.remove_prefix(used);
    }
    return numbers;
}

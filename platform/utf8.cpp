/*
 * Converts between UTF-8 bytes and code points, holding no state between calls. Decoding takes the
 * sequence length from the lead byte, gathers six bits from each following byte, then checks the
 * finished value; one bad sequence discards the whole result. Encoding picks the byte count from
 * the size of the value.
 */
#include "platform/utf8.h"

namespace platform {
namespace {

// Length of the sequence a lead byte starts, or 0 for a byte that cannot lead.
int SequenceLength(unsigned char lead)
{
    if (lead < 0x80)
        return 1;
    if (lead >= 0xC2 && lead <= 0xDF)
        return 2;
    if (lead >= 0xE0 && lead <= 0xEF)
        return 3;
    // 0xC0, 0xC1 and 0xF5 upwards fall through to 0, as do the continuation bytes 0x80 to 0xBF.
    if (lead >= 0xF0 && lead <= 0xF4)
        return 4;
    return 0;
}

char32_t SmallestOfLength(int length)
{
    static const char32_t smallest[] = {0, 0, 0x80, 0x800, 0x10000};
    return smallest[length];
}

} // namespace

std::optional<std::u32string> DecodeUtf8(std::string_view utf8)
{
    std::u32string out;
    out.reserve(utf8.size());
    size_t i = 0;
    while (i < utf8.size()) {
        const auto lead = static_cast<unsigned char>(utf8[i]);
        const int length = SequenceLength(lead);
        // Checked before the inner loop, which reads length - 1 more bytes without a bounds test
        // of its own.
        if (length == 0 || utf8.size() - i < static_cast<size_t>(length))
            return std::nullopt;
        // The shift leaves the lead's payload bits: 0x1F, 0x0F or 0x07 for lengths 2, 3 and 4. E2
        // 82 AC starts as 2, becomes 0x82, then 0x20AC.
        char32_t c = length == 1 ? lead : lead & (0x7F >> length);
        for (int k = 1; k < length; ++k) {
            const auto next = static_cast<unsigned char>(utf8[i + k]);
            if ((next & 0xC0) != 0x80)
                return std::nullopt;
            c = (c << 6) | (next & 0x3F);
        }
        // The lead byte alone can't rule these out: E0 80 80 decodes to 0, below 0x800, and F4 90
        // 80 80 to 0x110000.
        if (c < SmallestOfLength(length) || (c >= 0xD800 && c <= 0xDFFF) || c > 0x10FFFF)
            return std::nullopt;
        out.push_back(c);
        i += static_cast<size_t>(length);
    }
    return out;
}

std::string EncodeUtf8(std::u32string_view text)
{
    std::string out;
    for (char32_t c : text) {
        if (c < 0x80) {
            out += static_cast<char>(c);
        } else if (c < 0x800) {
            out += static_cast<char>(0xC0 | (c >> 6));
            out += static_cast<char>(0x80 | (c & 0x3F));
        } else if (c < 0x10000) {
            out += static_cast<char>(0xE0 | (c >> 12));
            out += static_cast<char>(0x80 | ((c >> 6) & 0x3F));
            out += static_cast<char>(0x80 | (c & 0x3F));
        } else {
            out += static_cast<char>(0xF0 | (c >> 18));
            out += static_cast<char>(0x80 | ((c >> 12) & 0x3F));
            out += static_cast<char>(0x80 | ((c >> 6) & 0x3F));
            out += static_cast<char>(0x80 | (c & 0x3F));
        }
    }
    return out;
}

} // namespace platform

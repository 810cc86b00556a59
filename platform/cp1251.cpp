/*
 * Converts text between the two encodings through one iconv loop, which both public functions call
 * with the encoding names swapped. The input is converted whole or EncodingError is thrown, so a
 * caller gets no partial text. When the source is UTF-8, the character at the failing byte is
 * picked out for the exception.
 */
#include "platform/cp1251.h"

#include <cerrno>
#include <iconv.h>
#include <memory>

namespace platform {
namespace {

// The whole UTF-8 character that begins `text`; empty when the bytes there are not one.
std::string Utf8Character(std::string_view text)
{
    if (text.empty())
        return {};
    const auto lead = static_cast<unsigned char>(text[0]);
    // Continuation bytes (80 to BF), C0, C1 and bytes above F4 cannot begin a UTF-8 character;
    // they get size 0.
    const std::size_t size = lead < 0x80 ? 1 : lead >= 0xC2 && lead <= 0xDF ? 2 : lead >= 0xE0 && lead <= 0xEF ? 3
                           : lead >= 0xF0 && lead <= 0xF4                 ? 4
                                                                           : 0;
    if (size == 0 || text.size() < size)
        return {};
    for (std::size_t i = 1; i < size; ++i)
        if ((static_cast<unsigned char>(text[i]) & 0xC0) != 0x80)
            return {};
    return std::string(text.substr(0, size));
}

std::string Convert(std::string_view in, const char* to, const char* from)
{
    iconv_t cd = iconv_open(to, from);
    if (cd == reinterpret_cast<iconv_t>(-1))
        throw EncodingError(std::string("iconv cannot convert from ") + from + " to " + to);
    // Closes the descriptor on the normal return and on a throw alike.
    std::unique_ptr<void, int (*)(iconv_t)> guard(cd, iconv_close);

    std::string out;
    out.resize(in.size() * 2 + 4); // UTF-8 of Windows-1251 takes at most 3 bytes a character
    char* src = const_cast<char*>(in.data());
    size_t srcLeft = in.size();
    size_t done = 0;
    while (srcLeft > 0) {
        // Worked out anew in each round, because the resize below may move the buffer.
        char* dst = out.data() + done;
        size_t dstLeft = out.size() - done;
        size_t rc = iconv(cd, &src, &srcLeft, &dst, &dstLeft);
        done = out.size() - dstLeft;
        if (rc != static_cast<size_t>(-1))
            break;
        if (errno == E2BIG) {
            // iconv has already moved src past what it converted, so the next round goes on from
            // there.
            out.resize(out.size() * 2);
            continue;
        }
        // iconv stops with src at the start of the sequence it could not convert.
        const std::size_t at = in.size() - srcLeft;
        throw EncodingError(std::string("text cannot be converted from ") + from + " to " + to + " at byte " +
                                std::to_string(at),
                            std::string_view(from) == "UTF-8" ? Utf8Character(in.substr(at)) : std::string());
    }
    out.resize(done);
    return out;
}

} // namespace

std::string Cp1251ToUtf8(std::string_view cp1251) { return Convert(cp1251, "UTF-8", "CP1251"); }

std::string Utf8ToCp1251(std::string_view utf8) { return Convert(utf8, "CP1251", "UTF-8"); }

} // namespace platform

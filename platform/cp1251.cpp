#include "platform/cp1251.h"

#include <cerrno>
#include <iconv.h>
#include <memory>

namespace platform {
namespace {

std::string Convert(std::string_view in, const char* to, const char* from)
{
    iconv_t cd = iconv_open(to, from);
    if (cd == reinterpret_cast<iconv_t>(-1))
        throw EncodingError(std::string("iconv cannot convert from ") + from + " to " + to);
    std::unique_ptr<void, int (*)(iconv_t)> guard(cd, iconv_close);

    std::string out;
    out.resize(in.size() * 2 + 4); // UTF-8 of Windows-1251 takes at most 3 bytes a character
    char* src = const_cast<char*>(in.data());
    size_t srcLeft = in.size();
    size_t done = 0;
    while (srcLeft > 0) {
        char* dst = out.data() + done;
        size_t dstLeft = out.size() - done;
        size_t rc = iconv(cd, &src, &srcLeft, &dst, &dstLeft);
        done = out.size() - dstLeft;
        if (rc != static_cast<size_t>(-1))
            break;
        if (errno == E2BIG) {
            out.resize(out.size() * 2);
            continue;
        }
        throw EncodingError(std::string("text cannot be converted from ") + from + " to " + to
                            + " at byte " + std::to_string(in.size() - srcLeft));
    }
    out.resize(done);
    return out;
}

} // namespace

std::string Cp1251ToUtf8(std::string_view cp1251) { return Convert(cp1251, "UTF-8", "CP1251"); }

std::string Utf8ToCp1251(std::string_view utf8) { return Convert(utf8, "CP1251", "UTF-8"); }

} // namespace platform

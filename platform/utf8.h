#pragma once
// UTF-8 decoding for code that counts or compares characters rather than bytes.
#include <optional>
#include <string>
#include <string_view>

namespace platform {

// The code points of a UTF-8 text, or nothing for bytes that are not well-formed UTF-8
// (overlong forms, surrogates and values above U+10FFFF included).
std::optional<std::u32string> DecodeUtf8(std::string_view utf8);

std::string EncodeUtf8(std::u32string_view text);

} // namespace platform

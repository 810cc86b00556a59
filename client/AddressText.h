#pragma once
// Dotted address texts as the service tool reads them: the text is trimmed and cut at points,
// the first comma of each rest counting as a point; each part is read as a decimal integer, 0
// when it is not one. No range is checked.
#include <cstdint>
#include <string>
#include <vector>

namespace client {

// The `count` numbers of a dotted text (the last part is whatever remains).
std::vector<std::int64_t> DottedParts(const std::string& text, int count);
// The address rebuilt as four decimal numbers: "192,168.001.010" → "192.168.1.10".
std::string NormaliseAddress(const std::string& text);

} // namespace client

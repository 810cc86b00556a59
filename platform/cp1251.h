#pragma once
// Windows-1251 at the file boundary: the program keeps UTF-8 inside, files that the Windows
// program wrote in Windows-1251 are converted on reading and writing.
#include <stdexcept>
#include <string>
#include <string_view>

namespace platform {

// A text that the other encoding cannot hold, or bytes that are not valid in their own.
class EncodingError : public std::runtime_error {
public:
    using std::runtime_error::runtime_error;
};

std::string Cp1251ToUtf8(std::string_view cp1251);
// Throws EncodingError for a character that Windows-1251 has no byte for; never writes '?'.
std::string Utf8ToCp1251(std::string_view utf8);

} // namespace platform

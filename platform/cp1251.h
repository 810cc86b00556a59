#pragma once
// Windows-1251 at the file boundary: the program keeps UTF-8 inside, files that the Windows
// program wrote in Windows-1251 are converted on reading and writing.
#include <stdexcept>
#include <string>
#include <string_view>
#include <utility>

namespace platform {

// A text that the other encoding cannot hold, or bytes that are not valid in their own.
class EncodingError : public std::runtime_error {
public:
    using std::runtime_error::runtime_error;
    EncodingError(const std::string& message, std::string character)
        : std::runtime_error(message), character_(std::move(character))
    {
    }
    // The UTF-8 character that the other encoding cannot hold; empty for bytes that are not
    // valid in their own encoding.
    const std::string& Character() const { return character_; }

private:
    std::string character_;
};

std::string Cp1251ToUtf8(std::string_view cp1251);
// Throws EncodingError for a character that Windows-1251 has no byte for; never writes '?'.
std::string Utf8ToCp1251(std::string_view utf8);

} // namespace platform

#pragma once
// Numbers in the emulator's table files, read the same way whatever the system's locale.
#include <optional>
#include <string_view>

namespace emu {

// A whole token as a finite number: optional sign, digits with a '.' as decimal separator,
// optional exponent. Nothing when the token is anything else.
std::optional<double> ParseTableNumber(std::string_view token);

// True for the characters with codes up to 32 that separate numbers (spaces, tabs, line ends).
inline bool IsTableSpace(char c) { return static_cast<unsigned char>(c) <= 32; }

} // namespace emu

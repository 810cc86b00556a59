#pragma once
// The generator's frequency/power presets file "FreqSet.dat": one preset a line, the frequency in
// MHz, one blank and the power in dBm, each in the general format with 11 significant digits
// right-aligned in 15 characters, CR LF after each line. Written in the C form; read with "." or
// "," as the decimal separator (files of the Windows program) and any white space between the
// numbers. Reading stops at the first pair that is not two numbers and keeps those before it.
#include <filesystem>
#include <string>
#include <string_view>
#include <vector>

struct FreqPreset {
    double frequency = 0; // MHz
    double power = 0;     // dBm
};

std::string FreqSetLine(const FreqPreset& preset);
std::vector<FreqPreset> ParseFreqSet(std::string_view text);

// An unreadable file gives no presets.
std::vector<FreqPreset> LoadFreqSet(const std::filesystem::path& path);
// Saved atomically; false when the file could not be written (the old one stays).
bool SaveFreqSet(const std::filesystem::path& path, const std::vector<FreqPreset>& presets);

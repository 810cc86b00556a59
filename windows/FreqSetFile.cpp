/*
 * Turns presets into fixed-width text and back: saving joins the formatted lines into one string
 * before the file is touched, and loading reads the whole file, then takes numbers from it in
 * pairs.
 */
#include "windows/FreqSetFile.h"

#include "engine/FileNumbers.h"
#include "platform/files.h"
#include "platform/float_format.h"

#include <optional>
#include <sstream>

namespace {

constexpr std::size_t FieldWidth = 15;
constexpr int Digits = 11;

std::string Field(double value)
{
    const std::string number = engine::FormatGeneral(value, Digits);
    // The sizes are unsigned, so the subtraction runs only for a number shorter than the field; 4
    // characters get 11 blanks, 15 or more get none.
    return std::string(number.size() < FieldWidth ? FieldWidth - number.size() : 0, ' ') + number;
}

std::optional<double> ReadNumber(std::istream& in)
{
    const auto word = engine::ReadWord(in);
    if (!word)
        return std::nullopt;
    if (auto value = platform::StrToFloat(*word, '.'))
        return value;
    return platform::StrToFloat(*word, ',');
}

} // namespace

std::string FreqSetLine(const FreqPreset& preset)
{
    return Field(preset.frequency) + " " + Field(preset.power) + "\r\n";
}

std::vector<FreqPreset> ParseFreqSet(std::string_view text)
{
    std::istringstream in{std::string(text)};
    std::vector<FreqPreset> presets;
    for (;;) {
        const auto frequency = ReadNumber(in);
        // Power is read only after a frequency was, so an odd number at the end is dropped: "1 2
        // 3" gives the single preset 1, 2.
        const auto power = frequency ? ReadNumber(in) : std::nullopt;
        if (!power)
            return presets;
        presets.push_back({*frequency, *power});
    }
}

std::vector<FreqPreset> LoadFreqSet(const std::filesystem::path& path)
{
    const auto text = platform::ReadWholeFile(path);
    return text ? ParseFreqSet(*text) : std::vector<FreqPreset>{};
}

bool SaveFreqSet(const std::filesystem::path& path, const std::vector<FreqPreset>& presets)
{
    std::string text;
    for (const auto& preset : presets)
        text += FreqSetLine(preset);
    return platform::SaveFileAtomically(path, text);
}

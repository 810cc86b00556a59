/*
 * Loads the calibration table from text and converts levels to detector codes with it. Loading
 * cuts the text into number pairs from the front and fills two parallel columns; conversion
 * searches the level column and interpolates the exponent. A successful load has to come before
 * any conversion.
 */
#include "emulator/CalculateData.h"

#include "emulator/TableText.h"
#include "link/MathHelpers.h"
#include "platform/files.h"

#include <cmath>
#include <stdexcept>
#include <string_view>

namespace emu {

namespace {

void SkipSpaces(std::string_view& rest)
{
    while (!rest.empty() && IsTableSpace(rest.front()))
        rest.remove_prefix(1);
}

bool IsNumberChar(char c)
{
    return std::string_view("0123456789-+eE.,").find(c) != std::string_view::npos;
}

// Takes one number and the spaces after it from the front of `rest`. A number with no '.' may
// use its first ',' as the decimal separator; each number is judged on its own.
double TakeNumber(std::string_view& rest)
{
    size_t length = 0;
    while (length < rest.size() && IsNumberChar(rest[length]))
        ++length;
    std::string token(rest.substr(0, length));
    // "1,5" becomes "1.5", while "1.234,5" already has a point and goes to the parser unchanged.
    if (token.find('.') == std::string::npos) {
        if (const size_t comma = token.find(','); comma != std::string::npos)
            token[comma] = '.';
    }
    const auto value = ParseTableNumber(token);
    if (!value)
        throw std::runtime_error("'" + std::string(rest.substr(0, length)) +
                                 "' is not a valid floating point value");
    rest.remove_prefix(length);
    SkipSpaces(rest);
    return *value;
}

} // namespace

int CalculateData::LoadCalibrationTable(std::filesystem::path fileName, std::string& message)
{
    exponents_.clear();
    levels_.clear();
    if (fileName.filename().string().find('.') == std::string::npos)
        fileName += ".prn";
    try {
        const auto text = platform::ReadWholeFile(fileName);
        if (!text)
            throw std::runtime_error("Не удалось открыть файл с калибровочными данными");
        std::string_view rest = *text;
        // The loop runs while a line feed remains ahead, and leading spaces are skipped first so
        // that blank text does not start a number.
        for (SkipSpaces(rest); rest.find('\n') != std::string_view::npos; SkipSpaces(rest)) {
            const double exponent = TakeNumber(rest);
            const double level = TakeNumber(rest);
            exponents_.push_back(exponent);
            levels_.push_back(level);
        }
        if (levels_.empty())
            throw std::runtime_error("В файле с калибровочными данными нет ни одной строки данных");
    } catch (const std::exception& error) {
        // Drops the rows read before the failure, so that a partial table is never left behind.
        exponents_.clear();
        levels_.clear();
        message = error.what();
        return -1;
    }
    return 0;
}

double CalculateData::LevelToCode(double level) const
{
    const size_t last = levels_.size() - 1;
    double exponent = 0;
    // The negated comparison is also true for NaN, which would otherwise reach the search.
    if (!(level >= levels_.front())) {
        exponent = exponents_.front();
    } else if (level >= levels_[last]) {
        exponent = exponents_[last];
    } else {
        size_t low = 0;
        size_t high = last;
        // Keeps levels_[low] <= level < levels_[high] until the two rows are neighbours. For
        // levels 0, 10, 20, 30 and level 15, the pair goes from (0, 3) to (1, 3) to (1, 2), so it
        // interpolates between 10 and 20.
        while (high - low > 1) {
            const size_t middle = (low + high) / 2;
            (levels_[middle] <= level ? low : high) = middle;
        }
        exponent = level == levels_[low]
                       ? exponents_[low]
                       : LinearInterpolation(levels_[low], exponents_[low], levels_[high],
                                             exponents_[high], level);
    }
    // 0.0625 is 1/16: exponent 16 gives code 2, exponent 40 gives about 5.66.
    return std::exp2(exponent * 0.0625);
}

} // namespace emu

#include "components/core/SParamMatrix.h"

#include <algorithm>
#include <cmath>
#include <ctime>
#include <filesystem>
#include <numbers>
#include <optional>
#include <string_view>

#include "components/core/TextHelpers.h"
#include "platform/files.h"

namespace {

constexpr unsigned kTwoPortColumns = 9;
constexpr unsigned kPairs = 4;
constexpr double kDegree = std::numbers::pi / 180.0;

// The factor that turns the unit word into Hz.
std::optional<double> UnitFactor(const std::string& word)
{
    const std::string unit = to_upper(word);
    if (unit == "HZ")
        return 1.0;
    if (unit == "KHZ")
        return 1e3;
    if (unit == "MHZ")
        return 1e6;
    if (unit == "GHZ")
        return 1e9;
    if (unit == "THZ")
        return 1e12;
    return std::nullopt;
}

// The blank-separated words of a line up to a comment ("!").
std::vector<std::string_view> Words(std::string_view line)
{
    line = line.substr(0, line.find('!'));
    std::vector<std::string_view> words;
    for (;;) {
        const std::size_t start = line.find_first_not_of(" \t");
        if (start == std::string_view::npos)
            return words;
        line.remove_prefix(start);
        const std::size_t end = std::min(line.find_first_of(" \t"), line.size());
        words.push_back(line.substr(0, end));
        line.remove_prefix(end);
    }
}

// The words of the option line after its "#".
std::vector<std::string> OptionWords(std::string_view line)
{
    const std::vector<std::string_view> words = Words(line.substr(1));
    return {words.begin(), words.end()};
}

// What the option line says: the words may stand in any order, each at most once: the frequency
// unit (GHz when left out), the parameter letter, the data format (MA when left out) and "R"
// with the reference resistance. Nothing for a word Touchstone does not know.
struct Options {
    double factor = 1e9;
    std::string parameter = "S";
    std::string format = "MA";
};

std::optional<Options> ReadOptions(const std::vector<std::string>& words,
                                   std::string* unknown = nullptr)
{
    Options options;
    for (std::size_t i = 0; i < words.size(); ++i) {
        const std::string word = to_upper(words[i]);
        if (const std::optional<double> factor = UnitFactor(word))
            options.factor = *factor;
        else if (word == "DB" || word == "MA" || word == "RI")
            options.format = word;
        else if (word == "R" && i + 1 < words.size())
            ++i; // the resistance
        else if (word == "S" || word == "Y" || word == "Z" || word == "H" || word == "G")
            options.parameter = word;
        else {
            if (unknown)
                *unknown = words[i];
            return std::nullopt;
        }
    }
    return options;
}

// A Touchstone 2 file ("[Version]" keyword) may order its data otherwise: it is not read.
bool IsVersionKeyword(std::string_view line)
{
    return to_upper(line.substr(0, 9)) == "[VERSION]";
}

// The first word of a data line that is not one whole number; nothing when there is none.
std::optional<std::string> NonNumber(std::string_view line)
{
    for (std::string_view word : Words(line))
        if (!IsNumberText(word))
            return std::string(word);
    return std::nullopt;
}

std::string LineText(std::size_t number)
{
    return " в строке " + std::to_string(number);
}

// The lines of a file, any of CR LF, LF or a lone CR ending a line.
std::vector<std::string_view> TouchstoneLines(std::string& bytes)
{
    std::replace(bytes.begin(), bytes.end(), '\r', '\n');
    return platform::SplitLines(bytes);
}

std::string FileNameWithType(const char* fileName)
{
    std::string name(fileName);
    if (std::filesystem::path(name).filename().string().find('.') == std::string::npos)
        name += ".s2p";
    return name;
}

std::string DateTimeText()
{
    std::time_t now = std::time(nullptr);
    std::tm local{};
    localtime_r(&now, &local);
    char text[32];
    std::strftime(text, sizeof text, "%d.%m.%Y\t%H:%M:%S", &local);
    return text;
}

double Degrees(double re, double im)
{
    return re == 0 && im == 0 ? 0.0 : std::atan2(im, re) / kDegree;
}

} // namespace

double MagnitudeDb(double re, double im)
{
    double magnitude = std::hypot(re, im);
    return magnitude > 0 ? 20.0 * std::log10(magnitude) : -200.0;
}

SParamMatrix::SParamMatrix(const char* fileName) : columns_(kTwoPortColumns)
{
    if (fileName)
        Load(fileName);
}

int SParamMatrix::Load(const char* fileName)
{
    std::optional<std::string> bytes = platform::ReadWholeFile(fileName);
    if (!bytes) {
        error_ = "не удалось открыть файл";
        return -1;
    }
    return Parse(std::move(*bytes));
}

int SParamMatrix::Parse(std::string text)
{
    const std::vector<std::string_view> lines = TouchstoneLines(text);
    SParamMatrix loaded;
    std::vector<std::vector<double>> rows;
    std::vector<std::size_t> rowLines; // the line number of each row
    for (std::size_t i = 0; i < lines.size(); ++i) {
        const std::string_view line = lines[i];
        if (IsVersionKeyword(line))
            return Fail("версия " + trim(line.substr(9), " \t") + " не поддерживается");
        if (line.starts_with('!') || line.starts_with('['))
            continue;
        if (line.starts_with('#')) {
            loaded.optionLine_ = true;
            loaded.options_ = OptionWords(line);
            std::string unknown;
            if (!ReadOptions(loaded.options_, &unknown))
                return Fail("неизвестное слово «" + unknown + "» строки параметров" + LineText(i + 1));
            continue;
        }
        std::vector<double> numbers = ReadNumbers(line);
        if (numbers.empty())
            continue;
        if (const std::optional<std::string> word = NonNumber(line))
            return Fail("нечисловое значение «" + *word + "»" + LineText(i + 1));
        if (!rows.empty() && numbers.size() != rows.back().size())
            return Fail(LineText(i + 1).substr(1) + " значений " + std::to_string(numbers.size()) + ", а" +
                        LineText(rowLines.back()) + " — " + std::to_string(rows.back().size()));
        rows.push_back(std::move(numbers));
        rowLines.push_back(i + 1);
    }
    if (rows.empty())
        return Fail("в файле нет строк с данными");

    loaded.columns_.assign(rows.front().size(), std::vector<double>(rows.size(), 0.0));
    for (std::size_t point = 0; point < rows.size(); ++point)
        for (std::size_t k = 0; k < rows[point].size(); ++k)
            loaded.columns_[k][point] = rows[point][k];
    loaded.ChangeMatrix();
    for (std::size_t point = 0; point < rows.size(); ++point)
        for (const std::vector<double>& column : loaded.columns_)
            if (!std::isfinite(column[point]))
                return Fail("значение вне допустимого диапазона" + LineText(rowLines[point]));
    *this = std::move(loaded);
    return 0;
}

int SParamMatrix::Fail(std::string reason)
{
    error_ = std::move(reason);
    return -1;
}

std::optional<std::string> SParamMatrix::Parameter() const
{
    if (!optionLine_)
        return std::nullopt;
    const std::optional<Options> options = ReadOptions(options_);
    return options ? std::optional(options->parameter) : std::nullopt;
}

bool SParamMatrix::ChangeMatrix()
{
    if (options_.empty())
        return true;
    const std::optional<Options> options = ReadOptions(options_);
    if (!options)
        return false;
    if (!columns_.empty())
        for (double& frequency : columns_[0])
            frequency *= options->factor;
    const std::string& format = options->format;
    if (format == "DB") {
        for (unsigned col = 1; col < columns_.size() && col < 2 * kPairs; col += 2)
            for (double& value : columns_[col])
                value = std::pow(10.0, 0.05 * value);
    }
    if (format != "RI")
        ConvertToComplex();
    return true;
}

void SParamMatrix::ConvertToComplex()
{
    for (unsigned p = 0; p < kPairs && 2 * p + 2 < columns_.size(); ++p) {
        std::vector<double>& first = columns_[2 * p + 1];
        std::vector<double>& second = columns_[2 * p + 2];
        for (std::size_t i = 0; i < first.size() && i < second.size(); ++i) {
            const double magnitude = first[i], angle = second[i] * kDegree;
            first[i] = magnitude * std::cos(angle);
            second[i] = magnitude * std::sin(angle);
        }
    }
}

int SParamMatrix::Save(const char* fileName) const
{
    auto value = [this](unsigned col, std::size_t point) {
        return point < columns_[col].size() ? columns_[col][point] : 0.0;
    };
    // A value that is not a number could not be read back: the old file stays.
    for (unsigned col = 0; col < columns_.size() && col <= 2 * kPairs; ++col)
        if (!std::all_of(columns_[col].begin(), columns_[col].end(), [](double v) { return std::isfinite(v); }))
            return 0;
    std::string text = "! Zelvar Co. Ltd.\n";
    text += "! " + DateTimeText() + "\n";
    text += "! Frequency\tS11\tS21\tS12\tS22\n";
    text += "# Hz S dB R 50\n";
    for (std::size_t i = 0; i < GetMatrixRowCount(); ++i) {
        text += FormatNumber13(columns_[0][i]) + " \t";
        for (unsigned p = 0; p < kPairs && 2 * p + 2 < columns_.size(); ++p) {
            const double re = value(2 * p + 1, i), im = value(2 * p + 2, i);
            text += FormatNumber13(MagnitudeDb(re, im)) + " \t";
            text += FormatNumber13(Degrees(re, im)) + " \t";
        }
        text += '\n';
    }
    return platform::SaveFileAtomically(FileNameWithType(fileName), text) ? 1 : 0;
}

bool SParamMatrix::CheckMatrixSize() const
{
    return GetMatrixRowCount() > 0;
}

unsigned SParamMatrix::GetMatrixColCount() const
{
    return static_cast<unsigned>(columns_.size());
}

unsigned SParamMatrix::GetMatrixRowCount() const
{
    return columns_.empty() ? 0 : static_cast<unsigned>(columns_[0].size());
}

double SParamMatrix::GetSMatrixValue(unsigned col, unsigned row) const
{
    return columns_[col][row];
}

void SParamMatrix::SetSMatrixValue(double value, unsigned col, unsigned row)
{
    if (col < columns_.size() && row < columns_[col].size())
        columns_[col][row] = value;
}

void SParamMatrix::SetSMatrixSize(unsigned cols, unsigned rows)
{
    columns_.resize(cols);
    for (std::vector<double>& column : columns_)
        column.resize(rows, 0.0);
}

std::vector<double>& SParamMatrix::GetVector(unsigned col)
{
    return columns_[col];
}

unsigned SParamMatrix::GetVectorSize(unsigned col) const
{
    return static_cast<unsigned>(columns_[col].size());
}

void SParamMatrix::ResizeVector(unsigned col, unsigned size)
{
    columns_[col].resize(size, 0.0);
}

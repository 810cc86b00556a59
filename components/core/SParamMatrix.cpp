/*
 * Reads two-port Touchstone text into nine columns and writes it back. Load fetches the bytes and
 * Parse checks them line by line, filling a separate matrix that replaces this one only when
 * everything has passed. ChangeMatrix then brings the numbers to one inner form: frequencies in Hz
 * in column 0, real and imaginary parts in the column pairs after it. Save goes the other way,
 * from complex pairs to decibels and degrees. Without an option line the numbers are kept as read.
 */
#include "components/core/SParamMatrix.h"

#include <algorithm>
#include <cstdint>
#include <cmath>
#include <ctime>
#include <filesystem>
#include <numbers>
#include <optional>
#include <string_view>

#include "components/core/TextHelpers.h"
#include "platform/files.h"
#include "platform/utf8.h"

namespace {

// One frequency and four pairs of values: 1 + 2 * 4.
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
    // Not an error yet: ReadOptions goes on to try the word as a format or parameter.
    return std::nullopt;
}

// The blank-separated words of a line up to a comment ("!"), at most `most` of them.
std::vector<std::string_view> Words(std::string_view line, std::size_t most = SIZE_MAX)
{
    // Without a "!" the search gives npos, and substr then keeps the whole line.
    line = line.substr(0, line.find('!'));
    std::vector<std::string_view> words;
    while (words.size() < most) {
        const std::size_t start = line.find_first_not_of(" \t");
        if (start == std::string_view::npos)
            return words;
        line.remove_prefix(start);
        const std::size_t end = std::min(line.find_first_of(" \t"), line.size());
        words.push_back(line.substr(0, end));
        line.remove_prefix(end);
    }
    return words;
}

// The words of the option line after its "#".
std::vector<std::string> OptionWords(std::string_view line)
{
    const std::vector<std::string_view> words = Words(line.substr(1));
    // Copied into strings because the options outlive the file text that the views point into.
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

// Case does not matter. "R" takes the following word with it unread, so "R" as the last word has
// no resistance and is reported as unknown.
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

std::string LineText(std::size_t number)
{
    return " в строке " + std::to_string(number);
}

constexpr const char* kBinaryText = "(двоичные данные, не текст)";

// A word of the file as a message shows it: its first characters only when it is long; nothing
// for bytes that are no printable text (a binary file), which are not shown.
std::optional<std::string> Printable(std::string_view word)
{
    constexpr std::size_t kShown = 24;
    // Counting decoded characters, not bytes, keeps the cut from splitting a multi-byte letter.
    const std::optional<std::u32string> characters = platform::DecodeUtf8(word);
    if (!characters || std::any_of(characters->begin(), characters->end(),
                                   [](char32_t c) { return c < 0x20 || (c >= 0x7F && c < 0xA0); }))
        return std::nullopt;
    if (characters->size() <= kShown)
        return std::string(word);
    return platform::EncodeUtf8(std::u32string_view(*characters).substr(0, kShown)) + "…";
}

std::string Quoted(std::string_view word)
{
    const std::optional<std::string> text = Printable(word);
    return text ? "«" + *text + "»" : kBinaryText;
}

// The next line of `rest`, which keeps what follows it; CR LF, LF or a lone CR ends a line.
std::string_view NextLine(std::string_view& rest)
{
    const std::size_t end = std::min(rest.find_first_of("\r\n"), rest.size());
    const std::string_view line = rest.substr(0, end);
    // CR LF has to go as one ending, or each such line would count twice and the line numbers in
    // messages would be wrong. The minimum covers a last line with no ending.
    rest.remove_prefix(rest.compare(end, 2, "\r\n") == 0 ? end + 2 : std::min(end + 1, rest.size()));
    return line;
}

// The value of a word that is one whole number.
double Value(std::string_view word)
{
    // Call it only after IsNumberText has accepted the word, since front() needs a number to be
    // there.
    return ReadNumbers(word).front();
}

std::string FileNameWithType(const char* fileName)
{
    std::string name(fileName);
    // Only the last path component is searched, so a dot in a folder name does not count: "out"
    // becomes "out.s2p", "out.txt" stays.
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
    // Zero has no direction; with signed zeros atan2 could answer 180 degrees.
    return re == 0 && im == 0 ? 0.0 : std::atan2(im, re) / kDegree;
}

} // namespace

// A magnitude of 0.1 gives -20. Zero gets -200 because its logarithm is minus infinity, which Save
// could not write as a readable number.
double MagnitudeDb(double re, double im)
{
    double magnitude = std::hypot(re, im);
    return magnitude > 0 ? 20.0 * std::log10(magnitude) : -200.0;
}

// A failed load leaves nine empty columns, which CheckMatrixSize reports as false.
SParamMatrix::SParamMatrix(const char* fileName) : columns_(kTwoPortColumns)
{
    if (fileName)
        Load(fileName);
}

// On failure the result is empty and `error` holds the reason; on success `error` is left as it
// was.
std::optional<std::string> ReadTouchstoneFile(const std::filesystem::path& path, std::string& error)
{
    try {
        if (std::optional<std::string> bytes = platform::ReadWholeFile(path, kLargestTouchstoneFile))
            return bytes;
        error = "не удалось открыть файл";
    } catch (const platform::FileTooLarge&) {
        error = "файл больше допустимых " + std::to_string(kLargestTouchstoneFile >> 20) + " МБ";
    }
    return std::nullopt;
}

// Returns 0 on success and -1 on failure, when the matrix keeps its earlier contents.
int SParamMatrix::Load(const char* fileName)
{
    std::optional<std::string> bytes = ReadTouchstoneFile(fileName, error_);
    return bytes ? Parse(std::move(*bytes)) : -1;
}

int SParamMatrix::Parse(std::string text)
{
    SParamMatrix loaded;
    std::vector<std::size_t> rowLines; // the line number of each row
    std::string_view rest = text;
    for (std::size_t number = 1; !rest.empty(); ++number) {
        const std::string_view line = NextLine(rest);
        // Must come before the test for "[", which would skip this keyword like any other. The
        // match guarantees the nine characters that substr(9) passes over.
        if (IsVersionKeyword(line))
            return Fail("версия " + Printable(trim(line.substr(9), " \t")).value_or(kBinaryText) + " не поддерживается");
        if (line.starts_with('!') || line.starts_with('['))
            continue;
        if (line.starts_with('#')) {
            if (loaded.optionLine_)
                continue; // only the first option line counts
            loaded.optionLine_ = true;
            loaded.options_ = OptionWords(line);
            std::string unknown;
            // Checking the words here lets the message name the line, and means ChangeMatrix below
            // cannot fail on them.
            if (!ReadOptions(loaded.options_, &unknown))
                return Fail("неизвестное слово " + Quoted(unknown) + " строки параметров" + LineText(number));
            continue;
        }
        // One more word than a row holds is enough to tell a long row.
        const std::vector<std::string_view> words = Words(line, kTwoPortColumns + 1);
        // Once the first word yields a number the line counts as data, and from there on anything
        // wrong in it fails the whole file.
        if (words.empty() || ReadNumbers(words.front()).empty())
            continue; // no number: a line the format does not define
        for (std::string_view word : words)
            if (!IsNumberText(word))
                return Fail("нечисловое значение " + Quoted(word) + LineText(number));
        // LineText starts with a blank for use inside a sentence; here it opens the message, so
        // the blank is cut off.
        if (words.size() != kTwoPortColumns)
            return Fail(LineText(number).substr(1) +
                        (words.size() > kTwoPortColumns ? " больше 9 значений" : " значений " + std::to_string(words.size())) +
                        ", а в строке двухполюсника их 9");
        const double frequency = Value(words.front());
        // Equal frequencies pass, only a drop is refused. Comparing unscaled values is enough, as
        // one positive factor applies to all rows.
        if (!rowLines.empty() && frequency < loaded.columns_[0].back())
            return Fail("частота" + LineText(number) + " меньше, чем" + LineText(rowLines.back()) +
                        ": частоты должны идти по возрастанию");
        for (std::size_t k = 0; k < kTwoPortColumns; ++k)
            loaded.columns_[k].push_back(Value(words[k]));
        // Kept in step with the columns, so a bad point found later can still be traced to its
        // line.
        rowLines.push_back(number);
    }
    if (rowLines.empty())
        return Fail("в файле нет строк с данными");

    // Conversion comes before the finiteness check because it can overflow: 20000 dB is a readable
    // number but becomes 10 to the power 1000, which is infinite as a double.
    loaded.ChangeMatrix();
    for (std::size_t point = 0; point < rowLines.size(); ++point)
        for (const std::vector<double>& column : loaded.columns_)
            if (!std::isfinite(column[point]))
                return Fail("значение вне допустимого диапазона" + LineText(rowLines[point]));
    *this = std::move(loaded);
    return 0;
}

// Always returns -1, so a caller can record the reason and leave in one statement.
int SParamMatrix::Fail(std::string reason)
{
    error_ = std::move(reason);
    return -1;
}

// An option line without a parameter letter gives "S"; no option line at all gives nothing.
std::optional<std::string> SParamMatrix::Parameter() const
{
    if (!optionLine_)
        return std::nullopt;
    const std::optional<Options> options = ReadOptions(options_);
    return options ? std::optional(options->parameter) : std::nullopt;
}

// Converts in place and keeps no mark of having run, so a second call would scale the frequencies
// again. Unknown option words give false before any value is changed.
bool SParamMatrix::ChangeMatrix()
{
    if (!optionLine_)
        return true;
    const std::optional<Options> options = ReadOptions(options_);
    if (!options)
        return false;
    if (!columns_.empty())
        for (double& frequency : columns_[0])
            frequency *= options->factor;
    const std::string& format = options->format;
    // Decibels become plain magnitudes first, so DB and MA can share the polar conversion: -20 dB
    // at 90 degrees turns into 0.1, then into about 0 + 0.1i. Only the odd columns hold
    // magnitudes.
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
    // Pair p sits in columns 2p + 1 and 2p + 2; the loop stops at the first pair that is not
    // complete.
    for (unsigned p = 0; p < kPairs && 2 * p + 2 < columns_.size(); ++p) {
        std::vector<double>& first = columns_[2 * p + 1];
        std::vector<double>& second = columns_[2 * p + 2];
        for (std::size_t i = 0; i < first.size() && i < second.size(); ++i) {
            // Both inputs are read before either is overwritten, since the results go into the
            // same cells.
            const double magnitude = first[i], angle = second[i] * kDegree;
            first[i] = magnitude * std::cos(angle);
            second[i] = magnitude * std::sin(angle);
        }
    }
}

// Returns 1 when the file was written and 0 when not, unlike Load, where 0 means success.
int SParamMatrix::Save(const char* fileName) const
{
    // Columns can differ in length after ResizeVector; a missing value is written as if it were
    // zero.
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
    // The text is complete before the file is touched, so a refused value above never leaves a
    // half-written file.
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

// The frequency column alone decides the count, even when other columns are shorter or longer.
unsigned SParamMatrix::GetMatrixRowCount() const
{
    return columns_.empty() ? 0 : static_cast<unsigned>(columns_[0].size());
}

// The caller must keep both indexes in range; SetSMatrixValue, in contrast, ignores a position
// outside the matrix.
double SParamMatrix::GetSMatrixValue(unsigned col, unsigned row) const
{
    return columns_[col][row];
}

void SParamMatrix::SetSMatrixValue(double value, unsigned col, unsigned row)
{
    if (col < columns_.size() && row < columns_[col].size())
        columns_[col][row] = value;
}

// Values inside the new size are kept and new cells are zero. Afterwards all columns have the same
// length.
void SParamMatrix::SetSMatrixSize(unsigned cols, unsigned rows)
{
    columns_.resize(cols);
    for (std::vector<double>& column : columns_)
        column.resize(rows, 0.0);
}

// The reference gives direct write access; do not hold it across SetSMatrixSize or a load, which
// may replace the columns.
std::vector<double>& SParamMatrix::GetVector(unsigned col)
{
    return columns_[col];
}

unsigned SParamMatrix::GetVectorSize(unsigned col) const
{
    return static_cast<unsigned>(columns_[col].size());
}

// Changes this column only. For column 0 it also changes the row count that Save and
// CheckMatrixSize go by.
void SParamMatrix::ResizeVector(unsigned col, unsigned size)
{
    columns_[col].resize(size, 0.0);
}

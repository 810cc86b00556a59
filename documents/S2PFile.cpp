#include "documents/S2PFile.h"

#include "engine/DateTimeText.h"
#include "platform/files.h"

#include <algorithm>
#include <charconv>
#include <cmath>
#include <filesystem>

namespace {

std::string Number(double value, int digits)
{
    char buffer[64];
    const auto result = std::to_chars(buffer, buffer + sizeof buffer, value,
                                      std::chars_format::general, digits);
    return std::string(buffer, result.ptr);
}

std::string Row(double mhz, double s11, double s21)
{
    return Number(mhz * 1e6, 12) + " " + Number(s11, 6) + " 0 " + Number(s21, 6) + " 0 0 0 0 0\n";
}

bool IsLatin(char c) { return (c >= 'A' && c <= 'Z') || (c >= 'a' && c <= 'z'); }

// The runs of Latin letters of a line, upper-cased.
std::vector<std::string> Words(std::string_view line)
{
    std::vector<std::string> words;
    for (size_t i = 0; i < line.size();) {
        if (!IsLatin(line[i])) {
            ++i;
            continue;
        }
        std::string word;
        for (; i < line.size() && IsLatin(line[i]); ++i)
            word += static_cast<char>(std::toupper(static_cast<unsigned char>(line[i])));
        words.push_back(word);
    }
    return words;
}

enum class DataFormat { DB, MA, RI };

struct OptionLine {
    double toMhz = 1;
    DataFormat format = DataFormat::MA;
};

std::optional<OptionLine> ParseOptionLine(std::string_view line)
{
    const std::vector<std::string> words = Words(line);
    if (words.size() < 2 || words[1] != "S")
        return std::nullopt;
    OptionLine option;
    const std::pair<const char*, double> units[] = {
        {"HZ", 1e-6}, {"KHZ", 1e-3}, {"MHZ", 1}, {"GHZ", 1e3}, {"THZ", 1e6}};
    const auto unit = std::find_if(std::begin(units), std::end(units),
                                   [&](const auto& u) { return words[0] == u.first; });
    if (unit == std::end(units))
        return std::nullopt;
    option.toMhz = unit->second;
    if (words.size() > 2 && words[2] == "DB")
        option.format = DataFormat::DB;
    else if (words.size() > 2 && words[2] == "RI")
        option.format = DataFormat::RI;
    return option;
}

std::string_view TrimLeft(std::string_view line)
{
    const size_t start = line.find_first_not_of(" \t");
    return start == std::string_view::npos ? std::string_view() : line.substr(start);
}

bool IsRow(std::string_view line)
{
    const std::string_view text = TrimLeft(line);
    return !text.empty() && (std::isdigit(static_cast<unsigned char>(text[0])) || text[0] == '-'
                             || text[0] == '+' || text[0] == '.');
}

// The row's leading numbers (up to `count`), or nothing for a word that is no number.
std::optional<std::vector<double>> RowNumbers(std::string_view line, size_t count)
{
    line = line.substr(0, line.find('!'));
    std::vector<double> numbers;
    while (numbers.size() < count) {
        line = TrimLeft(line);
        if (line.empty())
            break;
        const size_t end = std::min(line.find_first_of(" \t"), line.size());
        std::string_view word = line.substr(0, end);
        if (!word.empty() && word[0] == '+')
            word.remove_prefix(1);
        double value = 0;
        const auto result = std::from_chars(word.data(), word.data() + word.size(), value);
        if (result.ec != std::errc() || result.ptr != word.data() + word.size())
            return std::nullopt;
        numbers.push_back(value);
        line.remove_prefix(end);
    }
    return numbers;
}

double ToDb(DataFormat format, double a, double b)
{
    switch (format) {
    case DataFormat::DB:
        return a;
    case DataFormat::MA:
        return 20 * std::log10(a);
    case DataFormat::RI:
        break;
    }
    return 20 * std::log10(std::hypot(a, b));
}

struct Point {
    double x, y;
};

void Replace(IS2PTrace& trace, const std::vector<Point>& points)
{
    trace.Clear();
    for (const Point& p : points)
        trace.Add(p.x, p.y);
}

} // namespace

int WriteS2P(const IS2PTrace& s11, const IS2PTrace& s21, std::string path)
{
    if (std::filesystem::path(path).filename().string().find('.') == std::string::npos)
        path += ".s2p";
    std::string text = "! Network Analyzer K5T \n"
                       "! Zelvar \n"
                       "! " + engine::CurrentDateText() + engine::CurrentTimeText() + "\n"
                       "! Frequency" + std::string(7, ' ') + "S11" + std::string(16, ' ') + "S21"
                       + std::string(16, ' ') + "S12" + std::string(16, ' ') + "S22 \n"
                       "# HZ  S  DB R 50 \n";
    const int rows = std::min(s11.Count(), s21.Count());
    for (int i = 0; i < rows; ++i)
        text += Row(s11.X(i), s11.Y(i), s21.Y(i));
    return platform::SaveFileAtomically(path, text) ? 0 : ERR_FILE_OPEN;
}

int ReadS2P(IS2PTrace& s11, IS2PTrace& s21, const std::string& path)
{
    const std::optional<std::string> bytes = platform::ReadWholeFile(path);
    if (!bytes)
        return ERR_FILE_OPEN;
    const std::vector<std::string_view> lines = platform::SplitLines(*bytes);
    auto line = std::find_if(lines.begin(), lines.end(),
                             [](std::string_view l) { return TrimLeft(l).starts_with('#'); });
    if (line == lines.end())
        return ERR_TOUCHSTONE_FILE;
    const std::optional<OptionLine> option = ParseOptionLine(TrimLeft(*line).substr(1));
    if (!option)
        return ERR_TOUCHSTONE_FILE;
    const size_t wanted = option->format == DataFormat::RI ? 5 : 4;
    std::vector<Point> points11, points21;
    for (++line; line != lines.end(); ++line) {
        if (!IsRow(*line))
            continue;
        const std::optional<std::vector<double>> n = RowNumbers(*line, wanted);
        if (!n || n->size() < wanted)
            return ERR_TOUCHSTONE_FILE;
        const double mhz = (*n)[0] * option->toMhz;
        points11.push_back({mhz, ToDb(option->format, (*n)[1], (*n)[2])});
        points21.push_back({mhz, ToDb(option->format, (*n)[3], wanted == 5 ? (*n)[4] : 0)});
    }
    Replace(s11, points11);
    Replace(s21, points21);
    return 0;
}

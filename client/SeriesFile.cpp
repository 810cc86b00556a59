/*
 * Turns chart series into tab-separated text and back, and does the file work around that. Saving
 * formats the whole series in memory before one atomic write; loading reads the whole file, hands
 * its text to the parser and turns a stopped parse into a message quoting the line. The parser
 * itself touches neither disk nor view. Both file functions complete the name first and clear
 * errno just before the platform call, so that the error box does not show a code left by
 * something earlier.
 */
#include "client/SeriesFile.h"

#include "client/EditNumbers.h"
#include "platform/files.h"
#include "platform/float_format.h"

#include <algorithm>
#include <cerrno>
#include <charconv>
#include <filesystem>
#include <optional>

namespace client {

namespace {

constexpr std::string_view kOpenFailed = "Не удалось открыть файл: ";

// The cast keeps bytes above 127, negative where char is signed, from counting as blanks; line
// ends and other control characters do count.
bool IsBlank(char c)
{
    return static_cast<unsigned char>(c) <= ' ';
}

// Letters other than e and E end a run, so "nan" and "inf", which std::from_chars would accept,
// never reach ReadNumber.
bool IsNumberChar(char c)
{
    return (c >= '0' && c <= '9') || c == '-' || c == '+' || c == 'e' || c == 'E' || c == '.' || c == ',';
}

// A number of the file with '.' or ',' as its separator. Plain numbers take the quick road
// of std::from_chars; anything it does not take whole goes through the class library's rules.
std::optional<double> ReadNumber(std::string_view run)
{
    double value = 0;
    if (!run.empty() && run[0] != '+' && run.find(',') == std::string_view::npos) {
        const auto [end, error] = std::from_chars(run.data(), run.data() + run.size(), value);
        if (error == std::errc{} && end == run.data() + run.size())
            return value;
    }
    // std::from_chars takes neither a leading plus nor a comma, so the run is rewritten in a stack
    // buffer: "+1,5" becomes "1.5". In "+-5" the plus stays, which makes the conversion fail
    // instead of giving -5. Runs of 64 characters or more skip this step.
    char text[64];
    if (!run.empty() && run.size() < sizeof text) {
        std::size_t size = 0;
        for (std::size_t i = run[0] == '+' && run.size() > 1 && run[1] != '-' ? 1 : 0; i < run.size(); ++i)
            text[size++] = run[i] == ',' ? '.' : run[i];
        const auto [end, error] = std::from_chars(text, text + size, value);
        if (error == std::errc{} && end == text + size)
            return value;
    }
    std::string number(run);
    std::replace(number.begin(), number.end(), ',', '.');
    return platform::StrToFloat(number, '.');
}

// Line `number` (from 1) of a text, without its line end.
std::string LineText(std::string_view text, std::size_t number)
{
    std::size_t begin = 0;
    for (std::size_t line = 1; line < number; ++line) {
        const std::size_t end = text.find('\n', begin);
        if (end == std::string_view::npos)
            return {};
        begin = end + 1;
    }
    std::string_view rest = text.substr(begin);
    rest = rest.substr(0, rest.find('\n'));
    if (!rest.empty() && rest.back() == '\r')
        rest.remove_suffix(1);
    return std::string(rest);
}

} // namespace

std::string SeriesFileName(std::string name)
{
    // Only the last path component is searched: "a.b/trace" becomes "a.b/trace.prn", while
    // "trace.txt" stays as it is.
    if (std::filesystem::path(name).filename().string().find('.') == std::string::npos)
        name += ".prn";
    return name;
}

std::string SeriesText(const Series& series)
{
    std::string text;
    for (std::size_t i = 0; i < series.Count(); ++i)
        text += NumberText(series.x[i], '.') + '\t' + NumberText(series.y[i], '.') + "\r\n";
    return text;
}

bool SaveSeriesToPrn(IClientView& view, const std::string& fileName, const Series& series)
{
    const std::string name = SeriesFileName(fileName);
    errno = 0;
    if (platform::SaveFileAtomically(name, SeriesText(series)))
        return true;
    view.ShowLastErrorBox(errno);
    view.ShowMessage(std::string(kOpenFailed) + name);
    return false;
}

SeriesLoad ParseSeriesText(std::string_view text, Series& series, std::string* bad, std::size_t* badLine)
{
    series.Clear();
    const auto lines = static_cast<std::size_t>(std::count(text.begin(), text.end(), '\n')) + 1;
    series.x.reserve(lines);
    series.y.reserve(lines);
    std::size_t at = 0;
    // Takes one number at `at` and leaves `at` behind it. "12abc" gives 12, and the following call
    // stops at "abc" with an empty run. The line is counted up to `begin`, past the blanks, so it
    // is the line where the refused text starts.
    const auto next = [&](double& value) {
        while (at < text.size() && IsBlank(text[at]))
            ++at;
        const std::size_t begin = at;
        while (at < text.size() && IsNumberChar(text[at]))
            ++at;
        const std::string_view run = text.substr(begin, at - begin);
        const auto number = run.empty() ? std::nullopt : ReadNumber(run);
        if (!number) {
            if (bad)
                *bad = std::string(text.substr(begin, at - begin));
            if (badLine)
                *badLine = static_cast<std::size_t>(std::count(text.begin(), text.begin() + static_cast<std::ptrdiff_t>(begin), '\n')) + 1;
            return false;
        }
        value = *number;
        return true;
    };
    while (true) {
        while (at < text.size() && IsBlank(text[at]))
            ++at;
        if (at >= text.size())
            return SeriesLoad::Complete;
        double x = 0;
        double y = 0;
        // A point is added only once both numbers are read, which keeps x and y equally long.
        // Points are pairs of numbers, not lines: "1 2 3 4" on one line gives two.
        if (!next(x) || !next(y))
            return SeriesLoad::Incomplete;
        series.Add(x, y);
    }
}

SeriesLoad LoadSeriesFromPrn(IClientView& view, const std::string& fileName, Series& series,
                             std::string_view whenIncomplete)
{
    series.Clear();
    const std::string name = SeriesFileName(fileName);
    errno = 0;
    const auto text = platform::ReadWholeFile(name);
    if (!text) {
        view.ShowLastErrorBox(errno);
        view.ShowMessage(std::string(kOpenFailed) + name);
        return SeriesLoad::Failed;
    }
    std::size_t line = 0;
    const SeriesLoad result = ParseSeriesText(*text, series, nullptr, &line);
    if (result != SeriesLoad::Incomplete)
        return result;
    std::string message = "В строке ";
    message += std::to_string(line);
    message += " файла ";
    message += name;
    message += " не число: «";
    message += LineText(*text, line);
    message += "»";
    message += whenIncomplete;
    view.ShowError(message);
    return result;
}

} // namespace client

#include "client/SeriesFile.h"

#include "client/NumberText.h"
#include "platform/files.h"
#include "platform/float_format.h"

#include <cerrno>
#include <filesystem>

namespace client {

namespace {

constexpr std::string_view kOpenFailed = "Не удалось открыть файл: ";

bool IsBlank(char c)
{
    return static_cast<unsigned char>(c) <= ' ';
}

bool IsNumberChar(char c)
{
    return (c >= '0' && c <= '9') || c == '-' || c == '+' || c == 'e' || c == 'E' || c == '.' || c == ',';
}

} // namespace

std::string SeriesFileName(std::string name)
{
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

SeriesLoad ParseSeriesText(std::string_view text, Series& series, std::string* bad)
{
    series.Clear();
    std::size_t at = 0;
    const auto next = [&](double& value) {
        while (at < text.size() && IsBlank(text[at]))
            ++at;
        const std::size_t begin = at;
        while (at < text.size() && IsNumberChar(text[at]))
            ++at;
        std::string run(text.substr(begin, at - begin));
        for (char& c : run)
            if (c == ',')
                c = '.';
        const auto number = platform::StrToFloat(run, '.');
        if (!number || run.empty()) {
            if (bad)
                *bad = std::string(text.substr(begin, at - begin));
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
        if (!next(x) || !next(y))
            return SeriesLoad::Incomplete;
        series.Add(x, y);
    }
}

SeriesLoad LoadSeriesFromPrn(IClientView& view, const std::string& fileName, Series& series)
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
    std::string bad;
    const SeriesLoad result = ParseSeriesText(*text, series, &bad);
    if (result == SeriesLoad::Incomplete)
        view.ShowError(NotANumberMessage(bad));
    return result;
}

} // namespace client

/*
 * Decodes a sweep answer into series_ and finds the extrema behind the list beside the chart. Draw
 * runs the whole path: bytes to codes, codes to levels when asked, points into the trace, then the
 * mean to the log and the extrema to the list. ListLines and SelectedExtremumIndex belong
 * together: the second turns a line number in the first's output back into a point index.
 */
#include "client/SweepChart.h"

#include "client/EditNumbers.h"
#include "link/DevCommand.h"

#include <algorithm>
#include <cmath>
#include <numeric>

namespace client {

double CodeToLevelExp2Log(double code, std::span<const double> table)
{
    if (table.empty())
        return code;
    // Codes below 1 count as 1, so the logarithm is never negative and can be cast to an index.
    code = std::max(code, 1.0);
    const double b = 16 * std::log2(code);
    // Code 3 gives b = 25.36: entry 25 plus 0.36 of the way to entry 26.
    const auto i = static_cast<std::size_t>(b);
    if (i + 1 < table.size())
        return table[i] + (b - static_cast<double>(i)) * (table[i + 1] - table[i]);
    return table.back();
}

void SweepChart::Draw(IClientView& view, std::span<const std::uint8_t> body, std::uint8_t flagB)
{
    const std::size_t points = body.size() / SWEEP_POINT_SIZE;
    // A trace of unchanged length is overwritten in place; another length starts from an empty
    // series.
    const bool rebuilt = series_.Count() != points;
    if (rebuilt)
        series_.Clear();
    const char separator = view.DecimalSeparator();
    double start = NumberOr(view.Text("edFREQUENCY_FreqStart"), separator) * 0.000001;
    double step = NumberOr(view.Text("edFREQUENCY_FreqStep"), separator) * 0.000001;
    // Without a positive step, x is the point's number: 0, 1, 2.
    if (step <= 0) {
        start = 0;
        step = 1;
    }
    // No selection (−1) counts as input 0; input 2 reads bytes 8 to 11 of a point.
    const int input = std::clamp(view.ItemIndex("cobInputNumber"), 0, 2);
    const bool levels = view.Checked("cbUseLogY");
    double x = start;
    for (std::size_t t = 0; t < points; ++t, x += step) {
        double code = ReadInt32(body.data() + SWEEP_POINT_SIZE * t + 4 * input);
        if ((flagB & 15) == 1)
            code /= 256;
        // Two equal first values would make the chart's vertical scale collapse.
        if (t == 1 && code == series_.y[0])
            code *= 1.000000001;
        const double y = levels ? CodeToLevelExp2Log(code, detectorTable) : code;
        if (rebuilt) {
            series_.Add(x, y);
        } else {
            series_.x[t] = x;
            series_.y[t] = y;
        }
    }
    view.ShowSeries(series_, rebuilt);
    if (points > 0) {
        const double mean = std::accumulate(series_.y.begin(), series_.y.end(), 0.0) / static_cast<double>(points);
        view.AddLine("Memo1", NumberText(mean, separator));
    }
    // Bytes left over after the whole points are the status word. A body without it leaves the
    // earlier extrema and list as they were.
    if (body.size() % SWEEP_POINT_SIZE != 0) {
        extrema_ = FindExtrema(series_.y);
        hasExtrema_ = true;
        view.SetLines("lbCalibr", ListLines(view.Text("edFREQUENCY_FreqStep") == "0", separator));
    }
}

void SweepChart::ReplaceSeries(IClientView& view, Series series)
{
    series_ = std::move(series);
    view.ShowSeries(series_, true);
}

std::vector<std::string> SweepChart::ListLines(bool stepZero, char separator) const
{
    const std::string between = stepZero ? " , " : " МГц, ";
    const auto count = static_cast<int>(series_.Count());
    std::vector<std::string> lines;
    const auto add = [&](std::string_view heading, const std::array<int, kExtremumCount>& entries) {
        lines.emplace_back(heading);
        for (int i : entries) {
            // After ReplaceSeries the trace may be shorter than the one searched, so indexes are
            // checked against the present length.
            if (i >= count)
                break;
            lines.push_back(std::to_string(TruncToInt64(series_.x[i])) + between + NumberText(series_.y[i], separator));
        }
    };
    if (hasExtrema_) {
        add(kMinimaHeading, extrema_.minima);
        add(kMaximaHeading, extrema_.maxima);
    }
    return lines;
}

int SweepChart::SelectedExtremumIndex(const std::vector<std::string>& lines, int selected) const
{
    const auto a = std::find(lines.begin(), lines.end(), kMinimaHeading);
    const auto b = std::find(lines.begin(), lines.end(), kMaximaHeading);
    if (a == lines.end() || b == lines.end() || !hasExtrema_)
        return -1;
    const auto minima = static_cast<int>(a - lines.begin());
    const auto maxima = static_cast<int>(b - lines.begin());
    if (selected <= minima || selected == maxima || selected >= static_cast<int>(lines.size()))
        return -1;
    if (selected < maxima)
        return extrema_.minima.at(static_cast<std::size_t>(selected - minima - 1));
    return extrema_.maxima.at(static_cast<std::size_t>(selected - 1 - maxima));
}

} // namespace client

/*
 * Offers stateless helpers for texts, for extremum search and for reading a trace at an argument.
 * The text functions trim with Blanks, and the two unit getters hand a title to AxisTitleUnits.
 * FindExtrema chains Differences and MovingAverage, then looks for sign changes in the smoothed
 * slope. SeriesValueAt answers with MarkerNoValue instead of failing, so callers must test for
 * that value.
 */
#include "components/core/CommonLibrary.h"

#include "components/core/TextHelpers.h"
#include "platform/Exception.h"
#include "platform/utf8.h"

#include <algorithm>
#include <cmath>

namespace components {

namespace {

// Every character up to and including the blank, as the platform's Trim removes them.
constexpr char BlankAndControl[] = "\x01\x02\x03\x04\x05\x06\x07\x08\x09\x0a\x0b\x0c\x0d\x0e\x0f"
                                   "\x10\x11\x12\x13\x14\x15\x16\x17\x18\x19\x1a\x1b\x1c\x1d\x1e"
                                   "\x1f\x20";
// The length leaves out the literal's terminating NUL, which would otherwise be one of the trimmed
// characters.
constexpr std::string_view Blanks{BlankAndControl, sizeof BlankAndControl - 1};

} // namespace

int CheckHResult(int& result, int hr)
{
    // Stored before the throw, so a handler can still read the code.
    result = hr;
    if (hr != 0)
        throw platform::Exception("Error " + std::to_string(hr));
    return 0;
}

int ReplaceAll(std::string& s, std::string_view pattern, std::string_view replacement)
{
    // An empty pattern would be found again and again, and the loop would not end.
    if (pattern.empty())
        return 0;
    for (std::size_t at = s.find(pattern); at != std::string::npos;
         at = s.find(pattern, at + replacement.size()))
        s.replace(at, pattern.size(), replacement);
    return 0;
}

std::vector<std::string> SplitMultiLineText(std::string_view text)
{
    std::vector<std::string> lines;
    std::string rest = trim(text, Blanks);
    while (true) {
        const std::size_t cr = rest.find('\r');
        if (cr == std::string::npos) {
            lines.push_back(rest);
            return lines;
        }
        lines.push_back(rest.substr(0, cr));
        // A run of CR LF CR LF between "one" and "two" is trimmed as a whole, so no empty line
        // arises. Blanks in front of a CR stay on their line.
        rest = trim(std::string_view(rest).substr(cr), Blanks);
    }
}

int MultiLineCount(std::string_view text)
{
    return static_cast<int>(SplitMultiLineText(text).size());
}

std::string AxisTitleUnits(std::string_view title)
{
    const std::size_t comma = title.rfind(',');
    if (comma == std::string_view::npos)
        return {};
    std::string units = trim_left(title.substr(comma + 1), Blanks);
    units = trim(std::string_view(units).substr(0, units.find('(')), Blanks);
    // Counted in characters, since a cut by bytes could split a UTF-8 sequence: "dB/div (x)"
    // becomes "dB/div", then "dB/di". Text that does not decode is returned uncut.
    const std::optional<std::u32string> characters = platform::DecodeUtf8(units);
    if (!characters || characters->size() <= 5)
        return units;
    return platform::EncodeUtf8(std::u32string_view(*characters).substr(0, 5));
}

std::string SeriesUnits(const ITraceView* series)
{
    return series ? AxisTitleUnits(series->AxisTitle()) : std::string();
}

std::string BottomAxisUnits(const IChartView& chart)
{
    return AxisTitleUnits(chart.BottomTitle());
}

void Differences(double* dst, const double* src, int n)
{
    for (int i = 0; i + 1 < n; ++i)
        dst[i] = src[i + 1] - src[i];
}

// hi is excluded, so src[n - 1] is never read, which suits the n - 1 values Differences writes.
// Away from the ends half = 7 averages 14 values, at i = 0 the first 7. dst must not be src, as
// later means read the same samples again.
void MovingAverage(double* dst, const double* src, int n, int half)
{
    for (int i = 0; i < n; ++i) {
        const int lo = std::max(i - half, 0);
        const int hi = std::min(i + half, n - 1);
        double sum = 0;
        for (int k = lo; k < hi; ++k)
            sum += src[k];
        dst[i] = sum / (hi - lo);
    }
}

void FindExtrema(const double* y, int count, std::vector<int>& minima, std::vector<int>& maxima,
                 double* slopes)
{
    minima.clear();
    maxima.clear();
    std::vector<double> d(static_cast<std::size_t>(count));
    std::vector<double> s(static_cast<std::size_t>(count));
    Differences(d.data(), y, count);
    MovingAverage(s.data(), d.data(), count, 7);
    if (slopes)
        std::copy(s.begin(), s.end(), slopes);
    for (int i = 1; i + 1 < count; ++i) {
        const int lo = std::max(i - 4, 0);
        const int hi = std::min(i + 4, count - 1);
        // The smoothed slope only locates the turn roughly, so the raw samples around i are
        // searched. Of equal samples the first wins, and best stays i if no comparison holds, as
        // with NaN.
        if (s[i - 1] < 0 && s[i] > 0) {
            int best = i;
            double value = 100000;
            for (int k = lo; k <= hi; ++k)
                if (y[k] < value) {
                    value = y[k];
                    best = k;
                }
            minima.push_back(best);
        } else if (s[i - 1] > 0 && s[i] < 0) {
            int best = i;
            double value = -100000;
            for (int k = lo; k <= hi; ++k)
                if (y[k] > value) {
                    value = y[k];
                    best = k;
                }
            maxima.push_back(best);
        }
    }
}

double SeriesValueAt(double x, const ITraceView* series)
{
    if (!series || !series->Active())
        return MarkerNoValue;
    return SeriesValueAt(x, series->Points());
}

double SeriesValueAt(double x, const TracePoints& points)
{
    const int n = points.count;
    // Written as a negated range test so that NaN, which fails both comparisons, ends here as
    // well.
    if (n < 2 || !(x >= points.X(0) && x <= points.X(n - 1)))
        return MarkerNoValue;
    // Abscissas ascend: halve [lo, hi] while X(lo) <= x <= X(hi).
    int lo = 0;
    int hi = n - 1;
    while (hi - lo > 1) {
        const int mid = lo + (hi - lo) / 2;
        if (points.X(mid) <= x)
            lo = mid;
        else
            hi = mid;
    }
    if (points.X(lo) == x)
        return points.Y(lo);
    if (points.X(hi) == x)
        return points.Y(hi);
    // Exact hits have returned above, so x0 < x < x1 and the divisor is positive. From (20, 5) to
    // (30, 9), x = 25 gives 9 - 4 / 10 * 5 = 7.
    const double x0 = points.X(lo), y0 = points.Y(lo);
    const double x1 = points.X(hi), y1 = points.Y(hi);
    if (y0 > y1)
        return y0 - (y0 - y1) / (x1 - x0) * (x - x0);
    return y1 - (y1 - y0) / (x1 - x0) * (x1 - x);
}

} // namespace components

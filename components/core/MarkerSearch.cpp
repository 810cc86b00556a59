/*
 * Computes marker positions from sampled traces without keeping anything between calls.
 * SearchPosition wraps one trace, or the difference of two, in small accessor functions and hands
 * them to Search, which either looks for a level crossing or finds an extremum and walks away from
 * it. The autosearch is a separate pair: FindTraceExtrema collects the extrema once, and
 * NearestExtremum turns them into a mode and a search range for a given argument.
 */
#include "components/core/MarkerSearch.h"

#include "components/core/CommonLibrary.h"

#include <algorithm>
#include <cmath>

namespace components {

namespace {

template <class Sample>
std::optional<double> FixedLevel(const SMarkParams& p, const TracePoints& link, int n, Sample Y)
{
    // In this mode divergence is the level itself, not an offset from an extremum.
    const double level = p.divergence;
    const auto qualifies = [&](int i) {
        const double x = link.X(i);
        if (x < p.posMin || x > p.posMax)
            return false;
        const double a = Y(i), b = Y(i + 1);
        // Both ends count, so a sample lying exactly on the level qualifies, whether the trace
        // rises or falls.
        return (a >= level && level >= b) || (a <= level && level <= b);
    };
    const auto result = [&](int i) {
        const double a = Y(i), b = Y(i + 1);
        // A qualifying flat segment lies on the level throughout; its start is taken, which also
        // avoids dividing by zero.
        if (a == b)
            return link.X(i);
        // For level 5 between 2 at x = 10 and 8 at x = 20 this gives 10 + 3 * 10 / 6 = 15.
        return link.X(i) + (level - a) * (link.X(i + 1) - link.X(i)) / (b - a);
    };
    // Left takes the first crossing in index order, the other direction the last one.
    if (p.direction == MarkerDirectionLeft) {
        for (int i = 0; i + 1 < n; ++i)
            if (qualifies(i))
                return result(i);
    } else {
        for (int i = n - 2; i >= 0; --i)
            if (qualifies(i))
                return result(i);
    }
    return std::nullopt;
}

// The first index of the smallest and of the largest sample within the range; -1 for none.
template <class Sample>
std::pair<int, int> ExtremeIndexes(const SMarkParams& p, const TracePoints& link, int n, Sample v)
{
    int lowest = -1, highest = -1;
    double low = 1.0e9, high = -1.0e9;
    for (int j = 0; j < n; ++j) {
        const double x = link.X(j);
        if (x < p.posMin || x > p.posMax)
            continue;
        const double s = v(j);
        // The strict comparison keeps the first of equal samples. Values must lie inside the
        // ±1.0e9 start bounds to be found.
        if (s < low) {
            low = s;
            lowest = j;
        }
        if (s > high) {
            high = s;
            highest = j;
        }
    }
    return {lowest, highest};
}

// From the extremum e0 the walk goes on while the trace stays beyond the level h (below it for
// a minimum), then interpolates back to the crossing.
template <class Sample>
std::optional<double> Walk(const SMarkParams& p, const TracePoints& link, int n, Sample Y, int e0,
                           bool minimum)
{
    const int g = p.direction == MarkerDirectionLeft ? -1 : 1;
    // A maximum of 10 with divergence 3 gives level 7. Past samples 10 and 8 the walk stops at 6,
    // and the crossing lies halfway between the last two.
    const double h = minimum ? Y(e0) + p.divergence : Y(e0) - p.divergence;
    int e = e0;
    // The index is tested first, so Y is not read outside the trace. With a zero or negative
    // divergence the loop ends at once, on the extremum.
    while (e >= 0 && e < n && (minimum ? Y(e) < h : Y(e) > h))
        e += g;
    if (e < 0 || e >= n)
        return std::nullopt;
    // A positive divergence means at least one step was taken, so `before` lies beyond h while e
    // does not, and the divisor cannot be zero. At the trace's first or last sample its own
    // abscissa is returned.
    if (p.divergence > 0 && e > 0 && e < n - 1) {
        const int before = e - g;
        return link.X(e) + (h - Y(e)) * (link.X(before) - link.X(e)) / (Y(before) - Y(e));
    }
    return link.X(e);
}

template <class Sample, class Magnitude>
std::optional<double> Search(const SMarkParams& p, const TracePoints& link, int n, Sample Y,
                             Magnitude v, bool difference)
{
    if (p.action == maFixed)
        return FixedLevel(p, link, n, Y);
    // v picks the extremum and Y supplies the levels; they differ only in the difference mode.
    const auto [lowest, highest] = ExtremeIndexes(p, link, n, v);
    if (lowest < 0 || highest < 0)
        return std::nullopt;
    const bool minimum = p.action == maMinimum;
    const int e0 = minimum ? lowest : highest;
    // The offset is not applied to a difference; the extremum's own abscissa is the result.
    if (difference)
        return link.X(e0);
    return Walk(p, link, n, Y, e0, minimum);
}

} // namespace

std::optional<double> SearchPosition(const SMarkParams& params, const TracePoints& link,
                                     const TracePoints* delta)
{
    if (params.action == maFree)
        return std::nullopt;
    if (params.deltaMeasure && delta) {
        const TracePoints& d = *delta;
        const int n = std::min(link.count, d.count);
        const auto Y = [&](int i) { return link.Y(i) - d.Y(i); };
        // Extremes go by magnitude, so a minimum is where the two traces come closest, while a
        // fixed level is compared with the signed difference.
        const auto v = [&](int i) { return std::fabs(link.Y(i) - d.Y(i)); };
        return Search(params, link, n, Y, v, true);
    }
    const auto Y = [&](int i) { return link.Y(i); };
    return Search(params, link, link.count, Y, Y, false);
}

TraceExtrema FindTraceExtrema(const TracePoints& link)
{
    TraceExtrema extrema;
    const int n = link.count;
    if (n < 4)
        return extrema;
    std::vector<double> y(static_cast<std::size_t>(n));
    for (int i = 0; i < n; ++i)
        y[i] = link.Y(i);
    std::vector<double> slopes(static_cast<std::size_t>(n));
    std::vector<int> minima, maxima;
    FindExtrema(y.data(), n, minima, maxima, slopes.data());
    // Minima are filtered by slope, maxima are all kept.
    for (int k : minima)
        if (slopes[k] < 0.1)
            extrema.minima.push_back({link.X(k), y[k]});
    for (int k : maxima)
        extrema.maxima.push_back({link.X(k), y[k]});
    return extrema;
}

std::optional<AutoSearchChoice> NearestExtremum(const TraceExtrema& extrema, double argument,
                                                double axisMinimum, double axisMaximum)
{
    double best = 1.0e6;
    const ExtremumPoint* nearest = nullptr;
    bool isMaximum = false;
    // Minima are visited first and the comparison is strict, so a minimum wins over a maximum at
    // the same distance.
    for (const auto* list : {&extrema.minima, &extrema.maxima})
        for (const ExtremumPoint& point : *list)
            if (std::fabs(point.x - argument) < best) {
                best = std::fabs(point.x - argument);
                nearest = &point;
                isMaximum = list == &extrema.maxima;
            }
    if (!nearest)
        return std::nullopt;
    const std::vector<ExtremumPoint>& other = isMaximum ? extrema.minima : extrema.maxima;
    AutoSearchChoice choice{isMaximum ? maMaximum : maMinimum, axisMinimum, axisMaximum};
    // Neither loop stops early, so the last match wins, which is the closest one only when the
    // points ascend in x. For a maximum at 50 and minima at 20, 40, 70 and 90 the range becomes 40
    // to 70.
    for (const ExtremumPoint& point : other)
        if (point.x < nearest->x)
            choice.posMin = point.x;
    for (auto it = other.rbegin(); it != other.rend(); ++it)
        if (it->x > nearest->x)
            choice.posMax = it->x;
    return choice;
}

} // namespace components

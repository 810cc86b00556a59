#include "engine/CalibDataVisitor.h"

#include "link/MathHelpers.h"

#include <algorithm>
#include <cmath>

namespace {

// The step between the points of a sweep of `points` points from start to stop (0 for fewer
// than two points).
double GridStep(double start, double stop, std::uint32_t points)
{
    return points > 1 ? (stop - start) / (points - 1) : 0.0;
}

void TakeHeader(const CalibData& source, CalibData& target)
{
    target.date = source.date;
    target.time = source.time;
    target.power = source.power;
    target.averaging = source.averaging;
    target.input = source.input;
    target.mode = source.mode;
}

// The target's values hold `count` values afterwards (kept when they already do).
void EnsureValues(CalibData& target, std::uint32_t count)
{
    if (target.HasValues() && target.Values().size() == count)
        return;
    target.ReleaseValues();
    target.Create(count);
}

// The set has no grid to speak of: every target value is its first value (0 without values).
bool FillFlat(const CalibData& source, CalibData& target, double step)
{
    auto values = source.Values();
    if (values.size() > 1 && step > 0)
        return false;
    std::fill(target.Values().begin(), target.Values().end(), values.empty() ? 0.0 : values.front());
    TakeHeader(source, target);
    return true;
}

double LinearValueAt(const CalibData& source, double step, double f)
{
    auto values = source.Values();
    const double last = static_cast<double>(values.size() - 1);
    double e = (f - source.start) / step;
    if (!(e > 0)) // below the set's start (or no number): its first point
        e = 0;
    const auto lo = static_cast<std::size_t>(std::min(std::floor(e), last));
    const auto hi = static_cast<std::size_t>(std::min(std::ceil(e), last));
    if (values[lo] == values[hi])
        return values[lo];
    return LinearInterpolation(source.start + lo * step, values[lo], source.start + hi * step,
                               values[hi], f);
}

// Whether q is a whole number, allowing for the rounding of the division that made it.
bool IsWhole(double q) { return std::abs(q - std::round(q)) < 1e-9 * std::max(1.0, std::abs(q)); }

// Whether a frequency (MHz) is point k of the grid from origin by step as the instrument sweeps
// it: the instrument steps by whole Hz (the step cut or rounded to Hz), so its k-th point lies
// up to k Hz off origin + k·step. Compared on the instrument's 1 Hz grid.
bool IsInstrumentGridPoint(double value, double origin, double step, double k)
{
    const double hz = std::round(value * 1e6);
    const double originHz = std::round(origin * 1e6);
    const double stepHz = step * 1e6;
    for (const double whole : {std::floor(stepHz), std::ceil(stepHz)})
        if (std::abs(hz - (originHz + k * whole)) <= 1)
            return true;
    return false;
}

double FitToGrid(double value, double origin, double step)
{
    const double q = (value - origin) / step;
    if (IsWhole(q) || IsInstrumentGridPoint(value, origin, step, std::round(q)))
        return value;
    return origin + step * std::trunc(q);
}

} // namespace

int CalibDataLinearVisitor::Visit(const CalibData& source, CalibData& target) const
{
    const double step = GridStep(source.start, source.stop, source.points);
    if (!FillFlat(source, target, step)) {
        const double targetStep = GridStep(target.start, target.stop, target.points);
        auto out = target.Values();
        for (std::size_t i = 0; i < out.size(); ++i)
            out[i] = LinearValueAt(source, step, target.start + i * targetStep);
        TakeHeader(source, target);
    }
    return static_cast<int>(target.points);
}

int work_points_only_visitor::Visit(const CalibData& source, CalibData& target) const
{
    if (source.start > source.stop || target.start > target.stop)
        return static_cast<int>(target.points);
    auto values = source.Values();
    const double h = GridStep(source.start, source.stop, static_cast<std::uint32_t>(values.size()));
    if (!(values.size() > 1 && h > 0)) {
        EnsureValues(target, target.points);
        FillFlat(source, target, h);
        return static_cast<int>(target.points);
    }
    target.start = FitToGrid(target.start, source.start, h);
    target.stop = FitToGrid(target.stop, source.start, h);
    const auto w = static_cast<std::uint32_t>(std::trunc((target.stop - target.start) / h + 0.4)) + 1;
    EnsureValues(target, w);
    target.points = w;
    auto out = target.Values();
    if (target.stop < source.start || target.start > source.stop) {
        std::fill(out.begin(), out.end(), 0.0);
        return static_cast<int>(w);
    }
    const double last = static_cast<double>(values.size() - 1);
    for (std::uint32_t i = 0; i < w; ++i) {
        const double index = std::round((target.start + i * h - source.start) / h);
        out[i] = index < 0 || index > last ? 0.0 : values[static_cast<std::size_t>(index)];
    }
    TakeHeader(source, target);
    return static_cast<int>(w);
}

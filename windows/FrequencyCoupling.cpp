#include "windows/FrequencyCoupling.h"

#include "link/K5THardWare.h"

#include <algorithm>
#include <cmath>
#include <cstdint>

namespace {

std::optional<FrequencyEdits> IfFinite(const FrequencyEdits& e)
{
    for (double v : {e.start, e.stop, e.centre, e.span, e.step, e.points})
        if (!std::isfinite(v))
            return std::nullopt;
    return e;
}

// The range's width in whole Hz, as the instrument takes its start and stop.
double SpanHz(const FrequencyEdits& e)
{
    return static_cast<double>(K5THardWare::ToHz(e.stop)) - static_cast<double>(K5THardWare::ToHz(e.start));
}

// The smallest step in whole Hz whose whole part of the span over it is below MostPoints.
std::int64_t SmallestStepHz(std::int64_t spanHz)
{
    return spanHz > 0 ? spanHz / MostPoints + 1 : 1;
}

// The points the instrument sweeps over the range at the step: the whole part of the range over
// the step, both in whole Hz, + 1, at least 1; never more than MostPoints, the step raised to
// the smallest that makes no more.
std::optional<FrequencyEdits> WithPoints(FrequencyEdits e)
{
    if (!IfFinite(e))
        return std::nullopt;
    if (K5THardWare::ToHz(e.step) <= 0)
        return std::nullopt;
    e.step = std::max(e.step, SmallestStep(e.start, e.stop));
    const double points = std::trunc(SpanHz(e) / static_cast<double>(K5THardWare::ToHz(e.step))) + 1;
    e.points = points < 1 ? 1 : points;
    return e;
}

} // namespace

double SmallestStep(double start, double stop)
{
    // Divided, not multiplied: the value is the one its text "0.797841" reads as.
    return static_cast<double>(SmallestStepHz(K5THardWare::ToHz(stop) - K5THardWare::ToHz(start))) / 1e6;
}

std::optional<FrequencyEdits> CoupleToRange(FrequencyEdits e)
{
    e.centre = (e.stop + e.start) / 2;
    e.span = e.stop - e.start;
    return WithPoints(e);
}

std::optional<FrequencyEdits> CoupleToPoints(FrequencyEdits e)
{
    if (e.points == 1)
        return std::nullopt;
    // The largest step of whole Hz that still gives every point: a step rounded up to the Hz
    // the edit shows could leave the last point beyond the stop. It is at least 1 Hz.
    e.step = std::max(1.0, std::floor(SpanHz(e) / (e.points - 1))) / 1e6;
    return IfFinite(e);
}

std::optional<FrequencyEdits> CoupleToCentre(FrequencyEdits e)
{
    e.start = e.centre - e.span / 2;
    e.stop = e.centre + e.span / 2;
    return WithPoints(e);
}

#include "windows/FrequencyCoupling.h"

#include "link/K5THardWare.h"

#include <algorithm>
#include <cmath>
#include <limits>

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

// The points the instrument sweeps over the range at the step: the whole part of the range over
// the step, both in whole Hz, + 1, at least 1.
std::optional<FrequencyEdits> WithPoints(FrequencyEdits e)
{
    if (!IfFinite(e))
        return std::nullopt;
    const double stepHz = static_cast<double>(K5THardWare::ToHz(e.step));
    if (stepHz <= 0)
        return std::nullopt;
    const double points = std::trunc(SpanHz(e) / stepHz) + 1;
    if (points > std::numeric_limits<int>::max())
        return std::nullopt;
    e.points = points < 1 ? 1 : points;
    return e;
}

} // namespace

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

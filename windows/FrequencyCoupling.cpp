#include "windows/FrequencyCoupling.h"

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

// The points the span holds at the step: the whole part of span / step + 1, at least 1.
std::optional<FrequencyEdits> WithPoints(FrequencyEdits e)
{
    if (e.step == 0)
        return std::nullopt;
    const double points = std::trunc(e.span / e.step + 1);
    if (!std::isfinite(points) || points > std::numeric_limits<int>::max())
        return std::nullopt;
    e.points = points < 1 ? 1 : points;
    return IfFinite(e);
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
    e.step = (e.stop - e.start) / (e.points - 1);
    return IfFinite(e);
}

std::optional<FrequencyEdits> CoupleToCentre(FrequencyEdits e)
{
    e.start = e.centre - e.span / 2;
    e.stop = e.centre + e.span / 2;
    return WithPoints(e);
}

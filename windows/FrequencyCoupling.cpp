#include "windows/FrequencyCoupling.h"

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

} // namespace

std::optional<FrequencyEdits> CoupleToRange(FrequencyEdits e)
{
    if (e.step == 0)
        return std::nullopt;
    e.centre = (e.stop + e.start) / 2;
    e.span = e.stop - e.start;
    const double points = std::trunc(e.span / e.step + 1);
    if (!std::isfinite(points) || points > std::numeric_limits<int>::max())
        return std::nullopt;
    e.points = points < 1 ? 1 : points;
    return IfFinite(e);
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
    return IfFinite(e);
}

std::optional<FrequencyEdits> NarrowAboutCentre(FrequencyEdits e, double resolution)
{
    const double half = std::min(e.centre - e.start, e.stop - e.centre);
    if (!(e.span > 0) || !(half < e.span / 2 - resolution))
        return std::nullopt;
    e.span = 2 * std::max(0.0, half);
    return CoupleToCentre(e);
}

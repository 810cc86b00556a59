/*
 * Fits the value axis to the first series, using the points it holds at the time of the call.
 */
#include "verification/gui_chart_panel.h"

#include <algorithm>

namespace verification_automation {

void gui_chart_panel::autoscale_y()
{
    const std::vector<chart_point> points = series_points(0);
    if (points.empty())
        return;
    const auto [low, high] = std::minmax_element(
        points.begin(), points.end(),
        [](const chart_point& a, const chart_point& b) { return a.value < b.value; });
    double span = high->value - low->value;
    if (span == 0)
        span = 1;
    // Values from -20 to 0 have a span of 20, which gives an axis from -22 to 2.
    set_value_axis(low->value - 0.1 * span, high->value + 0.1 * span);
}

} // namespace verification_automation

#pragma once
// The chart panel: the measurement steps read the trace through chart markers placed at given
// frequencies, or take the whole trace, and rescale the value axis to it. The chart work (the
// markers of the chart control, its first series and axes) is the Qt panel's; the markers are
// enabled whenever these run. GUI thread only.
#include "verification/gui_base_panel.h"

#include <optional>
#include <vector>

namespace verification_automation {

struct chart_point {
    double value;     // the series' Y value
    double frequency; // the series' X value
};

class gui_chart_panel : public gui_base_panel {
public:
    // Marker i (0 to 9) made active and shown on trace 1 at the frequency, clamped to the
    // frequency axis.
    virtual void set_marker(int i, double frequency) = 0;
    // Marker i's value on trace 1; nothing when the marker has none (a trace of one point, or
    // none at its frequency).
    virtual std::optional<double> marker_value(int i) = 0;
    // The points of series k, in series order.
    virtual std::vector<chart_point> series_points(int k) = 0;
    // The value axis to the first series' range with a tenth of its span on both sides (a
    // flat trace: ±0.1); nothing for an empty series.
    void autoscale_y();

protected:
    // Markers 0 to 9 deactivated.
    void on_show() override { deactivate_markers(); }
    virtual void deactivate_markers() = 0;
    virtual void set_value_axis(double min, double max) = 0;
};

} // namespace verification_automation

#pragma once
// The chart panel over the form's chart: ten markers on the first trace (graph 0), placed at a
// frequency clamped to the frequency axis and read by linear interpolation; a marker that is
// inactive or off the trace reads `no_value`. The value axis is the left one.
#include "verification/gui_chart_panel.h"
#include "verification/qt/qt_panel.h"

#include <array>
#include <limits>

class QCustomPlot;
class QCPItemTracer;
class QCPItemText;

namespace verification_automation {

class qt_chart_panel : public qt_panel<gui_chart_panel> {
public:
    static constexpr int marker_count = 10;
    static constexpr double no_value = std::numeric_limits<double>::quiet_NaN();

    qt_chart_panel(panel_host& host, QPlainTextEdit* memo, int page, QCustomPlot* chart);

    void set_marker(int i, double frequency) override;
    double marker_value(int i) override;
    std::vector<chart_point> series_points(int k) override;
    bool marker_active(int i) const { return markers.at(static_cast<std::size_t>(i)).active; }

protected:
    void deactivate_markers() override;
    void set_value_axis(double min, double max) override;

private:
    struct marker {
        QCPItemTracer* tracer = nullptr;
        QCPItemText* caption = nullptr;
        bool active = false;
    };
    marker& at(int i);
    // Whether the frequency lies within the first trace's points.
    bool on_trace(double frequency) const;

    QCustomPlot* chart;
    std::array<marker, marker_count> markers;
};

} // namespace verification_automation

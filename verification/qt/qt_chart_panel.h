#pragma once
// The chart panel over the form's chart and its marker set (enabled by the procedure builder
// before any step runs): markers 0 to 9 read the first trace (trace 1, the chart's first
// titled graph), placed at a frequency clamped to the frequency axis; the markers' no-value
// mark (components::MarkerNoValue) is no reading. The value axis is the left one. GUI thread only;
// the chart and its markers outlive the panel.
#include "components/core/CMarkersManager.h"
#include "verification/gui_chart_panel.h"
#include "verification/qt/qt_panel.h"

class QCustomPlot;

namespace verification_automation {

class qt_chart_panel : public qt_panel<gui_chart_panel> {
public:
    qt_chart_panel(panel_host& host, QPlainTextEdit* memo, int page, QCustomPlot* chart,
                   components::CMarkersManager& markers);

    void set_marker(int i, double frequency) override;
    std::optional<double> marker_value(int i) override;
    std::vector<chart_point> series_points(int k) override;

protected:
    void deactivate_markers() override;
    void set_value_axis(double min, double max) override;

private:
    QCustomPlot* chart;
    components::CMarkersManager& markers;
};

} // namespace verification_automation

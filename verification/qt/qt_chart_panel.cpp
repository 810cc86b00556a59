/*
 * Lets the verification steps place markers on the form's chart and read values back, or take a
 * whole graph at once. A value read with marker_value belongs to the frequency last given to
 * set_marker for that marker.
 */
#include "verification/qt/qt_chart_panel.h"

#include "components/core/CommonLibrary.h"

#include <qcustomplot.h>

namespace verification_automation {

qt_chart_panel::qt_chart_panel(panel_host& host, QPlainTextEdit* memo, int page,
                               QCustomPlot* chart, components::CMarkersManager& markers)
    : qt_panel(host, memo, page), chart(chart), markers(markers)
{
}

void qt_chart_panel::set_marker(int i, double frequency)
{
    components::CMarker& marker = markers.Marker(i);
    // Starts from the marker's present parameters so that fields not set below keep their values.
    components::SMarkParams params = marker.GetParams();
    params.linkTrace = 1;
    params.position = frequency;
    params.active = true;
    params.shown = true;
    params.action = components::maFree;
    marker.SetParams(params);
    marker.SetOnFreq(frequency, true);
}

std::optional<double> qt_chart_panel::marker_value(int i)
{
    const double value = markers.Marker(i).GetSeriesValue(1);
    if (value == components::MarkerNoValue)
        return std::nullopt;
    return value;
}

std::vector<chart_point> qt_chart_panel::series_points(int k)
{
    std::vector<chart_point> points;
    // A graph the chart does not have yields an empty list, not an error.
    if (k >= chart->graphCount())
        return points;
    // Value first, key second: a graph point with key 2000 and value 1.2 becomes {1.2, 2000}.
    for (const QCPGraphData& point : *chart->graph(k)->data())
        points.push_back({point.value, point.key});
    return points;
}

void qt_chart_panel::deactivate_markers()
{
    for (int i = 0; i < components::CMarkersManager::count; ++i)
        markers.Marker(i).Deactivate();
}

void qt_chart_panel::set_value_axis(double min, double max)
{
    chart->yAxis->setRange(min, max);
    chart->replot();
}

} // namespace verification_automation

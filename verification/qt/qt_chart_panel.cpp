#include "verification/qt/qt_chart_panel.h"

#include <qcustomplot.h>

#include <algorithm>

namespace verification_automation {

qt_chart_panel::qt_chart_panel(panel_host& host, QPlainTextEdit* memo, int page, QCustomPlot* chart)
    : qt_panel(host, memo, page), chart(chart)
{
}

qt_chart_panel::marker& qt_chart_panel::at(int i)
{
    marker& m = markers.at(static_cast<std::size_t>(i));
    if (!m.tracer) {
        m.tracer = new QCPItemTracer(chart);
        m.tracer->setStyle(QCPItemTracer::tsCircle);
        m.tracer->setSize(9);
        m.tracer->setPen(QPen(Qt::blue));
        m.tracer->setInterpolating(true);
        m.caption = new QCPItemText(chart);
        m.caption->position->setParentAnchor(m.tracer->position);
        m.caption->position->setCoords(0, -12);
        m.caption->setText(QString::number(i + 1));
        m.caption->setColor(Qt::blue);
        m.tracer->setVisible(false);
        m.caption->setVisible(false);
    }
    return m;
}

void qt_chart_panel::set_marker(int i, double frequency)
{
    marker& m = at(i);
    if (chart->graphCount() == 0)
        return;
    const QCPRange range = chart->xAxis->range();
    m.active = true;
    m.tracer->setGraph(chart->graph(0));
    m.tracer->setGraphKey(std::clamp(frequency, range.lower, range.upper));
    m.tracer->setVisible(true);
    m.caption->setVisible(true);
    chart->replot();
}

bool qt_chart_panel::on_trace(double frequency) const
{
    if (chart->graphCount() == 0 || chart->graph(0)->data()->isEmpty())
        return false;
    const auto data = chart->graph(0)->data();
    return frequency >= data->constBegin()->key && frequency <= (data->constEnd() - 1)->key;
}

double qt_chart_panel::marker_value(int i)
{
    marker& m = at(i);
    if (!m.active || !on_trace(m.tracer->graphKey()))
        return no_value;
    m.tracer->updatePosition();
    return m.tracer->position->value();
}

std::vector<chart_point> qt_chart_panel::series_points(int k)
{
    std::vector<chart_point> points;
    if (k >= chart->graphCount())
        return points;
    for (const QCPGraphData& point : *chart->graph(k)->data())
        points.push_back({point.value, point.key});
    return points;
}

void qt_chart_panel::deactivate_markers()
{
    for (int i = 0; i < marker_count; ++i) {
        marker& m = at(i);
        m.active = false;
        m.tracer->setVisible(false);
        m.caption->setVisible(false);
    }
    chart->replot();
}

void qt_chart_panel::set_value_axis(double min, double max)
{
    chart->yAxis->setRange(min, max);
    chart->replot();
}

} // namespace verification_automation

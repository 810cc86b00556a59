/*
 * Binds a chart control to a list of traces that callers address by index. One constructor builds
 * the axes and graphs from a fixed table, the other wraps graphs that already exist. Most later
 * calls translate an Axis value into the matching axis or control setter. Changes to range,
 * visibility, grid and divisions end in Repaint, which folds them into one delayed replot; titles,
 * limits and reference levels do not ask for one here.
 */
#include "windows/QtChartPanel.h"

#include "components/qt/ColorValue.h"
#include "components/qt/ZlvChart.h"

#include <QTimer>

#include <algorithm>

namespace windows {

namespace {

// One row per trace. The row's position, not the number in its name, is the index passed to
// Series: "Series17" is at index 11 and "Series12" at 16.
struct SeriesSpec {
    const char* name;
    const char* title;
    char axis; // 'l' left, 'r' right, 't' top
    QColor color;
};

// The window's 21 series in their index order.
const SeriesSpec SeriesSpecs[] = {
    {"Series1", "Левый", 'l', QColor(0, 160, 0)},
    {"Series2", "Правый", 'r', QColor(220, 0, 0)},
    {"Series3", "НакоплМаксЛев", 'l', QColor(0, 90, 0)},
    {"Series4", "НакоплМинЛев", 'l', QColor(120, 200, 120)},
    {"Series5", "НакоплМаксПрав", 'r', QColor(130, 0, 0)},
    {"Series6", "НакоплМинПрав", 'r', QColor(240, 130, 130)},
    {"Series7", "Память1", 'l', QColor(0, 0, 200)},
    {"Series8", "Память2", 'l', QColor(200, 120, 0)},
    {"Series9", "Память3", 'l', QColor(120, 0, 160)},
    {"Series10", "Память4", 'l', QColor(0, 140, 160)},
    {"Series11", "Память5", 'l', QColor(100, 100, 100)},
    {"Series17", "Память6", 'l', QColor(160, 160, 0)},
    {"Series18", "Память7", 'l', QColor(0, 80, 140)},
    {"Series19", "Память8", 'l', QColor(180, 60, 120)},
    {"Series20", "Память9", 'l', QColor(60, 60, 0)},
    {"Series21", "", 'l', Qt::gray},
    {"Series12", "", 'l', Qt::darkBlue},
    {"Series13", "", 'r', Qt::darkRed},
    {"Series14", "", 'l', Qt::gray},
    {"Series15", "", 'l', Qt::gray},
    {"Series16", "", 't', Qt::white},
};

// Bottom shares the final return, so a value outside the enumeration also yields the bottom axis.
QCPAxis* AxisOf(const QCustomPlot& plot, Axis axis)
{
    switch (axis) {
    case Axis::Left: return plot.yAxis;
    case Axis::Right: return plot.yAxis2;
    case Axis::Top: return plot.xAxis2;
    case Axis::Bottom: break;
    }
    return plot.xAxis;
}

// Must run on a plot whose axes exist, but needs no graphs. The vertical titles take their colours
// from the first two table rows, so reordering those rows recolours the titles too.
void SetUpAxes(components::TZlvChart& plot)
{
    plot.xAxis->setLabel("Частота, МГц");
    plot.SetMinMaxBottom(10, 4000);
    plot.yAxis->setLabel("Модуль коэффициента передачи (КП), дБ");
    plot.yAxis->setLabelColor(SeriesSpecs[0].color);
    plot.yAxis2->setLabel("Модуль коэффициента отражения (КО), дБ");
    plot.yAxis2->setLabelColor(SeriesSpecs[1].color);
    plot.yAxis2->setVisible(true);
    // The left axis alone draws horizontal grid lines; two scales with different ranges would give
    // two interleaved grids.
    plot.yAxis2->grid()->setVisible(false);
    plot.SetMinMaxLeft(-60, 20);
    plot.SetMinMaxRight(-60, 20);
    for (QCPAxis* axis : {plot.yAxis, plot.yAxis2}) {
        // With this strategy the tick count below is a target: the ticker prefers round steps, so
        // slightly more or fewer than 8 ticks may appear.
        axis->ticker()->setTickStepStrategy(QCPAxisTicker::tssReadability);
        axis->ticker()->setTickCount(8);
    }
    // The top axis starts with the bottom one's range and is hidden, yet it still scales the 't'
    // series.
    plot.SetMinMaxTop(10, 4000);
    plot.xAxis2->setVisible(false);
    plot.legend->setVisible(false);
}

} // namespace

QtChartPanel::QtChartPanel(components::TZlvChart& plot) : plot(plot)
{
    SetUpAxes(plot);
    for (const SeriesSpec& spec : SeriesSpecs) {
        // The letter picks two axes independently: 'r' changes only the value axis and 't' only
        // the key axis, so a 't' series is still measured on the left.
        QCPAxis* value = spec.axis == 'r' ? plot.yAxis2 : plot.yAxis;
        QCPAxis* key = spec.axis == 't' ? plot.xAxis2 : plot.xAxis;
        QCPGraph* graph = plot.addGraph(key, value);
        graph->setObjectName(spec.name);
        graph->setName(spec.title);
        graph->setPen(QPen(spec.color, 1));
        // Dense data is thinned only while drawing; the stored points stay complete.
        graph->setAdaptiveSampling(true);
        traces.push_back(std::make_unique<components::QcpTrace>(graph));
    }
    // Indices 2 to 14 are "Series3" to "Series20" in table order. Index 15 is switched off
    // separately, while 0, 1 and 16 to 20 are left as created.
    for (int i = 2; i < 15; ++i) // holds and memories start hidden
        traces[i]->SetActive(false);
    traces[15]->SetActive(false);
    plot.GetMarkers()->SetAutoUpdate(false);
}

// No graph is added and no axis touched, so indices and count follow the given vector rather than
// the table.
QtChartPanel::QtChartPanel(components::TZlvChart& plot, const std::vector<QCPGraph*>& graphs)
    : plot(plot)
{
    for (QCPGraph* graph : graphs)
        traces.push_back(std::make_unique<components::QcpTrace>(graph));
}

QtChartPanel::~QtChartPanel() = default;

void QtChartPanel::SetAxisTitle(Axis axis, const std::string& text)
{
    AxisOf(plot, axis)->setLabel(QString::fromStdString(text));
}

void QtChartPanel::SetAxisTitleColor(Axis axis, TColor color)
{
    AxisOf(plot, axis)->setLabelColor(components::ToQColor(color));
}

// Read from the axis itself, so the result is the range now in force, whichever call set it.
double QtChartPanel::AxisMin(Axis axis) const { return AxisOf(plot, axis)->range().lower; }
double QtChartPanel::AxisMax(Axis axis) const { return AxisOf(plot, axis)->range().upper; }

void QtChartPanel::SetAxisRange(Axis axis, double min, double max)
{
    switch (axis) {
    case Axis::Left: plot.SetMinMaxLeft(min, max); break;
    case Axis::Right: plot.SetMinMaxRight(min, max); break;
    case Axis::Top: plot.SetMinMaxTop(min, max); break;
    case Axis::Bottom: plot.SetMinMaxBottom(min, max); break;
    }
    Repaint();
}

void QtChartPanel::UpdateMarkers() { plot.GetMarkers()->Update(); }

void QtChartPanel::EnableMarkers(int minArg, int maxArg)
{
    components::TMarkersManager& markers = *plot.GetMarkers();
    markers.SetMinArg(minArg);
    markers.SetMaxArg(maxArg);
    markers.SetEnabled(true);
}

int QtChartPanel::SetLinkMarkPresetFileName(const std::string& fileName)
{
    return plot.GetMarkers()->SetLinkMarkPresetFileName(fileName);
}

void QtChartPanel::SetLabelState(int tag, bool show) { plot.GetMarkers()->SetLabelState(tag, show); }

double QtChartPanel::AxisLimit(Axis axis) const
{
    switch (axis) {
    case Axis::Left: return plot.GetLimitLeft();
    case Axis::Right: return plot.GetLimitRight();
    case Axis::Top: return plot.GetLimitTop();
    case Axis::Bottom: break;
    }
    return plot.GetLimitBottom();
}

// Stores the limit without asking for a repaint, unlike SetAxisRange.
void QtChartPanel::SetAxisLimit(Axis axis, double limit)
{
    switch (axis) {
    case Axis::Left: return plot.SetLimitLeft(limit);
    case Axis::Right: return plot.SetLimitRight(limit);
    case Axis::Top: return plot.SetLimitTop(limit);
    case Axis::Bottom: break;
    }
    plot.SetLimitBottom(limit);
}

void QtChartPanel::SetAxisVisible(Axis axis, bool visible)
{
    AxisOf(plot, axis)->setVisible(visible);
    Repaint();
}

void QtChartPanel::SetGridVisible(Axis axis, bool visible)
{
    AxisOf(plot, axis)->grid()->setVisible(visible);
    Repaint();
}

void QtChartPanel::SetDivisions(int divisions)
{
    plot.SetDivisions(divisions);
    Repaint();
}

// Any axis other than Right is treated as Left, including Top and Bottom.
void QtChartPanel::SetRefLevel(Axis axis, double scale, double level, int position)
{
    if (axis == Axis::Right)
        plot.SetRefLevelRight(scale, level, position);
    else
        plot.SetRefLevelLeft(scale, level, position);
}

// The first call schedules a replot and later ones return until it has run. With 5 ms gone since
// the last replot the wait is 15 ms; with 50 ms gone it is 0, which still waits for the event
// loop.
void QtChartPanel::Repaint()
{
    constexpr qint64 FrameMs = 20;
    if (replotPending)
        return;
    replotPending = true;
    // Before the first replot the timer is invalid; counting a full frame as elapsed makes that
    // replot due at once.
    const qint64 elapsed = sinceReplot.isValid() ? sinceReplot.elapsed() : FrameMs;
    QTimer::singleShot(static_cast<int>(std::max<qint64>(0, FrameMs - elapsed)), &plot, [this] {
        // Cleared before replotting, so a request raised during the replot schedules another
        // instead of being lost.
        replotPending = false;
        sinceReplot.restart();
        plot.replot();
    });
}

} // namespace windows

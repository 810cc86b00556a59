#pragma once
// The chart of a measurement window over its chart control (TZlvChart): 21 line graphs (the
// window's series, in their order) on the bottom, left, right and top axes, then the markers
// over the titled ones. Traces are edited in the graphs' data in place; Repaint asks for one
// replot, run once the current call has returned and at most every 20 ms, however many
// portions arrive meanwhile. Axis ranges are set through the control, so a refused zoom
// returns to them. GUI thread only.
#include "components/qt/QcpChartView.h"
#include "windows/ChartView.h"

#include <QElapsedTimer>

#include <memory>
#include <vector>

namespace components {
class TZlvChart;
}

namespace windows {

class QtChartPanel : public IChartPanel {
public:
    // Sets the chart up with the window's series (the chart stays the form's).
    explicit QtChartPanel(components::TZlvChart& chart);
    // Another chart's graphs as its traces, in that order; the chart's axes stay as they are.
    QtChartPanel(components::TZlvChart& chart, const std::vector<QCPGraph*>& graphs);
    ~QtChartPanel() override;

    int SeriesCount() const override { return static_cast<int>(traces.size()); }
    ITrace& Series(int index) override { return *traces.at(index); }
    void SetAxisTitle(Axis axis, const std::string& text) override;
    void SetAxisTitleColor(Axis axis, TColor color) override;
    double AxisMin(Axis axis) const override;
    double AxisMax(Axis axis) const override;
    void SetAxisRange(Axis axis, double min, double max) override;
    void Repaint() override;
    void UpdateMarkers() override;
    void EnableMarkers(int minArg, int maxArg) override;
    int SetLinkMarkPresetFileName(const std::string& fileName) override;
    void SetLabelState(int tag, bool show) override;
    double AxisLimit(Axis axis) const override;
    void SetAxisLimit(Axis axis, double limit) override;
    void SetAxisVisible(Axis axis, bool visible) override;
    void SetGridVisible(Axis axis, bool visible) override;
    void SetDivisions(int divisions) override;
    void SetRefLevel(Axis axis, double scale, double level, int position) override;

    components::TZlvChart& Chart() { return plot; }

private:
    components::TZlvChart& plot;
    std::vector<std::unique_ptr<components::QcpTrace>> traces;
    QElapsedTimer sinceReplot;
    bool replotPending = false;
};

} // namespace windows

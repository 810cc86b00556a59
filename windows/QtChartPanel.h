#pragma once
// The chart of a measurement window over QCustomPlot: 21 line graphs (the window's series, in
// their order) on the bottom, left, right and top axes. Traces are edited in the graphs' data
// in place; Repaint asks for one replot, run once the current call has returned and at most
// every 20 ms, however many portions arrive meanwhile. GUI thread only.
#include "windows/ChartView.h"

#include <QElapsedTimer>

#include <memory>
#include <vector>

class QCustomPlot;
class QCPGraph;

namespace windows {

class QtTrace : public ITrace {
public:
    explicit QtTrace(QCPGraph* graph) : graph(graph) {}
    int PointCount() const override;
    double X(int i) const override;
    double Y(int i) const override;
    void SetY(int i, double y) override;
    void Clear() override;
    void Add(double x, double y) override;
    void CopyFrom(const ITrace& source) override;
    bool IsActive() const override;
    void SetActive(bool active) override;
    bool OnRightAxis() const override;
    std::uint32_t Colour() const override;

    QCPGraph* Graph() const { return graph; }

private:
    QCPGraph* graph;
};

class QtChartPanel : public IChartPanel {
public:
    // Sets the plot up with the window's series (the plot stays the form's).
    explicit QtChartPanel(QCustomPlot& plot);
    // Another chart's graphs as its traces, in that order; the plot's axes stay as they are.
    QtChartPanel(QCustomPlot& plot, const std::vector<QCPGraph*>& graphs);
    ~QtChartPanel() override;

    int SeriesCount() const override { return static_cast<int>(traces.size()); }
    ITrace& Series(int index) override { return *traces.at(index); }
    void SetAxisTitle(Axis axis, const std::string& text) override;
    void SetAxisTitleColour(Axis axis, std::uint32_t rgb) override;
    double AxisMin(Axis axis) const override;
    double AxisMax(Axis axis) const override;
    void SetAxisRange(Axis axis, double min, double max) override;
    void Repaint() override;
    // The markers join with the chart control; until then there is nothing to recompute.
    void UpdateMarkers() override {}

    QCustomPlot& Plot() { return plot; }

private:
    QCustomPlot& plot;
    std::vector<std::unique_ptr<QtTrace>> traces;
    QElapsedTimer sinceReplot;
    bool replotPending = false;
};

} // namespace windows

#pragma once
// The chart's traces and the markers' chart view over a QCustomPlot: a trace is a QCPGraph
// (title name(), active visible(), drawn on yAxis or yAxis2), the plot rectangle the axis
// rectangle, the argument axis xAxis. The graphs' data are read and written in place. GUI
// thread only; the plot outlives the view. A graph removed from the plot reads as an inactive
// trace without points; only its owner writes to a trace, while the graph is there.
#include "components/core/ChartView.h"

#include <QPointer>
#include <qcustomplot.h>

#include <memory>
#include <vector>

namespace components {

class QcpTrace : public ITrace {
public:
    explicit QcpTrace(QCPGraph* graph);
    std::string Title() const override;
    bool Active() const override;
    TColor Color() const override;
    VertAxis Axis() const override;
    std::string AxisTitle() const override;
    TracePoints Points() const override;

    void SetY(int i, double y) override;
    void SetValues(int start, std::span<const double> values) override;
    void Clear() override;
    void Add(double x, double y) override;
    // The source is a trace of this kind.
    void CopyFrom(const ITrace& source) override;
    void SetActive(bool active) override;
    TracePen Pen() const override;
    void SetPen(const TracePen& pen) override;

    QCPGraph* Graph() const { return graph_; }

private:
    QPointer<QCPGraph> graph_;
};

class QcpChartView : public IChartView {
public:
    explicit QcpChartView(QCustomPlot* plot);
    PlotRect ChartRect() const override;
    int Width() const override;
    int Height() const override;
    double BottomMinimum() const override;
    double BottomMaximum() const override;
    std::string BottomTitle() const override;
    int BottomPixel(double argument) const override;
    double BottomValue(int pixel) const override;
    int SeriesCount() const override;
    const ITraceView* Series(int index) const override;
    QCustomPlot* Plot() const { return plot_; }

private:
    QCustomPlot* plot_;
    mutable std::vector<std::unique_ptr<QcpTrace>> traces_;
    mutable QString bottomLabel_;     // the argument axis's label last read
    mutable std::string bottomTitle_; // and its text
};

} // namespace components

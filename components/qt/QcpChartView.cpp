/*
 * Lets a chart's readers and writers work on a QCustomPlot through small trace and view objects
 * that hold no points themselves. Series() makes a trace the first time a graph is asked for and
 * hands out the same one afterwards. The trace follows its graph through a guarded pointer, so its
 * title, colour, axis and points read as empty once the graph is gone. The writing methods and
 * Pen() need a live graph.
 */
#include "components/qt/QcpChartView.h"

#include "components/qt/ColorValue.h"

#include <qcustomplot.h>

#include <algorithm>
#include <cmath>

namespace components {

// Points() walks the graph's data as plain doubles, which works only while a point is exactly two
// of them.
static_assert(sizeof(QCPGraphData) == 2 * sizeof(double), "graph points are (key, value) pairs");

QcpTrace::QcpTrace(QCPGraph* graph) : graph_(graph) {}

std::string QcpTrace::Title() const
{
    return graph_ ? graph_->name().toStdString() : std::string();
}

bool QcpTrace::Active() const
{
    return graph_ && graph_->visible();
}

TColor QcpTrace::Color() const
{
    return graph_ ? ToTColor(graph_->pen().color()) : 0;
}

VertAxis QcpTrace::Axis() const
{
    if (!graph_)
        return VertAxis::None;
    const QCustomPlot* plot = graph_->parentPlot();
    if (graph_->valueAxis() == plot->yAxis)
        return VertAxis::Left;
    if (graph_->valueAxis() == plot->yAxis2)
        return VertAxis::Right;
    return VertAxis::None;
}

// Axis() also gives None for a missing graph, so the value axis is reached only when there is one.
std::string QcpTrace::AxisTitle() const
{
    // A title broken into lines for a small chart is still one title.
    return Axis() == VertAxis::None ? std::string()
                                    : graph_->valueAxis()->label().replace('\n', ' ').toStdString();
}

TracePoints QcpTrace::Points() const
{
    // An empty container has no first point to take an address from.
    if (!graph_ || graph_->data()->isEmpty())
        return {};
    const QCPGraphData* first = &*graph_->data()->constBegin();
    // With a stride of 2, the value of point 3 lies 6 doubles after the first value. The pointers
    // are into the graph's own storage, so adding or clearing points can invalidate them.
    return {&first->key, &first->value, 2, graph_->data()->size()};
}

void QcpTrace::SetY(int i, double y)
{
    (graph_->data()->begin() + i)->value = y;
}

// Points start to start + values.size() - 1 must already exist; keys stay as they are, so the
// order by key holds.
void QcpTrace::SetValues(int start, std::span<const double> values)
{
    auto point = graph_->data()->begin() + start;
    for (double y : values)
        (point++)->value = y;
}

void QcpTrace::Clear()
{
    graph_->data()->clear();
}

void QcpTrace::Add(double x, double y)
{
    graph_->addData(x, y);
}

void QcpTrace::CopyFrom(const ITrace& source)
{
    const QCPGraph* from = dynamic_cast<const QcpTrace&>(source).graph_;
    // Copies the points, so later changes to either trace leave the other alone.
    graph_->data()->set(*from->data());
    graph_->setValueAxis(from->valueAxis());
}

void QcpTrace::SetActive(bool active)
{
    graph_->setVisible(active);
}

TracePen QcpTrace::Pen() const
{
    const QPen pen = graph_->pen();
    // Qt's width 0 means a one-pixel line, hence at least 1.
    return {ToTColor(pen.color()), PenStyleValue(pen.style()), std::max(1, pen.width())};
}

void QcpTrace::SetPen(const TracePen& pen)
{
    graph_->setPen(QPen(ToQColor(pen.color), pen.width, QtPenStyle(pen.style)));
}

QcpChartView::QcpChartView(QCustomPlot* plot) : plot_(plot) {}

// The argument axis's own rectangle: QCustomPlot::axisRect() searches the whole layout on
// every call, and the markers ask for the rectangle on every sweep.
PlotRect QcpChartView::ChartRect() const
{
    const QRect r = plot_->xAxis->axisRect()->rect();
    return {r.left(), r.top(), r.right(), r.bottom()};
}

int QcpChartView::Width() const
{
    return plot_->width();
}

int QcpChartView::Height() const
{
    return plot_->height();
}

double QcpChartView::BottomMinimum() const
{
    return plot_->xAxis->range().lower;
}

double QcpChartView::BottomMaximum() const
{
    return plot_->xAxis->range().upper;
}

std::string QcpChartView::BottomTitle() const
{
    // Asked for by every marker after every sweep; converted again only when it changes.
    const QString& label = plot_->xAxis->label();
    // Both start empty, so an empty label needs no conversion.
    if (label != bottomLabel_) {
        bottomLabel_ = label;
        bottomTitle_ = label.toStdString();
    }
    return bottomTitle_;
}

int QcpChartView::BottomPixel(double argument) const
{
    return static_cast<int>(std::lround(plot_->xAxis->coordToPixel(argument)));
}

double QcpChartView::BottomValue(int pixel) const
{
    return plot_->xAxis->pixelToCoord(pixel);
}

int QcpChartView::SeriesCount() const
{
    return plot_->graphCount();
}

const ITraceView* QcpChartView::Series(int index) const
{
    if (index < 0 || index >= plot_->graphCount())
        return nullptr;
    QCPGraph* graph = plot_->graph(index);
    // A removed graph's view holds null and can't match a new graph, even one at the same address.
    for (const std::unique_ptr<QcpTrace>& view : traces_)
        if (view->Graph() == graph)
            return view.get();
    // Views of removed graphs stay: markers may still hold them.
    traces_.push_back(std::make_unique<QcpTrace>(graph));
    // The vector may move its unique_ptrs as it grows, but the traces stay put, so pointers given
    // out earlier remain good.
    return traces_.back().get();
}

} // namespace components

#include "components/qt/QcpChartView.h"

#include "components/qt/RMObjects.h"

#include <qcustomplot.h>

#include <algorithm>
#include <cmath>

namespace components {

static_assert(sizeof(QCPGraphData) == 2 * sizeof(double), "graph points are (key, value) pairs");

QcpTraceView::QcpTraceView(QCPGraph* graph) : graph_(graph) {}

std::string QcpTraceView::Title() const
{
    return graph_ ? graph_->name().toStdString() : std::string();
}

bool QcpTraceView::Active() const
{
    return graph_ && graph_->visible();
}

TColor QcpTraceView::Color() const
{
    return graph_ ? ToTColor(graph_->pen().color()) : 0;
}

VertAxis QcpTraceView::Axis() const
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

std::string QcpTraceView::AxisTitle() const
{
    // A title broken into lines for a small chart is still one title.
    return Axis() == VertAxis::None ? std::string()
                                    : graph_->valueAxis()->label().replace('\n', ' ').toStdString();
}

TracePoints QcpTraceView::Points() const
{
    if (!graph_ || graph_->data()->isEmpty())
        return {};
    const QCPGraphData* first = &*graph_->data()->constBegin();
    return {&first->key, &first->value, 2, graph_->data()->size()};
}

QcpChartView::QcpChartView(QCustomPlot* plot) : plot_(plot) {}

PlotRect QcpChartView::ChartRect() const
{
    const QRect r = plot_->axisRect()->rect();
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
    return plot_->xAxis->label().toStdString();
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
    for (const std::unique_ptr<QcpTraceView>& view : traces_)
        if (view->Graph() == graph)
            return view.get();
    // Views of removed graphs stay: markers may still hold them.
    traces_.push_back(std::make_unique<QcpTraceView>(graph));
    return traces_.back().get();
}

} // namespace components

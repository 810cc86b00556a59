#pragma once
// A titled graph of the chart tests: drawn on the bottom axis and the given vertical axis.
#include <qcustomplot.h>

namespace test_charts {

inline QCPGraph* AddGraph(QCustomPlot& plot, const QString& name, QCPAxis* axis, QColor color,
                          const QVector<double>& x, const QVector<double>& y)
{
    QCPGraph* graph = plot.addGraph(plot.xAxis, axis);
    graph->setName(name);
    graph->setPen(QPen(color));
    graph->setData(x, y);
    return graph;
}

} // namespace test_charts

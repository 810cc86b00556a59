/*
 * Builds a live chart window with a trace on each vertical axis and drives it with hand-made mouse
 * events. The constructor waits for the window and redraws it, since At() turns chart values into
 * pixels and needs the finished layout. Tests pass such points to Drag(), which goes through
 * Send(), and read the outcome with Range().
 */
#pragma once
// The chart control of the widget tests: 0 … 1000 MHz, "Левый" on the left axis and "Правый" on
// the right, shown and laid out.
#include "components/qt/ZlvChart.h"
#include "ChartGraphs.h"
#include "support/QtTestSupport.h"

#include <QApplication>
#include <QMouseEvent>
#include <QTest>

#include <gtest/gtest.h>

#include <cmath>

namespace test_charts {

using namespace components;

// A chart control of 0 … 1000 MHz with "Левый" on the left axis and "Правый" on
// the right.
struct Chart {
    // Has to stay ahead of the chart, which is a widget and cannot be built before the
    // QApplication.
    QApplication& app = test_support::Application();
    TZlvChart chart;

    Chart()
    {
        chart.setObjectName("Chart");
        chart.resize(820, 480);
        chart.xAxis->setLabel("Частота, МГц");
        chart.yAxis->setLabel("Модуль КП, дБ");
        chart.yAxis2->setVisible(true);
        chart.yAxis2->setLabel("Модуль КО, дБ");
        chart.SetMinMaxBottom(0, 1000);
        chart.SetMinMaxLeft(-50, 10);
        chart.SetMinMaxRight(-40, 0);
        QVector<double> x, left, right;
        // 501 points, 2 MHz apart. The left trace stays within -30 … -10 and the right one within
        // -20 … -10, inside their axis ranges.
        for (int i = 0; i <= 500; ++i) {
            x << i * 2.0;
            left << -20 + 10 * std::sin(i / 40.0);
            right << -15 - 5 * std::cos(i / 70.0);
        }
        AddGraph("Левый", chart.yAxis, QColor(0, 0, 255), x, left);
        AddGraph("Правый", chart.yAxis2, QColor(200, 0, 0), x, right);
        chart.show();
        EXPECT_TRUE(QTest::qWaitForWindowExposed(&chart));
        chart.replot();
    }
    void AddGraph(const QString& name, QCPAxis* axis, QColor color, const QVector<double>& x,
                  const QVector<double>& y)
    {
        // The qualified name is needed: a plain AddGraph would find this member instead of the
        // namespace's function.
        test_charts::AddGraph(chart, name, axis, color, x, y);
    }
    QPoint At(double argument, double left) const
    {
        return QPoint(static_cast<int>(std::lround(chart.xAxis->coordToPixel(argument))),
                      static_cast<int>(std::lround(chart.yAxis->coordToPixel(left))));
    }
    void Send(QEvent::Type type, QPoint at, Qt::MouseButton button, Qt::MouseButtons buttons)
    {
        QMouseEvent event(type, at, chart.mapToGlobal(at), button, buttons, Qt::NoModifier);
        // sendEvent delivers at once, so the chart has handled the event when Send() returns.
        QApplication::sendEvent(&chart, &event);
    }
    void Drag(QPoint from, QPoint to, Qt::MouseButton button)
    {
        Send(QEvent::MouseButtonPress, from, button, button);
        // As in Qt's own events, a move names no changed button but lists the held one, while the
        // release names the button and no longer lists it.
        Send(QEvent::MouseMove, (from + to) / 2, Qt::NoButton, button);
        Send(QEvent::MouseMove, to, Qt::NoButton, button);
        Send(QEvent::MouseButtonRelease, to, button, Qt::NoButton);
    }
    QCPRange Range(QCPAxis* axis) const { return axis->range(); }
};

} // namespace test_charts

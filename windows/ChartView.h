#pragma once
// What the window logic, the sinks and the holders see of the chart: its traces (line series)
// by index and its axes. The Qt chart implements it over QCustomPlot graphs; tests use plain
// vectors. Everything here runs on the GUI thread.
#include "components/core/ChartView.h"

#include <string>

namespace windows {

using components::ITrace;
using components::TColor;

enum class Axis { Left, Right, Bottom, Top };

class IChartPanel {
public:
    virtual ~IChartPanel() = default;
    virtual int SeriesCount() const = 0;
    virtual ITrace& Series(int index) = 0;
    virtual void SetAxisTitle(Axis axis, const std::string& text) = 0;
    virtual void SetAxisTitleColor(Axis axis, TColor color) = 0;
    virtual double AxisMin(Axis axis) const = 0;
    virtual double AxisMax(Axis axis) const = 0;
    // Sets the range and asks for a redraw, which shows it.
    virtual void SetAxisRange(Axis axis, double min, double max) = 0;
    // Asks for one redraw once the current call has returned (several asks, one redraw).
    virtual void Repaint() = 0;
    // Recomputes the markers from the traces.
    virtual void UpdateMarkers() = 0;
    // Creates the markers over the titled series, their argument range minArg … maxArg.
    virtual void EnableMarkers(int minArg, int maxArg) = 0;
    // The relation markers' preset file; non-zero when it could not be read.
    virtual int SetLinkMarkPresetFileName(const std::string& fileName) = 0;
    // The markers' readouts on the series with this tag (its index + 1) shown or hidden.
    virtual void SetLabelState(int tag, bool show) = 0;
    // The smallest span a zoom may leave on the axis (the chart's LimitLeft, LimitRight …).
    virtual double AxisLimit(Axis axis) const = 0;
    virtual void SetAxisLimit(Axis axis, double limit) = 0;
    virtual void SetAxisVisible(Axis axis, bool visible) = 0;
    virtual void SetGridVisible(Axis axis, bool visible) = 0;
    // 0: free grid; 10: ten divisions on each vertical axis placed by its reference level.
    virtual void SetDivisions(int divisions) = 0;
    // Units per division, the reference level and its division from the bottom (Left or Right).
    virtual void SetRefLevel(Axis axis, double scale, double level, int position) = 0;
};

class IProgressBar {
public:
    virtual ~IProgressBar() = default;
    virtual int Maximum() const = 0;
    virtual void SetMaximum(int maximum) = 0;
    virtual int Position() const = 0;
    virtual void SetPosition(int position) = 0;
};

} // namespace windows

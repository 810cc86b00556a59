#pragma once
// What the window logic, the sinks and the holders see of the chart: its traces (line series)
// by index and its axes. The Qt chart implements it over QCustomPlot graphs; tests use plain
// vectors. Everything here runs on the GUI thread.
#include "windows/IParamsControlWindow.h"

#include <cstdint>
#include <span>
#include <string>

namespace windows {

enum class Axis { Left, Right, Bottom, Top };

// One line series of the chart.
class ITrace {
public:
    virtual ~ITrace() = default;
    virtual int PointCount() const = 0;
    virtual double X(int i) const = 0;
    virtual double Y(int i) const = 0;
    // Point i's value; no repaint.
    virtual void SetY(int i, double y) = 0;
    // The values of the points from `start` on, one per value; no repaint.
    virtual void SetValues(int start, std::span<const double> values)
    {
        for (double y : values)
            SetY(start++, y);
    }
    virtual void Clear() = 0;
    virtual void Add(double x, double y) = 0;
    // Takes the source's points and its vertical axis.
    virtual void CopyFrom(const ITrace& source) = 0;
    // Shown (an inactive series takes no part in holding or markers).
    virtual bool IsActive() const = 0;
    virtual void SetActive(bool active) = 0;
    virtual bool OnRightAxis() const = 0;
    virtual std::uint32_t Colour() const = 0; // 0xRRGGBB
    // Empty for the window's work series.
    virtual std::string Title() const = 0;
    virtual TracePen Pen() const = 0;
    // Colour, style and width of the line.
    virtual void SetPen(const TracePen& pen) = 0;
};

class IChartPanel {
public:
    virtual ~IChartPanel() = default;
    virtual int SeriesCount() const = 0;
    virtual ITrace& Series(int index) = 0;
    virtual void SetAxisTitle(Axis axis, const std::string& text) = 0;
    virtual void SetAxisTitleColour(Axis axis, std::uint32_t rgb) = 0;
    virtual double AxisMin(Axis axis) const = 0;
    virtual double AxisMax(Axis axis) const = 0;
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

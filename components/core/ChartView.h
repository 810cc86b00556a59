#pragma once
// The chart's traces as the windows and the markers see them, and the chart as the markers see
// it: its plot rectangle and its bottom (argument) axis, in the chart's pixel coordinates. The
// chart control implements these over its plot library; the window logic, the marker logic, the
// search and the tests read nothing else of it. GUI thread only; a view and the points it hands
// out are valid until the chart's traces change.
#include <cstddef>
#include <cstdint>
#include <span>
#include <string>

namespace components {

// A colour as the program keeps it: 0x00BBGGRR (0x80FFFF is red 255, green 255, blue 128), or a
// system colour (the high bit set, the low byte the system colour's number).
using TColor = std::uint32_t;
inline constexpr TColor clBlack = 0x000000;
inline constexpr TColor clGray = 0x808080;
inline constexpr TColor clNavy = 0x800000;
inline constexpr TColor clBlue = 0xFF0000;
inline constexpr TColor clFuchsia = 0xFF00FF;
inline constexpr TColor clYellow = 0x00FFFF;

// The points of a trace in place: point i is (x[i·stride], y[i·stride]); abscissas ascend.
struct TracePoints {
    const double* x = nullptr;
    const double* y = nullptr;
    std::ptrdiff_t stride = 1;
    int count = 0;

    double X(int i) const { return x[i * stride]; }
    double Y(int i) const { return y[i * stride]; }
};

enum class VertAxis { Left, Right, None };

// A trace's pen: its colour, style 0 solid … 4 dash-dot-dot, width in pixels.
struct TracePen {
    TColor color = 0;
    std::int32_t style = 0;
    std::int32_t width = 1;
    bool operator==(const TracePen&) const = default;
};

// One trace (series) of the chart.
class ITraceView {
public:
    virtual ~ITraceView() = default;
    // Empty for a window's work series.
    virtual std::string Title() const = 0;
    // Drawn (a hidden trace takes no part in holding, memories or markers).
    virtual bool Active() const = 0;
    virtual TColor Color() const = 0;
    virtual VertAxis Axis() const = 0;
    // The title of the vertical axis the trace is drawn on; empty without one.
    virtual std::string AxisTitle() const = 0;
    virtual TracePoints Points() const = 0;

    int PointCount() const { return Points().count; }
    double X(int i) const { return Points().X(i); }
    double Y(int i) const { return Points().Y(i); }
};

// A trace a window draws into. Changes of points and pens are not repainted by themselves.
class ITrace : public ITraceView {
public:
    // Point i's value.
    virtual void SetY(int i, double y) = 0;
    // The values of the points from `start` on, one per value.
    virtual void SetValues(int start, std::span<const double> values)
    {
        for (double y : values)
            SetY(start++, y);
    }
    virtual void Clear() = 0;
    virtual void Add(double x, double y) = 0;
    // Takes the source's points and its vertical axis.
    virtual void CopyFrom(const ITrace& source) = 0;
    virtual void SetActive(bool active) = 0;
    virtual TracePen Pen() const = 0;
    virtual void SetPen(const TracePen& pen) = 0;
};

// The plot rectangle in chart pixels; right and bottom are the last pixels inside.
struct PlotRect {
    int left = 0;
    int top = 0;
    int right = 0;
    int bottom = 0;
};

class IChartView {
public:
    virtual ~IChartView() = default;
    virtual PlotRect ChartRect() const = 0;
    virtual int Width() const = 0;
    virtual int Height() const = 0;
    virtual double BottomMinimum() const = 0;
    virtual double BottomMaximum() const = 0;
    virtual std::string BottomTitle() const = 0;
    // The pixel of an argument on the bottom axis and back.
    virtual int BottomPixel(double argument) const = 0;
    virtual double BottomValue(int pixel) const = 0;
    // The chart's series in order (titled or not); null outside 0 … SeriesCount() − 1.
    virtual int SeriesCount() const = 0;
    virtual const ITraceView* Series(int index) const = 0;
};

} // namespace components

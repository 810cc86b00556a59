#pragma once
// The chart as the markers see it: its traces, its plot rectangle and its bottom (argument)
// axis, in the chart's pixel coordinates. The chart control implements these views over its
// plot library; the marker logic, the search and the tests read nothing else of it. GUI thread
// only; a view and the points it hands out are valid until the chart's traces change.
#include <cstddef>
#include <cstdint>
#include <string>

namespace components {

// A colour as the markers keep it: 0x00BBGGRR (0x80FFFF is red 255, green 255, blue 128).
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

// One trace (series) of the chart.
class ITraceView {
public:
    virtual ~ITraceView() = default;
    virtual std::string Title() const = 0;
    // Drawn (a hidden trace has no values for the markers).
    virtual bool Active() const = 0;
    virtual TColor Color() const = 0;
    virtual VertAxis Axis() const = 0;
    // The title of the vertical axis the trace is drawn on; empty without one.
    virtual std::string AxisTitle() const = 0;
    virtual TracePoints Points() const = 0;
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

#pragma once
// The axis state of the chart control, apart from its plot library: the last
// allowed range and the zoom limit of each of the four axes, the divisions mode
// of the two vertical axes with their reference levels and reference lines, and
// the repaint-pending flag of the redraw hook. The control hands in its axes
// through IChartAxes and its traces through IChartView (the reference line of
// an axis follows the trace drawn on it: series 0 if it is on that axis,
// otherwise series 1). GUI thread only; both views outlive the state.
#include "components/core/ChartView.h"

#include <array>

namespace components {

enum class ChartAxis { Left, Right, Bottom, Top };

struct AxisRange {
    double min = 0.0;
    double max = 0.0;
};

// Units per division, the reference level and the division it lies at (from the
// bottom).
struct RefLevel {
    double scale = 1.0;
    double level = 0.0;
    int refPos = 0;
};

class IChartAxes {
public:
    virtual ~IChartAxes() = default;
    virtual AxisRange Range(ChartAxis axis) const = 0;
    virtual void SetRange(ChartAxis axis, double min, double max) = 0;
    // Ticks of a vertical axis every `step` through `origin`; the axis' own ticks
    // are kept aside until RestoreTicks.
    virtual void SetDivisionTicks(ChartAxis axis, double step, double origin) = 0;
    virtual void RestoreTicks(ChartAxis axis) = 0;
    virtual bool AllowZoom() const = 0;
    virtual void SetAllowZoom(bool allow) = 0;
    // Redraws the chart at once.
    virtual void Redraw() = 0;
    // The dotted line at `level` of a vertical axis in the trace's colour across
    // the plot, created on first use; RemoveRefLine frees it.
    virtual void ShowRefLine(ChartAxis axis, const ITraceView& trace, double level,
                             bool visible) = 0;
    virtual void RemoveRefLine(ChartAxis axis) = 0;
};

class ZlvChartState {
public:
    ZlvChartState(IChartAxes& axes, const IChartView& view);

    double GetLimit(ChartAxis axis) const { return Axis(axis).limit; }
    void SetLimit(ChartAxis axis, double limit) { Axis(axis).limit = limit; }
    AxisRange LastAllowed(ChartAxis axis) const { return Axis(axis).allowed; }

    // Stores the pair as the axis' last allowed range and sets the axis to it.
    void SetMinMax(ChartAxis axis, double min, double max);
    // After a zoom: an axis whose span is at or below its limit returns to its
    // last allowed range, the others keep the zoom (and it becomes their last
    // allowed range).
    void OnZoom();

    // Below 3 the mode is off (restoring the saved vertical axes and zoom flag)
    // and reads 0.
    void SetDivisions(int divisions);
    int GetDivisions() const { return divisions_; }
    // Ignored, and not stored, while the divisions mode is off. Left or Right
    // only.
    void SetRefLevel(ChartAxis axis, double scale, double level, int refPos);
    RefLevel GetRefLevel(ChartAxis axis) const { return Vertical(axis).ref; }
    // Shows each reference line exactly while its trace is active.
    void UpdateRefLines();
    // Scrolling is refused in divisions mode.
    bool ScrollAllowed() const { return divisions_ == 0; }

    void SetRepaintPending() { repaintPending_ = true; }
    // The flag, cleared.
    bool TakeRepaintPending();

private:
    struct AxisState {
        AxisRange allowed;
        double limit = 0.0;
    };
    struct VerticalState {
        RefLevel ref;
        AxisRange saved;
        bool hasLine = false;
    };
    AxisState& Axis(ChartAxis axis) { return axes_[static_cast<int>(axis)]; }
    const AxisState& Axis(ChartAxis axis) const { return axes_[static_cast<int>(axis)]; }
    VerticalState& Vertical(ChartAxis axis) { return vertical_[axis == ChartAxis::Right]; }
    const VerticalState& Vertical(ChartAxis axis) const
    {
        return vertical_[axis == ChartAxis::Right];
    }
    const ITraceView* TraceOn(ChartAxis axis) const;
    void LeaveDivisions();
    void PlaceRefLine(ChartAxis axis);

    IChartAxes& chartAxes_;
    const IChartView& view_;
    std::array<AxisState, 4> axes_;
    std::array<VerticalState, 2> vertical_;
    bool savedAllowZoom_ = true;
    bool repaintPending_ = false;
    int divisions_ = 0;
};

} // namespace components

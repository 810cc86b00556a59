/*
 * Holds the fallback range of each axis and drives the plot through chartAxes_. Range changes from
 * zooming, reference levels and leaving the divisions mode all pass through SetMinMax, which keeps
 * the stored range and the plot's range equal. divisions_ is both the count and the mode flag:
 * entering the mode saves the vertical ranges and the zoom flag, and LeaveDivisions puts them
 * back.
 */
#include "components/core/ZlvChartState.h"

namespace components {

namespace {
constexpr std::array<ChartAxis, 4> AllAxes{ChartAxis::Left, ChartAxis::Right, ChartAxis::Bottom,
                                           ChartAxis::Top};
constexpr std::array<ChartAxis, 2> VerticalAxes{ChartAxis::Left, ChartAxis::Right};
} // namespace

ZlvChartState::ZlvChartState(IChartAxes& axes, const IChartView& view)
    : chartAxes_(axes)
    , view_(view)
{
    // Bottom and Top keep the limit 0, so there OnZoom rejects just an empty or reversed span.
    SetLimit(ChartAxis::Left, 1.0);
    SetLimit(ChartAxis::Right, 1.0);
}

void ZlvChartState::SetMinMax(ChartAxis axis, double min, double max)
{
    Axis(axis).allowed = {min, max};
    chartAxes_.SetRange(axis, min, max);
}

void ZlvChartState::OnZoom()
{
    SetRepaintPending();
    for (ChartAxis axis : AllAxes) {
        const AxisRange now = chartAxes_.Range(axis);
        // With a limit of 1.0, a zoom to 2.0..3.5 is stored, while 2.0..2.5 and also 2.0..3.0 fall
        // back, since the span must exceed the limit.
        if (now.max - now.min > GetLimit(axis))
            Axis(axis).allowed = now;
    }
    for (ChartAxis axis : AllAxes)
        SetMinMax(axis, Axis(axis).allowed.min, Axis(axis).allowed.max);
}

void ZlvChartState::SetDivisions(int divisions)
{
    if (divisions == divisions_)
        return;
    if (divisions < 3) {
        // With the mode already off there is nothing saved to restore, so the axes stay untouched.
        if (divisions_ != 0)
            LeaveDivisions();
        return;
    }
    // Saved only on entry from the off state. A change from 8 to 10 divisions would otherwise
    // overwrite the user's ranges with those of the mode, and the zoom flag with false.
    if (divisions_ == 0) {
        for (ChartAxis axis : VerticalAxes)
            Vertical(axis).saved = chartAxes_.Range(axis);
        savedAllowZoom_ = chartAxes_.AllowZoom();
    }
    chartAxes_.SetAllowZoom(false);
    // Must precede the SetRefLevel calls, which return at once while the count is 2 or less and
    // compute the range from it.
    divisions_ = divisions;
    for (ChartAxis axis : VerticalAxes)
        SetRefLevel(axis, Vertical(axis).ref.scale, Vertical(axis).ref.level,
                    Vertical(axis).ref.refPos);
}

void ZlvChartState::LeaveDivisions()
{
    divisions_ = 0;
    for (ChartAxis axis : VerticalAxes) {
        chartAxes_.RestoreTicks(axis);
        // Going through SetMinMax also resets the last allowed range, so a later OnZoom can't fall
        // back to a range of the divisions mode. The reference levels themselves stay stored for
        // the next entry.
        SetMinMax(axis, Vertical(axis).saved.min, Vertical(axis).saved.max);
    }
    chartAxes_.SetAllowZoom(savedAllowZoom_);
    for (ChartAxis axis : {ChartAxis::Right, ChartAxis::Left})
        if (Vertical(axis).hasLine) {
            chartAxes_.RemoveRefLine(axis);
            Vertical(axis).hasLine = false;
        }
}

void ZlvChartState::SetRefLevel(ChartAxis axis, double scale, double level, int refPos)
{
    if (divisions_ <= 2)
        return;
    Vertical(axis).ref = {scale, level, refPos};
    chartAxes_.SetDivisionTicks(axis, scale, level);
    // With 8 divisions, scale 0.5, level 1 and refPos 2 the axis runs from 0 to 4: two divisions
    // below the level and six above.
    SetMinMax(axis, level - refPos * scale, level + (divisions_ - refPos) * scale);
    chartAxes_.Redraw();
    PlaceRefLine(axis);
}

void ZlvChartState::UpdateRefLines()
{
    for (ChartAxis axis : VerticalAxes)
        if (Vertical(axis).hasLine)
            PlaceRefLine(axis);
}

void ZlvChartState::PlaceRefLine(ChartAxis axis)
{
    // Without a trace on the axis there is no line to draw.
    const ITraceView* trace = TraceOn(axis);
    if (!trace)
        return;
    // An inactive trace hides its line but keeps it, so UpdateRefLines can show it again later.
    chartAxes_.ShowRefLine(axis, *trace, Vertical(axis).ref.level, trace->Active());
    Vertical(axis).hasLine = true;
}

const ITraceView* ZlvChartState::TraceOn(ChartAxis axis) const
{
    const VertAxis wanted = axis == ChartAxis::Left ? VertAxis::Left : VertAxis::Right;
    const ITraceView* first = view_.Series(0);
    if (first && first->Axis() == wanted)
        return first;
    const ITraceView* second = view_.Series(1);
    return second && second->Axis() == wanted ? second : nullptr;
}

bool ZlvChartState::TakeRepaintPending()
{
    const bool pending = repaintPending_;
    repaintPending_ = false;
    return pending;
}

} // namespace components

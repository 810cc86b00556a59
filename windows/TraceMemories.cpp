/*
 * Copies chart series into numbered memory slots and switches series on and off. Each slot has a
 * source series index, which the one-argument CopyInto resolves to a trace for the overload that
 * does the copying. Showing and hiding goes through ShowSeries, which keeps a series and its label
 * in step. Invalid slots and out-of-range series are ignored without an error.
 */
#include "windows/TraceMemories.h"

namespace windows {

namespace {

const TraceMemories::WorkSeries WorkSeriesList[] = {
    {0, "Левый"},
    {1, "Правый"},
    {2, "Накопление макс Левый"},
    {3, "Накопление мин Левый"},
    {4, "Накопление макс Правый"},
    {5, "Накопление мин Правый"},
};

// The numbers are the chart indexes listed in WorkSeriesList, so both tables must change together.
const TraceMemories::HoldCheck HoldCheckList[] = {
    {"chb_left_frame_aver_max", 2},
    {"chb_left_frame_aver_min", 3},
    {"chb_right_frame_aver_max", 4},
    {"chb_right_frame_aver_min", 5},
};

// Slot 0 maps to ToolButton6, slot 2 to ToolButton8.
constexpr int FirstButton = 6;

} // namespace

std::span<const TraceMemories::WorkSeries> TraceMemories::Sources() { return WorkSeriesList; }
std::span<const TraceMemories::HoldCheck> TraceMemories::HoldChecks() { return HoldCheckList; }

std::string TraceMemories::ButtonName(int slot) { return "ToolButton" + std::to_string(slot + FirstButton); }

TraceMemories::TraceMemories(IChartPanel& chart, IFormControls& controls, TraceMemoryHooks hooks)
    : chart(chart), controls(controls), hooks(std::move(hooks))
{
    // Slot 0 is skipped, so its button stays available as the first one to use.
    for (int slot = 1; slot < Count; ++slot)
        controls.SetVisible(ButtonName(slot), false);
}

// A result of 0 can mean series 0 or an invalid slot.
int TraceMemories::Source(int slot) const { return Valid(slot) ? sources[slot] : 0; }

void TraceMemories::SetSource(int slot, int chartIndex)
{
    // A rejected index leaves the slot's previous source in place.
    if (!Valid(slot) || chartIndex < 0 || chartIndex >= chart.SeriesCount())
        return;
    sources[slot] = chartIndex;
}

void TraceMemories::CopyInto(int slot)
{
    if (Valid(slot))
        CopyInto(slot, chart.Series(sources[slot]));
}

void TraceMemories::CopyInto(int slot, const ITrace& trace)
{
    if (!Valid(slot))
        return;
    controls.SetVisible(ButtonName(slot), true);
    // Buttons appear one ahead of use: filling slot 0 reveals slot 1's button. The last slot has
    // no successor.
    if (slot + 1 < Count)
        controls.SetVisible(ButtonName(slot + 1), true);
    chart.Series(SeriesOf(slot)).CopyFrom(trace);
    ShowSeries(SeriesOf(slot), true);
    chart.Repaint();
}

bool TraceMemories::MemoryShown(int slot) const
{
    return Valid(slot) && chart.Series(SeriesOf(slot)).Active();
}

void TraceMemories::SetMemoryShown(int slot, bool shown)
{
    if (Valid(slot))
        ShowSeries(SeriesOf(slot), shown);
}

void TraceMemories::ShowSeries(int chartIndex, bool shown)
{
    if (chartIndex < 0 || chartIndex >= chart.SeriesCount())
        return;
    chart.Series(chartIndex).SetActive(shown);
    // Label numbers run one above series indexes, so series 2 switches label 3.
    chart.SetLabelState(chartIndex + 1, shown);
    chart.Repaint();
}

void TraceMemories::OnShowChannel(int side, bool shown)
{
    ShowSeries(side == 0 ? 0 : 1, shown);
    hooks.paramGroupChanged();
}

void TraceMemories::OnShowHold(int chartIndex, bool shown)
{
    ShowSeries(chartIndex, shown);
    // Taken after the change, so the snapshot sees the new visibility.
    hooks.takeUndoSnapshot();
}

} // namespace windows

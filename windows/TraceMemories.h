#pragma once
// The measurement window's nine memories and the showing and hiding of its traces. A memory is
// a frozen copy of a chosen work trace (the two channels or the four hold traces), kept in its
// own chart series ("Память1" … "Память9", chart series 6 … 14) and drawn against the axis of
// the trace it was copied from. Its toolbar button copies, and the button's menu chooses the
// source and shows or hides the memory. Every trace shown or hidden takes its marker readouts
// with it. The buttons are found among the form's controls by name; the first one starts
// visible, and a copy into a memory reveals its button and the next one. Slots count from 0;
// a slot or chart index outside the window's is ignored. GUI thread only.
#include "windows/ChartView.h"
#include "windows/FormControls.h"

#include <array>
#include <functional>
#include <span>
#include <string>

namespace windows {

struct TraceMemoryHooks {
    // The handler of the parameter-change group and the undo snapshot of the window.
    std::function<void()> paramGroupChanged;
    std::function<void()> takeUndoSnapshot;
};

class TraceMemories {
public:
    static constexpr int Count = 9;

    // A work trace a memory can copy: its chart index and its name in the source menu.
    struct WorkSeries {
        int index;
        const char* name;
    };
    // The six work traces in menu order.
    static std::span<const WorkSeries> Sources();
    // The hold check boxes ("Макс", "Мин" of each channel) and the chart series each shows.
    struct HoldCheck {
        const char* name;
        int index;
    };
    static std::span<const HoldCheck> HoldChecks();
    // "ToolButton6" … "ToolButton14".
    static std::string ButtonName(int slot);
    static int SeriesOf(int slot) { return slot + FirstMemorySeries; }

    // Hides every button but the first.
    TraceMemories(IChartPanel& chart, IFormControls& controls, TraceMemoryHooks hooks);

    int Source(int slot) const;
    // Chooses the trace the slot copies next; nothing is copied now.
    void SetSource(int slot, int chartIndex);
    // Copies the slot's source into the slot.
    void CopyInto(int slot);
    // Copies a trace into the slot: its points and its axis; the memory is shown, and the buttons
    // of this slot and the next become visible.
    void CopyInto(int slot, const ITrace& trace);
    bool MemoryShown(int slot) const;
    // "Отобразить": the slot's memory shown or hidden.
    void SetMemoryShown(int slot, bool shown);
    // Shows or hides a chart series with its marker readouts.
    void ShowSeries(int chartIndex, bool shown);
    // "Отображать" of a channel: then the parameter-change group's handler.
    void OnShowChannel(int side, bool shown);
    // A hold box: then an undo snapshot.
    void OnShowHold(int chartIndex, bool shown);

private:
    static constexpr int FirstMemorySeries = 6;
    static bool Valid(int slot) { return slot >= 0 && slot < Count; }

    IChartPanel& chart;
    IFormControls& controls;
    TraceMemoryHooks hooks;
    std::array<int, Count> sources{}; // chart index of each slot's source, the left channel at first
};

} // namespace windows

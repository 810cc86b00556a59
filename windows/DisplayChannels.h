#pragma once
// The display channels and axes of a measurement window: each channel's units by its mode with
// the axis range and zoom limit they bring, the display limits and the reference-level grid,
// autoscale, grids, the top axis and the coupled start/stop and centre/span edits. It acts on
// the form's controls and the chart; what belongs to the window (the calibration display, the
// parameter announcement, the undo snapshot) it reaches through the hooks it is given. Side 0 is
// the left channel, 1 the right. An edit whose text is no number changes nothing. GUI thread
// only; the controls, the chart and the indicators outlive it.
#include "windows/ChannelAndModeIndicator.h"
#include "windows/ChartView.h"
#include "windows/FormControls.h"
#include "windows/ModelFrequencies.h"

#include <functional>
#include <optional>
#include <span>
#include <string>
#include <vector>

namespace windows {

// The units a channel offers in a mode (0 "Мощность" … 3 "КСВ") and whether its box is enabled.
struct UnitsChoice {
    std::vector<std::string> items;
    bool enabled = false;
};
UnitsChoice UnitsOfMode(int mode);

// The axis range and zoom limit that a unit brings in a mode: a pair the table does not hold
// gets -60 … 20 with limit 1.
struct AxisDefault {
    ValueRange range;
    double limit = 1;
};
AxisDefault AxisOfUnits(int mode, const std::string& unit);

// The range autoscale gives a trace: its finite values widened by 5 % of their spread each side;
// a flat trace gets `zoomLimit` centred on its value (a zero-height range cannot be drawn);
// nothing for a trace without finite values.
std::optional<ValueRange> AutoscaleRange(const ITrace& trace, double zoomLimit);

// The controls whose change announces a parameter change to the worker thread: check boxes (on
// click) and spin edits (on validation). The display check boxes and the power-calibration box
// join after their own effect.
std::span<const char* const> ParamChangeChecks();
std::span<const char* const> ParamChangeEdits();

struct DisplayHooks {
    std::function<void(int side)> showCalibState;
    // The click handling of the sync radio buttons: the parameter announcement.
    std::function<void()> syncButtonClick;
    std::function<void()> takeUndoSnapshot;
};

class DisplayChannels {
public:
    using Indicator = nsAuxiliaryClassesForWorkWithVCL::ChannelAndModeIndicator;

    // Enables the top-axis controls as the use box and the mode say.
    DisplayChannels(IFormControls& controls, IChartPanel& chart, Indicator& left, Indicator& right,
                    bool dynamic, DisplayHooks hooks);

    // The input or mode of a side changed (resetAxis) or was read from a profile (not).
    void OnChannelChanged(int side, bool resetAxis);
    void OnUnitsChanged(int side);
    // The display limits or the reference-grid edits of a side were validated.
    void OnLimitsValidated(int side);
    void OnRefLevelValidated(int side);
    // A grid mode radio button ("Адаптивная сетка", "Фиксированная сетка") was clicked.
    void OnGridModeClicked();
    void OnGridChecked(int side);
    void OnAutoscale(int side);
    void OnUseTopAxis();
    void OnTopAxisModeClicked();
    void OnTopAxisGridChecked();
    // Enables the top-axis controls by the use box and the mode.
    void ApplyTopAxisControls();
    // The top axis from the offset and the sweep edits, or from its own limits.
    void ApplyTopAxisRange();
    // Start or stop changed: centre and span follow; centre or span changed: start and stop do.
    // The caller keeps the other pair's change handlers from running meanwhile.
    void OnStartStopChanged();
    void OnCentreSpanChanged();
    // The range start and stop are held to (the identified model's).
    void SetSweepLimits(ValueRange limits) { sweepLimits = limits; }
    // A centre or span was committed: a range beyond the limits narrows its span about the
    // centre, so that start and stop, held to the limits, stay about the centre typed.
    void OnCentreSpanCommitted();
    // The program sets the sweep's start and stop (within their edits' range): centre and span
    // follow, as when the user types them.
    void SetStartStop(double start, double stop);
    // The display-limit edits show the vertical axes' ranges.
    void UpdateMinMaxBounds();

private:
    std::optional<double> Read(const std::string& name) const;
    Indicator& IndicatorOf(int side) { return side == 0 ? left : right; }
    void ApplyLimits(int side);
    void ApplyRefLevel(int side);
    void FinishChannelChange(int side);

    IFormControls& controls;
    IChartPanel& chart;
    Indicator& left;
    Indicator& right;
    const bool dynamic;
    DisplayHooks hooks;
    std::optional<ValueRange> sweepLimits;
};

} // namespace windows

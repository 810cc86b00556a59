#include "windows/DisplayChannels.h"

#include "components/core/SpinEditText.h"

#include <algorithm>
#include <cmath>
#include <limits>

namespace windows {

namespace {

// The controls and chart parts of one display channel.
struct SideNames {
    Axis axis;
    int series;
    const char* input;
    const char* units;
    const char* max;
    const char* min;
    const char* refLevel;
    const char* refScale;
    const char* refPos;
    const char* grid;
    const char* autoscale;
};
const SideNames Sides[2] = {
    {Axis::Left, 0, "cmbLeftChannel", "cmbLeftUnits", "edtMaxL", "edtMinL", "edtRefLevelL", "edtRefScaleL",
     "edtRefPosL", "chb_left_grid_enabled", "btn_left_grid_autoscale"},
    {Axis::Right, 1, "cmbRightChannel", "cmbRightUnits", "edtMaxR", "edtMinR", "edtRefLevelR", "edtRefScaleR",
     "edtRefPosR", "chb_right_grid_enabled", "btn_right_grid_autoscale"},
};

// An edit's caption label is named after it with the prefix "lb_".
std::string LabelOf(const char* edit) { return std::string("lb_") + edit; }

const ValueRange ResetRange{-60, 20};
constexpr int FixedDivisions = 10;
constexpr double AutoscaleMargin = 0.05;

const char* const ChangeChecks[] = {
    "chb_use_adaptive_average", "chb_use_filter", "chb_use_calib_interp", "chb_sbtr_clb",
    "chbAccountLeftChanCalib", "chbAccountRightChanCalib", "chb_acc_lft_att_clb", "chb_acc_rht_att_clb",
    "chb_sync_out_inversion", "chb_use_ramp_gen", "chb_sync_in_inversion", "chb_use_ext_ref_gen",
    "chb_sync_in_internal_synchrogenerator", "chb_sync_in_drop_previous_synchroimpulse"};
const char* const ChangeEdits[] = {"edt_internal_synchrogenerator_low_time",
                                   "edt_internal_synchrogenerator_high_time"};

} // namespace

UnitsChoice UnitsOfMode(int mode)
{
    switch (mode) {
    case 0: return {{"дБм"}, false};
    case 1:
    case 2: return {{"дБ", "раз"}, true};
    default: return {{""}, false};
    }
}

AxisDefault AxisOfUnits(int mode, const std::string& unit)
{
    struct Row {
        int mode;
        const char* unit;
        AxisDefault axis;
    };
    static const Row rows[] = {
        {1, "раз", {{0, 1.1}, 0.001}},
        {2, "дБ", {{-45, 5}, 1}},
        {2, "раз", {{0, 1.1}, 0.001}},
    };
    for (const Row& row : rows)
        if (row.mode == mode && unit == row.unit)
            return row.axis;
    return {ResetRange, 1};
}

std::optional<ValueRange> AutoscaleRange(const ITrace& trace, double zoomLimit)
{
    double low = std::numeric_limits<double>::infinity();
    double high = -low;
    const components::TracePoints points = trace.Points();
    for (int i = 0; i < points.count; ++i) {
        const double y = points.Y(i);
        if (std::isfinite(y))
            low = std::min(low, y), high = std::max(high, y);
    }
    if (low > high)
        return std::nullopt;
    if (low == high)
        return ValueRange{low - zoomLimit / 2, low + zoomLimit / 2};
    const double margin = AutoscaleMargin * (high - low);
    return ValueRange{low - margin, high + margin};
}

std::span<const char* const> ParamChangeChecks() { return ChangeChecks; }
std::span<const char* const> ParamChangeEdits() { return ChangeEdits; }

DisplayChannels::DisplayChannels(IFormControls& controls, IChartPanel& chart, Indicator& left, Indicator& right,
                                 bool dynamic, DisplayHooks hooks)
    : controls(controls), chart(chart), left(left), right(right), dynamic(dynamic), hooks(std::move(hooks))
{
    ApplyTopAxisControls();
}

std::optional<double> DisplayChannels::Read(const std::string& name) const
{
    const std::optional<double> value = components::ReadNumberAnySeparator(controls.Text(name), ',');
    if (!value || !std::isfinite(*value))
        return std::nullopt;
    return value;
}

// --- Channels and units ---------------------------------------------------------------------------

void DisplayChannels::OnChannelChanged(int side, bool resetAxis)
{
    const SideNames& s = Sides[side];
    Indicator& indicator = IndicatorOf(side);
    indicator.OnInputChanged(controls.Text(s.input));
    std::uint8_t mode = 0;
    if (dynamic || indicator.GetMode(mode)) {
        const UnitsChoice units = UnitsOfMode(dynamic ? 0 : mode);
        IComboBox& combo = controls.Combo(s.units);
        // A profile's units stay chosen when the mode offers them.
        if (resetAxis) {
            combo.SetItems(units.items);
            combo.SetCurrentIndex(0);
        } else {
            nsAuxiliaryClassesForWorkWithVCL::ReplaceItemsKeepingSelection(combo, units.items);
        }
        combo.SetEnabled(units.enabled);
        if (resetAxis)
            chart.SetAxisRange(s.axis, ResetRange.min, ResetRange.max);
    }
    FinishChannelChange(side);
}

void DisplayChannels::OnUnitsChanged(int side)
{
    const SideNames& s = Sides[side];
    std::uint8_t mode = 0;
    if (IndicatorOf(side).GetMode(mode)) {
        const AxisDefault axis = AxisOfUnits(mode, controls.Text(s.units));
        chart.SetAxisLimit(s.axis, axis.limit);
        chart.SetAxisRange(s.axis, axis.range.min, axis.range.max);
    }
    FinishChannelChange(side);
}

void DisplayChannels::FinishChannelChange(int side)
{
    hooks.showCalibState(side);
    hooks.syncButtonClick();
    UpdateMinMaxBounds();
}

// --- Limits, reference grid, autoscale ------------------------------------------------------------

void DisplayChannels::OnLimitsValidated(int side)
{
    ApplyLimits(side);
    hooks.takeUndoSnapshot();
}

void DisplayChannels::ApplyLimits(int side)
{
    const SideNames& s = Sides[side];
    const auto min = Read(s.min);
    const auto max = Read(s.max);
    if (min && max)
        chart.SetAxisRange(s.axis, *min, *max);
}

void DisplayChannels::OnRefLevelValidated(int side)
{
    ApplyRefLevel(side);
    hooks.takeUndoSnapshot();
}

void DisplayChannels::ApplyRefLevel(int side)
{
    const SideNames& s = Sides[side];
    const auto level = Read(s.refLevel);
    const auto scale = Read(s.refScale);
    const auto position = Read(s.refPos);
    // A scale of zero or below would give the axis no divisions at all.
    if (!level || !scale || !position || *scale <= 0)
        return;
    const int division = static_cast<int>(std::trunc(std::clamp(*position, 0.0, double(FixedDivisions))));
    chart.SetRefLevel(s.axis, *scale, *level, division);
}

void DisplayChannels::OnGridModeClicked()
{
    const bool fixed = controls.Checked("RadioButtonScaleFixed");
    for (const SideNames& s : Sides) {
        for (const char* name : {s.max, s.min}) {
            controls.SetVisible(name, !fixed);
            controls.SetVisible(LabelOf(name), !fixed);
        }
        controls.SetVisible(s.autoscale, !fixed);
        controls.SetVisible(s.grid, !fixed);
        for (const char* name : {s.refLevel, s.refScale, s.refPos}) {
            controls.SetVisible(name, fixed);
            controls.SetVisible(LabelOf(name), fixed);
        }
    }
    chart.SetDivisions(fixed ? FixedDivisions : 0);
    if (fixed)
        for (int side : {0, 1})
            ApplyRefLevel(side);
    hooks.takeUndoSnapshot();
}

void DisplayChannels::OnGridChecked(int side)
{
    chart.SetGridVisible(Sides[side].axis, controls.Checked(Sides[side].grid));
}

void DisplayChannels::OnAutoscale(int side)
{
    const SideNames& s = Sides[side];
    if (const auto range = AutoscaleRange(chart.Series(s.series), chart.AxisLimit(s.axis)))
        chart.SetAxisRange(s.axis, range->min, range->max);
    UpdateMinMaxBounds();
}

void DisplayChannels::UpdateMinMaxBounds()
{
    for (const SideNames& s : Sides) {
        controls.SetValue(s.max, chart.AxisMax(s.axis));
        controls.SetValue(s.min, chart.AxisMin(s.axis));
    }
}

// --- Top axis -------------------------------------------------------------------------------------

void DisplayChannels::OnUseTopAxis()
{
    const bool used = controls.Checked("chb_use_top_axis");
    chart.SetAxisVisible(Axis::Top, used);
    chart.SetGridVisible(Axis::Top, used && controls.Checked("chb_top_axis_grid_enabled"));
    ApplyTopAxisControls();
    hooks.takeUndoSnapshot();
}

void DisplayChannels::OnTopAxisModeClicked()
{
    ApplyTopAxisControls();
    ApplyTopAxisRange();
    hooks.takeUndoSnapshot();
}

void DisplayChannels::OnTopAxisGridChecked()
{
    chart.SetGridVisible(Axis::Top, controls.Checked("chb_top_axis_grid_enabled"));
    hooks.takeUndoSnapshot();
}

void DisplayChannels::ApplyTopAxisControls()
{
    const bool used = controls.Checked("chb_use_top_axis");
    const bool offset = controls.Checked("rbt_top_axis_offset");
    const bool limits = controls.Checked("rbt_top_axis_limits");
    for (const char* name : {"rbt_top_axis_offset", "rbt_top_axis_limits", "chb_top_axis_grid_enabled"})
        controls.SetEnabled(name, used);
    controls.SetEnabled("edt_top_axis_offset", used && offset);
    controls.SetEnabled("edt_top_axis_min", used && limits);
    controls.SetEnabled("edt_top_axis_max", used && limits);
}

void DisplayChannels::ApplyTopAxisRange()
{
    std::optional<double> min, max;
    if (controls.Checked("rbt_top_axis_offset")) {
        if (const auto offset = Read("edt_top_axis_offset")) {
            const auto start = Read("edtMinFreq");
            const auto stop = Read("edtMaxFreq");
            if (start && stop)
                min = *start + *offset, max = *stop + *offset;
        }
    } else if (controls.Checked("rbt_top_axis_limits")) {
        min = Read("edt_top_axis_min"), max = Read("edt_top_axis_max");
    }
    if (min && max)
        chart.SetAxisRange(Axis::Top, *min, *max);
}

// --- Coupled frequencies --------------------------------------------------------------------------

void DisplayChannels::OnStartStopChanged()
{
    const auto start = Read("edtMinFreq");
    const auto stop = Read("edtMaxFreq");
    if (!start || !stop)
        return;
    controls.SetValue("edt_cnt_freq", (*start + *stop) / 2);
    controls.SetValue("edt_delta_freq", *stop - *start);
}

void DisplayChannels::SetStartStop(double start, double stop)
{
    controls.SetValue("edtMinFreq", start);
    controls.SetValue("edtMaxFreq", stop);
    OnStartStopChanged();
}

void DisplayChannels::OnCentreSpanChanged()
{
    const auto centre = Read("edt_cnt_freq");
    const auto span = Read("edt_delta_freq");
    if (!centre || !span)
        return;
    controls.SetValue("edtMinFreq", *centre - *span / 2);
    controls.SetValue("edtMaxFreq", *centre + *span / 2);
}

void DisplayChannels::OnCentreSpanCommitted()
{
    const auto centre = Read("edt_cnt_freq");
    const auto span = Read("edt_delta_freq");
    if (!centre || !span || !sweepLimits || *span <= 0)
        return;
    const double half = HalfSpanWithin(*centre, *span, *sweepLimits);
    if (half == *span / 2)
        return;
    controls.SetValue("edt_delta_freq", 2 * half);
    controls.SetValue("edtMinFreq", *centre - half);
    controls.SetValue("edtMaxFreq", *centre + half);
}

} // namespace windows

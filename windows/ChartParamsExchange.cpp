/*
 * Carries parameters both ways between the form's controls and the filters' parameter lists. On
 * the way out a validator gathers controls and indicator codes into a set of work values, and
 * these are written under the keys of the filter named by the caller. On the way back the accepted
 * values are put into the controls, except where the user has edited a control in the meantime.
 * The two ways share filledStates, a snapshot of the controls taken when a list is filled and used
 * up when it is shown. A bad entry becomes -1 from a validator.
 */
#include "windows/ChartParamsExchange.h"

#include "engine/FilterData.h"
#include "platform/common_lib.h"

#include <algorithm>

#include <cmath>
#include <limits>
#include <span>
#include <stdexcept>

namespace windows {

// The position of a button is the number sent as sync_in_state: 0 for not used, up to 3 for the
// start of a measurement. Reordering the names changes what the filter receives.
const char* const SyncInButtons[4] = {"rbt_sync_in_not_used", "rbt_sync_in_start_interval",
                                      "rbt_sync_in_next_point", "rbt_sync_in_start_measure"};
// Positions 0 to 5 are the values sent as sync_out_state, so the order matters here as well.
const char* const SyncOutButtons[6] = {"rbt_sync_out_not_used",        "rbt_sync_out_start_sweep",
                                       "rbt_sync_out_next_point",      "rbt_sync_out_PPL_lock",
                                       "rbt_sync_out_translate_input", "rbt_sync_out_internal_synchrogenerator"};

namespace {

using platform::Variant;

// What a user's entry can get wrong: a value that is not finite or does not fit, a channel not
// offered. The validators refuse such parameters (-1); anything else, such as a control the form
// lacks, is a fault of the program and goes on to the caller.
using BadEntry = std::range_error;

// Truncated toward zero; a value that is not finite or does not fit an int throws.
int Truncated(double v)
{
    // The check comes before the cast because converting a double that does not fit an int is
    // undefined. The bounds lie one beyond the int range and are excluded, since truncation brings
    // fractions back inside: 2147483647.9 passes and gives 2147483647, while 2147483648.0 throws.
    if (!std::isfinite(v) || v <= std::numeric_limits<int>::min() - 1.0 ||
        v >= std::numeric_limits<int>::max() + 1.0)
        throw BadEntry("the value does not fit an int");
    return static_cast<int>(v);
}

// Any text other than "дБ", an empty one included, gives 3; unlike the inputs and modes, units are
// never refused.
std::uint8_t UnitsCode(const std::string& text) { return text == "дБ" ? 2 : 3; }

// The index of the checked button, or `current` when none is checked.
template <std::size_t N>
int CheckedIndex(const IFormControls& controls, const char* const (&buttons)[N], int current)
{
    // The first checked button in array order wins.
    for (std::size_t i = 0; i < N; ++i)
        if (controls.Checked(buttons[i]))
            return static_cast<int>(i);
    return current;
}

// Writes the keys in order.
void Fill(const ParamsList& params, std::initializer_list<std::pair<const char*, Variant>> keys)
{
    for (const auto& [name, value] : keys)
        SetParamByName(params, name, value);
}

bool Read(const ParamsList& params, const char* name, Variant& value)
{
    // A missing key leaves value untouched, so the caller has to look at the result before using
    // it.
    Parametr* p = FindParam(params, name);
    if (!p)
        return false;
    value = p->GetParamValue();
    return true;
}

} // namespace

unsigned FrameAveraging(int n)
{
    // Turns a setting n into the power of two 2^(n-1): 1 gives 1, 5 gives 16 and 15 gives 16384.
    // The mask keeps the shift count below 32, as a larger one would be undefined. For n = 0 the
    // masked count is 31, and the next line turns that result into 1, meaning a single frame.
    const unsigned value = 1u << (static_cast<unsigned>(n - 1) & 31u);
    return value > (1u << 30) ? 1u : value;
}

int SmoothingHalfWidth(double points, double percent)
{
    try {
        // Takes the percentage of the intervals between the points and halves it, hence 0.005
        // instead of 0.01: 501 points and 20 percent give 500 * 20 * 0.005 = 50. A half width of 1
        // is turned into 0, and so is an entry that cannot be converted.
        const int half = Truncated((points - 1) * percent * 0.005);
        return half == 1 ? 0 : half;
    } catch (const BadEntry&) {
        return 0;
    }
}

ChartParamsExchange::ChartParamsExchange(IFormControls& controls, Indicator& left, Indicator& right,
                                         const calib_data_container* const& powerCalib,
                                         ExchangeDisplay display)
    : controls(controls), left(left), right(right), powerCalib(powerCalib), display(std::move(display))
{
}

double ChartParamsExchange::Number(const std::string& name) const
{
    // Used for entries that stay fractional; infinity and NaN are turned into a BadEntry, which
    // the calling validator answers with -1.
    const double v = controls.Value(name);
    if (!std::isfinite(v))
        throw BadEntry("the value is not finite");
    return v;
}

// Drops the fraction and does not round, so 3.9 is taken as 3.
int ChartParamsExchange::Whole(const std::string& name) const { return Truncated(controls.Value(name)); }

bool ChartParamsExchange::OnAndEnabled(const std::string& name) const
{
    // A box can stay checked while it is disabled; such a box counts as off.
    return controls.Checked(name) && controls.Enabled(name);
}

void ChartParamsExchange::ReadSync(SyncWorkValues& sync) const
{
    // The former state is passed in as the fallback, so it survives when no button of the group is
    // checked.
    sync.inState = CheckedIndex(controls, SyncInButtons, sync.inState);
    sync.outState = CheckedIndex(controls, SyncOutButtons, sync.outState);
    sync.inInversion = On("chb_sync_in_inversion");
    sync.outInversion = On("chb_sync_out_inversion");
    sync.outDuration = Whole("edt_sync_out_duration");
    // The check box says the opposite of the stored flag: checked means that the fixed frequency
    // is not used.
    sync.useFixedFrequency = !On("chb_use_synth_frequency");
    sync.fixedFrequency = Number("edt_fixed_frequency");
}

// --- Validators ---------------------------------------------------------------------------------

int ChartParamsExchange::ValidateSweepParams()
{
    try {
        // Makes the point count odd and at least 3, and writes it back so the user sees the count
        // that is used: 2 becomes 3 and 500 becomes 501. This is done in a step of its own, before
        // any work value changes.
        int points = std::max(Whole("edtPointsNumber"), 3);
        if (points % 2 == 0)
            ++points;
        controls.SetValue("edtPointsNumber", points);
    } catch (const BadEntry&) {
        return -1;
    }
    try {
        // The values are stored one by one, so a bad entry leaves the earlier ones new and the
        // later ones as they were. This matters because FillFilterParams sends the sweep values
        // even after -1.
        sweep.maxFrequency = Number("edtMaxFreq");
        sweep.minFrequency = Number("edtMinFreq");
        sweep.powerLevel = Number("edtPowerLev");
        sweep.leftReferenceLevel = sweep.rightReferenceLevel = 0;
        // The range is narrowed only in the work values; the two frequency controls keep what was
        // typed until the accepted list is shown.
        const ValueRange taken = SweepTaken({sweep.minFrequency, sweep.maxFrequency});
        sweep.minFrequency = taken.min;
        sweep.maxFrequency = taken.max;
        if (Number("edtPointsNumber") < 3)
            controls.SetValue("edtPointsNumber", 3);
        // Read again from the control, so the work value is what the control holds after the
        // corrections above.
        sweep.points = Whole("edtPointsNumber");
        sweep.averaging = Whole("edtAverage");
        sweep.leftFrameAveraging = FrameAveraging(Whole("edtLeftFrameAverage"));
        sweep.rightFrameAveraging = FrameAveraging(Whole("edtRightFrameAverage"));
        sweep.accountLeftCalib = OnAndEnabled("chbAccountLeftChanCalib");
        sweep.accountRightCalib = OnAndEnabled("chbAccountRightChanCalib");
        ReadSync(sweep.sync);
        sweep.internalGenerator = On("chb_sync_in_internal_synchrogenerator");
        sweep.dropPreviousPulses = On("chb_sync_in_drop_previous_synchroimpulse");
        sweep.internalHighTime = Number("edt_internal_synchrogenerator_high_time");
        sweep.internalLowTime = Number("edt_internal_synchrogenerator_low_time");
        sweep.leftUnits = UnitsCode(controls.Text("cmbLeftUnits"));
        sweep.rightUnits = UnitsCode(controls.Text("cmbRightUnits"));
    } catch (const BadEntry&) {
        return -1;
    }
    // The chain stops at the first text that is not in its list, and the codes after it keep their
    // previous values.
    const bool found = right.GetMode(sweep.rightMode) && left.GetMode(sweep.leftMode) &&
                       left.GetInput(sweep.leftInput) && right.GetInput(sweep.rightInput);
    return found ? 0 : -1;
}

ValueRange ChartParamsExchange::SweepTaken(ValueRange typed) const
{
    // The power calibration limits the sweep only when it has conditions and its box is both
    // checked and enabled; otherwise the typed range is returned unchanged.
    const power_calibration_conditions* range = powerCalib ? powerCalib->get_conditions() : nullptr;
    if (!range || !OnAndEnabled("chb_power_calibration_enabled"))
        return typed;
    // Keeps the part common to both ranges: 10 to 4000 typed against a calibration from 50 to 3000
    // gives 50 to 3000.
    return {std::max(typed.min, range->start), std::min(typed.max, range->stop)};
}

int ChartParamsExchange::ValidatePowerSweepParams()
{
    try {
        powerSweep.minPower = Number("edt_min_power");
        powerSweep.maxPower = Number("edt_max_power");
        powerSweep.powerStep = Number("edt_power_step");
        powerSweep.frequency = Number("edt_power_freq");
        powerSweep.averaging = Whole("edtAverage");
        ReadSync(powerSweep.sync);
        powerSweep.useLeftCalib = On("chbAccountLeftChanCalib");
        powerSweep.useRightCalib = On("chbAccountRightChanCalib");
        powerSweep.calibInterpolation = On("chb_use_calib_interp");
    } catch (const BadEntry&) {
        return -1;
    }
    // Only the inputs are asked for, since the single mode of a power sweep has no code.
    return left.GetInput(powerSweep.leftInput) && right.GetInput(powerSweep.rightInput) ? 0 : -1;
}

int ChartParamsExchange::ValidateDynCalibParams()
{
    try {
        dynCalib.startPower = Number("mse_dm_clb_stt_pwr");
        dynCalib.stopPower = Number("mse_dm_clb_stp_pwr");
        dynCalib.powerStep = Number("mse_dm_clb_pwr_stp");
        dynCalib.averaging = Whole("edtAverage");
        dynCalib.adaptiveAveraging = On("chb_use_adaptive_average");
        dynCalib.frequency = Number("edt_power_freq");
        dynCalib.useFixedFrequency = !On("chb_use_synth_frequency");
        dynCalib.fixedFrequency = Number("edt_fixed_frequency");
    } catch (const BadEntry&) {
        return -1;
    }
    // The right side is taken whenever the left button is not checked. The calibration needs only
    // the input of that side, not its mode.
    Indicator& side = On("rbCalibChanLeft") ? left : right;
    return side.GetInput(dynCalib.input) ? 0 : -1;
}

int ChartParamsExchange::ValidateFreqCalibParams()
{
    try {
        freqCalib.maxFrequency = Number("edt_max_calib_freq");
        freqCalib.minFrequency = Number("edt_min_calib_freq");
        freqCalib.points = Whole("edt_calib_points_num");
        freqCalib.powerLevel = Number("edtPowerLev");
        freqCalib.averaging = Whole("edtAverage");
    } catch (const BadEntry&) {
        return -1;
    }
    // The test is on the right button here, so the left side is the fallback, the reverse of
    // ValidateDynCalibParams. Mode and input must come from the same side, as they describe one
    // calibrated channel.
    if (On("rbCalibChanRight"))
        return right.GetMode(freqCalib.mode) && right.GetInput(freqCalib.input) ? 0 : -1;
    return left.GetInput(freqCalib.input) && left.GetMode(freqCalib.mode) ? 0 : -1;
}

int ChartParamsExchange::ValidatePowerCalibParams()
{
    try {
        // This calibration has no range of its own; it covers the typed sweep range, without the
        // narrowing done by SweepTaken.
        powerCalibValues.maxFrequency = Number("edtMaxFreq");
        powerCalibValues.minFrequency = Number("edtMinFreq");
        powerCalibValues.level = Number("edt_power_calibration_lelvel");
        powerCalibValues.averaging = Whole("edtAverage");
        const std::string channel = controls.Text("cmb_power_calibration_channel");
        // Ratio inputs and an empty selection are refused before the text is converted; the throw
        // ends in the handler below and gives -1.
        if (channel != "A" && channel != "B" && channel != "R")
            throw BadEntry("power calibration channel");
        powerCalibValues.input = InputChanFromText(channel);
    } catch (const BadEntry&) {
        return -1;
    }
    return 0;
}

// --- Fill ---------------------------------------------------------------------------------------

void ChartParamsExchange::FillSweepParams(const ParamsList& params) const
{
    // Most values come from the last ValidateSweepParams, so that has to run first. The boxes
    // queried directly in the list are read at the moment of filling and are not part of the work
    // values.
    const SweepWorkValues& w = sweep;
    Fill(params, {{"MaxFreq", w.maxFrequency},
                  {"MinFreq", w.minFrequency},
                  {"AverageValue", w.averaging},
                  {"UseAdaptiveAverage", On("chb_use_adaptive_average")},
                  {"LeftFrameAverageValue", w.leftFrameAveraging},
                  {"RightFrameAverageValue", w.rightFrameAveraging},
                  {"PointsNumber", w.points},
                  {"PowerLevel", w.powerLevel},
                  {"ReferenceLevelL", 0.0},
                  {"ReferenceLevelR", 0.0},
                  {"LeftUnits", int(w.leftUnits)},
                  {"RightUnits", int(w.rightUnits)},
                  {"RightInputChan", int(w.rightInput)},
                  {"LeftInputChan", int(w.leftInput)},
                  {"RightChanMeasMode", int(w.rightMode)},
                  {"LeftChanMeasMode", int(w.leftMode)},
                  {"AccountRightChanCalib", w.accountRightCalib},
                  {"AccountLeftChanCalib", w.accountLeftCalib},
                  {"UseCalibInterpolation", On("chb_use_calib_interp")},
                  {"sync_in_state", w.sync.inState},
                  {"sync_out_state", w.sync.outState},
                  {"sync_in_inversion", w.sync.inInversion},
                  {"sync_out_inversion", w.sync.outInversion},
                  {"sync_out_duration", w.sync.outDuration},
                  {"sync_in_internal_synchrogenerator", w.internalGenerator},
                  {"sync_in_drop_previous_synchroimpulse", w.dropPreviousPulses},
                  {"internal_synchrogenerator_high_time", w.internalHighTime},
                  {"internal_synchrogenerator_low_time", w.internalLowTime},
                  {"use_power_calib", OnAndEnabled("chb_power_calibration_enabled")},
                  {"use_ext_ref_gen", On("chb_use_ext_ref_gen")},
                  {"use_ramp_gen", On("chb_use_ramp_gen")},
                  {"use_left_channel", On("chbEnabledL")},
                  {"use_right_channel", On("chbEnabledR")},
                  {"FixedFrequency", w.sync.fixedFrequency},
                  {"UseFixedFrequency", w.sync.useFixedFrequency},
                  {"acc_rht_att_clb", OnAndEnabled("chb_acc_rht_att_clb")},
                  {"acc_lft_att_clb", OnAndEnabled("chb_acc_lft_att_clb")}});
}

// Expects a successful ValidatePowerSweepParams just before; the adaptive averaging and
// chb_sbtr_clb boxes are read here directly.
void ChartParamsExchange::FillPowerSweepParams(const ParamsList& params) const
{
    const PowerSweepWorkValues& w = powerSweep;
    // The internal generator's values are the frequency sweep's, which this window never gathers.
    Fill(params, {{"MaxPower", w.maxPower},
                  {"MinPower", w.minPower},
                  {"PowerStep", w.powerStep},
                  {"AverageValue", w.averaging},
                  {"UseAdaptiveAverage", On("chb_use_adaptive_average")},
                  {"RightInputChan", int(w.rightInput)},
                  {"LeftInputChan", int(w.leftInput)},
                  {"Freq", w.frequency},
                  {"sync_in_state", w.sync.inState},
                  {"sync_out_state", w.sync.outState},
                  {"sync_in_inversion", w.sync.inInversion},
                  {"sync_out_inversion", w.sync.outInversion},
                  {"sync_out_duration", w.sync.outDuration},
                  {"sync_in_internal_synchrogenerator", sweep.internalGenerator},
                  {"sync_in_drop_previous_synchroimpulse", sweep.dropPreviousPulses},
                  {"internal_synchrogenerator_high_time", sweep.internalHighTime},
                  {"internal_synchrogenerator_low_time", sweep.internalLowTime},
                  {"FixedFrequency", w.sync.fixedFrequency},
                  {"UseFixedFrequency", w.sync.useFixedFrequency},
                  {"use_left_clb", w.useLeftCalib},
                  {"use_right_clb", w.useRightCalib},
                  {"use_clb_approx", w.calibInterpolation},
                  {"sbtr_clb", On("chb_sbtr_clb")}});
}

// Chooses the validator and the keys by the filter's name. False means either that an entry was
// refused or that the name is unknown, and in both cases nothing has been written to params.
// Filters whose accepted values are shown later also have their controls remembered once the list
// is filled.
bool ChartParamsExchange::FillFilterParams(const std::string& filterName, ParamsList& params)
{
    if (filterName == "K5T4000CalibFilter") {
        if (ValidateFreqCalibParams() != 0)
            return false;
        const FreqCalibWorkValues& w = freqCalib;
        Fill(params, {{"MaxFreq", w.maxFrequency}, {"MinFreq", w.minFrequency},
                      {"AverageValue", w.averaging}, {"PointsNumber", w.points},
                      {"PowerLevel", w.powerLevel}, {"ChanMeasMode", int(w.mode)},
                      {"InputChan", int(w.input)},
                      // A box left checked while disabled (no data) would fail every calibration.
                      {"use_power_calib", OnAndEnabled("chb_power_calibration_enabled")}});
        return true;
    }
    if (filterName == "K5T4000_power_calibration") {
        if (ValidatePowerCalibParams() != 0)
            return false;
        const PowerCalibWorkValues& w = powerCalibValues;
        Fill(params, {{"MaxFreq", w.maxFrequency}, {"MinFreq", w.minFrequency},
                      {"AverageValue", static_cast<unsigned>(w.averaging)},
                      {"PowerLevel", w.level}, {"InputChan", int(w.input)}});
        return true;
    }
    if (filterName == "K5TDeviceFilter") {
        ValidateSweepParams(); // what could be gathered is sent
        // Values the validator did not reach go out as they were left by an earlier call.
        FillSweepParams(params);
        // Has to follow the validation, which may rewrite edtPointsNumber: after an entry of 500
        // the snapshot must hold the corrected 501, or the accepted count would look like a later
        // edit.
        RememberFilledControls(filterName);
        return true;
    }
    if (filterName == "dyn_meas_filter") {
        if (ValidatePowerSweepParams() != 0)
            return false;
        FillPowerSweepParams(params);
        RememberFilledControls(filterName);
        return true;
    }
    if (filterName == "SmoothingFilter") {
        // Works on the raw control values without a validator, because SmoothingHalfWidth itself
        // turns a bad entry into 0, so this branch never refuses.
        Fill(params, {{"SmoothingLeft", SmoothingHalfWidth(controls.Value("edtPointsNumber"),
                                                           controls.Value("edtSmoothingLeft"))}});
        return true;
    }
    if (filterName == "DynMeasCalibFilter") {
        if (ValidateDynCalibParams() != 0)
            return false;
        const DynCalibWorkValues& w = dynCalib;
        // Start and stop are sent as minimum and maximum; DynCalibShown maps them back the same
        // way and must be kept in step.
        Fill(params, {{"MaxPower", w.stopPower}, {"MinPower", w.startPower},
                      {"PowerStep", w.powerStep}, {"AverageValue", w.averaging},
                      {"UseAdaptiveAverage", w.adaptiveAveraging}, {"InputChan", int(w.input)},
                      {"Freq", w.frequency}, {"FixedFrequency", w.fixedFrequency},
                      {"UseFixedFrequency", w.useFixedFrequency}});
        RememberFilledControls(filterName);
        return true;
    }
    return false;
}

// --- Show ---------------------------------------------------------------------------------------

namespace {

// How an accepted key reaches its control.
enum class ShownAs { Value, Whole, WholeText, Checked };

// One row ties a key of the filter's list to the control that shows it; as selects both the
// conversion of the value and the setter used.
struct ShownKey {
    const char* key;
    const char* control;
    ShownAs as;
};

// The keys each filter's accepted list shows, in the order they are shown.
constexpr ShownKey SweepShown[] = {{"MaxFreq", "edtMaxFreq", ShownAs::Value},
                                   {"MinFreq", "edtMinFreq", ShownAs::Value},
                                   {"PowerLevel", "edtPowerLev", ShownAs::Value},
                                   {"AverageValue", "edtAverage", ShownAs::Whole},
                                   {"PointsNumber", "edtPointsNumber", ShownAs::Value},
                                   {"sync_out_duration", "edt_sync_out_duration", ShownAs::WholeText},
                                   {"AccountLeftChanCalib", "chbAccountLeftChanCalib", ShownAs::Checked},
                                   {"AccountRightChanCalib", "chbAccountRightChanCalib", ShownAs::Checked}};
constexpr ShownKey PowerSweepShown[] = {{"MaxPower", "edt_max_power", ShownAs::Value},
                                        {"MinPower", "edt_min_power", ShownAs::Value},
                                        {"PowerStep", "edt_power_step", ShownAs::Value},
                                        {"Freq", "edt_power_freq", ShownAs::Value},
                                        {"AverageValue", "edtAverage", ShownAs::Whole},
                                        {"sync_out_duration", "edt_sync_out_duration", ShownAs::WholeText},
                                        {"use_left_clb", "chbAccountLeftChanCalib", ShownAs::Checked},
                                        {"use_right_clb", "chbAccountRightChanCalib", ShownAs::Checked},
                                        {"use_clb_approx", "chb_use_calib_interp", ShownAs::Checked}};
// The power keys have the same names as in PowerSweepShown but belong to the calibration's own
// edits, so the table has to be chosen by filter and not by key.
constexpr ShownKey DynCalibShown[] = {{"MaxPower", "mse_dm_clb_stp_pwr", ShownAs::Value},
                                      {"MinPower", "mse_dm_clb_stt_pwr", ShownAs::Value},
                                      {"PowerStep", "mse_dm_clb_pwr_stp", ShownAs::Value},
                                      {"Freq", "edt_power_freq", ShownAs::Value},
                                      {"FixedFrequency", "edt_fixed_frequency", ShownAs::Value},
                                      {"AverageValue", "edtAverage", ShownAs::Whole}};

// The keys a filter shows, with the keys of its bottom axis range; empty for a filter that
// shows nothing.
struct ShownList {
    std::span<const ShownKey> keys;
    // Stay null only together with an empty key list, and ShowFilterParams returns before such a
    // list could be used for the axis range.
    const char* rangeMin = nullptr;
    const char* rangeMax = nullptr;
};

ShownList Shown(const std::string& filterName)
{
    if (filterName == "K5TDeviceFilter")
        return {SweepShown, "MinFreq", "MaxFreq"};
    if (filterName == "dyn_meas_filter")
        return {PowerSweepShown, "MinPower", "MaxPower"};
    if (filterName == "DynMeasCalibFilter")
        return {DynCalibShown, "MinPower", "MaxPower"};
    return {};
}

// What a control shows, for telling whether it changed.
std::string ControlState(const IFormControls& controls, const ShownKey& shown)
{
    // Check boxes are reduced to "1" or "0" so that every kind of control can be compared as a
    // string.
    if (shown.as == ShownAs::Checked)
        return controls.Checked(shown.control) ? "1" : "0";
    return controls.Text(shown.control);
}

} // namespace

void ChartParamsExchange::RememberFilledControls(const std::string& filterName)
{
    // The states are stored in the order of the filter's shown keys, without the names.
    // ShowAccepted reads them by the same index, so both have to walk the list from Shown.
    // Clearing first replaces the snapshot of an earlier fill that was never shown.
    std::vector<std::string>& states = filledStates[filterName];
    states.clear();
    for (const ShownKey& shown : Shown(filterName).keys)
        states.push_back(ControlState(controls, shown));
}

void ChartParamsExchange::ShowAccepted(const std::string& filterName, const ParamsList& params)
{
    const ShownList list = Shown(filterName);
    // Without a snapshot no control counts as edited, and every key present in the list is shown.
    const auto filled = filledStates.find(filterName);
    for (std::size_t i = 0; i < list.keys.size(); ++i) {
        const ShownKey& shown = list.keys[i];
        Variant v;
        // A key the list does not hold leaves its control alone.
        if (!Read(params, shown.key, v))
            continue;
        // The list was filled before the worker thread applied it: a control edited since holds
        // the newer value, which its announced change applies next.
        if (filled != filledStates.end() && filled->second[i] != ControlState(controls, shown))
            continue;
        // Reached only for a control unchanged since the fill. If edtMaxFreq read "4000" then and
        // reads "3000" now, the accepted 4000 has already been skipped and the user's 3000 stays.
        switch (shown.as) {
        case ShownAs::Value: controls.SetValue(shown.control, v.ToDouble()); break;
        case ShownAs::Whole: controls.SetValue(shown.control, v.ToInt()); break;
        case ShownAs::WholeText: controls.SetText(shown.control, common_lib::IntToText(v.ToInt())); break;
        case ShownAs::Checked: controls.SetChecked(shown.control, v.ToBool()); break;
        }
    }
    // A snapshot serves one answer only; kept longer, it would make the values written above look
    // like edits the next time.
    if (filled != filledStates.end())
        filledStates.erase(filled);
    Variant min, max;
    // The axis follows the accepted range even when the edits were skipped as newer, and it is set
    // only when both ends are in the list.
    if (Read(params, list.rangeMin, min) && Read(params, list.rangeMax, max))
        display.setBottomRange(min.ToDouble(), max.ToDouble());
}

bool ChartParamsExchange::ShowFilterParams(const std::string& filterName, ParamsList& params)
{
    // These filters are known but have nothing to show, so they report true, unlike an unknown
    // name, which gives false below.
    if (filterName == "K5T4000CalibFilter" || filterName == "K5T4000_power_calibration" ||
        filterName == "SmoothingFilter")
        return true;
    if (Shown(filterName).keys.empty())
        return false;
    ShowAccepted(filterName, params);
    // The holders are restarted after the controls and the bottom range have taken the accepted
    // values.
    display.restartHolders();
    return true;
}

} // namespace windows

/*
 * Carries a stage's settings from an input panel through a record into the filters' parameter
 * lists, then hands control to the worker step. prepare fills the panel and arms go_next; Next
 * runs send_params, which copies the panel into the record and starts the thread. The thread calls
 * back into make_params, which reads the record, and into on_params_reply, which moves on when the
 * first filter answers. While go_next is still set, on_event takes a stop as a refusal. Derived
 * classes supply the panel and record handling, and some fix part of the record in their
 * constructors.
 */
#include "verification/act_dev_params_exch_base.h"

#include "engine/EventingTackingThread.h"
#include "engine/Filter.h"
#include "link/GraphEvent.h"

#include <stdexcept>

namespace verification_automation {

act_dev_params_exch_base::act_dev_params_exch_base(gui_panel_with_inputs* panel, std::string name,
                                                   acts_base* error_step, std::string item_text,
                                                   int item_flag, act_dev_base* next_device_step)
    : act_dev_base(panel, std::move(name), error_step, std::move(item_text), item_flag),
      input_panel(panel), next_device_step(next_device_step)
{
}

void act_dev_params_exch_base::prepare()
{
    // Armed before the thread can be started, and cleared by the first filter's reply; while it is
    // set, the stage counts as not yet accepted.
    go_next = true;
    fill_panel();
}

void act_dev_params_exch_base::send_params()
{
    // Invalid input ends the attempt here, with the record and the thread untouched and the panel
    // still in place.
    if (!input_panel->check_inputs())
        return;
    // The record must be complete before the thread starts, because make_params reads it during
    // the start. It is also already updated if one of the checks below throws.
    read_panel();
    if (!thread)
        throw std::runtime_error("thread == NULL");
    if (!thread->Suspended())
        throw std::runtime_error("thread->Suspended == false");
    // The request to process is made while the thread is still suspended, so it is in place when
    // Resume lets the thread run.
    thread->StartProcessing();
    thread->Resume();
    leave_panel();
}

bool act_dev_params_exch_base::on_params_reply(const std::string& filter, ParamsList&)
{
    const std::vector<Filter*> chain = thread->GetFilters();
    // Replies from filters further down the chain fall through, as does a repeated reply from the
    // first one. The empty test protects front().
    if (go_next && !chain.empty() && filter == chain.front()->GetName()) {
        // Cleared before the activation, so that events arriving during it, or a later ordinary
        // stop of the worker step, are not taken by on_event for a refusal.
        go_next = false;
        next_device_step->activate();
    }
    return true;
}

void act_dev_params_exch_base::on_event(GraphEvent* event)
{
    // The thread stopped before the device filter took its parameters, and no message said
    // why: the operator may correct the values and try again.
    if (event->GetEventType() == graph_event::TypeControl &&
        event->GetEventName() == "HaveStopped" && go_next && !has_error() && !exit_pending &&
        !is_current())
        activate();
}

// The filter name is ignored and every filter is offered the same list. A filter skips names it
// lacks, so a misspelt key would be dropped without an error.
void act_dev_params_exch_meas::make_params(const std::string&, ParamsList& params)
{
    const act_dev_meas_data& r = record;
    // The std::uint8_t fields are widened to int below so that they reach the Variant as integers
    // and not as a character type.
    const auto set = [&params](const char* key, const platform::Variant& v) {
        SetParamByName(params, key, v);
    };
    set("MaxFreq", r.max_freq);
    set("MinFreq", r.min_freq);
    set("AverageValue", r.averaging);
    set("UseAdaptiveAverage", r.use_adaptive_average);
    set("LeftFrameAverageValue", r.left_frame_average);
    set("RightFrameAverageValue", r.right_frame_average);
    set("PointsNumber", r.points);
    set("PowerLevel", r.power_level);
    set("RightInputChan", int{r.right_input_chan});
    set("LeftInputChan", int{r.left_input_chan});
    set("RightChanMeasMode", int{r.right_chan_meas_mode});
    set("LeftChanMeasMode", int{r.left_chan_meas_mode});
    set("AccountRightChanCalib", r.account_right_calib);
    set("AccountLeftChanCalib", r.account_left_calib);
    set("UseCalibInterpolation", r.use_calib_interpolation);
    set("sync_in_state", r.sync_in_state);
    set("sync_out_state", r.sync_out_state);
    set("sync_in_inversion", r.sync_in_inversion);
    set("sync_out_inversion", r.sync_out_inversion);
    set("sync_out_duration", r.sync_out_duration);
    set("use_power_calib", r.use_power_calib);
    set("use_ext_ref_gen", r.use_ext_ref_gen);
    set("use_ramp_gen", r.use_ramp_gen);
    set("FixedFrequency", r.fixed_frequency);
    set("UseFixedFrequency", r.use_fixed_frequency);
    // Without it the device filter would switch every input off.
    set("use_left_channel", true);
}

// value starts as the default and is replaced when the panel is read. least and most stay empty
// here; a derived constructor sets them in its body, since they are members of this base.
act_dev_params_exch_meas_one_val::act_dev_params_exch_meas_one_val(
    gui_one_inp_panel* panel, std::string name, acts_base* error_step, std::string item_text,
    int item_flag, act_dev_base* next_device_step, double value, std::string input_name,
    std::string label)
    : act_dev_params_exch_meas(panel, std::move(name), error_step, std::move(item_text), item_flag,
                               next_device_step),
      one_inp_panel(panel), input_name(std::move(input_name)), label(std::move(label)), value(value)
{
}

// Runs before each activation and rewrites everything the input shows, so nothing set by another
// step on the same panel remains. The value is the last one read, so a refused entry can be
// corrected instead of typed again.
void act_dev_params_exch_meas_one_val::fill_input()
{
    one_inp_panel->set_label(label);
    one_inp_panel->set_input_name(input_name);
    one_inp_panel->set_limits(least, most);
    one_inp_panel->set_value(value);
}

void act_dev_params_exch_meas_one_val::read_panel()
{
    // value has to be stored first, because apply_value takes its number from the member.
    value = one_inp_panel->get_value();
    apply_value();
}

act_dev_params_exch_meas_freq::act_dev_params_exch_meas_freq(gui_one_inp_panel* panel,
                                                             acts_base* error_step,
                                                             std::string item_text, int item_flag,
                                                             act_dev_base* next_device_step,
                                                             double value, double min_freq,
                                                             double max_freq)
    : act_dev_params_exch_meas_one_val(panel, "Введите частоту, которую следует установить.",
                                       error_step, std::move(item_text), item_flag,
                                       next_device_step, value, "Частота", "Частота, МГц")
{
    // The range limits only what may be typed. The record keeps its default 10 and 4000 until
    // apply_value replaces both ends.
    least = min_freq;
    most = max_freq;
}

void act_dev_params_exch_meas_freq::apply_value()
{
    // Both ends get the same number, so typing 1500 gives a sweep from 1500 to 1500 with one
    // point. The separate fixed_frequency fields stay at their defaults.
    record.max_freq = value;
    record.min_freq = value;
    record.points = 1;
}

act_dev_params_exch_meas_pow::act_dev_params_exch_meas_pow(gui_one_inp_panel* panel,
                                                           acts_base* error_step,
                                                           std::string item_text, int item_flag,
                                                           act_dev_base* next_device_step,
                                                           double value, double min_freq,
                                                           double max_freq)
    : act_dev_params_exch_meas_one_val(panel, "Введите мощность, которую следует установить.",
                                       error_step, std::move(item_text), item_flag,
                                       next_device_step, value, "Мощность", "Мощность, дБм")
{
    // Here the typed value is a level, so the limits are levels, while min_freq and max_freq go
    // into the record as the sweep range. These record fields are set once; apply_value later
    // changes only power_level.
    least = least_level;
    most = most_level;
    record.min_freq = min_freq;
    record.max_freq = max_freq;
    record.points = 501;
    record.left_input_chan = 2;
    record.left_chan_meas_mode = 0;
    record.account_left_calib = false;
}

act_dev_params_exch_meas_swr_gfc::act_dev_params_exch_meas_swr_gfc(
    gui_one_inp_panel* panel, std::string name, acts_base* error_step, std::string item_text,
    int item_flag, act_dev_base* next_device_step, act_dev_params_exch_clb* calibration)
    : act_dev_params_exch_meas(panel, std::move(name), error_step, std::move(item_text), item_flag,
                               next_device_step),
      one_inp_panel(panel), calibration(calibration)
{
    // The number offered on the first visit, in place of the default 6 from the base record.
    record.averaging = 3;
}

void act_dev_params_exch_meas_swr_gfc::fill_panel()
{
    one_inp_panel->set_input_name("Количество усреднений");
    one_inp_panel->set_label("Количество усреднений");
    one_inp_panel->set_limits(least_averaging, most_averaging, true);
    one_inp_panel->set_value(record.averaging);
    // Copied at each fill and not at construction, because the operator may have changed the
    // calibration's settings since. If the calibration was read as 10 to 4000 with 501 points,
    // this measurement sweeps exactly that.
    const act_dev_clb_data& clb = calibration->data();
    record.max_freq = clb.max_freq;
    record.min_freq = clb.min_freq;
    record.averaging = clb.averaging;
    record.points = clb.points;
    record.power_level = clb.power_level;
    record.left_input_chan = clb.input_channel;
    record.left_chan_meas_mode = clb.meas_mode;
}

void act_dev_params_exch_meas_swr_gfc::read_panel()
{
    // The cast cuts off any fraction (3.7 would become 3), so the input has to hold a whole
    // number.
    record.averaging = static_cast<int>(one_inp_panel->get_value());
}

act_dev_params_exch_clb::act_dev_params_exch_clb(gui_clb_params_panel* panel, std::string name,
                                                 acts_base* error_step, std::string item_text,
                                                 int item_flag, act_dev_base* next_device_step,
                                                 double max_freq, double min_freq, int averaging,
                                                 int points, double power_level,
                                                 std::uint8_t input_channel, std::uint8_t meas_mode)
    : act_dev_params_exch_base(panel, std::move(name), error_step, std::move(item_text), item_flag,
                               next_device_step),
      clb_panel(panel)
{
    record.max_freq = max_freq;
    record.min_freq = min_freq;
    record.averaging = averaging;
    record.points = points;
    record.power_level = power_level;
    record.input_channel = input_channel;
    // Of the settings stored here, the mode alone has no input on the panel: fill_panel and
    // read_panel leave it out, so it keeps this value for the life of the step.
    record.meas_mode = meas_mode;
}

void act_dev_params_exch_clb::fill_panel()
{
    clb_panel->set_max_freq(record.max_freq);
    clb_panel->set_min_freq(record.min_freq);
    clb_panel->set_points(record.points);
    clb_panel->set_power_level(record.power_level);
    clb_panel->set_averaging(record.averaging);
    clb_panel->set_channel(record.input_channel);
}

// The reverse of fill_panel; a field added to one must be added to the other. The record filled
// here feeds both make_params and, through data(), the measurement steps that follow this
// calibration.
void act_dev_params_exch_clb::read_panel()
{
    record.max_freq = clb_panel->get_max_freq();
    record.min_freq = clb_panel->get_min_freq();
    record.points = clb_panel->get_points();
    record.power_level = clb_panel->get_power_level();
    record.averaging = clb_panel->get_averaging();
    // Narrowed to eight bits, so the panel's channel number must lie within 0 to 255.
    record.input_channel = static_cast<std::uint8_t>(clb_panel->get_channel());
}

void act_dev_params_exch_clb::make_params(const std::string&, ParamsList& params)
{
    SetParamByName(params, "MaxFreq", record.max_freq);
    SetParamByName(params, "MinFreq", record.min_freq);
    SetParamByName(params, "AverageValue", record.averaging);
    SetParamByName(params, "PointsNumber", record.points);
    SetParamByName(params, "PowerLevel", record.power_level);
    // Input and mode go under names without a left or right side, unlike those of a measurement
    // stage.
    SetParamByName(params, "ChanMeasMode", int{record.meas_mode});
    SetParamByName(params, "InputChan", int{record.input_channel});
    // Sent as a constant, as the calibration record has no field for it.
    SetParamByName(params, "use_power_calib", false);
}

} // namespace verification_automation

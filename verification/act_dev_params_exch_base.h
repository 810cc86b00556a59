#pragma once
// The parameter-exchange steps that begin a device stage. The step shows its inputs; Next
// validates and reads them, starts and resumes the stage's thread and leaves the panel. On its
// start edge the thread has the step fill each filter's parameters by name (one list serves
// every filter: a name a filter lacks is ignored) and report what was accepted; the device
// filter's report (the chain's first filter) makes the stage's worker step current, once per
// Next. A stop without that report and without an error message (a filter refused its
// parameters) brings this step back. GUI thread only (the thread's calls are synchronised).
#include "engine/IDeviceParamsControl.h"
#include "verification/act_dev_base.h"
#include "verification/gui_base_panel.h"

#include <cstdint>
#include <optional>

namespace verification_automation {

class gui_clb_params_panel;

class act_dev_params_exch_base : public act_dev_base, public IDeviceParamsControl {
public:
    act_dev_params_exch_base(gui_panel_with_inputs* panel, std::string name, acts_base* error_step,
                             std::string item_text, int item_flag, act_dev_base* next_device_step);

    bool FillFilterParams(const std::string& filter, ParamsList& params) override
    {
        make_params(filter, params);
        return true;
    }
    bool ShowFilterParams(const std::string& filter, ParamsList& params) override
    {
        return on_params_reply(filter, params);
    }

protected:
    virtual void fill_panel() {}
    virtual void read_panel() = 0;
    // Next: see the file's head. Throws std::runtime_error "thread == NULL" or
    // "thread->Suspended == false" when the thread is missing or running.
    virtual void send_params();
    virtual void make_params(const std::string& filter, ParamsList& params) = 0;
    virtual bool on_params_reply(const std::string& filter, ParamsList& params);

    void prepare() override;
    void on_next() override { send_params(); }
    void on_event(GraphEvent* event) override;

    gui_panel_with_inputs* input_panel;

private:
    bool go_next = false;
    act_dev_base* next_device_step;
};

// A stage's settings.
struct act_dev_data_base {
    double max_freq = 4000.0;
    double min_freq = 10.0;
    int averaging = 6;
    int points = 1;
    double power_level = 0.0;
};

struct act_dev_meas_data : act_dev_data_base {
    bool use_adaptive_average = false;
    unsigned left_frame_average = 1;
    unsigned right_frame_average = 1;
    std::uint8_t right_input_chan = 1;
    std::uint8_t left_input_chan = 1;
    std::uint8_t right_chan_meas_mode = 1;
    std::uint8_t left_chan_meas_mode = 1;
    bool account_right_calib = false;
    bool account_left_calib = true;
    bool use_calib_interpolation = false;
    int sync_in_state = 0;
    int sync_out_state = 0;
    bool sync_in_inversion = false;
    bool sync_out_inversion = false;
    int sync_out_duration = 0;
    bool use_power_calib = false;
    bool use_ext_ref_gen = false;
    bool use_ramp_gen = false;
    double fixed_frequency = 0.0;
    bool use_fixed_frequency = false;
};

struct act_dev_clb_data : act_dev_data_base {
    std::uint8_t input_channel = 1;
    std::uint8_t meas_mode = 1;
};

// A measurement stage: the record's values under their parameter names, and the left channel
// in use (the device filter measures only the inputs of the channels in use).
class act_dev_params_exch_meas : public act_dev_params_exch_base {
public:
    using act_dev_params_exch_base::act_dev_params_exch_base;
    const act_dev_meas_data& data() const { return record; }

protected:
    void make_params(const std::string& filter, ParamsList& params) override;
    act_dev_meas_data record;
};

// A measurement stage set by one typed value; the record keeps the last values between visits.
class act_dev_params_exch_meas_one_val : public act_dev_params_exch_meas {
public:
    act_dev_params_exch_meas_one_val(gui_one_inp_panel* panel, std::string name,
                                     acts_base* error_step, std::string item_text, int item_flag,
                                     act_dev_base* next_device_step, double value,
                                     std::string input_name, std::string label);
    // The value last sent to the instrument, or the default until then.
    double get_value() const { return value; }

protected:
    virtual void apply_value() = 0;
    // The label, the input's name and the value into the input.
    virtual void fill_input();
    void before_activate() override { fill_input(); }
    void read_panel() override;

    gui_one_inp_panel* one_inp_panel;
    std::string input_name;
    std::string label;
    double value;
    // The values the instrument can take; others are refused on the page.
    std::optional<double> least, most;
};

// One fixed frequency: a one-point sweep at the typed frequency (MHz), which must lie within the
// instrument's range.
class act_dev_params_exch_meas_freq : public act_dev_params_exch_meas_one_val {
public:
    act_dev_params_exch_meas_freq(gui_one_inp_panel* panel, acts_base* error_step,
                                  std::string item_text, int item_flag,
                                  act_dev_base* next_device_step, double value, double min_freq,
                                  double max_freq);

protected:
    void apply_value() override;
};

// The same for the power checks with the power meter.
class act_dev_params_exch_meas_freq_pow : public act_dev_params_exch_meas_freq {
public:
    using act_dev_params_exch_meas_freq::act_dev_params_exch_meas_freq;
    // The output level (dBm) set for every frequency of a level.
    void set_power_level(double level) { record.power_level = level; }
};

// A 501-point sweep over the range at the typed output level (dBm, within the generator's
// range), power on input B.
class act_dev_params_exch_meas_pow : public act_dev_params_exch_meas_one_val {
public:
    act_dev_params_exch_meas_pow(gui_one_inp_panel* panel, acts_base* error_step,
                                 std::string item_text, int item_flag,
                                 act_dev_base* next_device_step, double value, double min_freq,
                                 double max_freq);

protected:
    void apply_value() override { record.power_level = value; }
};

class act_dev_params_exch_clb;

// A calibrated measurement: the operator types the averaging, a whole exponent the instrument
// takes (1 to 14); range, points, level, input and mode are the calibration's.
class act_dev_params_exch_meas_swr_gfc : public act_dev_params_exch_meas {
public:
    act_dev_params_exch_meas_swr_gfc(gui_one_inp_panel* panel, std::string name,
                                     acts_base* error_step, std::string item_text, int item_flag,
                                     act_dev_base* next_device_step,
                                     act_dev_params_exch_clb* calibration);

protected:
    void fill_panel() override;
    void read_panel() override;

private:
    gui_one_inp_panel* one_inp_panel;
    act_dev_params_exch_clb* calibration;
};

// A frequency calibration: the calibration panel's five inputs and channel.
class act_dev_params_exch_clb : public act_dev_params_exch_base {
public:
    act_dev_params_exch_clb(gui_clb_params_panel* panel, std::string name, acts_base* error_step,
                            std::string item_text, int item_flag, act_dev_base* next_device_step,
                            double max_freq, double min_freq, int averaging, int points,
                            double power_level, std::uint8_t input_channel, std::uint8_t meas_mode);
    const act_dev_clb_data& data() const { return record; }

protected:
    void fill_panel() override;
    void read_panel() override;
    void make_params(const std::string& filter, ParamsList& params) override;

private:
    gui_clb_params_panel* clb_panel;
    act_dev_clb_data record;
};

} // namespace verification_automation

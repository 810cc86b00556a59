#pragma once
// Steps that read a value the operator types, without the instrument: Next takes valid inputs
// only and moves on; Back shows the last value taken again and moves back.
#include "verification/acts_base.h"
#include "verification/gui_base_panel.h"

#include <optional>

namespace verification_automation {

class act_dev_params_exch_meas_freq_pow;

class act_val_reader_base : public acts_base {
public:
    act_val_reader_base(gui_panel_with_inputs* panel, std::string name);

protected:
    virtual void read_value() = 0;
    virtual void show_value() = 0;
    void on_next() override;
    void on_back() override;

    gui_panel_with_inputs* input_panel;
    bool has_value = false;
};

// One number on the one-input panel, with its label and input name; the default holds until
// the operator's value replaces it.
class act_val_reader_one_val : public act_val_reader_base {
public:
    act_val_reader_one_val(gui_one_inp_panel* panel, std::string name, double value,
                           std::string input_name, std::string label);
    double get_value() const { return value; }

protected:
    virtual void on_value_read() = 0;
    void read_value() override;
    void show_value() override { one_inp_panel->set_value(value); }
    void on_activate() override;

private:
    gui_one_inp_panel* one_inp_panel;
    std::string input_name;
    std::string label;
    double value;

protected:
    // The values the input takes; others are refused on the page.
    std::optional<double> least, most;
};

// The output level typed once for every frequency step of a level of the power check, within
// the generator's range.
class act_val_reader_one_val_power : public act_val_reader_one_val {
public:
    act_val_reader_one_val_power(gui_one_inp_panel* panel, std::string name, double value,
                                 std::string input_name, std::string label);
    // The step is not owned.
    void add_step(act_dev_params_exch_meas_freq_pow* step) { steps.push_back(step); }

protected:
    void on_value_read() override;

private:
    std::vector<act_dev_params_exch_meas_freq_pow*> steps;
};

} // namespace verification_automation

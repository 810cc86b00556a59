/*
 * Typed values pass from the panel into the step on Next and return to the panel on activation or
 * Back. The base class fixes the order of check, read and move, and derived steps supply the
 * reading and showing. The power variant also copies its level into every frequency step added to
 * it.
 */
#include "verification/act_val_reader_base.h"

#include "verification/act_dev_params_exch_base.h"

namespace verification_automation {

act_val_reader_base::act_val_reader_base(gui_panel_with_inputs* panel, std::string name)
    : acts_base(panel, std::move(name)), input_panel(panel)
{
}

void act_val_reader_base::on_next()
{
    if (!input_panel->check_inputs())
        return;
    read_value();
    has_value = true;
    acts_base::on_next();
}

void act_val_reader_base::on_back()
{
    // Before the first accepted Next there is nothing to restore; afterwards the last value taken
    // is put back over an edit that was not accepted.
    if (has_value)
        show_value();
    acts_base::on_back();
}

act_val_reader_one_val::act_val_reader_one_val(gui_one_inp_panel* panel, std::string name,
                                               double value, std::string input_name,
                                               std::string label)
    : act_val_reader_base(panel, std::move(name)), one_inp_panel(panel),
      input_name(std::move(input_name)), label(std::move(label)), value(value)
{
}

void act_val_reader_one_val::read_value()
{
    // Stored before the hook runs, because the power step's on_value_read() reads it back through
    // get_value().
    value = one_inp_panel->get_value();
    on_value_read();
}

void act_val_reader_one_val::on_activate()
{
    show_value();
    one_inp_panel->set_label(label);
    one_inp_panel->set_input_name(input_name);
    one_inp_panel->set_limits(least, most);
}

act_val_reader_one_val_power::act_val_reader_one_val_power(gui_one_inp_panel* panel,
                                                           std::string name, double value,
                                                           std::string input_name,
                                                           std::string label)
    : act_val_reader_one_val(panel, std::move(name), value, std::move(input_name),
                             std::move(label))
{
    least = least_level;
    most = most_level;
}

void act_val_reader_one_val_power::on_value_read()
{
    for (act_dev_params_exch_meas_freq_pow* step : steps)
        step->set_power_level(get_value());
}

} // namespace verification_automation

/*
 * Turns button clicks into events for the attached step and validates typed inputs, alone and then
 * together. show() brings the page forward before it runs the on_show() hook, so the hook acts on
 * a page already in place. Input panels hand their inputs to the shared base, which owns them, and
 * keep plain pointers for reading values and setting limits.
 */
#include "verification/gui_base_panel.h"

#include "components/core/MessageService.h"
#include "engine/FilterData.h"

#include <exception>

namespace verification_automation {

void gui_base_panel::show()
{
    show_page();
    on_show();
}

void gui_base_panel::click(int code)
{
    auto* event = new subscriber_base_event(code);
    if (!has_subscribers()) {
        delete event; // no step is current: the click has no effect
        return;
    }
    // No exception may leave this method: clicks come from Qt's event handling, which does not
    // support exceptions passing through it.
    try {
        notify(event);
    } catch (const std::exception& e) {
        components::ShowError(e.what());
    } catch (...) {
        components::ShowError("Неизвестная ошибка");
    }
}

bool gui_panel_with_inputs::check_inputs()
{
    for (const auto& input : inputs)
        if (const std::string fault = input->fault(); !fault.empty()) {
            components::ShowError(fault);
            return false;
        }
    // Runs only once each input has passed alone, so disagreement() can compare values that are
    // known to be valid numbers.
    if (const std::string fault = disagreement(); !fault.empty()) {
        components::ShowError(fault);
        return false;
    }
    return true;
}

gui_one_inp_panel::gui_one_inp_panel(edit_lab_pair<double>* input) : input(input)
{
    add_input(input);
}

gui_clb_params_panel::gui_clb_params_panel(edit_lab_pair<double>* max_freq,
                                           edit_lab_pair<double>* min_freq,
                                           edit_lab_pair<int>* points,
                                           edit_lab_pair<double>* power_level,
                                           edit_lab_pair<int>* averaging)
    : max_freq(max_freq), min_freq(min_freq), points(points), power_level(power_level),
      averaging(averaging)
{
    max_freq->name = "Максимальная частота";
    min_freq->name = "Минимальная частота";
    points->name = "Количество точек";
    power_level->name = "Уровень мощности";
    averaging->name = "Усреднение";
    add_input(max_freq);
    add_input(min_freq);
    add_input(points);
    add_input(power_level);
    add_input(averaging);
    points->least = 1;
    averaging->least = least_averaging;
    averaging->most = most_averaging;
    power_level->least = least_level;
    power_level->most = most_level;
}

void gui_clb_params_panel::set_frequency_range(double least, double most)
{
    for (edit_lab_pair<double>* frequency : {max_freq, min_freq}) {
        frequency->least = least;
        frequency->most = most;
    }
}

std::string gui_clb_params_panel::disagreement() const
{
    // The comparison is strict, so equal frequencies are refused as well: 100 and 100 give no
    // sweep.
    if (get_min_freq() < get_max_freq())
        return {};
    return "Значение поля ввода \"" + min_freq->name + "\" должно быть меньше значения поля \"" +
           max_freq->name + "\".";
}

int gui_clb_params_panel::get_channel() const
{
    // Goes by the selected entry's text, whereas set_channel() selects by position.
    return InputChanFromText(channel_text());
}

} // namespace verification_automation

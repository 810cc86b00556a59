#pragma once
// The panels of the verification form as the steps see them. A panel brings one template page
// of the form into its work area, binds the form's Next, Back and Exit buttons to itself and
// turns their clicks into events for the attached step; a failure of a click (a step that
// cannot go on) is shown in an error box and the step stays. The widget work is done by the
// Qt panels, which implement the pure operations; everything else here runs headless.
// GUI thread only.
#include "verification/acts_base.h"
#include "verification/edit_wrapper.h"

#include <memory>
#include <optional>
#include <string>
#include <vector>

namespace verification_automation {

class gui_base_panel : public subject {
public:
    ~gui_base_panel() override = default;

    // Shows the panel's page, binds the buttons to this panel, then on_show().
    void show();
    void on_next_click() { click(1); }
    void on_back_click() { click(2); }
    void on_exit_click() { click(3); }

    // The form's buttons; Exit is also shown only while enabled.
    virtual void set_next_button(bool enabled) = 0;
    virtual void set_back_button(bool enabled) = 0;
    virtual void set_exit_button(bool enabled) = 0;
    // Replaces the memo's lines by the text (line feeds make several lines).
    virtual void set_text(const std::string& text) = 0;

protected:
    // The page into the work area and the buttons bound to this panel.
    virtual void show_page() = 0;
    virtual void on_show() {}

private:
    void click(int code);
};

// A panel with typed inputs that it validates in order, then together.
class gui_panel_with_inputs : public gui_base_panel {
public:
    // Takes the input over.
    void add_input(edit_wrapper_base* input) { inputs.emplace_back(input); }
    // True when every input is valid and they agree; else names the first bad one (or the
    // inputs that disagree) in an error box.
    bool check_inputs();

protected:
    // What is wrong with the valid inputs taken together; empty when nothing.
    virtual std::string disagreement() const { return {}; }

private:
    std::vector<std::unique_ptr<edit_wrapper_base>> inputs;
};

// One numeric input with its label.
class gui_one_inp_panel : public gui_panel_with_inputs {
public:
    // The input becomes the panel's only input (taken over).
    explicit gui_one_inp_panel(edit_lab_pair<double>* input);

    double get_value() const { return input->get_val(); }
    void set_value(double v) { input->set_val(v); }
    void set_label(const std::string& text) { input->set_label(text); }
    // The input's name; a newly named input takes any number until set_limits.
    void set_input_name(const std::string& text)
    {
        input->name = text;
        set_limits(std::nullopt, std::nullopt);
    }
    // The values the input accepts (what the instrument can take: a range, and whole numbers
    // only where it takes a count); check_inputs refuses others, naming the input.
    void set_limits(std::optional<double> least, std::optional<double> most, bool whole = false)
    {
        input->least = least;
        input->most = most;
        input->whole = whole;
    }

protected:
    // The input's edit takes the keyboard focus.
    void on_show() override { input->focus(); }

private:
    edit_lab_pair<double>* input;
};

// The calibration parameters: five inputs (validated in this order: upper frequency, lower
// frequency, points, power level, averaging; named for the messages "Максимальная частота",
// "Минимальная частота", "Количество точек", "Уровень мощности", "Усреднение") and the input
// channel list "A", "B", "R". A sweep needs at least one point, a lower frequency below the
// upper one and both within the instrument's range, an averaging exponent and an output level
// the instrument takes.
class gui_clb_params_panel : public gui_panel_with_inputs {
public:
    // The inputs are taken over.
    gui_clb_params_panel(edit_lab_pair<double>* max_freq, edit_lab_pair<double>* min_freq,
                         edit_lab_pair<int>* points, edit_lab_pair<double>* power_level,
                         edit_lab_pair<int>* averaging);

    double get_max_freq() const { return max_freq->get_val(); }
    void set_max_freq(double v) { max_freq->set_val(v); }
    double get_min_freq() const { return min_freq->get_val(); }
    void set_min_freq(double v) { min_freq->set_val(v); }
    int get_points() const { return points->get_val(); }
    void set_points(int v) { points->set_val(v); }
    double get_power_level() const { return power_level->get_val(); }
    void set_power_level(double v) { power_level->set_val(v); }
    int get_averaging() const { return averaging->get_val(); }
    void set_averaging(int v) { averaging->set_val(v); }
    // The frequencies (MHz) the instrument sweeps.
    void set_frequency_range(double least, double most);
    // Input channel codes 1 A, 2 B, 3 R.
    int get_channel() const;
    void set_channel(int c) { select_channel(c - 1); }

protected:
    virtual std::string channel_text() const = 0;
    virtual void select_channel(int index) = 0;
    std::string disagreement() const override;

private:
    edit_lab_pair<double>* max_freq;
    edit_lab_pair<double>* min_freq;
    edit_lab_pair<int>* points;
    edit_lab_pair<double>* power_level;
    edit_lab_pair<int>* averaging;
};

// A progress bar, at 0 whenever the panel is shown.
class gui_pb_panel : public gui_base_panel {
protected:
    void on_show() override { set_progress(0); }
    virtual void set_progress(int position) = 0;
};

// A connection picture. Pictures are named by the form's images ("img_swr_clb" ...).
class gui_pic_panel : public gui_base_panel {
public:
    // The panel's image shows a copy of the named image's picture, at its size; the panel's
    // own image name changes nothing.
    virtual void set_picture(const std::string& image_name) = 0;
};

// The report conditions and file name as typed, unchecked.
class gui_rep_panel : public gui_base_panel {
public:
    virtual std::string temperature() const = 0;
    virtual std::string humidity() const = 0;
    virtual std::string pressure() const = 0;
    virtual std::string number() const = 0;
    virtual std::string file_name() const = 0;
};

} // namespace verification_automation

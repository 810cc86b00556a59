#pragma once
// The worker steps of a device stage. A worker step becomes the thread's event receiver when
// activated and resumes the thread if it is suspended; Next and Back stop a running thread
// (the three buttons off meanwhile) and move only when "HaveStopped" arrives, unless an error
// came with it (the error page is shown instead). The stage's owning worker step stops and
// deletes the thread, the chain's filters and the device filter's calibration manager when it
// is destroyed. Getter steps let the operator type a reading while the instrument keeps
// working. GUI thread only.
#include "verification/act_dev_base.h"
#include "verification/gui_base_panel.h"

namespace verification_automation {

class act_dev_worker : public act_dev_base {
public:
    using act_dev_base::act_dev_base;
    ~act_dev_worker() override;

    void set_owns_thread(bool owns) { owns_thread = owns; }
    bool get_owns_thread() const { return owns_thread; }
    // Stops and deletes the stage's thread now when this step owns it (see stop_thread); the
    // form does this for every stage before it deletes panels and steps.
    void release_thread()
    {
        if (owns_thread)
            stop_thread();
    }

protected:
    virtual void on_worker_event(GraphEvent* event) {}
    void on_back() override;
    void on_next() override;
    // Terminates the thread, waits for its end and deletes it with the chain's filters and
    // the device filter's calibration manager.
    virtual void stop_thread();
    virtual void on_work_started() {}

    void on_event(GraphEvent* event) override;
    // Clears the done mark, starts and resumes a suspended thread, then on_work_started().
    void start_work() override;
    void leave_for_exit() override;

    // After leaving the panel: moves at once when the thread is suspended, else stops it and
    // moves on "HaveStopped".
    void go_next_when_stopped();
    void go_back_when_stopped();

private:
    void move_when_stopped(acts_base* to, bool& flag);
    // The buttons off and the thread asked to stop.
    void stop_for_move();

    bool go_next = false;
    bool go_back = false;
    bool owns_thread = true;
};

class act_dev_getter : public act_dev_worker {
public:
    act_dev_getter(gui_panel_with_inputs* panel, std::string name, acts_base* error_step,
                   std::string item_text, int item_flag);

protected:
    virtual void take_value() = 0;
    // Valid inputs only: takes the value, then moves as a worker does.
    void on_next() override;

    gui_panel_with_inputs* input_panel;
};

// A reading typed on the one-input panel (the frequency counter's or the power meter's).
class act_dev_getter_one_val : public act_dev_getter {
public:
    act_dev_getter_one_val(gui_one_inp_panel* panel, std::string name, acts_base* error_step,
                           std::string item_text, int item_flag, std::string input_name,
                           std::string label, double value);

    // The default until the operator's value replaces it.
    double get_value() const { return value; }

protected:
    // The value, label and name into the input; a thread suspended by an error runs again.
    void start_work() override;
    void take_value() override;

private:
    gui_one_inp_panel* one_inp_panel;
    std::string input_name;
    std::string label;
    double value;
};

} // namespace verification_automation

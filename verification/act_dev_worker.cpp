/*
 * Runs a stage's thread while its step is shown and delays leaving the step until the thread has
 * stopped. A move made while the thread is suspended happens at once; otherwise a flag records it,
 * the buttons go off and on_event completes it at "HaveStopped". Events that complete no move go
 * to on_worker_event. The step that owns the thread also destroys it together with its filters.
 */
#include "verification/act_dev_worker.h"

#include "engine/CalibDataManager.h"
#include "engine/EventingTackingThread.h"
#include "engine/NewK5T4000Base.h"
#include "link/GraphEvent.h"

namespace verification_automation {

act_dev_worker::~act_dev_worker()
{
    if (owns_thread)
        stop_thread();
}

void act_dev_worker::start_work()
{
    done = false;
    // The parameter step before this one normally leaves the thread running, and then it is not
    // started again; a suspended thread, as after coming back to this step, is.
    if (thread->Suspended()) {
        thread->StartProcessing();
        thread->Resume();
    }
    on_work_started();
}

void act_dev_worker::on_next()
{
    leave_panel();
    go_next_when_stopped();
}

void act_dev_worker::on_back()
{
    leave_panel();
    go_back_when_stopped();
}

void act_dev_worker::go_next_when_stopped()
{
    move_when_stopped(get_next(), go_next);
}

void act_dev_worker::go_back_when_stopped()
{
    move_when_stopped(get_prev(), go_back);
}

void act_dev_worker::move_when_stopped(acts_base* to, bool& flag)
{
    if (thread->Suspended()) {
        to->activate();
        return;
    }
    // Set before the stop is requested, so "HaveStopped" finds the flag however soon it arrives.
    flag = true;
    stop_for_move();
}

void act_dev_worker::leave_for_exit()
{
    leave_panel();
    if (thread->Suspended()) {
        get_exit()->finish();
        return;
    }
    exit_pending = true;
    stop_for_move();
}

void act_dev_worker::stop_for_move()
{
    // With the buttons off, no second move can be requested while the first waits for the stop.
    get_panel()->set_exit_button(false);
    get_panel()->set_back_button(false);
    get_panel()->set_next_button(false);
    thread->StopProcessing();
}

void act_dev_worker::on_event(GraphEvent* event)
{
    // A stop that completes a move is not passed on, so a derived step takes no result from it.
    if (event->GetEventType() != graph_event::TypeControl || event->GetEventName() != "HaveStopped" ||
        !(go_next || go_back || exit_pending)) {
        on_worker_event(event);
        return;
    }
    // Exit comes first and drops any pending Next or Back. Unlike them, it goes ahead even after
    // an error.
    if (exit_pending) {
        exit_pending = false;
        go_next = go_back = false;
        get_exit()->finish();
    } else if (go_next) {
        // Cleared before the activation; left set, it would make a later stop look like this move
        // again.
        go_next = false;
        if (!has_error())
            get_next()->activate();
    } else {
        go_back = false;
        if (!has_error())
            get_prev()->activate();
    }
}

void act_dev_worker::stop_thread()
{
    if (!thread)
        return;
    // The filter list is copied while the thread still exists, because the filters are deleted
    // after it.
    const std::vector<Filter*> chain = thread->GetFilters();
    thread->Terminate();
    // A suspended thread could not reach its end, and WaitFor would not return.
    if (thread->Suspended())
        thread->Resume();
    thread->WaitFor();
    delete thread;
    thread = nullptr;
    if (auto* device = chain.empty() ? nullptr : dynamic_cast<NewK5T4000Base*>(chain.front()))
        delete device->GetCalibDataManager();
    for (Filter* filter : chain)
        delete filter;
}

act_dev_getter::act_dev_getter(gui_panel_with_inputs* panel, std::string name,
                               acts_base* error_step, std::string item_text, int item_flag)
    : act_dev_worker(panel, std::move(name), error_step, std::move(item_text), item_flag),
      input_panel(panel)
{
}

void act_dev_getter::on_next()
{
    if (!input_panel->check_inputs())
        return;
    leave_panel();
    // The value is taken before the move, since a suspended thread makes the next step current at
    // once.
    take_value();
    go_next_when_stopped();
}

act_dev_getter_one_val::act_dev_getter_one_val(gui_one_inp_panel* panel, std::string name,
                                               acts_base* error_step, std::string item_text,
                                               int item_flag, std::string input_name,
                                               std::string label, double value)
    : act_dev_getter(panel, std::move(name), error_step, std::move(item_text), item_flag),
      one_inp_panel(panel), input_name(std::move(input_name)), label(std::move(label)), value(value)
{
}

void act_dev_getter_one_val::start_work()
{
    // The input is filled before the base starts the work, and it shows the value last taken or,
    // at first, the default.
    one_inp_panel->set_value(value);
    one_inp_panel->set_label(label);
    one_inp_panel->set_input_name(input_name);
    act_dev_worker::start_work();
}

void act_dev_getter_one_val::take_value()
{
    value = one_inp_panel->get_value();
}

} // namespace verification_automation

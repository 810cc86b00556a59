/*
 * Runs a device step from activation to the thread's halt. Activation claims the thread's events
 * before any work starts, and ProcessEvent then handles them one by one. A message is only
 * recorded while the thread is told to stop; the later "HaveStopped" event turns the record into
 * the error page.
 */
#include "verification/act_dev_base.h"

#include "components/core/MessageService.h"
#include "engine/EventingTackingThread.h"
#include "link/GraphEvent.h"

#include <memory>
#include <stdexcept>

namespace verification_automation {

acts_error_frm::acts_error_frm(gui_base_panel* panel, std::string name, acts_base* error_step)
    : acts_base(panel, std::move(name)), error_step(error_step)
{
    // The error step is shared, so the step constructed last holds this link until show_dev_error
    // relinks it.
    error_step->set_prev(this);
    error_step->set_next(get_next());
}

act_dev_base::act_dev_base(gui_base_panel* panel, std::string name, acts_base* error_step,
                           std::string item_text, int item_flag)
    : acts_error_frm(panel, std::move(name), error_step), seq_item(std::move(item_text), item_flag)
{
}

std::string act_dev_base::error_page_text(const std::string& error)
{
    return "Во время работы с прибором произошла следующая ошибка: " + error +
           " нажмите кнопку 'Назад', если вы хотите попытаться выполнить операцию еще раз"
           " нажмите кнопку 'Выход', если вы хотите прервать выполнение программы";
}

void act_dev_base::on_activate()
{
    if (!thread)
        throw std::runtime_error("thread == NULL");
    // Steps of a stage share the thread, so each one redirects its events to itself on activation.
    thread->SetManager(GetProcessor());
    prepare();
    start_work();
}

void act_dev_base::ProcessEvent(GraphEvent* event)
{
    const bool question = event->IsQuestion();
    // Frees a non-question event on return, even by exception, so on_event must not keep the
    // pointer.
    std::unique_ptr<GraphEvent> owned(question ? nullptr : event);
    const int type = event->GetEventType();
    const bool stopped = type == graph_event::TypeControl && event->GetEventName() == "HaveStopped";
    if (stopped) {
        thread->Suspend();
        if (error_flag && get_exit())
            get_exit()->note_error(error_text);
        // With an exit pending the error is still noted on the exit step, but no page opens.
        if (error_flag && !exit_pending)
            show_dev_error(error_text);
    } else if (question) {
        const bool yes = components::AskYesNo(event->GetEventName(), "Подтверждение");
        event->SetEventData(new int(yes ? graph_event::AnswerYes : graph_event::AnswerNo));
    } else if (type == graph_event::TypeInformation || type == graph_event::TypeError) {
        error_text = event->GetEventName();
        error_flag = true;
        thread->StopProcessing();
    }
    on_event(event);
    // Cleared after on_event, so overrides can still query has_error() for this stop.
    if (stopped)
        error_flag = false;
}

void act_dev_base::show_dev_error(const std::string& text)
{
    leave_panel();
    error_step->set_prev(this);
    error_step->set_name(error_page_text(text));
    error_step->set_exit(get_exit());
    error_step->enable_exit(true);
    error_step->activate();
}

} // namespace verification_automation

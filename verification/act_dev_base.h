#pragma once
// Device steps: steps of the procedure that work with the instrument through their stage's
// worker thread. A stage (one filter chain, one thread created suspended) begins with a
// parameter-exchange step and goes on with worker steps; every step of a stage holds the same
// thread. A device step handles the thread's events on the GUI thread (they arrive inside the
// thread's synchronised calls): a question is asked in a Yes/No box; a message stops the thread
// and, once "HaveStopped" has come, is shown on the procedure's shared error step, from which
// Back returns to the failed step and Exit aborts the procedure.
#include "link/EventProcessor.h"
#include "verification/acts_base.h"

#include <string>

namespace nsETThread {
class EventingTackingThread;
}

namespace verification_automation {

// A step that knows the procedure's error step (on the text panel, shared, not owned). On
// construction the error step's previous step becomes this one.
class acts_error_frm : public acts_base {
public:
    acts_error_frm(gui_base_panel* panel, std::string name, acts_base* error_step);

protected:
    acts_base* error_step;
};

// An item of the procedure's list: a text and a flag, and a done mark.
class seq_item {
public:
    seq_item(std::string item_text, int item_flag)
        : item_text(std::move(item_text)), item_flag(item_flag)
    {
    }
    std::string item_text;
    int item_flag;
    bool done = false;
};

class act_dev_base : public EventProcessor, public acts_error_frm, public seq_item {
public:
    act_dev_base(gui_base_panel* panel, std::string name, acts_base* error_step,
                 std::string item_text, int item_flag);

    // Handles one event of the thread (see the file's head); deletes it unless it is a question.
    void ProcessEvent(GraphEvent* event) override;

    // The stage's thread (not owned here; see act_dev_worker).
    void set_thread(nsETThread::EventingTackingThread* t) { thread = t; }
    nsETThread::EventingTackingThread* get_thread() const { return thread; }

    // The composed text of the error page.
    static std::string error_page_text(const std::string& error);

protected:
    // Without a thread throws std::runtime_error "thread == NULL"; else becomes the thread's
    // event receiver, then prepare() and start_work().
    void on_activate() override;
    virtual void on_event(GraphEvent* event) {}
    virtual void start_work() {}
    virtual void prepare() {}
    // Leaves the panel and shows the error page with this step as its previous step.
    virtual void show_dev_error(const std::string& text);

    bool has_error() const { return error_flag; }
    // Exit was confirmed while the thread ran: the procedure ends on "HaveStopped".
    bool exit_pending = false;

    nsETThread::EventingTackingThread* thread = nullptr;

private:
    bool error_flag = false;
    std::string error_text;
};

} // namespace verification_automation

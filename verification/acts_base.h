#pragma once
// The steps of the verification procedure and how a panel's buttons reach them. A panel is a
// subject: a click of Next, Back or Exit becomes an event for the step attached to it. A step
// (acts_base) is linked to its previous and next step; the current step is the one attached to
// the shown panel, and a step always leaves its panel before the next one attaches. Exit asks
// whether to abort the procedure and, when the step has an exit target, ends it there. GUI
// thread only.
#include <string>
#include <vector>

namespace verification_automation {

class gui_base_panel;
class procedure_exit;

// One click: 1 Next, 2 Back, 3 Exit. Made by the panel, deleted by the step that receives it.
class subscriber_base_event {
public:
    explicit subscriber_base_event(int code) : code(code) {}
    virtual ~subscriber_base_event() = default;
    int code;
};

class subscriber {
public:
    virtual void update(subscriber_base_event* event) = 0;
    virtual ~subscriber() = default;
};

// The attached subscribers, in attach order, not owned.
class subject {
public:
    virtual ~subject() = default;
    void attach(subscriber* s);
    // Throws std::exception when s is not attached.
    void detach(subscriber* s);
    bool is_attached(const subscriber* s) const;
    bool has_subscribers() const { return !subscribers.empty(); }
    // Updates each subscriber attached when the call starts, in attach order.
    void notify(subscriber_base_event* event);

private:
    std::vector<subscriber*> subscribers;
};

class acts_base : public subscriber {
public:
    // Links null, Next, Back and Exit off, no name (the procedure's error step).
    explicit acts_base(gui_base_panel* panel);
    // Links null, Next and Back off, Exit on; the name is shown in the panel's memo.
    acts_base(gui_base_panel* panel, std::string name);

    // Runs on_next, on_back or on_exit for codes 1, 2, 3 (nothing for others), then frees the
    // event, also when the hook throws.
    void update(subscriber_base_event* event) override;
    ~acts_base() override = default;

    // Makes the step current: before_activate, attach, show the panel, apply the button
    // states, show the name, on_activate.
    void activate();
    // Each returns the link it replaced. set_next also enables Next (and links n back to this
    // step); set_prev enables Back when p is set.
    acts_base* set_next(acts_base* n);
    acts_base* set_prev(acts_base* p);
    acts_base* get_next() const { return next; }
    acts_base* get_prev() const { return prev; }

    // A button state for while this step is current, applied to the form's button at once.
    // Enabling Next without a next step (Back without a previous one) is refused.
    void enable_next(bool v);
    void enable_back(bool v);
    // Exit's state; reaches the form's button at once only while the step is current.
    void enable_exit(bool v);
    bool is_next_enabled() const { return next_enabled; }
    bool is_back_enabled() const { return back_enabled; }
    bool is_exit_enabled() const { return exit_enabled; }

    const std::string& get_name() const { return name; }
    void set_name(std::string text) { name = std::move(text); }
    gui_base_panel* get_panel() const { return panel; }
    bool is_current() const;
    // Where Exit ends the procedure (not owned; without one Exit does nothing).
    void set_exit(procedure_exit* target) { exit_target = target; }

protected:
    virtual void on_activate() {}
    virtual void before_activate() {}
    virtual void free_event(subscriber_base_event* event) { delete event; }
    // Leave the panel, then activate the neighbour.
    virtual void on_next();
    virtual void on_back();
    // Asks "Прервать поверку?"; Yes leaves the procedure (leave_for_exit).
    virtual void on_exit();
    // Leaves the panel and ends the procedure at once; a step with a running thread stops it
    // first.
    virtual void leave_for_exit();
    // Leaves the panel when attached to it.
    void leave_panel();
    procedure_exit* get_exit() const { return exit_target; }

private:
    acts_base* prev = nullptr;
    acts_base* next = nullptr;
    bool next_enabled = false;
    bool back_enabled = false;
    bool exit_enabled = false;
    gui_base_panel* panel;
    std::string name;
    procedure_exit* exit_target = nullptr;
};

// The end of a procedure left with Exit: a step on the text panel that stands outside the
// chain shows that the verification was aborted and no report was written, with the last
// instrument error noted meanwhile; Next, Back and Exit are off there.
class procedure_exit {
public:
    // end_step: made with acts_base(panel), not owned.
    explicit procedure_exit(acts_base* end_step) : end_step(end_step) {}
    void note_error(const std::string& text) { last_error = text; }
    void finish();

private:
    acts_base* end_step;
    std::string last_error;
};

} // namespace verification_automation

/*
 * A click travels from the panel's notify() to the attached step's update(), which turns the event
 * code into a move along the linked chain. Being attached to the panel is what makes a step
 * current, so a move detaches first and then activates the neighbour, which attaches itself and
 * sets the buttons from its own flags. A confirmed exit leaves the chain and activates a separate
 * end step.
 */
#include "verification/acts_base.h"

#include "components/core/MessageService.h"
#include "verification/gui_base_panel.h"

#include <algorithm>

namespace verification_automation {

void subject::attach(subscriber* s)
{
    subscribers.push_back(s);
}

void subject::detach(subscriber* s)
{
    const auto found = std::find(subscribers.begin(), subscribers.end(), s);
    if (found == subscribers.end())
        throw std::exception();
    subscribers.erase(found);
}

bool subject::is_attached(const subscriber* s) const
{
    return std::find(subscribers.begin(), subscribers.end(), s) != subscribers.end();
}

void subject::notify(subscriber_base_event* event)
{
    // The copy keeps the loop valid while update() detaches one step and attaches the next in the
    // same list. A step frees the event it receives, so at most one step may be attached when a
    // click arrives.
    const std::vector<subscriber*> current = subscribers;
    for (subscriber* s : current)
        s->update(event);
}

acts_base::acts_base(gui_base_panel* panel) : panel(panel)
{
}

acts_base::acts_base(gui_base_panel* panel, std::string name)
    : exit_enabled(true), panel(panel), name(std::move(name))
{
}

void acts_base::update(subscriber_base_event* event)
{
    try {
        switch (event->code) {
        case 1:
            on_next();
            break;
        case 2:
            on_back();
            break;
        case 3:
            on_exit();
            break;
        default:
            break;
        }
    } catch (...) {
        free_event(event);
        throw;
    }
    free_event(event);
}

void acts_base::activate()
{
    before_activate();
    panel->attach(this);
    panel->show();
    panel->set_exit_button(exit_enabled);
    panel->set_next_button(next_enabled);
    panel->set_back_button(back_enabled);
    panel->set_text(name);
    on_activate();
}

acts_base* acts_base::set_next(acts_base* n)
{
    acts_base* old = next;
    // The link must be set before enable_next(true), which refuses while next is null. A replaced
    // neighbour keeps its own link back to this step.
    next = n;
    if (n) {
        enable_next(true);
        n->set_prev(this);
    } else {
        enable_next(false);
    }
    return old;
}

acts_base* acts_base::set_prev(acts_base* p)
{
    acts_base* old = prev;
    prev = p;
    enable_back(p != nullptr);
    return old;
}

void acts_base::enable_next(bool v)
{
    if (v && !next)
        return;
    panel->set_next_button(v);
    next_enabled = v;
}

void acts_base::enable_back(bool v)
{
    if (v && !prev)
        return;
    panel->set_back_button(v);
    back_enabled = v;
}

void acts_base::enable_exit(bool v)
{
    exit_enabled = v;
    if (is_current())
        panel->set_exit_button(v);
}

bool acts_base::is_current() const
{
    return panel->is_attached(this);
}

void acts_base::leave_panel()
{
    // detach() throws for a step that is not attached, so the check makes a repeated leave
    // harmless.
    if (is_current())
        panel->detach(this);
}

void acts_base::on_next()
{
    if (!next)
        return;
    panel->detach(this);
    next->activate();
}

void acts_base::on_back()
{
    if (!prev)
        return;
    panel->detach(this);
    prev->activate();
}

void acts_base::on_exit()
{
    if (!exit_target || !components::AskYesNo("Прервать поверку?", "Подтверждение"))
        return;
    leave_for_exit();
}

void acts_base::leave_for_exit()
{
    leave_panel();
    exit_target->finish();
}

void procedure_exit::finish()
{
    std::string text = "Поверка прервана. Отчет не сформирован.";
    if (!last_error.empty())
        text += "\n" + last_error;
    // The text must be set before activate(), which copies the step's name to the panel.
    end_step->set_name(text);
    end_step->activate();
}

} // namespace verification_automation

/*
 * Remembers, per parameter, what its answers left in the controls, so that a request that ends
 * badly can be undone on screen. Filled takes a snapshot of the controls an answer wrote;
 * ShowConfirmed puts those values back, and ShowUnconfirmed does so and then greys the parameter's
 * controls. Snapshot and Restore choose the stored field by the control's kind, so the two
 * switches must stay alike.
 */
#include "client/ConfirmedValues.h"

#include "client/AnswerDispatch.h"
#include "client/ControlList.h"

namespace client {

namespace {

// The kind of a control of the form (an edit when unknown).
ControlKind KindOf(std::string_view name)
{
    const ControlSpec* spec = FindControl(name);
    return spec ? spec->kind : ControlKind::Edit;
}

} // namespace

void ConfirmedValues::Filled(std::uint16_t parameter, const std::vector<std::string>& controls)
{
    for (const std::string& control : controls) {
        // The newest answer replaces a control's snapshot; controls it did not fill keep the one
        // from an earlier answer.
        filledBy_[parameter].insert_or_assign(control, Snapshot(control));
        view_.SetCurrent(control, true);
    }
}

void ConfirmedValues::NotCurrent(std::uint16_t parameter, const KeptControls& kept)
{
    for (const auto& [control, shown] : filledBy_[parameter])
        if (!kept.contains(control))
            view_.SetCurrent(control, false);
}

void ConfirmedValues::ShowConfirmed(std::uint16_t parameter, const KeptControls& kept)
{
    // For a parameter not answered yet this makes an empty entry, so the second loop greys its
    // controls, except the kept ones.
    const std::map<std::string, Shown>& confirmed = filledBy_[parameter];
    for (const auto& [control, shown] : confirmed)
        if (!kept.contains(control))
            Restore(control, shown);
    for (const std::string& control : ParameterControls(view_, parameter))
        if (!confirmed.contains(control) && !kept.contains(control))
            view_.SetCurrent(control, false);
}

void ConfirmedValues::ShowUnconfirmed(std::uint16_t parameter, const KeptControls& kept)
{
    // Values go back before the greying, so a confirmed value is shown again but does not look
    // current.
    ShowConfirmed(parameter, kept);
    for (const std::string& control : ParameterControls(view_, parameter))
        if (!kept.contains(control))
            view_.SetCurrent(control, false);
}

ConfirmedValues::Shown ConfirmedValues::Snapshot(std::string_view control) const
{
    switch (KindOf(control)) {
    case ControlKind::Edit: return {{view_.Text(control)}};
    case ControlKind::Memo: return {view_.Lines(control)};
    case ControlKind::CheckBox: return {{}, view_.Checked(control)};
    default: return {{}, false, view_.ItemIndex(control)};
    }
}

void ConfirmedValues::Restore(std::string_view control, const Shown& shown)
{
    switch (KindOf(control)) {
    // front() has a line because Snapshot stores exactly one for an edit.
    case ControlKind::Edit: return view_.SetText(control, shown.lines.front());
    case ControlKind::Memo: return view_.SetLines(control, shown.lines);
    case ControlKind::CheckBox: return view_.SetChecked(control, shown.checked);
    default: return view_.SetItemIndex(control, shown.index);
    }
}

} // namespace client

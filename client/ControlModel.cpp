/*
 * Holds the window's controls as a map from name to State, filled once from the control table and
 * then read and changed through At, which throws std::out_of_range for an unknown name. Text and
 * lines are two forms of one content: setting either refreshes the other, while an added line
 * touches the lines alone. The file questions take their answers from the front of a queue.
 */
#include "client/ControlModel.h"

#include "client/ControlList.h"
#include "client/TextLines.h"

#include <stdexcept>

namespace client {

ControlModel::ControlModel()
{
    for (const ControlSpec& spec : ControlList()) {
        State state;
        state.text = std::string(spec.text);
        state.lines = SplitText(spec.text);
        state.checked = spec.checked;
        state.index = spec.index;
        state.isRadioButton = spec.kind == ControlKind::RadioButton;
        state.parent = std::string(spec.parent);
        states_.emplace(std::string(spec.name), std::move(state));
    }
}

ControlModel::State& ControlModel::At(std::string_view name)
{
    const auto found = states_.find(name);
    if (found == states_.end())
        throw std::out_of_range("no control " + std::string(name));
    return found->second;
}

const ControlModel::State& ControlModel::At(std::string_view name) const
{
    const auto found = states_.find(name);
    if (found == states_.end())
        throw std::out_of_range("no control " + std::string(name));
    return found->second;
}

std::string ControlModel::Text(std::string_view name) const
{
    const State& state = At(name);
    // The lines win when there are some, because after AddLine `text` is out of date; `text`
    // counts only while there are no lines.
    return state.lines.empty() ? state.text : JoinLines(state.lines);
}

void ControlModel::SetText(std::string_view name, const std::string& text)
{
    State& state = At(name);
    state.text = text;
    state.lines = SplitText(text);
}

std::vector<std::string> ControlModel::Lines(std::string_view name) const
{
    return At(name).lines;
}

void ControlModel::SetLines(std::string_view name, const std::vector<std::string>& lines)
{
    State& state = At(name);
    state.lines = lines;
    state.text = JoinLines(lines);
}

// The text of a control with lines is joined when asked for.
void ControlModel::AddLine(std::string_view name, const std::string& line)
{
    // Joining here would copy the whole text for each line added, which a long log would pay for
    // again and again.
    At(name).lines.push_back(line);
}

bool ControlModel::Checked(std::string_view name) const
{
    return At(name).checked;
}

void ControlModel::SetChecked(std::string_view name, bool checked)
{
    State& state = At(name);
    state.checked = checked;
    // Radio buttons of one group exclude each other.
    if (checked && state.isRadioButton)
        for (auto& [other, otherState] : states_)
            if (other != name && otherState.isRadioButton && otherState.parent == state.parent)
                otherState.checked = false;
}

int ControlModel::ItemIndex(std::string_view name) const
{
    return At(name).index;
}

void ControlModel::SetItemIndex(std::string_view name, int index)
{
    At(name).index = index;
}

std::string ControlModel::Cell(std::string_view grid, int row) const
{
    // A row outside 0 to 7 throws std::out_of_range; a negative one turns into a huge index and is
    // caught the same way.
    return At(grid).cells.at(static_cast<std::size_t>(row));
}

void ControlModel::SetCell(std::string_view grid, int row, const std::string& text)
{
    At(grid).cells.at(static_cast<std::size_t>(row)) = text;
}

// As a widget: enabled only while its page, its groups and the window are too.
bool ControlModel::Enabled(std::string_view name) const
{
    // Climbs from the control through its parents and stops at the first disabled one. A control
    // with an empty parent sits in the window itself, whose own state, under "fK5T04", is asked
    // last. A parent missing from the table would throw in At.
    for (const State* state = &At(name);; state = &At(state->parent)) {
        if (!state->enabled)
            return false;
        if (state->parent.empty())
            return At("fK5T04").enabled;
    }
}

void ControlModel::SetEnabled(std::string_view name, bool enabled)
{
    At(name).enabled = enabled;
}

bool ControlModel::Visible(std::string_view name) const
{
    return At(name).visible;
}

void ControlModel::SetVisible(std::string_view name, bool visible)
{
    At(name).visible = visible;
}

std::string ControlModel::AskSaveFileName(const std::string&)
{
    // An empty queue plays a user who cancels: the caller gets an empty name.
    if (saveNames.empty())
        return {};
    std::string name = saveNames.front();
    saveNames.pop_front();
    return name;
}

std::string ControlModel::AskOpenFileName(const std::string& filter, const std::string&)
{
    // The filter is noted before the queue is looked at, so a cancelled question leaves its trace
    // too.
    openFilters.push_back(filter);
    if (openNames.empty())
        return {};
    std::string name = openNames.front();
    openNames.pop_front();
    return name;
}

void ControlModel::ShowSeries(const Series& series, bool rebuilt)
{
    shownSeries = series;
    if (rebuilt)
        ++seriesRebuilds;
}

void ControlModel::ZoomChart(const ChartRange& range)
{
    zoom = range;
}

} // namespace client

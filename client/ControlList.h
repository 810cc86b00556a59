#pragma once
// Every control of the service tool's window, in one table: its name, kind, the page or group
// it sits in, its caption or label, its text and items at design time. The Qt form builds its
// widgets from it and the control model of the tests its states, so both know the same names.
#include <span>
#include <string_view>

namespace client {

enum class ControlKind {
    Page,        // a page of PageControl1
    Group,       // a group box
    Edit,        // one-line edit, with its label
    Memo,        // multi-line text
    Label,       // a text
    Button,
    CheckBox,
    RadioButton,
    RadioGroup,  // a group of exclusive items with an item index
    ComboBox,
    ListBox,
    Grid,        // a header grid of 8 rows
    Chart,
};

struct ControlSpec {
    std::string_view name;
    ControlKind kind;
    std::string_view parent;  // the page or group; empty for the window itself
    std::string_view caption; // caption, label or title
    std::string_view text = {};  // design text; memos: lines separated by '\n'
    std::string_view items = {}; // combos, radio groups: items separated by '|'
    int index = -1;              // item index at design time
    bool checked = false;
};

std::span<const ControlSpec> ControlList();

// The control named `name`; nullptr when the window has none.
const ControlSpec* FindControl(std::string_view name);

} // namespace client

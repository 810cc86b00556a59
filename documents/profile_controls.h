#pragma once
// Control-state items of profiles: a window that is a profile client writes the state of the
// controls it names as child items of its client item and restores them from there.
//
// Each named control becomes one element "Item" (preceded by "\n\t\t") whose "Type" says its
// kind: "Edit" (Name, Text), "CheckBox" / "RadioButton" (Name, Checked), "Chart" (Name,
// SeriesNumber, then one "ChartSeries" item per line series: Name, Color, Style, Width),
// "TreeView" (Name, SelectedItemAbsoluteIndex; -1 when nothing is selected) and "ComboBox"
// (Name, SelectedItemIndex; -1 when nothing is selected).
//
// The controls are reached through IProfileControlOwner, so the rules here know no widgets;
// QtProfileControls.h adapts a Qt window. Loading reads and checks every value of every listed
// control first and sets the controls only when all are good: a failed load changes nothing.
// Values are set through the controls' ordinary setters, so their change handlers run.
#include "components/core/ChartView.h"
#include "components/core/XmlDocument.h"

#include <memory>
#include <string>
#include <string_view>
#include <vector>

enum class ProfileControlKind { Edit, CheckBox, RadioButton, Chart, TreeView, ComboBox, Other };

// One control of a window. Only the operations of its kind are called.
class IProfileControl {
public:
    virtual ~IProfileControl() = default;
    virtual ProfileControlKind Kind() const = 0;
    virtual std::string Name() const = 0;

    // Edit.
    virtual std::string Text() const { return {}; }
    virtual void SetText(const std::string&) {}
    // Check box, radio button.
    virtual bool Checked() const { return false; }
    virtual void SetChecked(bool) {}
    // Chart: the number of all series, and its line series in order (name, pen). The file
    // keeps a pen's colour as a signed decimal (negative: a system colour).
    virtual int SeriesCount() const { return 0; }
    virtual std::vector<std::string> LineSeriesNames() const { return {}; }
    virtual components::TracePen GetSeriesPen(int lineSeries) const { return {}; }
    virtual void SetSeriesPen(int lineSeries, const components::TracePen&) {}
    // Tree view (absolute index in display order) and combo box: -1 is no selection.
    virtual int SelectedIndex() const { return -1; }
    virtual int IndexCount() const { return 0; }
    virtual void SetSelectedIndex(int) {}
};

// The owner of a window's controls.
class IProfileControlOwner {
public:
    virtual ~IProfileControlOwner() = default;
    // The control of that exact name, or nullptr.
    virtual std::unique_ptr<IProfileControl> FindControl(std::string_view name) = 0;
};

namespace ns_profile {
extern const std::string ControlNotFound;    // 36 spaces inside
extern const std::string SaveKindUnknown;    // 30 spaces inside
extern const std::string LoadKindUnknown;    // 30 spaces inside
extern const std::string BadTreeIndex;       // 31 spaces inside, the name follows
extern const std::string BadComboIndex;      // 31 spaces inside, the name follows
} // namespace ns_profile

// Writes one item per name, in list order. A name without a control throws
// std::invalid_argument (items written before stay).
void save_controls_to_profile(IProfileControlOwner& owner, const std::vector<std::string>& names,
                              xmlNode* clientItem);
// Restores every listed control that has an item; names without a control, and controls
// without an item, are skipped. Any bad value throws before any control is set.
void load_controls_from_profile(IProfileControlOwner& owner,
                                const std::vector<std::string>& names, xmlNode* clientItem);

void save_control_item(xmlNode* parent, const IProfileControl& control);
void load_control_item(xmlNode* parent, IProfileControl& control);

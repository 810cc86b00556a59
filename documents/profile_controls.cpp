/*
 * Turns the state of controls into child items of a client item and back. Saving writes each item
 * at once, with attributes chosen by the control's kind. Loading has two stages:
 * PrepareControlItem reads and checks a value and returns a Setter that will apply it, and
 * load_controls_from_profile runs the setters once all listed controls are prepared. Loading takes
 * the kind from the control and does not look at "Type", so the attribute names used by
 * save_control_item and by PrepareControlItem have to stay the same for each kind.
 */
#include "documents/profile_controls.h"

#include "documents/profile.h"
#include "components/core/XmlHelpers.h"

#include <functional>
#include <stdexcept>

namespace ns_profile {

const std::string ControlNotFound = "Элемент управления используемый в процессе"
                                    + std::string(36, ' ') + "сохранения профиля не найден.";
const std::string SaveKindUnknown = "Тип элемента управления не принадлежит множеству типов,"
                                    + std::string(30, ' ')
                                    + "используемых в процессе сохранении профиля";
const std::string LoadKindUnknown = "Тип элемента управления не принадлежит множеству типов,"
                                    + std::string(30, ' ')
                                    + "используемых в процессе загрузке профиля";
const std::string BadTreeIndex = "Системная ошибка не допустимый индекс для" + std::string(31, ' ')
                                 + "объекта TTreeView с именем ";
const std::string BadComboIndex = "Системная ошибка не допустимый индекс для" + std::string(31, ' ')
                                  + "объекта TComboBox с именем ";

} // namespace ns_profile

namespace {

using Setter = std::function<void()>;

void SaveChartItem(xmlNode* parent, const IProfileControl& chart)
{
    // The format holds one code per attribute value, in order, so an attribute is added or removed
    // together with its code. SeriesNumber counts all series, while the child items cover the line
    // series alone: a chart with 3 series, 2 of them lines, writes 3 and two items.
    xmlNode* item = add_element_with_attrib_ex(2, parent, "%s%s%i", "Item", "Type", "Chart", "Name",
                                               chart.Name(), "SeriesNumber", chart.SeriesCount());
    const std::vector<std::string> series = chart.LineSeriesNames();
    for (size_t i = 0; i < series.size(); ++i) {
        // The index counts line series only, in the order of LineSeriesNames; it is not a position
        // among all the chart's series.
        const components::TracePen pen = chart.GetSeriesPen(static_cast<int>(i));
        // The cast to 32 bits gives colours with the top bit set their negative form: 0x80000005
        // is written as -2147483643.
        add_element_with_attrib(3, item, "%s%s%i%i%i", "Item", "Type", "ChartSeries", "Name",
                                series[i], "Color", static_cast<std::int32_t>(pen.color), "Style",
                                pen.style, "Width", pen.width);
    }
    // The closing break puts the chart's end tag on its own line after the series items; without
    // series there is nothing to close off.
    if (!series.empty())
        append_text(item, "\n\t\t");
}

// A selection index read from the item and checked against the control: -1 (none) or a
// position that exists.
int CheckedIndex(xmlNode* item, const char* attribute, const IProfileControl& control,
                 const std::string& error)
{
    const int index = read_node_int(item, std::string("@") + attribute);
    // With 3 entries -1 to 2 pass and 3 throws; an empty control accepts only -1. The check
    // belongs here because the setter applies the index later without another test.
    if (index < -1 || index >= control.IndexCount())
        throw std::out_of_range(error + control.Name());
    return index;
}

Setter ChartSetter(xmlNode* item, IProfileControl& chart)
{
    std::vector<std::pair<int, components::TracePen>> pens;
    // Goes through the series the chart has now and matches them by name, so a changed order does
    // no harm. A saved series the chart lacks is ignored, and a chart series without an item keeps
    // its pen.
    const std::vector<std::string> series = chart.LineSeriesNames();
    for (size_t i = 0; i < series.size(); ++i) {
        xmlNode* seriesItem = find_named_item(item, series[i]);
        if (!seriesItem)
            continue;
        components::TracePen pen;
        pen.color = static_cast<components::TColor>(read_node_int(seriesItem, "@Color"));
        pen.style = read_node_int(seriesItem, "@Style");
        pen.width = read_node_int(seriesItem, "@Width");
        pens.emplace_back(static_cast<int>(i), pen);
    }
    // `pens` is captured by copy because the local is gone when the setter runs; the chart is
    // captured by reference and must still exist then.
    return [&chart, pens] {
        for (const auto& [index, pen] : pens)
            chart.SetSeriesPen(index, pen);
    };
}

// Reads and checks the control's value; the returned call sets it. Nothing to set when the
// parent has no item for the control.
Setter PrepareControlItem(xmlNode* parent, IProfileControl& control)
{
    xmlNode* item = find_named_item(parent, control.Name());
    // The empty function tests as false, which is how callers recognise that there is nothing to
    // set.
    if (!item)
        return {};
    switch (control.Kind()) {
    case ProfileControlKind::Edit: {
        // Read now and kept in the setter, so a failure to read shows up before any control is
        // changed.
        std::string text = read_node_string(item, "@Text");
        return [&control, text] { control.SetText(text); };
    }
    case ProfileControlKind::CheckBox:
    case ProfileControlKind::RadioButton: {
        const bool checked = read_node_bool(item, "@Checked");
        return [&control, checked] { control.SetChecked(checked); };
    }
    case ProfileControlKind::Chart:
        return ChartSetter(item, control);
    case ProfileControlKind::TreeView:
    case ProfileControlKind::ComboBox: {
        // Both kinds share the check and the setter; they differ in the attribute that holds the
        // index and in the error text.
        const bool tree = control.Kind() == ProfileControlKind::TreeView;
        const int index = tree ? CheckedIndex(item, "SelectedItemAbsoluteIndex", control,
                                              ns_profile::BadTreeIndex)
                               : CheckedIndex(item, "SelectedItemIndex", control,
                                              ns_profile::BadComboIndex);
        return [&control, index] { control.SetSelectedIndex(index); };
    }
    case ProfileControlKind::Other:
        break;
    }
    // Reached for Other, and only when the parent has an item of that name; without one the
    // function has already returned.
    throw std::out_of_range(ns_profile::LoadKindUnknown);
}

} // namespace

void save_control_item(xmlNode* parent, const IProfileControl& control)
{
    const std::string name = control.Name();
    switch (control.Kind()) {
    case ProfileControlKind::Edit:
        add_element_with_attrib(2, parent, "%s%s%s", "Item", "Type", "Edit", "Name", name, "Text",
                                control.Text());
        return;
    case ProfileControlKind::CheckBox:
    case ProfileControlKind::RadioButton:
        add_element_with_attrib(2, parent, "%s%s%b", "Item", "Type",
                                control.Kind() == ProfileControlKind::CheckBox ? "CheckBox"
                                                                               : "RadioButton",
                                "Name", name, "Checked", control.Checked());
        return;
    case ProfileControlKind::Chart:
        SaveChartItem(parent, control);
        return;
    case ProfileControlKind::TreeView:
        add_element_with_attrib(2, parent, "%s%s%i", "Item", "Type", "TreeView", "Name", name,
                                "SelectedItemAbsoluteIndex", control.SelectedIndex());
        return;
    case ProfileControlKind::ComboBox:
        add_element_with_attrib(2, parent, "%s%s%i", "Item", "Type", "ComboBox", "Name", name,
                                "SelectedItemIndex", control.SelectedIndex());
        return;
    case ProfileControlKind::Other:
        break;
    }
    // Reached for Other, with nothing written for this control.
    throw std::out_of_range(ns_profile::SaveKindUnknown);
}

void load_control_item(xmlNode* parent, IProfileControl& control)
{
    // With a single control there is nothing to wait for, so the value is applied as soon as it
    // has passed the checks.
    if (Setter set = PrepareControlItem(parent, control))
        set();
}

void save_controls_to_profile(IProfileControlOwner& owner, const std::vector<std::string>& names,
                              xmlNode* clientItem)
{
    for (const std::string& name : names) {
        // The control object is needed only while its item is written and is released at the end
        // of each turn.
        std::unique_ptr<IProfileControl> control = owner.FindControl(name);
        if (!control)
            throw std::invalid_argument(ns_profile::ControlNotFound);
        save_control_item(clientItem, *control);
    }
}

void load_controls_from_profile(IProfileControlOwner& owner,
                                const std::vector<std::string>& names, xmlNode* clientItem)
{
    // Keeps the controls alive until the setters have run, since these refer to them. Moving a
    // unique_ptr into the vector does not move the control itself, so a reference captured before
    // the move stays valid.
    std::vector<std::unique_ptr<IProfileControl>> controls;
    std::vector<Setter> setters;
    for (const std::string& name : names) {
        std::unique_ptr<IProfileControl> control = owner.FindControl(name);
        // A missing control is skipped here, whereas saving throws for it: a list may name
        // controls this window does not have when it loads.
        if (!control)
            continue;
        if (Setter set = PrepareControlItem(clientItem, *control)) {
            setters.push_back(std::move(set));
            controls.push_back(std::move(control));
        }
    }
    // No control has been changed up to this point. The setters run in the order of `names`, so a
    // control listed later gets its saved value even if the change handler of an earlier one has
    // altered it.
    for (const Setter& set : setters)
        set();
}

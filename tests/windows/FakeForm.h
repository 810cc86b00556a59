/*
 * Lets the window logic run without widgets: FakeView hands a window references into a
 * FakeFormParts, and the test keeps that struct to set inputs and read results. What the window
 * writes through the interfaces lands in public fields, and what it binds is stored as handlers
 * for the test to run. Edits are kept as text and parsed when a number is asked for. The profile
 * classes are a second view of the same controls, so a change made through either is seen by both.
 * The parts must outlive the view, which holds them by reference.
 */
#pragma once
// Plain stand-ins for the form's controls and chart, for the window logic's headless tests:
// traces as vectors, combos and controls in maps, every repaint and marker update counted.
#include "support/FakeTrace.h"
#include "windows/ChartView.h"
#include "windows/FormControls.h"

#include <algorithm>
#include <cmath>
#include <functional>
#include <map>
#include <memory>
#include <stdexcept>
#include <string>
#include <utility>
#include <vector>

namespace windows_test {

using test_support::FakeTrace;

// Draws nothing: setters store their values per axis or count calls, and getters give them back,
// with a default for an axis not yet set.
class FakeChart : public windows::IChartPanel {
public:
    explicit FakeChart(int count = 21)
    {
        for (int i = 0; i < count; ++i) {
            // The colours differ by index, from 0x100 for the first series to 0x1500 for the
            // twenty-first, so a test can tell whose colour was used.
            series.push_back(std::make_unique<FakeTrace>(Title(i), std::vector<double>{}, std::vector<double>{},
                                                         0x100 * (i + 1)));
            // The right channel and its two holds, by their titles below, go to the right axis;
            // the other series keep the trace's own default.
            if (i == 1 || i == 4 || i == 5)
                series.back()->axis = components::VertAxis::Right;
        }
    }
    int SeriesCount() const override { return static_cast<int>(series.size()); }
    // at() throws for an index out of range, so a wrong series number fails the test instead of
    // reading past the end.
    windows::ITrace& Series(int index) override { return *series.at(index); }
    FakeTrace& Trace(int index) { return *series.at(index); }
    void SetAxisTitle(windows::Axis axis, const std::string& text) override { titles[axis] = text; }
    void SetAxisTitleColor(windows::Axis axis, components::TColor color) override { titleColors[axis] = color; }
    // An axis without a range reads as 0..0. The count comes first because at() would throw for
    // it.
    double AxisMin(windows::Axis axis) const override { return ranges.count(axis) ? ranges.at(axis).first : 0; }
    double AxisMax(windows::Axis axis) const override { return ranges.count(axis) ? ranges.at(axis).second : 0; }
    void SetAxisRange(windows::Axis axis, double min, double max) override { ranges[axis] = {min, max}; }
    void Repaint() override { ++repaints; }
    void UpdateMarkers() override { ++markerUpdates; }
    void EnableMarkers(int min, int max) override { markerRange = {min, max}; }
    // Reads no file: the name is kept for the test, and the result is whatever the test put in
    // presetResult.
    int SetLinkMarkPresetFileName(const std::string& fileName) override
    {
        presetFile = fileName;
        return presetResult;
    }
    void SetLabelState(int tag, bool show) override { labels[tag] = show; }
    // An axis whose limit was not set has a limit of 1.
    double AxisLimit(windows::Axis axis) const override { return limits.count(axis) ? limits.at(axis) : 1; }
    void SetAxisLimit(windows::Axis axis, double limit) override { limits[axis] = limit; }
    void SetAxisVisible(windows::Axis axis, bool visible) override { axisVisible[axis] = visible; }
    void SetGridVisible(windows::Axis axis, bool visible) override { gridVisible[axis] = visible; }
    void SetDivisions(int d) override { divisions = d; }
    void SetRefLevel(windows::Axis axis, double scale, double level, int position) override
    {
        refLevels[axis] = {scale, level, position};
    }

    // The form's titles: channels, holds and the nine memories; the work series untitled.
    static std::string Title(int index)
    {
        static const char* const titled[] = {"Левый", "Правый", "НакоплМаксЛев", "НакоплМинЛев", "НакоплМаксПрав",
                                             "НакоплМинПрав"};
        if (index < 6)
            return titled[index];
        // Index 6 gives "Память1" and index 14 "Память9"; from 15 on the title is empty.
        return index < 15 ? "Память" + std::to_string(index - 5) : std::string();
    }

    std::vector<std::unique_ptr<FakeTrace>> series;
    std::map<windows::Axis, std::string> titles;
    std::map<windows::Axis, components::TColor> titleColors;
    std::map<windows::Axis, std::pair<double, double>> ranges;
    int repaints = 0;
    int markerUpdates = 0;
    std::pair<int, int> markerRange{0, 0};
    std::string presetFile;
    int presetResult = 0;
    std::map<int, bool> labels;
    std::map<windows::Axis, double> limits;
    std::map<windows::Axis, bool> axisVisible, gridVisible;
    int divisions = 0;
    struct Ref {
        double scale, level;
        int position;
    };
    std::map<windows::Axis, Ref> refLevels;
};

// Keeps the position as written, even beyond the maximum, so a test sees exactly what the window
// set.
class FakeProgressBar : public windows::IProgressBar {
public:
    int Maximum() const override { return maximum; }
    void SetMaximum(int m) override { maximum = m; }
    int Position() const override { return position; }
    void SetPosition(int p) override { position = p; }
    int maximum = 100;
    int position = 0;
};

// Holds either a selected item or typed text: selecting clears the text, and typing sets the index
// to -1.
class FakeCombo : public windows::IComboBox {
public:
    std::vector<std::string> Items() const override { return items; }
    // A new list drops both the selection and the typed text, so the caller has to select an item
    // afterwards or the combo reads as empty.
    void SetItems(const std::vector<std::string>& list) override { items = list, index = -1, typed.clear(); }
    int CurrentIndex() const override { return index; }
    void SetCurrentIndex(int i) override
    {
        // An index outside the list is ignored and the earlier choice stays, so -1 does not clear
        // the selection.
        if (i >= 0 && i < static_cast<int>(items.size()))
            index = i, typed.clear();
    }
    std::string CurrentText() const override
    {
        if (!typed.empty())
            return typed;
        // Without a selection the text is empty; the check keeps -1 from being used as an index.
        return index >= 0 ? items[index] : std::string();
    }
    void SetEnabled(bool e) override { enabled = e; }
    // Text typed by the user, not among the items.
    void Type(std::string text) { typed = std::move(text), index = -1; }

    std::vector<std::string> items;
    int index = -1;
    std::string typed;
    bool enabled = true;
};

} // namespace windows_test

#include "documents/profile_controls.h"
#include "windows/ChartFormLayout.h"
#include "windows/WindowInterfaces.h"

#include <cstdlib>
#include <iomanip>
#include <sstream>

namespace windows_test {

// Controls by name: edits keep texts (spin edits limited and read as numbers), boxes their
// state; check boxes run their handler on a change, as the form's binding does.
class FakeControls : public windows::IFormControls {
public:
    FakeControls()
    {
        for (const auto& spin : windows::SpinEdits()) {
            // The limits go in before the value, because SetValue clamps against them.
            limits[spin.name] = {spin.min, spin.max};
            SetValue(spin.name, spin.value);
        }
        // Turns the page layout round, from pages with their groups to a group's page, which is
        // what PageControls searches.
        for (const auto& page : windows::Pages())
            for (const char* group : page.groups)
                pageOf[group] = page.caption;
        for (const char* units : {"cmbLeftUnits", "cmbRightUnits"}) { // as the form starts
            combos[units].SetItems({"дБ", "раз"});
            // SetItems leaves nothing selected, so the first unit has to be chosen after it.
            combos[units].SetCurrentIndex(0);
        }
    }
    // The whole text must be a number: "5x" and an empty text both give 0. That cannot be told
    // from a typed 0, so code that has to reject bad input must look at the text.
    double Value(const std::string& name) const override
    {
        const std::string t = Text(name);
        char* end = nullptr;
        const double v = std::strtod(t.c_str(), &end);
        return end && *end == '\0' && !t.empty() ? v : 0.0;
    }
    void SetValue(const std::string& name, double v) override
    {
        auto it = limits.find(name);
        // Equal ends mean that the control has no limits: with {0, 0} a value of 500 is stored as
        // it is, while with {0, 100} it becomes 100.
        if (it != limits.end() && it->second.first != it->second.second)
            v = std::clamp(v, it->second.first, it->second.second);
        std::ostringstream out;
        // 15 significant digits hide binary rounding, so 0.1 + 0.2 is stored as "0.3"; reading it
        // back gives the number nearest to that text.
        out << std::setprecision(15) << v;
        texts[name] = out.str();
    }
    void SetRange(const std::string& name, double min, double max) override
    {
        limits[name] = {min, max};
        // Writing the value back fits it into the new range: 50 becomes 20 when the range turns to
        // 0..20. An unreadable text is read as 0 and so is replaced by a number too.
        SetValue(name, Value(name));
    }
    void SetDigits(const std::string& name, int d) override { digits[name] = d; }
    std::string Text(const std::string& name) const override
    {
        // A name known as a combo gives the combo's text, ahead of anything stored for it in
        // texts.
        if (combos.count(name))
            return combos.at(name).CurrentText();
        return texts.count(name) ? texts.at(name) : std::string();
    }
    // Stores the text without clamping or parsing, which is how a test enters something
    // unreadable.
    void SetText(const std::string& name, const std::string& text) override { texts[name] = text; }
    bool Checked(const std::string& name) const override { return checked.count(name) && checked.at(name); }
    void SetChecked(const std::string& name, bool on) override
    {
        const bool changed = Checked(name) != on;
        // The state is stored before the handler runs, so the handler reads the new value. Setting
        // the same value again runs nothing, so a handler that repeats it does not loop.
        checked[name] = on;
        if (changed && handlers.count(name))
            handlers[name]();
    }
    // A control that nobody has set counts as enabled, whereas an unset check box counts as
    // unchecked.
    bool Enabled(const std::string& name) const override { return !enabled.count(name) || enabled.at(name); }
    void SetEnabled(const std::string& name, bool on) override { enabled[name] = on; }
    void SetVisible(const std::string& name, bool on) override { visible[name] = on; }
    // Creates an empty combo on first use. The reference stays good when others are added, since a
    // map does not move its elements.
    windows::IComboBox& Combo(const std::string& name) override { return combos[name]; }
    std::vector<std::string> PageCaptions() const override
    {
        std::vector<std::string> captions;
        for (const auto& page : windows::Pages())
            captions.push_back(page.caption);
        return captions;
    }
    std::vector<std::string> PageControls(const std::string& caption) const override
    {
        std::vector<std::string> names;
        // The names come in the map's alphabetical order, not in the order of the layout.
        for (const auto& [name, page] : pageOf)
            if (page == caption)
                names.push_back(name);
        return names;
    }
    void SetPageEnabled(const std::string& caption, bool on) override { pageEnabled[caption] = on; }
    void ShowPage(const std::string& caption) override { shownPage = caption; }

    // Checks one radio button of a group, clearing the others.
    void CheckRadio(const std::vector<std::string>& group, const std::string& name)
    {
        // Writes the states directly and so runs no handler; a test calls the mode's handler
        // itself afterwards. A name outside the group leaves the whole group cleared.
        for (const auto& other : group)
            checked[other] = other == name;
    }

    std::map<std::string, std::string> texts;
    std::map<std::string, bool> checked, enabled, visible, pageEnabled;
    std::string shownPage; // the page last brought to the front
    std::map<std::string, FakeCombo> combos;
    std::map<std::string, std::pair<double, double>> limits;
    std::map<std::string, int> digits;
    std::map<std::string, std::string> pageOf;
    std::map<std::string, std::function<void()>> handlers;
};

// The profile view of the fake controls: a control's kind follows its name's prefix.
class FakeProfileControl : public IProfileControl {
public:
    // Stores a reference to the controls and no state of its own, so two views of one name agree.
    FakeProfileControl(FakeControls& controls, std::string name, ProfileControlKind kind)
        : controls(controls), name(std::move(name)), kind(kind)
    {
    }
    ProfileControlKind Kind() const override { return kind; }
    std::string Name() const override { return name; }
    std::string Text() const override { return controls.Text(name); }
    void SetText(const std::string& text) override { controls.SetText(name, text); }
    bool Checked() const override { return controls.Checked(name); }
    void SetChecked(bool on) override { controls.SetChecked(name, on); }
    // The same number as FakeChart's default count of series.
    int SeriesCount() const override { return 21; }
    std::vector<std::string> LineSeriesNames() const override { return {}; }
    int SelectedIndex() const override { return controls.combos[name].CurrentIndex(); }
    int IndexCount() const override { return static_cast<int>(controls.combos[name].items.size()); }
    void SetSelectedIndex(int index) override { controls.combos[name].SetCurrentIndex(index); }

private:
    FakeControls& controls;
    std::string name;
    ProfileControlKind kind;
};

// Makes a new view at each search and hands it to the caller. The result is not null even for an
// unknown name, which gets the kind Other.
class FakeProfileOwner : public IProfileControlOwner {
public:
    explicit FakeProfileOwner(FakeControls& controls) : controls(controls) {}
    std::unique_ptr<IProfileControl> FindControl(std::string_view name) override
    {
        const std::string n(name);
        // rfind from position 0 can match only at the very start, so "lb_edtMinR" is not taken for
        // an edit although it contains "edt".
        const auto starts = [&](const char* prefix) { return n.rfind(prefix, 0) == 0; };
        ProfileControlKind kind = ProfileControlKind::Other;
        if (starts("edt") || starts("mse_"))
            kind = ProfileControlKind::Edit;
        else if (starts("chb"))
            kind = ProfileControlKind::CheckBox;
        else if (starts("rb") || starts("RadioButton"))
            kind = ProfileControlKind::RadioButton;
        else if (starts("cmb"))
            kind = ProfileControlKind::ComboBox;
        else if (n == "Chart")
            kind = ProfileControlKind::Chart;
        return std::make_unique<FakeProfileControl>(controls, n, kind);
    }

private:
    FakeControls& controls;
};

class FakeSyncWait : public windows::ISyncWaitDialog {
public:
    // Counts the calls, including those made while the dialog is already visible.
    void Show() override { visible = true, ++shows; }
    void Hide() override { visible = false; }
    bool IsVisible() const override { return visible; }
    void SetText(const std::string& t) override { text = t; }
    std::string Text() const override { return text; }
    void SetCancelHandler(windows::Handler h) override { cancel = std::move(h); }
    // Starts as shown, so IsVisible gives true until Hide is called.
    bool visible = true;
    int shows = 0;
    std::string text = "Ожидание сигнала синхронизации";
    windows::Handler cancel;
};

// Markers kept as a flag, a file text and a profile element, every report counted.
class FakeMarkers : public windows::IWindowMarkers {
public:
    // Writes no file; the path is recorded and the test decides the result.
    int SaveToFile(const std::string& path) override
    {
        saved.push_back(path);
        return saveResult;
    }
    int LoadFromFile(const std::string& path) override
    {
        // Recorded before the throw, so a failed attempt is seen as well. With loadThrows set,
        // loadResult plays no part.
        loaded.push_back(path);
        if (loadThrows)
            throw std::runtime_error("Ошибка загрузки XML");
        return loadResult;
    }
    bool Activated() const override { return activated; }
    void SetActivated(bool on) override { activated = on; }
    void ShowReport() override { ++reports; }
    void WriteToXml(xmlNode* item) override
    {
        // at(0) on an empty vector throws std::out_of_range, and does so before the child is
        // added, so the item is left unchanged.
        if (writeFault)
            (void)std::vector<int>{}.at(0); // a fault of the program, as an index past the end
        xmlNewChild(item, nullptr, BAD_CAST "markerList", BAD_CAST marks.c_str());
    }
    void ReadFromXml(xmlNode* item) override
    {
        // Looks at direct children alone and skips text nodes. If several elements match, the last
        // one wins; if none does, marks keeps its earlier value.
        for (xmlNode* child = item->children; child; child = child->next)
            if (child->type == XML_ELEMENT_NODE && std::string(reinterpret_cast<const char*>(child->name)) == "markerList") {
                // libxml2 returns an allocated copy, which is freed once the string has taken its
                // own.
                xmlChar* text = xmlNodeGetContent(child);
                marks = reinterpret_cast<const char*>(text);
                xmlFree(text);
            }
    }

    std::vector<std::string> saved, loaded;
    int saveResult = 0, loadResult = 0;
    bool loadThrows = false;
    bool writeFault = false;
    bool activated = true;
    int reports = 0;
    std::string marks = "M1";
};

class FakeParamsDialog : public windows::IParamsDialog {
public:
    bool IsVisible() const override { return visible; }
    // Hiding goes through Attach, so the attached window is told to detach, and the call is
    // counted in attaches as well.
    void SetVisible(bool on) override
    {
        visible = on;
        if (!on)
            Attach(nullptr); // hiding detaches, as the dialog does
    }
    IParamsControlWindow* Attached() const override { return window; }
    void Attach(IParamsControlWindow* w) override
    {
        // The earlier window is told before the new one is stored, so at most one window is
        // attached at a time. Attaching the same window again also detaches it first.
        if (window)
            window->DetachParamsDialog();
        window = w;
        ++attaches;
    }
    bool visible = false;
    IParamsControlWindow* window = nullptr;
    int attaches = 0;
};

// The form's side of the window commands: beeps counted, the hot-profile menu as its load
// function, the editor and the trace selector as functions the test sets.
struct FakeCommands : windows::IWindowCommandsView {
    void Beep() override { ++beeps; }
    windows::IWindowMarkers& Markers() override { return markers; }
    // With a shared dialog set, windows that use different FakeCommands get the same one, so
    // attaching one window detaches the other.
    windows::IParamsDialog* ParamsDialog() override { return sharedDialog ? sharedDialog : &paramsDialog; }
    void BuildHotProfilesMenu(const THotProfilesList& list, std::function<void(int)> load) override
    {
        // Cleared first, so a rebuilt menu replaces the old entries. A test chooses an entry by
        // calling the stored loadHot with its number.
        hotMenu.clear();
        for (const auto& item : list.items)
            hotMenu.push_back(item.Name);
        loadHot = std::move(load);
    }
    void EditHotProfiles(THotProfilesList& list) override
    {
        // The list is changed in place by the test's function; with none set it stays as it was.
        if (editHot)
            editHot(list);
    }
    std::optional<std::pair<int, int>> ChooseS2PTraces(const std::vector<std::string>& titles) override
    {
        // Keeps the offered titles for the test and answers with chosen, which is empty unless the
        // test fills it and then means that no pair was picked.
        choices = titles;
        return chosen;
    }

    int beeps = 0;
    FakeMarkers markers;
    FakeParamsDialog paramsDialog;
    FakeParamsDialog* sharedDialog = nullptr; // one dialog for several windows

    std::vector<std::string> hotMenu;
    std::function<void(int)> loadHot;
    std::function<void(THotProfilesList&)> editHot;
    std::vector<std::string> choices;
    std::optional<std::pair<int, int>> chosen;
};

// The parts of a form a test keeps hold of after the window took the view over.
struct FakeFormParts {
    FakeControls controls;
    FakeChart chart;
    FakeProgressBar calibBar, powerCalibBar;
    FakeSyncWait syncWait;
    std::map<std::string, windows::Handler> clicks;
    windows::Handler close;
    std::string caption;
    bool activeChild = true;
    windows::ChartWindow* window = nullptr;
    // Declared after controls because it binds to that member. The struct should stay where it was
    // made: in a copied or moved one this reference would still point at the old controls.
    FakeProfileOwner profileOwner{controls};
    FakeCommands commands;

    // Runs a command as a click does: only when its control is enabled.
    bool Click(const std::string& name)
    {
        // The result tells the test whether the command ran: false for a disabled control or one
        // with no handler bound. The handler itself runs inside the call.
        if (!controls.Enabled(name) || !clicks.count(name))
            return false;
        clicks[name]();
        return true;
    }
};

// Has no state beyond the reference, so the window can own and destroy the view while the test
// goes on reading the parts.
class FakeView : public windows::IChartFormView {
public:
    explicit FakeView(FakeFormParts& parts) : parts(parts) {}
    windows::IFormControls& Controls() override { return parts.controls; }
    windows::IChartPanel& Chart() override { return parts.chart; }
    windows::IProgressBar& ProgressBar(const std::string& name) override
    {
        // Any name other than "pbCalibration" gives the power calibration bar.
        return name == "pbCalibration" ? static_cast<windows::IProgressBar&>(parts.calibBar) : parts.powerCalibBar;
    }
    // Binding the same name again replaces the earlier handler.
    void BindClick(const std::string& name, windows::Handler handler) override { parts.clicks[name] = std::move(handler); }
    void BindClose(windows::Handler handler) override { parts.close = std::move(handler); }
    void SetCaption(const std::string& caption) override { parts.caption = caption; }
    bool IsActiveChild() const override { return parts.activeChild; }
    // Gives the same dialog at each call; it belongs to the parts, not to the caller.
    windows::ISyncWaitDialog& CreateSyncWaitDialog() override { return parts.syncWait; }
    // Stores the window's address alone, so the pointer is good for as long as the window lives.
    void Bind(windows::ChartWindow& window) override { parts.window = &window; }
    IProfileControlOwner& ProfileControls() override { return parts.profileOwner; }
    windows::IWindowCommandsView& Commands() override { return parts.commands; }

private:
    FakeFormParts& parts;
};

} // namespace windows_test

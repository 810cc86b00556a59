#pragma once
// How the window logic reaches the form's controls: by their names (the names profiles use).
// The Qt form implements it over its widgets; tests over maps. A name the form does not have
// throws std::out_of_range. All calls on the GUI thread.
#include <string>
#include <vector>

namespace windows {

// A combo box: its items and its selection (the text may be typed and not among the items).
class IComboBox {
public:
    virtual ~IComboBox() = default;
    virtual std::vector<std::string> Items() const = 0;
    // Replaces the items; nothing is selected afterwards.
    virtual void SetItems(const std::vector<std::string>& items) = 0;
    virtual int CurrentIndex() const = 0;
    // An index outside the items changes nothing.
    virtual void SetCurrentIndex(int index) = 0;
    virtual std::string CurrentText() const = 0;
    virtual void SetEnabled(bool enabled) = 0;
};

class IFormControls {
public:
    virtual ~IFormControls() = default;
    // A spin edit's value: its text as a number, 0 when the text is none.
    virtual double Value(const std::string& name) const = 0;
    // Shows the value within the edit's limits, with its decimals; runs no handler.
    virtual void SetValue(const std::string& name, double value) = 0;
    // A spin edit's range (none while min == max); the value shown is held within it.
    virtual void SetRange(const std::string& name, double min, double max) = 0;
    // The decimals a spin edit shows.
    virtual void SetDigits(const std::string& name, int digits) = 0;
    // The text of an edit, a label, a check box's caption, a group box's title or a combo's current text.
    virtual std::string Text(const std::string& name) const = 0;
    virtual void SetText(const std::string& name, const std::string& text) = 0;
    virtual bool Checked(const std::string& name) const = 0;
    // A change runs the box's click handler, as the class library did.
    virtual void SetChecked(const std::string& name, bool checked) = 0;
    // The control's own flag (a control on a disabled page may still be enabled).
    virtual bool Enabled(const std::string& name) const = 0;
    virtual void SetEnabled(const std::string& name, bool enabled) = 0;
    virtual void SetVisible(const std::string& name, bool visible) = 0;
    virtual IComboBox& Combo(const std::string& name) = 0;

    // The pages of the parameter page control, by caption, and the names of the controls
    // that lie directly on a page.
    virtual std::vector<std::string> PageCaptions() const = 0;
    virtual std::vector<std::string> PageControls(const std::string& caption) const = 0;
    virtual void SetPageEnabled(const std::string& caption, bool enabled) = 0;
    // Brings the page to the front of the page control.
    virtual void ShowPage(const std::string& caption) = 0;
};

} // namespace windows

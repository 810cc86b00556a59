/*
 * Reaches the widgets and actions of a Qt form by name and turns them into plain strings, numbers
 * and flags for the window logic. Nearly every call goes through Find, or through Get, which adds
 * a check of the kind; the object found is then cast to the kinds that the operation supports.
 * Texts cross the border through S and Q. Tab pages are the exception: they are looked up by
 * caption in the tab widget given to the constructor. A wrong name, kind or caption ends in
 * std::out_of_range, so callers need no null checks.
 */
#include "windows/QtFormControls.h"
#include "windows/QtElidedCheckBox.h"

#include "components/qt/QtHelpers.h"
#include "components/qt/ZlvSpinEdit.h"

#include <QAbstractButton>
#include <QAction>
#include <QComboBox>
#include <QGroupBox>
#include <QLabel>
#include <QLineEdit>
#include <QProgressBar>
#include <QTabWidget>
#include <QToolBar>

#include <stdexcept>

namespace windows {

namespace {

using components::Q;

// The result is UTF-8, whatever the system's locale.
std::string S(const QString& text) { return text.toStdString(); }

} // namespace

// --- Combo, progress bar --------------------------------------------------------------------------

std::vector<std::string> QtComboBox::Items() const
{
    std::vector<std::string> items;
    for (int i = 0; i < combo.count(); ++i)
        items.push_back(S(combo.itemText(i)));
    return items;
}

void QtComboBox::SetItems(const std::vector<std::string>& items)
{
    // Keeps the combo box silent until the method returns: clearing, filling and deselecting would
    // otherwise each tell listeners of a choice the user never made.
    const QSignalBlocker blocker(&combo);
    combo.clear();
    for (const auto& item : items)
        combo.addItem(Q(item));
    // Qt selects the first item added to an empty combo box; this undoes it, so the caller must
    // choose an index afterwards.
    combo.setCurrentIndex(-1);
}

int QtComboBox::CurrentIndex() const { return combo.currentIndex(); }

void QtComboBox::SetCurrentIndex(int index)
{
    // An index outside the list, -1 included, leaves the selection alone, so this cannot clear it.
    // Unlike SetItems, a change here is signalled.
    if (index >= 0 && index < combo.count())
        combo.setCurrentIndex(index);
}

std::string QtComboBox::CurrentText() const { return S(combo.currentText()); }
void QtComboBox::SetEnabled(bool enabled) { combo.setEnabled(enabled); }

int QtProgressBar::Maximum() const { return bar.maximum(); }
void QtProgressBar::SetMaximum(int maximum) { bar.setMaximum(maximum); }
int QtProgressBar::Position() const { return bar.value(); }
// Qt ignores a position outside the bar's range, so the maximum has to be set first.
void QtProgressBar::SetPosition(int position) { bar.setValue(position); }

// --- Controls -------------------------------------------------------------------------------------

QtFormControls::QtFormControls(QWidget& form, QTabWidget& pages) : form(form), pages(pages) {}

QObject& QtFormControls::Find(const std::string& name) const
{
    // Searches all levels below the form, not the form itself. Names should be unique: of several
    // objects with the same name only one is returned.
    if (QObject* object = form.findChild<QObject*>(Q(name)))
        return *object;
    throw std::out_of_range("the form has no control " + name);
}

double QtFormControls::Value(const std::string& name) const
{
    QObject& object = Find(name);
    if (auto* spin = qobject_cast<components::TZlvSpinEdit*>(&object))
        return spin->GetValue();
    bool ok = false;
    // For anything but a spin edit the text is parsed with a decimal point, regardless of locale:
    // "12.5" gives 12.5, while "12,5" or an empty text gives 0. A control without text still
    // throws, from Text.
    const double value = Q(Text(name)).toDouble(&ok);
    return ok ? value : 0.0;
}

void QtFormControls::SetValue(const std::string& name, double value)
{
    Get<components::TZlvSpinEdit>(name).SetValue(value);
}

void QtFormControls::SetRange(const std::string& name, double min, double max)
{
    auto& spin = Get<components::TZlvSpinEdit>(name);
    spin.SetMinValue(min);
    spin.SetMaxValue(max);
    // Written back once both bounds are in place, so that the spin edit takes its present value
    // again under the new range.
    spin.SetValue(spin.GetValue());
}

void QtFormControls::SetDigits(const std::string& name, int digits)
{
    auto& spin = Get<components::TZlvSpinEdit>(name);
    spin.SetDigits(digits);
    spin.SetValue(spin.GetValue()); // shown again with the new decimals
}

std::string QtFormControls::Text(const std::string& name) const
{
    QObject& object = Find(name);
    if (auto* combo = qobject_cast<QComboBox*>(&object))
        return S(combo->currentText());
    if (auto* label = qobject_cast<QLabel*>(&object))
        return S(label->text());
    // Must come before the QAbstractButton test, which this check box would also pass, giving the
    // caption as cut for display. The class has no Q_OBJECT of its own, hence dynamic_cast.
    if (auto* elided = dynamic_cast<QtElidedCheckBox*>(&object))
        return S(elided->FullText());
    if (auto* button = qobject_cast<QAbstractButton*>(&object))
        return S(button->text());
    if (auto* edit = qobject_cast<QLineEdit*>(&object))
        return S(edit->text());
    if (auto* group = qobject_cast<QGroupBox*>(&object))
        return S(group->title());
    if (auto* action = qobject_cast<QAction*>(&object))
        return S(action->text());
    throw std::out_of_range("the control " + name + " has no text");
}

void QtFormControls::SetText(const std::string& name, const std::string& text)
{
    QObject& object = Find(name);
    if (auto* label = qobject_cast<QLabel*>(&object)) {
        label->setText(Q(text));
    } else if (auto* elided = dynamic_cast<QtElidedCheckBox*>(&object)) {
        elided->SetFullText(Q(text));
    } else if (auto* button = qobject_cast<QAbstractButton*>(&object)) {
        button->setText(Q(text));
        // Fits the button to its new caption; the elided check box above keeps its size and cuts
        // the text instead.
        button->adjustSize();
    } else if (auto* edit = qobject_cast<QLineEdit*>(&object)) {
        edit->setText(Q(text));
    } else if (auto* action = qobject_cast<QAction*>(&object)) {
        action->setText(Q(text));
    } else {
        // Combo boxes and group boxes end here too: Text reads them, but their text cannot be set
        // this way.
        throw std::out_of_range("the control " + name + " has no text");
    }
}

bool QtFormControls::Checked(const std::string& name) const { return Get<QAbstractButton>(name).isChecked(); }
void QtFormControls::SetChecked(const std::string& name, bool checked) { Get<QAbstractButton>(name).setChecked(checked); }

bool QtFormControls::Enabled(const std::string& name) const
{
    QObject& object = Find(name);
    if (auto* action = qobject_cast<QAction*>(&object))
        return action->isEnabled();
    // Reads the control's own setting: Qt sets this attribute on a widget disabled explicitly, not
    // on one that is grey only because its parent is. A control on a page disabled by
    // SetPageEnabled therefore still reports true.
    return !qobject_cast<QWidget*>(&object)->testAttribute(Qt::WA_ForceDisabled);
}

void QtFormControls::SetEnabled(const std::string& name, bool enabled)
{
    QObject& object = Find(name);
    if (auto* action = qobject_cast<QAction*>(&object))
        action->setEnabled(enabled);
    else
        qobject_cast<QWidget*>(&object)->setEnabled(enabled);
}

void QtFormControls::SetVisible(const std::string& name, bool visible)
{
    QObject& object = Find(name);
    if (auto* action = qobject_cast<QAction*>(&object)) {
        action->setVisible(visible);
        return;
    }
    auto* widget = qobject_cast<QWidget*>(&object);
    // A toolbar shows its widgets through their actions.
    if (auto* bar = qobject_cast<QToolBar*>(widget->parentWidget()))
        for (QAction* action : bar->actions())
            if (bar->widgetForAction(action) == widget) {
                action->setVisible(visible);
                return;
            }
    // Reached by widgets outside a toolbar, and by a toolbar's child that none of its actions
    // stands for.
    widget->setVisible(visible);
}

IComboBox& QtFormControls::Combo(const std::string& name)
{
    // The wrapper is made at the first request and reused. If Get throws, the entry stays empty
    // and the next call tries again.
    auto& combo = combos[name];
    if (!combo)
        combo = std::make_unique<QtComboBox>(Get<QComboBox>(name));
    return *combo;
}

std::vector<std::string> QtFormControls::PageCaptions() const
{
    std::vector<std::string> captions;
    for (int i = 0; i < pages.count(); ++i)
        captions.push_back(S(pages.tabText(i)));
    return captions;
}

QWidget* QtFormControls::Page(const std::string& caption) const
{
    // The caption must match exactly; of equal captions the leftmost tab wins.
    for (int i = 0; i < pages.count(); ++i)
        if (S(pages.tabText(i)) == caption)
            return pages.widget(i);
    throw std::out_of_range("the form has no page " + caption);
}

std::vector<std::string> QtFormControls::PageControls(const std::string& caption) const
{
    std::vector<std::string> names;
    // Only the page's immediate children count: a control inside a group box is not listed, though
    // Find reaches it by name.
    for (QWidget* child : Page(caption)->findChildren<QWidget*>(Qt::FindDirectChildrenOnly))
        if (!child->objectName().isEmpty())
            names.push_back(S(child->objectName()));
    return names;
}

void QtFormControls::SetPageEnabled(const std::string& caption, bool enabled)
{
    Page(caption)->setEnabled(enabled); // its tab stays selectable
}

void QtFormControls::ShowPage(const std::string& caption) { pages.setCurrentWidget(Page(caption)); }

} // namespace windows

/*
 * Adapters that let window logic written against plain interfaces drive Qt widgets. QtFormControls
 * is the entry point: it resolves names and hands out QtComboBox wrappers, which it owns, while
 * QtProgressBar is built directly around a bar. All three only borrow the widgets through
 * references, so the form has to outlive them.
 */
#pragma once
// The window logic's view of a Qt form's controls: every control (widget or action) is found by
// its objectName below the form; an unknown name throws std::out_of_range. Spin edits are
// TZlvSpinEdit widgets; the parameter page control is the QTabWidget "tcParams".
#include "windows/ChartView.h"
#include "windows/FormControls.h"

#include <QObject>

#include <map>
#include <memory>

class QComboBox;
class QObject;
class QProgressBar;
class QTabWidget;
class QWidget;

namespace windows {

class QtComboBox : public IComboBox {
public:
    explicit QtComboBox(QComboBox& combo) : combo(combo) {}
    std::vector<std::string> Items() const override;
    void SetItems(const std::vector<std::string>& items) override;
    int CurrentIndex() const override;
    void SetCurrentIndex(int index) override;
    std::string CurrentText() const override;
    void SetEnabled(bool enabled) override;

private:
    QComboBox& combo;
};

// The bar's minimum is not exposed; positions are Qt's raw values, not percentages.
class QtProgressBar : public IProgressBar {
public:
    explicit QtProgressBar(QProgressBar& bar) : bar(bar) {}
    int Maximum() const override;
    void SetMaximum(int maximum) override;
    int Position() const override;
    void SetPosition(int position) override;

private:
    QProgressBar& bar;
};

class QtFormControls : public IFormControls {
public:
    QtFormControls(QWidget& form, QTabWidget& pages);

    double Value(const std::string& name) const override;
    void SetValue(const std::string& name, double value) override;
    void SetRange(const std::string& name, double min, double max) override;
    void SetDigits(const std::string& name, int digits) override;
    std::string Text(const std::string& name) const override;
    void SetText(const std::string& name, const std::string& text) override;
    bool Checked(const std::string& name) const override;
    void SetChecked(const std::string& name, bool checked) override;
    bool Enabled(const std::string& name) const override;
    void SetEnabled(const std::string& name, bool enabled) override;
    void SetVisible(const std::string& name, bool visible) override;
    IComboBox& Combo(const std::string& name) override;
    std::vector<std::string> PageCaptions() const override;
    std::vector<std::string> PageControls(const std::string& caption) const override;
    void SetPageEnabled(const std::string& caption, bool enabled) override;
    void ShowPage(const std::string& caption) override;

    QObject& Find(const std::string& name) const;
    // Fails the same way for an unknown name and for a wrong kind, but with different messages, so
    // the reference returned is always of type T. T needs its own Q_OBJECT for qobject_cast to
    // tell it apart.
    template <class T>
    T& Get(const std::string& name) const
    {
        if (auto* object = qobject_cast<T*>(&Find(name)))
            return *object;
        throw std::out_of_range("the control " + name + " is of another kind");
    }

private:
    QWidget* Page(const std::string& caption) const;

    QWidget& form;
    QTabWidget& pages;
    // Keyed by objectName. The pointers keep each wrapper at a fixed address, so a reference from
    // Combo stays valid as others are added. An entry stays tied to the widget first found, so a
    // combo box must not be replaced under the same name.
    std::map<std::string, std::unique_ptr<QtComboBox>> combos;
};

} // namespace windows

#pragma once
// The numeric entry field of the windows: a one-line edit with a spin button at its right edge
// that holds one double value, keeps it in its range (none while MinValue == MaxValue), steps
// it by Increment from the Up and Down keys, the wheel and the button, and shows it with
// FloatToStrF in the control's format. Optional: a list of allowed values, the step popup
// (Space or the step button with AllowStepChange: type a new increment or pick a listed
// value) and the units mode, in which the text carries an SI prefix and prefix keys rescale it.
//
// The value is never cached: Value() parses the text each time. Signals: OnValidate after a
// committed change (Enter, a step, a prefix key, a pick from the list, and leaving the edit
// after typing in it when it commits on exit), OnSetIncrement after the popup changed
// Increment; QLineEdit::textChanged is the change signal. A box raised by what OnValidate or
// OnRangeRefused runs belongs to the edit's window (MessageBoxOwner). Refused actions sound the beep
// (SetSpinEditBeep replaces it, for tests). The decimal separator is the system locale's. GUI
// thread only.
#include "components/core/SpinEditText.h"

#include <QFrame>
#include <QLineEdit>
#include <QListWidget>

#include <functional>

class QAction;
class QToolButton;

namespace components {

// The sound of a refused action; nothing restores the default (QApplication::beep) but
// passing an empty function.
void SetSpinEditBeep(std::function<void()> beep);

// The first character of the system locale's decimal separator ("." when it is no ASCII).
char SystemDecimalSeparator();

// True for the cut and paste items of an edit's standard context menu.
bool IsClipboardEdit(const QAction& action);

// The spin edit that holds the keyboard focus commits what was typed in it (CommitTyped): a
// command from a menu, a shortcut or a tool button, which leaves the focus where it is, then
// acts on the values the edits show.
void CommitFocusedSpinEdit();

// The spin button: the up and down arrows ("UpButton", "DownButton") and, with
// AllowStepChange, the step arrow ("StepButton"). It never takes the focus.
class TZlvSpinButton : public QWidget {
    Q_OBJECT
public:
    explicit TZlvSpinButton(QWidget* parent);
    void SetAllowStepChange(bool allow);
    bool GetAllowStepChange() const { return allowStepChange_; }
    // 16 pixels, 32 with the step arrow.
    int MinimumWidth() const { return allowStepChange_ ? 32 : 16; }

signals:
    void OnUpClick();
    void OnDownClick();
    void OnStepClick();

protected:
    void resizeEvent(QResizeEvent* event) override;

private:
    QToolButton* up_;
    QToolButton* down_;
    QToolButton* step_;
    bool allowStepChange_ = false;
};

class TZlvSpinEdit : public QLineEdit {
    Q_OBJECT
    friend class TSetStepForm;
    // For code that reads and writes controls by name (profiles).
    Q_PROPERTY(double Value READ GetValue WRITE SetValue)
public:
    explicit TZlvSpinEdit(QWidget* parent = nullptr);
    ~TZlvSpinEdit() override;

    double GetValue() const;
    void SetValue(double value);
    double Value() const { return GetValue(); }
    double CorrectValue(double value) const;
    // Moves the value n increments (n list entries with a values list).
    void Step(int n);

    bool EditorEnabled() const { return editorEnabled_; }
    void SetEditorEnabled(bool enabled) { editorEnabled_ = enabled; }
    double Increment() const { return s_.Increment; }
    void SetIncrement(double increment) { s_.Increment = increment; }
    double MinValue() const { return s_.MinValue; }
    void SetMinValue(double value) { s_.MinValue = value; updateGeometry(); }
    double MaxValue() const { return s_.MaxValue; }
    void SetMaxValue(double value) { s_.MaxValue = value; updateGeometry(); }
    platform::TFloatFormat Format() const { return s_.Format; }
    void SetFormat(platform::TFloatFormat format) { s_.Format = format; updateGeometry(); }
    int Precision() const { return s_.Precision; }
    void SetPrecision(int precision) { s_.Precision = precision; updateGeometry(); }
    int Digits() const { return s_.Digits; }
    void SetDigits(int digits) { s_.Digits = digits; updateGeometry(); }
    int Accuracy() const { return s_.Accuracy; }
    void SetAccuracy(int accuracy) { s_.Accuracy = accuracy; }
    bool EnableUnits() const { return s_.EnableUnits; }
    void SetEnableUnits(bool enable) { s_.EnableUnits = enable; }
    std::string GetUnits() const { return s_.Units; }
    void SetUnits(const std::string& units) { s_.Units = units; }
    bool UseFixedSubMultiplier() const { return s_.UseFixedSubMultiplier; }
    void SetUseFixedSubMultiplier(bool use) { s_.UseFixedSubMultiplier = use; }
    int FixedSubMultiplier() const { return s_.FixedSubMultiplier; }
    void SetFixedSubMultiplier(int exponent) { s_.FixedSubMultiplier = exponent; }
    std::string GetValuesList() const;
    void SetValuesList(const std::string& text);
    const std::vector<double>& Values() const { return s_.Values; }
    bool GetAllowStepChange() const;
    void SetAllowStepChange(bool allow);
    TZlvSpinButton* Button() const { return button_; }
    const SpinEditSettings& Settings() const { return s_; }

    // Wide enough, beside the button, for the text of either end of the range (while there is
    // one) in the control's format and font: a layout never cuts a value the edit can hold.
    QSize sizeHint() const override;
    QSize minimumSizeHint() const override;

    // Selects the leading number of the text (units mode).
    void SelectDigits();
    // With refusal on, a typed value beyond the range (while there is one) is refused instead of
    // held to the range: Enter, or leaving the edit, puts back the last text that was set (not
    // typed) and raises OnRangeRefused with the typed value in place of OnValidate.
    void SetRefuseOutOfRange(bool refuse) { refuseOutOfRange_ = refuse; }
    // With commit on exit, leaving the edit after typing in it (but for its own context menu
    // and step popup) commits the typed text as Enter does, OnValidate included, and a text
    // that holds no value (emptied), left or entered, puts back the text last set, with no
    // OnValidate; otherwise leaving only holds the value to the range.
    void SetCommitOnExit(bool commit) { commitOnExit_ = commit; }
    // Commits text typed since the text was last set, as Enter does, when the edit commits on
    // exit; nothing otherwise.
    void CommitTyped();

public slots:
    void UpClick();
    void DownClick();
    // Opens the step popup (beeps on a read-only control).
    void StepClick();

signals:
    void OnValidate();
    void OnSetIncrement();
    void OnRangeRefused(double typed);

protected:
    void keyPressEvent(QKeyEvent* event) override;
    void wheelEvent(QWheelEvent* event) override;
    void focusInEvent(QFocusEvent* event) override;
    void focusOutEvent(QFocusEvent* event) override;
    void contextMenuEvent(QContextMenuEvent* event) override;
    void resizeEvent(QResizeEvent* event) override;

private:
    static bool TypesCharacter(const QKeyEvent& event);
    bool KeyDown(QKeyEvent* event);
    bool UnitsKeyDown(QKeyEvent* event);
    void KeyPress(QKeyEvent* event);
    bool ClipboardEditAllowed() const;
    bool RefusedOutOfRange(bool queued);
    void Commit(bool queued);
    void Validated();
    void RangeRefused(double typed);
    bool OwnPopupOpens(Qt::FocusReason reason) const;
    void SelectForFocus();
    void LayoutButton();
    int RangeTextWidth() const;
    std::string Text() const;
    void SetText(const std::string& text);

    SpinEditSettings s_;
    SpinEditText logic_{s_};
    TZlvSpinButton* button_;
    bool editorEnabled_ = true;
    bool refuseOutOfRange_ = false;
    bool commitOnExit_ = false;
    QString setText_; // the text last set, not typed: what a refused value gives way to
    bool skipBackspace_ = false;
    std::string lastPrefixKey_;
    int wheelRest_ = 0; // angle delta short of a whole notch
};

// The step popup: one at a time in the process, freed when the next opens or when any spin
// edit is destroyed. It holds either "Величина шага:" with the edit "StepEdit" or the list of
// allowed values "ValueListBox". Closes when it loses the focus.
class TSetStepForm : public QFrame {
    Q_OBJECT
public:
    explicit TSetStepForm(TZlvSpinEdit* edit);
    static TSetStepForm* Current();
    static void FreeCurrent();

protected:
    bool eventFilter(QObject* watched, QEvent* event) override;

private:
    void BuildStepEdit();
    void BuildValueList();
    void StepEditEnter();
    void ValueListClick(QListWidgetItem* item);

    TZlvSpinEdit* edit_;
    QLineEdit* stepEdit_ = nullptr;
};

// The popup's list of allowed values.
class TValueListBox : public QListWidget {
    Q_OBJECT
public:
    TValueListBox(QWidget* parent, TZlvSpinEdit* edit);
    TZlvSpinEdit* Edit() const { return edit_; }

private:
    TZlvSpinEdit* edit_;
};

} // namespace components

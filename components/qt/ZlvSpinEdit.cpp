/*
 * A numeric line edit with arrow buttons, a step popup and an optional units mode. The text is the
 * only store of the value: GetValue parses it anew and SetValue writes it. Arrow keys, wheel and
 * buttons go through Step, while typed keys pass KeyDown and then KeyPress. Enter, and leaving the
 * edit, check what was typed and may refuse or rewrite it. The modified flag tells typing from
 * text set by code, and setText_ keeps the latter for restoring. All edits share one step popup,
 * held by StepForm.
 */
#include "components/qt/ZlvSpinEdit.h"

#include "components/core/UnitConvert.h"
#include "components/qt/QtMessageService.h"

#include <QApplication>
#include <QContextMenuEvent>
#include <QHBoxLayout>
#include <QKeyEvent>
#include <QLabel>
#include <QLocale>
#include <QMenu>
#include <QStyle>
#include <QStyleOptionFrame>
#include <QPointer>
#include <QToolButton>
#include <QVBoxLayout>
#include <QWheelEvent>

#include <cmath>

namespace components {

namespace {

std::function<void()>& BeepHook()
{
    static std::function<void()> hook;
    return hook;
}

void Beep()
{
    if (BeepHook())
        BeepHook()();
    else
        QApplication::beep();
}

// QPointer goes null by itself when the form is deleted elsewhere, for instance with its parent
// edit, so Current never returns a dangling pointer.
QPointer<TSetStepForm>& StepForm()
{
    static QPointer<TSetStepForm> form;
    return form;
}

QToolButton* ArrowButton(QWidget* parent, Qt::ArrowType arrow, const char* name)
{
    auto* button = new QToolButton(parent);
    button->setObjectName(QString::fromLatin1(name));
    button->setArrowType(arrow);
    // A click on an arrow must not take the focus by itself, or the edit would run its
    // focusOutEvent; the click handlers focus the edit instead.
    button->setFocusPolicy(Qt::NoFocus);
    button->setAutoRaise(false);
    return button;
}

} // namespace

char SystemDecimalSeparator()
{
    // Only a single ASCII character fits the char result: a comma is returned as it is, while the
    // Arabic separator U+066B falls back to a point.
    const QString point = QLocale::system().decimalPoint();
    return point.size() == 1 && point[0].unicode() < 0x80 ? static_cast<char>(point[0].unicode())
                                                           : '.';
}

bool IsClipboardEdit(const QAction& action)
{
    // The standard menu's items carry their shortcut behind a tab ("Cu&t\tCtrl+X").
    const QString text = action.text();
    // A command can have several key bindings, and the menu text shows one of them, so each is
    // compared.
    for (QKeySequence::StandardKey key : {QKeySequence::Cut, QKeySequence::Paste})
        for (const QKeySequence& sequence : QKeySequence::keyBindings(key))
            if (text.endsWith(u'\t' + sequence.toString(QKeySequence::NativeText)))
                return true;
    return false;
}

void CommitFocusedSpinEdit()
{
    // Serves callers that need the value while the focus stays in the edit and no focusOutEvent
    // has run. Focus on another kind of widget, or nowhere, makes the cast null and nothing
    // happens.
    if (auto* edit = qobject_cast<TZlvSpinEdit*>(QApplication::focusWidget()))
        edit->CommitTyped();
}

void SetSpinEditBeep(std::function<void()> beep)
{
    // An empty function brings back the system beep, since Beep tests the hook before calling it.
    BeepHook() = std::move(beep);
}

TZlvSpinButton::TZlvSpinButton(QWidget* parent)
    : QWidget(parent),
      up_(ArrowButton(this, Qt::UpArrow, "UpButton")),
      down_(ArrowButton(this, Qt::DownArrow, "DownButton")),
      step_(ArrowButton(this, Qt::RightArrow, "StepButton"))
{
    // Auto-repeat emits clicked again and again while the button is held, so holding an arrow
    // keeps stepping; the step button opens its popup once per click.
    up_->setAutoRepeat(true);
    down_->setAutoRepeat(true);
    step_->hide();
    connect(up_, &QToolButton::clicked, this, &TZlvSpinButton::OnUpClick);
    connect(down_, &QToolButton::clicked, this, &TZlvSpinButton::OnDownClick);
    connect(step_, &QToolButton::clicked, this, &TZlvSpinButton::OnStepClick);
    resize(16, 16);
}

void TZlvSpinButton::SetAllowStepChange(bool allow)
{
    allowStepChange_ = allow;
    step_->setVisible(allow);
    resize(MinimumWidth(), height());
}

void TZlvSpinButton::resizeEvent(QResizeEvent*)
{
    // The remainders go to the lower and right buttons, so no pixel is lost: at 33 by 21 with the
    // step button, the arrows are 16 wide and 10 and 11 high, and the step button is 17 wide.
    const int arrowsWidth = allowStepChange_ ? width() / 2 : width();
    const int half = height() / 2;
    up_->setGeometry(0, 0, arrowsWidth, half);
    down_->setGeometry(0, half, arrowsWidth, height() - half);
    step_->setGeometry(arrowsWidth, 0, width() - arrowsWidth, height());
}

TZlvSpinEdit::TZlvSpinEdit(QWidget* parent) : QLineEdit(parent), button_(new TZlvSpinButton(this))
{
    s_.DecimalSeparator = SystemDecimalSeparator();
    connect(button_, &TZlvSpinButton::OnUpClick, this, &TZlvSpinEdit::UpClick);
    connect(button_, &TZlvSpinButton::OnDownClick, this, &TZlvSpinEdit::DownClick);
    connect(button_, &TZlvSpinButton::OnStepClick, this, &TZlvSpinEdit::StepClick);
    // Setting the text clears the modified flag before the change is announced; typing sets it.
    connect(this, &QLineEdit::textChanged, this, [this](const QString& text) {
        if (!isModified())
            setText_ = text;
    });
    // Set after textChanged is connected, so that setText_ receives this first text as well.
    SetText(logic_.TextOf(0));
    LayoutButton();
}

TZlvSpinEdit::~TZlvSpinEdit()
{
    // The popup works on its edit through edit_, so it goes first. The shared form is freed
    // whichever edit opened it.
    TSetStepForm::FreeCurrent();
}

double TZlvSpinEdit::GetValue() const
{
    return logic_.ValueOf(Text());
}

void TZlvSpinEdit::SetValue(double value)
{
    SetText(logic_.TextOf(value));
    // Setting the text drops the selection, so the digits are selected afterwards; typing then
    // replaces them and leaves the rest of the text. NaN has no digits to select.
    if (s_.EnableUnits && !std::isnan(value))
        SelectDigits();
}

double TZlvSpinEdit::CorrectValue(double value) const
{
    return logic_.CorrectValue(value);
}

void TZlvSpinEdit::Step(int n)
{
    // A refused step beeps and leaves the text alone, and OnValidate is not emitted. A step that
    // is carried out announces itself through Validated.
    if (isReadOnly() || n == 0) {
        Beep();
    } else {
        SetText(logic_.Step(Text(), n));
        if (s_.EnableUnits)
            SelectDigits();
        Validated();
    }
    if (!s_.EnableUnits)
        selectAll();
}

std::string TZlvSpinEdit::GetValuesList() const
{
    return FormatValuesList(s_.Values);
}

void TZlvSpinEdit::SetValuesList(const std::string& text)
{
    s_.Values = ParseValuesList(text);
}

bool TZlvSpinEdit::GetAllowStepChange() const
{
    return button_->GetAllowStepChange();
}

void TZlvSpinEdit::SetAllowStepChange(bool allow)
{
    button_->SetAllowStepChange(allow);
    LayoutButton();
}

void TZlvSpinEdit::SelectDigits()
{
    setSelection(0, DigitCount(Text()));
}

void TZlvSpinEdit::UpClick()
{
    setFocus();
    Step(1);
}

void TZlvSpinEdit::DownClick()
{
    setFocus();
    Step(-1);
}

void TZlvSpinEdit::StepClick()
{
    setFocus();
    if (isReadOnly()) {
        Beep();
        return;
    }
    // StepForm can hold one form, so the old one is freed before its pointer is overwritten.
    TSetStepForm::FreeCurrent();
    auto* form = new TSetStepForm(this);
    StepForm() = form;
    // The size is fixed before the move, because the position depends on the width and a form not
    // yet shown has not been laid out.
    form->setFixedSize(form->sizeHint());
    const QRect button = button_->geometry();
    // QRect::right() is the last pixel inside, hence the + 1. A button at x 79 and 20 wide ends at
    // 99, so a form 60 wide starts at 39 and their right edges meet.
    form->move(mapToGlobal(QPoint(button.right() + 1 - form->width(), button.bottom() + 1)));
    form->show();
}

void TZlvSpinEdit::keyPressEvent(QKeyEvent* event)
{
    // Cut and paste are tested before KeyDown, and a refused one is swallowed without a beep.
    if (event->matches(QKeySequence::Cut) || event->matches(QKeySequence::Paste)) {
        if (ClipboardEditAllowed())
            QLineEdit::keyPressEvent(event);
        return;
    }
    if (!KeyDown(event))
        return;
    if (TypesCharacter(*event))
        KeyPress(event);
    else
        QLineEdit::keyPressEvent(event);
}

// A key that brings a character to the edit, whatever modifiers produced it; the copy, select
// all, undo and redo shortcuts and the keys without text edit rather than type.
bool TZlvSpinEdit::TypesCharacter(const QKeyEvent& event)
{
    // Delete may carry a control character as its text, so it is excluded by key. Backspace counts
    // as typing and reaches KeyPress, which needs to see it for skipBackspace_.
    if (event.text().isEmpty() || event.key() == Qt::Key_Delete)
        return false;
    for (QKeySequence::StandardKey shortcut :
         {QKeySequence::Copy, QKeySequence::SelectAll, QKeySequence::Undo, QKeySequence::Redo})
        if (event.matches(shortcut))
            return false;
    return true;
}

// The key before translation; false when the key is used up here.
bool TZlvSpinEdit::KeyDown(QKeyEvent* event)
{
    const int key = event->key();
    if (key == Qt::Key_Up || key == Qt::Key_Down) {
        Step(key == Qt::Key_Up ? 1 : -1);
        lastPrefixKey_.clear();
        return false;
    }
    if (key == Qt::Key_Space && GetAllowStepChange()) {
        StepClick();
    } else if (key == Qt::Key_Return || key == Qt::Key_Enter) {
        Commit(false);
    } else if (s_.EnableUnits && UnitsKeyDown(event)) {
        return true;
    }
    // Modifier keys do not reset the memory: a prefix typed with Shift sends a press of Shift
    // first, which would otherwise make the repeat look new.
    if (key != Qt::Key_Shift && key != Qt::Key_Control && key != Qt::Key_Alt)
        lastPrefixKey_.clear();
    return true;
}

// Delete, Backspace and the prefix keys of the units mode; true when the key was one of them.
bool TZlvSpinEdit::UnitsKeyDown(QKeyEvent* event)
{
    const int key = event->key();
    if (key == Qt::Key_Delete || key == Qt::Key_Backspace) {
        const PrefixEdit edit = logic_.SetPrefix(
            Text(), cursorPosition(), hasSelectedText(),
            key == Qt::Key_Delete ? PrefixEditKey::Delete : PrefixEditKey::Backspace, {});
        if (edit.changed) {
            SetText(edit.text);
            // SetText leaves the caret at the end, so it is placed only after the text is
            // replaced.
            setCursorPosition(edit.caretToEnd ? static_cast<int>(text().size()) : edit.caret);
            // The same Backspace still goes on to KeyPress, where this flag is handed to
            // IsValidChar.
            skipBackspace_ = edit.skipBackspace;
        }
        return true;
    }
    const std::string character = event->text().toStdString();
    if (!TypesCharacter(*event) || !IsPrefixKey(character))
        return false;
    // A prefix key held down or pressed twice changes the text once; another key has to come
    // between before it acts again.
    if (character != lastPrefixKey_) {
        SetText(logic_.SetPrefix(Text(), cursorPosition(), hasSelectedText(),
                                 PrefixEditKey::Prefix, character)
                    .text);
        lastPrefixKey_ = character;
        // Reads back the text with its new prefix and writes it in the standard form, which also
        // selects the digits again.
        SetValue(GetValue());
        Validated();
    }
    return true;
}

// The typed character: refused ones beep, accepted ones reach the edit.
void TZlvSpinEdit::KeyPress(QKeyEvent* event)
{
    const std::string character = event->text().toStdString();
    const bool valid = IsValidChar(character, editorEnabled_, skipBackspace_);
    // Cleared only after IsValidChar has read it, so the flag covers one Backspace and not the
    // next.
    if (character == "\b")
        skipBackspace_ = false;
    if (valid)
        QLineEdit::keyPressEvent(event);
    else
        Beep();
}

void TZlvSpinEdit::wheelEvent(QWheelEvent* event)
{
    // One notch of a common wheel is 120; finer devices send less, and the rest is carried over.
    // Three events of 50 add up to 150, which makes one step and leaves 30. Division truncates
    // towards zero, so -150 makes one step down and leaves -30.
    wheelRest_ += event->angleDelta().y();
    const int steps = wheelRest_ / 120;
    wheelRest_ -= steps * 120;
    // Step(0) would beep, so events too small for a step are passed over in silence.
    if (steps != 0)
        Step(steps);
    event->accept();
}

void TZlvSpinEdit::focusInEvent(QFocusEvent* event)
{
    QLineEdit::focusInEvent(event);
    // Comes after the base handler, which may make a selection of its own for the focus reason.
    SelectForFocus();
}

// A refusal from leaving the edit is raised once the focus has moved: its box takes the focus.
bool TZlvSpinEdit::RefusedOutOfRange(bool queued)
{
    // True means that the typed text is already gone and setText_ is back in the edit. A text
    // without a value is not refused here; Commit deals with it.
    const double value = GetValue();
    if (!refuseOutOfRange_ || std::isnan(value) || CorrectValue(value) == value)
        return false;
    setText(setText_);
    // The value is captured because the text no longer holds it. With the edit as context object,
    // the call is dropped if the edit is destroyed first.
    if (queued)
        QMetaObject::invokeMethod(this, [this, value] { RangeRefused(value); }, Qt::QueuedConnection);
    else
        RangeRefused(value);
    return true;
}

// Enter's work: the typed value refused, or re-clamped, re-formatted and validated. With commit on
// exit a text that holds no value (an emptied one) gives way to the text last set.
void TZlvSpinEdit::Commit(bool queued)
{
    // Restoring the old text emits no OnValidate. Without commitOnExit_ a NaN is not refused
    // either, so it goes through SetValue and is announced.
    if (commitOnExit_ && std::isnan(GetValue()))
        setText(setText_);
    else if (!RefusedOutOfRange(queued)) {
        SetValue(GetValue());
        Validated();
    }
}

// A box raised by the window's answer to the edit belongs to the edit's window.
void TZlvSpinEdit::Validated()
{
    // The owner lives until the emit returns, so it covers slots that are connected directly, not
    // queued ones.
    const MessageBoxOwner owner(this);
    emit OnValidate();
}

void TZlvSpinEdit::RangeRefused(double typed)
{
    const MessageBoxOwner owner(this);
    emit OnRangeRefused(typed);
}

void TZlvSpinEdit::CommitTyped()
{
    // Typing sets the modified flag; setting the text, as every commit does, clears it.
    if (commitOnExit_ && isModified())
        Commit(false);
}

// The edit's context menu or step popup takes the focus while the user is still at the edit.
bool TZlvSpinEdit::OwnPopupOpens(Qt::FocusReason reason) const
{
    if (reason != Qt::PopupFocusReason)
        return false;
    // Both popups have the edit among their parents, so the walk up from the active popup finds
    // it. Any other popup counts as leaving the edit.
    const QWidget* popup = QApplication::activePopupWidget();
    for (const QWidget* widget = popup; widget; widget = widget->parentWidget())
        if (widget == this)
            return true;
    return false;
}

void TZlvSpinEdit::focusOutEvent(QFocusEvent* event)
{
    // With commit on exit, only typed text is committed, so passing through the edit announces
    // nothing.
    if (commitOnExit_ && isModified() && !OwnPopupOpens(event->reason())) {
        Commit(true);
        QLineEdit::focusOutEvent(event);
        return;
    }
    if (RefusedOutOfRange(true)) {
        QLineEdit::focusOutEvent(event);
        return;
    }
    const double value = GetValue();
    const double corrected = CorrectValue(value);
    // NaN differs from itself, so the case of two NaNs is tested apart; otherwise an empty text
    // would be rewritten on every exit. A value that needs no correction stays as typed, and this
    // path does not emit OnValidate.
    if (!(corrected == value || (std::isnan(corrected) && std::isnan(value))))
        SetValue(value);
    QLineEdit::focusOutEvent(event);
}

void TZlvSpinEdit::contextMenuEvent(QContextMenuEvent* event)
{
    QMenu* menu = createStandardContextMenu();
    // popup() returns at once and no pointer to the menu is kept, so the menu has to delete
    // itself.
    menu->setAttribute(Qt::WA_DeleteOnClose);
    if (!ClipboardEditAllowed()) {
        for (QAction* action : menu->actions())
            if (IsClipboardEdit(*action))
                action->setEnabled(false);
    }
    menu->popup(event->globalPos());
}

void TZlvSpinEdit::resizeEvent(QResizeEvent* event)
{
    QLineEdit::resizeEvent(event);
    LayoutButton();
}

QSize TZlvSpinEdit::sizeHint() const
{
    const QSize hint = QLineEdit::sizeHint();
    return {std::max(hint.width(), RangeTextWidth()), hint.height()};
}

QSize TZlvSpinEdit::minimumSizeHint() const
{
    const QSize hint = QLineEdit::minimumSizeHint();
    return {std::max(hint.width(), RangeTextWidth()), hint.height()};
}

// The edit's width that shows the wider text of the range's ends whole, the caret after it; 0
// without a range.
int TZlvSpinEdit::RangeTextWidth() const
{
    // Equal ends mean that no range is set; with a value list the ends are not measured either.
    if (s_.MinValue == s_.MaxValue || !s_.Values.empty())
        return 0;
    // Applies a style sheet's font before it is measured.
    ensurePolished();
    const QFontMetrics metrics(font());
    int text = 0;
    // The lower end can be the wider text, as in a range from -100 to 5.
    for (double end : {s_.MinValue, s_.MaxValue})
        text = std::max(text, metrics.horizontalAdvance(QString::fromStdString(logic_.TextOf(end))));
    constexpr int innerMargin = 2; // the line edit's own margin inside its frame, each side
    constexpr int caret = 1;
    // The right margin is the button's width, set by LayoutButton, so the measured text does not
    // run under the button.
    const QMargins margins = textMargins();
    QStyleOptionFrame option;
    initStyleOption(&option);
    // The base class's sizeHint is named on purpose: the own one calls RangeTextWidth and would
    // recurse without end.
    const QSize contents(text + caret + 2 * innerMargin + margins.left() + margins.right(), QLineEdit::sizeHint().height());
    return style()->sizeFromContents(QStyle::CT_LineEdit, &option, contents, this).width();
}

bool TZlvSpinEdit::ClipboardEditAllowed() const
{
    return editorEnabled_ && !isReadOnly();
}

void TZlvSpinEdit::SelectForFocus()
{
    if (s_.EnableUnits)
        SelectDigits();
    else
        selectAll();
}

void TZlvSpinEdit::LayoutButton()
{
    const int width = button_->MinimumWidth();
    // Leaves one pixel free on the right, above and below: in an edit of 100 by 22 a button 16
    // wide sits at x 83, y 1 and is 20 high.
    button_->setGeometry(this->width() - width - 1, 1, width, height() - 2);
    setTextMargins(0, 0, width, 0);
}

std::string TZlvSpinEdit::Text() const
{
    return text().toStdString();
}

void TZlvSpinEdit::SetText(const std::string& text)
{
    setText(QString::fromStdString(text));
}

TSetStepForm::TSetStepForm(TZlvSpinEdit* edit) : QFrame(edit, Qt::Popup), edit_(edit)
{
    setObjectName(QStringLiteral("StepForm"));
    // Hiding or closing keeps the form alive until FreeCurrent, so its own handlers can hide it
    // and go on using its members.
    setAttribute(Qt::WA_DeleteOnClose, false);
    setFrameShape(QFrame::StyledPanel);
    setWindowOpacity(240.0 / 255.0);
    setAutoFillBackground(true);
    setBackgroundRole(QPalette::Window);
    // The form has one of two contents: a field for the step, or the list of permitted values when
    // the edit has one.
    if (edit->Values().empty())
        BuildStepEdit();
    else
        BuildValueList();
}

TSetStepForm* TSetStepForm::Current()
{
    return StepForm();
}

void TSetStepForm::FreeCurrent()
{
    delete StepForm().data();
    StepForm() = nullptr;
}

void TSetStepForm::BuildStepEdit()
{
    auto* layout = new QVBoxLayout(this);
    layout->setContentsMargins(5, 5, 5, 5);
    layout->setSpacing(5);
    auto* label = new QLabel(QStringLiteral("Величина шага:"), this);
    stepEdit_ = new QLineEdit(this);
    stepEdit_->setObjectName(QStringLiteral("StepEdit"));
    stepEdit_->setText(QString::fromStdString(platform::FloatToStrF(
        edit_->Increment(), platform::TFloatFormat::ffGeneral, 12, 12,
        edit_->Settings().DecimalSeparator)));
    stepEdit_->setFixedWidth(std::max(label->sizeHint().width(), 60));
    stepEdit_->installEventFilter(this);
    layout->addWidget(label);
    layout->addWidget(stepEdit_);
    stepEdit_->setFocus();
}

void TSetStepForm::BuildValueList()
{
    auto* layout = new QVBoxLayout(this);
    layout->setContentsMargins(0, 0, 0, 0);
    auto* list = new TValueListBox(this, edit_);
    SpinEditText logic(edit_->Settings());
    for (double value : edit_->Values())
        list->addItem(QString::fromStdString(logic.ListRowText(value)));
    // The rows are added first, because row and column hints need items to measure. The
    // constructor comes here only with a non-empty list, so row 0 exists.
    const int itemHeight = list->sizeHintForRow(0);
    list->setFixedHeight(StepListHeightInItems(list->count()) * itemHeight
                         + 2 * list->frameWidth());
    list->setFixedWidth(list->sizeHintForColumn(0) + 2 * list->frameWidth() + 24);
    connect(list, &QListWidget::itemClicked, this, &TSetStepForm::ValueListClick);
    layout->addWidget(list);
}

bool TSetStepForm::eventFilter(QObject* watched, QEvent* event)
{
    if (watched == stepEdit_ && event->type() == QEvent::KeyPress) {
        const int key = static_cast<QKeyEvent*>(event)->key();
        // Enter applies the step before the form hides; Escape and Tab only hide it. Returning
        // true keeps these keys from the step field.
        if (key == Qt::Key_Return || key == Qt::Key_Enter)
            StepEditEnter();
        if (key == Qt::Key_Return || key == Qt::Key_Enter || key == Qt::Key_Escape
            || key == Qt::Key_Tab) {
            hide();
            return true;
        }
    }
    return QFrame::eventFilter(watched, event);
}

void TSetStepForm::StepEditEnter()
{
    const double step = StrToFloatAnySeparator(stepEdit_->text().toStdString(),
                                               edit_->Settings().DecimalSeparator);
    // Text that is not a number and an unchanged step are dropped without a signal.
    if (std::isnan(step) || step == edit_->Increment())
        return;
    // Stored before the signal, so that a slot reading Increment gets the new step.
    edit_->SetIncrement(step);
    emit edit_->OnSetIncrement();
}

void TSetStepForm::ValueListClick(QListWidgetItem* item)
{
    SpinEditText logic(edit_->Settings());
    // The value is parsed from the row's text, so ListRowValue has to understand what ListRowText
    // wrote in BuildValueList.
    edit_->SetValue(logic.ListRowValue(item->text().toStdString()));
    hide();
    edit_->setFocus();
    // Announced last, with the popup hidden and the focus back in the edit, because a slot may
    // raise a message box.
    edit_->Validated();
}

TValueListBox::TValueListBox(QWidget* parent, TZlvSpinEdit* edit) : QListWidget(parent), edit_(edit)
{
    setObjectName(QStringLiteral("ValueListBox"));
    setHorizontalScrollBarPolicy(Qt::ScrollBarAlwaysOff);
}

} // namespace components

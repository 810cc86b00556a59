/*
 * Drives a spin edit with key, mouse, wheel and focus events in a shown window and checks its
 * text, value, beeps and signals. SpinWindow builds the window, gives the edit the focus and
 * counts what the edit reports, so a test compares the counters with the steps it took. The beep
 * hook, the step popup and the message service are shared by the whole process, so whatever a test
 * installs or leaves open has to be undone before the next one starts.
 */
#include "components/qt/QtMessageService.h"
#include "components/qt/ZlvSpinEdit.h"
#include "support/ModalDialogs.h"
#include "support/EditView.h"
#include "support/LeaveEdit.h"
#include "support/QtTestSupport.h"

#include <QApplication>
#include <QClipboard>
#include <QLabel>
#include <QMenu>
#include <QMessageBox>
#include <QPushButton>
#include <QTest>
#include <QTimer>
#include <QVBoxLayout>
#include <QWheelEvent>

#include <gtest/gtest.h>

#include <cmath>
#include <functional>

using namespace components;

namespace {

// A window with a spin edit and a plain edit to take the focus away; counts beeps and
// OnValidate signals.
struct SpinWindow {
    QApplication& app = test_support::Application();
    QWidget window;
    TZlvSpinEdit* spin;
    QLineEdit* other;
    int beeps = 0;
    int validates = 0;
    // Counts OnSetIncrement: Return in the step popup raises it, Escape does not.
    int increments = 0;

    SpinWindow()
    {
        window.setObjectName("Window");
        auto* layout = new QVBoxLayout(&window);
        spin = new TZlvSpinEdit(&window);
        spin->setObjectName("CSpinEdit");
        other = new QLineEdit(&window);
        other->setObjectName("Other");
        layout->addWidget(new QLabel("Частота, МГц", &window));
        layout->addWidget(spin);
        layout->addWidget(other);
        window.resize(220, 110);
        window.show();
        // The hook holds a pointer to this window, so it must not outlive it; the destructor takes
        // it out.
        SetSpinEditBeep([this] { ++beeps; });
        QObject::connect(spin, &TZlvSpinEdit::OnValidate, [this] { ++validates; });
        QObject::connect(spin, &TZlvSpinEdit::OnSetIncrement, [this] { ++increments; });
        EXPECT_TRUE(QTest::qWaitForWindowExposed(&window));
        spin->setFocus();
        // Focus arrives only once the window is active. The tests of leaving the edit need it
        // there first, or there would be no focus to lose.
        EXPECT_TRUE(test_support::WaitUntil([&] { return spin->hasFocus(); }));
    }
    ~SpinWindow()
    {
        SetSpinEditBeep({});
        // A popup a test left open is dropped here, so that Current() in the next test can't
        // return it.
        TSetStepForm::FreeCurrent();
    }
    void Type(const QString& text)
    {
        // With everything selected, the first accepted character replaces the old text, and
        // refused ones leave it as it was.
        spin->selectAll();
        QTest::keyClicks(spin, text);
    }
    // The delta is in Qt's eighths of a degree: 120 is one notch of an ordinary wheel, 60 half a
    // notch. It goes in as the angle delta, with the pixel delta left empty.
    void Wheel(int delta)
    {
        QWheelEvent event(QPointF(5, 5), spin->mapToGlobal(QPointF(5, 5)), QPoint(),
                          QPoint(0, delta), Qt::NoButton, Qt::NoModifier, Qt::NoScrollPhase,
                          false);
        QApplication::sendEvent(spin, &event);
    }
    // The decimal separator in use, for building texts that hold under any regional settings.
    QString Sep() const { return QString(QChar(spin->Settings().DecimalSeparator)); }
};

// Opens the edit's context menu, runs `whileOpen` with the menu and closes it.
void WithContextMenu(TZlvSpinEdit* spin, const std::function<void(QMenu&)>& whileOpen)
{
    bool seen = false;
    // The timer is queued before the event goes out, because a menu run with its own event loop
    // holds sendEvent until it closes, and only the timer can then reach it. The wait at the end
    // covers a menu that opens without blocking, and fails the test if none came up.
    QTimer::singleShot(0, [&] {
        auto* menu = qobject_cast<QMenu*>(QApplication::activePopupWidget());
        if (!menu)
            return;
        seen = true;
        whileOpen(*menu);
        menu->close();
    });
    QContextMenuEvent event(QContextMenuEvent::Mouse, QPoint(5, 5), spin->mapToGlobal(QPoint(5, 5)));
    QApplication::sendEvent(spin, &event);
    EXPECT_TRUE(test_support::WaitUntil([&] { return seen; }, 2000));
}

// Counts the enabled cut and paste items of the edit's context menu.
int EnabledClipboardEdits(TZlvSpinEdit* spin)
{
    int enabled = 0;
    WithContextMenu(spin, [&](QMenu& menu) {
        for (QAction* action : menu.actions())
            if (IsClipboardEdit(*action) && action->isEnabled())
                ++enabled;
    });
    return enabled;
}

} // namespace

TEST(ZlvSpinEdit, ArrowsWheelAndButtonsStepAndValidate)
{
    SpinWindow w;
    w.spin->SetValue(5);
    QTest::keyClick(w.spin, Qt::Key_Up);
    EXPECT_EQ(w.spin->Value(), 6);
    QTest::keyClick(w.spin, Qt::Key_Down);
    QTest::keyClick(w.spin, Qt::Key_Down);
    EXPECT_EQ(w.spin->Value(), 4);
    // One OnValidate for each step: 5 to 6, then to 5, then to 4.
    EXPECT_EQ(w.validates, 3);
    EXPECT_EQ(w.spin->selectedText(), w.spin->text());

    // Two notches in one event make two steps, from 4 to 6.
    w.Wheel(240);
    EXPECT_EQ(w.spin->Value(), 6);
    w.Wheel(60); // half a notch of a touchpad: nothing yet, no beep
    EXPECT_EQ(w.spin->Value(), 6);
    // The second half completes the 120 of a notch, so the remainder of the first event must have
    // been kept.
    w.Wheel(60);
    EXPECT_EQ(w.spin->Value(), 7);
    w.Wheel(-120);
    EXPECT_EQ(w.spin->Value(), 6);
    EXPECT_EQ(w.beeps, 0);

    QTest::mouseClick(w.spin->Button()->findChild<QWidget*>("UpButton"), Qt::LeftButton);
    EXPECT_EQ(w.spin->Value(), 7);
    QTest::mouseClick(w.spin->Button()->findChild<QWidget*>("DownButton"), Qt::LeftButton);
    EXPECT_EQ(w.spin->Value(), 6);

    w.spin->setReadOnly(true);
    const int validates = w.validates;
    QTest::keyClick(w.spin, Qt::Key_Up);
    w.Wheel(120);
    EXPECT_EQ(w.spin->Value(), 6);
    EXPECT_EQ(w.validates, validates);
    // The refused key and the refused wheel turn beep once each, and neither raises OnValidate.
    EXPECT_EQ(w.beeps, 2);
}

// Up, Down and Enter act whatever modifier is held with them; a character typed with Ctrl and
// Alt (the AltGr of some layouts) goes through the character filter like any other; the
// editing shortcuts with Ctrl alone type nothing.
TEST(ZlvSpinEdit, ModifierKeysStepValidateAndFilterCharacters)
{
    struct Case {
        const char* name;
        Qt::Key key;
        Qt::KeyboardModifiers modifiers;
        QString text;
        QString shown;
        int validates;
        int beeps;
    };
    const Qt::KeyboardModifiers ctrlAlt = Qt::ControlModifier | Qt::AltModifier;
    // Stepping rows start from the value 5 and give 6 or 4. Rows with a one-character text start
    // from an uncommitted "500" above the maximum of 100. Enter clamps it to 100 and beeps, since
    // "\r" is no character of a number; x is dropped with a beep; 7 gives "5007", as the range is
    // not applied while typing; Ctrl+A changes nothing and stays silent.
    const Case cases[] = {
        {"Ctrl+Up", Qt::Key_Up, Qt::ControlModifier, "", "6", 1, 0},
        {"Alt+Up", Qt::Key_Up, Qt::AltModifier, "", "6", 1, 0},
        {"Shift+Down", Qt::Key_Down, Qt::ShiftModifier, "", "4", 1, 0},
        {"Ctrl+Alt+Down", Qt::Key_Down, ctrlAlt, "", "4", 1, 0},
        {"Ctrl+Enter", Qt::Key_Return, Qt::ControlModifier, "\r", "100", 1, 1},
        {"Alt+Enter", Qt::Key_Enter, Qt::AltModifier, "\r", "100", 1, 1},
        {"Ctrl+Alt+x", Qt::Key_X, ctrlAlt, "x", "500", 0, 1},
        {"Alt+x", Qt::Key_X, Qt::AltModifier, "x", "500", 0, 1},
        {"Ctrl+Alt+7", Qt::Key_7, ctrlAlt, "7", "5007", 0, 0},
        {"Ctrl+A", Qt::Key_A, Qt::ControlModifier, "\x01", "500", 0, 0},
    };
    for (const Case& c : cases) {
        SpinWindow w;
        w.spin->SetMinValue(0);
        w.spin->SetMaxValue(100);
        w.spin->SetValue(5);
        if (c.key == Qt::Key_Return || c.key == Qt::Key_Enter || c.text.size() == 1) {
            w.spin->setText("500");
            // The cursor goes to the end, so an accepted 7 is appended.
            w.spin->setCursorPosition(3);
        }
        // Built by hand so that the event carries exactly the text of the row; QTest would derive
        // the text from the key.
        QKeyEvent press(QEvent::KeyPress, c.key, c.modifiers, c.text);
        QApplication::sendEvent(w.spin, &press);
        EXPECT_EQ(w.spin->text(), c.shown) << c.name;
        EXPECT_EQ(w.validates, c.validates) << c.name;
        EXPECT_EQ(w.beeps, c.beeps) << c.name;
    }
}

TEST(ZlvSpinEdit, EnterClampsWithValidateFocusLossSilently)
{
    SpinWindow w;
    w.spin->SetMinValue(0);
    w.spin->SetMaxValue(100);
    w.Type("150");
    QTest::keyClick(w.spin, Qt::Key_Return);
    EXPECT_EQ(w.spin->text(), "100");
    EXPECT_EQ(w.validates, 1);
    EXPECT_EQ(w.beeps, 1); // Enter is no character of a number

    w.Type("-7");
    w.other->setFocus();
    ASSERT_TRUE(test_support::WaitUntil([&] { return w.other->hasFocus(); }));
    EXPECT_EQ(w.spin->text(), "0");
    // Still the one OnValidate from Enter: losing the focus clamped -7 to 0 without raising
    // another.
    EXPECT_EQ(w.validates, 1);

    w.spin->setFocus();
    w.spin->selectAll();
    QTest::keyClick(w.spin, Qt::Key_Backspace);
    w.other->setFocus();
    ASSERT_TRUE(test_support::WaitUntil([&] { return w.other->hasFocus(); }));
    // An emptied text is not clamped to the minimum when the focus goes. It stays empty, and
    // Value() gives NaN, which keeps it apart from a real 0.
    EXPECT_EQ(w.spin->text(), "");
    EXPECT_TRUE(std::isnan(w.spin->Value()));
}

// With commit on exit, leaving the edit after typing commits the text as Enter does; leaving it
// untouched commits nothing, and a command that leaves the focus in the edit commits through
// CommitFocusedSpinEdit.
TEST(ZlvSpinEdit, CommitOnExitCommitsTypedTextAsEnterDoes)
{
    // The ways a typed text gets committed; Command is the one that leaves the focus in the edit.
    enum class Leave { Tab, ClickOnOther, Command };
    struct Case {
        const char* name;
        const char* typed; // nullptr: nothing typed
        Leave leave;
        const char* text;
        int validates;
    };
    const Case cases[] = {
        {"Tab after typing", "150", Leave::Tab, "100", 1},
        {"a click elsewhere after typing", "-7", Leave::ClickOnOther, "0", 1},
        {"a command after typing", "150", Leave::Command, "100", 1},
        {"Tab without typing", nullptr, Leave::Tab, "50", 0},
        {"a command without typing", nullptr, Leave::Command, "50", 0},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.name);
        SpinWindow w;
        w.spin->SetMinValue(0);
        w.spin->SetMaxValue(100);
        // Setting the value from code does not count as typing, so the rows with nothing typed
        // expect no OnValidate.
        w.spin->SetValue(50);
        w.spin->SetCommitOnExit(true);
        if (c.typed)
            w.Type(c.typed);
        if (c.leave == Leave::Tab)
            QTest::keyClick(w.spin, Qt::Key_Tab);
        else if (c.leave == Leave::ClickOnOther)
            QTest::mouseClick(w.other, Qt::LeftButton);
        else
            CommitFocusedSpinEdit();
        // Only the command keeps the focus, which shows that its commit did not come from a focus
        // change.
        EXPECT_EQ(w.spin->hasFocus(), c.leave == Leave::Command);
        EXPECT_EQ(w.spin->text(), c.text);
        EXPECT_EQ(w.validates, c.validates);
    }
}

// The edit's own context menu takes the focus while the user is still at the edit: opening it
// commits nothing.
TEST(ZlvSpinEdit, CommitOnExitLeavesTheTypedTextToItsContextMenu)
{
    SpinWindow w;
    w.spin->SetMaxValue(100);
    w.spin->SetCommitOnExit(true);
    w.Type("150");
    // Checked while the menu is still open, the moment at which a commit caused by the lost focus
    // would already have been counted.
    WithContextMenu(w.spin, [&](QMenu&) { EXPECT_EQ(w.validates, 0); });
}

// With commit on exit an emptied text holds no value to take: leaving the edit with Tab or
// pressing Return puts back the value it showed, at once and with no OnValidate.
TEST(ZlvSpinEdit, CommitOnExitPutsBackAnEmptiedText)
{
    for (const auto& way : test_support::EmptyWays) {
        SCOPED_TRACE(way.name);
        SpinWindow w;
        w.spin->SetMinValue(0);
        w.spin->SetMaxValue(100);
        w.spin->SetValue(50);
        w.spin->SetCommitOnExit(true);
        test_support::EmptyAndLeave(*w.spin, way.erase, way.leave);
        // Return commits in place and keeps the focus; the other way of leaving moves it on.
        EXPECT_EQ(w.spin->hasFocus(), way.leave == Qt::Key_Return);
        EXPECT_EQ(w.spin->text(), "50");
        EXPECT_EQ(w.validates, 0);
    }
}

// The edit is wide enough for either end of its range in its format and font beside its button:
// in a window shrunk to its smallest, each end shows whole.
TEST(ZlvSpinEdit, ASmallestLayoutShowsEitherEndOfTheRangeWhole)
{
    using platform::TFloatFormat;
    struct Case {
        const char* name;
        TFloatFormat format;
        int precision, digits;
        double min, max;
        bool stepButton;
    };
    const Case cases[] = {
        {"a frequency with six places", TFloatFormat::ffFixed, 12, 6, 10, 20000, true},
        {"a negative frequency", TFloatFormat::ffFixed, 15, 6, -20000, 0, false},
        {"a level", TFloatFormat::ffFixed, 3, 1, -15, 15, true},
        {"a general number", TFloatFormat::ffGeneral, 12, 12, 0.000123456789, 123456789, false},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.name);
        SpinWindow w;
        w.spin->SetFormat(c.format);
        w.spin->SetPrecision(c.precision);
        w.spin->SetDigits(c.digits);
        w.spin->SetMinValue(c.min);
        w.spin->SetMaxValue(c.max);
        // The step button takes room beside the text, so rows with and without it are both tried.
        w.spin->SetAllowStepChange(c.stepButton);
        // Read after format, range and button are set, because the smallest width has to follow
        // from them.
        w.window.resize(w.window.minimumSizeHint());
        // Either end can be the longer text: 0.000123456789 takes more characters than 123456789,
        // though it is the smaller number.
        for (double end : {c.min, c.max}) {
            w.spin->SetValue(end);
            EXPECT_TRUE(test_support::ShowsWholeText(*w.spin)) << w.spin->text().toStdString() << " in "
                                                               << w.spin->width() << " pixels";
        }
        // Comparing addresses works because c refers to the array element itself and is not a
        // copy.
        if (&c == &cases[0]) {
            EXPECT_TRUE(test_support::SaveScreenshot(w.window, "spin_edit_smallest"));
        }
    }
}

TEST(ZlvSpinEdit, CharacterFilterBeepsAndDropsLetters)
{
    SpinWindow w;
    w.Type("1a" + w.Sep() + "5x");
    // The a and the x are dropped with a beep each, and what is left reads as 1.5.
    EXPECT_EQ(w.spin->text(), "1" + w.Sep() + "5");
    EXPECT_EQ(w.spin->Value(), 1.5);
    EXPECT_EQ(w.beeps, 2);
    // Comma and point are both taken as the decimal separator, whichever of them the settings
    // name.
    w.Type("2,5");
    EXPECT_EQ(w.spin->Value(), 2.5);
    EXPECT_EQ(w.spin->property("Value").toDouble(), 2.5);
    w.Type("2.5");
    EXPECT_EQ(w.spin->Value(), 2.5);

    w.spin->SetEditorEnabled(false);
    w.Type("9");
    // With the editor disabled the typed 9 is refused, so the 2.5 from before stays.
    EXPECT_EQ(w.spin->Value(), 2.5);
}

TEST(ZlvSpinEdit, PrefixKeysInBothLayoutsActOncePerPress)
{
    SpinWindow w;
    w.spin->SetEnableUnits(true);
    w.spin->SetUnits("Гц");
    w.spin->SetValue(5);
    EXPECT_EQ(w.spin->text(), "5 Гц");
    QTest::keyClicks(w.spin, "k");
    EXPECT_EQ(w.spin->Value(), 5000);
    EXPECT_EQ(w.spin->text(), "5 кГц");
    // Only the number is selected after a prefix key, so the next digit replaces it and not the
    // units.
    EXPECT_EQ(w.spin->selectedText(), "5");
    // A second k with no digit typed in between does nothing, and the count stays at 1. Typing 1
    // makes the key work again, and the next k gives 1000 and a second OnValidate.
    QTest::keyClicks(w.spin, "k");
    EXPECT_EQ(w.validates, 1);
    QTest::keyClicks(w.spin, "1");
    QTest::keyClicks(w.spin, "k");
    EXPECT_EQ(w.validates, 2);
    EXPECT_EQ(w.spin->Value(), 1000);

    // The Russian layout: "Ь" (on the M key) is mega, "V" (where "М" sits) too.
    QTest::keyClick(w.spin, Qt::Key_Up); // 2 кГц, and a key between two prefixes
    // The key code is 0, so only the text can tell which prefix is meant.
    QKeyEvent mega(QEvent::KeyPress, 0, Qt::NoModifier, QStringLiteral("Ь"));
    QApplication::sendEvent(w.spin, &mega);
    // The prefix is replaced, not multiplied in: 2 with kilo becomes 2 with mega, so 2000 turns
    // into 2e6.
    EXPECT_EQ(w.spin->Value(), 2e6);
    // On the Russian layout the R key carries "к", so it means kilo.
    QTest::keyClicks(w.spin, "r");
    EXPECT_EQ(w.spin->Value(), 2e3);
    EXPECT_EQ(w.spin->text(), "2 кГц");
}

TEST(ZlvSpinEdit, BackspaceInTheSuffixRemovesItWithoutADigit)
{
    SpinWindow w;
    w.spin->SetEnableUnits(true);
    w.spin->SetUnits("Гц");
    w.spin->SetValue(12000);
    // The text is "12 кГц", and position 5 lies inside the units, between "Г" and "ц". One
    // Backspace there takes the whole suffix with its space and puts the cursor behind the 2; the
    // next one removes a digit.
    w.spin->setCursorPosition(5);
    QTest::keyClick(w.spin, Qt::Key_Backspace);
    EXPECT_EQ(w.spin->text(), "12");
    EXPECT_EQ(w.spin->cursorPosition(), 2);
    QTest::keyClick(w.spin, Qt::Key_Backspace);
    EXPECT_EQ(w.spin->text(), "1");
}

TEST(ZlvSpinEdit, StepPopupEditSetsTheIncrement)
{
    SpinWindow w;
    w.spin->SetAllowStepChange(true);
    w.spin->SetValue(10);
    // Space opens the step popup from the keyboard, and the step button does the same further
    // down.
    QTest::keyClick(w.spin, Qt::Key_Space);
    TSetStepForm* form = TSetStepForm::Current();
    ASSERT_NE(form, nullptr);
    ASSERT_TRUE(test_support::WaitUntil([&] { return form->isVisible(); }));
    EXPECT_DOUBLE_EQ(form->windowOpacity(), 240.0 / 255.0);
    auto* stepEdit = form->findChild<QLineEdit*>("StepEdit");
    ASSERT_NE(stepEdit, nullptr);
    EXPECT_EQ(stepEdit->text(), "1");
    test_support::SaveScreenshot(*form, "spin_edit_step_popup");
    stepEdit->selectAll();
    QTest::keyClicks(stepEdit, "0,5");
    QTest::keyClick(stepEdit, Qt::Key_Return);
    EXPECT_FALSE(form->isVisible());
    EXPECT_EQ(w.spin->Increment(), 0.5);
    EXPECT_EQ(w.increments, 1);
    // The popup's edit had the keyboard, so the spin edit takes the focus back before the next
    // step, which goes from 10 to 10.5.
    w.spin->setFocus();
    QTest::keyClick(w.spin, Qt::Key_Up);
    EXPECT_EQ(w.spin->Value(), 10.5);

    QTest::mouseClick(w.spin->Button()->findChild<QWidget*>("StepButton"), Qt::LeftButton);
    // Asked for again, since the pointer from the first opening need not be the popup that is open
    // now.
    form = TSetStepForm::Current();
    ASSERT_NE(form, nullptr);
    QTest::keyClick(form->findChild<QLineEdit*>("StepEdit"), Qt::Key_Escape);
    // Escape closes without a new step, so the count stays at the one from Return.
    EXPECT_EQ(w.increments, 1);
}

// A click on the step button opens the popup under it, with the step edit or, for an edit with
// allowed values, their list; the value stays as it was, uncommitted.
TEST(ZlvSpinEdit, TheStepButtonOpensTheStepOrTheValueListAndStepsNothing)
{
    struct Case {
        const char* values;
        const char* shown;
    };
    const Case cases[] = {{"", "StepEdit"}, {"1 2 5 10", "ValueListBox"}};
    for (const Case& c : cases) {
        SCOPED_TRACE(c.shown);
        SpinWindow w;
        w.spin->SetAllowStepChange(true);
        // An empty string stands for an edit without allowed values, which gets the step edit in
        // its popup.
        if (*c.values != 0)
            w.spin->SetValuesList(c.values);
        w.spin->SetValue(2);
        QTest::mouseClick(w.spin->Button()->findChild<QWidget*>("StepButton"), Qt::LeftButton);
        TSetStepForm* form = TSetStepForm::Current();
        ASSERT_NE(form, nullptr);
        EXPECT_TRUE(test_support::WaitUntil([&] { return form->isVisible(); }));
        EXPECT_NE(form->findChild<QWidget*>(c.shown), nullptr);
        EXPECT_EQ(w.spin->Value(), 2);
        EXPECT_EQ(w.validates, 0);
    }
}

TEST(ZlvSpinEdit, StepPopupListPicksAValue)
{
    SpinWindow w;
    w.spin->SetValuesList("1 2 5 10 20 50 100 200 500 1000 2000 5000 10000 20000");
    w.spin->SetValue(4);
    QTest::keyClick(w.spin, Qt::Key_Up);
    // 4 is not in the list. Up lands on 10 and not on 5, so the step counts from 5, the listed
    // value nearest to 4.
    EXPECT_EQ(w.spin->Value(), 10);
    w.spin->StepClick();
    TSetStepForm* form = TSetStepForm::Current();
    ASSERT_NE(form, nullptr);
    auto* list = form->findChild<QListWidget*>("ValueListBox");
    ASSERT_NE(list, nullptr);
    ASSERT_EQ(list->count(), 14);
    const int item = list->sizeHintForRow(0);
    // The list is one row taller than its items: 14 values give 15 rows, and the 15 values below
    // give 16.
    EXPECT_EQ(list->height() - 2 * list->frameWidth(), 15 * item);
    test_support::SaveScreenshot(*form, "spin_edit_value_list");
    // Item views take mouse events on their viewport, so the click goes there. Row 2 counts from
    // zero and holds 5.
    QTest::mouseClick(list->viewport(), Qt::LeftButton, {},
                      list->visualItemRect(list->item(2)).center());
    EXPECT_EQ(w.spin->Value(), 5);
    // One OnValidate from the Up key and one from the pick.
    EXPECT_EQ(w.validates, 2);

    w.spin->SetValuesList("1 2 5 10 20 50 100 200 500 1000 2000 5000 10000 20000 50000");
    w.spin->StepClick();
    // The list pointer is fetched again, as the popup was opened anew for the longer list.
    list = TSetStepForm::Current()->findChild<QListWidget*>("ValueListBox");
    EXPECT_EQ(list->height() - 2 * list->frameWidth(), 16 * item);
}

// A box the window raises in its answer to the field's validation (a value it refuses) belongs to
// the field's window, whether Enter, a step or a pick from the list committed the value: a child
// of the window, modal to it, closed with it.
TEST(ZlvSpinEdit, ABoxRaisedByTheValidationBelongsToTheFieldsWindow)
{
    struct Case {
        const char* name;
        // A plain function pointer is enough, since the lambdas capture nothing and get the window
        // as an argument.
        void (*commit)(SpinWindow& w);
    };
    // Each way ends above the limit of 100 that the handler checks: 500 typed, 100 stepped up, and
    // 1000 picked as row 1.
    const Case cases[] = {
        {"Enter", [](SpinWindow& w) {
             w.Type("500");
             QTest::keyClick(w.spin, Qt::Key_Return);
         }},
        {"a step", [](SpinWindow& w) {
             w.spin->SetValue(100);
             QTest::keyClick(w.spin, Qt::Key_Up);
         }},
        {"the list", [](SpinWindow& w) {
             w.spin->SetValuesList("1 1000");
             w.spin->StepClick();
             auto* list = TSetStepForm::Current()->findChild<QListWidget*>("ValueListBox");
             QTest::mouseClick(list->viewport(), Qt::LeftButton, {}, list->visualItemRect(list->item(1)).center());
         }},
    };
    QtMessageService boxes;
    // The service is process-wide and points to a local object, so the former one is put back
    // before the test ends.
    IMessageService* before = SetMessageService(&boxes);
    for (const Case& c : cases) {
        SCOPED_TRACE(c.name);
        SpinWindow w;
        w.window.resize(400, 300);
        QObject::connect(w.spin, &TZlvSpinEdit::OnValidate, [&w] {
            if (w.spin->Value() > 100)
                ShowError("Значение больше 100");
        });
        bool shown = false;
        // Set up before the commit, because the box comes up in the middle of it and has to be
        // answered from there.
        test_support::ModalDialogs dialogs({[&](QDialog& box) {
            shown = true;
            EXPECT_EQ(box.parentWidget(), &w.window);
            EXPECT_EQ(box.windowModality(), Qt::WindowModal);
            // The window is closed with its box still open; the box has to go with it.
            w.window.close();
            EXPECT_FALSE(box.isVisible());
            // A box that stayed open has already failed the check; rejecting it lets the test end
            // instead of hang.
            if (box.isVisible())
                box.reject();
        }});
        c.commit(w);
        EXPECT_TRUE(test_support::WaitUntil([&] { return dialogs.Done(); }));
        EXPECT_TRUE(shown);
        EXPECT_EQ(QApplication::activeModalWidget(), nullptr);
    }
    SetMessageService(before);
}

TEST(ZlvSpinEdit, CutAndPasteRefusedWhileReadOnlyMenuToo)
{
    SpinWindow w;
    w.spin->SetValue(42);
    // Filled first, so that a refused paste is due to the read-only edit and not to an empty
    // clipboard.
    QApplication::clipboard()->setText("7");
    w.spin->setReadOnly(true);
    w.spin->selectAll();
    QTest::keyClick(w.spin, Qt::Key_X, Qt::ControlModifier);
    QTest::keyClick(w.spin, Qt::Key_V, Qt::ControlModifier);
    EXPECT_EQ(w.spin->text(), "42");

    // The menu offers no cut or paste while read-only, nor while the editor is disabled.
    EXPECT_EQ(EnabledClipboardEdits(w.spin), 0);
    w.spin->setReadOnly(false);
    w.spin->SetEditorEnabled(false);
    EXPECT_EQ(EnabledClipboardEdits(w.spin), 0);
    QTest::keyClick(w.spin, Qt::Key_V, Qt::ControlModifier);
    EXPECT_EQ(w.spin->text(), "42");
    w.spin->SetEditorEnabled(true);
    // Cut needs a selection to be enabled, so the text is selected before both items are expected.
    w.spin->selectAll();
    EXPECT_EQ(EnabledClipboardEdits(w.spin), 2);

    // Selected again so that the paste replaces the 42 instead of adding to it.
    w.spin->selectAll();
    QTest::keyClick(w.spin, Qt::Key_V, Qt::ControlModifier);
    EXPECT_EQ(w.spin->text(), "7");
    test_support::SaveScreenshot(w.window, "spin_edit");
}

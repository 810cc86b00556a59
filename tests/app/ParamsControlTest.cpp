// The display-parameters dialog against two test windows.
#include "app/TfrmParamsControl.h"

#include "components/qt/ColorValue.h"
#include "support/ModalDialogs.h"
#include "support/QtTestSupport.h"

#include <QAbstractItemView>
#include <QColorDialog>
#include <QComboBox>
#include <QDialogButtonBox>
#include <QPushButton>
#include <QTest>
#include <gtest/gtest.h>

#include <functional>

namespace {

// A window that, like a measurement window, detaches the dialog when it goes away.
class TestWindow : public IParamsControlWindow {
public:
    // With no dialog given, the destructor leaves the dialog alone. Tests that show the window in
    // the dialog pass it. Tests that want just a set of starting pens to compare with, such as
    // TestWindow(2), leave it out.
    explicit TestWindow(int traces, int precision = 3, TfrmParamsControl* dialog = nullptr)
        : precision(precision), dialog_(dialog)
    {
        // The colour depends on the index alone, so two windows with equal trace counts start with
        // equal pens. Indexes 0, 1 and 2 give 0x000000, 0x8000FF and 0x1000000. Style starts at 0
        // and width at 1.
        for (int i = 0; i < traces; ++i)
            pens.push_back({static_cast<components::TColor>(0x0000FF * (i % 2) + 0x800000 * (i % 3)), 0, 1});
    }
    void DetachParamsDialog() override { ++detached; }
    int GetFrequencyPrecision() const override { return precision; }
    void SetFrequencyPrecision(int decimals) override { precision = decimals; }
    int GetTraceCount() const override { return static_cast<int>(pens.size()); }
    int GetTracePen(int index, TracePen& pen, std::string& title) const override
    {
        // An index outside 0 to GetTraceCount() - 1 returns -1 and leaves pen and title untouched.
        if (index < 0 || index >= GetTraceCount())
            return -1;
        pen = pens[static_cast<size_t>(index)];
        title = "Трасса " + std::to_string(index + 1);
        return 0;
    }
    // Unlike GetTracePen, this does not check the index, so the caller must pass that of an
    // existing trace.
    void SetTracePen(int index, const TracePen& pen) override { pens[static_cast<size_t>(index)] = pen; }
    void UpdateMemoryButtonImages() override { ++buttonUpdates; }

    ~TestWindow() override
    {
        // The dialog belongs to the fixture and outlives a window made in a test body, so it must
        // let go of the window here. The comparison matters once another window has taken the
        // dialog: that one must stay attached.
        if (dialog_ && dialog_->Window() == this)
            dialog_->SetTraceList(nullptr);
    }

    std::vector<TracePen> pens;
    int precision;
    TfrmParamsControl* dialog_;
    int detached = 0;
    int buttonUpdates = 0;
};

class ParamsControlDialog : public ::testing::Test {
protected:
    // A misspelt name gives a null pointer, which the callers use without a check.
    QComboBox* List(const char* name) { return dialog.findChild<QComboBox*>(name); }
    // Picks a line of a drop-down list the way a user does.
    void Pick(const char* name, int row)
    {
        QComboBox* list = List(name);
        // The popup has to be open before the row's rectangle is asked for, because the click goes
        // to that place in the view.
        list->showPopup();
        QAbstractItemView* view = list->view();
        const QRect rect = view->visualRect(view->model()->index(row, 0));
        QTest::mouseClick(view->viewport(), Qt::LeftButton, {}, rect.center());
        // Waiting for the popup to close keeps the next step from acting on a list that is still
        // open.
        test_support::WaitUntil([&] { return !view->isVisible(); });
    }
    void Click(const char* name) { QTest::mouseClick(dialog.findChild<QPushButton*>(name), Qt::LeftButton); }
    void Open(TestWindow& window)
    {
        // Hiding the dialog detaches it, so a window has to be attached again before every show.
        dialog.SetTraceList(&window);
        dialog.show();
    }

    // The order of these members matters. The application must exist before a widget is made, and
    // main before the dialog it parents. Destruction runs backwards, so the dialog is gone before
    // its parent could try to delete it.
    QApplication& application = test_support::Application();
    QWidget main;
    TfrmParamsControl dialog{&main};
};

TEST_F(ParamsControlDialog, DetachedAllListsAreDisabled)
{
    for (const char* name : {"ComboBoxFreqAcc", "ComboBoxTrace", "ColorBoxLineColor", "ComboBoxLineWidth",
                             "ComboBoxLineStyle"}) {
        EXPECT_FALSE(List(name)->isEnabled()) << name;
        EXPECT_EQ(List(name)->currentIndex(), -1) << name;
    }
}

TEST_F(ParamsControlDialog, OkKeepsAColourAndCancelOrClosingRestoresIt)
{
    TestWindow window(3, 3, &dialog);
    const std::vector<TracePen> before = window.pens;
    // "caption" is not a button: it stands for closing the window itself, which must act like
    // Cancel.
    for (const char* closer : {"BitBtnOK", "BitBtnCancel", "caption"}) {
        // The OK pass leaves trace 1 red and the precision at 6, so the starting state is put back
        // before the dialog attaches and takes it as the state to restore.
        window.pens = before;
        window.precision = 3;
        Open(window);
        Pick("ComboBoxTrace", 1);
        Pick("ColorBoxLineColor", 9); // red
        // The window has the new colour before any button is pressed. Trace 1 started as 0x8000FF,
        // so this is a real change.
        EXPECT_EQ(window.pens[1].color, 0x0000FFu) << closer;
        Pick("ComboBoxFreqAcc", 1);
        EXPECT_EQ(window.precision, 6);
        if (std::string(closer) == "caption")
            dialog.close();
        else
            Click(closer);
        EXPECT_FALSE(dialog.isVisible());
        if (std::string(closer) == "BitBtnOK") {
            EXPECT_EQ(window.pens[1].color, 0x0000FFu);
            EXPECT_EQ(window.precision, 6);
        } else {
            // The whole vector is compared, so a restore that touched a neighbouring trace would
            // show as well.
            EXPECT_EQ(window.pens, before) << closer;
            EXPECT_EQ(window.precision, 3) << closer;
        }
        EXPECT_EQ(dialog.Window(), nullptr) << closer; // hiding detaches
    }
    QTest::keyClick(&dialog, Qt::Key_Escape); // hidden: nothing
}

// Picking another trace, with the mouse or the arrow keys, shows that trace's pen and changes no
// trace's pen.
TEST_F(ParamsControlDialog, PickingATraceShowsItsPen)
{
    TestWindow window(3, 3, &dialog);
    // Colours, styles and widths differ between the traces, so a list still showing the previous
    // trace's value is noticed.
    window.pens = {{0x0000FF, 0, 1}, {0x008000, 3, 1}, {0x123456, 0, 3}};
    const std::vector<TracePen> pens = window.pens;
    Open(window);
    struct Move {
        const char* name;
        std::function<void()> pick;
        int trace; // the trace picked
    };
    // The moves form a chain: the arrow up gets from trace 2 to 1, and the arrow down from trace 0
    // to 1. Reordering them changes the expected traces.
    const Move moves[] = {
        {"the third clicked", [&] { Pick("ComboBoxTrace", 2); }, 2},
        {"the arrow up", [&] { QTest::keyClick(List("ComboBoxTrace"), Qt::Key_Up); }, 1},
        {"the first clicked", [&] { Pick("ComboBoxTrace", 0); }, 0},
        {"the arrow down", [&] { QTest::keyClick(List("ComboBoxTrace"), Qt::Key_Down); }, 1},
    };
    for (const Move& move : moves) {
        SCOPED_TRACE(move.name);
        move.pick();
        const TracePen& pen = pens[static_cast<size_t>(move.trace)];
        EXPECT_EQ(List("ComboBoxTrace")->currentIndex(), move.trace);
        EXPECT_EQ(List("ColorBoxLineColor")->currentData().toUInt(), pen.color);
        EXPECT_EQ(List("ComboBoxLineWidth")->currentIndex(), pen.width - 1);
        EXPECT_EQ(List("ComboBoxLineStyle")->currentIndex(), pen.style);
        EXPECT_EQ(List("ComboBoxLineStyle")->isEnabled(), pen.width == 1);
    }
    // Filling the lists for a picked trace changes their values too, and that must not be written
    // back as if the user had edited the pen.
    EXPECT_EQ(window.pens, pens);
    EXPECT_TRUE(test_support::SaveScreenshot(dialog, "display_parameters_trace"));
}

TEST_F(ParamsControlDialog, WidthAboveOneDisablesTheStyleList)
{
    TestWindow window(2, 3, &dialog);
    window.pens[0] = {0x123456, 2, 1}; // a colour not in the list
    Open(window);
    EXPECT_EQ(List("ColorBoxLineColor")->currentText(), "Пользовательский");
    EXPECT_EQ(List("ComboBoxLineStyle")->currentIndex(), 2);
    Pick("ComboBoxLineWidth", 2);
    EXPECT_FALSE(List("ComboBoxLineStyle")->isEnabled());
    // Row 2 means width 3. Style 2 stays in the pen although its list is now disabled.
    EXPECT_EQ(window.pens[0], (TracePen{0x123456, 2, 3}));
    test_support::SaveScreenshot(dialog, "display_parameters");
    Pick("ComboBoxLineWidth", 0);
    EXPECT_TRUE(List("ComboBoxLineStyle")->isEnabled());
    Pick("ComboBoxLineStyle", 4);
    EXPECT_EQ(window.pens[0], (TracePen{0x123456, 4, 1}));
    // Three edits were made: width 3, width 1 and style 4. More updates than one per edit are
    // allowed.
    EXPECT_GE(window.buttonUpdates, 3);
}

// "Другой..." opens the colour dialog on the trace's colour; the colour taken there becomes the
// trace's, under "Пользовательский".
TEST_F(ParamsControlDialog, OtherOpensTheColourDialogAndItsColourIsTheTraces)
{
    TestWindow window(2, 3, &dialog);
    Open(window);
    const QColor chosen(0x12, 0x9A, 0x56);
    QColor shownFirst;
    const auto takeColour = [&](QDialog& opened) {
        auto* colours = qobject_cast<QColorDialog*>(&opened);
        ASSERT_NE(colours, nullptr) << opened.metaObject()->className();
        // The opening colour has to be read before the next line replaces it.
        shownFirst = colours->currentColor();
        colours->setCurrentColor(chosen);
        auto* buttons = colours->findChild<QDialogButtonBox*>();
        ASSERT_NE(buttons, nullptr);
        QTest::mouseClick(buttons->button(QDialogButtonBox::Ok), Qt::LeftButton);
    };
    // The line that opens the colour dialog is the last one, so its row is taken from the count.
    const int other = List("ColorBoxLineColor")->count() - 1;
    test_support::WithModalDialog([&] { Pick("ColorBoxLineColor", other); }, takeColour);
    // The window's own pen already has the new colour by now, so the starting colour comes from a
    // fresh window with the same trace count.
    const QColor traceColour = components::ToQColor(TestWindow(2).pens[0].color);
    EXPECT_EQ(shownFirst.name().toStdString(), traceColour.name().toStdString());
    EXPECT_EQ(window.pens[0].color, components::ToTColor(chosen));
    EXPECT_EQ(List("ColorBoxLineColor")->currentText(), "Пользовательский");
}

TEST_F(ParamsControlDialog, PrecisionOpensOnTheMatchingLine)
{
    // The boundary lies between 3 and 4 decimals: 4 already selects the finer line, and 3 still
    // the coarser one.
    for (auto [precision, line] : {std::pair{6, "1 Гц"}, {4, "1 Гц"}, {3, "1 КГц"}, {0, "1 КГц"}}) {
        TestWindow window(1, precision, &dialog);
        dialog.SetTraceList(&window);
        EXPECT_EQ(List("ComboBoxFreqAcc")->currentText(), line) << precision;
        dialog.SetTraceList(nullptr);
    }
}

TEST_F(ParamsControlDialog, ASecondWindowTakesTheDialogAndTheFirstIsTold)
{
    TestWindow first(2, 3, &dialog), second(25, 3, &dialog); // more traces than the old 20 saved pens
    Open(first);
    dialog.SetTraceList(&second);
    EXPECT_EQ(first.detached, 1);
    EXPECT_EQ(List("ComboBoxTrace")->count(), 25);
    Pick("ComboBoxTrace", 24);
    Pick("ColorBoxLineColor", 2);
    EXPECT_EQ(second.pens[24].color, 0x008000u);
    // The first window's pens equal those of a fresh two-trace window, so the edit went to the
    // second window alone.
    EXPECT_EQ(first.pens, TestWindow(2).pens);
    Click("BitBtnCancel");
    EXPECT_EQ(second.pens, TestWindow(25).pens);
    EXPECT_EQ(second.detached, 1);
}

} // namespace

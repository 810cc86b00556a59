// The synchronisation-wait window and the profiles dialog.
#include "app/Tfrm_profiles_control.h"
#include "windows/Tfrm_synchro_wait.h"

#include "support/QtTestSupport.h"
#include "support/ScriptedMessageService.h"

#include <QLabel>
#include <QLineEdit>
#include <QListWidget>
#include <QPushButton>
#include <QTest>
#include <gtest/gtest.h>

namespace {

// Checks that the cancel button runs the handler once and that text set by the caller survives the
// click and the hiding.
TEST(SynchroWait, CancelRunsTheStopRoutineAndTheTextStays)
{
    // Qt needs its application object before the first QWidget is built.
    test_support::Application();
    QWidget window;
    window.setGeometry(100, 100, 800, 600);
    window.show();
    Tfrm_synchro_wait wait(&window);
    EXPECT_EQ(wait.Text(), "Ожидание сигнала синхронизации");
    EXPECT_EQ(wait.windowTitle(), "");
    int stops = 0;
    // The handler hides the window itself, so the visibility check below shows that the click
    // reached it, not that the window closes on its own.
    wait.SetCancelHandler([&] {
        wait.hide();
        ++stops;
    });
    wait.SetText("Ожидание сигнала синхронизации на входе 2");
    wait.show();
    test_support::SaveScreenshot(wait, "synchro_wait");
    QTest::mouseClick(wait.findChild<QPushButton*>("bt_cancel"), Qt::LeftButton);
    EXPECT_EQ(stops, 1);
    EXPECT_FALSE(wait.isVisible());
    EXPECT_EQ(wait.Text(), "Ожидание сигнала синхронизации на входе 2");
    // Measured after the longer text went in, so a window that grew with its label would fail
    // here.
    EXPECT_EQ(wait.size(), QSize(266, 138));
}

class ProfilesDialog : public ::testing::Test {
protected:
    // Buttons are found by object name; a name the dialog lacks gives a null pointer.
    void Click(const char* name) { QTest::mouseClick(dialog.findChild<QPushButton*>(name), Qt::LeftButton); }
    // Members are built in this order, so the application and the message service exist before the
    // dialog and outlive it.
    QApplication& application = test_support::Application();
    test_support::ScriptedMessageService boxes;
    Tfrm_profiles_control dialog;
};

TEST_F(ProfilesDialog, ButtonsNeedASelectionOrAName)
{
    dialog.show();
    for (const char* button : {"bt_load", "bt_save", "bt_delete"})
        Click(button);
    EXPECT_EQ(boxes.Texts(), std::vector<std::string>(3, "Профиль не выбран"));
    EXPECT_EQ(boxes.shown[0].icon, components::Icon::Information);
    Click("bt_create");
    EXPECT_EQ(boxes.Texts().back(), "Не указано имя нового профиля");
    EXPECT_EQ(boxes.shown.back().icon, components::Icon::Error);
    QTest::keyClicks(dialog.findChild<QLineEdit*>("edt_new_profile_name"), "wide band");
    // Drops the four boxes gathered so far (three without a selection, one without a name), so the
    // check below sees the second create click alone.
    boxes.shown.clear();
    Click("bt_create"); // the hook refuses: the dialog stays
    EXPECT_TRUE(boxes.shown.empty());
    EXPECT_TRUE(dialog.isVisible());
    test_support::SaveScreenshot(dialog, "profiles_dialog");
}

TEST_F(ProfilesDialog, ASelectedProfileIsLoadedAndAnAgreeingHookSaves)
{
    auto* names = dialog.findChild<QListWidget*>("lb_profile_names");
    names->addItems({"Первый", "Второй"});
    // Rows count from zero, so 1 picks "Второй".
    names->setCurrentRow(1);
    dialog.show();
    Click("bt_load");
    EXPECT_EQ(dialog.result(), QDialog::Accepted);
    EXPECT_EQ(dialog.SelectedName(), "Второй");

    std::vector<std::string> asked;
    dialog.SetSaveHook([&](const std::string& name) {
        asked.push_back(name);
        return true;
    });
    // Loading closed the dialog; it must be visible again to take a click.
    dialog.show();
    Click("bt_save");
    EXPECT_EQ(asked, std::vector<std::string>{"Второй"});
    EXPECT_FALSE(dialog.isVisible());
    dialog.show();
    Click("bt_cancel");
    // show() does not reset a dialog's result, so Rejected comes from the cancel click.
    EXPECT_EQ(dialog.result(), QDialog::Rejected);
}

} // namespace

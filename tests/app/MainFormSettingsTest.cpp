// The program settings with the real main window: the toolbar box acts live, Cancel restores,
// the position comes back at the next start, a missing settings file is reported once.
#include "AppTestSupport.h"
#include "app/ProgramDialogs.h"
#include "app/TAboutBox.h"
#include "app/TMainForm.h"
#include "app/TfrmParamsControl.h"
#include "app/Tfrm_prog_set.h"
#include "support/QtTestSupport.h"
#include "support/ScriptedMessageService.h"

#include <QAction>
#include <QCheckBox>
#include <QPushButton>
#include <QTest>
#include <QTimer>
#include <QToolBar>

#include <gtest/gtest.h>

using namespace app_test;

namespace {

class MainFormSettings : public ::testing::Test {
protected:
    // Returns only after the window is visible. A test starts the program anew by resetting the
    // old form and calling this again, with the same folders.
    std::unique_ptr<TMainForm> Start()
    {
        auto form = std::make_unique<TMainForm>();
        form->SetEndProgram([] {});
        form->show();
        test_support::WaitUntil([&] { return form->isVisible(); });
        return form;
    }
    // Runs `steps` inside the settings dialog opened from the menu.
    void InSettings(TMainForm& form, std::function<void(Tfrm_prog_set&)> steps)
    {
        Tfrm_prog_set& settings = form.ProgramSettings();
        // Queued before the trigger, because the dialog holds trigger() until it closes and the
        // steps run from the dialog's own event loop. The steps must therefore end with a click
        // that closes it. Capturing by reference relies on the same order: both references are
        // used before this function returns.
        QTimer::singleShot(0, &form, [&] { steps(settings); });
        form.findChild<QAction*>("mi_global_set")->trigger();
    }
    static void Click(QWidget& dialog, const char* name)
    {
        QTest::mouseClick(dialog.findChild<QAbstractButton*>(name), Qt::LeftButton);
    }

    // Members are built in this order and destroyed in reverse, so the application outlives the
    // folders and the message boxes.
    QApplication& application = test_support::Application();
    TestFolders folders;
    test_support::ScriptedMessageService boxes;
};

TEST_F(MainFormSettings, TheToolbarBoxActsLiveAndCancelRestoresIt)
{
    auto form = Start();
    auto* toolbar = form->findChild<QToolBar*>("ToolBar2");
    EXPECT_TRUE(toolbar->isVisible());
    InSettings(*form, [&](Tfrm_prog_set& settings) {
        Click(settings, "chb_hide_main_frm_toolbar");
        EXPECT_FALSE(toolbar->isVisible());
        // Lets the window lay itself out without the toolbar before the picture is taken.
        QCoreApplication::processEvents();
        test_support::SaveScreenshot(*form, "main_form_toolbar_hidden");
        Click(settings, "but_cancel");
    });
    EXPECT_TRUE(toolbar->isVisible());
    InSettings(*form, [&](Tfrm_prog_set& settings) {
        Click(settings, "chb_hide_main_frm_toolbar");
        Click(settings, "but_ok");
    });
    EXPECT_FALSE(toolbar->isVisible());
    // The first form has to be gone before the next starts, so that the second one can only know
    // the choice from what was saved.
    form.reset();

    form = Start(); // the next start hides it at once
    EXPECT_FALSE(form->findChild<QToolBar*>("ToolBar2")->isVisible());
    EXPECT_TRUE(boxes.shown.empty());
}

TEST_F(MainFormSettings, ThePositionComesBackAtTheNextStart)
{
    auto form = Start();
    InSettings(*form, [&](Tfrm_prog_set& settings) {
        Click(settings, "chb_save_main_frm_pos");
        Click(settings, "but_ok");
    });
    form->move(30, 40);
    form->resize(700, 500);
    // Read back instead of assuming (30, 40), since the window system may place the window
    // elsewhere.
    const QPoint pos = form->pos();
    form.reset();

    form = Start();
    EXPECT_EQ(form->pos(), pos);
    EXPECT_EQ(form->size(), QSize(700, 500));
    form.reset();
    form = Start(); // no creep
    EXPECT_EQ(form->pos(), pos);
}

TEST_F(MainFormSettings, AMissingFileIsReportedOnceAndWrittenAtTheEnd)
{
    // Removed before the form exists, so that its first load already fails.
    fs::remove(folders.Settings());
    auto form = Start();
    EXPECT_EQ(boxes.Texts(), std::vector<std::string>{"Ошибка при загрузке настроек программы\nНе удалось открыть файл " +
                                                      folders.Settings().string() + ": нет такого файла или папки"});
    EXPECT_TRUE(form->findChild<QToolBar*>("ToolBar2")->isVisible());
    form.reset();
    // The file appears with the default contents, equal byte for byte to the settings file in the
    // source tree.
    EXPECT_EQ(ReadFile(folders.Settings()), ReadFile(fs::path(K5T_SOURCE_DIR) / "app/Data/settings.xml"));
}

TEST_F(MainFormSettings, TheAboutBoxOpensFromTheHelpMenu)
{
    ProgramDialogs dialogs;
    auto form = Start();
    bool shown = false;
    // Queued first for the same reason as in InSettings. The visibility is noted while the box is
    // open, then a click on the box itself closes it and lets trigger() return.
    QTimer::singleShot(0, form.get(), [&] {
        shown = dialogs.AboutBox().isVisible();
        QTest::mouseClick(&dialogs.AboutBox(), Qt::LeftButton);
    });
    form->findChild<QAction*>("HelpAbout1")->trigger();
    EXPECT_TRUE(shown);
    EXPECT_FALSE(dialogs.AboutBox().isVisible());
    EXPECT_EQ(form->ParamsControl().parentWidget(), form.get());
}

} // namespace

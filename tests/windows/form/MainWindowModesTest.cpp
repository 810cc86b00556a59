// Meltra's main window opens the measurement windows through the mode start (key groups "sg"
// and "dm" against the emulator on loopback); Start on the real toolbar draws the traces.
#include "app/AppTestSupport.h"
#include "app/TDeviceManager.h"
#include "app/TMainForm.h"
#include "support/QtTestSupport.h"
#include "support/ScriptedMessageService.h"
#include "app/MeasurementModeWindows.h"
#include "app/PowMesAndGenMode.h"
#include "windows/TfrmChartForm.h"

#include <QAction>
#include <QMdiArea>
#include <QMdiSubWindow>
#include <QScreen>
#include <QScrollArea>
#include <QScrollBar>
#include <QTest>
#include <QToolBar>
#include <gtest/gtest.h>
#include <qcustomplot.h>

using namespace app_test;
using test_support::WaitUntil;

TEST(MainWindowModes, KeyGroupsOpenMeasurementWindowsThatMeasure)
{
    test_support::Application();
    TestFolders folders;
    Emulator emulator;
    test_support::ScriptedMessageService boxes;
    // The window builders are registered for the whole process, so the end of the test replaces
    // them with empty ones.
    windows::RegisterMeasurementWindows();
    for (const char* mode : {"sg", "dm"}) {
        // Address, port and mode go into one argument without separators; for the first pass it
        // ends in "-msg". Each pass gets a new main window.
        auto main = std::make_unique<TMainForm>(
            std::vector<std::string>{"-a127.0.0.1:" + std::to_string(emulator.Port()) + "-m" + mode});
        main->SetEndProgram([] {});
        main->resize(1200, 800);
        main->show();
        ASSERT_TRUE(WaitUntil([&] { return main->DeviceManager().DeviceCount() == 1u; })) << mode;
        ASSERT_EQ(main->MdiArea().subWindowList().size(), 1) << mode;
        auto* form = qobject_cast<windows::TfrmChartForm*>(main->MdiArea().subWindowList().at(0)->widget());
        ASSERT_NE(form, nullptr);
        auto* start = form->findChild<QAction*>("tbtStart");
        // The click goes to the button the toolbar made for the action, so the path a user takes
        // is tested rather than the action alone.
        QTest::mouseClick(form->findChild<QToolBar*>("ToolbarControl")->widgetForAction(start), Qt::LeftButton);
        auto* plot = form->findChild<QCustomPlot*>("Chart");
        // A complete first sweep has 501 points in mode "sg" and 15 in "dm".
        const int points = std::string(mode) == "sg" ? 501 : 15;
        ASSERT_TRUE(WaitUntil([&] { return plot->graph(0)->data()->size() == points; }, 20000)) << mode;
        WaitUntil([] { return false; }, 200);
        EXPECT_TRUE(test_support::SaveScreenshot(*main, std::string("meltra_") + mode));
        main->MdiArea().subWindowList().at(0)->close(); // releases the device once the close returned
        // The next pass connects to the same emulator, so the device has to be released first.
        EXPECT_TRUE(WaitUntil([&] { return main->DeviceManager().DeviceCount() == 0u; })) << mode;
    }
    for (DeviceMode mode : {DeviceMode::SwrAndGfc, DeviceMode::DynMeas})
        SetModeWindowBuilder(mode, {});
}

TEST(MainWindowModes, FirstStartOpensEachWindowWholeOnTheScreen)
{
    test_support::Application();
    TestFolders folders; // settings without a saved position
    Emulator emulator;
    test_support::ScriptedMessageService boxes;
    windows::RegisterMeasurementWindows();
    // The third mode's builder is set separately, and is cleared with the other two at the end.
    SetModeWindowBuilder(DeviceMode::GenAndPm, BuildPowMesAndGenWindow);
    for (const char* mode : {"sg", "dm", "gp"}) {
        TMainForm main({"-a127.0.0.1:" + std::to_string(emulator.Port()) + "-m" + mode});
        main.SetEndProgram([] {});
        main.show();
        ASSERT_TRUE(WaitUntil([&] { return main.DeviceManager().DeviceCount() == 1u; })) << mode;
        EXPECT_EQ(main.frameGeometry().size(), main.screen()->availableGeometry().size()) << mode;
        ASSERT_EQ(main.MdiArea().subWindowList().size(), 1) << mode;
        QMdiSubWindow* sub = main.MdiArea().subWindowList().at(0);
        QWidget* viewport = main.MdiArea().viewport();
        // The window's rectangle is translated into the viewport's coordinates and must lie wholly
        // inside it, so no edge is cut off.
        EXPECT_TRUE(viewport->rect().contains(QRect(sub->mapTo(viewport, QPoint(0, 0)), sub->size()))) << mode;
        // expandedTo takes the larger of each dimension, so equality means that neither is below
        // the minimum: 800 x 600 with a hint of 700 x 650 would give 800 x 650 and fail.
        EXPECT_EQ(sub->size().expandedTo(sub->minimumSizeHint()), sub->size()) << mode;
        // A window without a scroll area skips this check. A scroll bar whose maximum is 0 has
        // nothing to scroll, so the panel's contents fit whole.
        if (auto* panel = sub->findChild<QScrollArea*>()) { // the measurement window's parameter panel
            for (QScrollBar* bar : {panel->verticalScrollBar(), panel->horizontalScrollBar()})
                EXPECT_EQ(bar->maximum(), 0) << mode;
        }
        WaitUntil([] { return false; }, 200);
        EXPECT_TRUE(test_support::SaveScreenshot(main, std::string("first_start_") + mode));
        sub->close();
        EXPECT_TRUE(WaitUntil([&] { return main.DeviceManager().DeviceCount() == 0u; })) << mode;
    }
    for (DeviceMode mode : {DeviceMode::SwrAndGfc, DeviceMode::DynMeas, DeviceMode::GenAndPm})
        SetModeWindowBuilder(mode, {});
}

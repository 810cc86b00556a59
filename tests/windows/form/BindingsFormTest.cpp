// The measurement window's controls each through its own binding, on the real widgets against
// the emulator: what the user sees of a click, a key or a typed value (the instrument's sweep,
// the calibration band and state, the run state, the holding traces).
#include "support/Files.h"
#include "windows/form/ChartFormFixture.h"

#include "windows/ChartWindow.h"

#include <QLabel>
#include <QMenu>
#include <QMenuBar>
#include <QRadioButton>
#include <QTabBar>

#include <unistd.h>

#include <filesystem>

using namespace windows;

namespace {

class BindingsForm : public windows_form_test::ChartForm {
protected:
    void StartSweeping()
    {
        Trigger("tbtStart");
        ASSERT_TRUE(test_support::WaitUntil([&] { return Points(0) == 501; }, 20000));
    }
    // The running sweep takes the window's parameters again after the action: a point count
    // set on the edit without announcing it reaches the instrument only through the action.
    bool SweepTakesParametersAfter(const std::function<void()>& action)
    {
        points = points == 201 ? 203 : 201;
        Spin("edtPointsNumber")->SetValue(points);
        action();
        const bool taken = test_support::WaitUntil([&] { return Points(0) == points; }, 20000);
        int instrumentPoints = 0;
        emulator->Run([&](emu::EmulatorServer& s) { instrumentPoints = static_cast<int>(s.Device().Instrument().Points()); });
        return taken && instrumentPoints == points;
    }
    std::string Text(const char* label) { return Find<QLabel>(label)->text().toStdString(); }
    // Calibrates the side the window starts with (the left): "Сохранить" then follows the side
    // chosen.
    void ExpectSaveFollowsTheSideCalibrated(const QPushButton& save)
    {
        ASSERT_TRUE(Calibrate());
        EXPECT_TRUE(save.isEnabled());
        Click("rbCalibChanRight");
        EXPECT_FALSE(save.isEnabled());
        Click("rbCalibChanLeft");
        EXPECT_TRUE(save.isEnabled());
    }

    int points = 501;
};

} // namespace

TEST_F(BindingsForm, ABoxThatStandsForAnEntryDisablesItAndReachesTheSweep)
{
    // Without power calibration data the device filter refuses its parameters: only the
    // synthesiser's box can show its change in the sweep.
    struct {
        const char* box;
        const char* entry;
        bool entryAtStart;
        bool reachesSweep;
    } cases[] = {{"chb_use_synth_frequency", "edt_fixed_frequency", false, true},
                 {"chb_power_calibration_enabled", "edtPowerLev", true, false}};
    Open(SwrAndGfc);
    StartSweeping();
    for (const auto& c : cases) {
        Find<QCheckBox>(c.box)->setEnabled(true); // as after a power calibration
        auto* entry = Spin(c.entry);
        EXPECT_EQ(entry->isEnabled(), c.entryAtStart) << c.box;
        for (bool entryEnabled : {!c.entryAtStart, c.entryAtStart}) {
            if (c.reachesSweep)
                EXPECT_TRUE(SweepTakesParametersAfter([&] { Click(c.box); })) << c.box;
            else
                Click(c.box);
            EXPECT_EQ(entry->isEnabled(), entryEnabled) << c.box;
        }
    }
}

TEST_F(BindingsForm, SyncControlsReachTheRunningSweep)
{
    Open(SwrAndGfc);
    StartSweeping();
    EXPECT_TRUE(SweepTakesParametersAfter([&] { Type("edt_sync_out_duration", "5"); }));
    // Each button in turn, ending on the one checked at the start.
    for (const char* name : {"rbt_sync_in_start_interval", "rbt_sync_in_next_point", "rbt_sync_in_start_measure",
                             "rbt_sync_in_not_used", "rbt_sync_out_start_sweep", "rbt_sync_out_next_point",
                             "rbt_sync_out_PPL_lock", "rbt_sync_out_translate_input", "rbt_sync_out_not_used"}) {
        ASSERT_TRUE(Find<QRadioButton>(name)->isEnabled()) << name;
        EXPECT_TRUE(SweepTakesParametersAfter([&] { Click(name); })) << name;
        EXPECT_TRUE(Find<QRadioButton>(name)->isChecked()) << name;
    }
    EXPECT_TRUE(messages.shown.empty());
}

TEST_F(BindingsForm, F5AndTheStartMenuStartAndStopBothWindowKinds)
{
    for (WindowKind kind : {SwrAndGfc, DynMeas}) {
        controller.reset();
        Open(kind);
        const int swept = kind == DynMeas ? 15 : 501;
        main.activateWindow(); // the menu's shortcut follows the focus
        ASSERT_TRUE(QTest::qWaitForWindowActive(&main));
        area->setActiveSubWindow(form_sub());
        QTest::keyClick(form, Qt::Key_F5);
        EXPECT_FALSE(Stopped()) << int(kind);
        ASSERT_TRUE(test_support::WaitUntil([&] { return Points(0) == swept; }, 20000)) << int(kind);
        EXPECT_EQ(Find<QAction>("mnuStart")->text(), "Стоп");
        QTest::keyClick(form, Qt::Key_F5);
        ASSERT_TRUE(test_support::WaitUntil([&] { return Stopped(); }, 20000)) << int(kind);
        EXPECT_EQ(Find<QAction>("mnuStart")->text(), "Старт");

        // "Управление → Старт" with the mouse.
        QMenuBar* bar = form->menuBar();
        QAction* run = nullptr;
        for (QAction* action : bar->actions())
            if (action->text() == "Управление")
                run = action;
        ASSERT_NE(run, nullptr);
        QTest::mouseClick(bar, Qt::LeftButton, {}, bar->actionGeometry(run).center());
        QMenu* menu = run->menu();
        ASSERT_TRUE(test_support::WaitUntil([&] { return menu->isVisible(); }));
        QTest::mouseClick(menu, Qt::LeftButton, {}, menu->actionGeometry(Find<QAction>("mnuStart")).center());
        EXPECT_FALSE(Stopped()) << int(kind);
        Trigger("tbtStop");
        ASSERT_TRUE(test_support::WaitUntil([&] { return Stopped(); }, 20000)) << int(kind);
    }
}

TEST_F(BindingsForm, CalibrationBandFollowsTheSweepUntilACalibrationIsStarted)
{
    Open(SwrAndGfc);
    Type("edtMinFreq", "100");
    Type("edtMaxFreq", "300");
    Type("edtPointsNumber", "21");
    ClickTab("tsCalibrate");
    EXPECT_EQ(Spin("edt_min_calib_freq")->GetValue(), 100);
    EXPECT_EQ(Spin("edt_max_calib_freq")->GetValue(), 300);
    EXPECT_EQ(Spin("edt_calib_points_num")->GetValue(), 21);
    ASSERT_TRUE(Calibrate());
    ClickTab("tsDeviceParams");
    Type("edtMinFreq", "200");
    ClickTab("tsCalibrate");
    EXPECT_EQ(Spin("edt_min_calib_freq")->GetValue(), 100);
}

TEST_F(BindingsForm, CalibrationOfTheChosenSideOverTheTypedBandIsSavedAndLoaded)
{
    const test_support::TempFolder folder;
    const auto file = folder / "calibration";
    Open(SwrAndGfc);
    ClickTab("tsCalibrate");
    Click("rbCalibChanRight");
    Type("edt_min_calib_freq", "1000");
    Type("edt_max_calib_freq", "2000");
    Type("edt_calib_points_num", "21");
    ASSERT_TRUE(Calibrate());
    const std::string band = "1000,000МГц - 2000,000МГц;21-точек";
    EXPECT_EQ(Text("lb_right_chan_range"), band);
    EXPECT_TRUE(Find<QCheckBox>("chbAccountRightChanCalib")->isChecked());
    EXPECT_FALSE(Find<QCheckBox>("chbAccountLeftChanCalib")->isChecked());

    messages.fileNames.push_back(file.string());
    QTest::mouseClick(Find<QPushButton>("btSaveCalib"), Qt::LeftButton);
    ASSERT_EQ(messages.dialogs.size(), 1u);
    EXPECT_EQ(messages.dialogs[0].fileName, "Calib_R_1");
    ASSERT_TRUE(std::filesystem::exists(file));

    controller.reset(); // a new window of the same instrument
    Open(SwrAndGfc);
    ClickTab("tsCalibrate");
    Click("rbCalibChanRight");
    EXPECT_EQ(Text("lbRightFileNameAndPowerLevel"), "Некалиброванный");
    messages.shown.clear(); // the calibration's question
    messages.fileNames.push_back(file.string());
    QTest::mouseClick(Find<QPushButton>("btLoadCalib"), Qt::LeftButton);
    EXPECT_EQ(Text("lb_right_chan_range"), band);
    EXPECT_NE(Text("lbRightFileNameAndPowerLevel"), "Некалиброванный");
    EXPECT_TRUE(Find<QCheckBox>("chbAccountRightChanCalib")->isEnabled());
    EXPECT_EQ(messages.Texts(), std::vector<std::string>{});
}

// A window with no calibration has nothing to save: "Сохранить" waits for a calibration of the
// side chosen.
TEST_F(BindingsForm, InASweepWindowSaveCalibrationWaitsForACalibrationOfTheSideChosen)
{
    Open(SwrAndGfc);
    ClickTab("tsCalibrate");
    auto* save = Find<QPushButton>("btSaveCalib");
    EXPECT_FALSE(save->isEnabled());
    QTest::mouseClick(save, Qt::LeftButton);
    EXPECT_TRUE(messages.dialogs.empty());
    EXPECT_TRUE(messages.shown.empty()) << messages.shown.front().text;
    test_support::SaveScreenshot(main, "calibration_page_without_calibration");
    Type("edt_calib_points_num", "21");
    ExpectSaveFollowsTheSideCalibrated(*save);
}

TEST_F(BindingsForm, InTheDynamicWindowSaveCalibrationFollowsTheSideChosen)
{
    Open(DynMeas);
    ClickTab("tsCalibrate");
    auto* save = Find<QPushButton>("btSaveCalib");
    ExpectSaveFollowsTheSideCalibrated(*save);
}

TEST_F(BindingsForm, EachResetButtonRestartsTheHoldingOfItsOwnSide)
{
    // Work series 2 and 3 hold the left channel's maximum and minimum, 4 and 5 the right's.
    struct {
        const char* button;
        int channel, holds[2], others[2];
    } cases[] = {{"Button4", 0, {2, 3}, {4, 5}}, {"Button2", 1, {4, 5}, {2, 3}}};
    Open(SwrAndGfc);
    for (const char* hold : {"chb_left_frame_aver_max", "chb_left_frame_aver_min", "chb_right_frame_aver_max",
                             "chb_right_frame_aver_min"})
        Click(hold);
    StartSweeping();
    Trigger("tbtStop");
    ASSERT_TRUE(test_support::WaitUntil([&] { return Stopped(); }, 20000));
    for (const auto& c : cases) {
        // Stale holding: extremes the next sweeps would keep.
        const auto stale = [](int graph) { return graph % 2 == 0 ? 100 : -100; };
        for (int graph : {2, 3, 4, 5})
            for (auto it = Plot()->graph(graph)->data()->begin(); it != Plot()->graph(graph)->data()->end(); ++it)
                it->value = stale(graph);
        QTest::mouseClick(Find<QPushButton>(c.button), Qt::LeftButton);
        const auto channel = Plot()->graph(c.channel)->data();
        for (int graph : c.holds) {
            const auto held = Plot()->graph(graph)->data();
            ASSERT_EQ(held->size(), channel->size()) << c.button;
            for (int i = 0; i < channel->size(); ++i)
                EXPECT_EQ(held->at(i)->value, channel->at(i)->value) << c.button << " " << graph;
        }
        for (int graph : c.others) {
            ASSERT_FALSE(Plot()->graph(graph)->data()->isEmpty()) << c.button << " " << graph;
            EXPECT_EQ(Plot()->graph(graph)->data()->at(0)->value, stale(graph)) << c.button << " " << graph;
        }
    }
}

// Only a change of the active window among the main window's children shows the first page;
// the user switching to another program and back finds the page he left.
TEST_F(BindingsForm, ActivationShowsTheFirstParameterPage)
{
    Open(SwrAndGfc);
    auto* other = area->addSubWindow(new QWidget);
    other->show();
    area->setActiveSubWindow(form_sub());
    main.activateWindow();
    ASSERT_TRUE(QTest::qWaitForWindowActive(&main));
    ClickTab("tsCalibrate");

    // The user switches to another program and back: the main window and the application are
    // deactivated, the area deactivates its child; on the way back it activates the same child.
    const auto send = [](QObject* to, QEvent::Type type) {
        QEvent event(type);
        QCoreApplication::sendEvent(to, &event);
    };
    send(area, QEvent::WindowDeactivate);
    send(qApp, QEvent::ApplicationDeactivate);
    ASSERT_EQ(area->activeSubWindow(), nullptr);
    send(qApp, QEvent::ApplicationActivate);
    send(area, QEvent::WindowActivate);
    ASSERT_EQ(area->activeSubWindow(), form_sub());
    EXPECT_EQ(Find<QTabWidget>("tcParams")->currentWidget()->objectName(), "tsCalibrate");

    area->setActiveSubWindow(other);
    area->setActiveSubWindow(form_sub());
    EXPECT_EQ(Find<QTabWidget>("tcParams")->currentWidget()->objectName(), "tsDeviceParams");
}

// The window controller with the real worker thread and filters against the emulator (and a
// recording instrument where the order of requests matters): start and stop, edits during a
// run, calibrations filed and applied, errors, synchronisation waits and teardown.
#include "StationFixture.h"

#include "link/GraphEvent.h"
#include "support/LoopbackCable.h"
#include "windows/ChartParamsExchange.h"
#include "windows/FilterChartPower.h"

#include <algorithm>
#include <cmath>

using namespace windows;
using namespace windows_test;

namespace {

// Lists the names in the order in which the thread holds its filters, so a test can tell from the
// first one whether the measurement or a calibration chain is in place.
std::vector<std::string> FilterNames(nsETThread::EventingTackingThread& thread)
{
    std::vector<std::string> names;
    for (Filter* filter : thread.GetFilters())
        names.push_back(filter->GetName());
    return names;
}

// The group of radio buttons that selects the side to calibrate. CheckRadio needs the whole group
// to mark one of them.
const std::vector<std::string> CalibSides = {"rbCalibChanLeft", "rbCalibChanRight"};

} // namespace

TEST_F(Station, StartDrawsBothTracesStopParksTheWorkerStartAgainMeasures)
{
    StartEmulator();
    Open(SwrAndGfc);
    EXPECT_EQ(FilterNames(controller->Thread()),
              (std::vector<std::string>{"K5TDeviceFilter", "SmoothingFilter", "ToChartGraphicsFilter"}));
    EXPECT_TRUE(Stopped());
    ASSERT_TRUE(parts.Click("tbtStart"));
    EXPECT_EQ(window().GetRunState(), GuiRunState::Running);
    ASSERT_TRUE(Sweeps(2));
    for (int side = 0; side < 2; ++side) {
        FakeTrace& trace = parts.chart.Trace(side);
        // ASSERT, because the last point is read by its index below.
        ASSERT_EQ(trace.PointCount(), 501);
        EXPECT_DOUBLE_EQ(trace.X(0), 10);
            // 501 points from 10 to 4000 make 500 steps of 7.98. The last x is compared with a
            // tolerance, since the step is no exact binary fraction.
            EXPECT_NEAR(trace.X(500), 4000, 1e-6);
        EXPECT_TRUE(std::all_of(trace.y.begin(), trace.y.end(), [](double v) { return std::isfinite(v); }));
    }
    EXPECT_FALSE(parts.chart.titles[Axis::Left].empty());

    ASSERT_TRUE(parts.Click("tbtStop"));
    // Stopping is not immediate: the worker has to finish its pass first, so the test serves
    // events until the window reports the stop.
    ASSERT_TRUE(Serve([&] { return Stopped(); }));
    // The thread is parked and not ended, which is why the next start can go on with the same
    // thread and filters.
    EXPECT_TRUE(controller->Thread().Suspended());
    EXPECT_FALSE(ErrorShown());

    ASSERT_TRUE(parts.Click("tbtStart"));
    EXPECT_TRUE(Sweeps(1));
}

TEST_F(Station, DynamicWindowSweepsThePowerRange)
{
    StartEmulator();
    Open(DynMeas);
    EXPECT_EQ(FilterNames(controller->Thread()), (std::vector<std::string>{"dyn_meas_filter", "ToChartGraphicsFilter"}));
    // The thread asks the sink first: the window knows no such filter.
    ParamsList none;
    EXPECT_FALSE(window().FillFilterParams("ToChartGraphicsFilter", none));
    ASSERT_TRUE(parts.Click("tbtStart"));
    ASSERT_TRUE(Sweeps(1));
    FakeTrace& trace = parts.chart.Trace(0);
    // From -7 to 7 in steps of 1 makes 15 points, with the last at index 14.
    ASSERT_EQ(trace.PointCount(), 15);
    EXPECT_DOUBLE_EQ(trace.X(0), -7);
    EXPECT_DOUBLE_EQ(trace.X(14), 7);
    EXPECT_EQ(parts.chart.Trace(1).PointCount(), 15);
    EXPECT_EQ(parts.chart.titles[Axis::Bottom], PowerAxisCaption);
    EXPECT_EQ(parts.chart.ranges[Axis::Bottom], std::make_pair(-7.0, 7.0));
}

TEST_F(Station, AnEditDuringARunTakesEffectAtTheNextPass)
{
    StartEmulator();
    Open(SwrAndGfc);
    ASSERT_TRUE(parts.Click("tbtStart"));
    ASSERT_TRUE(Sweeps(1));
    window().ChartAfterDraw();
    // ChartAfterDraw brings the traces from index 2 on in line with the finished sweep, so it has
    // to run before their length is checked.
    EXPECT_EQ(parts.chart.Trace(2).PointCount(), 501);
    controls().SetValue("edtPointsNumber", 1001);
    // Setting the value alone does not tell the window about the edit; this call is what the form
    // makes once the field has been accepted.
    window().OnParamEditValidated();
    ASSERT_TRUE(Serve([&] { return parts.chart.Trace(0).PointCount() == 1001 && parts.chart.markerUpdates > 1; }));
    window().ChartAfterDraw();
    EXPECT_EQ(parts.chart.Trace(2).PointCount(), 1001); // the holders follow the new sweep
    EXPECT_EQ(parts.chart.Trace(5).PointCount(), 1001);
    EXPECT_EQ(controls().Value("edtPointsNumber"), 1001);
}

TEST_F(Station, ThroughCalibrationIsFiledLoadedAndApplied)
{
    StartEmulator();
    Open(SwrAndGfc);
    controls().SetValue("edtPointsNumber", 101);
    // Showing the page copies the point count of the sweep, here 101, into the calibration fields
    // as long as the user has not pressed the calibration start.
    window().OnCalibPageShown(); // the calibration band follows the sweep
    EXPECT_EQ(controls().Value("edt_calib_points_num"), 101);
    controls().CheckRadio(CalibSides, "rbCalibChanLeft");
    ASSERT_TRUE(parts.Click("btSatrtCalib"));
    EXPECT_EQ(window().GetRunState(), GuiRunState::Calibrating);
    EXPECT_TRUE(controls().Enabled("btStopCalib"));
    // Both conditions are needed: the calibration chain must have been replaced and the worker
    // must be at rest before its filters are looked at.
    ASSERT_TRUE(Serve([&] { return !controller->CalibrationChainActive() && Stopped(); }, 60));
    EXPECT_FALSE(ErrorShown());
    EXPECT_TRUE(window().CalibState().valid[0]);
    EXPECT_TRUE(controls().Enabled("chbAccountLeftChanCalib"));
    // A calibration just measured is switched on without a further click by the user.
    EXPECT_TRUE(controls().Checked("chbAccountLeftChanCalib"));
    EXPECT_EQ(FilterNames(controller->Thread())[0], "K5TDeviceFilter");
    EXPECT_EQ(parts.calibBar.position, 0);

    messages.fileNames.push_back(Path("Calib_L_1"));
    ASSERT_TRUE(parts.Click("btSaveCalib"));
    // The window proposes this name itself; the scripted answer only happens to be the same.
    EXPECT_EQ(messages.dialogs.back().fileName, "Calib_L_1");
    EXPECT_TRUE(std::filesystem::exists(Path("Calib_L_1")));
    messages.fileNames.push_back(Path("Calib_L_1"));
    ASSERT_TRUE(parts.Click("btLoadCalib"));
    EXPECT_EQ(controls().Text("lbLeftFileNameAndPowerLevel").rfind("Calib_L_1; ", 0), 0u);

    ASSERT_TRUE(parts.Click("tbtStart"));
    ASSERT_TRUE(Sweeps(2));
    const FakeTrace& left = parts.chart.Trace(0);
    ASSERT_EQ(left.PointCount(), 101);
    EXPECT_EQ(parts.chart.titles[Axis::Left], "Модуль коэффициента передачи (КП), дБ (Калиброванный)");
    // With the calibration applied to the same connection it was taken on, the transmission has to
    // come out at 0 dB, here within half a decibel.
    for (double v : left.y)
        EXPECT_NEAR(v, 0.0, 0.5);
}

TEST_F(Station, OpenAndShortCalibrationOfTheRightSideAsksAndIsFiled)
{
    StartEmulator();
    Open(SwrAndGfc);
    controls().SetValue("edt_calib_points_num", 51);
    // Without this call, showing the page would overwrite the 51 points with those of the sweep,
    // as in the test before.
    window().OnCalibStartPressed(); // pressed with the mouse: the band is the user's now
    window().OnCalibPageShown();
    EXPECT_EQ(controls().Value("edt_calib_points_num"), 51);
    controls().CheckRadio(CalibSides, "rbCalibChanRight");
    ASSERT_TRUE(parts.Click("btSatrtCalib"));
    ASSERT_TRUE(Serve([&] { return !controller->CalibrationChainActive() && Stopped(); }, 60));
    // Each of the two standards has to be connected by hand, so the calibration stops to ask, and
    // the script answers Yes.
    EXPECT_GE(messages.shown.size(), 2u); // open, then short
    for (const auto& request : messages.shown)
        EXPECT_EQ(request.buttons, components::Buttons::YesNo) << request.text;
    EXPECT_TRUE(window().CalibState().valid[1]);
    EXPECT_EQ(window().CalibState().mode[1], 2);
    EXPECT_EQ(window().CalibState().channel[1], 1);
    EXPECT_TRUE(controls().Checked("chbAccountRightChanCalib"));
    messages.fileNames.push_back(Path("right.clb"));
    ASSERT_TRUE(parts.Click("btSaveCalib"));
    EXPECT_EQ(messages.dialogs.back().fileName, "Calib_R_1");
    // The label shows the file name without its extension, so right.clb appears as "right".
    EXPECT_EQ(controls().Text("lbRightFileNameAndPowerLevel").rfind("right; ", 0), 0u);
}

TEST_F(Station, PowerCalibrationIsTakenOverSavedAndLoaded)
{
    StartEmulator();
    Open(SwrAndGfc);
    // A band of only 10 MHz keeps the calibration short, and its limits come back in the caption
    // checked below.
    controls().SetValue("edtMinFreq", 100);
    controls().SetValue("edtMaxFreq", 110);
    controls().Combo("cmb_power_calibration_channel").SetItems({"A", "B", "R"});
    controls().Combo("cmb_power_calibration_channel").SetCurrentIndex(0);
    ASSERT_TRUE(parts.Click("bt_start_power_calibration"));
    EXPECT_EQ(window().GetRunState(), GuiRunState::PowerCalibrating);
    ASSERT_TRUE(Serve([&] { return controller->PowerCalibData() && Stopped(); }, 60));
    EXPECT_FALSE(ErrorShown());
    EXPECT_TRUE(controls().Enabled("chb_power_calibration_enabled"));
    EXPECT_EQ(controls().Text("chb_power_calibration_enabled"), "100 - 110МГц; -10,0дБм");

    messages.fileNames.push_back(Path("power.cnt"));
    ASSERT_TRUE(parts.Click("but_save_power_calib_data"));
    ASSERT_TRUE(std::filesystem::exists(Path("power.cnt")));
    // The count is kept as a plain number, because the container itself is given up before the
    // file is loaded.
    const std::size_t measured = controller->PowerCalibData()->elements().size();
    EXPECT_GE(measured, 10u);
    // The measured data are removed first, so the data found afterwards can only come from the
    // file.
    controller->SetPowerCalibContainer(nullptr);
    messages.fileNames.push_back(Path("power.cnt"));
    ASSERT_TRUE(parts.Click("but_load_power_calib_data"));
    ASSERT_NE(controller->PowerCalibData(), nullptr);
    EXPECT_EQ(controller->PowerCalibData()->elements().size(), measured);
    EXPECT_FALSE(ErrorShown());
}

TEST_F(Station, APowerCalibrationCannotStartDuringAFrequencyCalibration)
{
    StartEmulator();
    Open(SwrAndGfc);
    controls().SetValue("edt_calib_points_num", 51);
    window().OnCalibStartPressed();
    controls().CheckRadio(CalibSides, "rbCalibChanLeft");
    ASSERT_TRUE(parts.Click("btSatrtCalib"));
    // The button takes the click, but the request has to be turned down: the state and the first
    // filter still belong to the frequency calibration, which then runs to its end.
    ASSERT_TRUE(parts.Click("bt_start_power_calibration")); // enabled in this state
    EXPECT_EQ(window().GetRunState(), GuiRunState::Calibrating);
    EXPECT_EQ(FilterNames(controller->Thread())[0], "K5T4000CalibFilter");
    ASSERT_TRUE(Serve([&] { return !controller->CalibrationChainActive() && Stopped(); }, 60));
    EXPECT_EQ(FilterNames(controller->Thread()),
              (std::vector<std::string>{"K5TDeviceFilter", "SmoothingFilter", "ToChartGraphicsFilter"}));
    EXPECT_TRUE(window().CalibState().valid[0]);
}

TEST_F(Station, PowerCalibrationStopsAtItsOwnStop)
{
    StartEmulator();
    Open(SwrAndGfc);
    controls().SetValue("edtMinFreq", 100);
    // The wide band makes the calibration last long enough for the stop to reach it while it is
    // still running.
    controls().SetValue("edtMaxFreq", 3000);
    controls().Combo("cmb_power_calibration_channel").SetItems({"A", "B", "R"});
    controls().Combo("cmb_power_calibration_channel").SetCurrentIndex(0);
    ASSERT_TRUE(parts.Click("bt_start_power_calibration"));
    ASSERT_TRUE(Serve([&] { return parts.powerCalibBar.position > 0; }));
    ASSERT_TRUE(parts.Click("bt_stop_power_calibration"));
    ASSERT_TRUE(Serve([&] { return Stopped(); }));
    EXPECT_FALSE(controller->CalibrationChainActive());
    // A calibration broken off leaves no data behind, so an incomplete table cannot be applied.
    EXPECT_EQ(controller->PowerCalibData(), nullptr);
    EXPECT_EQ(FilterNames(controller->Thread())[0], "K5TDeviceFilter");
    EXPECT_EQ(parts.powerCalibBar.position, 0); // the progress sink put the bar back
}

// The calibration's Стоп meets an error of the instrument: the user presses it as the error's box
// comes. The measurement chain comes back once, the calibration's filters are deleted at the stop,
// and the next Старт measures with the window's own filters (the sanitizers see none used after
// its deletion).
TEST_F(Station, ACalibrationsStopMeetingAnErrorRestoresTheMeasurementChainOnce)
{
    StartEmulator();
    Open(SwrAndGfc);
    controls().CheckRadio(CalibSides, "rbCalibChanLeft");
    bool stopPressed = false;
    // Runs while the error's box is open, so the stop arrives in the middle of the handling of the
    // error. Both paths want to restore the measurement chain, and only one of them may do it.
    messages.whileShown = [&] { stopPressed = parts.Click("btStopCalib"); };
    // The error is placed before the start, so that the calibration's own sweep is the one to meet
    // it.
    emulator->Run([](emu::EmulatorServer& server) { server.InjectError(0x8007); });
    ASSERT_TRUE(parts.Click("btSatrtCalib"));
    ASSERT_TRUE(Serve([&] { return ErrorShown() && Stopped(); }))
        << messages.shown.size() << " boxes, run state "
        << static_cast<int>(window().GetRunState());
    // The callback refers to a local variable of this test while the message service lives on in
    // the fixture, so it is removed before the test ends.
    messages.whileShown = nullptr;
    EXPECT_TRUE(stopPressed);
    EXPECT_FALSE(controller->CalibrationChainActive());
    EXPECT_EQ(FilterNames(controller->Thread())[0], "K5TDeviceFilter");
    ASSERT_TRUE(parts.Click("tbtStart"));
    EXPECT_TRUE(Sweeps(2));
}

// The instrument answers the calibration's sweep with an error and the user only closes the
// error's box: the measurement chain is back, and the next Старт measures with it, not with the
// calibration's filter.
TEST_F(Station, AnInstrumentErrorDuringACalibrationGivesTheNextStartTheMeasurementChain)
{
    StartEmulator();
    Open(SwrAndGfc);
    controls().CheckRadio(CalibSides, "rbCalibChanLeft");
    emulator->Run([](emu::EmulatorServer& server) { server.InjectError(0x8007); });
    ASSERT_TRUE(parts.Click("btSatrtCalib"));
    ASSERT_TRUE(Serve([&] { return ErrorShown() && Stopped(); }))
        << messages.shown.size() << " boxes, run state " << static_cast<int>(window().GetRunState());
    EXPECT_FALSE(controller->CalibrationChainActive());
    const std::vector<std::string> measurement = {"K5TDeviceFilter", "SmoothingFilter", "ToChartGraphicsFilter"};
    ASSERT_EQ(FilterNames(controller->Thread()), measurement);
    // Counted after the error's box, so that a later question from a leftover calibration filter
    // would show up as one box too many.
    const std::size_t boxes = messages.shown.size();
    ASSERT_TRUE(parts.Click("tbtStart"));
    EXPECT_EQ(window().GetRunState(), GuiRunState::Running);
    EXPECT_TRUE(Sweeps(2));
    EXPECT_EQ(FilterNames(controller->Thread()), measurement);
    EXPECT_EQ(messages.shown.size(), boxes); // the calibration asks nothing again
}

TEST_F(Station, DynamicCalibrationIsTakenOverAndSaved)
{
    StartEmulator();
    Open(DynMeas);
    controls().CheckRadio(CalibSides, "rbCalibChanLeft");
    ASSERT_TRUE(parts.Click("btSatrtCalib"));
    ASSERT_TRUE(Serve([&] { return !controller->CalibrationChainActive() && Stopped(); }, 60));
    EXPECT_FALSE(ErrorShown());
    EXPECT_TRUE(controls().Enabled("chbAccountLeftChanCalib"));
    // The caption begins with the frequency at which the power sweep was calibrated.
    EXPECT_EQ(controls().Text("chbAccountLeftChanCalib").rfind("Ч. 10,000", 0), 0u);
    EXPECT_TRUE(controls().Enabled("btSaveCalib"));
    messages.fileNames.push_back(Path("dyn.cnt"));
    ASSERT_TRUE(parts.Click("btSaveCalib"));
    EXPECT_TRUE(std::filesystem::exists(Path("dyn.cnt")));
    EXPECT_FALSE(ErrorShown());

    controls().CheckRadio(CalibSides, "rbCalibChanRight");
    // The right side has no calibration yet, so there is nothing to save until the file is loaded.
    // The file saved from the left side serves for the right one as well.
    window().OnCalibChannelClicked();
    EXPECT_FALSE(controls().Enabled("btSaveCalib"));
    messages.fileNames.push_back(Path("dyn.cnt"));
    ASSERT_TRUE(parts.Click("btLoadCalib"));
    EXPECT_TRUE(controls().Enabled("chbAccountRightChanCalib"));
    EXPECT_TRUE(controls().Enabled("btSaveCalib"));
    ASSERT_TRUE(parts.Click("tbtStart"));
    EXPECT_TRUE(Sweeps(1));
    EXPECT_FALSE(ErrorShown());
}

TEST_F(Station, AnInstrumentErrorStopsAndTheNextStartMeasuresAgain)
{
    StartEmulator();
    Open(SwrAndGfc);
    ASSERT_TRUE(parts.Click("tbtStart"));
    ASSERT_TRUE(Sweeps(1));
    emulator->Run([](emu::EmulatorServer& server) { server.InjectError(0x8007); });
    ASSERT_TRUE(Serve([&] { return ErrorShown() && Stopped(); }));
    const std::string text = messages.shown.back().text;
    // The line break and the time take up 10 characters. The text has to be longer than that, so
    // that an actual message stands before them.
    EXPECT_GT(text.size(), std::string("\n\r12:34:56").size());
    EXPECT_EQ(text.substr(text.size() - 10), "\n\r12:34:56");
    EXPECT_EQ(messages.shown.back().icon, components::Icon::Error);
    EXPECT_TRUE(controller->Thread().Suspended());
    // The error has only parked the worker, so the same window must be able to measure again
    // without being opened anew.
    ASSERT_TRUE(parts.Click("tbtStart"));
    EXPECT_TRUE(Sweeps(2));
}

TEST_F(Station, SyncWaitDialogShowsHidesAndItsCancelStops)
{
    // Started this way, the emulator holds back its answer to the sync wait until the test
    // releases it, which gives the dialog time to appear.
    StartEmulator(true);
    Open(SwrAndGfc);
    controls().CheckRadio({std::begin(SyncInButtons), std::end(SyncInButtons)}, "rbt_sync_in_start_interval");
    ASSERT_TRUE(parts.Click("tbtStart"));
    ASSERT_TRUE(Serve([&] { return parts.syncWait.IsVisible(); }));
    EXPECT_FALSE(parts.syncWait.Text().empty());
    EXPECT_EQ(window().GetSyncWaitForm(), &parts.syncWait);
    emulator->Run([](emu::EmulatorServer& server) { server.ReleaseSyncAnswer(); });
    ASSERT_TRUE(Serve([&] { return !parts.syncWait.IsVisible(); }));
    ASSERT_TRUE(Serve([&] { return parts.syncWait.IsVisible(); })); // the next sweep waits again
    // Cancel hides the dialog at once, as the next checks show without serving events, while the
    // worker is still on its way to a stop.
    parts.syncWait.cancel();
    EXPECT_FALSE(parts.syncWait.IsVisible());
    EXPECT_EQ(window().GetSyncWaitForm(), nullptr);
    ASSERT_TRUE(Serve([&] { return Stopped(); }));
}

// The instrument vanishes while the sweep waits for its sync signal: the error is shown, and the
// wait window goes with the stopped run instead of staying open over it.
TEST_F(Station, AnInstrumentLostDuringTheSyncWaitTakesTheWaitWindowAway)
{
    // The emulator is started by hand because the connection has to run through the cable, which
    // the test can cut while the emulator itself goes on.
    emulator = test_support::StartTestEmulator(clock, true);
    test_support::LoopbackCable cable(emulator->Port());
    Connect(cable.Port());
    ASSERT_EQ(hardware->ConnectAndIdentify(), 0);
    Open(SwrAndGfc);
    controls().CheckRadio({std::begin(SyncInButtons), std::end(SyncInButtons)}, "rbt_sync_in_start_interval");
    ASSERT_TRUE(parts.Click("tbtStart"));
    ASSERT_TRUE(Serve([&] { return parts.syncWait.IsVisible(); }));
    cable.CutNow();
    ASSERT_TRUE(Serve([&] { return ErrorShown(); }));
    // Checked without serving further events: when the error's box has been shown, the wait window
    // must already be gone.
    EXPECT_FALSE(parts.syncWait.IsVisible());
    EXPECT_EQ(window().GetSyncWaitForm(), nullptr);
    ASSERT_TRUE(Serve([&] { return Stopped(); }));
    // Asked a second time, since an event still queued from the worker could have opened the
    // window again before the stop.
    EXPECT_FALSE(parts.syncWait.IsVisible());
}

TEST_F(Station, ClosingWhileRunningEndsTheThreadFirst)
{
    StartEmulator();
    Open(SwrAndGfc);
    ASSERT_TRUE(parts.Click("tbtStart"));
    ASSERT_TRUE(Sweeps(1));
    // The controller is destroyed in the middle of a sweep. The worker has to be ended before the
    // filters are deleted, as it is still calling them.
    controller.reset(); // the sanitizers see every filter deleted once
    // No thread uses the link any more: the instrument answers the next caller in turn.
    EXPECT_EQ(hardware->ConnectAndIdentify(), 0);
}

TEST_F(Station, ClosingWhileCalibratingDeletesBothChains)
{
    StartEmulator();
    Open(SwrAndGfc);
    controls().CheckRadio(CalibSides, "rbCalibChanRight");
    messages.answers = {}; // questions answered Yes
    ASSERT_TRUE(parts.Click("btSatrtCalib"));
    // Either the progress or a question shows that the calibration has really begun, so that its
    // chain is in place while the measurement chain is set aside.
    ASSERT_TRUE(Serve([&] { return parts.calibBar.position > 0 || !messages.shown.empty(); }));
    controller.reset();
    EXPECT_EQ(hardware->ConnectAndIdentify(), 0);
}

TEST_F(Station, CloseRequestReleasesTheDevice)
{
    StartEmulator();
    Open(DynMeas);
    // Calls the close handler that the window gave to the form; the device must be released once,
    // even though no measurement was started.
    parts.close();
    EXPECT_EQ(releases, 1);
}

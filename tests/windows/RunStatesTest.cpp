// The window's run states: pages, groups, buttons and toolbar enabled per state, and what the
// controller's calibration display shows.
#include <gtest/gtest.h>

#include "WindowFixture.h"

using namespace windows;
using namespace windows_test;
using S = GuiRunState;

namespace {

// Turns a state from the test tables into the call that puts the window there. `NotApplied` makes
// no call and leaves the window as constructed. A new state needs its case here, or a table row
// with it would test the window in its former state.
void Apply(ChartWindow& w, S state)
{
    switch (state) {
    case S::Stopped: w.SetStateStopped(); break;
    case S::Running: w.SetStateRunning(); break;
    case S::Calibrating: w.SetStateCalibrating(); break;
    case S::CalibLocked: w.SetStateCalibLocked(); break;
    case S::PowerCalibrating: w.SetStatePowerCalibrating(); break;
    case S::NotApplied: break;
    }
}

} // namespace

// Each row is one state with the enabling expected of every control in it. The toolbar has
// separate start and stop buttons, while the menu has one item that changes its text: "Стоп" while
// running, "Старт" in the other rows.
TEST(RunStates, ButtonsAndToolbarPerState)
{
    // A window without a calibration has none to save.
    struct {
        // The rows are filled by position, so the flags must keep this order; two swapped names
        // would compile and test the wrong button.
        S state;
        bool startCalib, stopCalib, saveCalib, loadCalib, attenuator, powerCalib, start, stop, menu, detector;
        const char* menuText;
    } cases[] = {
        {S::Stopped, true, false, false, true, true, true, true, false, true, true, "Старт"},
        {S::Running, false, false, false, false, false, false, false, true, true, false, "Стоп"},
        {S::Calibrating, false, true, false, false, true, true, false, false, false, false, "Старт"},
        {S::PowerCalibrating, false, false, false, false, true, false, false, false, false, false, "Старт"},
    };
    for (const auto& c : cases) {
        // A new window per row keeps the enabling of one state from leaking into the next.
        WindowFixture f;
        Apply(*f.window, c.state);
        auto& ctl = f.controls();
        // As a number the state can be printed with a failure, which tells the row that broke.
        const int state = static_cast<int>(c.state);
        EXPECT_EQ(ctl.Enabled("btSatrtCalib"), c.startCalib) << state;
        EXPECT_EQ(ctl.Enabled("btStopCalib"), c.stopCalib) << state;
        EXPECT_EQ(ctl.Enabled("btSaveCalib"), c.saveCalib) << state;
        EXPECT_EQ(ctl.Enabled("btLoadCalib"), c.loadCalib) << state;
        EXPECT_EQ(ctl.Enabled("but_load_att_clb"), c.attenuator) << state;
        EXPECT_EQ(ctl.Enabled("bt_start_power_calibration"), c.powerCalib) << state;
        EXPECT_EQ(ctl.Enabled("tbtStart"), c.start) << state;
        EXPECT_EQ(ctl.Enabled("tbtStop"), c.stop) << state;
        EXPECT_EQ(ctl.Enabled("mnuStart"), c.menu) << state;
        EXPECT_EQ(ctl.Text("mnuStart"), c.menuText) << state;
        EXPECT_EQ(ctl.Enabled("mi_load_detector_calib_data"), c.detector) << state;
        EXPECT_EQ(f.window->GetRunState(), c.state);
    }
}

// What matters here is the step from one state to another, so each row names both. Going from
// Stopped to Calibrating, the page "Калибровка" stays on and the other pages go off; on it
// `gbCalibParams` stays on and the other groups go off. Going back to Stopped turns all of them on
// again.
TEST(RunStates, PagesAndGroupsOverNewAndOldState)
{
    struct {
        S old, state;
        const char* page;           // the page with special treatment, or none
        bool otherPages;            // the other pages' enabling
        const char* group;          // stays enabled on the page
        bool otherGroupsOnPage;
    } cases[] = {
        {S::Stopped, S::Calibrating, "Калибровка", false, "gbCalibParams", false},
        {S::Stopped, S::PowerCalibrating, "Опция 40", false, "gb_power_calib", false},
        {S::Calibrating, S::Stopped, "Калибровка", true, nullptr, true},
        {S::PowerCalibrating, S::Stopped, "Опция 40", true, nullptr, true},
        {S::Stopped, S::Running, nullptr, true, nullptr, true},
    };
    for (const auto& c : cases) {
        // The old state is applied first so that the new one has something to undo: a return to
        // Stopped is tested on a window whose pages were switched off.
        WindowFixture f;
        Apply(*f.window, c.old);
        Apply(*f.window, c.state);
        auto& ctl = f.controls();
        for (const auto& page : Pages()) {
            // The null test must come first, since a `std::string` cannot be built from a null
            // pointer. The conversion also makes this a comparison of text, not of addresses.
            const bool special = c.page && std::string(page.caption) == c.page;
            EXPECT_EQ(ctl.pageEnabled[page.caption], special || c.otherPages) << page.caption;
            // Groups are checked on the special page alone; for the others the enabling of the
            // page itself is the whole expectation.
            if (!special)
                continue;
            for (const char* group : page.groups) {
                const bool isGroup = c.group && std::string(group) == c.group;
                EXPECT_EQ(ctl.Enabled(group), isGroup || c.otherGroupsOnPage) << group;
            }
        }
    }
}

// The locked state empties the progress bar and blocks starting a sweep, but leaves the pages and
// the calibration start as the state before had them. Stopped is applied first to make that
// earlier state a known one.
TEST(RunStates, LockedStateKeepsPagesAndButtons)
{
    WindowFixture f;
    f.window->SetStateStopped();
    // A position other than 0 shows that the locked state resets the bar.
    f.parts.calibBar.position = 40;
    f.window->SetStateCalibLocked();
    EXPECT_EQ(f.parts.calibBar.position, 0);
    EXPECT_TRUE(f.controls().Enabled("btSatrtCalib"));
    EXPECT_TRUE(f.controls().pageEnabled["Калибровка"]);
    EXPECT_FALSE(f.controls().Enabled("tbtStart"));
    EXPECT_FALSE(f.controls().Enabled("mnuStart"));
}

// When a calibration ends, the side chosen by the radio button gets its correction switched on and
// the other does not.
TEST(RunStates, StoppedAfterCalibrationChecksTheCalibratedSide)
{
    WindowFixture f;
    auto& ctl = f.controls();
    ctl.CheckRadio({"rbCalibChanLeft", "rbCalibChanRight"}, "rbCalibChanLeft");
    f.window->SetStateCalibrating();
    // Both boxes are enabled alike, so the difference found after the stop comes from the side
    // chosen and not from one box being unavailable.
    ctl.SetEnabled("chbAccountLeftChanCalib", true);
    ctl.SetEnabled("chbAccountRightChanCalib", true);
    f.window->SetStateStopped();
    EXPECT_TRUE(ctl.Checked("chbAccountLeftChanCalib"));
    EXPECT_FALSE(ctl.Checked("chbAccountRightChanCalib"));
}

TEST(RunStates, CalibrationStateShownWhenItFitsTheChannel)
{
    WindowFixture f;
    auto& ctl = f.controls();
    // The left channel shows input B in transmission mode.
    f.window->SetCalibStateInfo(0, true, 1, 2, "Calib_L_1", -10, 10, 4000, 501);
    // The call above gives side 0, input B as 2, the level -10, the range 10 to 4000 and 501
    // points. The labels are built from these, with frequencies written to three decimals and a
    // decimal comma.
    EXPECT_TRUE(ctl.Enabled("chbAccountLeftChanCalib"));
    EXPECT_EQ(ctl.Text("lbLeftFileNameAndPowerLevel"), "Calib_L_1; -10 дБм");
    EXPECT_EQ(ctl.Text("lbLeftMode"), "Модуль КП");
    EXPECT_EQ(ctl.Text("lb_left_chan_range"), "10,000МГц - 4000,000МГц;501-точек");
    // A calibration of another input does not fit.
    f.window->SetCalibStateInfo(0, true, 1, 1, "Calib_L_2", -10, 10, 4000, 501);
    // The misfit must also clear what the fitting calibration left behind: the box goes off, the
    // name gives way to the uncalibrated text and the mode becomes empty.
    EXPECT_FALSE(ctl.Enabled("chbAccountLeftChanCalib"));
    EXPECT_EQ(ctl.Text("lbLeftFileNameAndPowerLevel"), "Некалиброванный");
    EXPECT_EQ(ctl.Text("lbLeftMode"), "");
    // Reflection and VSWR serve each other: the right channel shows A in reflection.
    f.window->SetCalibStateInfo(1, true, 3, 1, "Calib_R_1", 0, 10, 20, 3);
    EXPECT_TRUE(ctl.Enabled("chbAccountRightChanCalib"));
}

// In a sweep window a calibration can be saved, while stopped, from a side that holds one.
TEST(RunStates, SaveCalibrationFollowsTheCalibrationOfTheSideChosen)
{
    WindowFixture f;
    auto& ctl = f.controls();
    const std::vector<std::string> sides{"rbCalibChanLeft", "rbCalibChanRight"};
    ctl.CheckRadio(sides, "rbCalibChanRight");
    f.window->SetStateStopped();
    EXPECT_FALSE(ctl.Enabled("btSaveCalib"));
    f.window->SetCalibStateInfo(1, true, 2, 1, "Calib_R_1", -10, 10, 4000, 501);
    // The button follows the arrival of the calibration at once, without a new click or state
    // change.
    EXPECT_TRUE(ctl.Enabled("btSaveCalib"));
    ctl.CheckRadio(sides, "rbCalibChanLeft");
    // The choice changes in the radio buttons first, and the handler then works out the button
    // again. Left holds nothing, so it goes off; back on the right it returns.
    f.window->OnCalibChannelClicked();
    EXPECT_FALSE(ctl.Enabled("btSaveCalib"));
    ctl.CheckRadio(sides, "rbCalibChanRight");
    f.window->OnCalibChannelClicked();
    EXPECT_TRUE(ctl.Enabled("btSaveCalib"));
    f.window->SetStateRunning();
    // The right side is still chosen and still holds its calibration, so it is the running state
    // that turns the button off.
    EXPECT_FALSE(ctl.Enabled("btSaveCalib"));
    f.window->SetCalibStateInfo(0, true, 1, 2, "Calib_L_1", -10, 10, 4000, 501); // while running
    EXPECT_FALSE(ctl.Enabled("btSaveCalib"));
}

// The dynamic window describes a calibration by its conditions in the caption of the box and
// follows the same rule for saving: the right side holds the loaded calibration, the left does
// not.
TEST(RunStates, DynamicCalibrationCaptionAndSaveRule)
{
    WindowFixture f(DynMeas);
    auto& ctl = f.controls();
    ctl.CheckRadio({"rbCalibChanLeft", "rbCalibChanRight"}, "rbCalibChanRight");
    f.window->SetStateStopped();
    EXPECT_FALSE(ctl.Enabled("btSaveCalib"));
    dyn_meas_calib_conditions c;
    c.frequency = 1000;
    c.averaging = 3;
    c.adaptive_averaging = true;
    c.min_power = -10;
    c.max_power = 10;
    c.power_step = 1;
    f.window->ShowCalibLoaded(c, "");
    // Each condition set above appears in the caption: 1000 as "1000,000", the averaging 3, "А."
    // for the adaptive averaging, then the lowest and highest power and the step, again with three
    // decimals.
    EXPECT_EQ(ctl.Text("chbAccountRightChanCalib"), "Ч. 1000,000 У. 3 А. Н. -10,000 К. 10,000 Ш. 1,000");
    EXPECT_TRUE(ctl.Enabled("chbAccountRightChanCalib"));
    EXPECT_TRUE(ctl.Enabled("btSaveCalib"));
    ctl.CheckRadio({"rbCalibChanLeft", "rbCalibChanRight"}, "rbCalibChanLeft");
    f.window->OnCalibChannelClicked();
    EXPECT_FALSE(ctl.Enabled("btSaveCalib"));
}

TEST(RunStates, PowerCalibrationConditionsCaption)
{
    WindowFixture f;
    auto data = std::make_unique<calib_data_container>(1);
    data->get_conditions()->start = 100;
    data->get_conditions()->stop = 2000;
    data->get_conditions()->power = -5;
    // The box is switched off beforehand so that its enabling below is the work of the call.
    f.controls().SetEnabled("chb_power_calibration_enabled", false);
    f.window->ShowPowerCalibConditions(data.get());
    EXPECT_TRUE(f.controls().Enabled("chb_power_calibration_enabled"));
    // Frequencies appear without decimals here and the power with one, so -5 becomes "-5,0".
    EXPECT_EQ(f.controls().Text("chb_power_calibration_enabled"), "100 - 2000МГц; -5,0дБм");
}

// Compares the two kinds as built, before any state is applied. The sweep window keeps the
// frequency parameters and hides the internal generator's group; the dynamic one, built with
// `generatorSync` at 1, shows that group and replaces the frequency parameters with its own.
TEST(RunStates, ConstructionByKind)
{
    WindowFixture sg;
    EXPECT_EQ(sg.parts.caption, "Модуль КП и КО 127.0.0.1 (К5Т-04)");
    EXPECT_FALSE(sg.controls().visible["gb_internal_synchrogenerator"]);
    EXPECT_FALSE(sg.controls().Enabled("rbt_sync_out_internal_synchrogenerator"));
    EXPECT_EQ(sg.parts.chart.ranges[Axis::Bottom], std::make_pair(10.0, 4000.0));
    sDeviceInfo info = Identified(20000);
    info.generatorSync = 1;
    WindowFixture dm(DynMeas, info);
    // The upper frequency of 20000 reaches the stop field but does not change the instrument's
    // name in the caption.
    EXPECT_EQ(dm.parts.caption, "Измерение динамических характеристик 127.0.0.1 (К5Т-04)");
    EXPECT_TRUE(dm.controls().visible["gb_internal_synchrogenerator"]);
    EXPECT_EQ(dm.controls().Value("edtMaxFreq"), 20000);
    EXPECT_TRUE(dm.controls().visible["gb_dyn_meas_params"]);
    EXPECT_FALSE(dm.controls().visible["gbFreqParams"]);
    EXPECT_EQ(dm.controls().Text("cmbLeftUnits"), "дБм");
    EXPECT_FALSE(dm.controls().combos["cmbRightUnits"].enabled);
    EXPECT_EQ(dm.controls().Text("cmbLeftMode"), "Свип по М.");
}

// One menu item serves both actions, so the state decides which handler runs: start when stopped,
// stop when running, and neither during the two calibrations.
TEST(RunStates, StartMenuDisablesItselfThenStartsOrStops)
{
    struct {
        S state;
        int starts, stops;
    } cases[] = {
        {S::Stopped, 1, 0},
        {S::Running, 0, 1},
        {S::Calibrating, 0, 0},
        {S::PowerCalibrating, 0, 0},
    };
    for (const auto& c : cases) {
        WindowFixture f;
        // The counters begin at zero for each row, so a handler called twice or in the wrong state
        // shows up as a wrong number.
        int starts = 0, stops = 0;
        f.window->SetStartHandler([&starts] { ++starts; });
        f.window->SetStopHandler([&stops] { ++stops; });
        Apply(*f.window, c.state);
        f.window->OnStartMenu();
        EXPECT_EQ(starts, c.starts) << static_cast<int>(c.state);
        EXPECT_EQ(stops, c.stops) << static_cast<int>(c.state);
        // The handlers here change no state: the menu item stays off until the window's state does.
        EXPECT_FALSE(f.controls().Enabled("mnuStart")) << static_cast<int>(c.state);
    }
}

TEST(RunStates, ActivationShowsTheFirstParameterPage)
{
    WindowFixture f;
    f.controls().shownPage = "Калибровка";
    f.window->OnActivated();
    // Taking the expected caption from `Pages()` lets the check follow a reordering of the pages.
    EXPECT_EQ(f.controls().shownPage, Pages()[0].caption);
}

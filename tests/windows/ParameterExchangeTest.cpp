// The window's validators, fill and show of filter parameters, and its change announcements.
#include <gtest/gtest.h>

#include "WindowFixture.h"
#include "link/GraphEvent.h"

#include <limits>

using namespace windows;
using namespace windows_test;
using platform::Variant;

namespace {

// Being at namespace scope, the list keeps its backing array alive for the whole run, so the tests
// can build their parameter lists from it at any time.
const std::initializer_list<const char*> SweepKeys = {
    "MaxFreq", "MinFreq", "AverageValue", "PointsNumber", "PowerLevel", "LeftFrameAverageValue",
    "RightFrameAverageValue", "LeftUnits", "RightUnits", "LeftInputChan", "RightInputChan",
    "LeftChanMeasMode", "RightChanMeasMode", "AccountLeftChanCalib", "use_power_calib",
    "sync_in_state", "sync_out_state", "sync_out_duration", "UseFixedFrequency",
    "sync_in_internal_synchrogenerator"};

// Records the "ChangeParameters" events the window sends (the worker thread's place).
class ChangeRecorder : public EventProcessor {
public:
    // The recorder is where the event ends, so it frees both the event and the string that the
    // event carries. The name is copied out before the string is deleted.
    void ProcessEvent(GraphEvent* event) override
    {
        auto* name = static_cast<std::string*>(event->GetEventData());
        filters.push_back(*name);
        EXPECT_EQ(event->GetEventName(), "ChangeParameters");
        EXPECT_EQ(event->GetEventType(), graph_event::TypeControl);
        EXPECT_EQ(event->GetEventKind(), graph_event::KindNotification);
        delete name;
        delete event;
    }
    // Holds the filter names in order of arrival; the tests clear it between steps to check each
    // announcement by itself.
    std::vector<std::string> filters;
};

// Sets just the frequency range of the conditions. The caller owns the container and has to keep
// it while a window may use it.
std::unique_ptr<calib_data_container> PowerCalib(double start, double stop)
{
    auto data = std::make_unique<calib_data_container>(1);
    data->get_conditions()->start = start;
    data->get_conditions()->stop = stop;
    return data;
}

} // namespace

TEST(ParameterExchange, OddPointsShownBeforeTheListIsFilled)
{
    // An even count goes up to the next odd one, 500 to 501, but not past the upper limit: 5002
    // becomes 5001 and not 5003.
    const std::pair<double, int> cases[] = {{2, 3}, {4, 5}, {500, 501}, {5001, 5001}, {5002, 5001}};
    for (auto [typed, sent] : cases) {
        WindowFixture f;
        f.controls().SetValue("edtPointsNumber", typed);
        Params params(SweepKeys);
        EXPECT_TRUE(f.window->FillFilterParams("K5TDeviceFilter", params.list));
        // The corrected count is written back to the edit as well, so what the user sees and what
        // is sent agree.
        EXPECT_EQ(f.controls().Value("edtPointsNumber"), sent) << typed;
        EXPECT_EQ(params["PointsNumber"], Variant(sent)) << typed;
    }
}

TEST(ParameterExchange, FrameAveragingIsAPowerOfTwo)
{
    // The value is two to the power n - 1, so 15 gives 16384. The settings 0 and 32 give 1, that
    // is, no averaging.
    const std::pair<int, unsigned> cases[] = {{1, 1}, {2, 2}, {15, 16384}, {0, 1}, {32, 1}};
    for (auto [n, value] : cases)
        EXPECT_EQ(FrameAveraging(n), value) << n;
    WindowFixture f;
    f.controls().SetValue("edtLeftFrameAverage", 15);
    Params params(SweepKeys);
    f.window->FillFilterParams("K5TDeviceFilter", params.list);
    EXPECT_EQ(params["LeftFrameAverageValue"].ToUnsigned(), 16384u);
    // The right edit was not touched, so a change on the left must not show up in the right
    // channel's value.
    EXPECT_EQ(params["RightFrameAverageValue"].ToUnsigned(), 1u);
}

TEST(ParameterExchange, SmoothingHalfWidth)
{
    // One percent of 501 points is about 5 points and gives a half width of 2; 20 percent of 5001
    // is about 1000 and gives 500. Two percent of 101 is about 2 points and is sent as 0, so very
    // narrow windows do not follow the plain half.
    struct {
        double points, percent;
        int sent;
    } cases[] = {{501, 1, 2}, {501, 0, 0}, {101, 2, 0}, {5001, 20, 500}};
    for (const auto& c : cases) {
        WindowFixture f;
        f.controls().SetValue("edtPointsNumber", c.points);
        f.controls().SetValue("edtSmoothingLeft", c.percent);
        Params params({"SmoothingLeft"});
        EXPECT_TRUE(f.window->FillFilterParams("SmoothingFilter", params.list));
        EXPECT_EQ(params["SmoothingLeft"], Variant(c.sent)) << c.points << " " << c.percent;
    }
}

TEST(ParameterExchange, PowerCalibrationLimitsTheSweepOnlyWhenCheckedAndEnabled)
{
    // Declared outside the loop because the windows get a bare pointer to it, so it outlives each
    // of them.
    const auto data = PowerCalib(100, 2000);
    struct {
        bool checked, enabled;
        double min, max;
    } cases[] = {{true, true, 100, 2000}, {true, false, 10, 4000}, {false, true, 10, 4000}};
    for (const auto& c : cases) {
        WindowFixture f;
        f.window->ShowPowerCalibConditions(data.get());
        // Both states are set after the conditions are shown, so the case decides them whatever
        // that call did to the box.
        f.controls().SetChecked("chb_power_calibration_enabled", c.checked);
        f.controls().SetEnabled("chb_power_calibration_enabled", c.enabled);
        Params sweep(SweepKeys);
        f.window->FillFilterParams("K5TDeviceFilter", sweep.list);
        EXPECT_EQ(sweep["MinFreq"], Variant(c.min));
        EXPECT_EQ(sweep["MaxFreq"], Variant(c.max));
        EXPECT_EQ(sweep["use_power_calib"], Variant(c.checked && c.enabled));
        // The limits go into the parameters and not into the edits, so the user's own range is
        // still there when the calibration is switched off.
        EXPECT_EQ(f.controls().Value("edtMinFreq"), 10);
        EXPECT_EQ(f.controls().Value("edtMaxFreq"), 4000);

        // The power calibration itself always gets the edits' range.
        f.controls().Combo("cmb_power_calibration_channel").SetItems({"A", "B", "R"});
        // Index 1 is "B", which is sent as input code 2, the same index plus one as for the
        // measuring channels.
        f.controls().Combo("cmb_power_calibration_channel").SetCurrentIndex(1);
        Params power({"MinFreq", "MaxFreq", "InputChan", "AverageValue"});
        EXPECT_TRUE(f.window->FillFilterParams("K5T4000_power_calibration", power.list));
        EXPECT_EQ(power["MinFreq"], Variant(10.0));
        EXPECT_EQ(power["MaxFreq"], Variant(4000.0));
        EXPECT_EQ(power["InputChan"], Variant(2));
    }
}

TEST(ParameterExchange, FrequencyCalibrationUsesThePowerCalibrationOnlyWhenEnabled)
{
    // A box restored checked while disabled (no data) must not make the calibration ask for data.
    WindowFixture f;
    f.controls().SetChecked("chb_power_calibration_enabled", true);
    f.controls().SetEnabled("chb_power_calibration_enabled", false);
    // The chosen radio button decides which channel's input and mode are sent; for the left one
    // these are input code 2 and mode 1, checked below.
    f.controls().CheckRadio({"rbCalibChanLeft", "rbCalibChanRight"}, "rbCalibChanLeft");
    Params params({"use_power_calib", "InputChan", "ChanMeasMode", "PointsNumber"});
    EXPECT_TRUE(f.window->FillFilterParams("K5T4000CalibFilter", params.list));
    EXPECT_EQ(params["use_power_calib"], Variant(false));
    EXPECT_EQ(params["InputChan"], Variant(2));
    EXPECT_EQ(params["ChanMeasMode"], Variant(1));
    EXPECT_EQ(params["PointsNumber"], Variant(501));
}

TEST(ParameterExchange, UnitsOtherThanDecibelsSendThree)
{
    WindowFixture f;
    f.controls().Combo("cmbLeftUnits").SetItems({"дБ", "раз"});
    f.controls().Combo("cmbLeftUnits").SetCurrentIndex(0);
    // An empty unit text is not "дБ" either, so it is sent as 3 like other units.
    f.controls().Combo("cmbRightUnits").SetItems({""});
    f.controls().Combo("cmbRightUnits").SetCurrentIndex(0);
    Params params(SweepKeys);
    f.window->FillFilterParams("K5TDeviceFilter", params.list);
    EXPECT_EQ(params["LeftUnits"], Variant(2));
    EXPECT_EQ(params["RightUnits"], Variant(3));
}

TEST(ParameterExchange, DynamicWindowSendsNoInternalGenerator)
{
    WindowFixture f(DynMeas);
    // The generator is switched on and given a time on purpose: the false and zero values expected
    // below then show that the dynamic window ignores these controls, and not merely that they
    // were unset.
    f.controls().SetChecked("chb_sync_in_internal_synchrogenerator", true);
    f.controls().SetValue("edt_internal_synchrogenerator_high_time", 5);
    Params params({"MinPower", "MaxPower", "sync_in_internal_synchrogenerator", "sync_in_drop_previous_synchroimpulse",
                   "internal_synchrogenerator_high_time", "internal_synchrogenerator_low_time", "LeftInputChan"});
    EXPECT_TRUE(f.window->FillFilterParams("dyn_meas_filter", params.list));
    EXPECT_EQ(params["MinPower"], Variant(-7.0));
    EXPECT_EQ(params["MaxPower"], Variant(7.0));
    EXPECT_EQ(params["sync_in_internal_synchrogenerator"], Variant(false));
    EXPECT_EQ(params["sync_in_drop_previous_synchroimpulse"], Variant(false));
    EXPECT_EQ(params["internal_synchrogenerator_high_time"], Variant(0.0));
    EXPECT_EQ(params["internal_synchrogenerator_low_time"], Variant(0.0));
    EXPECT_EQ(params["LeftInputChan"], Variant(2));
}

TEST(ParameterExchange, UnknownFilterFillsAndShowsNothing)
{
    WindowFixture f;
    Params params({"MaxFreq"});
    EXPECT_FALSE(f.window->FillFilterParams("ToChartGraphicsFilter", params.list));
    EXPECT_FALSE(f.window->ShowFilterParams("ToChartGraphicsFilter", params.list));
    // A refused filter must leave the list as it was, so the value is still empty after both
    // calls.
    EXPECT_TRUE(params["MaxFreq"].IsEmpty());
}

TEST(ParameterExchange, SpinValueThatFitsNoIntFailsItsValidator)
{
    // 3e9 is above the largest 32-bit int, 2147483647, while inf and nan have no integer value at
    // all. The text is put straight into the fake's map to stand for what a user might type.
    for (const char* text : {"inf", "nan", "3e9"}) {
        WindowFixture f;
        f.controls().texts["edt_sync_out_duration"] = text;
        EXPECT_EQ(f.window->ValidateSweepParams(), -1) << text;
        f.controls().texts["edt_calib_points_num"] = text;
        Params calib({"PointsNumber"});
        // The calibration fill refuses the list and leaves it empty on a bad value, unlike the
        // sweep fill, which fills its list even when its validator fails.
        EXPECT_FALSE(f.window->FillFilterParams("K5T4000CalibFilter", calib.list)) << text;
        EXPECT_TRUE(calib["PointsNumber"].IsEmpty());
    }
}

TEST(ParameterExchange, ATypedModeFailsTheSweepValidatorButTheListIsStillFilled)
{
    WindowFixture f;
    f.controls().combos["cmbLeftMode"].Type("Фаза");
    // A true result from the fill does not mean that the controls are valid; the validator has to
    // be asked separately, as the change announcement does before it names the device filter.
    EXPECT_EQ(f.window->ValidateSweepParams(), -1);
    Params params(SweepKeys);
    EXPECT_TRUE(f.window->FillFilterParams("K5TDeviceFilter", params.list));
    EXPECT_EQ(params["MaxFreq"], Variant(4000.0));
}

TEST(ParameterExchange, ShowPutsAcceptedValuesBackAndRestartsTheHolders)
{
    WindowFixture f;
    // Trace 0 is the source of the holders, and its points let the restart be seen in trace 2 at
    // the end.
    f.parts.chart.Trace(0).Set({1, 2}, {3, 4});
    Params params({"MaxFreq", "MinFreq", "PointsNumber", "AverageValue", "sync_out_duration", "AccountLeftChanCalib"});
    SetParamByName(params.list, "MaxFreq", 3000.0);
    SetParamByName(params.list, "MinFreq", 100.0);
    SetParamByName(params.list, "PointsNumber", 1001);
    SetParamByName(params.list, "AverageValue", 4);
    SetParamByName(params.list, "sync_out_duration", 7);
    SetParamByName(params.list, "AccountLeftChanCalib", true);
    EXPECT_TRUE(f.window->ShowFilterParams("K5TDeviceFilter", params.list));
    EXPECT_EQ(f.controls().Value("edtMaxFreq"), 3000);
    EXPECT_EQ(f.controls().Value("edtPointsNumber"), 1001);
    EXPECT_EQ(f.controls().Text("edt_sync_out_duration"), "7");
    EXPECT_TRUE(f.controls().Checked("chbAccountLeftChanCalib"));
    // The bottom axis follows the accepted frequencies, not the ones that the edits held before.
    EXPECT_EQ(f.parts.chart.ranges[Axis::Bottom], std::make_pair(100.0, 3000.0));
    EXPECT_EQ(f.parts.chart.Trace(2).y, (std::vector<double>{3, 4})); // maximum hold restarted
}

// The accepted list comes back from the worker thread after the fill: a control edited in
// between keeps the newer edit (the change announced with it applies it next), while a control
// left alone shows what the filter accepted.
TEST(ParameterExchange, AnEditMadeWhileTheListWasAppliedIsKept)
{
    // Each case names a window kind, the filter that window fills, one of its controls and the
    // parameter key that the control feeds.
    struct {
        WindowKind kind;
        const char* filter;
        const char* edited;
        const char* key;
    } cases[] = {{SwrAndGfc, "K5TDeviceFilter", "edtPointsNumber", "PointsNumber"},
                 {DynMeas, "dyn_meas_filter", "edt_power_step", "PowerStep"}};
    for (const auto& c : cases) {
        WindowFixture f(c.kind);
        Params params({c.key, "AverageValue", "sync_out_duration"});
        ASSERT_TRUE(f.window->FillFilterParams(c.filter, params.list)) << c.filter;
        // Read from the filled list because the two windows start with different values; this is
        // what the control held when the list was made.
        const double filled = params[c.key].ToDouble();
        // Adding 2 keeps an odd count of points odd, so the edited value passes through the next
        // fill without being corrected.
        f.controls().SetValue(c.edited, filled + 2); // typed while the worker applies the list
        SetParamByName(params.list, "AverageValue", 4);
        SetParamByName(params.list, "sync_out_duration", 7); // as the instrument took it
        EXPECT_TRUE(f.window->ShowFilterParams(c.filter, params.list));
        EXPECT_EQ(f.controls().Value(c.edited), filled + 2) << c.filter;
        EXPECT_EQ(f.controls().Value("edtAverage"), 4) << c.filter;
        EXPECT_EQ(f.controls().Text("edt_sync_out_duration"), "7") << c.filter;

        // The next application shows everything it was filled from.
        ASSERT_TRUE(f.window->FillFilterParams(c.filter, params.list));
        // The control has not changed since the second fill, so the accepted value replaces it.
        // The comparison is therefore made with the latest fill: against the first one, the
        // control would still count as edited and keep filled + 2.
        SetParamByName(params.list, c.key, filled);
        EXPECT_TRUE(f.window->ShowFilterParams(c.filter, params.list));
        EXPECT_EQ(f.controls().Value(c.edited), filled) << c.filter;
    }
}

TEST(ParameterExchange, ChangesAreAnnouncedForSmoothingAndTheDeviceFilter)
{
    WindowFixture f;
    ChangeRecorder recorder;
    f.window->NotifyParamsChanged(); // no manager yet: nothing sent
    f.window->SetManager(&recorder);
    f.window->NotifyParamsChanged();
    EXPECT_EQ(recorder.filters, (std::vector<std::string>{"SmoothingFilter", "K5TDeviceFilter"}));
    recorder.filters.clear();
    // The button names the device filter itself and then runs the usual announcement, which names
    // the smoothing and the device filter again.
    f.window->OnSyncButtonClicked(); // the device filter twice
    EXPECT_EQ(recorder.filters,
              (std::vector<std::string>{"K5TDeviceFilter", "SmoothingFilter", "K5TDeviceFilter"}));
    recorder.filters.clear();
    // The typed mode makes the sweep validator return -1, which holds back the device filter's
    // event but not the smoothing's, as that does not depend on the mode.
    f.controls().combos["cmbLeftMode"].Type("Фаза"); // a failed validator: only the smoothing
    f.window->NotifyParamsChanged();
    EXPECT_EQ(recorder.filters, std::vector<std::string>{"SmoothingFilter"});
}

TEST(ParameterExchange, ZoomInTheDynamicWindowLeavesTheFrequencyEditsAlone)
{
    for (WindowKind kind : {SwrAndGfc, DynMeas}) {
        WindowFixture f(kind);
        f.parts.chart.SetAxisRange(Axis::Bottom, 20, 30);
        f.parts.chart.SetAxisRange(Axis::Left, -40, 0);
        f.window->OnChartZoom();
        // The sweep window copies the zoomed bottom axis into its frequency edits, 20 here. The
        // dynamic window keeps 10, because it sweeps power and its bottom axis holds no
        // frequencies.
        EXPECT_EQ(f.controls().Value("edtMinFreq"), kind == DynMeas ? 10 : 20) << int(kind);
        // The left axis is copied to its edits in both kinds of window.
        EXPECT_EQ(f.controls().Value("edtMinL"), -40);
    }
}

TEST(ParameterExchange, ACheckBoxThatReplacesAnEntryDisablesItAndAnnouncesTheChange)
{
    struct {
        const char* check;
        const char* entry;
        // A pointer to the click handler lets one loop drive both boxes through the same checks.
        void (ChartWindow::*clicked)();
        // The power calibration box names the device filter once more, ahead of the usual pair,
        // just as the synchronisation button does; the synthesizer box sends the usual pair alone.
        std::vector<std::string> announced; // the filters told, in order
    } cases[] = {
        {"chb_use_synth_frequency", "edt_fixed_frequency", &ChartWindow::OnSynthFrequencyClicked,
         {"SmoothingFilter", "K5TDeviceFilter"}},
        {"chb_power_calibration_enabled", "edtPowerLev", &ChartWindow::OnPowerCalibrationClicked,
         {"K5TDeviceFilter", "SmoothingFilter", "K5TDeviceFilter"}},
    };
    for (const auto& c : cases) {
        WindowFixture f;
        ChangeRecorder recorder;
        f.window->SetManager(&recorder);
        // Checked comes first and unchecked second, so the entry is seen both disabled and enabled
        // again, with the same announcements each time.
        for (bool checked : {true, false}) {
            // The state is set directly in the fake, and the handler, called next, reads the box
            // as it stands after the click.
            f.controls().checked[c.check] = checked;
            (f.window.get()->*c.clicked)();
            EXPECT_EQ(f.controls().Enabled(c.entry), !checked) << c.check;
            EXPECT_EQ(recorder.filters, c.announced) << c.check;
            recorder.filters.clear();
        }
    }
}

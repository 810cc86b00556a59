/*
 * Drives two level-sweep filters against a scripted instrument and a test detector table, checking
 * how a sweep is cut into passes and what the passes deliver. A measurement pass returns 0 and
 * leaves its portion in the shared channel data. A calibration gathers its levels in a container
 * instead and ends with -1, after which the container can be taken once. Settings are applied
 * before the first pass, because they fix the levels and the portion size. The last test runs a
 * filter on a second thread and stops it from the test's own.
 */
#include <gtest/gtest.h>

#include <algorithm>
#include <atomic>
#include <sstream>
#include <thread>

#include "ChainTestSupport.h"
#include "support/Poll.h"
#include "engine/dyn_meas_calib_filter.h"
#include "engine/dyn_meas_filter.h"

using namespace chain_test;

namespace {

// A calibration container over the levels min, min + step, ... max.
dyn_meas_calib_data_cont* NewCalib(double min, double max, double step, double offset)
{
    auto* calib = new dyn_meas_calib_data_cont(0);
    dyn_meas_calib_conditions conditions;
    conditions.input = 1;
    conditions.min_power = min;
    conditions.max_power = max;
    conditions.power_step = step;
    conditions.frequency = 1000;
    // The small margin keeps the last level when repeated addition lands slightly above max. For
    // -20, 0, 2 this gives 11 elements, and with offset 0.5 they run from -19.5 to 0.5.
    for (double level = min; level <= max + 1e-9; level += step)
        calib->add_element(dyn_meas_calib_data_cont::element(level + offset));
    calib->set_conditions(conditions);
    return calib;
}

class DynamicMeasurement : public FilterBench {
protected:
    DynamicMeasurement() : filter("dyn_meas_filter", &link.hardware, &detector, &detector, &detector)
    {
        Attach(filter);
        // The codes are the same for every run and point, so a wrong value in a portion points to
        // the channel or the calibration and not to the level index.
        link.instrument.SetCodes([](int, int) {
            return std::array<double, 3>{TestDetectorCode(-10), TestDetectorCode(-20), 1};
        });
    }
    int Apply(double min, double max, double step, int average,
              std::vector<std::pair<std::string, platform::Variant>> more = {})
    {
        more.insert(more.end(), {{"MinPower", min}, {"MaxPower", max}, {"PowerStep", step},
                                 {"AverageValue", average}, {"Freq", 1000.0},
                                 {"LeftInputChan", 1}, {"RightInputChan", 2}});
        return FilterBench::Apply(filter, more);
    }
    // The (start, count) of the portions of passes until the sweep wraps to its start again.
    std::vector<std::pair<int, int>> Sweep()
    {
        // Call this straight after Apply, so that the first portion starts at level 0. A failing
        // pass ends the loop without an entry, so a failure shows up as a list that is too short.
        // The limit of 200 stops a filter that never reaches its last level.
        std::vector<std::pair<int, int>> portions;
        do {
            if (Pass(filter) != 0)
                break;
            portions.emplace_back(data.Channel(0).GetStartIndex(), data.Channel(0).GetPortionSize());
        } while (portions.size() < 200 &&
                 portions.back().first + portions.back().second < static_cast<int>(filter.GetPoints()));
        return portions;
    }

    dyn_meas_filter filter;
};

TEST_F(DynamicMeasurement, PortionTables)
{
    ASSERT_EQ(Apply(0, 300, 1, 10), 0); // 301 levels
    EXPECT_EQ(filter.GetPortionSize(), 6u);
    auto portions = Sweep();
    // 301 levels in portions of 6 give 50 passes with one level over. The last pass takes it
    // along: 49 * 6 = 294 is its start and 7 its size.
    ASSERT_EQ(portions.size(), 50u);
    EXPECT_EQ(portions[1], std::make_pair(6, 6));
    EXPECT_EQ(portions.back(), std::make_pair(294, 7));

    ASSERT_EQ(Apply(0, 549, 1, 1), 0); // 550 levels: one portion, halved
    portions = Sweep();
    EXPECT_EQ(portions, (std::vector<std::pair<int, int>>{{0, 275}, {275, 275}}));

    ASSERT_EQ(Apply(-10, 0, 1, 4), 0); // 11 levels: the whole sweep a pass
    portions = Sweep();
    EXPECT_EQ(portions, (std::vector<std::pair<int, int>>{{0, 11}}));
    EXPECT_NEAR(Portion(0)[0], -10.0, 0.02); // left reads A (integer codes)
    for (double v : Portion(1))
        EXPECT_NEAR(v, -20.0, 0.02); // right reads B
}

TEST_F(DynamicMeasurement, SweepFitsTheGridOfTwoCalibrations)
{
    // The left grid is -20, -18, ... 0 and the right one -15, -12, ... 6. The expected step 6 is
    // the least common multiple of 2 and 3, and -14 is the first left level not below -15. From
    // there -8 and -2 follow, and 4 would pass the requested maximum of 0, which leaves three
    // points.
    filter.SetLeftCalibData(NewCalib(-20, 0, 2, 0.5));
    filter.SetRightCalibData(NewCalib(-15, 6, 3, 0.25)); // as the instrument accepted -15..5
    ASSERT_EQ(Apply(-20, 0, 1, 1, {{"use_left_clb", true}, {"use_right_clb", true},
                                    {"sbtr_clb", true}}),
              0);
    EXPECT_EQ(Value(filter, "MinPower"), platform::Variant(-14.0));
    EXPECT_EQ(Value(filter, "MaxPower"), platform::Variant(-2.0));
    EXPECT_EQ(Value(filter, "PowerStep"), platform::Variant(6.0));
    EXPECT_EQ(filter.GetPoints(), 3u);
    ASSERT_EQ(Pass(filter), 0);
    const auto left = Portion(0);
    // At -14 the left container holds -13.5, so the reading of -10 becomes 3.5; the next two
    // become -2.5 and -8.5.
    for (int i = 0; i < 3; ++i) // the calibration at -14, -8, -2 dBm subtracted
        EXPECT_NEAR(left[i], -10.0 - (-14.0 + 6 * i + 0.5), 0.02);
    // With subtraction on, the x values stay the nominal levels and do not take the 0.5 offset.
    EXPECT_NEAR(data.Channel(0).XValues()[1], -8.0, 1e-9);
}

TEST_F(DynamicMeasurement, CalibrationAsXValuesWithoutSubtraction)
{
    filter.SetLeftCalibData(NewCalib(-20, 0, 5, 0.5));
    ASSERT_EQ(Apply(-20, 0, 5, 1, {{"use_left_clb", true}, {"use_clb_approx", true}}), 0);
    EXPECT_EQ(Value(filter, "use_right_clb"), platform::Variant(false)); // no container
    ASSERT_EQ(Pass(filter), 0);
    const auto x = data.Channel(0).XValues();
    // The x values are the container's levels, each 0.5 above the nominal one. Halves are exact in
    // binary, so plain equality holds.
    EXPECT_EQ(std::vector<double>(x.begin(), x.end()),
              (std::vector<double>{-19.5, -14.5, -9.5, -4.5, 0.5}));
    // Without sbtr_clb the reading stays as measured, and the right channel, which has no
    // container, keeps its nominal x values.
    EXPECT_NEAR(Portion(0)[0], -10.0, 0.02);
    EXPECT_EQ(data.Channel(1).XValues()[1], -15.0);
    EXPECT_EQ(data.Channel(0).Caption.GetText(), "Мощность на выходе ИУ, дБм");
}

class DynamicCalibration : public FilterBench {
protected:
    DynamicCalibration()
        : filter(std::make_unique<dyn_meas_calib_filter>("DynMeasCalibFilter", &link.hardware,
                                                         &detector, &detector, &detector))
    {
        Attach(*filter);
        // The second input rises by 1 dB a point, so each calibration element shows which point it
        // came from. It is the input that Apply selects by default.
        link.instrument.SetCodes([](int, int point) {
            return std::array<double, 3>{1, TestDetectorCode(-30.0 + point), 1};
        });
    }
    int Apply(double min, double max, double step, int average, int input = 2)
    {
        return FilterBench::Apply(*filter, {{"MinPower", min}, {"MaxPower", max},
                                            {"PowerStep", step}, {"AverageValue", average},
                                            {"Freq", 1000.0}, {"InputChan", input},
                                            {"FixedFrequency", 30000.0}});
    }
    std::unique_ptr<dyn_meas_calib_filter> filter;
};

TEST_F(DynamicCalibration, OnePortionMakesTheContainer)
{
    ASSERT_EQ(Apply(-20, 0, 5, 3), 0);
    EXPECT_EQ(Value(*filter, "FixedFrequency"), platform::Variant(20000.0)); // the table's last
    // Here -1 means finished, not failed: five levels at averaging 3 fit in one pass.
    EXPECT_EQ(Pass(*filter), -1);
    EXPECT_EQ(recorder.Names(graph_event::TypeControl, graph_event::KindNotification),
              std::vector<std::string>{"dyn_meas_calib_finished"});
    auto calib = filter->get_calib_data();
    ASSERT_EQ(calib->elements().size(), 5u);
    for (int i = 0; i < 5; ++i)
        EXPECT_NEAR(calib->elements()[i].value, -30.0 + i, 0.05) << i; // integer codes
    const auto& conditions = *calib->get_conditions();
    EXPECT_EQ(conditions.input, 2);
    EXPECT_EQ(conditions.min_power, -20.0);
    EXPECT_EQ(conditions.max_power, 0.0);
    EXPECT_EQ(conditions.power_step, 5.0);
    EXPECT_EQ(conditions.averaging, 3u);
    // The first call handed the container over, so a second one has nothing to give and throws.
    // FAIL does not throw by default, so the catch below cannot hide it.
    try {
        filter->get_calib_data();
        FAIL() << "a second hand-over";
    } catch (const std::runtime_error& e) {
        EXPECT_STREQ(e.what(),
                     "dyn_meas_calib_filter::get_calib_data. Критическая ошибка: calib_data == NULL");
    }

    // The container text round trip keeps the conditions and the levels.
    std::stringstream text;
    calib->write(text);
    dyn_meas_calib_data_cont copy(text);
    EXPECT_EQ(copy.get_conditions()->min_power, -20.0);
    ASSERT_EQ(copy.elements().size(), 5u);
    EXPECT_NEAR(copy.elements()[4].value, calib->elements()[4].value, 1e-4);
}

TEST_F(DynamicCalibration, ReportsTheTemperaturesOfAnInstrumentThatHasThem)
{
    // Only the temperature read is answered here; an empty optional leaves other requests to the
    // bench's usual reply.
    link.instrument.SetScript([](const InstrumentRequest& request) -> std::optional<InstrumentReply> {
        if (request.header.Command != XR_GET || request.ParamId() != P_TEMPERATURE)
            return std::nullopt;
        HardWareParametr image(P_TEMPERATURE, L_TEMPERATURE.count, L_TEMPERATURE.size,
                               L_TEMPERATURE.fractional);
        image.SetValue(0, 31);
        image.SetValue(1, 42);
        return InstrumentReply{0, 0, image.BuildBody()};
    });
    // Identification has to come after the script is set, because the temperature capability
    // checked below is found out through the instrument's answers.
    ASSERT_GE(link.hardware.ConnectAndIdentify(), 0);
    sDeviceInfo info;
    link.hardware.GetInfo(info);
    ASSERT_TRUE(info.temperature);
    ASSERT_FALSE(info.rfButton);

    ASSERT_EQ(Apply(-20, 0, 5, 3), 0);
    EXPECT_EQ(Pass(*filter), -1);
    // The order matters: the temperatures are reported before the finish is announced.
    const std::vector<std::string> expected{"UpdateExtInfo", "dyn_meas_calib_finished"};
    EXPECT_EQ(recorder.Names(graph_event::TypeControl, graph_event::KindNotification), expected);
    const auto found = std::find_if(recorder.events.begin(), recorder.events.end(),
                                    [](const auto& e) { return e.name == "UpdateExtInfo"; });
    ASSERT_NE(found, recorder.events.end());
    const auto* ext = static_cast<const DynMeasExtInfo*>(found->data);
    ASSERT_NE(ext, nullptr);
    EXPECT_EQ(ext->temperature1, 31.0);
    EXPECT_EQ(ext->temperature2, 42.0);
    EXPECT_EQ(ext->rfButtonOn, 0);
}

TEST_F(DynamicCalibration, FiftyPassesOfTwoPointsAtHighAveraging)
{
    ASSERT_EQ(Apply(-10, 89.0, 1, 10), 0); // 100 levels
    EXPECT_EQ(filter->GetPortionSize(), 2u);
    std::vector<double> progress;
    int result = 0;
    // The 50th pass returns -1 and ends the loop before anything is stored, which leaves 49
    // entries. Channel 0 carries the percentage done: 2 of 100 levels after the first pass, 98
    // after the 49th. The limit of 60 ends the loop if the finish never comes.
    while ((result = Pass(*filter)) == 0 && progress.size() < 60)
        progress.push_back(Portion(0)[0]);
    EXPECT_EQ(result, -1);
    ASSERT_EQ(progress.size(), 49u);
    EXPECT_DOUBLE_EQ(progress[0], 2.0);
    EXPECT_DOUBLE_EQ(progress[48], 98.0);
    // applied again, the calibration starts from its first level
    ASSERT_EQ(Apply(-10, -9, 1, 1), 0);
    EXPECT_EQ(Pass(*filter), -1);
    // Two elements, not 102: the new set-up does not add to the levels gathered before.
    EXPECT_EQ(filter->get_calib_data()->elements().size(), 2u);
}

// The thread may call a finished calibration again before the window swaps the chain back.
TEST_F(DynamicCalibration, PassesAfterTheFinishTouchNeitherTheInstrumentNorTheContainer)
{
    ASSERT_EQ(Apply(-20, 0, 5, 3), 0);
    ASSERT_EQ(Pass(*filter), -1);
    // Clearing here, after the finish, means that the later check sees only requests sent by the
    // extra passes. These cover both states, with the container still held and with it handed
    // over.
    link.instrument.ClearRequests();
    EXPECT_EQ(Pass(*filter), -1);
    auto calib = filter->get_calib_data();
    EXPECT_EQ(Pass(*filter), -1); // the container is gone with its new owner
    EXPECT_EQ(link.instrument.RequestNames(), std::vector<std::string>{});
    EXPECT_EQ(calib->elements().size(), 5u);
    EXPECT_EQ(recorder.Names(graph_event::TypeControl, graph_event::KindNotification),
              std::vector<std::string>{"dyn_meas_calib_finished"});
}

TEST_F(DynamicCalibration, RatioInputsAreRefused)
{
    // The refusal comes as an exception out of Apply and not as a nonzero result, so no pass is
    // needed to see it.
    EXPECT_THROW(Apply(-20, 0, 5, 3, 4), std::runtime_error);
    EXPECT_THROW(Apply(-20, 0, 5, 3, 6), std::runtime_error);
}

} // namespace

// The reset before a new start after an error goes out on the worker, as the measurement's own
// exchanges do: an instrument that takes it and never answers holds the worker until its stop,
// which gives the wait up at once.
TEST_F(DynamicMeasurement, AResetTheSilentInstrumentNeverAnswersIsGivenUpForTheStop)
{
    link.instrument.Silence();
    // Atomic because the test thread writes it while the filter's wait may read it on the worker.
    std::atomic<bool> stop{false};
    filter.SetRunStop([&] { return stop.load(); });
    int result = 0;
    std::thread worker([&] { result = filter.ResetHardware(); });
    // Waiting for the recorded request makes sure the reset has gone out before the stop, so the
    // stop meets a wait for the reply and not a reset yet to be sent.
    ASSERT_TRUE(test_support::PollUntil([&] { return !link.instrument.Requests().empty(); }));
    const auto stopped = std::chrono::steady_clock::now();
    // The flag is set before the wake-up. In the other order the woken wait could still read false
    // and go back to waiting.
    stop = true;
    filter.WakeRunWait();
    worker.join();
    // The worker writes result without a lock; join makes it visible here.
    EXPECT_EQ(result, WSAEINTR);
    EXPECT_LT(std::chrono::steady_clock::now() - stopped, std::chrono::seconds(10));
    // The callback refers to the local stop, which is destroyed before the fixture's filter, so it
    // is removed first.
    filter.SetRunStop({});
}

// The measurement chain (device filter, smoothing filter, a recording sink) on its worker thread
// against the emulator over loopback, with a detector characteristic made from the emulator's
// own detector table.
#include <gtest/gtest.h>

#include <unistd.h>

#include <algorithm>
#include <atomic>
#include <cmath>
#include <filesystem>
#include <fstream>
#include <functional>
#include <map>
#include <memory>
#include <sstream>
#include <thread>

#include "emulator/EmulatorThread.h"
#include "emulator/swr_gfc_approximator.h"
#include "engine/CFilterSplain.h"
#include "engine/CalibDataManager.h"
#include "engine/EventingTackingThread.h"
#include "engine/FilterData.h"
#include "engine/IDeviceParamsControl.h"
#include "engine/K5T4000Calibrator.h"
#include "engine/K5T4000_power_calibration_filer.h"
#include "engine/NewK5T4000Base.h"
#include "engine/dyn_meas_calib_filter.h"
#include "engine/dyn_meas_filter.h"
#include "link/CommandExchanger.h"
#include "link/EthernetInterface.h"
#include "link/GraphEvent.h"
#include "platform/QueueGuiInvoker.h"
#include "support/EmulatorDetector.h"
#include "support/EmulatorTables.h"
#include "support/Files.h"

namespace {

const std::filesystem::path Source = K5T_SOURCE_DIR;

// The emulator's noise source at its middle: sweeps without noise.
int Quiet() { return 16383; }

// The window's place: fills the filters' parameters by name.
class Controls : public IDeviceParamsControl {
public:
    // A filter without an entry gets an empty one and keeps its parameters as they came. The map
    // has no lock, so the tests change settings between runs, not during them.
    bool FillFilterParams(const std::string& filter, ParamsList& params) override
    {
        for (const auto& [name, value] : values[filter])
            SetParamByName(params, name, value);
        return true;
    }
    bool ShowFilterParams(const std::string&, ParamsList&) override { return true; }

    std::map<std::string, std::map<std::string, platform::Variant>> values;
};

// The window controller's place: records the events, answers questions Yes.
class Manager : public IEventProcessor {
public:
    // An ordinary event is owned and deleted here. A question is left alive, because the answer
    // travels back to the asker inside it.
    void ProcessEvent(GraphEvent* event) override
    {
        events.push_back({event->GetEventType(), event->GetEventKind(), event->GetEventName()});
        if (event->IsQuestion()) {
            event->SetEventData(new int(graph_event::AnswerYes));
            return;
        }
        delete event;
    }
    void SetManager(IEventProcessor*) override {}
    IEventProcessor* GetProcessor() override { return this; }
    // An empty name matches events of that type and kind whatever they are called.
    bool Saw(int type, int kind, const std::string& name = {}) const
    {
        for (const auto& e : events)
            if (e.type == type && e.kind == kind && (name.empty() || e.name == name))
                return true;
        return false;
    }
    int Count(int type, int kind) const
    {
        int n = 0;
        for (const auto& e : events)
            n += e.type == type && e.kind == kind;
        return n;
    }

    // A copy of the fields, since the event itself is gone once ProcessEvent has deleted it.
    struct Event {
        int type, kind;
        std::string name;
    };
    // Grows over all runs of a test until the test clears it, so a condition on an event is also
    // met by one left from an earlier run.
    std::vector<Event> events;
};

// The chart's place: keeps every point it is given, by sweep index, and counts complete sweeps.
class Sink : public Filter {
public:
    Sink() : Filter("ToChartGraphicsFilter") {}
    int Receive(FilterData& data) override
    {
        for (int side = 0; side < 2; ++side) {
            DataChannel& channel = data.Channel(side);
            const auto values = channel.Portion();
            auto& trace = traces[side];
            // Values are written over those of the previous sweep, so in the middle of a sweep a
            // trace holds new values up to the latest portion and old ones after it.
            const std::size_t start = static_cast<std::size_t>(channel.GetStartIndex());
            // Traces grow and never shrink: 250 values at index 250 make the size 500, but a
            // later, shorter sweep would keep the old tail. Tests that check sizes after another
            // kind of run therefore use a separate sink.
            if (trace.size() < start + values.size())
                trace.resize(start + values.size());
            std::copy(values.begin(), values.end(), trace.begin() + start);
            // xs stays empty for a side whose channel brings no x values.
            if (channel.HasXValues()) {
                auto& x = xs[side];
                if (x.size() < start + values.size())
                    x.resize(start + values.size());
                std::copy(channel.XValues().begin(), channel.XValues().end(), x.begin() + start);
            }
            captions[side] = channel.Caption.GetText();
        }
        portions.push_back(data.Channel(0).GetPortionSize());
        // Channel 0 alone decides when a sweep is complete, so both sides must arrive in the same
        // portions. The copies are taken after both sides were stored, which makes each history
        // entry a whole sweep.
        if (data.Channel(0).IsSweepComplete()) {
            ++sweeps;
            for (int side = 0; side < 2; ++side)
                history[side].push_back(traces[side]);
        }
        return 0;
    }

    std::vector<double> traces[2], xs[2];
    std::vector<std::vector<double>> history[2]; // the traces after each complete sweep
    std::string captions[2];
    std::vector<int> portions;
    int sweeps = 0;
};

// Holds everything around the chain. A test calls StartEmulator first, then adjusts the settings
// in `controls`, then calls RunChain once or more with the filters it wants; results are read from
// the sink and the manager.
class ChainEndToEnd : public ::testing::Test {
protected:
    ChainEndToEnd()
        : tables(test_support::ShippedEmulatorTables())
    {
        // The detector characteristic is built from the same table the emulator uses to turn
        // levels into codes, so converting the codes back gives the emulator's own levels.
        detector = std::make_unique<CalculateData>(test_support::WriteEmulatorDetector(tables.detector, folder.path()));
    }
    ~ChainEndToEnd() override
    {
        // The worker goes first, while the filters, the manager and the invoker it was given still
        // exist.
        thread.reset();
    }

    // May be called again within a test: it then builds a new emulator, link and device filter and
    // puts the filter's settings back to the defaults below. Changes to the settings therefore
    // belong after the call.
    void StartEmulator(bool syncAllowed = false, emu::RandomSource noise = Quiet,
                       const EthernetInterface::Timeouts& timeouts = {})
    {
        emu::EmulatorOptions options;
        options.syncAllowed = syncAllowed;
        options.clock = &clock;
        options.random = std::move(noise);
        // Built from the bottom up: the link needs the emulator's port, the hardware object needs
        // the link, and the filter needs hardware that has already identified the instrument.
        emulator = std::make_unique<emu::EmulatorThread>(tables, options);
        exchanger = std::make_unique<CommandExchanger>(
            std::make_unique<EthernetInterface>("127.0.0.1", emulator->Port(), timeouts));
        hardware = std::make_unique<K5THardWare>(exchanger.get());
        // A failed ASSERT leaves only this function and marks the test as failed; the filter is
        // then not rebuilt.
        ASSERT_EQ(hardware->ConnectAndIdentify(), 0);
        filter = std::make_unique<NewK5T4000Base>("K5TDeviceFilter", hardware.get(), detector.get(),
                                                  detector.get(), detector.get(), &frequencyCalibs,
                                                  &attenuatorCalibs);
        // 201 points from 100 to 3100 MHz make a step of 15 MHz, which the expected frequencies in
        // the tests rely on.
        controls.values["K5TDeviceFilter"] = {
            {"PointsNumber", 201}, {"MinFreq", 100.0}, {"MaxFreq", 3100.0}, {"AverageValue", 1},
            {"PowerLevel", 0.0}, {"LeftInputChan", 1}, {"LeftChanMeasMode", 0},
            {"RightInputChan", 2}, {"RightChanMeasMode", 0}, {"LeftUnits", 2}, {"RightUnits", 2},
            {"use_left_channel", true}, {"use_right_channel", true}, {"Mode", 2},
            {"LeftFrameAverageValue", 1}, {"RightFrameAverageValue", 1}};
        controls.values["SmoothingFilter"] = {{"SmoothingLeft", 0}};
    }

    // Runs the chain until `done` holds (or the time is up), then stops it as a window does.
    bool RunChain(std::vector<Filter*> chain, const std::function<bool()>& done)
    {
        thread = std::make_unique<nsETThread::EventingTackingThread>(true, &controls, chain, invoker);
        // Set before processing starts, so that the first events already reach the manager.
        thread->SetManager(&manager);
        thread->StartProcessing();
        thread->Resume();
        // The result is kept and returned only after the shutdown below, so the worker is stopped
        // even when the condition was not met within 30 seconds.
        const bool reached = invoker.ServeFor(done, std::chrono::seconds(30));
        thread->StopProcessing();
        // The stop is reported as an event, so the invoker has to be served further until the
        // manager has it. The outcome is ignored: the thread is terminated either way.
        invoker.ServeFor([&] { return manager.Saw(1, 4, "HaveStopped"); }, std::chrono::seconds(10));
        thread->Terminate();
        thread->WaitFor();
        return reached;
    }

    // A transmission calibration of input A with averaging 2 over the range, given to the
    // device filter as its left calibration; true when it has the points asked for.
    bool CalibrateLeft(int points, double min, double max)
    {
        K5T4000Calibrator calibrator("K5T4000CalibFilter", hardware.get(),
                                     detectors_base(detector.get(), detector.get(), detector.get()));
        controls.values["K5T4000CalibFilter"] = {{"PointsNumber", points}, {"MinFreq", min},
                                                 {"MaxFreq", max}, {"AverageValue", 2},
                                                 {"PowerLevel", 0.0}, {"InputChan", 1},
                                                 {"ChanMeasMode", 1}, {"Mode", 2}};
        // A sink of its own keeps the calibration's sweeps out of `sink`, whose sweep count the
        // tests use as the end condition of the measurement.
        Sink progress;
        if (!RunChain({&calibrator, &progress},
                      [&] { return manager.Saw(1, 4, "CalibrationFinished"); }))
            return false;
        CalibData& set = *calibrator.GetCalibData()[0];
        frequencyCalibs.SetLeftCalib(set);
        // Without this, the events of the calibration run, its HaveStopped among them, would
        // satisfy the waits of the measurement that follows.
        manager.events.clear();
        return set.points == static_cast<std::uint32_t>(points);
    }

    // The emulator's noiseless level of a channel at f MHz (model -04 with its frequency slope,
    // -18 without).
    double EmulatorLevel(const emu::approximation_data& table, double f, double power,
                         bool model04 = true)
    {
        // A fresh approximator on the same table, with the noise source at its middle, gives the
        // value the emulator starts from, before it becomes a detector code.
        emu::swr_gfc_approximator channel(table, Quiet);
        return channel.CubicConvolutionValue(f, power, 1, model04);
    }

    // Members are destroyed in reverse order, so the filter goes before the calibrations and
    // hardware it points to, the hardware before the exchanger, and the exchanger before the
    // emulator it is connected to.
    test_support::TempFolder folder;
    emu::EmulatorTables tables;
    emu::InstantClock clock;
    std::unique_ptr<CalculateData> detector;
    std::unique_ptr<emu::EmulatorThread> emulator;
    std::unique_ptr<CommandExchanger> exchanger;
    std::unique_ptr<K5THardWare> hardware;
    CalibDataManager frequencyCalibs;
    CalibDataManager attenuatorCalibs;
    std::unique_ptr<NewK5T4000Base> filter;
    CFilterSplain smoothing{"SmoothingFilter"};
    Sink sink;
    Controls controls;
    Manager manager;
    platform::QueueGuiInvoker invoker;
    std::unique_ptr<nsETThread::EventingTackingThread> thread;
};

TEST_F(ChainEndToEnd, TransmissionAndReflectionLevelsOfTheEmulatorsTables)
{
    StartEmulator();
    ASSERT_TRUE(RunChain({filter.get(), &smoothing, &sink}, [&] { return sink.sweeps >= 2; }));
    ASSERT_EQ(sink.traces[0].size(), 201u);
    ASSERT_EQ(sink.xs[0].size(), 201u);
    // With a step of 15 MHz, index 20 is 400 MHz and index 200 the upper end, 3100 MHz. Levels
    // have passed through detector codes and get a tolerance; frequencies must match.
    for (std::size_t i = 0; i < 201; i += 20) {
        const double f = 100.0 + 15.0 * i;
        EXPECT_DOUBLE_EQ(sink.xs[0][i], f);
        // input A carries the emulator's reflection table, input B its transmission table
        EXPECT_NEAR(sink.traces[0][i], EmulatorLevel(tables.reflection, f, 0.0), 0.01) << f;
        EXPECT_NEAR(sink.traces[1][i], EmulatorLevel(tables.transmission, f, 0.0), 0.01) << f;
    }
    EXPECT_EQ(sink.captions[0], "Мощность, дБм");
    // An event of type 3 and kind 0 is an error report, here and in the other tests.
    EXPECT_FALSE(manager.Saw(3, 0));
}

TEST_F(ChainEndToEnd, FrequencyCalibrationThenMeasurementReadsZero)
{
    StartEmulator();
    // Same range, point count and input as the default measurement, so the measurement meets the
    // levels that were recorded and their difference is 0 dB.
    ASSERT_TRUE(CalibrateLeft(201, 100, 3100));
    auto& settings = controls.values["K5TDeviceFilter"];
    settings["LeftChanMeasMode"] = 1;
    settings["AverageValue"] = 2;
    settings["AccountLeftChanCalib"] = true;
    settings["UseCalibInterpolation"] = true;
    ASSERT_TRUE(RunChain({filter.get(), &smoothing, &sink}, [&] { return sink.sweeps >= 1; }));
    for (double v : sink.traces[0])
        EXPECT_NEAR(v, 0.0, 0.05);
    EXPECT_EQ(sink.captions[0], "Модуль коэффициента передачи (КП), дБ (Калиброванный)");
}

// A calibration of 50 points from 10 to 4000 MHz, whose step the instrument cuts to whole Hz,
// then a measurement over the same range on the calibration's own points: it measures every
// calibrated point, the top one included.
TEST_F(ChainEndToEnd, CalibratedSweepKeepsItsTopPointWhenTheStepIsCutToWholeHz)
{
    StartEmulator();
    ASSERT_TRUE(CalibrateLeft(50, 10, 4000));
    auto& settings = controls.values["K5TDeviceFilter"];
    settings["PointsNumber"] = 50;
    settings["MinFreq"] = 10.0;
    settings["MaxFreq"] = 4000.0;
    settings["LeftChanMeasMode"] = 1;
    settings["AverageValue"] = 2;
    settings["AccountLeftChanCalib"] = true;
    // With interpolation off, the sweep has to use the calibration's own points, so the cut step
    // applies to the measurement as well.
    settings["UseCalibInterpolation"] = false;
    ASSERT_TRUE(RunChain({filter.get(), &smoothing, &sink}, [&] { return sink.sweeps >= 1; }));
    ASSERT_EQ(sink.xs[0].size(), 50u);
    // 3990 MHz over 49 steps is 81.42857142… MHz, cut to 81.428571. The top point is then
    // 3999.999979 MHz, 21 Hz below the 4000 asked for, and it must still be there.
    EXPECT_NEAR(sink.xs[0].back(), 10 + 49 * 81.428571, 1e-9);
    for (double v : sink.traces[0])
        EXPECT_NEAR(v, 0.0, 0.05);
}

TEST_F(ChainEndToEnd, InstrumentErrorReachesTheManager)
{
    StartEmulator();
    bool injected = false;
    ASSERT_TRUE(RunChain({filter.get(), &smoothing, &sink}, [&] {
        // The condition is evaluated again and again, so the flag keeps the injection to one.
        // Waiting for a complete sweep makes the error hit a measurement that is already running.
        if (sink.sweeps >= 1 && !injected) {
            emulator->Run([](emu::EmulatorServer& server) { server.InjectError(0x8006); });
            injected = true;
        }
        return manager.Saw(3, 0);
    }));
    std::string text;
    for (const auto& e : manager.events)
        if (e.type == 3)
            text = e.name;
    // The 16-bit code is read as a signed number: 0x8006 is 32774, less 65536 gives -32762, which
    // widened to 32 bits prints as 0xFFFF8006.
    EXPECT_NE(text.find("Код ошибки: 0xFFFF8006 (-32762)"), std::string::npos) << text;
}

} // namespace

namespace {

// A frequency beyond the identified model, refused by the instrument object before anything is
// sent, is reported by the measurement, calibration and power-sweep filters naming the model's
// range, each in its own form of report.
TEST_F(ChainEndToEnd, AFrequencyBeyondTheModelIsReportedWithItsRange)
{
    struct Case {
        bool model18;
        const char* filter;
        // The expected beginning of the report; what follows it is not compared.
        std::string text;
    };
    const Case cases[] = {
        {false, "K5TDeviceFilter",
         "Частота вне диапазона прибора К5Т-04: 10…4000 МГц\r\nКод ошибки: 0x501C (20508)\r\n Файл"},
        {false, "K5T4000CalibFilter", "Частота вне диапазона прибора К5Т-04: 10…4000 МГц\n\r Номер ошибки: 20508"},
        {false, "dyn_meas_filter", "Частота вне диапазона прибора К5Т-04: 10…4000 МГц\n\r Номер ошибки: 20508"},
        {true, "dyn_meas_filter", "Частота вне диапазона прибора К5Т-18: 10…20000 МГц\n\r Номер ошибки: 20508"},
    };
    StartEmulator();
    for (const Case& c : cases) {
        SCOPED_TRACE(c.filter + std::string(c.model18 ? " К5Т-18" : " К5Т-04"));
        // An error left from the previous case would end this run at once and be read as its
        // result.
        manager.events.clear();
        emulator->Run([&](emu::EmulatorServer& server) { server.SetModel18(c.model18); });
        // The range is that of the identified model, so the instrument has to be identified again
        // after the emulator changes its model.
        ASSERT_EQ(hardware->ConnectAndIdentify(), 0);
        // One megahertz above the upper limit of each model.
        const double beyond = c.model18 ? 20001 : 4001;
        K5T4000Calibrator calibrator("K5T4000CalibFilter", hardware.get(),
                                     detectors_base(detector.get(), detector.get(), detector.get()));
        dyn_meas_filter power("dyn_meas_filter", hardware.get(), detector.get(), detector.get(), detector.get());
        controls.values["K5TDeviceFilter"]["MaxFreq"] = beyond;
        controls.values["K5T4000CalibFilter"] = {{"PointsNumber", 11}, {"MinFreq", 10.0}, {"MaxFreq", beyond},
                                                 {"AverageValue", 2}, {"PowerLevel", 0.0}, {"InputChan", 1},
                                                 {"ChanMeasMode", 1}, {"Mode", 2}};
        controls.values["dyn_meas_filter"] = {{"MinPower", -10.0}, {"MaxPower", 0.0}, {"PowerStep", 1.0},
                                              {"Freq", beyond}, {"AverageValue", 2}, {"LeftInputChan", 1},
                                              {"RightInputChan", 1}, {"Mode", 2}};
        const std::string name = c.filter;
        // All three filters are given the excessive frequency, but only the one named by the case
        // enters the chain. The casts give the branches a common type.
        Filter* first = name == "K5TDeviceFilter" ? static_cast<Filter*>(filter.get())
                        : name == "dyn_meas_filter" ? static_cast<Filter*>(&power)
                                                    : static_cast<Filter*>(&calibrator);
        Sink chainSink;
        ASSERT_TRUE(RunChain({first, &chainSink}, [&] { return manager.Saw(3, 0); }));
        std::string text;
        for (const auto& e : manager.events)
            if (e.type == 3)
                text = e.name;
        EXPECT_TRUE(text.starts_with(c.text)) << text;
        // The request is refused before it is sent, so no sweep may come out of the chain.
        EXPECT_EQ(chainSink.sweeps, 0);
    }
}

TEST_F(ChainEndToEnd, SynchronisationWaitIsShownAndHidden)
{
    StartEmulator(true);
    controls.values["K5TDeviceFilter"]["sync_in_state"] = 1;
    bool released = false;
    // The emulator holds the sweep's answer until it is released. The release waits for the second
    // showing of the message, which proves that the notice is repeated during one long wait.
    ASSERT_TRUE(RunChain({filter.get(), &smoothing, &sink}, [&] {
        if (!released && manager.Count(1, 2) >= 2) {
            emulator->Run([](emu::EmulatorServer& server) { server.ReleaseSyncAnswer(); });
            released = true;
        }
        // Requiring the release first means that a hide event sent before it cannot end the run.
        return released && manager.Saw(1, 3);
    }));
    EXPECT_GE(manager.Count(1, 2), 2); // shown on the fifth waiting poll, again on the eleventh
    const auto show = std::find_if(manager.events.begin(), manager.events.end(),
                                   [](const auto& e) { return e.type == 1 && e.kind == 2; });
    ASSERT_NE(show, manager.events.end());
    EXPECT_NE(show->name.find("\nОжидание сигнала синхронизации"), std::string::npos);
}

TEST_F(ChainEndToEnd, DynamicCalibrationThenPowerSweepWithIt)
{
    StartEmulator();
    dyn_meas_calib_filter calibrator("DynMeasCalibFilter", hardware.get(), detector.get(),
                                     detector.get(), detector.get());
    controls.values["DynMeasCalibFilter"] = {{"MinPower", -10.0}, {"MaxPower", 0.0},
                                             {"PowerStep", 1.0}, {"Freq", 1000.0},
                                             {"AverageValue", 2}, {"InputChan", 1}};
    Sink progress;
    ASSERT_TRUE(RunChain({&calibrator, &progress},
                         [&] { return manager.Saw(1, 4, "dyn_meas_calib_finished"); }));
    sDeviceInfo info;
    hardware->GetInfo(info);
    // Compared for equality, so the event must come when the instrument reports a temperature or
    // an RF button and must stay away when it reports neither.
    EXPECT_EQ(manager.Saw(1, 4, "UpdateExtInfo"), info.temperature || info.rfButton);
    auto recorded = calibrator.get_calib_data();
    // From -10 to 0 dBm in steps of 1 dB, both ends included.
    ASSERT_EQ(recorded->elements().size(), 11u);
    // The calibration is used as it comes back from its file.
    std::stringstream file;
    recorded->write(file);
    auto calib = std::make_unique<dyn_meas_calib_data_cont>(file);
    ASSERT_EQ(calib->elements().size(), 11u);

    dyn_meas_filter measurement("dyn_meas_filter", hardware.get(), detector.get(), detector.get(),
                                detector.get());
    // The test gives up ownership here and must neither use nor delete the data afterwards.
    measurement.SetLeftCalibData(calib.release());
    // Both channels measure input A, but only the left one has the calibration subtracted, so the
    // right one shows what the calibration removes.
    controls.values["dyn_meas_filter"] = {{"MinPower", -10.0}, {"MaxPower", 0.0},
                                          {"PowerStep", 1.0}, {"Freq", 1000.0},
                                          {"AverageValue", 2}, {"LeftInputChan", 1},
                                          {"RightInputChan", 1}, {"use_left_clb", true},
                                          {"sbtr_clb", true}, {"Mode", 2}};
    ASSERT_TRUE(RunChain({&measurement, &smoothing, &sink}, [&] { return sink.sweeps >= 1; }));
    ASSERT_EQ(sink.traces[0].size(), 11u);
    for (std::size_t i = 0; i < 11; ++i) {
        EXPECT_NEAR(sink.traces[0][i], 0.0, 0.05) << i;                              // calibrated
        // Uncalibrated, the level follows the generator: each step of 1 dB raises it by 1 dB from
        // the first point.
        EXPECT_NEAR(sink.traces[1][i] - sink.traces[1][0], static_cast<double>(i), 0.05) << i;
        EXPECT_DOUBLE_EQ(sink.xs[1][i], -10.0 + i);
    }
}

} // namespace

namespace {

// The level shown after `sweeps` sweeps of a new code with a frame limit of 4, from an averaging
// memory that held the old code.
double FrameAverage(const CalculateData& detector, double oldCode, double newCode, int sweeps,
                    double f)
{
    // The average is kept in detector codes and converted to a level last. With a limit of 4 each
    // sweep moves it a quarter of the way to the new code: from 1000 towards 2000 it reads 1250
    // after one sweep and 1437.5 after two.
    return detector.CodeToPower(newCode + (oldCode - newCode) * std::pow(0.75, sweeps), f);
}

TEST_F(ChainEndToEnd, RatioInputsPortionByPortionInEveryUnit)
{
    // Runs with the emulator's default noise instead of the quiet source, which the tolerances of
    // the cases have to cover.
    StartEmulator(false, emu::DefaultRandomSource());
    // the reflection over R (which carries the transmission table), noiseless
    const auto reflection = [&](double f) {
        // A ratio of two inputs is a difference of their levels in dB.
        return EmulatorLevel(tables.reflection, f, 0.0) - EmulatorLevel(tables.transmission, f, 0.0);
    };
    const auto vswr = [](double db) {
        // Takes a reflection in dB below 0; at 0 dB the divisor would be zero. For example, -20 dB
        // gives g = 0.1 and 1.1 / 0.9, about 1.22.
        const double g = std::pow(10.0, db / 20.0);
        return (1.0 + g) / (1.0 - g);
    };
    struct Case {
        int leftInput, leftMode, leftUnits, rightInput, rightMode, rightUnits;
        std::function<double(double)> left, right;
        // Tolerances in the unit of each side: dB in the first case, plain ratios in the second,
        // which is why those are much smaller.
        double leftNoise, rightNoise;
        const char *leftCaption, *rightCaption;
    };
    const Case cases[] = {
        // B/R: the transmission table on both inputs reads 0 dB; A/R: the reflection table
        {5, 1, 2, 4, 2, 2, [](double) { return 0.0; }, reflection, 0.02, 0.02,
         "Модуль коэффициента передачи (КП), дБ  (Некалиброванный)",
         "Модуль коэффициента отражения (КО), дБ  (Некалиброванный)"},
        {4, 3, 2, 4, 2, 3, [&](double f) { return vswr(reflection(f)); },
         [&](double f) { return std::pow(10.0, reflection(f) / 20.0); }, 0.002, 0.0005,
         "КСВН (Некалиброванный)", "Модуль коэффициента отражения (КО), раз  (Некалиброванный)"},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.leftCaption);
        // A new sink for each case, so that the sweep count starts at 0 and the first four
        // portions belong to this case.
        Sink out;
        auto& settings = controls.values["K5TDeviceFilter"];
        settings["PointsNumber"] = 1001;
        settings["AverageValue"] = 4;
        settings["LeftInputChan"] = c.leftInput;
        settings["LeftChanMeasMode"] = c.leftMode;
        settings["LeftUnits"] = c.leftUnits;
        settings["RightInputChan"] = c.rightInput;
        settings["RightChanMeasMode"] = c.rightMode;
        settings["RightUnits"] = c.rightUnits;
        ASSERT_TRUE(RunChain({filter.get(), &smoothing, &out}, [&] { return out.sweeps >= 1; }));
        ASSERT_EQ(out.traces[0].size(), 1001u);
        // 1001 points at averaging 4: portions of 250 points and the last 251
        EXPECT_EQ(std::vector<int>(out.portions.begin(), out.portions.begin() + 4),
                  (std::vector<int>{250, 250, 250, 251}));
        // 3000 MHz over 1000 steps is 3 MHz a point, so every fiftieth point is 150 MHz further
        // on.
        for (std::size_t i = 0; i < 1001; i += 50) {
            const double f = 100.0 + 3.0 * i;
            EXPECT_DOUBLE_EQ(out.xs[0][i], f);
            EXPECT_NEAR(out.traces[0][i], c.left(f), c.leftNoise) << f;
            EXPECT_NEAR(out.traces[1][i], c.right(f), c.rightNoise) << f;
        }
        EXPECT_EQ(out.captions[0], c.leftCaption);
        EXPECT_EQ(out.captions[1], c.rightCaption);
        EXPECT_FALSE(manager.Saw(3, 0));
    }
}

TEST_F(ChainEndToEnd, FrameAveragingFollowsALevelChangeOverSweeps)
{
    StartEmulator();
    auto& settings = controls.values["K5TDeviceFilter"];
    // Both channels now measure the same input. The right one is not averaged, so it tells at
    // which sweep the instrument's level changed.
    settings["RightInputChan"] = 1;
    settings["LeftFrameAverageValue"] = 4; // the right channel shows each sweep as it is
    constexpr std::size_t Point = 200;     // 3100 MHz, where the model -04 slope is largest
    const double f = 3100.0;
    // Codes carry 8 fractional bits and are cut, not rounded: 1000.123 becomes 1000.12109375. The
    // comparisons below allow only 1e-9, so the expected codes need the same cut.
    const auto code = [&](double level) { return std::trunc(tables.detector.LevelToCode(level) * 256) / 256; };
    const double oldCode = code(EmulatorLevel(tables.reflection, f, 0.0, true));
    // Switching the model removes the frequency slope, which is the change of level the test
    // provokes.
    const double newCode = code(EmulatorLevel(tables.reflection, f, 0.0, false));
    // The step must be large enough for the averaged values in between to be told apart.
    ASSERT_GT(std::abs(newCode - oldCode), 0.05 * oldCode);

    // the first sweep of the new level, as the right channel shows it
    const auto firstChanged = [&] {
        const auto& right = sink.history[1];
        // Sweeps are compared with sweep 0, which therefore cannot itself be the changed one; this
        // leaves 0 free to mean that nothing has changed yet.
        for (std::size_t k = 1; k < right.size(); ++k)
            if (right[k][Point] != right[0][Point])
                return k;
        return std::size_t{0};
    };
    bool switched = false;
    ASSERT_TRUE(RunChain({filter.get(), &smoothing, &sink}, [&] {
        if (!switched && sink.sweeps >= 5) { // the frame count has reached its limit
            emulator->Run([](emu::EmulatorServer& server) { server.SetModel18(true); });
            switched = true;
        }
        // The four sweeps checked below are those from `first` to `first` + 3, so the history has
        // to hold `first` + 4 entries.
        return firstChanged() != 0 && sink.history[0].size() >= firstChanged() + 4;
    }));
    const std::size_t first = firstChanged();
    // The switch comes after at least five complete sweeps, so indexes 0 to 4 must still show the
    // old level.
    ASSERT_GE(first, 5u);
    const auto& left = sink.history[0];
    const double before = detector->CodeToPower(oldCode, f);
    // Averaging equal codes changes nothing, so the left channel must show the old level exactly
    // up to the change.
    for (std::size_t k = 0; k < first; ++k)
        EXPECT_NEAR(left[k][Point], before, 1e-9) << k;
    // k counts sweeps of the new code: k = 1 is the sweep at `first`, where three quarters of the
    // old code are still in the average.
    for (int k = 1; k <= 4; ++k)
        EXPECT_NEAR(left[first - 1 + k][Point], FrameAverage(*detector, oldCode, newCode, k, f), 1e-9)
            << k;
    EXPECT_NEAR(sink.history[1][first][Point], detector->CodeToPower(newCode, f), 1e-9);
}

TEST_F(ChainEndToEnd, PowerCalibrationSavedLoadedAndUsedByAMeasurement)
{
    StartEmulator();
    K5T4000_power_calibration_filer calibrator(
        "K5T4000_power_calibration", hardware.get(),
        detectors_base(detector.get(), detector.get(), detector.get()));
    controls.values["K5T4000_power_calibration"] = {{"MinFreq", 1000.0}, {"MaxFreq", 1020.0},
                                                    {"AverageValue", 12}, {"PowerLevel", -5.0},
                                                    {"InputChan", 2}};
    Sink progress;
    ASSERT_TRUE(RunChain({&calibrator, &progress},
                         [&] { return manager.Saw(1, 4, "power_calibration_finished"); }));
    EXPECT_FALSE(manager.Saw(3, 0));
    std::unique_ptr<calib_data_container> recorded = calibrator.TakeCalibContainer();
    ASSERT_TRUE(recorded);

    // the window keeps it as a file and loads it again
    std::stringstream file;
    recorded->write(file);
    calib_data_container loaded(file);
    const power_calibration_conditions& conditions = *loaded.get_conditions();
    EXPECT_EQ(conditions.start, 1000.0);
    EXPECT_EQ(conditions.stop, 1020.0);
    EXPECT_EQ(conditions.step, 1.0);
    EXPECT_EQ(conditions.averaging, 10); // the accepted exponent
    EXPECT_EQ(conditions.power, -5.0);
    EXPECT_EQ(conditions.input, 2);
    // one level per megahertz: the emulator has no level search and answers each point with the
    // level it was given, the starting level of the pass
    ASSERT_EQ(loaded.elements().size(), 20u);
    for (const auto& element : loaded.elements())
        EXPECT_EQ(element.value, -127.0);

    // The filter gets the address of this pointer, not the data, so both `slot` and `loaded` have
    // to live until the run below has ended.
    calib_data_container* slot = &loaded;
    filter->SetPowerCalibData(&slot);
    auto& settings = controls.values["K5TDeviceFilter"];
    settings["use_power_calib"] = true;
    // Seven points from 995 to 1025 MHz are 5 MHz apart. The first and the last lie outside the
    // calibrated 1000 to 1020 MHz, which leaves five.
    settings["MinFreq"] = 995.0;
    settings["MaxFreq"] = 1025.0;
    settings["PointsNumber"] = 7;
    ASSERT_TRUE(RunChain({filter.get(), &smoothing, &sink}, [&] { return sink.sweeps >= 1; }));
    EXPECT_FALSE(manager.Saw(3, 0));
    // both ends move one sweep step inside the calibration; the generator takes the table's
    // level, which the emulator raises to its lowest output level
    ASSERT_EQ(sink.xs[0].size(), 5u);
    for (std::size_t i = 0; i < 5; ++i) {
        const double f = 1000.0 + 5.0 * i;
        EXPECT_DOUBLE_EQ(sink.xs[0][i], f);
        EXPECT_NEAR(sink.traces[0][i], EmulatorLevel(tables.reflection, f, -10.0), 0.01) << f;
    }
}

} // namespace

namespace {

// The emulator's interval timer: releases the held sweep answer every `interval` (for at most a
// minute) unless paused.
class IntervalRelease {
public:
    // The emulator is held by reference and must outlive this object. The one-minute limit ends
    // the releases even if a test hangs.
    IntervalRelease(emu::EmulatorThread& emulator, std::chrono::milliseconds interval)
        : thread([this, &emulator, interval] {
              const auto end = std::chrono::steady_clock::now() + std::chrono::minutes(1);
              while (!stopping && std::chrono::steady_clock::now() < end) {
                  std::this_thread::sleep_for(interval);
                  if (!paused)
                      emulator.Run([](emu::EmulatorServer& server) { server.ReleaseSyncAnswer(); });
              }
          })
    {
    }
    ~IntervalRelease()
    {
        // The join waits for the current sleep and release to end, so no release follows the
        // destructor.
        stopping = true;
        thread.join();
    }
    // Does not wait for the timer's thread: a release that has already passed the check may still
    // happen after Pause(true).
    void Pause(bool pause) { paused = pause; }

private:
    std::atomic<bool> paused{false};
    std::atomic<bool> stopping{false};
    // Declared last so that both flags are initialised before the thread starts to read them.
    std::thread thread;
};

// The chart's place for a sweep read in portions: checks every portion where it lands against
// the emulator's levels (per side) and x values at those sweep indexes.
class PortionCheck : public Filter {
public:
    // The length of `x` is taken as the length of the sweep and is the only bound checked, so both
    // level lists must be at least as long.
    PortionCheck(std::vector<double> left, std::vector<double> right, std::vector<double> x)
        : Filter("ToChartGraphicsFilter"), levels{std::move(left), std::move(right)}, x(std::move(x))
    {
    }
    int Receive(FilterData& data) override
    {
        // The start index of channel 0 is applied to both sides.
        const std::size_t start = static_cast<std::size_t>(data.Channel(0).GetStartIndex());
        starts.push_back(start);
        for (int side = 0; side < 2; ++side) {
            DataChannel& channel = data.Channel(side);
            const auto values = channel.Portion();
            // A portion reaching past the sweep is noted once per side; the loop below then stops
            // at the last expected index.
            if (start + values.size() > x.size())
                Fault("portion of " + std::to_string(values.size()) + " at " + std::to_string(start));
            for (std::size_t i = 0; i < values.size() && start + i < x.size(); ++i) {
                const std::size_t index = start + i;
                if (std::abs(values[i] - levels[side][index]) > 0.01)
                    Fault("level " + std::to_string(values[i]) + " at " + std::to_string(index));
                // 1e-6 is 1 Hz when x is in megahertz, far below the distance between points, so a
                // portion shifted by a single index is caught.
                if (channel.HasXValues() && std::abs(channel.XValues()[i] - x[index]) > 1e-6)
                    Fault("x " + std::to_string(channel.XValues()[i]) + " at " + std::to_string(index));
            }
        }
        if (data.Channel(0).IsSweepComplete())
            ++sweeps;
        return 0;
    }

    std::vector<std::size_t> starts;
    std::vector<std::string> faults; // the first few
    int sweeps = 0;

private:
    void Fault(std::string what)
    {
        // A misplaced portion can be wrong at hundreds of points, so the list stops at five. The
        // portion number counts from 1, because its start is stored before the checks.
        if (faults.size() < 5)
            faults.push_back("portion " + std::to_string(starts.size()) + ": " + std::move(what));
    }

    std::vector<double> levels[2];
    std::vector<double> x;
};

// A waiting poll that returns after 20 ms.
EthernetInterface::Timeouts FastPolls()
{
    EthernetInterface::Timeouts timeouts;
    // The waiting message appears on the fifth waiting poll, so this brings it after roughly 100
    // ms. The other timeouts keep their defaults.
    timeouts.receiveQuick = 20;
    return timeouts;
}

// What the user does while the instrument waits for its sync signal.
enum class DuringWait { Nothing, Reapply, StopStart };

// A sweep of 1001 points read in portions of 500 and 501 with the sync input on and the
// emulator releasing its answers by interval: every portion lands at its own index, for five
// sweeps and more, also after the settings were applied again or the run was stopped and
// started during a wait.
class SynchronisedPortions : public ChainEndToEnd {
protected:
    // Each evaluation of the condition takes at most one step. Nothing stays in phase 0, Reapply
    // goes 0, 1, 3, 4 and StopStart goes 0, 1, 2, 3, 4, so the user's action always falls into a
    // wait that is known to be showing.
    void Run(Filter& device, PortionCheck& check, DuringWait action)
    {
        IntervalRelease release(*emulator, std::chrono::milliseconds(60));
        int phase = 0;
        int shown = 0;
        int sweepsBefore = 0;
        const bool reached = RunChain({&device, &smoothing, &check}, [&] {
            switch (phase) {
            case 0: // two sweeps, then the answers are held after a complete sweep
                if (action == DuringWait::Nothing || check.sweeps < 2)
                    return check.sweeps >= 6;
                release.Pause(true);
                // Counted after the pause, so that a higher count in phase 1 tells of a newly
                // shown wait and not of an earlier one.
                shown = manager.Count(1, 2);
                phase = 1;
                return false;
            case 1: // the filter waits: the user acts
                if (manager.Count(1, 2) == shown)
                    return false;
                if (action == DuringWait::Reapply) {
                    thread->ProcessEvent(NewNotification(nullptr, "ChangeParameters", new std::string));
                    phase = 3;
                } else {
                    thread->StopProcessing();
                    phase = 2;
                }
                // Counted again after the action: phase 3 must see the wait shown anew by the
                // restarted sweep.
                shown = manager.Count(1, 2);
                return false;
            case 2: // stopped: started again
                // Relies on no HaveStopped being left from an earlier run, which is why the tests
                // clear the events after each action.
                if (!manager.Saw(1, 4, "HaveStopped"))
                    return false;
                // The same worker and chain go on, so an index left over from the interrupted
                // sweep would show up in the check.
                thread->StartProcessing();
                phase = 3;
                return false;
            case 3: // the first portion after the restart waits too; then the answers flow again
                if (manager.Count(1, 2) == shown)
                    return false;
                sweepsBefore = check.sweeps;
                release.Pause(false);
                phase = 4;
                return false;
            default:
                // Five sweeps beyond those counted at the restart, so that a shift appearing only
                // after the first sweep is found too.
                return check.sweeps >= sweepsBefore + 5;
            }
        });
        // Not an ASSERT, so that a run that got stuck still reports its phase together with the
        // faults and portion starts collected so far.
        EXPECT_TRUE(reached) << "phase " << phase << ", sweeps " << check.sweeps;
        EXPECT_EQ(check.faults, std::vector<std::string>{});
        // 1001 points in portions of 500 and 501 can start only at index 0 or 500.
        for (std::size_t k = 0; k < check.starts.size(); ++k)
            ASSERT_TRUE(check.starts[k] == 0 || check.starts[k] == 500) << k << ": " << check.starts[k];
        EXPECT_FALSE(manager.Saw(3, 0));
    }
};

// The instrument lost while the sweep waits for its sync signal: the wait ends with the link's
// error, reported once, and the chain stops.
TEST_F(SynchronisedPortions, InstrumentLostDuringTheWaitIsAnError)
{
    StartEmulator(true, Quiet, FastPolls());
    controls.values["K5TDeviceFilter"]["sync_in_state"] = 1;
    bool dropped = false;
    ASSERT_TRUE(RunChain({filter.get(), &smoothing, &sink}, [&] {
        // Acts only once the wait has been shown, so the connection is cut while the filter is
        // polling for its answer.
        if (!dropped && manager.Count(1, 2) >= 1) { // waiting
            emulator->Run([](emu::EmulatorServer& server) { server.DisconnectAll(); });
            dropped = true;
        }
        return manager.Saw(3, 0);
    }));
    ASSERT_EQ(manager.Count(3, 0), 1);
    const auto error = std::find_if(manager.events.begin(), manager.events.end(),
                                    [](const auto& e) { return e.type == 3; });
    EXPECT_TRUE(error->name.find("10057") != std::string::npos ||
                error->name.find("10054") != std::string::npos)
        << error->name;
    // The answer was never released, so no sweep can have been completed.
    EXPECT_EQ(sink.sweeps, 0);
}

TEST_F(SynchronisedPortions, FrequencySweep)
{
    std::vector<double> left, right, frequencies;
    for (int i = 0; i < 1001; ++i) {
        frequencies.push_back(100.0 + 3.0 * i);
        left.push_back(EmulatorLevel(tables.reflection, frequencies.back(), 0.0));
        right.push_back(EmulatorLevel(tables.transmission, frequencies.back(), 0.0));
    }
    for (const DuringWait action : {DuringWait::Nothing, DuringWait::Reapply, DuringWait::StopStart}) {
        SCOPED_TRACE(static_cast<int>(action));
        // Each action gets a new emulator and filter with default settings, so nothing of an
        // interrupted sweep carries over; the settings below must therefore be made inside the
        // loop.
        StartEmulator(true, Quiet, FastPolls());
        auto& settings = controls.values["K5TDeviceFilter"];
        settings["PointsNumber"] = 1001;
        settings["sync_in_state"] = 1;
        PortionCheck check(left, right, frequencies);
        Run(*filter, check, action);
        manager.events.clear();
    }
}

TEST_F(SynchronisedPortions, PowerSweep)
{
    // A power of two is exact in binary, so adding up the levels causes no rounding. 1000 steps
    // span 15.625 dB and end at 5.625 dBm.
    constexpr double Step = 1.0 / 64; // 1001 levels from -10 dBm
    std::vector<double> left, right, powers;
    for (int i = 0; i < 1001; ++i) {
        powers.push_back(-10.0 + Step * i);
        left.push_back(EmulatorLevel(tables.reflection, 1000.0, powers.back()));
        right.push_back(EmulatorLevel(tables.transmission, 1000.0, powers.back()));
    }
    for (const DuringWait action : {DuringWait::Nothing, DuringWait::Reapply, DuringWait::StopStart}) {
        SCOPED_TRACE(static_cast<int>(action));
        StartEmulator(true, Quiet, FastPolls());
        // Created inside the loop because StartEmulator has just replaced the hardware object it
        // points to.
        dyn_meas_filter measurement("dyn_meas_filter", hardware.get(), detector.get(),
                                    detector.get(), detector.get());
        controls.values["dyn_meas_filter"] = {
            {"MinPower", -10.0}, {"MaxPower", -10.0 + 1000 * Step}, {"PowerStep", Step},
            {"Freq", 1000.0}, {"AverageValue", 1}, {"LeftInputChan", 1}, {"RightInputChan", 2},
            {"sync_in_state", 1}, {"Mode", 2}};
        PortionCheck check(left, right, powers);
        Run(measurement, check, action);
        // Removes HaveStopped and the waiting messages of this action before the next one looks
        // for its own.
        manager.events.clear();
    }
}

} // namespace

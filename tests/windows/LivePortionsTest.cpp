// The chart sink of the measurement window fed live by the real worker thread and measurement
// filter from the emulator on loopback, with the window's thread busy elsewhere for a while:
// every portion measured is drawn before the worker's next event, and a window closed mid-sweep
// ends cleanly.
#include "FakeForm.h"
#include "engine/CalculateData.h"
#include "engine/CalibDataManager.h"
#include "engine/EventingTackingThread.h"
#include "engine/IDeviceParamsControl.h"
#include "engine/NewK5T4000Base.h"
#include "link/CommandExchanger.h"
#include "link/EthernetInterface.h"
#include "link/GraphEvent.h"
#include "support/CountingInvoker.h"
#include "support/Poll.h"
#include "support/TestEmulator.h"
#include "windows/FilterChart.h"

#include <gtest/gtest.h>

#include <algorithm>
#include <atomic>
#include <chrono>
#include <functional>
#include <memory>
#include <string>
#include <vector>

namespace {

using namespace std::chrono_literals;

// Counts, on the worker, the portions the measurement filter delivered.
class MeasuredPortions : public Filter {
public:
    MeasuredPortions() : Filter("MeasuredPortions") {}
    int GetData(FilterData&) override
    {
        ++count;
        return FILTER_GO_ON;
    }
    std::atomic<int> count{0};
};

// Live sweeps of 201 points, both channels.
class Settings : public IDeviceParamsControl {
public:
    bool FillFilterParams(const std::string& name, ParamsList& params) override
    {
        if (name == "K5TDeviceFilter")
            for (auto [key, value] : std::vector<std::pair<const char*, platform::Variant>>{
                     {"PointsNumber", 201}, {"MinFreq", 10.0}, {"MaxFreq", 4000.0}, {"AverageValue", 1},
                     {"LeftInputChan", 2}, {"LeftChanMeasMode", 1}, {"RightInputChan", 1},
                     {"RightChanMeasMode", 2}, {"LeftUnits", 2}, {"RightUnits", 2},
                     {"use_left_channel", true}, {"use_right_channel", true}, {"Mode", 2},
                     {"LeftFrameAverageValue", 1}, {"RightFrameAverageValue", 1}})
                SetParamByName(params, key, value);
        return true;
    }
    bool ShowFilterParams(const std::string&, ParamsList&) override { return true; }
};

class LivePortions : public ::testing::Test {
protected:
    // The window's controller: at each event, what the chart had drawn and the worker had
    // measured.
    class Controller : public EventProcessor {
    public:
        explicit Controller(LivePortions& test) : test(test) {}
        void ProcessEvent(GraphEvent* event) override
        {
            seen.push_back({event->GetEventName(), test.chart.repaints, test.measured.count});
            delete event;
        }
        bool Saw(const std::string& name) const
        {
            return std::any_of(seen.begin(), seen.end(), [&](const Seen& s) { return s.event == name; });
        }
        struct Seen {
            std::string event;
            int drawn, measured;
        };
        std::vector<Seen> seen;

    private:
        LivePortions& test;
    };

    void SetUp() override
    {
        emulator = test_support::StartTestEmulator(clock);
        exchanger = std::make_unique<CommandExchanger>(
            std::make_unique<EthernetInterface>("127.0.0.1", emulator->Port()));
        hardware = std::make_unique<K5THardWare>(exchanger.get());
        ASSERT_EQ(hardware->ConnectAndIdentify(), 0);
        device = std::make_unique<NewK5T4000Base>("K5TDeviceFilter", hardware.get(), &detector, &detector,
                                                  &detector, &calibs, &attenuators);
        thread = std::make_unique<nsETThread::EventingTackingThread>(
            true, &settings, std::vector<Filter*>{device.get(), &measured, &sink}, invoker);
        thread->SetManager(&controller);
        thread->StartProcessing();
        thread->Resume();
    }
    void TearDown() override { thread.reset(); }

    // Lets the worker measure `portions` more portions, the window's thread drawing meanwhile.
    bool Measure(int portions)
    {
        const int target = measured.count + portions;
        return invoker.ServeFor([&] { return measured.count >= target; }, 30s);
    }
    // The same with the window's thread busy elsewhere: nothing is drawn meanwhile.
    bool MeasureUndrawn(int portions)
    {
        const int target = measured.count + portions;
        return test_support::PollUntil([&] { return measured.count >= target; }, 30s);
    }
    // Does `act` while the window's thread is busy, and waits until the worker waits for it.
    bool WhileBusy(const std::function<void()>& act)
    {
        const int calls = invoker.blocking;
        act();
        return test_support::PollUntil([&] { return invoker.blocking > calls; }, 30s);
    }

    emu::InstantClock clock;
    std::unique_ptr<emu::EmulatorThread> emulator;
    std::unique_ptr<CommandExchanger> exchanger;
    std::unique_ptr<K5THardWare> hardware;
    CalculateData detector{K5T_SOURCE_DIR "/engine/Data/calibr.txt"};
    CalibDataManager calibs, attenuators;
    std::unique_ptr<NewK5T4000Base> device;
    MeasuredPortions measured;
    windows_test::FakeChart chart;
    windows::FilterChart sink{"ToChartGraphicsFilter", chart};
    Settings settings;
    Controller controller{*this};
    test_support::CountingInvoker invoker;
    std::unique_ptr<nsETThread::EventingTackingThread> thread; // last: ends before the rest goes
};

} // namespace

// The worker's events come to the controller after every portion measured before them, as the
// user saw them before: here an instrument error in the middle of live sweeps, then the stop it
// causes, and a Стоп.
TEST_F(LivePortions, ABusyWindowHasDrawnEveryPortionMeasuredBeforeEachEvent)
{
    ASSERT_TRUE(Measure(10));
    ASSERT_TRUE(MeasureUndrawn(10));
    ASSERT_TRUE(WhileBusy([&] { emulator->Run([](emu::EmulatorServer& server) { server.InjectError(0x8006); }); }));
    ASSERT_TRUE(invoker.ServeFor([&] { return controller.Saw("HaveStopped"); }, 30s));
    thread->StartProcessing();
    ASSERT_TRUE(Measure(10));
    ASSERT_TRUE(MeasureUndrawn(10));
    ASSERT_TRUE(WhileBusy([&] { thread->StopProcessing(); }));
    ASSERT_TRUE(invoker.ServeFor([&] { return controller.seen.size() > 2; }, 30s));
    // The error, the stop it caused, and the stop asked for.
    ASSERT_GE(controller.seen.size(), 3u);
    EXPECT_EQ(controller.seen.back().event, "HaveStopped");
    for (const auto& seen : controller.seen) {
        SCOPED_TRACE(seen.event);
        EXPECT_EQ(seen.drawn, seen.measured);
    }
    EXPECT_GE(controller.seen.back().measured, 40);
    // The last sweep drawn is whole: every point of both traces has its value.
    EXPECT_EQ(chart.Trace(0).y.size(), 201u);
    EXPECT_EQ(chart.Trace(1).y.size(), 201u);
}

TEST_F(LivePortions, AWindowClosedMidSweepEndsItsWorkerWithPortionsWaiting)
{
    ASSERT_TRUE(Measure(10));
    ASSERT_TRUE(MeasureUndrawn(10));
    // Closed without a stop: the worker ends with portions still waiting for the window's
    // thread, whose timed look may come after the worker has gone.
    thread->Terminate();
    thread.reset();
    EXPECT_EQ(chart.repaints, measured.count);
    const int drawn = chart.repaints;
    invoker.ServeFor([] { return false; }, 100ms);
    EXPECT_EQ(chart.repaints, drawn);
}

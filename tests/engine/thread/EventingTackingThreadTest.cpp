#include "engine/EventingTackingThread.h"
#include "engine/DeviceFilter.h"
#include "engine/FilterData.h"
#include "engine/IDeviceParamsControl.h"
#include "engine/ParamsListOwner.h"
#include "link/GraphEvent.h"
#include "link/ResultCodes.h"
#include "platform/Exception.h"
#include "platform/QueueGuiInvoker.h"
#include "support/CountingInvoker.h"
#include "support/LogRecorder.h"
#include "support/Poll.h"

#include <gtest/gtest.h>

#include <algorithm>
#include <atomic>
#include <chrono>
#include <condition_variable>
#include <functional>
#include <memory>
#include <mutex>
#include <new>
#include <stdexcept>
#include <string>
#include <thread>
#include <vector>

using nsETThread::EventingTackingThread;

namespace {

// What happened, in order, on either thread.
class Log {
public:
    void Add(std::string entry)
    {
        std::lock_guard lock(mutex);
        entries.push_back(std::move(entry));
    }
    std::vector<std::string> Entries() const
    {
        std::lock_guard lock(mutex);
        return entries;
    }
    int Count(const std::string& entry) const
    {
        std::lock_guard lock(mutex);
        return static_cast<int>(std::count(entries.begin(), entries.end(), entry));
    }
    // The entries from the first `from` on that are one of `names`, in order.
    std::vector<std::string> Only(std::initializer_list<std::string> names, std::size_t from = 0) const
    {
        std::lock_guard lock(mutex);
        std::vector<std::string> out;
        for (std::size_t i = from; i < entries.size(); ++i)
            if (std::find(names.begin(), names.end(), entries[i]) != names.end())
                out.push_back(entries[i]);
        return out;
    }
    std::size_t Size() const
    {
        std::lock_guard lock(mutex);
        return entries.size();
    }

private:
    mutable std::mutex mutex;
    std::vector<std::string> entries;
};

// A chain element whose results follow a script; logs every call, and where a call that
// belongs on the GUI thread ran elsewhere.
class ScriptedFilter : public DeviceFilter {
public:
    ScriptedFilter(std::string name, Log& log, std::thread::id gui)
        : DeviceFilter(std::move(name)), log(log), gui(gui)
    {
        params.push_back(new Parametr("PointsNumber", 0));
    }

    int Receive(FilterData& data) override
    {
        bool onGui = std::this_thread::get_id() == gui;
        log.Add(GetName() + (onGui ? ".Receive@gui" : ".Receive"));
        if (onGui && failOnGui)
            throw std::runtime_error("chart");
        if (onGui && fromCopy) {
            DataChannel& left = data.Channel(0);
            log.Add("drawn start=" + std::to_string(left.GetStartIndex()) + " value=" +
                    std::to_string(left.GetPortionSize() ? left.Portion()[0] : -1.0) +
                    (left.TakeNewXArray() ? " new x" : ""));
        }
        if (onGui == false && receiveStartIndexes)
            log.Add("start=" + std::to_string(data.Channel(0).GetStartIndex()));
        return 0;
    }
    int GetData(FilterData& data) override
    {
        log.Add(GetName() + ".GetData");
        return script ? script(data, ++passes) : 0;
    }
    void ReleaseData(FilterData* data) override
    {
        log.Add(GetName() + ".ReleaseData");
        Filter::ReleaseData(data);
    }
    int ApplySettings(const ParamsList& list) override
    {
        log.Add("apply:" + GetName());
        return applyResult;
    }
    ParamsList GetParams() override { return params; }
    void AttachHardware() override { log.Add("attach"); }
    int ResetHardware() override
    {
        log.Add("reset");
        return 12;
    }
    int SwitchRfOff() override
    {
        log.Add("rfoff");
        if (rfOffResult != 0)
            owed = true;
        return rfOffResult;
    }
    bool RfOffOwed() const override { return owed; }
    int RetryOwedRfOff() override
    {
        log.Add("owed rfoff");
        if (retryWaitsForAnAnswer)
            return WaitForTheRetrysAnswer();
        if (owedTriesFailing > 0) {
            --owedTriesFailing;
            return rfOffResult;
        }
        owed = false;
        return 0;
    }
    std::string InstrumentName() const override { return "127.0.0.1:8888"; }
    int StopHardware() override
    {
        log.Add("stophw");
        return 0;
    }
    void SetRunStop(std::function<bool()> stop) override
    {
        if (!stop)
            log.Add("runstop cleared");
        std::lock_guard lock(runMutex);
        runStop = std::move(stop);
    }
    void WakeRunWait() override
    {
        std::lock_guard lock(runMutex);
        runWoken.notify_all();
    }
    bool HasRunStop() const
    {
        std::lock_guard lock(runMutex);
        return static_cast<bool>(runStop);
    }
    // A retry at an owed RF-off whose answer would come in 90 s: as the instrument object's wait,
    // it looks at the run stop when woken and gives the retry up when the stop says so.
    int WaitForTheRetrysAnswer()
    {
        std::unique_lock lock(runMutex);
        const bool givenUp = runWoken.wait_for(lock, std::chrono::seconds(90),
                                               [&] { return runStop && runStop(); });
        log.Add(givenUp ? "retry given up" : "retry answered");
        return givenUp ? WSAEINTR : rfOffResult.load();
    }
    // A pass of the instrument measuring a long sweep: as the instrument object's wait for the
    // run's reply, it looks at the run stop when woken (WakeRunWait) and gives the run up when
    // the stop says so, else the sweep is measured after `length`.
    int MeasureLongSweep(std::chrono::seconds length)
    {
        std::unique_lock lock(runMutex);
        log.Add("run waits");
        const bool givenUp = runWoken.wait_for(lock, length, [&] { return runStop && runStop(); });
        log.Add(givenUp ? "run given up" : "run measured");
        return givenUp ? -1 : 0;
    }

    // Set before the thread runs.
    std::function<int(FilterData&, int pass)> script;
    bool receiveStartIndexes = false;
    bool failOnGui = false;
    bool fromCopy = false;
    std::atomic<int> applyResult{0};
    // The end's RF-off: its result (not 0: it did not reach the instrument and is owed), and
    // how many tries at the owed one fail the same before one goes out.
    std::atomic<int> rfOffResult{0};
    std::atomic<int> owedTriesFailing{0};
    std::atomic<bool> retryWaitsForAnAnswer{false};
    std::atomic<bool> owed{false};
    bool DrawsFromCopy() const override { return fromCopy; }

private:
    Log& log;
    std::thread::id gui;
    int passes = 0;
    mutable std::mutex runMutex;
    std::condition_variable runWoken;
    std::function<bool()> runStop; // guarded by runMutex
    ParamsList params;
    ParamsListOwner owner{&params};
};

// The window: fills and shows parameters and takes the thread's events, on the GUI thread.
class Window : public IDeviceParamsControl, public EventProcessor {
public:
    Window(Log& log, std::thread::id gui) : log(log), gui(gui) {}

    bool FillFilterParams(const std::string& name, ParamsList& params) override
    {
        Note("fill:" + name);
        SetParamByName(params, "PointsNumber", 401);
        return true;
    }
    bool ShowFilterParams(const std::string& name, ParamsList& params) override
    {
        Note("show:" + name);
        return true;
    }
    void ProcessEvent(GraphEvent* event) override
    {
        if (failEvents) {
            delete event;
            ++eventsRefused;
            throw std::logic_error("окно уже удалено");
        }
        Note("event:" + std::to_string(event->GetEventType()) + ":" + event->GetEventName());
        delete event;
    }

    std::atomic<bool> failEvents{false};
    std::atomic<int> eventsRefused{0};

private:
    void Note(std::string entry)
    {
        if (std::this_thread::get_id() != gui)
            log.Add("off the GUI thread: " + entry);
        log.Add(std::move(entry));
    }
    Log& log;
    std::thread::id gui;
};

class WorkerThread : public ::testing::Test {
protected:
    void Start(std::vector<Filter*> chain, bool keepTryingOwedRfOff = false)
    {
        thread = std::make_unique<EventingTackingThread>(true, &window, chain, gui);
        if (keepTryingOwedRfOff)
            thread->KeepTryingOwedRfOff();
        thread->SetManager(&window);
        thread->StartProcessing();
        thread->Resume();
    }
    // Serves the thread's synchronised calls until the condition holds (false after 20 s).
    bool ServeUntil(const std::function<bool()>& done)
    {
        return gui.ServeFor(done, std::chrono::seconds(20));
    }
    bool ServeUntilCount(const std::string& entry, int count)
    {
        return ServeUntil([&] { return log.Count(entry) >= count; });
    }
    void TearDown() override
    {
        if (thread)
            thread->StopProcessing();
        thread.reset(); // terminates and waits, serving calls meanwhile
        for (const std::string& entry : log.Entries())
            EXPECT_NE(entry.rfind("off the GUI", 0), 0u) << entry;
    }

    test_support::CountingInvoker gui;
    std::thread::id guiId = std::this_thread::get_id();
    Log log;
    Window window{log, guiId};
    ScriptedFilter device{"K5TDeviceFilter", log, guiId};
    ScriptedFilter smoothing{"SmoothingFilter", log, guiId};
    ScriptedFilter sink{"ToChartGraphicsFilter", log, guiId};
    std::unique_ptr<EventingTackingThread> thread; // last: ends before the filters go
};

const std::string HaveStopped = "event:1:HaveStopped";

} // namespace

TEST_F(WorkerThread, StartEdgeAppliesSecondThenFirstThenRunsPassesAndStopEdgeReports)
{
    Start({&device, &smoothing, &sink});
    ASSERT_TRUE(ServeUntilCount("ToChartGraphicsFilter.Receive@gui", 2));

    std::vector<std::string> expected{
        "attach",
        "fill:SmoothingFilter", "apply:SmoothingFilter", "show:SmoothingFilter",
        "fill:K5TDeviceFilter", "apply:K5TDeviceFilter", "show:K5TDeviceFilter",
        "K5TDeviceFilter.Receive", "K5TDeviceFilter.GetData",
        "SmoothingFilter.Receive", "SmoothingFilter.GetData",
        "ToChartGraphicsFilter.GetData", "ToChartGraphicsFilter.Receive@gui",
        "ToChartGraphicsFilter.ReleaseData",
        "K5TDeviceFilter.Receive"};
    std::vector<std::string> entries = log.Entries();
    entries.resize(expected.size());
    EXPECT_EQ(entries, expected);

    thread->StopProcessing();
    ASSERT_TRUE(ServeUntilCount(HaveStopped, 1));
    std::vector<std::string> tail = log.Only({"rfoff", "stophw", HaveStopped});
    EXPECT_EQ(tail, (std::vector<std::string>{"rfoff", "stophw", HaveStopped}));
    EXPECT_EQ(device.Receive(*std::make_unique<FilterData>()), 0); // still usable by the owner
}

TEST_F(WorkerThread, ChainEventsReachTheManagerOnTheGuiThread)
{
    device.script = [this](FilterData&, int pass) {
        if (pass == 1)
            device.ProcessEvent(NewMessageEvent(&device, "Нет связи с прибором", true, nullptr));
        return 0;
    };
    Start({&device, &sink});
    ASSERT_TRUE(ServeUntilCount("event:3:Нет связи с прибором", 1));
}

TEST_F(WorkerThread, RefusedParametersStopProcessingAndTheWindowHearsHaveStopped)
{
    struct Case {
        int smoothingResult, deviceResult;
    } cases[] = {{5, 0}, {0, 20486}};
    for (const auto& c : cases) {
        Log fresh;
        smoothing.applyResult = c.smoothingResult;
        device.applyResult = c.deviceResult;
        std::size_t from = log.Size();
        Start({&device, &smoothing, &sink});
        ASSERT_TRUE(ServeUntil([&] { return log.Only({HaveStopped}, from).size() == 1; }));
        // The device filter is applied last even after a refusal; no pass runs.
        EXPECT_EQ(log.Only({"apply:SmoothingFilter", "apply:K5TDeviceFilter",
                            "K5TDeviceFilter.GetData", "rfoff", HaveStopped},
                           from),
                  (std::vector<std::string>{"apply:SmoothingFilter", "apply:K5TDeviceFilter",
                                            "rfoff", HaveStopped}));
        thread.reset();
    }
}

TEST_F(WorkerThread, PassResultsDecideSinkAndStop)
{
    // Pass 1 delivers from index 5; pass 2 waits for sync (-3) after moving the index; pass 3
    // ends early (-1); pass 4 delivers; pass 5 fails and stops processing.
    device.receiveStartIndexes = true;
    device.script = [](FilterData& data, int pass) {
        static const int results[] = {0, -3, -1, 0, 7};
        data.Channel(0).SetStartIndex(pass == 1 ? 5 : 99);
        return results[std::min(pass, 5) - 1];
    };
    Start({&device, &smoothing, &sink});
    ASSERT_TRUE(ServeUntilCount(HaveStopped, 1));
    EXPECT_EQ(log.Count("K5TDeviceFilter.GetData"), 5);
    EXPECT_EQ(log.Count("SmoothingFilter.GetData"), 2);
    EXPECT_EQ(log.Count("ToChartGraphicsFilter.Receive@gui"), 2);
    // Each pass starts where the device filter left the index in its last delivering pass.
    EXPECT_EQ(log.Only({"start=0", "start=5", "start=99"}),
              (std::vector<std::string>{"start=0", "start=5", "start=5", "start=5", "start=99"}));
}

TEST_F(WorkerThread, OneFilterChainAppliesItselfAndIsItsOwnSink)
{
    Start({&device});
    ASSERT_TRUE(ServeUntilCount("K5TDeviceFilter.Receive@gui", 2));
    std::vector<std::string> entries = log.Entries();
    entries.resize(7);
    EXPECT_EQ(entries, (std::vector<std::string>{
                           "attach", "fill:K5TDeviceFilter", "apply:K5TDeviceFilter",
                           "show:K5TDeviceFilter", "K5TDeviceFilter.GetData",
                           "K5TDeviceFilter.Receive@gui", "K5TDeviceFilter.ReleaseData"}));
    EXPECT_EQ(log.Count("K5TDeviceFilter.Receive"), 0); // never on the worker
}

TEST_F(WorkerThread, ChangeParametersAppliesOnceOnlyWhileChangesAreAccepted)
{
    auto changeParameters = [this] {
        thread->ProcessEvent(
            NewNotification(&window, "ChangeParameters", new std::string("SmoothingFilter")));
    };
    auto passesAfter = [this](int more) {
        int target = log.Count("ToChartGraphicsFilter.Receive@gui") + more;
        return ServeUntilCount("ToChartGraphicsFilter.Receive@gui", target);
    };
    Start({&device, &smoothing, &sink});
    ASSERT_TRUE(passesAfter(1));
    EXPECT_EQ(log.Count("apply:K5TDeviceFilter"), 1);

    changeParameters();
    ASSERT_TRUE(passesAfter(3));
    EXPECT_EQ(log.Count("apply:SmoothingFilter"), 2);
    EXPECT_EQ(log.Count("apply:K5TDeviceFilter"), 2);

    thread->BlockParamsChange(); // as while a calibration runs
    changeParameters();
    ASSERT_TRUE(passesAfter(3));
    EXPECT_EQ(log.Count("apply:K5TDeviceFilter"), 2);

    thread->StopProcessing();
    ASSERT_TRUE(ServeUntilCount(HaveStopped, 1));
    changeParameters(); // dropped: its text is deleted
    thread->StartProcessing();
    ASSERT_TRUE(passesAfter(3));
    EXPECT_EQ(log.Count("apply:K5TDeviceFilter"), 3); // the start edge's, nothing more
    EXPECT_EQ(log.Count("attach"), 2);
}

// The window shows what stopped and that the sweep may be started again; the log keeps the
// fault's own words.
const std::string StoppedByFault = "event:3:Измерение остановлено из-за сбоя в программе. Его можно "
                                   "запустить снова; подробности записаны в журнал программы.";

TEST_F(WorkerThread, ExceptionInAPassBecomesAnErrorEventThenHaveStoppedAndTheThreadLives)
{
    struct Case {
        std::function<void()> fault;
        std::string logged;
    } cases[] = {
        {[] { throw std::runtime_error("обрыв связи"); },
         "EventingTackingThread: Исключительная ситуация со следующим сообщением обрыв связи"},
        {[] { throw std::logic_error("нет такого фильтра"); }, // a fault of the program
         "EventingTackingThread: Исключительная ситуация со следующим сообщением нет такого фильтра"},
        {[] { throw platform::Exception("bad power_calib data"); },
         "EventingTackingThread: Исключительная ситуация со следующим сообщением bad power_calib data"},
        {[] { throw std::bad_alloc(); },
         "EventingTackingThread: Исключительная ситуация со следующим сообщением std::bad_alloc"},
        {[] { throw 42; }, "EventingTackingThread: Неизвестная исключительная ситуция"},
    };
    test_support::LogRecorder logged;
    std::atomic<int> failOnPass{2};
    const std::function<void()>* fault = nullptr;
    device.script = [&](FilterData&, int pass) {
        if (pass == failOnPass)
            (*fault)();
        return 0;
    };
    for (std::size_t i = 0; i < std::size(cases); ++i) {
        fault = &cases[i].fault;
        std::size_t from = log.Size();
        if (i == 0)
            Start({&device, &sink});
        else
            thread->StartProcessing();
        ASSERT_TRUE(ServeUntil([&] { return log.Only({HaveStopped}, from).size() == 1; }));
        EXPECT_EQ(log.Only({StoppedByFault, "rfoff", HaveStopped}, from),
                  (std::vector<std::string>{StoppedByFault, "rfoff", HaveStopped}));
        failOnPass = failOnPass + 3; // the next start runs two good passes first
        ASSERT_TRUE(test_support::PollUntil([&] { return logged.Texts().size() == i + 1; }));
        EXPECT_EQ(logged.Texts()[i], cases[i].logged);
    }
    EXPECT_FALSE(thread->Finished());
}

// A log that cannot take a line (standard error on a pipe nobody reads) holds no sweep: the
// window learns of the fault, and the sweep stops, while the line still waits to be logged.
TEST_F(WorkerThread, AFaultIsShownWhileTheLogIsStuck)
{
    struct StuckLog {
        std::mutex mutex;
        std::condition_variable released;
        bool open = false;
        static int Take(const char*, void* context)
        {
            auto* self = static_cast<StuckLog*>(context);
            std::unique_lock lock(self->mutex);
            self->released.wait(lock, [self] { return self->open; });
            return 0;
        }
        void Release()
        {
            {
                const std::lock_guard lock(mutex);
                open = true;
            }
            released.notify_all();
        }
    } stuck;
    LogEventSubscribe(&StuckLog::Take, &stuck);
    device.script = [](FilterData&, int pass) {
        if (pass == 2)
            throw std::bad_alloc();
        return 0;
    };
    Start({&device, &sink});
    EXPECT_TRUE(ServeUntilCount(StoppedByFault, 1));
    stuck.Release();
    EXPECT_TRUE(ServeUntilCount(HaveStopped, 1));
    LogEventUnsubscribe(&StuckLog::Take, &stuck);
}

// The log fails to take the fault's line (out of memory): the fault leaves the worker's Execute,
// and the worker's end is still the stop edge: the RF output goes off and the window hears the stop.
TEST_F(WorkerThread, AFaultTheLogCannotTakeEndsTheWorkerWithTheRfOutputOff)
{
    struct FailingLog {
        std::atomic<int> refused{0};
        static int Take(const char*, void* context)
        {
            if (static_cast<FailingLog*>(context)->refused++ == 0)
                throw std::bad_alloc();
            return 0;
        }
    } failing;
    test_support::LogRecorder logged;
    LogEventSubscribe(&FailingLog::Take, &failing);
    device.script = [](FilterData&, int pass) {
        if (pass == 2)
            throw std::runtime_error("обрыв связи");
        return 0;
    };
    Start({&device, &sink});
    EXPECT_TRUE(ServeUntil([&] { return thread->Finished(); }));
    LogEventUnsubscribe(&FailingLog::Take, &failing);
    EXPECT_EQ(log.Only({StoppedByFault, "rfoff", "stophw", HaveStopped}),
              (std::vector<std::string>{StoppedByFault, "rfoff", "stophw", HaveStopped}));
    EXPECT_EQ(logged.After("Поток \"mythread\" завершён исключительной ситуацией"),
              std::vector<std::string>{"std::bad_alloc"});
}

TEST_F(WorkerThread, AnEventTheManagerFailsOnIsLogged)
{
    test_support::LogRecorder logged;
    window.failEvents = true;
    Start({&device, &sink});
    ASSERT_TRUE(ServeUntilCount("ToChartGraphicsFilter.Receive@gui", 1));
    thread->StopProcessing(); // its stopped event fails
    ASSERT_TRUE(ServeUntil([&] { return window.eventsRefused > 0; }));
    ASSERT_TRUE(test_support::PollUntil([&] { return !logged.Texts().empty(); }));
    EXPECT_EQ(logged.Texts()[0], "EventingTackingThread: событие не передано: окно уже удалено");
}

TEST_F(WorkerThread, ExceptionOfTheSinkOnTheGuiThreadReachesTheWorkerAndIsReported)
{
    sink.failOnGui = true;
    Start({&device, &sink});
    ASSERT_TRUE(ServeUntilCount(HaveStopped, 1));
    EXPECT_EQ(log.Count(StoppedByFault), 1);
    EXPECT_EQ(log.Count("ToChartGraphicsFilter.ReleaseData"), 0);
}

// Pass p delivers one value p at start index 10 p; the first pass brings a new x array.
int DeliverPass(FilterData& data, int pass)
{
    DataChannel& left = data.Channel(0);
    left.AllocPortion(1);
    left.Portion()[0] = pass;
    if (pass == 1)
        left.AllocXValues();
    left.SetStartIndex(10 * pass);
    return 0;
}

TEST_F(WorkerThread, SinkDrawingFromCopiesLetsTheWorkerGoOnAndDrawsEveryPortionInOrder)
{
    device.script = DeliverPass;
    sink.fromCopy = true;
    Start({&device, &sink});
    ASSERT_TRUE(ServeUntilCount("K5TDeviceFilter.GetData", 1));
    // Nobody serves the GUI thread now, yet the worker goes on with its next passes, and only
    // the first portion asks for a wake: the others wait for the GUI thread's look.
    EXPECT_TRUE(test_support::PollUntil([&] { return log.Count("K5TDeviceFilter.GetData") >= 50; },
                                        std::chrono::seconds(20)));
    EXPECT_EQ(gui.queued, 1);

    thread->StopProcessing();
    ASSERT_TRUE(ServeUntilCount(HaveStopped, 1));
    std::vector<std::string> drawn;
    for (const std::string& entry : log.Entries())
        if (entry.rfind("drawn", 0) == 0 || entry == HaveStopped)
            drawn.push_back(entry);
    // Every pass's portion, in order, each with its own index and value, the new x array once,
    // and all of them before the stop is reported.
    const int passes = log.Count("K5TDeviceFilter.GetData");
    ASSERT_EQ(static_cast<int>(drawn.size()), passes + 1);
    for (int pass = 1; pass <= passes; ++pass)
        EXPECT_EQ(drawn[pass - 1], "drawn start=" + std::to_string(10 * pass) + " value=" +
                                       std::to_string(double(pass)) + (pass == 1 ? " new x" : ""));
    EXPECT_EQ(drawn.back(), HaveStopped);
}

TEST_F(WorkerThread, AnEventOfTheChainComesAfterThePortionsMeasuredBeforeIt)
{
    // The first portion wakes the GUI thread; the next ones wait for its next look, and the
    // event raised in the meantime must not overtake them.
    device.script = [this](FilterData& data, int pass) {
        if (pass == 2)
            test_support::PollUntil([&] { return log.Count("ToChartGraphicsFilter.Receive@gui") == 1; });
        if (pass == 6)
            device.ProcessEvent(NewMessageEvent(&device, "Ошибка прибора", true, nullptr));
        return DeliverPass(data, pass);
    };
    sink.fromCopy = true;
    Start({&device, &sink});
    ASSERT_TRUE(ServeUntilCount("event:3:Ошибка прибора", 1));
    std::vector<std::string> seen;
    for (const std::string& entry : log.Entries())
        if (entry.rfind("drawn", 0) == 0 || entry.rfind("event:3", 0) == 0)
            seen.push_back(entry.substr(0, entry.find(" value")));
    seen.resize(6);
    EXPECT_EQ(seen, (std::vector<std::string>{"drawn start=10", "drawn start=20", "drawn start=30", "drawn start=40",
                                              "drawn start=50", "event:3:Ошибка прибора"}));
}

TEST_F(WorkerThread, CopiesHandedOverAreDrawnBeforeTheThreadEnds)
{
    device.script = DeliverPass;
    sink.fromCopy = true;
    Start({&device, &sink});
    ASSERT_TRUE(ServeUntilCount("K5TDeviceFilter.GetData", 3));
    thread->Terminate();
    thread->WaitFor();
    EXPECT_EQ(log.Count("ToChartGraphicsFilter.Receive@gui"), log.Count("K5TDeviceFilter.GetData"));
}

TEST_F(WorkerThread, ExceptionOfASinkDrawingFromACopyIsReportedAndStopsProcessing)
{
    sink.fromCopy = true;
    sink.failOnGui = true;
    Start({&device, &sink});
    ASSERT_TRUE(ServeUntilCount(HaveStopped, 1));
    EXPECT_EQ(log.Count(StoppedByFault), 1);
}

TEST_F(WorkerThread, SuspendedThreadHoldsUntilResumed)
{
    Start({&device, &sink});
    ASSERT_TRUE(ServeUntilCount("ToChartGraphicsFilter.Receive@gui", 1));
    thread->StopProcessing();
    ASSERT_TRUE(ServeUntilCount(HaveStopped, 1));
    thread->Suspend();
    thread->StartProcessing();
    int passes = log.Count("K5TDeviceFilter.GetData");
    EXPECT_FALSE(gui.ServeFor([&] { return log.Count("attach") == 2; },
                              std::chrono::milliseconds(100)));
    EXPECT_EQ(log.Count("K5TDeviceFilter.GetData"), passes);
    thread->Resume();
    EXPECT_TRUE(ServeUntilCount("attach", 2));
}

TEST_F(WorkerThread, StartStoppedBeforeItsEdgeStillReportsHaveStoppedOnce)
{
    // Before the first start edge (suspended until resumed) and again while the worker sleeps
    // between runs: the owner asks to stop before the worker saw the start.
    thread = std::make_unique<EventingTackingThread>(true, &window, std::vector<Filter*>{&device, &sink}, gui);
    thread->SetManager(&window);
    thread->StartProcessing();
    thread->StopProcessing();
    thread->Resume();
    ASSERT_TRUE(ServeUntilCount(HaveStopped, 1));
    EXPECT_EQ(log.Count("attach"), 0);

    thread->StartProcessing();
    ASSERT_TRUE(ServeUntilCount("ToChartGraphicsFilter.Receive@gui", 1));
    thread->StopProcessing();
    ASSERT_TRUE(ServeUntilCount(HaveStopped, 2));

    thread->Suspend();
    thread->StartProcessing();
    thread->StopProcessing();
    thread->Resume();
    ASSERT_TRUE(ServeUntilCount(HaveStopped, 3));
    // No further report comes without a further start.
    EXPECT_FALSE(gui.ServeFor([&] { return log.Count(HaveStopped) > 3; }, std::chrono::milliseconds(100)));
    EXPECT_EQ(log.Count("attach"), 1);
}

TEST_F(WorkerThread, TerminateResumeWaitEndsWhileTheWorkerNeedsTheGuiThread)
{
    Start({&device, &smoothing, &sink});
    ASSERT_TRUE(ServeUntilCount("ToChartGraphicsFilter.Receive@gui", 1));
    // The worker is now blocked in, or about to make, a synchronised call that only this
    // thread can serve; the owner's end sequence must still come back.
    thread->StopProcessing();
    thread->Terminate();
    thread->Resume();
    thread->WaitFor();
    EXPECT_TRUE(thread->Finished());
    EXPECT_EQ(log.Count("rfoff"), 1);
}

// The instrument's run stop belongs to the worker that runs its sweeps. The workers of a
// verification share one instrument, and all of them end with the verification, while one may
// still be sweeping: a worker that never ran, or that has stopped, leaves the stop alone at its
// end.
TEST_F(WorkerThread, OnlyAWorkerStillRunningClearsTheRunStopAtItsEnd)
{
    enum class Before { NeverStarted, Stopped, Running };
    const std::pair<Before, int> cases[] = {{Before::NeverStarted, 0}, {Before::Stopped, 1}, {Before::Running, 1}};
    for (const auto& [before, clears] : cases) {
        SCOPED_TRACE(static_cast<int>(before));
        const std::size_t from = log.Size();
        if (before == Before::NeverStarted) {
            thread = std::make_unique<EventingTackingThread>(true, &window, std::vector<Filter*>{&device, &sink}, gui);
        } else {
            Start({&device, &sink});
            ASSERT_TRUE(ServeUntil([&] { return log.Only({"ToChartGraphicsFilter.Receive@gui"}, from).size() == 1; }));
        }
        if (before == Before::Stopped) {
            thread->StopProcessing();
            ASSERT_TRUE(ServeUntil([&] { return log.Only({HaveStopped}, from).size() == 1; }));
        }
        thread.reset(); // terminates and waits
        EXPECT_EQ(log.Only({"runstop cleared"}, from).size(), static_cast<std::size_t>(clears));
    }
}

// The owner ends the worker while the instrument measures a long sweep, without a stop, as the
// verification's steps and the program's end do: the worker gives the run up at once and
// switches the RF output off before it is gone, telling no one of a stop.
TEST_F(WorkerThread, EndedWhileARunWaitsTheWorkerGivesItUpAtOnceAndSwitchesTheRfOutputOff)
{
    // The serving below may take up to its own 20 s before the end comes: the sweep outlasts
    // that by far more than the bound, so an end that does not wake the run's wait exceeds it.
    device.script = [this](FilterData&, int) {
        return device.MeasureLongSweep(std::chrono::seconds(90));
    };
    Start({&device, &sink});
    ASSERT_TRUE(ServeUntilCount("run waits", 1));
    const auto ending = std::chrono::steady_clock::now();
    thread->Terminate();
    thread->Resume();
    thread->WaitFor();
    EXPECT_LT(std::chrono::steady_clock::now() - ending, std::chrono::seconds(10));
    EXPECT_EQ(log.Only({"run given up", "run measured", "rfoff", "stophw"}),
              (std::vector<std::string>{"run given up", "rfoff", "stophw"}));
    EXPECT_EQ(log.Count(HaveStopped), 0);
}

// The stop's RF-off does not reach the instrument (the link drops its packets): the window shows
// the stop, then the user is told once that the output may still be on, naming the instrument and
// why; the stopped worker sends the owed RF-off again, try after try, until it goes out.
TEST_F(WorkerThread, AnRfOffTheStopCouldNotSendIsToldOnceAndTheIdleWorkerSendsItAgainUntilItGoesOut)
{
    device.rfOffResult = ERR_RECEIVE_TIMEOUT;
    device.owedTriesFailing = 2;
    Start({&device, &sink}, true);
    ASSERT_TRUE(ServeUntilCount("ToChartGraphicsFilter.Receive@gui", 1));
    thread->StopProcessing();
    const auto told = [&] {
        std::vector<std::string> seen;
        for (const std::string& entry : log.Entries())
            if (entry == HaveStopped ||
                entry.find("может остаться включённым") != std::string::npos)
                seen.push_back(entry);
        return seen;
    };
    ASSERT_TRUE(ServeUntil([&] { return told().size() >= 2; }));
    ASSERT_TRUE(
        test_support::PollUntil([&] { return !device.RfOffOwed(); }, std::chrono::seconds(30)));
    EXPECT_EQ(log.Count("owed rfoff"), 3);
    const std::vector<std::string> events = told();
    ASSERT_EQ(events.size(), 2u);
    EXPECT_EQ(events[0], HaveStopped);
    EXPECT_NE(events[1].find("127.0.0.1:8888"), std::string::npos) << events[1];
    EXPECT_NE(events[1].find("Вышло время ожидания ответа от прибора"), std::string::npos)
        << events[1];
    // The user who was told is told, as information, that the RF-off has reached the instrument.
    const std::string reached = "event:0:Выход СВЧ прибора 127.0.0.1:8888 выключен: команда "
                                "выключения дошла до прибора.";
    EXPECT_TRUE(ServeUntilCount(reached, 1));
}

// The reset the owner asks for before Старт (after an error) goes out on the worker at the start
// edge, before the parameters are applied, and only at the start that follows the request.
TEST_F(WorkerThread, TheResetAskedBeforeAStartGoesOutOnTheWorkerAtItsStart)
{
    thread = std::make_unique<EventingTackingThread>(true, &window, std::vector<Filter*>{&device, &sink}, gui);
    thread->SetManager(&window);
    thread->ResetHardwareAtStart();
    EXPECT_EQ(log.Count("reset"), 0);
    thread->StartProcessing();
    thread->Resume();
    ASSERT_TRUE(ServeUntilCount("ToChartGraphicsFilter.Receive@gui", 1));
    std::vector<std::string> entries = log.Only({"attach", "reset", "apply:K5TDeviceFilter"});
    EXPECT_EQ(entries, (std::vector<std::string>{"attach", "reset", "apply:K5TDeviceFilter"}));
    thread->StopProcessing();
    ASSERT_TRUE(ServeUntilCount(HaveStopped, 1));
    thread->StartProcessing();
    ASSERT_TRUE(ServeUntilCount("ToChartGraphicsFilter.Receive@gui", 2));
    EXPECT_EQ(log.Count("reset"), 1);
}

// An idle worker's retry at an owed RF-off waits for the instrument as a measurement does; the
// owner's next call — Старт, a new chain, the window's end — gives it up at once and never waits
// behind it. The RF-off stays owed for the next try.
TEST_F(WorkerThread, AnOwnersCallGivesUpTheIdleRetryAtOnce)
{
    const std::pair<const char*, std::function<void(EventingTackingThread&)>> calls[] = {
        {"Старт", [](EventingTackingThread& t) { t.StartProcessing(); }},
        {"a new chain", [](EventingTackingThread& t) { t.SetFilters(t.GetFilters()); }},
        {"the end", [](EventingTackingThread& t) { t.Terminate(); }},
    };
    for (const auto& [name, call] : calls) {
        SCOPED_TRACE(name);
        device.rfOffResult = ERR_RECEIVE_TIMEOUT;
        device.retryWaitsForAnAnswer = true;
        const int retries = log.Count("owed rfoff");
        const int givenUp = log.Count("retry given up");
        const auto toldOwed = [&] {
            const std::vector<std::string> entries = log.Entries();
            return std::count_if(entries.begin(), entries.end(), [](const std::string& e) {
                return e.find("может остаться включённым") != std::string::npos;
            });
        };
        const auto told = toldOwed();
        const int passes = log.Count("ToChartGraphicsFilter.Receive@gui");
        Start({&device, &sink}, true);
        ASSERT_TRUE(ServeUntilCount("ToChartGraphicsFilter.Receive@gui", passes + 1));
        thread->StopProcessing();
        ASSERT_TRUE(ServeUntil([&] { return toldOwed() > told; }));
        // The retry waits for its answer off the GUI thread.
        ASSERT_TRUE(test_support::PollUntil([&] { return log.Count("owed rfoff") > retries; }));
        const auto asked = std::chrono::steady_clock::now();
        call(*thread);
        EXPECT_LT(std::chrono::steady_clock::now() - asked, std::chrono::seconds(10));
        EXPECT_TRUE(test_support::PollUntil([&] { return log.Count("retry given up") > givenUp; }));
        EXPECT_LT(std::chrono::steady_clock::now() - asked, std::chrono::seconds(10));
        EXPECT_TRUE(device.RfOffOwed());
        device.retryWaitsForAnAnswer = false;
        thread->StopProcessing();
        thread.reset();
    }
}

// The workers of a verification's stages share one instrument. A worker that has stopped gave
// up the instrument's run stop at its stop edge: the next worker's stop is its own, and the
// first worker's end, later, neither clears it nor switches the RF output off under it.
TEST_F(WorkerThread, AStoppedWorkersEndLeavesTheNextWorkerOfItsInstrumentAlone)
{
    Start({&device, &sink});
    ASSERT_TRUE(ServeUntilCount("ToChartGraphicsFilter.Receive@gui", 1));
    thread->StopProcessing();
    ASSERT_TRUE(ServeUntilCount(HaveStopped, 1));
    ScriptedFilter chart{"ChartVerfiAutFilter", log, guiId};
    auto next = std::make_unique<EventingTackingThread>(true, &window,
                                                        std::vector<Filter*>{&device, &chart}, gui);
    next->SetManager(&window);
    next->StartProcessing();
    next->Resume();
    ASSERT_TRUE(ServeUntilCount("ChartVerfiAutFilter.Receive@gui", 1));
    const int rfOffs = log.Count("rfoff");
    thread.reset(); // the first worker ends
    EXPECT_TRUE(device.HasRunStop());
    EXPECT_EQ(log.Count("rfoff"), rfOffs);
    next->StopProcessing();
    ASSERT_TRUE(ServeUntilCount(HaveStopped, 2));
    next.reset();
}

TEST(EventingTackingThread, FindsFiltersByExactName)
{
    platform::QueueGuiInvoker gui;
    Log log;
    ScriptedFilter device{"K5TDeviceFilter", log, std::this_thread::get_id()};
    ScriptedFilter sink{"ChartVerfiAutFilter", log, std::this_thread::get_id()};
    EventingTackingThread thread(true, nullptr, {&device, &sink}, gui);
    EXPECT_EQ(thread.GetFilter("ChartVerfiAutFilter"), &sink);
    try {
        thread.GetFilter("chartverfiautfilter");
        ADD_FAILURE() << "no exception";
    } catch (const platform::Exception& e) {
        EXPECT_EQ(e.Message(), "Debug: Unknown filter name. uEventingTackingThread::"
                               "                   EventingTackingThread::GetFilter");
    }
    thread.SetFilters({&sink, &device});
    EXPECT_EQ(thread.GetFilters(), (std::vector<Filter*>{&sink, &device}));
}

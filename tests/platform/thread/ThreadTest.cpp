#include "platform/QueueGuiInvoker.h"
#include "platform/Thread.h"
#include "tests/support/LogRecorder.h"

#include <gtest/gtest.h>

#include <sched.h>
#include <unistd.h>

#include <atomic>
#include <functional>
#include <new>
#include <stdexcept>
#include <thread>
#include <utility>
#include <vector>

using namespace std::chrono_literals;

namespace {

// Calls the GUI thread again and again until terminated.
class Chatty final : public platform::Thread {
public:
    explicit Chatty(platform::IGuiInvoker& gui) : Thread(gui, "chatty") {}
    ~Chatty() override { Finish(); }

    std::atomic<int> calls{0};
    std::thread::id ranOn;
    std::atomic<bool>* ended = nullptr; // set when Execute returns

protected:
    void Execute() override
    {
        while (!Terminated())
            Synchronize([this] {
                ranOn = std::this_thread::get_id();
                ++calls;
            });
        if (ended)
            *ended = true;
    }
};

// Fails at once with a fault of the program.
class Faulty final : public platform::Thread {
public:
    explicit Faulty(platform::IGuiInvoker& gui) : Thread(gui, "faulty") {}
    ~Faulty() override { Finish(); }

protected:
    void Execute() override { throw std::logic_error("no such control"); }
};

// Ends its Execute as it is told to; its AtEnd, as the workers' own, makes a synchronised call
// (they draw the portions still waiting and close the hand-over so) and notes that it ran.
class Ending final : public platform::Thread {
public:
    Ending(platform::IGuiInvoker& gui, std::function<void()> end) : Thread(gui, "ending"), end(std::move(end)) {}
    ~Ending() override { Finish(); }

    std::atomic<int> atEnds{0};
    std::atomic<bool> executeLeft{false}; // set where Execute returned or threw

protected:
    void Execute() override
    {
        struct Left {
            std::atomic<bool>& left;
            ~Left() { left = true; }
        } left{executeLeft};
        end();
    }
    void AtEnd() override
    {
        EXPECT_TRUE(executeLeft.load());
        Synchronize([this] { ++atEnds; });
    }

private:
    std::function<void()> end;
};

// Notes the scheduling policy and priority its worker runs at.
class PolicyProbe final : public platform::Thread {
public:
    explicit PolicyProbe(platform::IGuiInvoker& gui) : Thread(gui, "probe") {}
    ~PolicyProbe() override { Finish(); }

    int policy = -1;
    int priority = -1;

protected:
    void Execute() override
    {
        sched_param param{};
        sched_getparam(0, &param);
        policy = sched_getscheduler(0);
        priority = param.sched_priority;
    }
};

// The processors this thread may use.
cpu_set_t Processors()
{
    cpu_set_t processors;
    CPU_ZERO(&processors);
    sched_getaffinity(0, sizeof processors, &processors);
    return processors;
}

// While the object lives this thread, and a thread it starts, may use only the first `count` of
// its processors, as under `taskset -c 0` for one.
class FirstProcessors {
public:
    explicit FirstProcessors(int count)
    {
        cpu_set_t first;
        CPU_ZERO(&first);
        for (int i = 0; i < CPU_SETSIZE && CPU_COUNT(&first) < count; ++i)
            if (CPU_ISSET(i, &all_))
                CPU_SET(i, &first);
        sched_setaffinity(0, sizeof first, &first);
    }
    ~FirstProcessors() { sched_setaffinity(0, sizeof all_, &all_); }
    FirstProcessors(const FirstProcessors&) = delete;
    FirstProcessors& operator=(const FirstProcessors&) = delete;

private:
    const cpu_set_t all_ = Processors();
};

// Notes, once running, the processors it may use and those its starter may use; then holds
// until let go.
class ProcessorProbe final : public platform::Thread {
public:
    explicit ProcessorProbe(platform::IGuiInvoker& gui) : Thread(gui, "processors") {}
    ~ProcessorProbe() override { Finish(); }

    std::atomic<bool> noted{false};
    std::atomic<bool> letGo{false};
    cpu_set_t own{};
    cpu_set_t starters{};

protected:
    void Execute() override
    {
        own = Processors();
        sched_getaffinity(startedBy, sizeof starters, &starters);
        noted = true;
        while (!letGo && !Terminated())
            std::this_thread::sleep_for(1ms);
    }

private:
    const pid_t startedBy = gettid(); // made by the thread that starts it
};

// Starts the worker and waits until it has noted its processors.
bool StartAndNote(ProcessorProbe& probe)
{
    probe.Resume();
    for (int i = 0; i < 20000 && !probe.noted; ++i)
        std::this_thread::sleep_for(1ms);
    return probe.noted;
}

cpu_set_t Without(cpu_set_t processors, const cpu_set_t& taken)
{
    for (int i = 0; i < CPU_SETSIZE; ++i)
        if (CPU_ISSET(i, &taken))
            CPU_CLR(i, &processors);
    return processors;
}

// Whether the system lets a thread of this process take a real-time priority, with more than
// one processor to use.
bool RealTimeGranted()
{
    const cpu_set_t processors = Processors();
    if (CPU_COUNT(&processors) < 2)
        return false;
    bool granted = false;
    std::thread trial([&] {
        sched_param param{};
        param.sched_priority = sched_get_priority_min(SCHED_FIFO);
        granted = sched_setscheduler(0, SCHED_FIFO, &param) == 0;
    });
    trial.join();
    return granted;
}

} // namespace

TEST(Thread, TheWorkerRunsAtTheLowestRealTimePriorityWhereTheSystemGrantsIt)
{
    const int ownersPolicy = sched_getscheduler(0);
    platform::QueueGuiInvoker gui;
    PolicyProbe thread(gui);
    thread.Resume();
    thread.WaitFor();
    if (RealTimeGranted()) {
        // Not handed on to a process the worker may start.
        EXPECT_EQ(thread.policy, SCHED_FIFO | SCHED_RESET_ON_FORK);
        EXPECT_EQ(thread.priority, sched_get_priority_min(SCHED_FIFO));
    } else {
        EXPECT_EQ(thread.policy, ownersPolicy);
    }
    EXPECT_EQ(sched_getscheduler(0), ownersPolicy); // the thread that owns it stays as it is
}

// Started with one processor to use (which the window's thread must share with it), the worker
// keeps its owner's priority, however many the machine has.
TEST(Thread, OnTheOneProcessorItMayUseTheWorkerKeepsTheOrdinaryPriority)
{
    sched_param owners{};
    sched_getparam(0, &owners);
    const int ownersPolicy = sched_getscheduler(0);
    platform::QueueGuiInvoker gui;
    PolicyProbe thread(gui);
    {
        const FirstProcessors pinned(1);
        thread.Resume();
        thread.WaitFor();
    }
    EXPECT_EQ(thread.policy, ownersPolicy);
    EXPECT_EQ(thread.priority, owners.sched_priority);
}

TEST(Thread, WhatEscapesExecuteEndsTheThreadAndIsLogged)
{
    test_support::LogRecorder log;
    platform::QueueGuiInvoker gui;
    Faulty thread(gui);
    thread.Resume();
    thread.WaitFor();
    EXPECT_TRUE(thread.Finished());
    EXPECT_EQ(log.Texts(), std::vector<std::string>{
                               "Поток \"faulty\" завершён исключительной ситуацией: no such control"});
}

// The worker's last work (the RF output off, the hand-over closed) follows Execute however
// Execute ended: returned, or thrown out of by a fault of the program of any kind.
TEST(Thread, AtEndFollowsExecuteAlsoWhenExecuteThrows)
{
    const std::pair<const char*, std::function<void()>> cases[] = {
        {"returned", [] {}},
        {"std::exception", [] { throw std::logic_error("no such control"); }},
        {"std::bad_alloc", [] { throw std::bad_alloc(); }},
        {"not an std::exception", [] { throw 42; }},
    };
    for (const auto& [how, end] : cases) {
        SCOPED_TRACE(how);
        test_support::LogRecorder log;
        platform::QueueGuiInvoker gui;
        Ending thread(gui, end);
        thread.Resume();
        thread.WaitFor();
        EXPECT_TRUE(thread.Finished());
        EXPECT_EQ(thread.atEnds, 1);
        EXPECT_EQ(log.Texts().size(), std::string(how) == "returned" ? 0u : 1u);
    }
}

// The log cannot take the line of the fault that ended Execute (out of memory itself): the
// worker still does its last work and ends, and the program goes on.
TEST(Thread, AFaultTheLogCannotTakeStillEndsTheWorkerThroughAtEnd)
{
    struct RefusingLog {
        RefusingLog() { LogEventSubscribe(&Take, this); }
        ~RefusingLog() { LogEventUnsubscribe(&Take, this); }
        static int Take(const char*, void*) { throw std::bad_alloc(); }
    } refusing;
    platform::QueueGuiInvoker gui;
    Ending thread(gui, [] { throw std::logic_error("no such control"); });
    thread.Resume();
    thread.WaitFor();
    EXPECT_TRUE(thread.Finished());
    EXPECT_EQ(thread.atEnds, 1);
}

TEST(QueueGuiInvoker, RunsCallsOnItsOwnThreadAndReturnsTheirExceptions)
{
    platform::QueueGuiInvoker gui;
    std::thread::id ranOn;
    std::string caught;
    std::atomic<bool> done{false};
    std::thread worker([&] {
        gui.invokeBlocking([&] { ranOn = std::this_thread::get_id(); });
        try {
            gui.invokeBlocking([] { throw std::runtime_error("в окне"); });
        } catch (const std::runtime_error& e) {
            caught = e.what();
        }
        done = true;
        gui.wake();
    });
    EXPECT_TRUE(gui.ServeFor([&] { return done.load(); }, 20s));
    worker.join();
    EXPECT_EQ(ranOn, std::this_thread::get_id());
    EXPECT_EQ(caught, "в окне");

    bool inline_ = false;
    gui.invokeBlocking([&] { inline_ = true; }); // on the GUI thread itself: at once
    EXPECT_TRUE(inline_);
}

TEST(QueueGuiInvoker, RunsTimedCallsInTheOrderTheyFallDueOnlyOnceDue)
{
    platform::QueueGuiInvoker gui;
    std::vector<int> ran;
    gui.invokeAfter(60ms, [&] { ran.push_back(2); });
    gui.invokeAfter(20ms, [&] { ran.push_back(1); });
    EXPECT_FALSE(gui.ServeFor([&] { return !ran.empty(); }, 5ms));
    EXPECT_TRUE(gui.ServeFor([&] { return ran.size() == 2; }, 20s));
    EXPECT_EQ(ran, (std::vector<int>{1, 2}));
    gui.invokeAfter(1h, [&] { ran.push_back(3); }); // never due: dropped with the invoker
}

TEST(Thread, DoesNotRunUntilResumedAndWaitForServesItsCalls)
{
    platform::QueueGuiInvoker gui;
    Chatty thread(gui);
    EXPECT_TRUE(thread.Suspended());
    EXPECT_FALSE(gui.ServeFor([&] { return thread.calls > 0; }, 50ms));
    thread.Resume();
    ASSERT_TRUE(gui.ServeFor([&] { return thread.calls >= 3; }, 20s));
    EXPECT_EQ(thread.ranOn, std::this_thread::get_id());

    // The worker is blocked in a call that only this thread can run.
    thread.Terminate();
    thread.WaitFor();
    EXPECT_TRUE(thread.Finished());
}

TEST(Thread, DestroyingARunningThreadEndsIt)
{
    platform::QueueGuiInvoker gui;
    auto thread = std::make_unique<Chatty>(gui);
    std::atomic<bool> ended{false};
    thread->ended = &ended;
    thread->Resume();
    ASSERT_TRUE(gui.ServeFor([&] { return thread->calls >= 1; }, 20s));
    thread.reset(); // Terminate, Resume and WaitFor, serving the pending call
    EXPECT_TRUE(ended);
}

TEST(Thread, AWorkerKeepsToAProcessorOfItsOwnWhichItsStarterLeavesToItWhileItRuns)
{
    const cpu_set_t before = Processors();
    if (CPU_COUNT(&before) < 3)
        GTEST_SKIP() << "fewer than three processors to use";
    platform::QueueGuiInvoker gui;
    ProcessorProbe worker(gui);
    ASSERT_TRUE(StartAndNote(worker));
    EXPECT_EQ(CPU_COUNT(&worker.own), 1);
    cpu_set_t mine = Processors();
    EXPECT_TRUE(CPU_EQUAL(&worker.starters, &mine));
    const cpu_set_t others = Without(before, worker.own);
    EXPECT_TRUE(CPU_EQUAL(&mine, &others));
    worker.letGo = true;
    worker.WaitFor();
    mine = Processors();
    EXPECT_TRUE(CPU_EQUAL(&mine, &before)); // given back when the worker ends
}

// The starter keeps two processors at least: with three, the first worker takes one, the
// second shares the starter's two.
TEST(Thread, WorkersTakeProcessorsOfTheirOwnWhileTheirStarterKeepsTwo)
{
    if (const cpu_set_t all = Processors(); CPU_COUNT(&all) < 3)
        GTEST_SKIP() << "fewer than three processors to use";
    const FirstProcessors three(3);
    const cpu_set_t before = Processors();
    platform::QueueGuiInvoker gui;
    ProcessorProbe first(gui);
    ProcessorProbe second(gui);
    ASSERT_TRUE(StartAndNote(first));
    ASSERT_TRUE(StartAndNote(second));
    EXPECT_EQ(CPU_COUNT(&first.own), 1);
    const cpu_set_t two = Without(before, first.own);
    EXPECT_EQ(CPU_COUNT(&two), 2);
    EXPECT_TRUE(CPU_EQUAL(&second.own, &two));
    cpu_set_t mine = Processors();
    EXPECT_TRUE(CPU_EQUAL(&mine, &two));
    first.letGo = second.letGo = true;
    first.WaitFor();
    second.WaitFor();
    mine = Processors();
    EXPECT_TRUE(CPU_EQUAL(&mine, &before));
}

TEST(Thread, WithTwoProcessorsToUseTheWorkerSharesThemWithItsStarter)
{
    if (const cpu_set_t all = Processors(); CPU_COUNT(&all) < 2)
        GTEST_SKIP() << "one processor to use";
    const FirstProcessors two(2);
    const cpu_set_t before = Processors();
    platform::QueueGuiInvoker gui;
    ProcessorProbe worker(gui);
    ASSERT_TRUE(StartAndNote(worker));
    EXPECT_TRUE(CPU_EQUAL(&worker.own, &before));
    EXPECT_TRUE(CPU_EQUAL(&worker.starters, &before));
    worker.letGo = true;
    worker.WaitFor();
}

#include "platform/QueueGuiInvoker.h"
#include "platform/Thread.h"
#include "tests/support/LogRecorder.h"

#include <gtest/gtest.h>

#include <atomic>
#include <stdexcept>
#include <thread>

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

} // namespace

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

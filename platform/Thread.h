#pragma once
// A worker thread in the manner of the class library's thread class, on std::thread:
// created suspended, started and held by a run gate (Resume/Suspend) on which a held worker
// sleeps, stopped by Terminate, and joined by WaitFor, which keeps serving the worker's
// synchronised calls so that an owner waiting on the GUI thread cannot deadlock. Every end of a
// worker takes one path: Terminate gives up the worker's run as its own stop does (Interrupt),
// and AtEnd, the worker's last work, follows Execute however Execute ended. The worker
// runs at the lowest real-time priority where the system grants it, and on a processor of its
// own, which the thread that started it leaves to it, where the process may use three or more.
#include "platform/GuiInvoker.h"

#include <atomic>
#include <chrono>
#include <condition_variable>
#include <functional>
#include <mutex>
#include <string>
#include <sys/types.h>
#include <thread>

namespace platform {

class Thread {
public:
    // The thread does not run until the first Resume.
    Thread(IGuiInvoker& invoker, std::string name);
    Thread(const Thread&) = delete;
    Thread& operator=(const Thread&) = delete;
    virtual ~Thread();

    // Opens the run gate (starting the thread the first time).
    void Resume();
    // Closes the run gate: the worker holds at its next gate, asleep.
    void Suspend();
    bool Suspended() const;
    // Asks Execute to end and gives up the worker's run at once (Interrupt).
    void Terminate();
    bool Terminated() const { return terminated.load(); }
    // Waits for the end of Execute, serving synchronised calls meanwhile (GUI thread).
    void WaitFor();
    bool Finished() const { return finished.load(); }

protected:
    virtual void Execute() = 0;

    // Runs fn on the GUI thread while the worker waits; fn's exception comes back here.
    void Synchronize(const std::function<void()>& fn) { invoker.invokeBlocking(fn); }
    // Worker side: holds while the gate is closed, unless terminated, doing the derived class's
    // WhileHeld every HeldPause meanwhile.
    void PassGate();
    // Worker side: the wake count to pass to SleepUntilWoken, taken before looking at the
    // conditions to sleep on, so that no wake in between is lost.
    unsigned WakeCount() const;
    // Worker side: sleeps until Wake, Resume or Terminate is called after WakeCount gave seen.
    void SleepUntilWoken(unsigned seen);
    // The same for at most `most`: true when woken (or terminated), false when the time ran out.
    bool SleepUntilWokenFor(unsigned seen, std::chrono::milliseconds most);
    // Any thread: wakes a worker in SleepUntilWoken.
    void Wake();
    // Any thread: the worker's step in progress ends: the worker wakes wherever it sleeps, at
    // the gate, in SleepUntilWoken and in the waits of the derived class (WakeWaits).
    void Interrupt();
    // Whether the worker gives up its run: once terminated, and while the derived class's
    // RunInterrupted says so. Any thread.
    bool RunGivenUp() const { return Terminated() || RunInterrupted(); }
    virtual bool RunInterrupted() const { return false; }
    // Any thread: has the waits of the derived class that Wake does not reach (a wait for an
    // answer) look at RunGivenUp at once.
    virtual void WakeWaits() {}
    // Worker side, after Execute however it ended (an exception too): what must be done before
    // the worker is gone. What it throws is logged.
    virtual void AtEnd() {}
    // Worker side: what a worker held at the gate does every HeldPause (nothing here).
    virtual void WhileHeld() {}
    static constexpr std::chrono::milliseconds HeldPause{1000};
    // For the destructor of the most derived class: Terminate, Resume and WaitFor, so that
    // Execute has ended before the derived parts are destroyed.
    void Finish();

private:
    void Run();
    // Inside a catch block: the exception that ended `what` of the thread, logged. A log that
    // cannot take it (out of memory) loses it: nothing may cross the thread's top.
    void LogFailure(const char* what) const noexcept;

    IGuiInvoker& invoker;
    const std::string name;
    std::thread thread;
    pid_t starter = 0; // the thread that started the worker; set before it starts
    mutable std::mutex mutex;
    std::condition_variable changed;
    bool started = false;   // guarded by mutex
    bool suspended = true;  // guarded by mutex
    unsigned wakeCount = 0; // guarded by mutex
    std::atomic<bool> terminated{false};
    std::atomic<bool> finished{false};
};

} // namespace platform

#include "platform/Thread.h"

#include "platform/EventLog.h"

#include <pthread.h>
#include <sched.h>

#include <utility>

namespace platform {

namespace {

// The processors the calling thread may run on: those of the machine or fewer (taskset), as the
// thread that started it could; one when the system does not tell.
int ProcessorsToUse()
{
    cpu_set_t processors;
    CPU_ZERO(&processors);
    if (sched_getaffinity(0, sizeof processors, &processors) != 0)
        return 1;
    return CPU_COUNT(&processors);
}

// A worker paces the instrument: it waits for an answer most of the time and must send the
// next request the moment the answer is in, or the instrument stands idle. At the ordinary
// priority it can be kept waiting for a processor while the window's thread redraws on it, as
// the scheduler lets a running thread go on; so where the system grants it (to root, with
// CAP_SYS_NICE or with a real-time priority limit), a worker runs at the lowest real-time
// priority, which no process it may start inherits. Elsewhere, and with a single processor to
// use (which the window's thread must share with it), it keeps the ordinary priority.
void RequestRealTimePriority()
{
    if (ProcessorsToUse() < 2)
        return;
    sched_param param{};
    param.sched_priority = sched_get_priority_min(SCHED_FIFO);
    sched_setscheduler(0, SCHED_FIFO | SCHED_RESET_ON_FORK, &param); // refused: stays as it is
}

} // namespace

Thread::Thread(IGuiInvoker& invoker, std::string name) : invoker(invoker), name(std::move(name)) {}

Thread::~Thread()
{
    Finish();
}

void Thread::Resume()
{
    std::lock_guard lock(mutex);
    suspended = false;
    ++wakeCount;
    if (!started) {
        started = true;
        thread = std::thread(&Thread::Run, this);
    }
    changed.notify_all();
}

void Thread::Suspend()
{
    std::lock_guard lock(mutex);
    suspended = true;
}

bool Thread::Suspended() const
{
    std::lock_guard lock(mutex);
    return suspended;
}

void Thread::Terminate()
{
    terminated = true;
    Wake();
}

void Thread::WaitFor()
{
    {
        std::lock_guard lock(mutex);
        if (!started)
            return;
    }
    invoker.serveUntil([this] { return finished.load(); });
    if (thread.joinable())
        thread.join();
}

void Thread::Finish()
{
    Terminate();
    bool wasStarted;
    {
        std::lock_guard lock(mutex);
        wasStarted = started;
    }
    if (wasStarted) {
        Resume();
        WaitFor();
    }
}

void Thread::PassGate()
{
    std::unique_lock lock(mutex);
    changed.wait(lock, [this] { return !suspended || terminated.load(); });
}

unsigned Thread::WakeCount() const
{
    std::lock_guard lock(mutex);
    return wakeCount;
}

void Thread::SleepUntilWoken(unsigned seen)
{
    std::unique_lock lock(mutex);
    changed.wait(lock, [&] { return wakeCount != seen || terminated.load(); });
}

void Thread::Wake()
{
    std::lock_guard lock(mutex);
    ++wakeCount;
    changed.notify_all();
}

void Thread::Run()
{
    pthread_setname_np(pthread_self(), name.substr(0, 15).c_str());
    RequestRealTimePriority();
    PassGate();
    try {
        Execute();
    } catch (...) {
        // Execute reports the failures it expects through its owner's events; what else comes
        // this far ends the thread and is logged, as nothing may cross the thread's top.
        LogEvent(("Поток \"" + name + "\" завершён исключительной ситуацией: " + CurrentExceptionText()).c_str(),
                 false);
    }
    finished = true;
    invoker.wake();
}

} // namespace platform

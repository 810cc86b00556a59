#include "platform/Thread.h"

#include "platform/EventLog.h"

#include <pthread.h>
#include <sched.h>
#include <sys/syscall.h>
#include <unistd.h>

#include <utility>

namespace platform {

namespace {

// The processors a thread of this process (0: the calling one) may run on: those of the machine
// or fewer (taskset), as the thread that started it could; none when the system does not tell.
cpu_set_t ProcessorsOf(pid_t thread)
{
    cpu_set_t processors;
    CPU_ZERO(&processors);
    sched_getaffinity(thread, sizeof processors, &processors);
    return processors;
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
    if (const cpu_set_t processors = ProcessorsOf(0); CPU_COUNT(&processors) < 2)
        return;
    sched_param param{};
    param.sched_priority = sched_get_priority_min(SCHED_FIFO);
    sched_setscheduler(0, SCHED_FIFO | SCHED_RESET_ON_FORK, &param); // refused: stays as it is
}

// A worker at the ordinary priority that wakes for an answer finds its processor taken by the
// window's thread whenever the window's timer woke that thread there while the worker slept,
// and waits out the window's redraw: where the machine does not tell which processors share a
// cache (a virtual machine, often), the scheduler moves neither thread to an idle processor. So
// where the process may use three or more processors, a worker keeps to one of its own, the one
// it starts on (the scheduler spreads the workers of several programs so), and the thread that
// started it, the window's, keeps to the others while the worker runs. Workers started together
// each take one while two are left. The thread that started the worker waits for its end
// (WaitFor), so it is there to take the processor back. One lock for all workers: two starting
// at once choose one after the other.
std::mutex processorsMutex;

// Whether a thread id is one of this process's threads: the starter's processors are changed
// only while it is, never another program's thread that came to have its id.
bool OfThisProcess(pid_t thread)
{
    return syscall(SYS_tgkill, getpid(), thread, 0) == 0;
}

// The worker's own processor, taken from its starter's; -1 when there were fewer than three.
int TakeProcessorFrom(pid_t starter)
{
    std::lock_guard lock(processorsMutex);
    cpu_set_t others = ProcessorsOf(starter);
    if (CPU_COUNT(&others) < 3 || !OfThisProcess(starter))
        return -1;
    int own = sched_getcpu();
    if (own < 0 || !CPU_ISSET(own, &others)) // taken by a worker that chose first
        for (own = 0; !CPU_ISSET(own, &others);)
            ++own;
    cpu_set_t mine;
    CPU_ZERO(&mine);
    CPU_SET(own, &mine);
    if (sched_setaffinity(0, sizeof mine, &mine) != 0)
        return -1;
    CPU_CLR(own, &others);
    sched_setaffinity(starter, sizeof others, &others);
    return own;
}

void GiveProcessorBack(pid_t starter, int processor)
{
    std::lock_guard lock(processorsMutex);
    if (!OfThisProcess(starter))
        return;
    cpu_set_t processors = ProcessorsOf(starter);
    CPU_SET(processor, &processors);
    sched_setaffinity(starter, sizeof processors, &processors);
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
        starter = gettid();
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
    Interrupt();
}

void Thread::Interrupt()
{
    Wake();
    // An ended worker waits for nothing more, and what it waited on may be gone with its owner's
    // parts (a finished thread is still terminated by its destructor).
    if (!finished)
        WakeWaits();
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
    const auto open = [this] { return !suspended || terminated.load(); };
    while (!changed.wait_for(lock, HeldPause, open)) {
        lock.unlock();
        WhileHeld();
        lock.lock();
    }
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

bool Thread::SleepUntilWokenFor(unsigned seen, std::chrono::milliseconds most)
{
    std::unique_lock lock(mutex);
    return changed.wait_for(lock, most, [&] { return wakeCount != seen || terminated.load(); });
}

void Thread::Wake()
{
    std::lock_guard lock(mutex);
    ++wakeCount;
    changed.notify_all();
}

void Thread::LogFailure(const char* what) const noexcept
{
    try {
        LogEvent(("Поток \"" + name + "\" " + what + CurrentExceptionText()).c_str(), false);
    } catch (...) {
        // The worker's last work and its end come all the same.
    }
}

void Thread::Run()
{
    pthread_setname_np(pthread_self(), name.substr(0, 15).c_str());
    RequestRealTimePriority();
    const int processor = TakeProcessorFrom(starter);
    PassGate();
    // Execute reports the failures it expects through its owner's events; what else comes this
    // far ends the thread and is logged, as nothing may cross the thread's top.
    try {
        Execute();
    } catch (...) {
        LogFailure("завершён исключительной ситуацией: ");
    }
    try {
        AtEnd();
    } catch (...) {
        LogFailure("прервал работу при завершении из-за исключительной ситуации: ");
    }
    if (processor >= 0)
        GiveProcessorBack(starter, processor);
    finished = true;
    invoker.wake();
}

} // namespace platform

/*
 * Lets other threads hand functions to the thread that constructed the object, which runs them
 * from one deque inside Serve. The mutex guards the deque, the timed calls and the wake count, and
 * Serve gives it up only while a call runs or it sleeps. A blocking call lives on its waiting
 * caller's stack, while a queued or due timed call lives on the heap and is deleted once run.
 */
#include "platform/QueueGuiInvoker.h"

#include <algorithm>

namespace platform {

QueueGuiInvoker::QueueGuiInvoker() : guiThread(std::this_thread::get_id()) {}

QueueGuiInvoker::~QueueGuiInvoker()
{
    for (Call* call : calls)
        if (call->queued)
            delete call;
}

void QueueGuiInvoker::invokeBlocking(const std::function<void()>& fn)
{
    if (std::this_thread::get_id() == guiThread) {
        fn();
        return;
    }
    Call call{&fn, nullptr, false, {}};
    std::unique_lock lock(mutex);
    calls.push_back(&call);
    queued.notify_all();
    finished.wait(lock, [&] { return call.done; });
    if (call.error)
        std::rethrow_exception(call.error);
}

void QueueGuiInvoker::invokeQueued(std::function<void()> fn)
{
    auto* call = new Call{nullptr, nullptr, false, std::move(fn)};
    call->fn = &call->queued;
    std::lock_guard lock(mutex);
    calls.push_back(call);
    queued.notify_all();
}

// Runs one call with the lock released; the caller's thread gets any exception back.
void QueueGuiInvoker::Run(Call& call, std::unique_lock<std::mutex>& lock)
{
    lock.unlock();
    try {
        (*call.fn)();
    } catch (...) {
        call.error = std::current_exception();
    }
    lock.lock();
    if (call.queued) {
        delete &call;
        return;
    }
    // Once done is set and the lock released, the waiting caller may return and its stack Call
    // vanish, so call is not touched after this.
    call.done = true;
    finished.notify_all();
}

void QueueGuiInvoker::QueueDue()
{
    const auto now = std::chrono::steady_clock::now();
    while (!timed.empty() && timed.front().due <= now) {
        auto* call = new Call{nullptr, nullptr, false, std::move(timed.front().fn)};
        call->fn = &call->queued;
        calls.push_back(call);
        timed.pop_front();
    }
}

bool QueueGuiInvoker::Serve(const std::function<bool()>& done, std::chrono::steady_clock::time_point deadline)
{
    std::unique_lock lock(mutex);
    for (;;) {
        if (done())
            return true;
        QueueDue();
        if (!calls.empty()) {
            Call* call = calls.front();
            // Taken off before it runs, so that a serveUntil nested inside the call cannot run it
            // again.
            calls.pop_front();
            Run(*call, lock);
            continue;
        }
        // The deadline counts only when the queue is empty: calls already waiting run first, even
        // with a zero time-out.
        if (std::chrono::steady_clock::now() >= deadline)
            return done();
        const auto until = timed.empty() ? deadline : std::min(deadline, timed.front().due);
        // Read under the same lock as done(), so a wake() after that check changes the count and
        // ends the wait.
        unsigned seen = wakeCount;
        const auto ready = [&] { return !calls.empty() || wakeCount != seen; };
        if (until == std::chrono::steady_clock::time_point::max())
            queued.wait(lock, ready);
        else
            queued.wait_until(lock, until, ready);
    }
}

void QueueGuiInvoker::serveUntil(const std::function<bool()>& done)
{
    Serve(done, std::chrono::steady_clock::time_point::max());
}

bool QueueGuiInvoker::ServeFor(const std::function<bool()>& done,
                               std::chrono::milliseconds timeout)
{
    return Serve(done, std::chrono::steady_clock::now() + timeout);
}

void QueueGuiInvoker::invokeAfter(std::chrono::milliseconds delay, std::function<void()> fn)
{
    const auto due = std::chrono::steady_clock::now() + delay;
    std::lock_guard lock(mutex);
    // Stopping at the first strictly later entry keeps equal due times in call order: a new 20
    // among 10, 20, 30 goes just before 30.
    auto at = std::find_if(timed.begin(), timed.end(), [&](const Timed& t) { return t.due > due; });
    timed.insert(at, Timed{due, std::move(fn)});
}

void QueueGuiInvoker::wake()
{
    std::lock_guard lock(mutex);
    ++wakeCount;
    queued.notify_all();
}

} // namespace platform

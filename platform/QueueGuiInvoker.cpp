#include "platform/QueueGuiInvoker.h"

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
    call.done = true;
    finished.notify_all();
}

template <typename Wait>
bool QueueGuiInvoker::Serve(const std::function<bool()>& done, Wait wait)
{
    std::unique_lock lock(mutex);
    for (;;) {
        if (done())
            return true;
        if (!calls.empty()) {
            Call* call = calls.front();
            calls.pop_front();
            Run(*call, lock);
            continue;
        }
        unsigned seen = wakeCount;
        if (!wait(lock, [&] { return !calls.empty() || wakeCount != seen; }))
            return done();
    }
}

void QueueGuiInvoker::serveUntil(const std::function<bool()>& done)
{
    Serve(done, [this](auto& lock, auto ready) {
        queued.wait(lock, ready);
        return true;
    });
}

bool QueueGuiInvoker::ServeFor(const std::function<bool()>& done,
                               std::chrono::milliseconds timeout)
{
    auto deadline = std::chrono::steady_clock::now() + timeout;
    return Serve(done, [this, deadline](auto& lock, auto ready) {
        return queued.wait_until(lock, deadline, ready);
    });
}

void QueueGuiInvoker::wake()
{
    std::lock_guard lock(mutex);
    ++wakeCount;
    queued.notify_all();
}

} // namespace platform

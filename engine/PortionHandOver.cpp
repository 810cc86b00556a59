#include "engine/PortionHandOver.h"

#include "engine/Filter.h"

namespace {

// Portions waiting before the worker waits for the window's thread: many frames of the
// shortest sweeps, a few megabytes at most.
constexpr std::size_t MaxWaiting = 1024;

} // namespace

bool PortionHandOver::Append(FilterData& pass, Filter& sink)
{
    std::unique_lock lock(mutex);
    drawn.wait(lock, [this] { return waiting.size() < MaxWaiting || closed; });
    ThrowFailure(lock);
    if (closed)
        return false;
    std::unique_ptr<FilterData> portions;
    if (spare.empty()) {
        portions = std::make_unique<FilterData>();
    } else {
        portions = std::move(spare.back());
        spare.pop_back();
    }
    pass.HandPortionsTo(*portions);
    waiting.push_back({&sink, std::move(portions)});
    return !std::exchange(looking, true);
}

bool PortionHandOver::Look()
{
    {
        std::lock_guard lock(mutex);
        if (waiting.empty() || closed) {
            looking = false;
            return false;
        }
    }
    DrawWaiting();
    return true;
}

void PortionHandOver::DrawWaiting()
{
    {
        std::lock_guard lock(mutex);
        if (closed)
            return;
        drawing.swap(waiting);
    }
    drawn.notify_all();
    std::exception_ptr error;
    for (Entry& entry : drawing) {
        if (error)
            break;
        try {
            entry.sink->Receive(*entry.portions);
        } catch (...) {
            error = std::current_exception();
        }
    }
    std::lock_guard lock(mutex);
    if (error && !failure)
        failure = error;
    for (Entry& entry : drawing)
        spare.push_back(std::move(entry.portions));
    drawing.clear();
}

void PortionHandOver::ThrowFailure(std::unique_lock<std::mutex>& lock)
{
    if (failure) {
        std::exception_ptr error = std::exchange(failure, nullptr);
        lock.unlock();
        std::rethrow_exception(error);
    }
}

void PortionHandOver::Close()
{
    std::lock_guard lock(mutex);
    closed = true;
    waiting.clear();
    drawn.notify_all();
}

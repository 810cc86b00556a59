#pragma once
// The GUI thread's invoker of a test, counting the calls handed to it: those a worker waits for
// and those it does not (the wakes).
#include "platform/QueueGuiInvoker.h"

#include <atomic>
#include <functional>
#include <utility>

namespace test_support {

class CountingInvoker : public platform::QueueGuiInvoker {
public:
    void invokeBlocking(const std::function<void()>& fn) override
    {
        ++blocking;
        QueueGuiInvoker::invokeBlocking(fn);
    }
    void invokeQueued(std::function<void()> fn) override
    {
        ++queued;
        QueueGuiInvoker::invokeQueued(std::move(fn));
    }
    std::atomic<int> blocking{0}, queued{0};
};

} // namespace test_support

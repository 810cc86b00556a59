#pragma once
// A GUI invoker without a GUI: calls from other threads wait in a queue until the thread that
// created the invoker (the "GUI" thread of a test or a headless tool) runs them.
#include "platform/GuiInvoker.h"

#include <chrono>
#include <condition_variable>
#include <deque>
#include <exception>
#include <mutex>
#include <thread>

namespace platform {

class QueueGuiInvoker : public IGuiInvoker {
public:
    QueueGuiInvoker();
    ~QueueGuiInvoker() override; // drops the queued calls that never ran

    void invokeBlocking(const std::function<void()>& fn) override;
    void invokeQueued(std::function<void()> fn) override;
    void serveUntil(const std::function<bool()>& done) override;
    void wake() override;

    // As serveUntil, giving up after the time-out; true when done() became true.
    bool ServeFor(const std::function<bool()>& done, std::chrono::milliseconds timeout);

private:
    struct Call {
        const std::function<void()>* fn;
        std::exception_ptr error;
        bool done = false;
        std::function<void()> queued; // a call nobody waits for owns its function and itself
    };

    void Run(Call& call, std::unique_lock<std::mutex>& lock);
    template <typename Wait>
    bool Serve(const std::function<bool()>& done, Wait wait);

    std::thread::id guiThread;
    std::mutex mutex;
    std::condition_variable queued;   // a call arrived or wake()
    std::condition_variable finished; // a call has run
    std::deque<Call*> calls;
    unsigned wakeCount = 0;
};

} // namespace platform

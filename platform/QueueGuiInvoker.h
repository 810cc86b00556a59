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
    // Runs fn when its time has come and the queue's calls handed over before that have run.
    void invokeAfter(std::chrono::milliseconds delay, std::function<void()> fn) override;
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

    struct Timed {
        std::chrono::steady_clock::time_point due;
        std::function<void()> fn;
    };

    void Run(Call& call, std::unique_lock<std::mutex>& lock);
    // Moves the timed calls that are due to the queue's end.
    void QueueDue();
    bool Serve(const std::function<bool()>& done, std::chrono::steady_clock::time_point deadline);

    std::thread::id guiThread;
    std::mutex mutex;
    std::condition_variable queued;   // a call arrived or wake()
    std::condition_variable finished; // a call has run
    std::deque<Call*> calls;
    std::deque<Timed> timed; // by due time
    unsigned wakeCount = 0;
};

} // namespace platform

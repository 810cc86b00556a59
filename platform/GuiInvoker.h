#pragma once
// Runs work on the GUI thread on behalf of worker threads, in the order the calls were handed
// over, and timed work of the GUI thread itself. The Qt implementation posts queued calls (a
// blocking call runs inline when already on the GUI thread) and starts timers; QueueGuiInvoker
// is a plain queue that its owning thread drains.
#include <chrono>
#include <functional>

namespace platform {

class IGuiInvoker {
public:
    virtual ~IGuiInvoker() = default;
    // Runs fn on the GUI thread and returns once it has run; an exception from fn reaches the
    // caller. Called on the GUI thread itself, runs fn at once.
    virtual void invokeBlocking(const std::function<void()>& fn) = 0;
    // Runs fn on the GUI thread after the calls handed over before it (blocking or not) and
    // returns at once. fn must not throw.
    virtual void invokeQueued(std::function<void()> fn) = 0;
    // On the GUI thread: runs fn on the GUI thread once the delay has passed, while the thread
    // serves its calls or its event loop; a call still waiting when the invoker goes is dropped.
    // fn must not throw.
    virtual void invokeAfter(std::chrono::milliseconds delay, std::function<void()> fn) = 0;
    // On the GUI thread: keeps running invoked calls until done() is true. done() is checked
    // before and after every call and after every wake(); it must not call the invoker.
    virtual void serveUntil(const std::function<bool()>& done) = 0;
    // From any thread: makes a serveUntil look at its condition again.
    virtual void wake() = 0;
};

} // namespace platform

#pragma once
// The GUI invoker of the programs: a worker thread's synchronised call runs on the thread of
// the QApplication through a blocking queued call; on that thread itself it runs at once.
// serveUntil keeps the event loop turning (so the calls of a thread being waited for still
// run) until its condition holds.
#include "platform/GuiInvoker.h"

#include <QObject>

namespace components {

class QtGuiInvoker : public platform::IGuiInvoker {
public:
    // Created on the GUI thread, after the QApplication.
    QtGuiInvoker();

    void invokeBlocking(const std::function<void()>& fn) override;
    void invokeQueued(std::function<void()> fn) override;
    void invokeAfter(std::chrono::milliseconds delay, std::function<void()> fn) override;
    void serveUntil(const std::function<bool()>& done) override;
    void wake() override;

private:
    QObject context_; // lives on the GUI thread; the queued calls are delivered to it
};

} // namespace components

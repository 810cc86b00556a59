#include "components/qt/QtGuiInvoker.h"

#include <QCoreApplication>
#include <QEventLoop>
#include <QThread>
#include <QTimer>

#include <exception>

namespace components {

QtGuiInvoker::QtGuiInvoker() = default;

void QtGuiInvoker::invokeBlocking(const std::function<void()>& fn)
{
    if (QThread::currentThread() == context_.thread()) {
        fn();
        return;
    }
    std::exception_ptr error;
    QMetaObject::invokeMethod(
        &context_,
        [&] {
            try {
                fn();
            } catch (...) {
                error = std::current_exception();
            }
        },
        Qt::BlockingQueuedConnection);
    if (error)
        std::rethrow_exception(error);
}

void QtGuiInvoker::invokeQueued(std::function<void()> fn)
{
    // Posted to the same object as the blocking calls, so that the two kinds keep their order.
    QMetaObject::invokeMethod(&context_, std::move(fn), Qt::QueuedConnection);
}

void QtGuiInvoker::invokeAfter(std::chrono::milliseconds delay, std::function<void()> fn)
{
    // A timer of the context: it goes with the invoker.
    QTimer::singleShot(delay, &context_, std::move(fn));
}

void QtGuiInvoker::serveUntil(const std::function<bool()>& done)
{
    // While Qt delivers the posted event this wait runs inside, the events queued behind it
    // (a worker's call among them) and the wake-ups are held back: the loop delivers the queue
    // itself, and the tick makes it look again at least every 10 ms.
    QTimer tick;
    tick.start(10);
    while (!done()) {
        QCoreApplication::sendPostedEvents();
        if (!done())
            QCoreApplication::processEvents(QEventLoop::WaitForMoreEvents);
    }
}

void QtGuiInvoker::wake()
{
    // Any event ends the GUI thread's wait for more events.
    QMetaObject::invokeMethod(&context_, [] {}, Qt::QueuedConnection);
}

} // namespace components

/*
 * Passes log texts to subscribed callbacks, kept in one process-wide list under a mutex. Callbacks
 * run on the logging thread, outside the lock. Text of a caught exception goes out the same way.
 */
#include "platform/EventLog.h"

#include <exception>
#include <mutex>
#include <vector>

namespace {

struct Subscribers {
    std::mutex mutex;
    std::vector<SEventSubsType> list; // in subscription order
};

Subscribers& CEventLogger()
{
    static Subscribers subscribers;
    return subscribers;
}

} // namespace

int LogEventSubscribe(LogEventCallback callback, void* context)
{
    Subscribers& s = CEventLogger();
    const std::lock_guard lock(s.mutex);
    s.list.push_back({callback, context});
    return 0;
}

int LogEventUnsubscribe(LogEventCallback callback, void* context)
{
    Subscribers& s = CEventLogger();
    const std::lock_guard lock(s.mutex);
    for (auto it = s.list.rbegin(); it != s.list.rend(); ++it) {
        if (it->callback == callback && it->context == context) {
            // A reverse iterator's base() is one element further on, so next(it).base() points at
            // the match itself.
            s.list.erase(std::next(it).base());
            return 0;
        }
    }
    return -1;
}

void LogEvent(const char* text, bool)
{
    Subscribers& s = CEventLogger();
    std::vector<SEventSubsType> subscribers;
    {
        // A copy, so that a callback may subscribe or unsubscribe.
        const std::lock_guard lock(s.mutex);
        subscribers = s.list;
    }
    // Newest subscriber first. One unsubscribed after the copy was taken is still called, so its
    // context must outlive a running LogEvent.
    for (auto it = subscribers.rbegin(); it != subscribers.rend(); ++it)
        it->callback(text, it->context);
}

namespace platform {

std::string CurrentExceptionText()
{
    try {
        // Rethrows the exception being handled to learn its type; with none in flight this ends in
        // std::terminate.
        throw;
    } catch (const std::exception& e) {
        return e.what();
    } catch (...) {
        return "Неизвестная исключительная ситуация";
    }
}

void LogCurrentException(const std::string& text)
{
    LogEvent((text + ": " + CurrentExceptionText()).c_str(), false);
}

} // namespace platform

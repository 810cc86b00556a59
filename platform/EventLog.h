#pragma once
// The program-wide log: a list of subscribers to log texts, and the text of an exception being
// handled. Any thread may log; a subscriber is called on the thread that logs, so its callback
// must be safe to call from any thread.
#include <string>

// A subscriber to log texts: callback(text, context); the result is not used.
using LogEventCallback = int (*)(const char* text, void* context);

struct SEventSubsType {
    LogEventCallback callback;
    void* context;
};

// Subscribers are called last subscribed first.
int LogEventSubscribe(LogEventCallback callback, void* context);
// Removes the latest matching subscription: 0, or -1 when there is none.
int LogEventUnsubscribe(LogEventCallback callback, void* context);
void LogEvent(const char* text, bool flag);

namespace platform {

// Inside a catch block: the message of the exception being handled, or "Неизвестная
// исключительная ситуация" for one that carries none.
std::string CurrentExceptionText();

// Inside a catch block: logs "<text>: <the exception's message>", so that a failure shown or
// reported in fixed words keeps its own.
void LogCurrentException(const std::string& text);

} // namespace platform

#pragma once
// The texts logged (platform/EventLog.h) while a recorder lives, from whatever thread logs them.
#include "platform/EventLog.h"

#include <mutex>
#include <string>
#include <vector>

namespace test_support {

class LogRecorder {
public:
    LogRecorder() { LogEventSubscribe(&Record, this); }
    ~LogRecorder() { LogEventUnsubscribe(&Record, this); }
    LogRecorder(const LogRecorder&) = delete;
    LogRecorder& operator=(const LogRecorder&) = delete;

    std::vector<std::string> Texts() const
    {
        const std::lock_guard lock(mutex);
        return texts;
    }

private:
    static int Record(const char* text, void* context)
    {
        auto* self = static_cast<LogRecorder*>(context);
        const std::lock_guard lock(self->mutex);
        self->texts.emplace_back(text);
        return 0;
    }

    mutable std::mutex mutex;
    std::vector<std::string> texts;
};

} // namespace test_support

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
    // What follows "<text>: " in the texts logged so far, each: the words of the faults logged
    // under that text.
    std::vector<std::string> After(const std::string& text) const
    {
        std::vector<std::string> words;
        for (const std::string& logged : Texts())
            if (logged.rfind(text + ": ", 0) == 0)
                words.push_back(logged.substr(text.size() + 2));
        return words;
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

#pragma once
// The synchronisation wait of a device filter. While a sweep waits for the instrument's sync
// signal each pass polls once; the wait form is shown on the fifth waiting poll and refreshed on
// every sixth poll after it, its row of dots cycling through 0 to 4 (one counter shared by all
// filters of one kind).
#include <atomic>
#include <optional>
#include <string>

class SyncWaitIndicator {
public:
    explicit SyncWaitIndicator(std::atomic<unsigned>& sharedDots) : dots(sharedDots) {}

    // A poll that found the sweep not yet complete: the form's text when it is to be shown.
    std::optional<std::string> Poll(const std::string& address);
    // Whether waiting polls happened since the last Reset (the form must then be hidden).
    bool IsWaiting() const { return waiting; }
    void Reset();

private:
    std::atomic<unsigned>& dots;
    bool waiting = false;
    unsigned polls = 0;
};

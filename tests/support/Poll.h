#pragma once
// Waiting without an event loop for what another thread or program does: the predicate is
// looked at every millisecond until it holds or the limit has passed.
#include <chrono>
#include <thread>

namespace test_support {

// The predicate's last value.
template <class Predicate>
bool PollUntil(Predicate predicate, std::chrono::milliseconds limit = std::chrono::seconds(10))
{
    const auto until = std::chrono::steady_clock::now() + limit;
    while (!predicate()) {
        if (std::chrono::steady_clock::now() >= until)
            return predicate();
        std::this_thread::sleep_for(std::chrono::milliseconds(1));
    }
    return true;
}

} // namespace test_support

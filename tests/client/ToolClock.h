#pragma once
// The clock a test gives the service tool's packet exchange: it stands still from the moment it is
// given, and the tool's times (answer times, answer gaps, the new connection's bound) run only as
// far as the test moves it on. What the tool does before they run out it does on what it took in,
// however slow the machine: a bound on the tool's time, not on the machine's. A tool that waits
// for a time the test never gives it is bounded still: past `guardMs` of the machine's time the
// clock runs again, far ahead, every time of the tool runs out, and RanOut() says so.
#include "client/PacketExchange.h"

#include <chrono>

namespace client_test {

class ToolClock {
public:
    using Clock = client::PacketExchange::Clock;

    explicit ToolClock(client::PacketExchange& exchange, int guardMs = 10000)
        : exchange_(exchange), guard_(Clock::now() + std::chrono::milliseconds(guardMs))
    {
        exchange_.SetClock([this] { return Now(); });
    }
    ~ToolClock() { exchange_.SetClock(nullptr); }
    ToolClock(const ToolClock&) = delete;
    ToolClock& operator=(const ToolClock&) = delete;

    // The tool's time moves on by `ms`.
    void Advance(int ms) { at_ += std::chrono::milliseconds(ms); }
    // The tool waited past the guard for a time the test did not give it.
    bool RanOut() const { return ranOut_; }

private:
    Clock::time_point Now()
    {
        if (Clock::now() >= guard_)
            ranOut_ = true;
        return ranOut_ ? Clock::now() + std::chrono::hours(1) : at_;
    }

    client::PacketExchange& exchange_;
    Clock::time_point at_ = Clock::now();
    Clock::time_point guard_;
    bool ranOut_ = false;
};

} // namespace client_test

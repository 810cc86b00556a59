#pragma once
// How the simulated instrument lets its measuring time pass: a millisecond tick count and a wait
// that keeps the program's events running (requests of other clients, buttons, timers) without
// spinning. Tests put in a clock of their own.
#include <cstdint>

namespace emu {

class MeasuringClock {
public:
    virtual ~MeasuringClock() = default;
    // Milliseconds since an arbitrary start; may wrap around.
    virtual std::uint32_t Ticks() = 0;
    // Lets `ms` milliseconds pass while the program's pending and arriving events are handled.
    virtual void Wait(std::uint32_t ms) = 0;
};

// A clock for which no time passes: sweeps are answered as soon as they are computed.
class InstantClock : public MeasuringClock {
public:
    std::uint32_t Ticks() override { return 0; }
    void Wait(std::uint32_t) override {}
};

} // namespace emu

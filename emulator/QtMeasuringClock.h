#pragma once
// The program's measuring clock: a monotonic millisecond count, and a wait that runs a nested
// event loop until the time is up, so that sockets, buttons and timers are served meanwhile.
#include "emulator/MeasuringClock.h"

#include <QElapsedTimer>

namespace emu {

class QtMeasuringClock : public MeasuringClock {
public:
    QtMeasuringClock() { started_.start(); }
    std::uint32_t Ticks() override { return static_cast<std::uint32_t>(started_.elapsed()); }
    void Wait(std::uint32_t ms) override;

private:
    QElapsedTimer started_;
};

} // namespace emu

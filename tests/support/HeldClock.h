#pragma once
// The emulator's clock for tests: no time passes, and while the test holds it a measurement
// waits, serving the emulator's other events meanwhile (other clients, disconnects), until the
// test lets it go; a hold lasts at most 30 s.
#include "emulator/MeasuringClock.h"

#include <QElapsedTimer>
#include <QEventLoop>
#include <QTimer>

#include <atomic>

namespace test_support {

class HeldClock : public emu::MeasuringClock {
public:
    std::uint32_t Ticks() override { return 0; }
    void Wait(std::uint32_t) override
    {
        QElapsedTimer hold;
        hold.start();
        while (held && hold.elapsed() < 30000) {
            waiting = true;
            QEventLoop loop;
            QTimer::singleShot(5, &loop, &QEventLoop::quit);
            loop.exec();
        }
        waiting = false;
    }
    std::atomic<bool> held{false};
    std::atomic<bool> waiting{false}; // a measurement waits for the clock
};

} // namespace test_support

/*
 * Waits in a nested event loop, which a precise single-shot timer ends after `ms` milliseconds.
 */
#include "emulator/QtMeasuringClock.h"

#include <QEventLoop>
#include <QTimer>

namespace emu {

void QtMeasuringClock::Wait(std::uint32_t ms)
{
    QEventLoop loop;
    QTimer::singleShot(std::chrono::milliseconds(ms), Qt::PreciseTimer, &loop, &QEventLoop::quit);
    loop.exec();
}

} // namespace emu

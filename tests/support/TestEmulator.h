#pragma once
// The emulator the window tests measure against: its shipped tables, no noise, on a free loopback
// port, measuring by the clock given (no time at all with an InstantClock).
#include "emulator/EmulatorThread.h"
#include "support/EmulatorTables.h"

#include <memory>

namespace test_support {

inline std::unique_ptr<emu::EmulatorThread> StartTestEmulator(emu::MeasuringClock& clock, bool syncAllowed = false)
{
    emu::EmulatorOptions options;
    options.syncAllowed = syncAllowed;
    options.clock = &clock;
    options.random = [] { return 16383; };
    return std::make_unique<emu::EmulatorThread>(ShippedEmulatorTables(), options);
}

} // namespace test_support

#pragma once
// The first filter of a chain: programs the instrument and reads sweeps. As an event
// processor it receives the instrument object's events once attached; the worker thread
// becomes its manager when processing starts.
#include "engine/Filter.h"
#include "link/EventProcessor.h"

#include <functional>
#include <string>

class DeviceFilter : public Filter, public EventProcessor {
public:
    using Filter::Filter;

    // Makes this filter the instrument object's event manager.
    virtual void AttachHardware() = 0;
    // The instrument's reset, on the worker's thread.
    virtual int ResetHardware() = 0;
    // Switches the RF output off as every end of work does (K5THardWare::SwitchRfOffAtEnd):
    // within a short bound, owed when it does not reach the instrument.
    virtual int SwitchRfOff() = 0;
    // Whether an RF-off is owed to the instrument, and the idle worker's try at it (0: none owed
    // or it reached the instrument), waiting as a measurement does and given up for the run stop
    // (SetRunStop).
    virtual bool RfOffOwed() const { return false; }
    virtual int RetryOwedRfOff() { return 0; }
    // The instrument as the user's messages name it (its address and port); empty for none.
    virtual std::string InstrumentName() const { return {}; }
    // Aborts a started sweep.
    virtual int StopHardware() { return 0; }
    // The stop of the thread that runs the chain (empty: none), set on that thread: while it
    // says so, the sweep the filter waits for, and any other exchange with the instrument, is
    // given up (the pass fails with WSAEINTR, reporting nothing). WakeRunWait, from any thread,
    // has that wait look at it at once.
    virtual void SetRunStop(std::function<bool()> /*stop*/) {}
    virtual void WakeRunWait() {}
};

#pragma once
// The first filter of a chain: programs the instrument and reads sweeps. As an event
// processor it receives the instrument object's events once attached; the worker thread
// becomes its manager when processing starts.
#include "engine/Filter.h"
#include "link/EventProcessor.h"

class DeviceFilter : public Filter, public EventProcessor {
public:
    using Filter::Filter;

    // Makes this filter the instrument object's event manager.
    virtual void AttachHardware() = 0;
    virtual int ResetHardware() = 0;
    // Switches the RF output off.
    virtual int SwitchRfOff() = 0;
    // Aborts a started sweep.
    virtual int StopHardware() { return 0; }
};

#pragma once
// An event manager for benchmarks of device filters: takes every event and drops it.
#include "link/EventProcessor.h"
#include "link/GraphEvent.h"

class SilentManager : public IEventProcessor {
public:
    void ProcessEvent(GraphEvent* event) override { delete event; }
    void SetManager(IEventProcessor*) override {}
    IEventProcessor* GetProcessor() override { return this; }
};

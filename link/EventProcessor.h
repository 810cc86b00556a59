#pragma once
// Event processors: every object that takes events implements IEventProcessor; EventProcessor
// forwards what it is given to its manager. Delivery is synchronous: ProcessEvent returns once
// the final receiver has handled the event (see GraphEvent.h for who deletes what).
class GraphEvent;

class IEventProcessor {
public:
    virtual ~IEventProcessor() = default;
    virtual void ProcessEvent(GraphEvent* event) = 0;
    // The receiver of this object's events (not owned).
    virtual void SetManager(IEventProcessor* manager) = 0;
    // This object's IEventProcessor view, for classes with several bases.
    virtual IEventProcessor* GetProcessor() = 0;
};

class EventProcessor : public IEventProcessor {
public:
    // Hands the event to the manager; without one throws platform::Exception and leaves the
    // event to the caller.
    void ProcessEvent(GraphEvent* event) override;
    void SetManager(IEventProcessor* m) override { manager = m; }
    IEventProcessor* GetProcessor() override { return this; }

protected:
    IEventProcessor* GetManager() const { return manager; }

private:
    IEventProcessor* manager = nullptr;
};

#pragma once
// The worker thread of a filter chain. Its owner starts and stops processing through the run
// state; on the start edge the thread attaches the instrument to the device filter and
// applies the filters' parameters (the window fills and shows them in synchronised calls), on
// the stop edge it switches the RF output off, stops the instrument and reports "HaveStopped";
// a start stopped again before its edge is reported "HaveStopped" too. A stop or the end gives up
// the sweep the device filter waits for at once, whatever its averaging and points. Ended while
// running (Terminate without a stop: the verification's steps, the program's end), the thread
// takes its stop edge at its end, telling no one: the RF output goes off before it is gone.
// It is the device filter's event manager: the chain's events go to its own manager on the GUI
// thread, except "ChangeParameters", which makes it re-apply the parameters before its next
// pass. While stopped it sleeps until started or terminated.
// The sink's Receive runs on the GUI thread in a synchronised call; a sink that draws from a
// copy (Filter::DrawsFromCopy) is handed its portions without a wait (PortionHandOver), and the
// GUI thread draws them when it next looks, at the latest a frame later. Whatever the thread
// hands over reaches the GUI thread after every portion handed over before it, so an event, a
// parameter exchange or the end of the thread finds all measured portions drawn.
#include "engine/PortionHandOver.h"
#include "engine/ThreadStateFlags.h"
#include "link/EventProcessor.h"
#include "platform/Thread.h"

#include <atomic>
#include <functional>
#include <memory>
#include <mutex>
#include <string>
#include <vector>

class DeviceFilter;
class Filter;
class FilterData;
class IDeviceParamsControl;

namespace nsETThread {

class EventingTackingThread final : public platform::Thread, public IEventProcessor {
public:
    // The chain: device filter first, sink last; not owned. Synchronised calls go through the
    // invoker. Not created suspended: runs at once.
    EventingTackingThread(bool createSuspended, IDeviceParamsControl* control,
                          std::vector<Filter*> filters, platform::IGuiInvoker& invoker);
    ~EventingTackingThread() override;

    // Requests running and accepts parameter changes again.
    void StartProcessing();
    // Requests stopped; parameter changes are ignored and a pending re-application dropped.
    void StopProcessing();
    void BlockParamsChange();
    void UnblockParamsChange();

    // Owners call these while processing is stopped.
    void SetFilters(std::vector<Filter*> filters);
    std::vector<Filter*> GetFilters() const
    {
        const auto lock = TakeIdle();
        return chain;
    }
    // The first filter of that name; none throws platform::Exception.
    Filter* GetFilter(const std::string& name) const;
    // The device filter's reset goes out at the next start edge, on the worker before anything
    // else, so that the owner who asks for it before a start never waits for the instrument.
    void ResetHardwareAtStart() { resetAtStart = true; }

    // "ChangeParameters" (its data a new std::string, deleted here) is taken on the caller's
    // thread; every other event goes to the manager in a synchronised call.
    void ProcessEvent(GraphEvent* event) override;
    void SetManager(IEventProcessor* m) override { manager = m; }
    IEventProcessor* GetProcessor() override { return this; }

    const ThreadStateFlags& State() const { return state; }

    // The owner whose worker alone drives its instrument (no other worker shares it) lets the
    // stopped worker send an owed RF-off again, at a modest pace, until it reaches the
    // instrument. Called before the thread runs.
    void KeepTryingOwedRfOff() { retryOwedRfOff = true; }

protected:
    void Execute() override;
    bool RunInterrupted() const override { return stopped.load(); }
    void WakeWaits() override;
    void AtEnd() override;

private:
    DeviceFilter& First() const;
    void RunWhileProcessing();
    void ProcessStep();
    void OnStartEdge();
    void ClearRunStop();
    void ApplyAllParams();
    void ApplyFilterParams(const std::string& name);
    void RunPass();
    // Hands the pass's portions to a sink that draws from a copy.
    void HandOver(Filter& sink);
    // Runs fn on the GUI thread after the portions handed over have been drawn.
    void SynchronizeAfterPortions(const std::function<void()>& fn);
    void OnStopEdge();
    // Stopped: sleeps until woken, trying an owed RF-off again meanwhile.
    void IdleUntilWoken(unsigned seen);
    // Stopped and held by the owner: tries an owed RF-off again.
    void WhileHeld() override;
    // One more try at an owed RF-off, for an owner that lets it: it waits for the instrument as
    // long as a measurement would, and any call of the owner gives it up at once. Once it reached
    // the instrument the user who was told it had not is told so.
    void RetryOwedRfOff();
    // Whether the try at an owed RF-off gives up: the owner has asked for something since `asked`.
    bool RetryGivenUp(unsigned asked) const;
    // The idle lock for an owner's call, a try at an owed RF-off under way given up first.
    std::unique_lock<std::mutex> TakeIdle() const;
    // The device filter at the head of the chain, if there is one.
    DeviceFilter* Device() const;
    void ReportCurrentException();
    // Hands an event of the thread's own to the manager; a failure to deliver is dropped.
    void Deliver(GraphEvent* event);

    ThreadStateFlags state;
    std::atomic<bool> stopped{false};
    std::atomic<bool> startPending{false}; // a start requested and not yet reported stopped
    std::atomic<bool> reapply{false};
    std::atomic<bool> resetAtStart{false};
    std::atomic<bool> paramsChangeBlocked{true};
    std::atomic<IEventProcessor*> manager{nullptr};
    IDeviceParamsControl* const control;
    std::vector<Filter*> chain;
    int savedStartIndex = 0;
    bool runStopSet = false; // the device's run stop is this worker's (worker thread only)
    bool retryOwedRfOff = false;
    bool rfOffTold = false; // the user was told the RF-off did not reach the instrument (worker only)
    mutable std::atomic<unsigned> ownerCalls{0}; // the owner's calls so far
    // Held by the idle worker's try at an owed RF-off, and by the owner's calls that change the
    // chain or use the instrument while the worker is stopped: they never meet.
    mutable std::mutex idleMutex;
    std::unique_ptr<FilterData> data;
    platform::IGuiInvoker& invoker;
    // Shared with the GUI thread's timed looks, which may come after the thread has gone.
    const std::shared_ptr<PortionHandOver> handOver = std::make_shared<PortionHandOver>();
};

} // namespace nsETThread

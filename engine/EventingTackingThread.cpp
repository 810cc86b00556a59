#include "engine/EventingTackingThread.h"

#include "engine/DeviceFilter.h"
#include "engine/FilterData.h"
#include "engine/IDeviceParamsControl.h"
#include "engine/MeasurementTexts.h"
#include "link/GraphEvent.h"
#include "link/K5THardWare.h"
#include "platform/EventLog.h"
#include "platform/Exception.h"

#include <utility>

namespace nsETThread {

namespace {

const char* const ExceptionText = "EventingTackingThread: Исключительная ситуация со следующим сообщением ";
const char* const UnknownExceptionText = "EventingTackingThread: Неизвестная исключительная ситуция";
const std::string DeliveryFailedText = "EventingTackingThread: событие не передано: ";
// What the user reads of a fault of the program that stopped the sweep; the log keeps the
// technical text.
const char* const StoppedByFaultText = "Измерение остановлено из-за сбоя в программе. Его можно запустить "
                                       "снова; подробности записаны в журнал программы.";

// How often the GUI thread looks for portions while they keep coming: the chart's frame.
constexpr std::chrono::milliseconds LookInterval{20};

// On the GUI thread: draws the waiting portions and looks again a frame later while there were
// any. The look holds the hand-over, not the thread, which may be gone by then.
void LookAtPortions(const std::shared_ptr<PortionHandOver>& handOver, platform::IGuiInvoker& invoker)
{
    if (handOver->Look())
        invoker.invokeAfter(LookInterval, [handOver, &invoker] { LookAtPortions(handOver, invoker); });
}

bool IsGoOnResult(int result)
{
    return result == FILTER_GO_ON || result == FILTER_PASS_DONE || result == FILTER_WAITING_SYNC;
}

} // namespace

EventingTackingThread::EventingTackingThread(bool createSuspended, IDeviceParamsControl* control,
                                             std::vector<Filter*> filters,
                                             platform::IGuiInvoker& invoker)
    : Thread(invoker, "mythread"), control(control), chain(std::move(filters)),
      data(std::make_unique<FilterData>()), invoker(invoker)
{
    if (!createSuspended)
        Resume();
}

EventingTackingThread::~EventingTackingThread()
{
    Finish();
    handOver->Close();
}

void EventingTackingThread::StartProcessing()
{
    state.Request(1);
    stopped = false;
    startPending = true; // after the request, so a stop seen before it cannot take it
    UnblockParamsChange();
    ++ownerCalls;
    Wake();
    WakeWaits();
}

void EventingTackingThread::StopProcessing()
{
    state.Request(0);
    stopped = true;
    BlockParamsChange();
    Interrupt();
}

void EventingTackingThread::WakeWaits()
{
    if (DeviceFilter* device = Device())
        device->WakeRunWait();
}

void EventingTackingThread::BlockParamsChange()
{
    paramsChangeBlocked = true;
    reapply = false;
}

void EventingTackingThread::UnblockParamsChange()
{
    paramsChangeBlocked = false;
}

void EventingTackingThread::SetFilters(std::vector<Filter*> filters)
{
    const auto lock = TakeIdle();
    chain = std::move(filters);
}

// The chain changes only on the owner's thread, which calls this: the device is read unlocked.
std::unique_lock<std::mutex> EventingTackingThread::TakeIdle() const
{
    ++ownerCalls;
    if (DeviceFilter* device = Device())
        device->WakeRunWait();
    return std::unique_lock(idleMutex);
}

Filter* EventingTackingThread::GetFilter(const std::string& name) const
{
    for (Filter* filter : chain)
        if (filter->GetName() == name)
            return filter;
    throw platform::Exception("Debug: Unknown filter name. uEventingTackingThread::"
                              "                   EventingTackingThread::GetFilter");
}

DeviceFilter* EventingTackingThread::Device() const
{
    return chain.empty() ? nullptr : dynamic_cast<DeviceFilter*>(chain.front());
}

DeviceFilter& EventingTackingThread::First() const
{
    DeviceFilter* device = Device();
    if (!device)
        throw platform::Exception("Debug: No device filter at the head of the chain. "
                                  "uEventingTackingThread::EventingTackingThread::First");
    return *device;
}

void EventingTackingThread::ProcessEvent(GraphEvent* event)
{
    if (event->GetEventType() == graph_event::TypeControl &&
        event->GetEventName() == "ChangeParameters") {
        delete static_cast<std::string*>(event->GetEventData());
        delete event;
        if (!paramsChangeBlocked)
            reapply = true;
        return;
    }
    IEventProcessor* receiver = manager;
    if (!receiver)
        throw platform::Exception("Debug: Manager doesn't set. "
                                  "uEventingTackingThread::EventingTackingThread::ProcessEvent");
    SynchronizeAfterPortions([&] { receiver->ProcessEvent(event); });
}

void EventingTackingThread::SynchronizeAfterPortions(const std::function<void()>& fn)
{
    Synchronize([&] {
        handOver->DrawWaiting();
        fn();
    });
}

void EventingTackingThread::Deliver(GraphEvent* event)
{
    if (!manager) {
        delete event;
        return;
    }
    try {
        ProcessEvent(event);
    } catch (...) {
        // The manager failed on it: with the event path itself failing, the log is all there is.
        LogEvent((DeliveryFailedText + platform::CurrentExceptionText()).c_str(), false);
    }
}

void EventingTackingThread::Execute()
{
    while (!Terminated()) {
        PassGate();
        unsigned seen = WakeCount();
        RunWhileProcessing();
        if (state.StopEdge())
            OnStopEdge();
        else if (stopped && startPending.exchange(false) && !Terminated())
            // Stopped again before the start edge was reached: nothing ran, but the owner
            // waits for the stop all the same.
            Deliver(NewNotification(this, "HaveStopped", nullptr));
        else if (stopped && !Terminated())
            IdleUntilWoken(seen);
    }
}

void EventingTackingThread::IdleUntilWoken(unsigned seen)
{
    bool owed;
    {
        std::lock_guard lock(idleMutex);
        DeviceFilter* device = retryOwedRfOff ? Device() : nullptr;
        owed = device && device->RfOffOwed();
    }
    if (!owed) {
        SleepUntilWoken(seen);
        return;
    }
    if (!SleepUntilWokenFor(seen, K5THardWare::OwedRfOffPause) && stopped && !Terminated())
        RetryOwedRfOff();
}

void EventingTackingThread::WhileHeld()
{
    if (stopped && !Terminated())
        RetryOwedRfOff();
}

// Nothing under the lock waits for the GUI thread, which may wait for it (the owner's calls).
void EventingTackingThread::RetryOwedRfOff()
{
    std::string reached;
    {
        std::lock_guard lock(idleMutex);
        DeviceFilter* device = retryOwedRfOff ? Device() : nullptr;
        if (!device || !device->RfOffOwed())
            return;
        const unsigned asked = ownerCalls;
        device->SetRunStop([this, asked] { return RetryGivenUp(asked); });
        try {
            if (device->RetryOwedRfOff() == 0 && !device->RfOffOwed())
                reached = device->InstrumentName();
        } catch (...) {
            LogEvent((ExceptionText + platform::CurrentExceptionText()).c_str(), false);
        }
        device->SetRunStop({});
    }
    if (reached.empty())
        return;
    LogEvent(RfOffSentAgainText(reached).c_str(), false);
    if (std::exchange(rfOffTold, false))
        Deliver(NewGraphEvent(this, graph_event::TypeInformation, graph_event::KindRfOffReached,
                              RfOffReachedText(reached), nullptr));
}

bool EventingTackingThread::RetryGivenUp(unsigned asked) const
{
    return Terminated() || ownerCalls != asked;
}

void EventingTackingThread::AtEnd()
{
    // Ended while running: the end is the stop edge.
    if (runStopSet)
        OnStopEdge();
    // The portions still waiting are drawn before the owner's wait for the end returns.
    Synchronize([this] {
        handOver->DrawWaiting();
        handOver->Close();
    });
}

void EventingTackingThread::RunWhileProcessing()
{
    while (!RunGivenUp()) {
        PassGate();
        if (Terminated())
            break;
        try {
            ProcessStep();
        } catch (...) {
            ReportCurrentException();
            StopProcessing();
        }
    }
}

void EventingTackingThread::ProcessStep()
{
    if (state.StartEdge())
        OnStartEdge();
    // Taken before the application, so that a change arriving meanwhile is applied next time.
    if (reapply.exchange(false))
        ApplyAllParams();
    if (!stopped)
        RunPass();
}

void EventingTackingThread::OnStartEdge()
{
    startPending = false;
    DeviceFilter& device = First();
    device.AttachHardware();
    device.SetManager(this);
    device.SetRunStop([this] { return RunGivenUp(); });
    runStopSet = true;
    // A reset that fails is met again by the pass that follows, which reports it.
    if (resetAtStart.exchange(false))
        device.ResetHardware();
    reapply = true;
}

// Only a stop this worker set is cleared: the instrument may be another worker's by now.
void EventingTackingThread::ClearRunStop()
{
    if (!runStopSet)
        return;
    runStopSet = false;
    First().SetRunStop({});
}

void EventingTackingThread::ApplyAllParams()
{
    // The device filter comes last, also when the second filter refused its parameters.
    if (chain.size() > 1)
        ApplyFilterParams(chain[1]->GetName());
    ApplyFilterParams(chain[0]->GetName());
}

void EventingTackingThread::ApplyFilterParams(const std::string& name)
{
    Filter* filter = GetFilter(name);
    ParamsList params = filter->GetParams();
    SynchronizeAfterPortions([&] { control->FillFilterParams(name, params); });
    if (filter->ApplySettings(params) != FILTER_GO_ON) {
        StopProcessing();
        return;
    }
    ParamsList accepted = filter->GetParams();
    SynchronizeAfterPortions([&] { control->ShowFilterParams(name, accepted); });
}

void EventingTackingThread::RunPass()
{
    First(); // a chain without its device filter cannot run
    DataChannel& left = data->Channel(0);
    int result = FILTER_GO_ON;
    for (std::size_t i = 0; i + 1 < chain.size() && result == FILTER_GO_ON; ++i) {
        if (i == 0)
            left.SetStartIndex(savedStartIndex);
        result = chain[i]->Receive(*data);
        if (result == FILTER_GO_ON)
            result = chain[i]->GetData(*data);
        if (i == 0 && result == FILTER_GO_ON)
            savedStartIndex = left.GetStartIndex();
    }
    if (result == FILTER_GO_ON) {
        Filter* sink = chain.back();
        sink->GetData(*data);
        if (sink->DrawsFromCopy())
            HandOver(*sink);
        else
            SynchronizeAfterPortions([&] { sink->Receive(*data); });
        sink->ReleaseData(data.get());
    }
    if (!IsGoOnResult(result))
        StopProcessing();
}

void EventingTackingThread::HandOver(Filter& sink)
{
    if (handOver->Append(*data, sink))
        invoker.invokeQueued([handOver = handOver, &invoker = invoker] { LookAtPortions(handOver, invoker); });
}

void EventingTackingThread::OnStopEdge()
{
    startPending = false;
    int rfOff = 0;
    bool owed = false;
    std::string instrument;
    try {
        ClearRunStop();
        DeviceFilter& device = First();
        rfOff = device.SwitchRfOff();
        owed = device.RfOffOwed();
        instrument = device.InstrumentName();
        device.StopHardware();
    } catch (...) {
        ReportCurrentException();
    }
    if (Terminated())
        return;
    Deliver(NewNotification(this, "HaveStopped", nullptr));
    // Told once the window shows the stop; the owner's end, or the idle worker, sends it again.
    rfOffTold = rfOff != 0 && owed;
    if (rfOffTold)
        Deliver(NewMessageEvent(this, RfOffNotSentText(instrument, rfOff), true, nullptr));
}

void EventingTackingThread::ReportCurrentException()
{
    std::string text;
    try {
        throw;
    } catch (const std::exception& e) {
        text = ExceptionText + std::string(e.what());
    } catch (...) {
        text = UnknownExceptionText;
    }
    // The window is told first: the log may be slow to take the text.
    Deliver(NewMessageEvent(this, StoppedByFaultText, true, nullptr));
    LogEvent(text.c_str(), false);
}

} // namespace nsETThread

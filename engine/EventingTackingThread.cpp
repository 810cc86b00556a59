#include "engine/EventingTackingThread.h"

#include "engine/DeviceFilter.h"
#include "engine/FilterData.h"
#include "engine/IDeviceParamsControl.h"
#include "link/GraphEvent.h"
#include "platform/EventLog.h"
#include "platform/Exception.h"

namespace nsETThread {

namespace {

const char* const ExceptionText = "EventingTackingThread: Исключительная ситуация со следующим сообщением ";
const char* const UnknownExceptionText = "EventingTackingThread: Неизвестная исключительная ситуция";
const std::string DeliveryFailedText = "EventingTackingThread: событие не передано: ";
// What the user reads of a fault of the program that stopped the sweep; the log keeps the
// technical text.
const char* const StoppedByFaultText = "Измерение остановлено из-за сбоя в программе. Его можно запустить "
                                       "снова; подробности записаны в журнал программы.";

bool IsGoOnResult(int result)
{
    return result == FILTER_GO_ON || result == FILTER_PASS_DONE || result == FILTER_WAITING_SYNC;
}

} // namespace

EventingTackingThread::EventingTackingThread(bool createSuspended, IDeviceParamsControl* control,
                                             std::vector<Filter*> filters,
                                             platform::IGuiInvoker& invoker)
    : Thread(invoker, "mythread"), control(control), chain(std::move(filters)),
      data(std::make_unique<FilterData>())
{
    if (!createSuspended)
        Resume();
}

EventingTackingThread::~EventingTackingThread()
{
    Finish();
}

void EventingTackingThread::StartProcessing()
{
    state.Request(1);
    stopped = false;
    startPending = true; // after the request, so a stop seen before it cannot take it
    UnblockParamsChange();
    Wake();
}

void EventingTackingThread::StopProcessing()
{
    state.Request(0);
    stopped = true;
    BlockParamsChange();
    Wake();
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
    chain = std::move(filters);
}

Filter* EventingTackingThread::GetFilter(const std::string& name) const
{
    for (Filter* filter : chain)
        if (filter->GetName() == name)
            return filter;
    throw platform::Exception("Debug: Unknown filter name. uEventingTackingThread::"
                              "                   EventingTackingThread::GetFilter");
}

DeviceFilter& EventingTackingThread::First() const
{
    auto* device = chain.empty() ? nullptr : dynamic_cast<DeviceFilter*>(chain.front());
    if (!device)
        throw platform::Exception("Debug: No device filter at the head of the chain. "
                                  "uEventingTackingThread::EventingTackingThread::First");
    return *device;
}

int EventingTackingThread::ResetHardware()
{
    return First().ResetHardware();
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
    Synchronize([&] { receiver->ProcessEvent(event); });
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
            SleepUntilWoken(seen);
    }
}

void EventingTackingThread::RunWhileProcessing()
{
    while (!stopped && !Terminated()) {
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
    reapply = true;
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
    Synchronize([&] { control->FillFilterParams(name, params); });
    if (filter->ApplySettings(params) != FILTER_GO_ON) {
        StopProcessing();
        return;
    }
    ParamsList accepted = filter->GetParams();
    Synchronize([&] { control->ShowFilterParams(name, accepted); });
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
            Synchronize([&] { sink->Receive(*data); });
        sink->ReleaseData(data.get());
    }
    if (!IsGoOnResult(result))
        StopProcessing();
}

void EventingTackingThread::HandOver(Filter& sink)
{
    // Enough portions ahead to ride over a redraw of the chart; the drawing stays within about
    // one sweep of the instrument.
    constexpr unsigned PortionsAhead = 8;
    std::shared_ptr<FilterData> portions = data->TakePortions();
    SynchronizeLater([&sink, portions] { sink.Receive(*portions); }, PortionsAhead);
}

void EventingTackingThread::OnStopEdge()
{
    startPending = false;
    try {
        DeviceFilter& device = First();
        device.SwitchRfOff();
        device.StopHardware();
    } catch (...) {
        ReportCurrentException();
    }
    if (!Terminated())
        Deliver(NewNotification(this, "HaveStopped", nullptr));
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

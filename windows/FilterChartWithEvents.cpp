#include "windows/FilterChartWithEvents.h"

#include "link/GraphEvent.h"

#include <memory>

namespace windows {

FilterChartWithEvents::FilterChartWithEvents(std::string name, IChartPanel& chart)
    : FilterChart(std::move(name), chart)
{
    drawRight = false;
}

void FilterChartWithEvents::AfterDraw(bool newSweep, int startIndex)
{
    if (newSweep || startIndex != 0)
        return;
    std::unique_ptr<GraphEvent> event(NewNotification(this, "SweepCycleFinished", nullptr));
    EventProcessor::ProcessEvent(event.get()); // throws, keeping the event, without a manager
    event.release();                            // the receiver has deleted it
}

} // namespace windows

/*
 * Hands events up to the manager within the same call, so its exceptions reach the sender.
 */
#include "link/EventProcessor.h"

#include "platform/Exception.h"

void EventProcessor::ProcessEvent(GraphEvent* event)
{
    if (!manager)
        throw platform::Exception(
            "Debug: Manager doesn't set. uIEvent::EventProcessor::ProcessEvent");
    manager->ProcessEvent(event);
}

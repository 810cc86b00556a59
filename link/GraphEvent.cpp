/*
 * Builds the heap records that carry results, errors and questions to a manager. The named makers
 * all go through NewGraphEvent and differ in the type and kind they fix, which in turn decide who
 * deletes the event.
 */
#include "link/GraphEvent.h"

#include <utility>

using namespace graph_event;

GraphEvent::GraphEvent(void* sender, std::uint8_t type, std::uint8_t kind, std::string name,
                       void* data)
    : data(data), name(std::move(name)), kind(kind), type(type), sender(sender)
{
}

bool GraphEvent::IsQuestion() const
{
    // Kind alone does not settle it: a type 1 event of kind 1 is no question, so its receiver
    // deletes it.
    return kind == KindQuestion && (type == TypeInformation || type == TypeError);
}

GraphEvent* NewGraphEvent(void* sender, std::uint8_t type, std::uint8_t kind, std::string name,
                          void* data)
{
    return new GraphEvent(sender, type, kind, std::move(name), data);
}

GraphEvent* NewNotification(void* deviceFilter, std::string name, void* data)
{
    // The filter takes the sender's place: GetSender returns it.
    return NewGraphEvent(deviceFilter, TypeControl, KindNotification, std::move(name), data);
}

GraphEvent* NewHardwareError(void* sender, std::string name, void* data)
{
    return NewGraphEvent(sender, TypeHardwareError, KindNotification, std::move(name), data);
}

GraphEvent* NewMessageEvent(void* deviceFilter, std::string text, bool isError, void* data)
{
    return NewGraphEvent(deviceFilter, isError ? TypeError : TypeInformation, KindMessage,
                         std::move(text), data);
}

GraphEvent* NewQuestionEvent(void* sender, std::string question, void* data)
{
    return NewGraphEvent(sender, TypeInformation, KindQuestion, std::move(question), data);
}

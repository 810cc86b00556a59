#pragma once
// The record in which results, progress, questions and errors travel from a sender to its
// manager. Ownership: the final receiver deletes an event, except a question (type 0 or 3,
// kind 1): the receiver stores a new int answer (0 Yes, 1 No) in the data and leaves the event
// to its sender, which reads the answer and deletes the int and the event. The data is never
// owned by the event.
#include <cstdint>
#include <string>

class GraphEvent {
public:
    GraphEvent(void* sender, std::uint8_t type, std::uint8_t kind, std::string name, void* data);

    void* GetEventData() const { return data; }
    void SetEventData(void* value) { data = value; }
    std::string GetEventName() const { return name; }
    std::uint8_t GetEventType() const { return type; }
    std::uint8_t GetEventKind() const { return kind; }
    void* GetSender() const { return sender; }
    // Type 0 or 3 with kind 1: the receiver answers and the sender deletes.
    bool IsQuestion() const;

private:
    void* data;
    std::string name;
    std::uint8_t kind;
    std::uint8_t type;
    void* sender;
};

// Event types and kinds.
namespace graph_event {
inline constexpr std::uint8_t TypeInformation = 0;
inline constexpr std::uint8_t TypeControl = 1;
inline constexpr std::uint8_t TypeHardwareError = 2;
inline constexpr std::uint8_t TypeError = 3;

inline constexpr std::uint8_t KindMessage = 0;
inline constexpr std::uint8_t KindQuestion = 1;
inline constexpr std::uint8_t KindShowSyncWait = 2;
inline constexpr std::uint8_t KindHideSyncWait = 3;
inline constexpr std::uint8_t KindNotification = 4;
inline constexpr std::uint8_t KindPowerMeterStopped = 5;
inline constexpr std::uint8_t KindGeneratorStopped = 6; // the RF output is off
// Information that changes nothing of the run: an owed RF-off has reached the instrument.
inline constexpr std::uint8_t KindRfOffReached = 7;

// Answers a receiver stores in a question's data (as a new int).
inline constexpr int AnswerYes = 0;
inline constexpr int AnswerNo = 1;
} // namespace graph_event

// Makers: each returns a new event.
GraphEvent* NewGraphEvent(void* sender, std::uint8_t type, std::uint8_t kind, std::string name,
                          void* data);
// Type 1, kind 4: a named notification.
GraphEvent* NewNotification(void* deviceFilter, std::string name, void* data);
// Type 2, kind 4: an instrument error.
GraphEvent* NewHardwareError(void* sender, std::string name, void* data);
// Kind 0, type 3 for an error, else 0 (information).
GraphEvent* NewMessageEvent(void* deviceFilter, std::string text, bool isError, void* data);
// Type 0, kind 1: a question to the operator.
GraphEvent* NewQuestionEvent(void* sender, std::string question, void* data);

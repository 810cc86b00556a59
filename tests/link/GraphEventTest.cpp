#include "link/EventProcessor.h"
#include "link/GraphEvent.h"
#include "platform/Exception.h"

#include <gtest/gtest.h>

#include <string>
#include <vector>

using namespace graph_event;

namespace {

// A final receiver that handles events the way a window controller does: questions are
// answered in place and left to the sender, everything else is deleted after it is noted.
class AnsweringReceiver : public EventProcessor {
public:
    explicit AnsweringReceiver(int answer) : answer(answer) {}

    void ProcessEvent(GraphEvent* event) override
    {
        seen.push_back(event->GetEventName());
        if (event->IsQuestion()) {
            event->SetEventData(new int(answer));
            return;
        }
        delete event;
    }

    int answer;
    std::vector<std::string> seen;
};

// Asks through a forwarding processor, as a filter asks through its worker thread, and cleans
// up the way a sender must: the answer int and the event are its own again.
int Ask(IEventProcessor& via, std::uint8_t type)
{
    int sender = 0;
    GraphEvent* question = NewGraphEvent(&sender, type, KindQuestion, "Продолжить?", nullptr);
    via.ProcessEvent(question);
    int* answer = static_cast<int*>(question->GetEventData());
    int result = answer ? *answer : -1;
    delete answer;
    delete question;
    return result;
}

} // namespace

TEST(GraphEvent, MakersSetTypeKindNameDataAndSender)
{
    int sender = 0, payload = 0;
    struct Case {
        GraphEvent* event;
        std::uint8_t type, kind;
        const char* name;
    } cases[] = {
        {NewGraphEvent(&sender, 1, 5, "x", &payload), 1, 5, "x"},
        {NewNotification(&sender, "HaveStopped", &payload), 1, 4, "HaveStopped"},
        {NewHardwareError(&sender, "Нет связи", &payload), 2, 4, "Нет связи"},
        {NewMessageEvent(&sender, "Ошибка", true, &payload), 3, 0, "Ошибка"},
        {NewMessageEvent(&sender, "Сведения", false, &payload), 0, 0, "Сведения"},
        {NewQuestionEvent(&sender, "Вопрос?", &payload), 0, 1, "Вопрос?"},
    };
    for (auto& c : cases) {
        EXPECT_EQ(c.event->GetEventType(), c.type) << c.name;
        EXPECT_EQ(c.event->GetEventKind(), c.kind) << c.name;
        EXPECT_EQ(c.event->GetEventName(), c.name);
        EXPECT_EQ(c.event->GetEventData(), &payload) << c.name;
        EXPECT_EQ(c.event->GetSender(), &sender) << c.name;
        delete c.event;
    }
}

TEST(GraphEvent, OnlyKindOneOfTypeZeroOrThreeIsAQuestion)
{
    struct Case {
        std::uint8_t type, kind;
        bool question;
    } cases[] = {{0, 1, true}, {3, 1, true}, {0, 0, false}, {3, 0, false},
                 {1, 1, false}, {2, 1, false}, {1, 4, false}, {0, 4, false}};
    for (const auto& c : cases) {
        GraphEvent event(nullptr, c.type, c.kind, "", nullptr);
        EXPECT_EQ(event.IsQuestion(), c.question) << int(c.type) << "/" << int(c.kind);
    }
}

TEST(EventProcessor, ForwardsToTheFinalReceiverWhichDeletesTheEvent)
{
    AnsweringReceiver window(AnswerYes);
    EventProcessor thread; // stands in for the worker thread between filter and window
    thread.SetManager(&window);
    EventProcessor filter;
    filter.SetManager(thread.GetProcessor());

    filter.ProcessEvent(NewMessageEvent(&filter, "Ошибка связи", true, nullptr));
    filter.ProcessEvent(NewNotification(&filter, "CalibrationFinished", nullptr));

    // Deleted by the receiver: a second delete or a leak would fail under AddressSanitizer.
    EXPECT_EQ(window.seen, (std::vector<std::string>{"Ошибка связи", "CalibrationFinished"}));
}

TEST(EventProcessor, QuestionReturnsToItsSenderWithTheAnswer)
{
    struct Case {
        std::uint8_t type;
        int answer;
    } cases[] = {{TypeInformation, AnswerYes}, {TypeInformation, AnswerNo},
                 {TypeError, AnswerYes}, {TypeError, AnswerNo}};
    for (const auto& c : cases) {
        AnsweringReceiver window(c.answer);
        EventProcessor thread;
        thread.SetManager(&window);
        EXPECT_EQ(Ask(thread, c.type), c.answer) << int(c.type);
    }
}

TEST(EventProcessor, WithoutManagerThrowsAndLeavesTheEventToTheCaller)
{
    EventProcessor orphan;
    GraphEvent* event = NewNotification(&orphan, "HaveStopped", nullptr);
    try {
        orphan.ProcessEvent(event);
        ADD_FAILURE() << "no exception";
    } catch (const platform::Exception& e) {
        EXPECT_EQ(e.Message(),
                  "Debug: Manager doesn't set. uIEvent::EventProcessor::ProcessEvent");
    }
    EXPECT_EQ(event->GetEventName(), "HaveStopped"); // still alive
    delete event;
}

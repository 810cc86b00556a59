#pragma once
// A message service for tests: records every box and file dialog and answers them from
// queues the test fills (an empty queue answers the default).
#include "components/core/MessageService.h"

#include <deque>
#include <functional>
#include <vector>

namespace test_support {

class ScriptedMessageService : public components::IMessageService {
public:
    ScriptedMessageService() { previous_ = components::SetMessageService(this); }
    ~ScriptedMessageService() override { components::SetMessageService(previous_); }

    components::Answer Show(const components::MessageRequest& request) override
    {
        shown.push_back(request);
        if (whileShown)
            whileShown();
        if (answers.empty())
            return defaultAnswer(request);
        components::Answer answer = answers.front();
        answers.pop_front();
        return answer;
    }
    std::optional<std::string> AskFileName(const components::FileDialogRequest& request) override
    {
        dialogs.push_back(request);
        if (fileNames.empty())
            return std::nullopt;
        std::optional<std::string> name = fileNames.front();
        fileNames.pop_front();
        return name;
    }

    // The texts of the boxes shown so far.
    std::vector<std::string> Texts() const
    {
        std::vector<std::string> texts;
        for (const auto& request : shown)
            texts.push_back(request.text);
        return texts;
    }

    std::vector<components::MessageRequest> shown;
    std::vector<components::FileDialogRequest> dialogs;
    std::deque<components::Answer> answers;                // next answers, in order
    std::deque<std::optional<std::string>> fileNames;      // next file names; nullopt cancels
    std::function<void()> whileShown; // runs while each box is shown, as its user reads it
    // Without a queued answer: Ok for a plain box, Yes for a question.
    static components::Answer defaultAnswer(const components::MessageRequest& request)
    {
        using components::Buttons;
        return request.buttons == Buttons::YesNo || request.buttons == Buttons::YesNoCancel
                   ? components::Answer::Yes
                   : components::Answer::Ok;
    }

private:
    components::IMessageService* previous_ = nullptr;
};

} // namespace test_support

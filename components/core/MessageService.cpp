#include "components/core/MessageService.h"

#include "components/qt/QtMessageService.h"

namespace components {

namespace {
IMessageService* installed = nullptr;
} // namespace

IMessageService& MessageService()
{
    static QtMessageService qtService;
    return installed ? *installed : qtService;
}

IMessageService* SetMessageService(IMessageService* service)
{
    IMessageService* previous = installed;
    installed = service;
    return previous;
}

Answer ShowMessage(const std::string& text, const std::string& caption, Buttons buttons,
                   Icon icon)
{
    return MessageService().Show({text, caption, buttons, icon});
}

void ShowError(const std::string& text, const std::string& caption)
{
    ShowMessage(text, caption, Buttons::Ok, Icon::Error);
}

bool AskYesNo(const std::string& text, const std::string& caption)
{
    return ShowMessage(text, caption, Buttons::YesNo, Icon::Question) == Answer::Yes;
}

} // namespace components

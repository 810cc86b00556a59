/*
 * Holds one process-wide pointer to the message service in use and sends each shortcut through
 * MessageService(), so whichever service is installed at the moment of the call answers the box.
 */
#include "components/core/MessageService.h"

#include <stdexcept>

namespace components {

namespace {
IMessageService* installed = nullptr;
} // namespace

IMessageService& MessageService()
{
    if (!installed)
        throw std::logic_error("no message service is installed");
    return *installed;
}

// Handing back the displaced pointer lets a caller restore it later; the old service is not
// deleted.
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

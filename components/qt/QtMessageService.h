#pragma once
// The message service of the programs: QMessageBox and QFileDialog over the active window.
// Each box, once it stands and waits for the user, says so in the program's log
// (platform/EventLog.h): "Окно «<caption>» ждёт ответа: <text>".
#include "components/core/MessageService.h"

namespace components {

class QtMessageService : public IMessageService {
public:
    Answer Show(const MessageRequest& request) override;
    std::optional<std::string> AskFileName(const FileDialogRequest& request) override;
};

} // namespace components

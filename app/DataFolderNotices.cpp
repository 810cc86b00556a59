#include "app/DataFolderNotices.h"

#include "platform/EventLog.h"

DataFolderNotices::DataFolderNotices(const std::filesystem::path& dataFolder)
    : folder_((dataFolder / "").string()), previous_(components::SetMessageService(this))
{
}

DataFolderNotices::~DataFolderNotices() { components::SetMessageService(previous_); }

components::Answer DataFolderNotices::Show(const components::MessageRequest& request)
{
    if (request.buttons != components::Buttons::Ok || request.text.find(folder_) == std::string::npos)
        return previous_->Show(request);
    LogEvent(("Папка данных не готова, окно «" + request.caption + "» не показано: " + request.text).c_str(), false);
    return components::Answer::Ok;
}

std::optional<std::string> DataFolderNotices::AskFileName(const components::FileDialogRequest& request)
{
    return previous_->AskFileName(request);
}

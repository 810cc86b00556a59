/*
 * Takes the place of the message service in use and decides box by box whether a text is logged or
 * passed to the service it replaced.
 */
#include "app/DataFolderNotices.h"

#include "platform/EventLog.h"

namespace {

int openStartOrEnd = 0; // StartOrEnd scopes open now

} // namespace

DataFolderNotices::StartOrEnd::StartOrEnd() { ++openStartOrEnd; }

DataFolderNotices::StartOrEnd::~StartOrEnd() { --openStartOrEnd; }

// The closing slash in `folder_` keeps a sibling folder such as `Data2` from matching `Data`.
DataFolderNotices::DataFolderNotices(const std::filesystem::path& dataFolder, const std::string& fault)
    : folder_((dataFolder / "").string())
{
    LogEvent(fault.c_str(), false);
    // Shown before this object is installed, so the box goes through the earlier service.
    components::ShowError(fault);
    previous_ = components::SetMessageService(this);
}

DataFolderNotices::~DataFolderNotices() { components::SetMessageService(previous_); }

components::Answer DataFolderNotices::Show(const components::MessageRequest& request)
{
    if (openStartOrEnd == 0 || request.buttons != components::Buttons::Ok ||
        request.text.find(folder_) == std::string::npos)
        return previous_->Show(request);
    LogEvent(("Папка данных не готова, окно «" + request.caption + "» не показано: " + request.text).c_str(), false);
    // The caller gets the answer the user would have given, since OK was the only button.
    return components::Answer::Ok;
}

std::optional<std::string> DataFolderNotices::AskFileName(const components::FileDialogRequest& request)
{
    return previous_->AskFileName(request);
}

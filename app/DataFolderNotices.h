#pragma once
// After the box that tells that the data folder cannot be used, the notices that follow from it
// (a box with only an OK button about a file in that folder: settings not read, a list not
// saved) go to the program's log instead of showing once more. Questions, file dialogs and
// notices about other files pass on to the service that was in use. Installed while the object
// lives.
#include "components/core/MessageService.h"

#include <filesystem>
#include <string>

class DataFolderNotices : public components::IMessageService {
public:
    explicit DataFolderNotices(const std::filesystem::path& dataFolder);
    ~DataFolderNotices() override;
    DataFolderNotices(const DataFolderNotices&) = delete;
    DataFolderNotices& operator=(const DataFolderNotices&) = delete;

    components::Answer Show(const components::MessageRequest& request) override;
    std::optional<std::string> AskFileName(const components::FileDialogRequest& request) override;

private:
    std::string folder_; // the data folder's path with a closing slash
    components::IMessageService* previous_;
};

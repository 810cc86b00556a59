#pragma once
// The data folder that cannot be used, told once: the constructor logs the fault and shows it in
// a box; afterwards the notices that only repeat it go to the program's log instead of showing
// once more. Those are the boxes with only an OK button about a file in that folder raised while
// the main window starts or ends (a `StartOrEnd` scope is open): the settings not read at start
// nor written at the end, the device list. Everything raised between start and end shows: a
// window that cannot open says so and why, and a user's action that fails is told at that
// action. Questions, file dialogs and notices about other files pass on to the service that was
// in use. Installed while the object lives; GUI thread only.
#include "components/core/MessageService.h"

#include <filesystem>
#include <string>

class DataFolderNotices : public components::IMessageService {
public:
    // `fault` is the text that tells why the data folder cannot be used.
    DataFolderNotices(const std::filesystem::path& dataFolder, const std::string& fault);
    ~DataFolderNotices() override;
    DataFolderNotices(const DataFolderNotices&) = delete;
    DataFolderNotices& operator=(const DataFolderNotices&) = delete;

    components::Answer Show(const components::MessageRequest& request) override;
    std::optional<std::string> AskFileName(const components::FileDialogRequest& request) override;

    // Open while the main window reads the program's files at its start or closes its windows
    // and writes those files at its end; scopes nest.
    class StartOrEnd {
    public:
        StartOrEnd();
        ~StartOrEnd();
        StartOrEnd(const StartOrEnd&) = delete;
        StartOrEnd& operator=(const StartOrEnd&) = delete;
    };

private:
    std::string folder_; // the data folder's path with a closing slash
    components::IMessageService* previous_ = nullptr;
};

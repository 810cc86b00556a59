// The service tool: one window that connects to one instrument ("--help" prints a line of
// usage). The user's data folder ($K5T_DATA_DIR, else $XDG_DATA_HOME/Meltra) is made on first use.
#include "client/TfK5T04.h"
#include "components/qt/QtLog.h"
#include "components/qt/QtMessageService.h"
#include "components/qt/QtTranslation.h"
#include "platform/EventLog.h"
#include "platform/StandardStreams.h"
#include "platform/paths.h"

#include <QApplication>

#include <cstdio>
#include <cstring>

int main(int argc, char** argv)
{
    platform::PrepareStandardStreams();
    if (argc > 1 && std::strcmp(argv[1], "--help") == 0) {
        std::puts("Использование: client — сервисная программа К5Т; адрес и порт прибора задаются "
                  "в группе \"Параметры прибора\", таблицы прибора лежат в папке данных "
                  "($K5T_DATA_DIR, иначе $XDG_DATA_HOME/Meltra или ~/.local/share/Meltra)");
        return 0;
    }
    // The program's log (the data folder it cannot use, the boxes it shows, Qt's warnings) goes
    // to the standard error stream and never waits for its reader.
    platform::LogWriter log;
    components::SendQtMessagesToTheLog();
    components::UseRussianLocaleByDefault();
    std::string dataFolderError;
    platform::UseUserDataDir(&dataFolderError);
    QApplication application(argc, argv);
    components::InstallQtTranslation(application);
    components::QtMessageService boxes;
    components::SetMessageService(&boxes);
    if (!dataFolderError.empty()) {
        LogEvent(dataFolderError.c_str(), false);
        components::ShowError(dataFolderError);
    }
    client::TfK5T04 form;
    QApplication::setApplicationName(form.windowTitle());
    form.show();
    return QApplication::exec();
}

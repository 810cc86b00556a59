// Meltra, the measurement station: the main window with its device manager, the key groups of
// the command line, and the mode windows plugged into the device objects. The user's data folder
// ($K5T_DATA_DIR, else $XDG_DATA_HOME/Meltra) gets the starting files it lacks from the folder
// Data beside the program.
#include "app/DataFolderNotices.h"
#include "app/MeasurementModeWindows.h"
#include "app/ModeWindow.h"
#include "app/OwedRfOffs.h"
#include "app/PowMesAndGenMode.h"
#include "app/ProgramDialogs.h"
#include "app/TMainForm.h"
#include "app/TerminationSignals.h"
#include "components/core/MessageService.h"
#include "components/qt/QtLog.h"
#include "components/qt/QtMessageService.h"
#include "components/qt/QtTranslation.h"
#include "engine/CalculateData.h"
#include "engine/MeasurementTexts.h"
#include "link/LiveOutputs.h"
#include "platform/StandardStreams.h"
#include "platform/paths.h"
#include "verification/qt/VerificationMode.h"

#include <QApplication>
#include <QTimer>

#include <optional>

namespace {

// The mode windows: each library that builds a mode's window puts its builder into the
// mode's slot here (SetModeWindowBuilder). A mode left without a builder reports that it is
// not built yet.
void RegisterModeWindows()
{
    windows::RegisterMeasurementWindows();
    SetModeWindowBuilder(DeviceMode::GenAndPm, BuildPowMesAndGenWindow);
    verification_automation::RegisterVerificationWindows();
}

} // namespace

int main(int argc, char** argv)
{
    platform::PrepareStandardStreams();
    // The program's log (faults that reached a worker's top, failed assertions, Qt's warnings)
    // goes to the standard error stream, from whichever thread logs.
    platform::LogWriter log;
    components::SendQtMessagesToTheLog();
    components::UseRussianLocaleByDefault();
    std::string dataFolderError;
    platform::UseUserDataDir(&dataFolderError);
    // Where the windowing library ends the program itself (its display gone), the instruments
    // whose output may be on still get their RF-off.
    live_outputs::SwitchOffAtProcessEnd();
    QApplication application(argc, argv);
    components::InstallQtTranslation(application);
    QCoreApplication::setOrganizationName(QStringLiteral("Zelvar"));
    QCoreApplication::setApplicationName(QStringLiteral("Meltra"));
    components::QtMessageService boxes;
    components::SetMessageService(&boxes);
    CalculateData::SetMessageHandler([](const std::string& text) { components::ShowError(text); });
    RegisterModeWindows();

    // Qt has taken its own arguments (-platform and the like) out of the list by now.
    std::vector<std::string> arguments;
    for (const QString& argument : QCoreApplication::arguments().mid(1))
        arguments.push_back(argument.toStdString());
    // SIGINT and SIGTERM are taken before the first start-up box can show: one that comes
    // during the start-up ends the program as soon as its main window stands, saving as at any
    // end; afterwards it closes the main window as "&Выход" does. Either way the box that is
    // open closes and later ones do not wait.
    TerminationBoxes termination;
    TMainForm* standing = nullptr;
    TerminationSignals terminationSignals([&] {
        termination.Request();
        if (standing)
            standing->close();
    });
    // A data folder that cannot be used is told once; what only repeats it at the start and at
    // the end is logged, not boxed again.
    std::optional<DataFolderNotices> dataFolderNotices;
    if (!dataFolderError.empty())
        dataFolderNotices.emplace(platform::DataDir(), dataFolderError);
    ProgramDialogs dialogs;
    // Gone after the main window and its devices: the RF-offs they still owe have their last try,
    // within the instrument's short bound, and the user is told of each that never reached its
    // instrument (at a signal, the box's text goes to the log). The event loop has ended by then:
    // the boxes run it once more.
    const struct OwedRfOffsAtEnd {
        ~OwedRfOffsAtEnd()
        {
            const std::vector<std::string> owed = EndOwedRfOffs();
            if (owed.empty())
                return;
            QTimer::singleShot(0, [&owed] {
                for (const std::string& instrument : owed)
                    components::ShowError(RfOffNeverConfirmedText(instrument));
                QCoreApplication::exit(0);
            });
            QCoreApplication::exec();
        }
    } owedRfOffs;
    TMainForm mainForm(std::move(arguments));
    if (termination.Requested())
        return 0;
    standing = &mainForm;
    mainForm.show();
    const int result = application.exec();
    standing = nullptr; // a signal now only closes the boxes of its end (a failed save)
    return result;
}

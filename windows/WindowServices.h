#pragma once
// What a window's form reaches of the program it runs in: the program's dialogs. The program's
// mode builders fill these; a form left without an entry keeps its command disabled. GUI thread
// only.
#include "documents/HotProfiles.h"
#include "documents/S2PTraceCommands.h"
#include "windows/WindowInterfaces.h"

#include <functional>
#include <memory>

class QWidget;

// The program's dialogs that a window's menus open over the window.
struct ProgramDialogServices {
    std::function<void(QWidget*)> showProgramSettings; // "Настройки программы"
    std::function<void(QWidget*)> showDeviceInfo;      // "Информация о приборе..."
    std::function<void(QWidget*)> showAbout;           // "О программе..."
};

namespace windows {

// What the measurement window's form needs of the program besides its dialogs.
struct ChartFormServices {
    ProgramDialogServices dialogs;
    // The program's hot-profile editor over the window's list, modal.
    std::function<void(THotProfilesList&)> editHotProfiles;
    // The program's trace selector of a Touchstone export or import.
    S2PTraceChooser chooseS2PTraces;
    // The main window's display-parameters dialog.
    std::unique_ptr<IParamsDialog> paramsDialog;
};

} // namespace windows

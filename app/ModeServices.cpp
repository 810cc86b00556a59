/*
 * Builds the dialog callbacks for a mode window's menus; a callback whose dialog does not exist at
 * the time of the call stays empty.
 */
#include "app/ModeServices.h"

#include "app/ProgramDialogs.h"
#include "app/TAboutBox.h"
#include "app/TMainForm.h"
#include "app/Tfrm_prog_set.h"
#include "app/TfrmDeviceInfo.h"

ProgramDialogServices ModeDialogServices(const ModeContext& context)
{
    ProgramDialogServices services;
    // Copied so that the callback, which runs long after this function returns, does not depend on
    // the context.
    const sDeviceInfo info = context.info;
    const std::string address = context.address;
    services.showDeviceInfo = [info, address](QWidget* owner) { TfrmDeviceInfo(owner, info, address).exec(); };
    if (ProgramDialogs::Current())
        services.showAbout = [](QWidget*) { ProgramDialogs::Current()->AboutBox().exec(); };
    if (TMainForm* main = MainForm()) {
        Tfrm_prog_set* settings = &main->ProgramSettings();
        services.showProgramSettings = [settings](QWidget*) { settings->exec(); };
    }
    return services;
}

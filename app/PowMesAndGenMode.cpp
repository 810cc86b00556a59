/*
 * Opens the power meter and generator window for a started mode. The form is built from the
 * device's instrument, a set of callbacks and the invoker, placed in the MDI area when there is
 * one, and shown. The returned mode window then controls its life, though Qt may delete the form
 * earlier.
 */
#include "app/PowMesAndGenMode.h"

#include "app/K5TDevice.h"
#include "app/ModeServices.h"
#include "app/TMainForm.h"
#include "app/Tfrm_prog_set.h"
#include "app/Tfrm_select_detect_cahr.h"
#include "windows/TfmPowMesAndGen.h"

#include <QMdiArea>
#include <QPointer>

namespace {

class PowMesAndGenModeWindow : public ModeWindow {
public:
    explicit PowMesAndGenModeWindow(TfmPowMesAndGen* form) : form(form) {}
    ~PowMesAndGenModeWindow() override { delete form.data(); }

private:
    // Becomes null by itself when the form is deleted elsewhere, for instance by its Qt parent, so
    // the destructor then deletes nothing instead of deleting twice.
    QPointer<TfmPowMesAndGen> form;
};

PowMesAndGenServices Services(const ModeContext& context)
{
    PowMesAndGenServices services;
    // Assigns just the base part, the dialogs shared by the mode windows; the members added by
    // PowMesAndGenServices are filled below.
    static_cast<ProgramDialogServices&>(services) = ModeDialogServices(context);
    // The callbacks capture plain pointers to these objects and not the context, so the objects
    // must live as long as the form.
    K5TDevice* device = &context.device;
    Tfrm_select_detect_cahr* dialog = &context.detectorDialog;
    services.releaseDevice = [device] { device->ReleaseDevice(); };
    services.showDetectorDialog = [dialog](QWidget*) { dialog->exec(); };
    if (TMainForm* main = MainForm()) {
        Tfrm_prog_set* settings = &main->ProgramSettings();
        services.saveSettingsOnExit = [settings] { return settings->GetSaveSettingsOnExit(); };
        services.addWindowOfKind = [settings](int kind) { return settings->AddWindowOfKind(kind); };
        services.removeWindowOfKind = [settings](int kind) { return settings->RemoveWindowOfKind(kind); };
    }
    return services;
}

} // namespace

std::unique_ptr<ModeWindow> BuildPowMesAndGenWindow(const ModeContext& context)
{
    const PowMesAndGenInstrument instrument{&context.hardware, &context.detectorA,
                                            &context.detectorB, &context.detectorR, context.info};
    auto form = std::make_unique<TfmPowMesAndGen>(instrument, context.address, Services(context),
                                                  context.invoker);
    TMainForm* main = MainForm();
    // The area wraps the form in a subwindow, which becomes its Qt parent.
    if (main)
        main->MdiArea().addSubWindow(form.get());
    form->show();
    if (main)
        form->move(0, 0); // the frame's top left corner: the window shows whole in a frame its size
    // The local owner lets go here, leaving the form to the mode window.
    return std::make_unique<PowMesAndGenModeWindow>(form.release());
}

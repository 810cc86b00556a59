/*
 * Connects the measurement windows to the rest of the program. Small adapters put the main
 * window's status bar, settings and parameters dialog behind the interfaces the windows expect.
 * Build fills a MeasurementModeContext from the device's ModeContext, creates the form, lets
 * StartMeasurementMode assemble the window and shows it. Without a main window the same path works
 * with fewer services: no counter, no parameters dialog and a form of its own.
 */
#include "app/MeasurementModeWindows.h"

#include "app/Device.h"
#include "app/K5TDevice.h"
#include "app/MeasurementModeBuilder.h"
#include "app/ModeServices.h"
#include "app/ModeWindow.h"
#include "app/ProgramDialogs.h"
#include "app/TMainForm.h"
#include "app/TfrmParamsControl.h"
#include "app/Tfrm_hot_profiles.h"
#include "app/Tfrm_prog_set.h"
#include "app/Tfrm_select_detect_cahr.h"
#include "app/Tfrm_to_s2p_save_lines_selector.h"
#include "documents/HotProfiles.h"
#include "windows/TfrmChartForm.h"

#include <QMdiSubWindow>

namespace windows {

namespace {

// The main window's status bar, while there is a main window.
class MainFormStatus : public IStatusInfo {
public:
    void SetStatusInfo(double temperature1, double temperature2, bool rfButton) override
    {
        // The main window is looked up at each call and not stored, so this object may outlive it;
        // calls made without one do nothing.
        if (TMainForm* main = MainForm())
            main->SetStatusInfo(temperature1, temperature2, rfButton);
    }
    void ClearStatusInfo() override
    {
        if (TMainForm* main = MainForm())
            main->ClearStatusInfo();
    }
    void ShowStatusText(const std::string& text) override
    {
        if (TMainForm* main = MainForm())
            main->ShowStatusText(text);
    }
};

// The program settings' window counts and save-on-exit choice.
class ProgramSettingsCounter : public IWindowCounter {
public:
    // Holds a reference only, so the settings dialog must outlive this object.
    explicit ProgramSettingsCounter(Tfrm_prog_set& settings) : settings(settings) {}
    int AddWindowOfKind(int kind) override { return settings.AddWindowOfKind(kind); }
    int RemoveWindowOfKind(int kind) override { return settings.RemoveWindowOfKind(kind); }
    bool GetSaveSettingsOnExit() const override { return settings.GetSaveSettingsOnExit(); }

private:
    Tfrm_prog_set& settings;
};

// The main window's display-parameters dialog.
class ParamsDialogFace : public IParamsDialog {
public:
    explicit ParamsDialogFace(TfrmParamsControl& dialog) : dialog(dialog) {}
    bool IsVisible() const override { return dialog.isVisible(); }
    void SetVisible(bool visible) override { dialog.setVisible(visible); }
    IParamsControlWindow* Attached() const override { return dialog.Window(); }
    // The dialog itself remembers the attached window, and Attached reads it back from there, so
    // the two cannot disagree.
    void Attach(IParamsControlWindow* window) override { dialog.SetTraceList(window); }

private:
    TfrmParamsControl& dialog;
};

// Gathers what the form can call outside itself; a service whose dialog does not exist now is left
// empty.
ChartFormServices FormServices(const ModeContext& context)
{
    ChartFormServices services;
    services.dialogs = ModeDialogServices(context);
    services.chooseS2PTraces = ::ChooseS2PTraces;
    // The dialogs are asked for again when the callback runs, so they must still exist at that
    // moment.
    if (ProgramDialogs::Current())
        services.editHotProfiles = [](THotProfilesList& list) { ProgramDialogs::Current()->HotProfiles().Edit(list); };
    if (TMainForm* main = MainForm())
        services.paramsDialog = std::make_unique<ParamsDialogFace>(main->ParamsControl());
    return services;
}

// The controller of a window and the settings face it counts itself with (which outlives it).
class MeasurementWindow : public ModeWindow {
public:
    // Members are destroyed in reverse order, so the controller goes first and can still count its
    // window out through the counter. Swapping the two would leave it a dangling pointer.
    std::unique_ptr<ProgramSettingsCounter> counter;
    std::unique_ptr<nsK5TGraph::K5TGraphWithCalibrator> controller;
};

std::unique_ptr<ModeWindow> Build(WindowKind kind, const ModeContext& c)
{
    // Static because the context passes on its address, which must stay valid after this function
    // returns.
    static MainFormStatus status;
    MeasurementModeContext context;
    context.hardware = &c.hardware;
    context.a = &c.detectorA;
    context.b = &c.detectorB;
    context.r = &c.detectorR;
    context.address = c.address;
    context.info = c.info;
    context.modelName = DeviceTypeNames(c.info.model);
    context.invoker = &c.invoker;
    context.status = &status;
    context.hotProfiles = HotProfilesPath();
    context.controller.loadProfile = c.profileGiven;
    context.controller.profilePath = c.profilePath;
    // The callbacks below capture these two objects by reference and not the context, whose own
    // lifetime may end with the call. The device keeps both alive until CloseWindows.
    K5TDevice& device = c.device;
    Tfrm_select_detect_cahr& dialog = c.detectorDialog;
    context.controller.releaseDevice = [&device] { device.ReleaseDevice(); };
    context.controller.showDetectorDialog = [&dialog] { dialog.exec(); };

    TMainForm* main = MainForm();
    auto window = std::make_unique<MeasurementWindow>();
    // Without a main window context.settings keeps its null default.
    if (main) {
        window->counter = std::make_unique<ProgramSettingsCounter>(main->ProgramSettings());
        context.settings = window->counter.get();
    }
    auto form = std::make_unique<TfrmChartForm>(main ? &main->MdiArea() : nullptr, FormServices(c));
    // Needed after the move below: the form then belongs to the window, but still has to be shown.
    TfrmChartForm& shown = *form;
    window->controller = StartMeasurementMode(kind, context, std::move(form));
    // Inside the MDI area the frame around the form is what must be maximized; a form without a
    // frame is a top-level window and is maximized itself.
    if (shown.SubWindow())
        shown.SubWindow()->showMaximized();
    else
        shown.showMaximized();
    return window;
}

} // namespace

void RegisterMeasurementWindows()
{
    // Each builder differs only in the window kind, fixed here by its lambda.
    SetModeWindowBuilder(DeviceMode::SwrAndGfc, [](const ModeContext& c) { return Build(SwrAndGfc, c); });
    SetModeWindowBuilder(DeviceMode::DynMeas, [](const ModeContext& c) { return Build(DynMeas, c); });
}

} // namespace windows

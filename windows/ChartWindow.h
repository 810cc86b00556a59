#pragma once
// The measurement window's logic (the form TfrmChartForm only binds its widgets to it): its
// kind, indicators, holders, run state, calibration display and parameter exchange, its display
// channels (DisplayChannels), memories (TraceMemories) and the commands of its menus and
// toolbars (WindowCommands), the faces the window controller drives, and its first draw and
// teardown. It owns its form. Window kind
// 0 "swr_and_gfc" sweeps frequency, kind 1 "dyn_meas" sweeps power at one frequency. All
// calls on the GUI thread; FillFilterParams and ShowFilterParams inside the worker thread's
// synchronised calls.
#include "documents/profile.h"
#include "engine/DataContainer.h"
#include "engine/IDeviceParamsControl.h"
#include "link/EventProcessor.h"
#include "link/sDeviceInfo.h"
#include "windows/ChannelAndModeIndicator.h"
#include "windows/ChartParamsExchange.h"
#include "windows/DisplayChannels.h"
#include "windows/MinMaxHolder.h"
#include "windows/ModelFrequencies.h"
#include "windows/TraceMemories.h"
#include "windows/UndoSnapshots.h"
#include "windows/WindowCommands.h"
#include "windows/WindowInterfaces.h"

#include <cstdint>
#include <filesystem>
#include <memory>
#include <optional>
#include <span>
#include <string>

namespace windows {

enum WindowKind : std::uint8_t { SwrAndGfc = 0, DynMeas = 1 };

enum class GuiRunState : std::uint8_t {
    Stopped = 0,
    Running = 1,
    Calibrating = 2,
    CalibLocked = 3,
    NotApplied = 4,
    PowerCalibrating = 5,
};

// The calibration state shown for both sides (0 left, 1 right).
struct sCalibStateInfo {
    bool valid[2] = {false, false};
    std::uint8_t channel[2] = {0, 0};
    std::uint8_t mode[2] = {0, 0};
    std::string file[2];
    double start[2] = {0, 0};
    double stop[2] = {0, 0};
    int points[2] = {0, 0};
    double level[2] = {0, 0};
};

struct ChartWindowSetup {
    std::string address;
    WindowKind kind = SwrAndGfc;
    sDeviceInfo info;
    std::string modelName;            // the identification's device type name
    IWindowCounter* settings = nullptr; // not owned; null: nothing counted or saved
    IStatusInfo* status = nullptr;      // not owned; null: nothing shown
    std::filesystem::path hotProfiles;  // the hot-profile list file; empty: none kept
};

class ChartWindow : public I_GUI_Control,
                    public ICalibParamsControl,
                    public IUserInterface,
                    public IDeviceParamsControl,
                    public IEventProcessor,
                    public i_profile_client {
public:
    ChartWindow(std::unique_ptr<IChartFormView> view, ChartWindowSetup setup);
    // The destroy handler's work (window count), then the form.
    ~ChartWindow() override;

    // I_GUI_Control
    void SetStateRunning() override { ApplyState(GuiRunState::Running); }
    void SetStateStopped() override;
    void SetStartHandler(Handler handler) override;
    void SetStopHandler(Handler handler) override;
    IProgressBar& GetProgressBar() override { return view->ProgressBar("pbCalibration"); }
    // ICalibParamsControl
    void SetStateCalibrating() override { ApplyState(GuiRunState::Calibrating); }
    void SetStateCalibLocked() override { ApplyState(GuiRunState::CalibLocked); }
    void SetCalibStartHandler(Handler handler) override;
    void SetCalibStopHandler(Handler handler) override { view->BindClick("btStopCalib", std::move(handler)); }
    void SetCalibLoadHandler(Handler handler) override { view->BindClick("btLoadCalib", std::move(handler)); }
    void SetCalibSaveHandler(Handler handler) override { view->BindClick("btSaveCalib", std::move(handler)); }
    // IUserInterface
    void BindUserHandler1(Handler) override {}
    void BindUserHandler2(Handler) override {}
    void SetCloseHandler(Handler handler) override { view->BindClose(std::move(handler)); }
    // IDeviceParamsControl
    bool FillFilterParams(const std::string& filterName, ParamsList& params) override;
    bool ShowFilterParams(const std::string& filterName, ParamsList& params) override;
    // IEventProcessor: the window takes no events; its manager receives "ChangeParameters".
    void ProcessEvent(GraphEvent*) override {}
    void SetManager(IEventProcessor* m) override { manager = m; }
    IEventProcessor* GetProcessor() override { return this; }

    // i_profile_client: the registered controls and the frequency decimals.
    std::string get_client_type() const override { return kindText; }
    NewXmlNode write_profile() override;
    void read_profile(xmlNode* item) override;
    // Failures are shown in error boxes whose text begins with the prefix; true when loaded.
    bool LoadProfileFromFile(const std::filesystem::path& path, const std::string& prefix);
    void SaveProfileToFile(const std::filesystem::path& path, const std::string& prefix);
    // Records the window's profile text for undo (at most six, oldest first).
    void TakeUndoSnapshot();
    const std::vector<std::string>& UndoSnapshots() const { return undoSnapshots.Texts(); }
    // Drops the newest snapshot and restores the one before, then announces the change; false
    // with fewer than two. A snapshot that does not load again is dropped and the window goes
    // back to the newest.
    bool Undo();
    int GetFrequencyPrecision() const { return frequencyPrecision; }
    // The decimals of the frequency edits and texts.
    void SetFrequencyPrecision(int decimals);
    WindowCommands& Commands() { return *commands; }
    const sDeviceInfo& DeviceInfo() const { return info; }
    const std::string& ModelName() const { return modelName; }
    const std::string& Address() const { return address; }

    // Further operations of the controller.
    void SetStatePowerCalibrating() { ApplyState(GuiRunState::PowerCalibrating); }
    std::uint8_t GetCalibChannel() const { return IsRightCalibChannel() ? 1 : 0; }
    bool IsRightCalibChannel() const { return !controls.Checked("rbCalibChanLeft"); }
    WindowKind GetWindowKind() const { return kind; }
    GuiRunState GetRunState() const { return runState; }
    void SetSyncWaitForm(ISyncWaitDialog* form) { syncWaitForm = form; }
    ISyncWaitDialog* GetSyncWaitForm() const { return syncWaitForm; }
    void SetCalibStateInfo(int side, bool valid, int mode, int input, const std::string& text,
                           double level, double start, double stop, int points);
    void SetChannelModeAndInput(int side, int mode, int input, double level);
    void ShowCalibLoaded(const dyn_meas_calib_conditions& conditions, const std::string& text);
    // What of a band start…stop MHz brought into the window (a calibration, a file; one
    // frequency gives it as both start and stop) is taken on this instrument: the whole band
    // within the model's range, the part of it within the range while some span is left, none
    // otherwise. A band reaching beyond the range is named in one warning box in `words`, with
    // what is taken.
    std::optional<ValueRange> TakesBand(const BandWords& words, double start, double stop) const;
    // As TakesBand, of a band whose part taken is `within` (none: nothing).
    std::optional<ValueRange> TellBand(const BandWords& words, double start, double stop,
                                       const std::optional<ValueRange>& within) const;
    // Whether a frequency or power sweep calibration over start…stop MHz is to be loaded.
    bool TakesCalibration(double start, double stop) const;
    // Whether a power calibration over start…stop MHz is to be loaded.
    bool TakesPowerCalibration(double start, double stop) const;
    // Whether a power calibration can be made over the sweep edits' range: its points go out in
    // whole Hz in a 4-byte field. A range beyond it is refused in one error box naming the
    // highest frequency it can reach.
    bool PowerCalibrationReachable() const;
    // Whether the ticked power calibration calibrates some span of the sweep edits' range (true
    // when none is ticked). One that does not is told in one warning box naming both bands and is
    // unticked, which announces the change as a click does.
    bool PowerCalibrationMeetsSweep();
    // At Старт: as PowerCalibrationMeetsSweep; a ticked power calibration that calibrates only
    // part of the sweep narrows it to that part, told in one warning box naming both bands and the
    // sweep taken.
    bool PowerCalibrationStartsSweep();
    // As PowerCalibrationMeetsSweep, over the frequency calibration's band.
    bool PowerCalibrationMeetsCalibration();
    void ShowPowerCalibConditions(const calib_data_container* data);
    void ShowExtInfo(double temperature1, double temperature2, bool rfButton);
    void EnableLeftAttCalib() { controls.SetEnabled("chb_acc_lft_att_clb", true); }
    void EnableRightAttCalib() { controls.SetEnabled("chb_acc_rht_att_clb", true); }
    // Binds a command of the form to a handler of the controller.
    void BindClick(const std::string& name, Handler handler) { view->BindClick(name, std::move(handler)); }
    ISyncWaitDialog& CreateSyncWaitDialog() { return view->CreateSyncWaitDialog(); }
    IProgressBar& GetPowerCalibProgressBar() { return view->ProgressBar("prb_power_calibration"); }

    // Announces a change of the window's parameters to the worker thread.
    void NotifyParamsChanged();
    int ValidateSweepParams() { return exchange.ValidateSweepParams(); }
    int ValidatePowerSweepParams() { return exchange.ValidatePowerSweepParams(); }
    ChartParamsExchange& Exchange() { return exchange; }

    // Handlers the form binds.
    void OnParamEditValidated() { NotifyParamsChanged(); }
    // The centre or the span was committed: kept within the model's range, then announced.
    void OnCentreSpanValidated();
    // A frequency edit refused a typed value beyond the identified model's range (the edit
    // shows its value from before): says so, naming the edit and the range.
    void OnRangeRefused(const std::string& name);
    // The identified model's range of a frequency edit (ModelRangeFields); none for another
    // edit or an instrument that was not identified.
    std::optional<ValueRange> ModelRange(const std::string& name) const;
    // A click of a sync radio button, and the shared handler of the parameter-change group.
    void OnSyncButtonClicked();
    void OnParamGroupChanged() { OnSyncButtonClicked(); }
    // The chart's zoom or undo-zoom.
    void OnChartZoom();
    // A mouse button released over the chart: the limit edits follow the axes; the right
    // (panning) button while running moves the sweep with the view.
    void OnChartMouseUp(bool rightButton);
    // "Сброс" of a side's holding.
    void ResetHolding(int side);
    DisplayChannels& Display() { return *display; }
    TraceMemories& Memories() { return *memories; }
    // The menu command "Старт" / "Стоп" (F5): disables itself, then starts when Start is
    // enabled, else stops when Stop is.
    void OnStartMenu();
    // `chb_use_synth_frequency` clicked: the correction frequency is typed only while the
    // synthesiser's frequency is not used; the change is announced.
    void OnSynthFrequencyClicked();
    // `chb_power_calibration_enabled` clicked: the power level is typed only while the power
    // calibration is off; then the parameter-change group's handling.
    void OnPowerCalibrationClicked();
    void OnCalibChannelClicked();
    void OnCalibPageShown();
    void OnCalibStartPressed() { calibStartPressed = true; }
    // The user chose another input or mode on a side.
    void OnChannelChanged(int side);
    // After every chart redraw.
    void ChartAfterDraw();
    // The active window among the main window's children changed: this one became active (the
    // parameter panel shows its first page) or another one did. The program losing and
    // regaining the focus changes no child and is not passed on.
    void OnActiveChildChanged(bool thisWindow);
    void OnActivated();
    void OnDeactivated();

    IFormControls& Controls() { return controls; }
    IChartPanel& Chart() { return chart; }
    const sCalibStateInfo& CalibState() const { return calibState; }

private:
    void BuildKind(const ChartWindowSetup& setup);
    // The frequency edits take the identified model's range, their values held within it.
    void ApplyModelRange();
    // A frequency the window's kind shows, or the start and stop of a range, read before the
    // profile's controls are loaded; a frequency the profile lacks is left out.
    std::vector<ProfileFrequencies> ReadProfileFrequencies(xmlNode* item) const;
    // After the profile's controls were loaded (and held within the model's range): a frequency
    // the profile gives beyond the model's range is replaced as FitProfileFrequencies of the
    // model's frequencies says. Returns the text that names them and the range; empty when all
    // lay within it.
    std::string FitProfileFrequencies(const std::vector<ProfileFrequencies>& read);
    // Whether the ticked power calibration calibrates some span of the band in the two edits; one
    // that does not is named with the band ("диапазона " + `bandName`), in one box, and unticked.
    bool PowerCalibrationMeets(const std::string& startField, const std::string& stopField,
                               const std::string& bandName);
    void ApplyState(GuiRunState state);
    void ApplyControlStep(GuiRunState state, GuiRunState old);
    void ApplyToolbarStep(GuiRunState state);
    void ApplySaveCalibRule();
    void ShowCalibState(int side);
    // The sweep edits take the bottom axis's range, and the change is announced.
    void SweepFollowsView();
    void SendChangeParameters(const std::string& filterName);
    const char* DeviceFilterName() const { return kind == DynMeas ? "dyn_meas_filter" : "K5TDeviceFilter"; }
    void RestartHolders();
    void FormDestroy();
    std::filesystem::path BeforeExitFile() const;
    void LoadBeforeExitSettings();
    void SaveBeforeExitSettings(int remaining);

    std::unique_ptr<IChartFormView> view;
    Handler startHandler; // the controller's Start and Stop, also run by the menu command
    Handler stopHandler;
    bool suppressSnapshot = false;
    ::UndoSnapshots undoSnapshots;
    IFormControls& controls;
    IChartPanel& chart;
    const WindowKind kind;
    const std::string kindText;
    const std::string address;
    const sDeviceInfo info;
    const std::string modelName;
    IWindowCounter* const settings;
    IStatusInfo* const status;

    int frequencyPrecision = 3;
    std::unique_ptr<nsAuxiliaryClassesForWorkWithVCL::ChannelAndModeIndicator> leftIndicator;
    std::unique_ptr<nsAuxiliaryClassesForWorkWithVCL::ChannelAndModeIndicator> rightIndicator;
    IEventProcessor* manager = nullptr;
    GuiRunState runState = GuiRunState::NotApplied;
    std::unique_ptr<MinMaxHolder> leftHolder;
    std::unique_ptr<MinMaxHolder> rightHolder;
    sCalibStateInfo calibState;
    bool calibStartPressed = false;
    bool activeChild = false; // the active one of the main window's children
    const calib_data_container* powerCalib = nullptr;
    ISyncWaitDialog* syncWaitForm = nullptr;
    bool firstDraw = true;
    bool counted = false; // counted as an open window of its kind at its first draw
    bool dynamicCalibLoaded[2] = {false, false};
    ChartParamsExchange exchange;
    std::unique_ptr<DisplayChannels> display;
    std::unique_ptr<TraceMemories> memories;
    std::unique_ptr<WindowCommands> commands;
};

// The frequency edits that take the identified model's range and refuse a typed value beyond it.
std::span<const char* const> ModelRangeFields();

// The kind's text, which is also its profile client type.
const char* WindowKindText(WindowKind kind);
// The frequency decimals a profile's text gives: its leading integer, held to 0 … 15.
int FrequencyDecimals(const char* text);

} // namespace windows

/*
 * Runs one measurement window, either a frequency sweep (SwrAndGfc) or a power sweep (DynMeas), by
 * wiring the form's controls and chart to the parameter exchange, trace display, holders and
 * commands. A change in the controls is first checked against the power calibration's band, then
 * validated by the exchange, and only then announced to the filters as a "ChangeParameters" event;
 * the filters fetch and return their lists through FillFilterParams and ShowFilterParams. The run
 * state decides which pages and buttons are enabled, and the calibration state of each side
 * decides what can be accounted for or saved. Much start-up work waits for the first draw, and
 * teardown undoes only what that draw did.
 */
#include "windows/ChartWindow.h"

#include "components/core/MessageService.h"
#include "engine/CalibData.h"
#include "link/GraphEvent.h"
#include "link/K5THardWare.h"
#include "platform/files.h"
#include "platform/float_format.h"
#include "platform/paths.h"

#include <algorithm>
#include <string_view>

namespace windows {

using nsAuxiliaryClassesForWorkWithVCL::ChannelAndModeIndicator;

namespace {

// Used for the numbers this window formats itself, so 1.5 with three decimals reads "1,500".
const char DecimalSeparator = ',';

// The frequency edits of both window kinds, which take the identified model's range; the span
// reaches from 0 to the range's width.
constexpr const char* FrequencyFieldNames[] = {"edtMinFreq",     "edtMaxFreq",         "edt_cnt_freq",
                                               "edt_delta_freq", "edt_min_calib_freq", "edt_max_calib_freq",
                                               "edt_power_freq"};
// The span is a width and not a position, so ModelRange asks for a different range for this one
// field.
constexpr std::string_view SpanField = "edt_delta_freq";
const std::string PowerCalibrationCheck = "chb_power_calibration_enabled";

// Fixed notation with 15 significant digits; `decimals` counts the digits after the comma.
std::string Fixed(double value, int decimals)
{
    return platform::FloatToStrF(value, platform::TFloatFormat::ffFixed, 15, decimals, DecimalSeparator);
}

// The calibration controls of a side.
struct SideControls {
    const char* account;
    const char* fileLabel;
    const char* modeLabel;
    const char* rangeLabel;
    const char* calibButton;
};
// Index 0 is the left side and 1 the right, the same `side` number that the calibration state, the
// holders and GetCalibChannel use.
const SideControls Sides[2] = {
    {"chbAccountLeftChanCalib", "lbLeftFileNameAndPowerLevel", "lbLeftMode", "lb_left_chan_range", "rbCalibChanLeft"},
    {"chbAccountRightChanCalib", "lbRightFileNameAndPowerLevel", "lbRightMode", "lb_right_chan_range", "rbCalibChanRight"},
};

// `other` may be null: the left indicator is made before the right one exists and is linked to it
// later in the constructor.
std::unique_ptr<ChannelAndModeIndicator> MakeIndicator(IFormControls& controls, const char* mode,
                                                       const char* input, ChannelAndModeIndicator* other,
                                                       int inputIndex, int modeIndex, WindowKind kind)
{
    return std::make_unique<ChannelAndModeIndicator>(controls.Combo(mode), controls.Combo(input), other,
                                                     inputIndex, modeIndex, kind == DynMeas);
}

// The frequencies a profile sets that a window's kind shows: one frequency, or the start and
// stop of a range, each with its group box.
struct FrequencyGroup {
    // The name of the group box; its text is what the profile reader gets as the group's title.
    const char* group;
    // Start comes before stop, and this order is kept on to FitProfileFrequencies, which writes
    // the fitted values back by position.
    std::vector<const char*> fields;
};
const std::vector<FrequencyGroup> SweepFrequencies{
    {"gbFreqParams", {"edtMinFreq", "edtMaxFreq"}},
    {"gb_calib_freq_band", {"edt_min_calib_freq", "edt_max_calib_freq"}}};
const std::vector<FrequencyGroup> DynamicFrequencies{{"gb_dyn_meas_params", {"edt_power_freq"}}};

} // namespace

const char* WindowKindText(WindowKind kind) { return kind == DynMeas ? "dyn_meas" : "swr_and_gfc"; }

// The exchange gets `powerCalib` by reference, so calibration data set later by
// ShowPowerCalibConditions reach it without another call. Its callbacks use `display` and the
// holders, which are created only in the body, so the exchange must not call them before the
// constructor has finished.
ChartWindow::ChartWindow(std::unique_ptr<IChartFormView> formView, ChartWindowSetup setup)
    : view(std::move(formView)), controls(view->Controls()), chart(view->Chart()), kind(setup.kind),
      kindText(WindowKindText(setup.kind)), address(setup.address), info(setup.info), modelName(setup.modelName),
      settings(setup.settings), status(setup.status),
      leftIndicator(MakeIndicator(controls, "cmbLeftMode", "cmbLeftChannel", nullptr, 1, 1, kind)),
      rightIndicator(MakeIndicator(controls, "cmbRightMode", "cmbRightChannel", leftIndicator.get(), 0, 2, kind)),
      exchange(controls, *leftIndicator, *rightIndicator, powerCalib,
               {[this](double min, double max) {
                    chart.SetAxisRange(Axis::Bottom, min, max);
                    if (kind == SwrAndGfc) // the accepted start and stop were shown
                        display->OnStartStopChanged();
                    display->ApplyTopAxisControls();
                    display->ApplyTopAxisRange();
                },
                [this] { RestartHolders(); }})
{
    // Closes the loop between the two indicators; the left one was built with no partner.
    leftIndicator->SetOther(rightIndicator.get());
    display = std::make_unique<DisplayChannels>(
        controls, chart, *leftIndicator, *rightIndicator, kind == DynMeas,
        DisplayHooks{[this](int side) { ShowCalibState(side); }, [this] { OnSyncButtonClicked(); },
                     [this] { TakeUndoSnapshot(); }});
    memories = std::make_unique<TraceMemories>(
        chart, controls, TraceMemoryHooks{[this] { OnParamGroupChanged(); }, [this] { TakeUndoSnapshot(); }});
    // Needs `display`, through which it sets the start, stop and sweep limits.
    BuildKind(setup);
    // The right holder works on series 1 with 5 and 4, the left on series 0 with 3 and 2, so the
    // chart must already have at least six series here.
    rightHolder = std::make_unique<MinMaxHolder>(chart.Series(1), chart.Series(5), chart.Series(4));
    leftHolder = std::make_unique<MinMaxHolder>(chart.Series(0), chart.Series(3), chart.Series(2));
    commands = std::make_unique<WindowCommands>(*this, *view, status, setup.hotProfiles);
    // Binding comes last so that an event from the view finds the display, the memories, both
    // holders and the commands in place.
    view->Bind(*this);
}

// Sets up what depends on the window kind and the instrument and does not change afterwards:
// visible groups, frequency limits, marker range and units.
void ChartWindow::BuildKind(const ChartWindowSetup& setup)
{
    const bool generatorSync = info.generatorSync != 0;
    for (const char* name : {"chb_sync_in_internal_synchrogenerator",
                             "chb_sync_in_drop_previous_synchroimpulse",
                             "rbt_sync_out_internal_synchrogenerator"})
        controls.SetEnabled(name, generatorSync);
    // The group is hidden as well as its controls disabled when the instrument has no generator
    // synchronisation.
    controls.SetVisible("gb_internal_synchrogenerator", generatorSync);
    view->SetCaption(InstrumentTitle(kind == DynMeas ? "Измерение динамических характеристик" : "Модуль КП и КО",
                                     address, setup.modelName));
    if (info.upperFrequency > 0) { // an instrument that was not identified keeps the defaults
        ApplyModelRange();
        display->SetStartStop(LowestFrequencyMHz, info.upperFrequency);
        chart.SetAxisRange(Axis::Bottom, LowestFrequencyMHz, info.upperFrequency);
    }
    const bool dynamic = kind == DynMeas;
    for (const char* name : {"gb_dyn_meas_params", "gb_dm_clb_swp_prms", "chb_sbtr_clb"})
        controls.SetVisible(name, dynamic);
    for (const char* name : {"gb_interframe_processing", "gbFreqParams", "gb_calib_freq_band", "grb_att_clb"})
        controls.SetVisible(name, !dynamic);
    // Hidden in both window kinds.
    controls.SetVisible("gb_delay", false);
    // The markers range over the sweep: power in dBm, or frequency in MHz.
    if (dynamic)
        chart.EnableMarkers(-30, 15);
    else
        chart.EnableMarkers(10, info.upperFrequency > 0 ? static_cast<int>(info.upperFrequency) : 4000);
    const std::filesystem::path presets = platform::DataDir() / "RelationPreset.xml";
    // An unreadable preset file only brings up a warning; the window still opens.
    if (chart.SetLinkMarkPresetFileName(presets.string()) != 0)
        components::ShowMessage("Невозможно открыть файл предустановок связных маркеров «" + presets.string() +
                                    "»: " + platform::UnreadableFileText(presets),
                                "Ошибка", components::Buttons::Ok, components::Icon::Warning);
    // The dynamic window measures in dBm alone, so each unit list is cut to that one entry,
    // selected and locked.
    if (dynamic)
        for (const char* name : {"cmbLeftUnits", "cmbRightUnits"}) {
            IComboBox& units = controls.Combo(name);
            units.SetItems({"дБм"});
            units.SetCurrentIndex(0);
            units.SetEnabled(false);
        }
}

// The span points at a constant array, so it stays valid for the whole run of the program.
std::span<const char* const> ModelRangeFields() { return FrequencyFieldNames; }

// Returns nothing for a field outside the frequency list, such as "edtPointsNumber"; callers take
// that to mean that the model sets no limit on it.
std::optional<ValueRange> ChartWindow::ModelRange(const std::string& name) const
{
    if (std::find(std::begin(FrequencyFieldNames), std::end(FrequencyFieldNames), name) ==
        std::end(FrequencyFieldNames))
        return std::nullopt;
    return ModelFrequencyRange(info, name == SpanField);
}

// A field without a model range keeps the limits it has. The range of "edtMinFreq" also serves as
// the display's sweep limits, since it is a position range and not the span's.
void ChartWindow::ApplyModelRange()
{
    for (const char* name : FrequencyFieldNames)
        if (const std::optional<ValueRange> range = ModelRange(name))
            controls.SetRange(name, range->min, range->max);
    if (const std::optional<ValueRange> sweep = ModelRange("edtMinFreq"))
        display->SetSweepLimits(*sweep);
}

// Relies on the naming rule that a field's label is called "lb_" plus the field's name, for
// example "lb_edtMinFreq". A field without a model range gives no message.
void ChartWindow::OnRangeRefused(const std::string& name)
{
    const std::optional<ValueRange> range = ModelRange(name);
    if (!range)
        return;
    components::ShowError(ModelRangeRefusal(controls.Text("lb_" + name), *range, modelName, info));
}

// Goes through the groups of this window's kind and keeps those for which the reader returns
// frequencies. The two callbacks give it the label and the present value of each field, so it
// needs no access to the controls. Nothing is written here; FitProfileFrequencies does that.
std::vector<ProfileFrequencies> ChartWindow::ReadProfileFrequencies(xmlNode* item) const
{
    std::vector<ProfileFrequencies> read;
    for (const FrequencyGroup& group : kind == DynMeas ? DynamicFrequencies : SweepFrequencies)
        if (auto frequencies = windows::ReadProfileFrequencies(
                item, controls.Text(group.group), {group.fields.begin(), group.fields.end()},
                [this](const std::string& field) { return controls.Text("lb_" + field); },
                [this](const std::string& field) { return controls.Value(field); }))
            read.push_back(std::move(*frequencies));
    return read;
}

// `fitted.taken` runs parallel to `read`: entry i of a group's values belongs to field i of the
// same group. A group with nothing taken leaves its edits as they were. The text returned is for
// the caller to show; it is empty when there is no model range to fit to.
std::string ChartWindow::FitProfileFrequencies(const std::vector<ProfileFrequencies>& read)
{
    const std::optional<ValueRange> model = ModelRange("edtMinFreq");
    if (!model)
        return {};
    const FittedFrequencies fitted = windows::FitProfileFrequencies(read, *model, modelName, info);
    for (std::size_t group = 0; group < read.size(); ++group)
        if (const auto& taken = fitted.taken[group])
            for (std::size_t i = 0; i < taken->size(); ++i)
                controls.SetValue(read[group].fields[i], (*taken)[i]);
    return fitted.message;
}

ChartWindow::~ChartWindow()
{
    // Must run while `commands` still exists, because FormDestroy calls into it. The commands and
    // the holders are then released before the view, whose window and chart series they were built
    // on.
    FormDestroy();
    commands.reset();
    leftHolder.reset();
    rightHolder.reset();
}

void ChartWindow::FormDestroy()
{
    commands->FormDestroy();
    // Only a window that counted itself at its first draw uncounts itself.
    if (!counted || !settings)
        return;
    // The window is taken off the count first, and the result of that is what the save works with.
    SaveBeforeExitSettings(settings->RemoveWindowOfKind(kind));
}

// --- Parameter exchange ---------------------------------------------------------------------------

bool ChartWindow::FillFilterParams(const std::string& filterName, ParamsList& params)
{
    return exchange.FillFilterParams(filterName, params);
}

bool ChartWindow::ShowFilterParams(const std::string& filterName, ParamsList& params)
{
    return exchange.ShowFilterParams(filterName, params);
}

// The exchange calls this through its display hooks.
void ChartWindow::RestartHolders()
{
    ResetHolding(0);
    ResetHolding(1);
}

// Needs a non-null `manager`, which the callers check. The filter's name travels as a heap string
// that is not freed here, and the window is passed as its IDeviceParamsControl base, the interface
// the receiver is meant to see.
void ChartWindow::SendChangeParameters(const std::string& filterName)
{
    manager->ProcessEvent(NewGraphEvent(static_cast<IDeviceParamsControl*>(this), graph_event::TypeControl,
                                        graph_event::KindNotification, "ChangeParameters",
                                        new std::string(filterName)));
}

// The common path for a changed control. The smoothing filter is told whether or not the sweep
// values are valid; the device filter only when the validator returns 0, so it is never asked to
// take a control that could not be read. The undo snapshot is taken in both cases, and also when
// there is no manager yet.
void ChartWindow::NotifyParamsChanged()
{
    if (!PowerCalibrationMeetsSweep())
        return; // unticking it announced the change
    if (manager)
        SendChangeParameters("SmoothingFilter");
    const int valid = kind == DynMeas ? exchange.ValidatePowerSweepParams() : exchange.ValidateSweepParams();
    if (valid == 0 && manager)
        SendChangeParameters(DeviceFilterName());
    TakeUndoSnapshot();
}

// The display takes over the centre and span first, because the validators called by
// NotifyParamsChanged read the controls afterwards.
void ChartWindow::OnCentreSpanValidated()
{
    display->OnCentreSpanCommitted();
    NotifyParamsChanged();
}

// Tells the device filter at once, ahead of the smoothing filter that NotifyParamsChanged begins
// with. If the power calibration had to be unticked, nothing more is sent from here.
void ChartWindow::OnSyncButtonClicked()
{
    if (!PowerCalibrationMeetsSweep())
        return;
    const int valid = kind == DynMeas ? exchange.ValidatePowerSweepParams() : exchange.ValidateSweepParams();
    if (valid == 0 && manager)
        SendChangeParameters(DeviceFilterName());
    NotifyParamsChanged();
}

// Makes the visible part of the frequency axis the new sweep, so zooming to 100 … 200 MHz also
// measures 100 … 200 MHz. In the dynamic window only the announcement is made.
void ChartWindow::SweepFollowsView()
{
    // The dynamic window's bottom axis is in dBm: the frequency edits stay as they are.
    if (kind == SwrAndGfc)
        display->SetStartStop(chart.AxisMin(Axis::Bottom), chart.AxisMax(Axis::Bottom));
    OnSyncButtonClicked();
}

void ChartWindow::OnChartZoom()
{
    SweepFollowsView();
    display->UpdateMinMaxBounds();
}

// The limits follow every mouse release, but the sweep follows only a right-button release during
// a measurement.
void ChartWindow::OnChartMouseUp(bool rightButton)
{
    display->UpdateMinMaxBounds();
    if (runState == GuiRunState::Running && rightButton)
        SweepFollowsView();
}

// Side 0 is the left holder; any other value means the right one.
void ChartWindow::ResetHolding(int side)
{
    MinMaxHolder& holder = side == 0 ? *leftHolder : *rightHolder;
    holder.ResetMax();
    holder.ResetMin();
}

void ChartWindow::OnChannelChanged(int side) { display->OnChannelChanged(side, true); }

// --- First draw, activation -----------------------------------------------------------------------

void ChartWindow::ChartAfterDraw()
{
    // The holders are brought up to date at every draw; what follows them runs once in the
    // window's life.
    leftHolder->Update();
    rightHolder->Update();
    if (!firstDraw)
        return;
    // Cleared before the settings are loaded, so a draw that the loading sets off cannot start
    // this part again.
    firstDraw = false;
    if (!settings) {
        TakeUndoSnapshot();
        return;
    }
    settings->AddWindowOfKind(kind);
    // Tells FormDestroy that there is a count to take back; a window closed before its first draw
    // leaves the counts alone.
    counted = true;
    LoadBeforeExitSettings();
}

// Repeated notices of the same state are dropped, so activation and deactivation strictly
// alternate.
void ChartWindow::OnActiveChildChanged(bool thisWindow)
{
    if (thisWindow == activeChild)
        return;
    activeChild = thisWindow;
    thisWindow ? OnActivated() : OnDeactivated();
}

void ChartWindow::OnActivated()
{
    commands->FollowParamsDialog(false);
    if (syncWaitForm && syncWaitForm->IsVisible())
        syncWaitForm->Show();
    // Every activation returns to the first page; the form must have at least one.
    controls.ShowPage(controls.PageCaptions().front());
}

void ChartWindow::OnDeactivated()
{
    if (status)
        status->ClearStatusInfo();
}

// The status display is shared between windows, so only the active one writes to it, and
// OnDeactivated clears it for the next.
void ChartWindow::ShowExtInfo(double temperature1, double temperature2, bool rfButton)
{
    if (status && view->IsActiveChild())
        status->SetStatusInfo(temperature1, temperature2, rfButton);
}

// --- Run states -----------------------------------------------------------------------------------

void ChartWindow::SetStateStopped()
{
    ApplyState(GuiRunState::Stopped);
    if (status)
        status->ClearStatusInfo();
}

void ChartWindow::SetStartHandler(Handler handler)
{
    // The copy for the menu item must be taken before the handler is moved into the button's
    // binding; OnStartMenu calls this copy.
    startHandler = handler;
    view->BindClick("tbtStart", std::move(handler));
}

void ChartWindow::SetStopHandler(Handler handler)
{
    stopHandler = handler;
    view->BindClick("tbtStop", std::move(handler));
}

// One menu item serves as both start and stop, and the toolbar buttons tell which applies. The
// item is disabled first so that a second click cannot repeat the command before the state
// changes; ApplyToolbarStep enables it again.
void ChartWindow::OnStartMenu()
{
    controls.SetEnabled("mnuStart", false);
    if (controls.Enabled("tbtStart")) {
        if (startHandler)
            startHandler();
    } else if (controls.Enabled("tbtStop") && stopHandler) {
        stopHandler();
    }
}

void ChartWindow::OnSynthFrequencyClicked()
{
    // The fixed frequency can be typed only while the synthesiser's own frequency is not used.
    controls.SetEnabled("edt_fixed_frequency", !controls.Checked("chb_use_synth_frequency"));
    NotifyParamsChanged();
}

// Stops when the band check has unticked the box, since the unticking announces the change by
// itself. With the calibration ticked, the power level edit is locked.
void ChartWindow::OnPowerCalibrationClicked()
{
    if (!PowerCalibrationMeetsSweep())
        return;
    controls.SetEnabled("edtPowerLev", !controls.Checked(PowerCalibrationCheck));
    OnParamGroupChanged();
}

void ChartWindow::SetCalibStartHandler(Handler handler)
{
    view->BindClick("btSatrtCalib", std::move(handler));
}

// `runState` is changed last because the control step needs both the old and the new state; code
// reached during the steps still sees the old one.
void ChartWindow::ApplyState(GuiRunState state)
{
    ApplyControlStep(state, runState);
    ApplyToolbarStep(state);
    runState = state;
}

// Works in layers, each correcting the one before: whole pages, then the controls of the
// calibration's page, then single buttons from the table, and last the save rule. Changing this
// order would let a broad step overwrite a narrower one.
void ChartWindow::ApplyControlStep(GuiRunState state, GuiRunState old)
{
    using S = GuiRunState;
    GetProgressBar().SetPosition(0);
    std::string page, group;
    // `page` is the page of the calibration that is starting or has just ended, and `group` the
    // box on it that stays usable while it runs. Both stay empty for a plain measurement.
    if (state == S::Stopped && old == S::PowerCalibrating)
        page = "Опция 40";
    else if (state == S::Stopped && old == S::Calibrating)
        page = "Калибровка";
    else if (state == S::Calibrating)
        page = "Калибровка", group = "gbCalibParams";
    else if (state == S::PowerCalibrating)
        page = "Опция 40", group = "gb_power_calib";
    // When a frequency calibration ends, the side that was calibrated is ticked to be accounted
    // for, but only if its box is enabled, which ShowCalibState allows only for a matching
    // calibration.
    if (state == S::Stopped && old == S::Calibrating)
        for (const SideControls& side : Sides)
            if (controls.Enabled(side.account) && controls.Checked(side.calibButton))
                controls.SetChecked(side.account, true);
    // The locked state leaves pages and buttons as they are; only the progress bar and the toolbar
    // change.
    if (state == S::CalibLocked)
        return;

    const bool measuring = state == S::Stopped || state == S::Running;
    // Stopped and running enable every page; during a calibration only its own page stays enabled,
    // so calibrating leaves just "Калибровка".
    for (const std::string& caption : controls.PageCaptions())
        controls.SetPageEnabled(caption, caption == page || measuring);
    // During a calibration everything on its page except `group` is disabled; on the return to
    // stopped everything is enabled again, and the table below then sets the buttons that need
    // more care.
    if (!page.empty())
        for (const std::string& name : controls.PageControls(page))
            controls.SetEnabled(name, name == group || state == S::Stopped);

    struct Row {
        const char* name;
        bool on[4]; // stopped, running, frequency calibration, power calibration
    };
    static const Row rows[] = {
        {"btSatrtCalib", {true, false, false, false}},
        {"btStopCalib", {false, false, true, false}},
        {"btSaveCalib", {true, false, false, false}},
        {"btLoadCalib", {true, false, false, false}},
        {"but_load_att_clb", {true, false, true, true}},
        {"bt_start_power_calibration", {true, false, true, false}},
    };
    // The locked state has already returned, so the last column can only mean power calibration.
    // Running picks column 1, where all six buttons are off.
    const int column = state == S::Stopped ? 0 : state == S::Running ? 1 : state == S::Calibrating ? 2 : 3;
    for (const Row& row : rows)
        controls.SetEnabled(row.name, row.on[column]);
    // The table has just enabled "btSaveCalib" without asking whether there is anything to save,
    // so the rule has to come after it.
    if (state == S::Stopped)
        ApplySaveCalibRule();
}

// Outside stopped and running both buttons and the menu item are off, so a calibration cannot be
// interrupted by a measurement from here.
void ChartWindow::ApplyToolbarStep(GuiRunState state)
{
    const bool stopped = state == GuiRunState::Stopped;
    const bool running = state == GuiRunState::Running;
    controls.SetEnabled("tbtStart", stopped);
    controls.SetEnabled("tbtStop", running);
    controls.SetText("mnuStart", running ? "Стоп" : "Старт");
    controls.SetEnabled("mnuStart", stopped || running);
    controls.SetEnabled("mi_load_detector_calib_data", stopped);
}

// A calibration can be saved only from a side that holds one.
void ChartWindow::ApplySaveCalibRule()
{
    // Used as an index into two-element arrays, so it must be 0 or 1. The two window kinds keep
    // their loaded state in different places.
    const int side = GetCalibChannel();
    controls.SetEnabled("btSaveCalib", kind == DynMeas ? dynamicCalibLoaded[side] : calibState.valid[side]);
}

void ChartWindow::OnCalibChannelClicked()
{
    // While measuring the calibration data are the worker's: nothing can be saved then.
    if (runState == GuiRunState::Stopped)
        ApplySaveCalibRule();
}

void ChartWindow::OnCalibPageShown()
{
    // Until a calibration has been started, opening the page copies the measurement's settings
    // into it; after that the page keeps its own values.
    if (calibStartPressed)
        return;
    // Each pair is source, then destination: the text of "edtMinFreq" goes to
    // "edt_min_calib_freq". Three pairs per window kind, which the loop below counts on.
    const char* const (*copies)[2];
    static const char* const sweep[3][2] = {
        {"edtMinFreq", "edt_min_calib_freq"}, {"edtMaxFreq", "edt_max_calib_freq"}, {"edtPointsNumber", "edt_calib_points_num"}};
    static const char* const power[3][2] = {
        {"edt_min_power", "mse_dm_clb_stt_pwr"}, {"edt_max_power", "mse_dm_clb_stp_pwr"}, {"edt_power_step", "mse_dm_clb_pwr_stp"}};
    copies = kind == DynMeas ? power : sweep;
    for (int i = 0; i < 3; ++i)
        controls.SetText(copies[i][1], controls.Text(copies[i][0]));
}

// --- Calibration display --------------------------------------------------------------------------

void ChartWindow::SetCalibStateInfo(int side, bool valid, int mode, int input, const std::string& text,
                                    double level, double start, double stop, int points)
{
    calibState.valid[side] = valid;
    // An invalid state leaves the old details in place; they are not shown, because ShowCalibState
    // looks at `valid` first.
    if (valid) {
        calibState.mode[side] = static_cast<std::uint8_t>(mode);
        calibState.channel[side] = static_cast<std::uint8_t>(input);
        calibState.file[side] = text;
        calibState.level[side] = level;
        calibState.start[side] = start;
        calibState.stop[side] = stop;
        calibState.points[side] = points;
    }
    ShowCalibState(side);
    if (runState == GuiRunState::Stopped)
        ApplySaveCalibRule();
}

void ChartWindow::ShowCalibState(int side)
{
    const SideControls& c = Sides[side];
    // A dynamic calibration taken over on this side keeps its own display.
    if (dynamicCalibLoaded[side])
        return;
    const ChannelAndModeIndicator& indicator = side == 0 ? *leftIndicator : *rightIndicator;
    std::uint8_t input = 0, mode = 0;
    // The order matters: `input` and `mode` are compared only after both combo boxes have been
    // read successfully. An unreadable box therefore counts as no match.
    const bool matches = calibState.valid[side] && indicator.GetInput(input) && indicator.GetMode(mode) &&
                         CalibConditionsMatch(calibState.mode[side], calibState.channel[side], 0, mode, input, 0);
    // A calibration taken for another mode or input cannot be accounted for until the side's
    // combos match it again.
    controls.SetEnabled(c.account, matches);
    if (!matches) {
        controls.SetText(c.fileLabel, "Некалиброванный");
        controls.SetText(c.modeLabel, "");
        return;
    }
    controls.SetText(c.fileLabel, calibState.file[side] + "; " +
                                      platform::FloatToStrF(calibState.level[side], platform::TFloatFormat::ffGeneral,
                                                            15, 0, DecimalSeparator) +
                                      " дБм");
    controls.SetText(c.modeLabel, CalibModeName(calibState.mode[side]));
    // With a precision of 3, a calibration from 10 to 4000 MHz with 201 points reads "10,000МГц -
    // 4000,000МГц;201-точек".
    controls.SetText(c.rangeLabel, Fixed(calibState.start[side], frequencyPrecision) + "МГц - " +
                                       Fixed(calibState.stop[side], frequencyPrecision) + "МГц;" +
                                       std::to_string(calibState.points[side]) + "-точек");
}

void ChartWindow::SetChannelModeAndInput(int side, int mode, int input, double)
{
    ChannelAndModeIndicator& indicator = side == 0 ? *leftIndicator : *rightIndicator;
    indicator.SetInput(input);
    indicator.SetMode(mode);
}

std::optional<ValueRange> ChartWindow::TakesBand(const BandWords& words, double start, double stop) const
{
    return TellBand(words, start, stop, CalibrationBandWithin(start, stop, info));
}

// Warns when `within` is empty or differs from the band asked for, and passes it on unchanged. The
// comparison is exact, so any shift of either end counts as a cut. The caller tells a narrowed
// band from a refused one by whether there is a value.
std::optional<ValueRange> ChartWindow::TellBand(const BandWords& words, double start, double stop,
                                                const std::optional<ValueRange>& within) const
{
    if (!within || within->min != start || within->max != stop)
        components::ShowMessage(BandBeyondModelText(words, start, stop, within, modelName, info), "Предупреждение",
                                components::Buttons::Ok, components::Icon::Warning);
    return within;
}

// A band that was only narrowed is still accepted, after the warning; false means that nothing of
// it is left.
bool ChartWindow::TakesCalibration(double start, double stop) const
{
    return TakesBand({"калибровки", "калибровка", "учитывается в полосе", "не загружена"}, start, stop).has_value();
}

bool ChartWindow::TakesPowerCalibration(double start, double stop) const
{
    return TakesBand({"калибровки по мощности", "калибровка по мощности", "учитывается в полосе", "не загружена"},
                     start, stop)
        .has_value();
}

bool ChartWindow::PowerCalibrationReachable() const
{
    const double start = controls.Value("edtMinFreq");
    const double stop = controls.Value("edtMaxFreq");
    // The larger of the two edits is tested, so the limit also holds when start is typed above
    // stop. The comparison is in hertz, the message in megahertz.
    if (K5THardWare::ToHz(std::max(start, stop)) <= PowerCalibrationTopHz)
        return true;
    components::ShowError("Калибровка по мощности выполняется на частотах не выше " +
                          Fixed(PowerCalibrationTopHz / 1e6, 3) + " МГц, а задано " +
                          FrequenciesText({start, stop}) + ".");
    return false;
}

bool ChartWindow::PowerCalibrationMeetsSweep()
{
    return PowerCalibrationMeets("edtMinFreq", "edtMaxFreq", "качания");
}

// Called for a start: it refuses when the calibration lies outside the sweep, and otherwise only
// informs about a narrowing. A sweep of 10 … 4000 MHz with a calibration of 100 … 3000 MHz starts,
// but is reported as narrowed to 100 … 3000.
bool ChartWindow::PowerCalibrationStartsSweep()
{
    if (!PowerCalibrationMeetsSweep())
        return false;
    const ValueRange typed{controls.Value("edtMinFreq"), controls.Value("edtMaxFreq")};
    const ValueRange taken = exchange.SweepTaken(typed);
    if (kind != SwrAndGfc || (taken.min == typed.min && taken.max == typed.max))
        return true;
    // `powerCalib` and its conditions cannot be null here: SweepTaken changes the range only for a
    // calibration that is loaded, ticked and enabled.
    const power_calibration_conditions& band = *powerCalib->get_conditions();
    components::ShowMessage("Калибровка по мощности " + FrequenciesText({band.start, band.stop}) +
                                " покрывает лишь часть диапазона качания " + FrequenciesText({typed.min, typed.max}) +
                                " — качание сужено до " + FrequenciesText({taken.min, taken.max}) + ".",
                            "Предупреждение", components::Buttons::Ok, components::Icon::Warning);
    return true;
}

bool ChartWindow::PowerCalibrationMeetsCalibration()
{
    return PowerCalibrationMeets("edt_min_calib_freq", "edt_max_calib_freq", "калибровки");
}

// True means there is no conflict, which includes having nothing to check: no data, the dynamic
// window, or a box that is unticked or disabled. False means the user has been told and the box is
// now unticked, so callers stop there.
bool ChartWindow::PowerCalibrationMeets(const std::string& startField, const std::string& stopField,
                                        const std::string& bandName)
{
    const power_calibration_conditions* band = powerCalib ? powerCalib->get_conditions() : nullptr;
    if (kind != SwrAndGfc || !band || !controls.Checked(PowerCalibrationCheck) ||
        !controls.Enabled(PowerCalibrationCheck))
        return true;
    const double start = controls.Value(startField);
    const double stop = controls.Value(stopField);
    // The bands must share more than one point. A sweep of 10 … 100 with a calibration of 100 …
    // 200 gives 100 < 100 and fails; a sweep of 10 … 150 gives 100 < 150 and passes.
    if (std::max(start, band->start) < std::min(stop, band->stop))
        return true;
    components::ShowMessage("Калибровка по мощности " + FrequenciesText({band->start, band->stop}) +
                                " лежит вне диапазона " + bandName + " " + FrequenciesText({start, stop}) +
                                " — не учитывается.",
                            "Предупреждение", components::Buttons::Ok, components::Icon::Warning);
    // Handlers set off by this may check the band again, but they find the box unticked and pass.
    controls.SetChecked(PowerCalibrationCheck, false);
    return false;
}

// Shows a dynamic calibration in the caption of the side's account box instead of the separate
// labels, which are hidden.
void ChartWindow::ShowCalibLoaded(const dyn_meas_calib_conditions& conditions, const std::string& text)
{
    const int side = GetCalibChannel();
    const SideControls& c = Sides[side];
    controls.SetEnabled(c.account, true);
    controls.SetVisible(c.fileLabel, false);
    controls.SetVisible(c.modeLabel, false);
    // From now on ShowCalibState leaves this side alone, and the save rule at the end of this
    // method finds something to save.
    dynamicCalibLoaded[side] = true;
    std::string caption = text + "Ч. " + Fixed(conditions.frequency, frequencyPrecision);
    if (conditions.use_fixed_frequency)
        caption += " Ч.К " + Fixed(conditions.fixed_frequency, frequencyPrecision);
    caption += " У. " + std::to_string(conditions.averaging);
    if (conditions.adaptive_averaging)
        caption += " А.";
    caption += " Н. " + Fixed(conditions.min_power, 3) + " К. " + Fixed(conditions.max_power, 3) +
               " Ш. " + Fixed(conditions.power_step, 3);
    // With a precision of 3, a calibration at 1000 MHz might read "Ч. 1000,000 У. 16 А. Н. -30,000
    // К. 10,000 Ш. 1,000" after `text`; the "Ч.К" and "А." parts appear only when those options
    // are on.
    controls.SetText(c.account, caption);
    if (runState == GuiRunState::Stopped)
        ApplySaveCalibRule();
}

void ChartWindow::ShowPowerCalibConditions(const calib_data_container* data)
{
    // Data without conditions are ignored, and the calibration shown before stays in use.
    if (!data || !data->get_conditions())
        return;
    // Only the pointer is kept, and the band checks and the exchange read through it later, so the
    // data must live on while the window uses them. It is set before the box is enabled, so that a
    // tick finds the band.
    powerCalib = data;
    const power_calibration_conditions& c = *data->get_conditions();
    controls.SetEnabled(PowerCalibrationCheck, true);
    controls.SetText(PowerCalibrationCheck,
                     Fixed(c.start, 0) + " - " + Fixed(c.stop, 0) + "МГц; " + Fixed(c.power, 1) + "дБм");
}

} // namespace windows

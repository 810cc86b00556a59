/*
 * Runs the logic of a generator and power meter window between an abstract view and a worker
 * thread. Edits pass through handlers that recompute the coupled frequency fields, hold the step
 * to its bounds, take an undo snapshot and, while the generator runs, repost the request.
 * ReadControls turns the view into a request, and ShowAccepted and ShowReadings bring the answers
 * back. Three flags keep this in order: one ignores edits the code makes itself, one suspends
 * snapshots during loading, and one marks a stop that was asked for. SaveOnExit must end the
 * thread before the window's state goes away.
 */
#include "windows/PowMesAndGenLogic.h"

#include "components/core/MessageService.h"
#include "documents/profile.h"
#include "link/GraphEvent.h"
#include "link/K5THardWare.h"
#include "platform/float_format.h"
#include "platform/paths.h"
#include "windows/FreqSetFile.h"

#include <algorithm>
#include <array>
#include <cmath>
#include <stdexcept>

namespace {

const char* const PresetsFile = "FreqSet.dat";
const char* const BeforeExitFile = "gen_and_pm_before_exit_settings.xml";
const std::string BeforeExitLoadPrefix =
    "Во время загрузки сохраненных при выходе настроек возникла следующая ошибка: ";
// The save's prefix keeps the spaces it has always had.
const std::string BeforeExitSavePrefix = "Во время загрузки сохраненных при выходе настроек"
                                         "                      возникла следующая ошибка: ";
const std::string ProfileSavePrefix = "Во время сохранения профиля возникла следующая ошибка: ";
const std::string ProfileLoadPrefix = "Во время загрузки профиля возникла следующая ошибка: ";

// The generator mode each mode node starts, by the node's state index.
constexpr std::array<int, 4> ModeOfNode{PowerMeterFixedFrequency, PowerMeterFixedFrequency,
                                        PowerMeterFrequencySweep, PowerMeterPowerSweep};

// The control sets the mode switches.
const std::vector<const char*> AmSet{"LabelAMPowerLevel1", "LabelAMPowerLevel2", "EditAMPowerLevel1",
                                     "EditAMPowerLevel2", "EditAMInterval1", "EditAMInterval2",
                                     "GroupBoxAM"};
const std::vector<const char*> PresetSet{"BitBtnAdd", "BitBtnRemove", "BitBtnApply", "ListViewPreset"};
const std::vector<const char*> FrequencySweepSet{"edt_stop_freq", "edt_cnt_freq", "edt_delta_freq",
                                                 "edt_points_number", "edt_step_freq"};
const std::vector<const char*> PowerSweepSet{"edt_stop_power_level", "edt_step_power_level"};

// What cannot change while the generator runs.
const std::vector<const char*> RunFixedControls{
    "ActionStart", "TreeViewMode", "ComboBoxSyncIn", "chb_sync_in_inversion", "GroupBoxSyncIn",
    "ComboBoxSyncOut", "chb_sync_out_inversion", "edt_sync_out_duration", "Label9",
    "GroupBoxSyncOut", "Label11", "edt_dwell_time", "GroupBoxDelay"};

// The frequency edits held to the model's range; the span's range is the range's width.
constexpr const char* FrequencyFields[] = {"edt_start_freq", "edt_stop_freq", "edt_cnt_freq", "edt_delta_freq"};
constexpr std::string_view SpanField = "edt_delta_freq";

constexpr const char* StepField = "edt_step_freq";
// In MHz, like the edits. StepRange lowers it when the instrument's plan cannot hold so large a
// step.
constexpr double LargestStep = 20000;
// Values nearer than this are one value of the edits (a Hz is 1e-6 MHz).
constexpr double SameValue = 1e-7;

// Both arrays are indexed in step with the three-element arrays of ReadUnitChoices and
// ShowReadings, so a change of order must be made in both.
const std::array<const char*, 3> UnitLists{"ListBoxA", "ListBoxB", "ListBoxR"};
const std::array<const char*, 3> Readings{"EditA", "EditB", "EditR"};

} // namespace

PowMesAndGenLogic::PowMesAndGenLogic(IPowMesAndGenView& view, IPowMesAndGenHost& host,
                                     const PowMesAndGenInstrument& instrument,
                                     platform::IGuiInvoker& invoker, char decimalSeparator)
    : view(view), host(host), instrument(instrument), invoker(invoker), separator(decimalSeparator)
{
    thread = std::make_unique<TPowerMeterThread>(*this, instrument.hardware, instrument.a,
                                                 instrument.b, instrument.r, invoker);
    thread->SetManager(this);
}

PowMesAndGenLogic::~PowMesAndGenLogic()
{
    // Covers a window destroyed without an earlier SaveOnExit. If that has already run, its closed
    // flag makes this call do nothing.
    SaveOnExit();
}

void PowMesAndGenLogic::Open()
{
    if (!instrument.info.amplitudeModulation)
        view.RemoveMode(1);
    UpdateModeControls();
    for (const char* list : UnitLists)
        view.SetItemIndex(list, 0);
    // An instrument that is not identified yields no range here, and its edits keep the limits the
    // view gave them.
    for (const char* field : FrequencyFields)
        if (const auto range = ModelRange(field))
            view.SetRange(field, range->min, range->max);
    view.SetValue("edt_stop_freq", instrument.info.upperFrequency);
    // Centre, span and point count are derived from the new stop frequency first. HoldStepToRange
    // then sets the step's bounds, which depend on that same range, and derives the three again.
    OnRangeEdited();
    HoldStepToRange();
    LoadPresets();
    host.AddWindowOfKind(WindowKind);
    if (host.GetSaveSettingsOnExit()) {
        // Loading changes many controls, and their handlers would each take a snapshot. With
        // snapshots paused, the one taken at the end of this method becomes the first undo state,
        // including any restored settings.
        const SnapshotsPaused paused(loading);
        LoadProfileFile(platform::DataPath(BeforeExitFile), BeforeExitLoadPrefix);
    }
    TakeUndoSnapshot();
}

std::string PowMesAndGenLogic::Title(const std::string& address) const
{
    return windows::InstrumentTitle("Синтезатор частот и индикатор мощности", address,
                                    ModelName(instrument.info.model));
}

std::span<const char* const> PowMesAndGenLogic::ModelRangeFields()
{
    return FrequencyFields;
}

std::optional<windows::ValueRange> PowMesAndGenLogic::ModelRange(std::string_view edit) const
{
    // Edits that hold no frequency limited by the model, such as the step, have no range here. The
    // step's bounds come from StepRange.
    if (std::find(std::begin(FrequencyFields), std::end(FrequencyFields), edit) == std::end(FrequencyFields))
        return std::nullopt;
    return windows::ModelFrequencyRange(instrument.info, edit == SpanField);
}

void PowMesAndGenLogic::OnRangeRefused(std::string_view edit)
{
    if (const auto range = ModelRange(edit))
        components::ShowError(windows::ModelRangeRefusal(view.Caption(edit), *range,
                                                         ModelName(instrument.info.model), instrument.info));
}

windows::ValueRange PowMesAndGenLogic::StepRange()
{
    // The instrument's plan holds its step in whole Hz in a field of its model's size.
    const double largestSent =
        static_cast<double>(K5THardWare::LargestPlanValue(instrument.info.model)) / 1e6;
    // The lower bound moves with the start and stop edits, so a result must not be kept across a
    // change of either. The upper bound is the smaller of two limits: a largest plan value of
    // 4,000,000,000 Hz, for example, is 4000 MHz and would win over 20000.
    return {SmallestStep(view.Value("edt_start_freq"), view.Value("edt_stop_freq")),
            std::min(LargestStep, largestSent)};
}

std::string PowMesAndGenLogic::StepBoundText(double step)
{
    return windows::StepBoundReason(StepRange(), step,
                                    {view.Value("edt_start_freq"), view.Value("edt_stop_freq")},
                                    MostPoints, ModelName(instrument.info.model), LargestStep);
}

void PowMesAndGenLogic::OnStepRefused(double typed)
{
    components::ShowError(
        windows::BoundsRefusal(view.Caption(StepField), StepRange(), StepBoundText(typed)));
}

void PowMesAndGenLogic::HoldStepToRange()
{
    // Call this after a change of start or stop, since the step's bounds follow from them. Setting
    // the range can alter the step in the edit, so the point count is derived again afterwards
    // from the step the edit then holds.
    const windows::ValueRange steps = StepRange();
    view.SetRange(StepField, steps.min, steps.max);
    OnRangeEdited();
}

void PowMesAndGenLogic::OnModeChanged()
{
    UpdateModeControls();
    TakeUndoSnapshot();
}

void PowMesAndGenLogic::UpdateModeControls()
{
    // The handlers compare against fixed mode indexes: 1 is amplitude modulation, 2 the frequency
    // sweep and 3 the power sweep. The presets are available for index 0 and also when the view
    // reports some other index, such as a negative one.
    const int mode = view.SelectedMode();
    const bool am = mode == 1;
    view.SetVisible("GroupBoxPower", !am);
    view.SetVisible("GroupBoxAM", am);
    const auto enable = [&](const std::vector<const char*>& set, bool on) {
        for (const char* control : set)
            view.SetEnabled(control, on);
    };
    enable(AmSet, am);
    enable(PresetSet, !am && mode != 2 && mode != 3);
    enable(FrequencySweepSet, mode == 2);
    enable(PowerSweepSet, mode == 3);
}

FrequencyEdits PowMesAndGenLogic::ReadFrequencyEdits()
{
    return {view.Value("edt_start_freq"), view.Value("edt_stop_freq"), view.Value("edt_cnt_freq"),
            view.Value("edt_delta_freq"), view.Value("edt_step_freq"),
            view.Value("edt_points_number")};
}

void PowMesAndGenLogic::WriteFrequencyEdits(const std::optional<FrequencyEdits>& edits,
                                            std::initializer_list<const char*> outputs)
{
    // An empty result from a coupling function means there is nothing sensible to derive, so the
    // edits stay as they are.
    if (!edits)
        return;
    const std::pair<const char*, double> values[] = {
        {"edt_start_freq", edits->start}, {"edt_stop_freq", edits->stop},
        {"edt_cnt_freq", edits->centre},  {"edt_delta_freq", edits->span},
        {"edt_step_freq", edits->step},   {"edt_points_number", edits->points}};
    // Setting a value can raise the same edit handlers that led here. While the flag is set they
    // return at once, so the edits do not rewrite one another in a loop. Only the edits named in
    // outputs are written, which leaves the one being typed in untouched.
    updating = true;
    for (const char* output : outputs)
        for (const auto& [name, value] : values)
            if (std::string_view(name) == output)
                view.SetValue(name, value);
    updating = false;
}

void PowMesAndGenLogic::ApplyProfile(xmlNode* item, const std::function<void()>& loadControls)
{
    // This must come before loadControls, which overwrites the window's own start and stop. Those
    // are the fallback when the profile's range does not overlap the model's.
    const auto range = windows::ReadProfileFrequencies(
        item, view.GroupCaption("edt_start_freq"), {"edt_start_freq", "edt_stop_freq"},
        [this](const std::string& edit) { return view.Caption(edit); },
        [this](const std::string& edit) { return view.Value(edit); });
    const std::optional<double> step = windows::ProfileFrequency(item, "edt_step_freq");
    loadControls();
    // The edits rewrote one another as the profile set them, each held within its bounds: the
    // profile's start, stop and step decide, and the edits coupled to them follow.
    FrequencyEdits edits = ReadFrequencyEdits();
    const windows::FittedFrequencies fitted = FitToModel(range);
    if (range) {
        // An empty entry means the profile's range needed no fitting and is used as read. With a
        // model of 10…4000, a profile of 2000…6000 arrives here as 2000 and 4000.
        const std::vector<double>& taken = fitted.taken[0] ? *fitted.taken[0] : range->profile;
        edits.start = taken[0];
        edits.stop = taken[1];
    }
    // A profile that gives no step keeps the one the edit shows after loading.
    edits.step = step.value_or(edits.step);
    // The step's bounds are those of the range taken, or they would hold the step to the last one.
    WriteFrequencyEdits(edits, {"edt_start_freq", "edt_stop_freq"});
    // The first call fits the step's bounds to the new range, which may disturb the step already
    // in the edit. The profile's step is therefore written again under the new bounds, and the
    // second call derives the point count from it.
    HoldStepToRange();
    WriteFrequencyEdits(edits, {"edt_step_freq"});
    HoldStepToRange();
    std::string told = fitted.message;
    // The test uses the step as the profile gave it, because the edit has already been held to its
    // bounds and would not show a difference. The message names both values.
    if (step && !windows::Within(*step, StepRange())) {
        if (!told.empty())
            told += '\n';
        told += windows::ProfileStepText(view.GroupCaption(StepField), view.Caption(StepField), *step,
                                         view.Value(StepField), StepBoundText(*step));
    }
    if (!told.empty())
        components::ShowMessage(told, "Предупреждение", components::Buttons::Ok,
                                components::Icon::Warning);
}

windows::FittedFrequencies PowMesAndGenLogic::FitToModel(const std::optional<windows::ProfileFrequencies>& range) const
{
    const auto sweep = ModelRange("edt_start_freq");
    // The result still has one group, left empty, because ApplyProfile reads the first entry
    // without checking the size.
    if (!range || !sweep)
        return {{std::nullopt}, {}};
    return windows::FitProfileFrequencies({*range}, *sweep, ModelName(instrument.info.model), instrument.info);
}

void PowMesAndGenLogic::OnRangeEdited()
{
    // The edits may be changing under WriteFrequencyEdits, in which case the values are half
    // written and must not be coupled.
    if (!updating)
        WriteFrequencyEdits(CoupleToRange(ReadFrequencyEdits()),
                            {"edt_cnt_freq", "edt_delta_freq", "edt_points_number"});
}

void PowMesAndGenLogic::OnPointsEdited()
{
    if (!updating)
        WriteFrequencyEdits(CoupleToPoints(ReadFrequencyEdits()), {"edt_step_freq"});
}

void PowMesAndGenLogic::OnPointsValidated()
{
    // While the user types, only the step follows the point count. On leaving the edit the count
    // is computed back from range and step, so that it shows what the sweep will really have.
    WriteFrequencyEdits(CoupleToRange(ReadFrequencyEdits()), {"edt_points_number"});
    OnValidate();
}

void PowMesAndGenLogic::OnCentreEdited()
{
    // The point count is an output as well, because a new centre or span changes the range that
    // the unchanged step has to cover.
    if (!updating)
        WriteFrequencyEdits(CoupleToCentre(ReadFrequencyEdits()),
                            {"edt_start_freq", "edt_stop_freq", "edt_points_number"});
}

void PowMesAndGenLogic::OnCentreSpanValidated()
{
    FrequencyEdits edits = ReadFrequencyEdits();
    const auto sweep = ModelRange("edt_start_freq");
    if (sweep && edits.span > 0) {
        const double half = windows::HalfSpanWithin(edits.centre, edits.span, *sweep);
        // HalfSpanWithin returns exactly half the span when it fits, so the exact comparison
        // detects a cut. With limits of 10…4000, centre 3900 and span 400 give a half of 100: the
        // span becomes 200 and the range 3800…4000, with the centre kept.
        if (half != edits.span / 2) {
            edits.span = 2 * half;
            WriteFrequencyEdits(CoupleToCentre(edits),
                                {"edt_delta_freq", "edt_start_freq", "edt_stop_freq", "edt_points_number"});
        }
    }
    OnValidate();
}

void PowMesAndGenLogic::OnStart()
{
    // The controls are locked before the request goes out, which also sets the running flag that
    // lets later edits be reposted.
    SetRunControls(false);
    const int node = view.SelectedMode();
    // An index outside the table, such as -1 for no selection, requests the stopped mode instead
    // of reading beyond the array.
    thread->SetMode(node >= 0 && node < static_cast<int>(ModeOfNode.size()) ? ModeOfNode[node]
                                                                            : PowerMeterStopped);
}

// The window shows the generator stopped once the thread has switched the RF output off.
void PowMesAndGenLogic::OnStop()
{
    // Set before the request so that ProcessEvent recognises the thread's answer as the end of
    // this stop. A generator-stopped event without the flag leaves the controls locked.
    stopping = true;
    thread->SetMode(PowerMeterStopped);
}

void PowMesAndGenLogic::OnIndicator(bool checked)
{
    thread->SetIndicator(checked);
}

void PowMesAndGenLogic::SetRunControls(bool enabled)
{
    for (const char* control : RunFixedControls)
        view.SetEnabled(control, enabled);
    view.SetEnabled("ActionStop", !enabled);
    // The running flag mirrors the locked controls. The stop mark is cleared in both directions,
    // so a stop notice that arrives after a new start does not unlock the controls of the new run.
    running = !enabled;
    stopping = false;
}

void PowMesAndGenLogic::RepostIfRunning()
{
    // While stopped, edits need no request: OnStart sets the mode, and the values are read from
    // the view by ReadControls.
    if (running)
        thread->RepostCurrent();
}

void PowMesAndGenLogic::OnValidate()
{
    // The step is held first so that both the snapshot and the reposted request see values within
    // the bounds.
    HoldStepToRange();
    TakeUndoSnapshot();
    RepostIfRunning();
}

void PowMesAndGenLogic::OnIndicatorFrequencyClicked()
{
    view.SetEnabled("EditIndFreq", !view.Checked("CheckBoxIndFreq"));
    // The correction frequency concerns the indicator, so the request is repeated whenever the
    // indicator is on, whether or not the generator runs.
    if (view.Checked("ActionIndicator"))
        thread->RepostCurrent();
}

void PowMesAndGenLogic::OnUnitDoubleClicked(std::string_view list)
{
    // Gives all three channels the unit chosen in the list that was double-clicked.
    const int index = view.ItemIndex(list);
    for (const char* each : UnitLists)
        view.SetItemIndex(each, index);
}

void PowMesAndGenLogic::AddPreset(double frequency, double power)
{
    using platform::TFloatFormat;
    // Six decimals keep a frequency in MHz to the Hz, and power keeps one decimal. The rows hold
    // text only, and SavePresets and OnApplyPreset parse it with the same separator, so digits
    // dropped here are lost for good.
    view.AddPreset(platform::FloatToStrF(frequency, TFloatFormat::ffFixed, 15, 6, separator),
                   platform::FloatToStrF(power, TFloatFormat::ffFixed, 15, 1, separator));
}

void PowMesAndGenLogic::OnAddPreset()
{
    AddPreset(view.Value("edt_start_freq"), view.Value("edt_power_level"));
}

void PowMesAndGenLogic::OnRemovePreset()
{
    const int row = view.SelectedPreset();
    if (row < 0)
        return;
    view.RemovePreset(row);
    const int count = static_cast<int>(view.Presets().size());
    // The selection stays on the row that moved up into the gap, or goes to the new last row.
    // Removing row 2 of three leaves two rows and selects the lesser of 2 and 1, so 1.
    if (count > 0)
        view.SelectPreset(std::min(row, count - 1));
}

void PowMesAndGenLogic::OnApplyPreset()
{
    const int row = view.SelectedPreset();
    const auto rows = view.Presets();
    if (row < 0 || row >= static_cast<int>(rows.size()))
        return;
    // A presets file is shared by the windows of every model.
    const auto frequency = platform::StrToFloat(rows[row].first, separator);
    const auto range = ModelRange("edt_start_freq");
    // Refusing here leaves both edits untouched, so the preset's power is never combined with the
    // window's old frequency.
    if (frequency && range && !windows::Within(*frequency, *range)) {
        components::ShowMessage("Частота предустановки " + windows::FrequenciesText({*frequency}) +
                                    " вне диапазона прибора " +
                                    windows::ModelRangeText(ModelName(instrument.info.model), instrument.info) +
                                    ": оставлены частота и мощность окна.",
                                "Предупреждение", components::Buttons::Ok, components::Icon::Warning);
        return;
    }
    view.SetText("edt_start_freq", rows[row].first);
    view.SetText("edt_power_level", rows[row].second);
    // The new start frequency changes the step's bounds and the derived edits, and these must
    // settle before a running generator gets the request.
    HoldStepToRange();
    RepostIfRunning();
}

void PowMesAndGenLogic::LoadPresets()
{
    // The list is emptied first so that loading again does not double the rows.
    view.ClearPresets();
    for (const auto& preset : LoadFreqSet(platform::DataPath(PresetsFile)))
        AddPreset(preset.frequency, preset.power);
}

void PowMesAndGenLogic::SavePresets()
{
    std::vector<FreqPreset> presets;
    for (const auto& [frequency, power] : view.Presets()) {
        const auto f = platform::StrToFloat(frequency, separator);
        const auto p = platform::StrToFloat(power, separator);
        // A row is kept only when both of its texts parse as numbers. Others are left out of the
        // file without a message.
        if (f && p)
            presets.push_back({*f, *p});
    }
    // An unwritable presets file is ignored: the presets are a convenience.
    SaveFreqSet(platform::DataPath(PresetsFile), presets);
}

void PowMesAndGenLogic::TakeUndoSnapshot()
{
    // The flag is set while a profile or an undo state is being loaded, when the controls pass
    // through states the user never chose.
    if (loading)
        return;
    try {
        snapshots.Take(host.SaveProfileToString());
    } catch (const ns_profile::failure&) {
        return; // a state that cannot be written cannot be restored either
    }
    view.SetEnabled("Undo", snapshots.CanUndo());
}

void PowMesAndGenLogic::OnUndo()
{
    bool undone = false;
    {
        // Restoring a state sets off the same handlers as typing does. Without the pause they
        // would record the restored state as a new change.
        const SnapshotsPaused paused(loading);
        undone = snapshots.Undo([this](const std::string& text) {
            host.LoadProfileFromString(text);
            // A running generator must follow the restored values at once, as it does after a
            // typed change.
            RepostIfRunning();
        });
    }
    if (!undone)
        view.Beep();
    view.SetEnabled("Undo", snapshots.CanUndo());
}

void PowMesAndGenLogic::LoadProfileFile(const std::filesystem::path& path,
                                        const std::string& errorPrefix)
{
    // Failures end in a message and do not leave this method, so Open continues and shows the
    // window even when the saved settings cannot be loaded.
    try {
        host.LoadProfileFromFile(path);
    } catch (const WrongProfileClient&) {
        components::ShowError(errorPrefix + "Указанный файл не содержит профиль для окон данного типа");
    } catch (const std::exception& e) {
        components::ShowError(errorPrefix + e.what());
    }
}

void PowMesAndGenLogic::SaveProfileFile(const std::filesystem::path& path,
                                        const std::string& errorPrefix)
{
    try {
        host.SaveProfileToFile(path);
    } catch (const std::exception& e) {
        components::ShowError(errorPrefix + e.what());
    }
}

void PowMesAndGenLogic::OnSaveProfile()
{
    components::FileDialogRequest request;
    request.save = true;
    request.title = "Сохранить профиль";
    // A cancelled dialog gives no name, and nothing is written.
    if (const auto name = components::MessageService().AskFileName(request))
        SaveProfileFile(ProfileFileName(*name), ProfileSavePrefix);
}

void PowMesAndGenLogic::OnOpenProfile()
{
    components::FileDialogRequest request;
    request.title = "Открыть профиль";
    if (const auto name = components::MessageService().AskFileName(request))
        LoadProfileFile(*name, ProfileLoadPrefix);
}

void PowMesAndGenLogic::SaveOnExit()
{
    if (closed)
        return;
    // Set before any of the work, so that a second call, from the destructor or from a handler run
    // while waiting below, returns at once.
    closed = true;
    SavePresets();
    thread->PostRequest(PowerMeterStopped, false, true);
    // The thread was given this same invoker. Serving its calls during the wait lets it finish,
    // where a plain blocking wait could leave the two waiting for each other. The thread object is
    // deleted only after that.
    invoker.serveUntil([this] { return thread->Finished(); });
    thread.reset();
    // The window is removed from the count first, whatever the save setting says. Only the last
    // window of the kind to close writes the settings, so several open windows do not overwrite
    // each other's file.
    if (host.RemoveWindowOfKind(WindowKind) == 0 && host.GetSaveSettingsOnExit())
        SaveProfileFile(platform::DataPath(BeforeExitFile), BeforeExitSavePrefix);
}

void PowMesAndGenLogic::ProcessEvent(GraphEvent* event)
{
    // The event belongs to this method from here on and is deleted on every path, including event
    // types that are ignored.
    const std::unique_ptr<GraphEvent> owned(event);
    switch (event->GetEventType()) {
    case graph_event::TypeControl:
        // This kind unlocks the controls without a stop having been asked for, and clears the
        // indicator's check mark. The generator-stopped kind below counts only as the answer to
        // OnStop.
        if (event->GetEventKind() == graph_event::KindPowerMeterStopped) {
            SetRunControls(true);
            view.SetChecked("ActionIndicator", false);
            // The thread stopped on an error: the last readings are no longer current.
            for (const char* reading : Readings)
                view.SetText(reading, "");
        } else if (event->GetEventKind() == graph_event::KindGeneratorStopped && stopping) {
            SetRunControls(true);
        }
        break;
    case graph_event::TypeInformation:
        components::ShowMessage(event->GetEventName(), "Информация", components::Buttons::Ok,
                                components::Icon::Information);
        break;
    case graph_event::TypeHardwareError:
    case graph_event::TypeError:
        components::ShowError(event->GetEventName());
        break;
    default:
        break;
    }
}

PowerMeterControls PowMesAndGenLogic::ReadControls()
{
    // The values are stored in the member and returned as a copy. ShowAccepted later compares the
    // instrument's answer with this stored set, so each request should be built through this
    // method.
    PowerMeterControls& c = sent;
    c.modeIndex = view.SelectedMode();
    c.amLevel1 = view.Value("EditAMPowerLevel1");
    c.amInterval1 = view.Value("EditAMInterval1");
    c.amLevel2 = view.Value("EditAMPowerLevel2");
    c.amInterval2 = view.Value("EditAMInterval2");
    c.start = view.Value("edt_start_freq");
    c.stop = view.Value("edt_stop_freq");
    c.step = view.Value("edt_step_freq");
    c.power = view.Value("edt_power_level");
    c.stopPower = view.Value("edt_stop_power_level");
    c.powerStep = view.Value("edt_step_power_level");
    c.syncOutDuration = view.Value("edt_sync_out_duration");
    c.dwell = view.Value("edt_dwell_time");
    // When this is checked, the edit read on the next line is disabled in the window, but its
    // value is passed along all the same.
    c.useSynthesizerFrequency = view.Checked("CheckBoxIndFreq");
    c.correctionFrequency = view.Value("EditIndFreq");
    c.syncOutMode = view.ItemIndex("ComboBoxSyncOut");
    c.syncInMode = view.ItemIndex("ComboBoxSyncIn");
    c.syncInInvert = view.Checked("chb_sync_in_inversion");
    c.syncOutInvert = view.Checked("chb_sync_out_inversion");
    c.externalReference = view.Checked("chb_external_ref_gen");
    return c;
}

// A value the instrument took as it was sent is not written back: the answer comes after the
// request, and the user may have typed another value meanwhile.
void PowMesAndGenLogic::ShowAccepted(const PowerMeterControls& accepted)
{
    // Pairs each edit with its field in the request. Fields without an entry, such as the sync
    // settings, are not written back.
    const std::pair<const char*, double PowerMeterControls::*> fields[] = {
        {"EditAMPowerLevel1", &PowerMeterControls::amLevel1}, {"EditAMInterval1", &PowerMeterControls::amInterval1},
        {"EditAMPowerLevel2", &PowerMeterControls::amLevel2}, {"EditAMInterval2", &PowerMeterControls::amInterval2},
        {"edt_start_freq", &PowerMeterControls::start},       {"edt_stop_freq", &PowerMeterControls::stop},
        {"edt_step_freq", &PowerMeterControls::step},         {"edt_power_level", &PowerMeterControls::power},
        {"edt_stop_power_level", &PowerMeterControls::stopPower},
        {"edt_step_power_level", &PowerMeterControls::powerStep},
        {"edt_dwell_time", &PowerMeterControls::dwell},       {"EditIndFreq", &PowerMeterControls::correctionFrequency}};
    // With 1000 sent, an accepted 1000.00000005 counts as the same and is left alone, while
    // 1000.000001, one Hz more, is shown. The negated comparison also holds when the difference is
    // not a number, so such an answer is shown as well.
    for (const auto& [edit, field] : fields)
        if (!(std::abs(accepted.*field - sent.*field) < SameValue))
            view.SetValue(edit, accepted.*field);
}

void PowMesAndGenLogic::ShowSyncWait(bool waiting)
{
    view.SetVisible("LabelSyncro", waiting);
}

std::array<bool, 3> PowMesAndGenLogic::ReadUnitChoices()
{
    std::array<bool, 3> inDbm{};
    // Index 0 stands for dBm, which is also what Open selects in each list.
    for (int i = 0; i < 3; ++i)
        inDbm[i] = view.ItemIndex(UnitLists[i]) == 0;
    return inDbm;
}

void PowMesAndGenLogic::ShowReadings(const std::array<double, 3>& readings,
                                     const std::array<bool, 3>& inDbm)
{
    // The caller passes the units along with the readings, so the format matches them even if the
    // user has changed a list since. A value in dBm gets two decimals, such as -12.30, and one in
    // the other unit three, such as 0.500.
    for (int i = 0; i < 3; ++i)
        view.SetText(Readings[i], platform::FloatToStrF(readings[i], platform::TFloatFormat::ffFixed,
                                                        12, inDbm[i] ? 2 : 3, separator));
}

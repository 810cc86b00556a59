#pragma once
// The logic of the power meter and generator window ("gen_and_pm"): it owns the window's
// TPowerMeterThread, starts and stops it from the window's commands, shows what it reports,
// couples the frequency edits, keeps the frequency/power presets in "FreqSet.dat" of the data
// folder, takes undo snapshots of the window's profile and loads and saves profiles and the
// before-exit settings.
//
// It reaches the form through IPowMesAndGenView (controls by their names), the program around it
// through IPowMesAndGenHost, and message boxes and file dialogs through the message service.
// Everything runs on the GUI thread; the thread's synchronised calls arrive through the invoker
// as calls of IPowerMeterView.
#include "link/EventProcessor.h"
#include "link/sDeviceInfo.h"
#include "windows/FrequencyCoupling.h"
#include "windows/ModelFrequencies.h"
#include "windows/TPowerMeterThread.h"
#include "windows/UndoSnapshots.h"

#include <exception>
#include <filesystem>
#include <functional>
#include <initializer_list>
#include <memory>
#include <optional>
#include <span>
#include <string>
#include <string_view>
#include <utility>
#include <vector>

class CalculateData;
class K5THardWare;

// The form as the logic sees it. Controls are named as the form names them.
class IPowMesAndGenView {
public:
    virtual ~IPowMesAndGenView() = default;
    // Spin edits: the value, and a new one through the edit's setter (limited to its bounds);
    // the edit's change handler runs as after typing.
    virtual double Value(std::string_view edit) = 0;
    virtual void SetValue(std::string_view edit, double value) = 0;
    // A spin edit's bounds; its value is held within them, a value being typed once committed.
    virtual void SetRange(std::string_view edit, double min, double max) = 0;
    // The caption of a spin edit's row, and that of the group it lies in.
    virtual std::string Caption(std::string_view edit) = 0;
    virtual std::string GroupCaption(std::string_view edit) = 0;
    virtual void SetText(std::string_view control, const std::string& text) = 0;
    // Check boxes and checkable commands; setting runs no handler.
    virtual bool Checked(std::string_view control) = 0;
    virtual void SetChecked(std::string_view control, bool checked) = 0;
    // Combo boxes and unit lists.
    virtual int ItemIndex(std::string_view list) = 0;
    virtual void SetItemIndex(std::string_view list, int index) = 0;
    // Controls, groups, labels and commands.
    virtual void SetEnabled(std::string_view control, bool enabled) = 0;
    virtual void SetVisible(std::string_view control, bool visible) = 0;
    // The mode tree: the state index of the selected node (-1 without one); removing a node.
    virtual int SelectedMode() = 0;
    virtual void RemoveMode(int stateIndex) = 0;
    // The preset list: rows of frequency and power texts.
    virtual std::vector<std::pair<std::string, std::string>> Presets() = 0;
    virtual void ClearPresets() = 0;
    // Appends a row and makes it the focused, selected one.
    virtual void AddPreset(const std::string& frequency, const std::string& power) = 0;
    virtual int SelectedPreset() = 0; // -1 without one
    virtual void RemovePreset(int row) = 0;
    virtual void SelectPreset(int row) = 0;
    virtual void Beep() = 0;
};

// Thrown by the host's profile loads when the profile holds no item of this window's type.
class WrongProfileClient : public std::exception {
public:
    const char* what() const noexcept override { return "wrong profile client"; }
};

// What the window needs of the program: the program settings' window counting and save-on-exit
// choice, and profiles with this window as their one client. The profile operations throw on
// failure (a std::exception with the message for the user, or WrongProfileClient); a profile
// that could not be written or read throws ns_profile::failure, and anything else is a fault.
class IPowMesAndGenHost {
public:
    virtual ~IPowMesAndGenHost() = default;
    virtual bool GetSaveSettingsOnExit() = 0;
    virtual int AddWindowOfKind(int kind) = 0;
    virtual int RemoveWindowOfKind(int kind) = 0;
    virtual std::string SaveProfileToString() = 0;
    virtual void LoadProfileFromString(const std::string& text) = 0;
    virtual void SaveProfileToFile(const std::filesystem::path& path) = 0;
    virtual void LoadProfileFromFile(const std::filesystem::path& path) = 0;
};

// The instrument the window works with (borrowed).
struct PowMesAndGenInstrument {
    K5THardWare* hardware = nullptr;
    CalculateData* a = nullptr;
    CalculateData* b = nullptr;
    CalculateData* r = nullptr;
    sDeviceInfo info;
};

class PowMesAndGenLogic final : public IPowerMeterView, public IEventProcessor {
public:
    static constexpr int WindowKind = 3;
    static constexpr const char* ClientType = "gen_and_pm";

    // Starts the thread (it stops the generator and parks). `decimalSeparator` is the one the
    // edits and the preset list show.
    PowMesAndGenLogic(IPowMesAndGenView& view, IPowMesAndGenHost& host,
                      const PowMesAndGenInstrument& instrument, platform::IGuiInvoker& invoker,
                      char decimalSeparator);
    // SaveOnExit, if not done yet.
    ~PowMesAndGenLogic() override;

    // The rest of the opening, once the form's controls exist and are bound: modes of the
    // model, the frequency edits held to the model's range and the stop at its upper frequency,
    // presets, the window count and the before-exit settings, the first undo snapshot.
    void Open();

    // The window's title: its text, the instrument's address and model.
    std::string Title(const std::string& address) const;
    // The frequency edits that take the identified model's range and refuse a typed value
    // beyond it; the range of one of them (none for another edit, or an instrument that was
    // not identified).
    static std::span<const char* const> ModelRangeFields();
    std::optional<windows::ValueRange> ModelRange(std::string_view edit) const;

    // The form's handlers.
    void OnModeChanged();
    void OnRangeEdited();  // start, stop or step
    void OnPointsEdited();
    // The points were committed: where no step of whole Hz makes their count over the range,
    // they show the count the step sweeps; then as any validation.
    void OnPointsValidated();
    void OnCentreEdited(); // centre or span
    // The centre or the span was committed: the span narrows about the centre to keep the
    // sweep within the model's range; then as any validation.
    void OnCentreSpanValidated();
    // A frequency edit refused a typed value beyond the model's range (the edit shows its value
    // from before): says so, naming the edit and the range.
    void OnRangeRefused(std::string_view edit);
    // The step edit refused a typed step beyond its bounds (the edit shows its step from before):
    // says so, naming them and why: the smallest sweeps the range in MostPoints points, the
    // largest is the largest the instrument's plan holds (or the edit's own bound).
    void OnStepRefused(double typed);
    void OnStart();
    // The stop goes to the thread; the window shows stopped once the RF output is off.
    void OnStop();
    void OnIndicator(bool checked);
    void OnValidate(); // any spin edit's validation
    void OnIndicatorFrequencyClicked();
    void OnUnitDoubleClicked(std::string_view list);
    void OnAddPreset();
    void OnRemovePreset();
    void OnApplyPreset();
    void OnUndo();
    void OnSaveProfile();
    void OnOpenProfile();
    // A profile's item is applied: `loadControls` loads the controls it records. Its start and
    // stop, read before, are fitted to the model's range as every window fits them; its step is
    // taken, held to the steps of the range taken, and centre, span and points follow. One box
    // names what lay beyond and what the edits took instead.
    void ApplyProfile(xmlNode* item, const std::function<void()>& loadControls);
    // The close work: presets saved, the thread ended with the RF output off (serving its
    // calls meanwhile), the window counted out and, for the last one, the before-exit settings
    // saved. Runs once.
    void SaveOnExit();

    bool Running() const { return running; }
    bool Updating() const { return updating; }
    std::size_t UndoCount() const { return snapshots.Texts().size(); }
    TPowerMeterThread* Thread() { return thread.get(); }

    // The thread's events: stopped, messages and errors. Deletes each.
    void ProcessEvent(GraphEvent* event) override;
    void SetManager(IEventProcessor* m) override { manager = m; }
    IEventProcessor* GetProcessor() override { return this; }

    // IPowerMeterView, for the thread.
    PowerMeterControls ReadControls() override;
    void ShowAccepted(const PowerMeterControls& accepted) override;
    void ShowSyncWait(bool waiting) override;
    std::array<bool, 3> ReadUnitChoices() override;
    void ShowReadings(const std::array<double, 3>& readings,
                      const std::array<bool, 3>& inDbm) override;

private:
    void UpdateModeControls();
    void SetRunControls(bool enabled);
    void TakeUndoSnapshot();
    void AddPreset(double frequency, double power);
    void LoadPresets();
    void SavePresets();
    void LoadProfileFile(const std::filesystem::path& path, const std::string& errorPrefix);
    void SaveProfileFile(const std::filesystem::path& path, const std::string& errorPrefix);
    // Shows the named edits of a coupled set (the edit being typed in is not among them).
    void WriteFrequencyEdits(const std::optional<FrequencyEdits>& edits,
                             std::initializer_list<const char*> outputs);
    FrequencyEdits ReadFrequencyEdits();
    // A profile's start and stop fitted to the model's range (taken as they are without either).
    windows::FittedFrequencies FitToModel(const std::optional<windows::ProfileFrequencies>& range) const;
    void RepostIfRunning();
    // The steps the step edit takes over the range the edits show.
    windows::ValueRange StepRange();
    // Why `step` lies beyond them.
    std::string StepBoundText(double step);
    // The step's bounds: from the smallest step that sweeps the range the edits show in
    // MostPoints points to the largest the instrument's plan holds. A step beyond them, whatever
    // set it, gives way to the nearest and the points follow.
    void HoldStepToRange();

    IPowMesAndGenView& view;
    IPowMesAndGenHost& host;
    PowMesAndGenInstrument instrument;
    platform::IGuiInvoker& invoker;
    const char separator;
    IEventProcessor* manager = nullptr;
    UndoSnapshots snapshots;
    bool running = false;
    bool stopping = false; // stop pressed, the RF output not yet off
    bool updating = false;
    bool loading = false;
    bool closed = false;
    std::unique_ptr<TPowerMeterThread> thread;
    PowerMeterControls sent; // the controls as the thread read them last
};

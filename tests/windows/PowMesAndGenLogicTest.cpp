// The window's logic with its real thread against a recording instrument, the form and the
// program replaced by recorders: opening, modes, start and stop, events, presets, undo,
// profiles and the before-exit settings.
#include <gtest/gtest.h>

#include <chrono>
#include <cstdlib>
#include <map>
#include <memory>
#include <optional>

#include "PowerMeterTestSupport.h"
#include "chain/ChainTestSupport.h"
#include "platform/QueueGuiInvoker.h"
#include "platform/files.h"
#include "support/Environment.h"
#include "support/ScriptedMessageService.h"
#include "windows/PowMesAndGenLogic.h"

using namespace power_meter_test;

namespace {

// The form: controls by name, with the frequency edits bound as the form binds them.
class FormRecorder : public IPowMesAndGenView {
public:
    // The map is filled directly, so no change handler runs here. Centre and span agree with the
    // ends, (10 + 4000) / 2 = 2005 and 4000 - 10 = 3990, but 500 points do not agree with a step
    // of 100, which lets a test see that opening the window recalculates them.
    FormRecorder()
    {
        values = {{"edt_start_freq", 10}, {"edt_stop_freq", 4000}, {"edt_cnt_freq", 2005},
                  {"edt_delta_freq", 3990}, {"edt_step_freq", 100}, {"edt_points_number", 500},
                  {"edt_power_level", -10}, {"edt_stop_power_level", 0},
                  {"edt_step_power_level", 0.1}, {"EditAMPowerLevel1", -10},
                  {"EditAMPowerLevel2", -5}, {"EditAMInterval1", 0.1}, {"EditAMInterval2", 0.1},
                  {"edt_dwell_time", 0}, {"edt_sync_out_duration", 1}, {"EditIndFreq", 10}};
        checked["CheckBoxIndFreq"] = true;
    }

    // Reading a name that has no entry creates one with 0, and from then on SetText treats that
    // name as a numeric edit.
    double Value(std::string_view edit) override { return values[std::string(edit)]; }
    void SetValue(std::string_view edit, double value) override
    {
        const std::string name(edit);
        // Clamping comes before the comparison below, so typing beyond a limit while the edit
        // already stands at that limit counts as no change. Edits without an entry in ranges take
        // any value.
        if (const auto range = ranges.find(name); range != ranges.end())
            value = std::clamp(value, range->second.first, range->second.second);
        // The handler runs only on a real change and after the new value is stored. Handlers set
        // other edits, whose handlers run in turn, so this check ends the chain once the values
        // agree.
        const bool changed = values[name] != value;
        values[name] = value;
        if (changed && logic)
            Changed(name);
    }
    void SetRange(std::string_view edit, double min, double max) override
    {
        // The current value is set again so that it obeys the new limits. If that moves it, the
        // change handler runs as if the user had typed: a stop of 4000 under a new maximum of 3000
        // becomes 3000 and reports a range edit.
        ranges[std::string(edit)] = {min, max};
        SetValue(edit, Value(edit));
    }
    std::string Caption(std::string_view edit) override { return std::string(edit); }
    std::string GroupCaption(std::string_view) override { return "frequencies"; }
    void SetText(std::string_view control, const std::string& text) override
    {
        // The text is kept for every control, but only names already present in values are parsed
        // as well. For those, std::stod throws when the text does not begin with a number.
        texts[std::string(control)] = text;
        if (values.count(std::string(control)))
            SetValue(control, std::stod(text));
    }
    // A control that nobody has set reads as unchecked, and in the same way as index 0, disabled
    // and invisible, because the maps create missing entries with zero values.
    bool Checked(std::string_view control) override { return checked[std::string(control)]; }
    void SetChecked(std::string_view control, bool on) override { checked[std::string(control)] = on; }
    int ItemIndex(std::string_view list) override { return items[std::string(list)]; }
    void SetItemIndex(std::string_view list, int index) override { items[std::string(list)] = index; }
    void SetEnabled(std::string_view control, bool on) override { enabled[std::string(control)] = on; }
    void SetVisible(std::string_view control, bool on) override { visible[std::string(control)] = on; }
    int SelectedMode() override { return mode; }
    // The removal is only recorded. The mode numbers do not shift, so tests go on using the same
    // numbers with or without amplitude modulation.
    void RemoveMode(int stateIndex) override { removedModes.push_back(stateIndex); }
    std::vector<std::pair<std::string, std::string>> Presets() override { return presets; }
    void ClearPresets() override { presets.clear(); }
    void AddPreset(const std::string& f, const std::string& p) override
    {
        // The new row becomes the selected one, so a test that wants another row must set selected
        // itself before applying or removing.
        presets.push_back({f, p});
        selected = static_cast<int>(presets.size()) - 1;
    }
    int SelectedPreset() override { return selected; }
    void RemovePreset(int row) override
    {
        // The row must exist, since erase does not check it. The selection is lost with the row,
        // and choosing the next one is left to the logic through SelectPreset.
        presets.erase(presets.begin() + row);
        selected = -1;
    }
    void SelectPreset(int row) override { selected = row; }
    void Beep() override { ++beeps; }

    // The frequency edits' change handlers, as the form binds them.
    void Changed(const std::string& name)
    {
        // Names not listed here, such as the power edits, have no handler, so changing them moves
        // no other edit.
        if (name == "edt_start_freq" || name == "edt_stop_freq" || name == "edt_step_freq")
            logic->OnRangeEdited();
        else if (name == "edt_points_number")
            logic->OnPointsEdited();
        else if (name == "edt_cnt_freq" || name == "edt_delta_freq")
            logic->OnCentreEdited();
    }

    // Not owned, and null until Window binds it. While it is null, SetValue stores values without
    // calling any handler.
    PowMesAndGenLogic* logic = nullptr;
    std::map<std::string, double> values;
    std::map<std::string, std::pair<double, double>> ranges{
        {"edt_start_freq", {10, 20000}}, {"edt_stop_freq", {10, 20000}}, {"edt_points_number", {1, 5001}}};
    std::map<std::string, std::string> texts;
    std::map<std::string, bool> checked, enabled, visible;
    std::map<std::string, int> items;
    int mode = 0;
    std::vector<int> removedModes;
    std::vector<std::pair<std::string, std::string>> presets;
    int selected = -1;
    int beeps = 0;
};

// The program settings' counting of windows, shared by the windows of one test.
struct Settings {
    // Must be set before a window is opened if the test expects the saved settings to be loaded,
    // as loading happens during Open.
    bool saveOnExit = false;
    std::map<int, int> counts;
};

// The program: counts windows, keeps profiles as the state text of the form's start frequency
// and mode, and records the files it is asked to read and write.
class HostRecorder : public IPowMesAndGenHost {
public:
    HostRecorder(Settings& settings, FormRecorder& form) : settings(settings), form(form) {}

    bool GetSaveSettingsOnExit() override { return settings.saveOnExit; }
    // Returns the count including the new window, so the first of a kind gets 1 and the second
    // gets 2.
    int AddWindowOfKind(int kind) override { return ++settings.counts[kind]; }
    int RemoveWindowOfKind(int kind) override
    {
        // A kind that was never added gives -1, which keeps it apart from 0, the answer when the
        // last window of a known kind goes. Further removals stay at 0.
        if (!settings.counts.count(kind))
            return -1;
        return settings.counts[kind] = std::max(0, settings.counts[kind] - 1);
    }
    std::string SaveProfileToString() override
    {
        // std::to_string writes six decimals, so the opening state reads "10.000000 0". Equal form
        // states give equal texts, which the undo list relies on to skip repeats.
        return std::to_string(form.Value("edt_start_freq")) + " " + std::to_string(form.mode);
    }
    void LoadProfileFromString(const std::string& text) override
    {
        // std::stod stops at the space, and the mode is read from what follows it. The frequency
        // goes through SetValue, so the coupled edits follow, while the mode is stored without
        // telling the logic.
        form.SetValue("edt_start_freq", std::stod(text));
        form.mode = std::stoi(text.substr(text.find(' ') + 1));
    }
    void SaveProfileToFile(const std::filesystem::path& path) override
    {
        // The path is recorded before the error is thrown, so saved counts attempts, including
        // failed ones.
        saved.push_back(path);
        if (saveError)
            throw std::runtime_error(*saveError);
    }
    void LoadProfileFromFile(const std::filesystem::path& path) override
    {
        loaded.push_back(path);
        if (wrongClient)
            throw WrongProfileClient();
    }

    Settings& settings;
    FormRecorder& form;
    std::vector<std::filesystem::path> saved, loaded;
    std::optional<std::string> saveError;
    bool wrongClient = false;
};

// One window: its form, its host and its logic.
struct Window {
    // The host keeps a reference to the form, so form is declared before host. The logic is
    // declared last and is therefore destroyed first, while the form and host it uses still exist.
    Window(Settings& settings, const PowMesAndGenInstrument& instrument,
           platform::QueueGuiInvoker& invoker)
        : host(settings, form)
    {
        logic = std::make_unique<PowMesAndGenLogic>(form, host, instrument, invoker, '.');
        // Bound before Open, so that values set while opening already reach the change handlers.
        form.logic = logic.get();
        logic->Open();
    }
    FormRecorder form;
    HostRecorder host;
    std::unique_ptr<PowMesAndGenLogic> logic;
};

class PowMesAndGenLogicTest : public ::testing::Test {
protected:
    // The detector is built from a file written into folder, so folder must be declared, and so
    // constructed, before detector.
    PowMesAndGenLogicTest()
        : detector(WriteRoundDetector(folder.path()))
    {
        // One detector object serves all three channels. The structure holds pointers to members
        // of the fixture, which outlive the windows because those are local to the test bodies.
        instrument = {&link.hardware, &detector, &detector, &detector, {}};
        instrument.info.upperFrequency = 4000;
        instrument.info.amplitudeModulation = 1;
    }

    // A window on the test's instrument, or on another one (one thread per instrument object).
    std::unique_ptr<Window> OpenWindow(chain_test::InstrumentLink* on = nullptr)
    {
        // The description is copied for each window, so a test must change instrument.info before
        // it calls OpenWindow.
        PowMesAndGenInstrument used = instrument;
        if (on)
            used.hardware = &on->hardware;
        return std::make_unique<Window>(settings, used, invoker);
    }
    bool Serve(const std::function<bool()>& done)
    {
        // Queued calls from the window's thread run here, on the test's own thread, in slices of 5
        // ms until done holds. The ten-second limit turns a condition that never comes into a
        // failed assertion instead of a hang.
        const auto deadline = std::chrono::steady_clock::now() + std::chrono::seconds(10);
        while (!invoker.ServeFor(done, std::chrono::milliseconds(5)))
            if (std::chrono::steady_clock::now() > deadline)
                return false;
        return true;
    }

    TempFolder folder;
    test_support::ScopedVariable dataFolder{"K5T_DATA_DIR", folder.path().string()};
    chain_test::InstrumentLink link;
    // For the second window of a test, as two windows may not share one instrument object.
    chain_test::InstrumentLink otherLink;
    CalculateData detector;
    PowMesAndGenInstrument instrument;
    Settings settings;
    platform::QueueGuiInvoker invoker;
    test_support::ScriptedMessageService messages;
};

TEST_F(PowMesAndGenLogicTest, OpensWithTheInstrumentsRangeAndTheGeneratorStopped)
{
    auto window = OpenWindow();
    auto& v = window->form.values;
    EXPECT_EQ(v["edt_stop_freq"], 4000);
    EXPECT_EQ(v["edt_cnt_freq"], 2005);
    EXPECT_EQ(v["edt_delta_freq"], 3990);
    EXPECT_EQ(v["edt_step_freq"], 100);
    // (4000 - 10) / 100 is 39.9, that is 39 whole steps and so 40 points, in place of the 500 the
    // form started with.
    EXPECT_EQ(v["edt_points_number"], 40);
    EXPECT_TRUE(window->form.removedModes.empty()); // four modes
    EXPECT_FALSE(window->form.visible["GroupBoxAM"]);
    EXPECT_TRUE(window->form.enabled["BitBtnAdd"]);
    EXPECT_FALSE(window->form.enabled["edt_stop_freq"]);
    // Opening takes the first snapshot. It is the current state, so there is nothing to go back to
    // yet and Undo stays disabled.
    EXPECT_EQ(window->logic->UndoCount(), 1u);
    EXPECT_FALSE(window->form.enabled["Undo"]);
    // The requests come from the window's thread, so the test has to wait for them before it looks
    // at their contents.
    ASSERT_TRUE(Serve([&] { return link.instrument.RequestNames().size() >= 2; }));
    EXPECT_EQ(link.instrument.RequestNames(), (std::vector<std::string>{"SET 3", "SET 12"}));
    EXPECT_EQ(link.instrument.Requests()[0].Value(0), 1); // generator mode, RF off
    EXPECT_EQ(link.instrument.Requests()[1].Value(0), 0);
}

TEST_F(PowMesAndGenLogicTest, WithoutAmplitudeModulationFixedFrequencyStillStartsModeThree)
{
    instrument.info.amplitudeModulation = 0;
    auto window = OpenWindow();
    // State 1 is the amplitude modulation mode, the one that shows GroupBoxAM in
    // ModesEnableTheirControlSets.
    EXPECT_EQ(window->form.removedModes, std::vector<int>{1});
    // Drops what was sent so far, so that requests made on opening are not taken for those of the
    // start.
    link.instrument.ClearRequests();
    window->logic->OnStart();
    EXPECT_TRUE(window->logic->Running());
    EXPECT_FALSE(window->form.enabled["ActionStart"]);
    EXPECT_TRUE(window->form.enabled["ActionStop"]);
    EXPECT_FALSE(window->form.enabled["TreeViewMode"]);
    // Fixed frequency parks after showing what was accepted: one point at the start frequency.
    ASSERT_TRUE(Serve([&] {
        for (const auto& r : link.instrument.Requests())
            if (r.IsSet(P_FREQUENCY))
                return true;
        return false;
    }));
    // The window shows stopped once the thread has switched the RF output off, not before.
    window->logic->OnStop();
    // OnStop only asks for the stop. The state changes while Serve below runs the calls queued by
    // the thread.
    EXPECT_TRUE(window->logic->Running());
    ASSERT_TRUE(Serve([&] { return !window->logic->Running(); }));
    EXPECT_TRUE(window->form.enabled["ActionStart"]);
    // The RF switch-off has to be the very last request, with nothing sent after it.
    const auto last = link.instrument.Requests().back();
    EXPECT_TRUE(last.IsSet(P_RF_OUT));
    EXPECT_EQ(last.Value(0), 0);
}

TEST_F(PowMesAndGenLogicTest, ModesEnableTheirControlSets)
{
    auto window = OpenWindow();
    auto& f = window->form;
    struct Case {
        int mode;
        bool am, presets, frequencySweep, powerSweep;
    };
    // Mode 0 comes last because the form starts in it: every step is then a real change, and the
    // return to 0 shows that its controls are enabled again.
    for (const auto& c : {Case{1, true, false, false, false}, Case{2, false, false, true, false},
                          Case{3, false, false, false, true}, Case{0, false, true, false, false}}) {
        f.mode = c.mode;
        window->logic->OnModeChanged();
        EXPECT_EQ(f.visible["GroupBoxAM"], c.am) << c.mode;
        EXPECT_EQ(f.visible["GroupBoxPower"], !c.am) << c.mode;
        EXPECT_EQ(f.enabled["EditAMInterval2"], c.am) << c.mode;
        EXPECT_EQ(f.enabled["ListViewPreset"], c.presets) << c.mode;
        EXPECT_EQ(f.enabled["edt_points_number"], c.frequencySweep) << c.mode;
        EXPECT_EQ(f.enabled["edt_step_power_level"], c.powerSweep) << c.mode;
    }
}

TEST_F(PowMesAndGenLogicTest, ThreadsStoppedEventReturnsTheWindowToStoppedAndErrorsAreShown)
{
    auto window = OpenWindow();
    window->logic->OnStart();
    // The indicator and the readings are given visible states first, so that the checks below
    // prove they were cleared.
    window->form.checked["ActionIndicator"] = true;
    window->logic->ShowReadings({-1, -2, -3}, {true, true, true});
    // The event is handed over directly, without OnStop, as when the thread ends on its own.
    window->logic->ProcessEvent(NewGraphEvent(nullptr, graph_event::TypeControl,
                                              graph_event::KindPowerMeterStopped, "", nullptr));
    EXPECT_FALSE(window->logic->Running());
    EXPECT_TRUE(window->form.enabled["ActionStart"]);
    EXPECT_FALSE(window->form.checked["ActionIndicator"]);
    for (const char* reading : {"EditA", "EditB", "EditR"}) // no longer current
        EXPECT_EQ(window->form.texts[reading], "") << reading;
    window->logic->ProcessEvent(NewMessageEvent(nullptr, "сбой", true, nullptr));
    window->logic->ProcessEvent(NewMessageEvent(nullptr, "сведения", false, nullptr));
    ASSERT_EQ(messages.shown.size(), 2u);
    EXPECT_EQ(messages.shown[0].text, "сбой");
    EXPECT_EQ(messages.shown[0].icon, components::Icon::Error);
    EXPECT_EQ(messages.shown[1].icon, components::Icon::Information);
}

TEST_F(PowMesAndGenLogicTest, DoubleClickOnAUnitSwitchesAllThreeAndReadingsFollowTheUnit)
{
    auto window = OpenWindow();
    // Index 1 reads as false. The double click carries the choice of list B over to the other two,
    // which still stood at 0.
    window->form.items["ListBoxB"] = 1;
    window->logic->OnUnitDoubleClicked("ListBoxB");
    EXPECT_EQ(window->logic->ReadUnitChoices(), (std::array<bool, 3>{false, false, false}));
    window->form.items["ListBoxR"] = 0;
    // The flag selects the format of its reading: false gives three decimals, 0.31622 as "0.316",
    // and true gives two, -5 as "-5.00".
    window->logic->ShowReadings({0.31622, 1.5, -5}, {false, false, true});
    EXPECT_EQ(window->form.texts["EditA"], "0.316");
    EXPECT_EQ(window->form.texts["EditR"], "-5.00");
}

// The instrument's answer comes after the request: a value it took as sent leaves its field to
// what the user typed meanwhile; one it changed (a power beyond its own) is shown.
TEST_F(PowMesAndGenLogicTest, TheInstrumentsAnswerRewritesOnlyWhatItChanged)
{
    auto window = OpenWindow();
    auto& v = window->form.values;
    // These are the controls as sent, with start 10 and power -10. The edits made next stand for
    // typing while the answer is on its way.
    PowerMeterControls accepted = window->logic->ReadControls();
    window->form.SetValue("edt_start_freq", 1000);
    window->form.SetValue("edt_power_level", -3);
    accepted.power = 10;
    window->logic->ShowAccepted(accepted);
    EXPECT_EQ(v["edt_start_freq"], 1000);
    // The centre also stays as the typed start made it, (1000 + 4000) / 2 = 2500. Power was
    // answered with 10 instead of the -10 sent, so it replaces the typed -3.
    EXPECT_EQ(v["edt_cnt_freq"], 2500);
    EXPECT_EQ(v["edt_power_level"], 10);
}

TEST_F(PowMesAndGenLogicTest, PresetsAreAddedAppliedRemovedAndKeptAcrossWindows)
{
    {
        // The inner scope destroys the first window, which writes the presets file that the second
        // window reads on opening.
        auto window = OpenWindow();
        auto& f = window->form;
        f.SetValue("edt_start_freq", 1000);
        // Power has no change handler, so writing the map directly is enough, while the frequency
        // goes through SetValue to move the coupled edits.
        f.values["edt_power_level"] = -10;
        window->logic->OnAddPreset();
        f.SetValue("edt_start_freq", 2500.5);
        f.values["edt_power_level"] = 3;
        window->logic->OnAddPreset();
        f.SetValue("edt_start_freq", 3000);
        window->logic->OnAddPreset();
        ASSERT_EQ(f.presets.size(), 3u);
        EXPECT_EQ(f.presets[0], (std::pair<std::string, std::string>{"1000.000000", "-10.0"}));

        f.selected = 0;
        window->logic->OnApplyPreset();
        EXPECT_EQ(f.values["edt_start_freq"], 1000);
        EXPECT_EQ(f.values["edt_power_level"], -10);
        EXPECT_EQ(f.values["edt_cnt_freq"], 2500); // the coupled edits follow

        f.selected = 2;
        window->logic->OnRemovePreset();
        EXPECT_EQ(f.selected, 1); // the row before, as the removed one was the last
        f.presets.push_back({"junk", "-1.0"}); // a row that does not parse is not saved
    }
    auto window = OpenWindow();
    ASSERT_EQ(window->form.presets.size(), 2u);
    EXPECT_EQ(window->form.presets[1], (std::pair<std::string, std::string>{"2500.500000", "3.0"}));
    const auto text = platform::ReadWholeFile(folder.path() / "FreqSet.dat");
    ASSERT_TRUE(text);
    // Each line has two fields of 15 characters, a space between them and a two-character line
    // end: 15 + 1 + 15 + 2 = 33. Two lines also show that the junk row was left out.
    EXPECT_EQ(text->size(), 2 * 33u);
}

TEST_F(PowMesAndGenLogicTest, UndoRestoresTheStateBeforeAndBeepsWithOneSnapshot)
{
    auto window = OpenWindow();
    auto& f = window->form;
    window->logic->OnUndo();
    EXPECT_EQ(f.beeps, 1);
    // The change alone takes no snapshot; OnValidate does, which brings the count from 1 to 2.
    f.SetValue("edt_start_freq", 500);
    window->logic->OnValidate();
    window->logic->OnValidate(); // the same text again adds nothing
    EXPECT_EQ(window->logic->UndoCount(), 2u);
    EXPECT_TRUE(f.enabled["Undo"]);
    window->logic->OnUndo();
    EXPECT_EQ(f.values["edt_start_freq"], 10);
    EXPECT_FALSE(f.enabled["Undo"]);
    EXPECT_EQ(f.beeps, 1);
}

TEST_F(PowMesAndGenLogicTest, ProfileFilesGetXmlAndErrorsCarryTheCommandsPrefix)
{
    auto window = OpenWindow();
    auto& host = window->host;
    // The dot in the folder name a.b is no extension, so the first name gets .xml. An extension
    // already present is kept, even one other than .xml.
    for (const std::string name : {"/tmp/a.b/profile", "/tmp/p.xml", "/tmp/p.old"})
        messages.fileNames.push_back(name);
    for (int i = 0; i < 3; ++i)
        window->logic->OnSaveProfile();
    EXPECT_EQ(host.saved, (std::vector<std::filesystem::path>{"/tmp/a.b/profile.xml", "/tmp/p.xml",
                                                              "/tmp/p.old"}));
    ASSERT_TRUE(messages.dialogs.back().save);

    host.wrongClient = true;
    messages.fileNames.push_back("/tmp/other.xml");
    window->logic->OnOpenProfile();
    // A single message also shows that the three saves before it reported nothing.
    ASSERT_EQ(messages.Texts().size(), 1u);
    EXPECT_EQ(messages.Texts()[0], "Во время загрузки профиля возникла следующая ошибка: "
                                   "Указанный файл не содержит профиль для окон данного типа");
    host.saveError = "нет места";
    messages.fileNames.push_back("/tmp/q");
    window->logic->OnSaveProfile();
    EXPECT_EQ(messages.Texts().back(),
              "Во время сохранения профиля возникла следующая ошибка: нет места");
    messages.fileNames.push_back(std::nullopt); // a cancelled dialog does nothing
    window->logic->OnSaveProfile();
    // Three successful saves and the failed attempt for /tmp/q; the cancelled dialog never reached
    // the host.
    EXPECT_EQ(host.saved.size(), 4u);
}

TEST_F(PowMesAndGenLogicTest, BeforeExitSettingsWithTwoWindows)
{
    settings.saveOnExit = true;
    auto first = OpenWindow();
    auto second = OpenWindow(&otherLink);
    const auto file = folder.path() / "gen_and_pm_before_exit_settings.xml";
    EXPECT_EQ(first->host.loaded, std::vector<std::filesystem::path>{file});
    EXPECT_EQ(second->host.loaded, std::vector<std::filesystem::path>{file}); // loaded again

    // Two windows were counted on opening, so this leaves one, and the saving falls to the second
    // window.
    first->logic->SaveOnExit();
    EXPECT_TRUE(first->host.saved.empty()); // not the last window
    second->host.saveError = "x";
    second->logic->SaveOnExit();
    EXPECT_EQ(second->host.saved, std::vector<std::filesystem::path>{file});
    ASSERT_EQ(messages.Texts().size(), 1u);
    EXPECT_EQ(messages.Texts()[0], "Во время загрузки сохраненных при выходе настроек" +
                                       std::string(22, ' ') + "возникла следующая ошибка: x");
    // The host would answer 0 again here, as for a last window, so the count alone cannot prevent
    // a second save; the logic has to remember that it has already finished.
    second->logic->SaveOnExit(); // once only
    EXPECT_EQ(second->host.saved.size(), 1u);
    // The thread ended with the RF output off.
    const auto last = link.instrument.Requests().back();
    // This link belongs to the first window, which is still open. Nothing is served or waited for
    // here, so SaveOnExit itself must have seen its thread to the end.
    EXPECT_TRUE(last.IsSet(P_RF_OUT));
    EXPECT_EQ(last.Value(0), 0);
}

} // namespace

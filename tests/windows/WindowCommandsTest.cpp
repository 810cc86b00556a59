// The measurement window's commands over a fake form: profile files and their names, undo,
// hot profiles, marker templates, the display face and the display-parameters dialog, and
// Touchstone export. Boxes and file dialogs are answered by a script.
#include "WindowFixture.h"
#include "documents/S2PFile.h"
#include "support/LogRecorder.h"
#include "support/ScriptedMessageService.h"

#include <gtest/gtest.h>
#include <libxml/tree.h>
#include <unistd.h>

#include <cmath>
#include <fstream>

using namespace windows;
using namespace windows_test;

namespace {

// Decibels in a Touchstone file go through the linear magnitude, so they come back within
// rounding of what went out.
::testing::AssertionResult Near(const std::vector<double>& actual, const std::vector<double>& expected)
{
    // The sizes are compared first, so the loop reads both vectors only within their bounds, and
    // it ends at the first mismatch. A NaN fails the comparison and counts as a mismatch too.
    bool same = actual.size() == expected.size();
    for (size_t i = 0; same && i < actual.size(); ++i)
        same = std::abs(actual[i] - expected[i]) <= 1e-12;
    if (same)
        return ::testing::AssertionSuccess();
    ::testing::AssertionResult failure = ::testing::AssertionFailure();
    // Only the actual values are printed; the expected ones appear in the test's own source line.
    failure << "got";
    for (double value : actual)
        failure << ' ' << value;
    return failure;
}

// Keeps the status texts in the order they were shown, so a test can check both that a message
// came and that none did.
class StatusBar : public IStatusInfo {
public:
    void SetStatusInfo(double, double, bool) override {}
    void ClearStatusInfo() override {}
    void ShowStatusText(const std::string& text) override { texts.push_back(text); }
    std::vector<std::string> texts;
};

// A window whose hot-profile list lives in the test's data folder.
struct CommandsWindow {
    // The status pointer may be null and is handed on as it is. The view works on parts, so the
    // tests can set controls and read the chart from outside while the window uses the same
    // objects.
    CommandsWindow(WindowKind kind, const std::filesystem::path& hotProfiles, IStatusInfo* status)
    {
        ChartWindowSetup setup;
        setup.address = "127.0.0.1";
        setup.kind = kind;
        setup.info = Identified();
        setup.status = status;
        setup.hotProfiles = hotProfiles;
        window = std::make_unique<ChartWindow>(std::make_unique<FakeView>(parts), setup);
    }
    FakeControls& controls() { return parts.controls; }
    FakeCommands& commands() { return parts.commands; }
    WindowCommands& c() { return window->Commands(); }

    // Declared before the window and so destroyed after it: the view refers to these parts as long
    // as the window exists, its destructor included.
    FakeFormParts parts;
    std::unique_ptr<ChartWindow> window;
};

class WindowCommandsTest : public ::testing::Test {
protected:
    // The list has to be on disk before a window is made, because the window fills its hot-profile
    // menu from it. The two entries name files that do not exist yet; a test that loads one writes
    // it first.
    WindowCommandsTest()
    {
        std::filesystem::create_directories(folder / "Profiles");
        THotProfilesList list{{{"Узкая полоса", (folder / "narrow.xml").string(), 0},
                               {"Другой тип", (folder / "dm.xml").string(), 0}},
                              true};
        WriteHotProfiles(HotList(), list);
    }
    std::filesystem::path HotList() const { return folder / "hotprof.xml"; }
    // The window gets a pointer to the fixture's status bar, which outlives any window held by a
    // test body. Windows made in the same test therefore add their texts to one list.
    std::unique_ptr<CommandsWindow> Window(WindowKind kind = SwrAndGfc)
    {
        return std::make_unique<CommandsWindow>(kind, HotList(), &status);
    }
    // Saves the window's profile through the save command under a typed name.
    void SaveAs(CommandsWindow& window, const std::string& typed)
    {
        // The script answers the next file dialog with this name, so it has to be queued before
        // the command opens the dialog. With nothing queued the dialog counts as cancelled.
        messages.fileNames.push_back(typed);
        window.c().OnSaveProfile();
    }

    TestDataFolder data;
    const std::filesystem::path& folder = data.path();
    StatusBar status;
    test_support::ScriptedMessageService messages;
};

// Returns the Name attribute of an element, or its tag when it has no such attribute, so that
// controls and the other profile entries can be compared in one list. Text and comment nodes give
// an empty string.
std::string Name(xmlNode* node)
{
    if (node->type != XML_ELEMENT_NODE)
        return {};
    xmlChar* name = xmlGetProp(node, BAD_CAST "Name");
    std::string text = name ? reinterpret_cast<const char*>(name) : reinterpret_cast<const char*>(node->name);
    // xmlGetProp returns a copy that the caller must free, and the text has already been taken
    // into the std::string by now. Without the attribute the pointer is null, which free accepts.
    xmlFree(name);
    return text;
}

} // namespace

TEST_F(WindowCommandsTest, SaveAddsXmlOnlyWhenTheFileNameItselfHasNoDot)
{
    auto window = Window();
    // The dot is looked for in the last path component only. "x.d/a" has its dot in the folder and
    // becomes "x.d/a.xml", while "a.b" already has an extension of its own and is written as
    // typed.
    const struct {
        std::string typed, written;
    } cases[] = {
        {"a", "a.xml"},
        {"a.b", "a.b"},
        {"x.d/a", "x.d/a.xml"},
        {".local/p", ".local/p.xml"},
        {"x.d/a.prof", "x.d/a.prof"},
    };
    for (const auto& c : cases) {
        // The typed folder is created beforehand, so a missing file can only come from the name
        // the command chose, not from a folder that is not there.
        std::filesystem::create_directories((folder / c.typed).parent_path());
        SaveAs(*window, (folder / c.typed).string());
        EXPECT_TRUE(std::filesystem::exists(folder / c.written)) << c.typed;
    }
    EXPECT_TRUE(messages.shown.empty());
    // The front entry is the dialog of the first save, taken before any name was typed, so its
    // folder is the default one and not the one last used.
    const components::FileDialogRequest& save = messages.dialogs.front();
    EXPECT_TRUE(save.save);
    EXPECT_EQ(save.title, "Сохранить профиль");
    EXPECT_EQ(save.filter, "Файлы профилей (*.xml)");
    EXPECT_EQ(std::filesystem::path(save.folder), folder / "Profiles");
    window->c().OnOpenProfile(); // cancelled: nothing happens
    EXPECT_FALSE(messages.dialogs.back().save);
    EXPECT_EQ(messages.dialogs.back().title, "Открыть файл профиля");
    EXPECT_TRUE(messages.shown.empty());
}

TEST_F(WindowCommandsTest, OpenedProfileRestoresControlsDecimalsAndMarkers)
{
    auto source = Window();
    // Each value set here differs from what a new window has, so finding it in the target proves
    // that it travelled through the file.
    source->controls().SetValue("edtPointsNumber", 1001);
    source->controls().SetChecked("chb_use_filter", true);
    source->c().SetFrequencyPrecision(6);
    source->commands().markers.marks = "M7 at 1500";
    // Typed without an extension, so the file on disk is p.xml, the name the target opens below.
    SaveAs(*source, (folder / "Profiles/p").string());

    auto target = Window();
    messages.fileNames.push_back((folder / "Profiles/p.xml").string());
    target->c().OnOpenProfile();
    // ASSERT and not EXPECT: a box here means that the profile did not load, and its text explains
    // the failure better than the comparisons that would follow.
    ASSERT_TRUE(messages.shown.empty()) << messages.shown.front().text;
    EXPECT_EQ(target->controls().Value("edtPointsNumber"), 1001);
    EXPECT_TRUE(target->controls().Checked("chb_use_filter"));
    EXPECT_EQ(target->window->GetFrequencyPrecision(), 6);
    // The precision is more than a stored number: the frequency fields have to be switched to the
    // same count of decimals, or they would round what was loaded.
    EXPECT_EQ(target->controls().digits["edt_fixed_frequency"], 6);
    EXPECT_EQ(target->controls().digits["edtMinFreq"], 6);
    EXPECT_EQ(target->commands().markers.marks, "M7 at 1500");
}

TEST_F(WindowCommandsTest, ProfileItemHoldsControlsThenDecimalsThenMarkers)
{
    auto window = Window();
    NewXmlNode item = window->window->write_profile();
    std::vector<std::string> names;
    for (xmlNode* child = item->children; child; child = child->next)
        if (child->type == XML_ELEMENT_NODE)
            names.push_back(Name(child));
    // 79 controls take the indices 0 to 78, followed by the decimals at 79 and the markers at 80.
    // A control added to the profile shifts these numbers, and the checks below have to move with
    // it.
    ASSERT_EQ(names.size(), 79u + 2u);
    EXPECT_EQ(names.front(), "chb_use_frequency_list");
    EXPECT_EQ(names[78], "cmbRightUnits");
    EXPECT_EQ(names[79], "frequency_fract");
    EXPECT_EQ(names[80], "markerList");
}

TEST_F(WindowCommandsTest, FrequencyDecimalsFromAProfileAreKeptWithinFifteen)
{
    // One value above the range, one below it and one inside: 99 becomes 15, -3 becomes 0 and 6
    // stays 6.
    const struct {
        const char* value;
        int decimals;
    } cases[] = {{"99", 15}, {"-3", 0}, {"6", 6}};
    for (const auto& c : cases) {
        auto window = Window();
        NewXmlNode item = window->window->write_profile();
        // The value is changed in the tree that the window itself wrote, so everything else in the
        // profile stays valid and only the decimals are put to the test.
        for (xmlNode* child = item->children; child; child = child->next)
            if (Name(child) == "frequency_fract")
                xmlSetProp(child, BAD_CAST "Value", BAD_CAST c.value);
        window->window->read_profile(item.get());
        EXPECT_EQ(window->window->GetFrequencyPrecision(), c.decimals) << c.value;
        // The limited value must reach the edit fields as well, not only the number that the
        // window reports.
        EXPECT_EQ(window->controls().digits["edt_power_freq"], c.decimals) << c.value;
    }
}

TEST_F(WindowCommandsTest, AProfileOfTheOtherKindIsRefusedWithEachCommandsPrefix)
{
    {
        // dm.xml is the file that the second hot-profile entry names, so the one saved profile
        // serves both the open command and the hot profile. The dynamic window is gone before the
        // other one is made.
        auto dynamic = Window(DynMeas);
        dynamic->window->SaveProfileToFile(folder / "dm.xml", "");
    }
    auto window = Window();
    const std::string refused = "Указанный файл не содержит профиль для окон данного типа";
    // Both ways of loading have to end in the same box: the prefix of the command, then the reason
    // given by the profile itself.
    const struct {
        const char* command;
        std::function<void()> run;
        std::string prefix;
    } cases[] = {
        {"open",
         [&] {
             messages.fileNames.push_back((folder / "dm.xml").string());
             window->c().OnOpenProfile();
         },
         "Во время загрузки профиля возникла следующая ошибка: "},
        {"hot profile", [&] { window->commands().loadHot(1); }, "Во время загрузки профиля возникла следующая ошибка: "},
    };
    for (const auto& c : cases) {
        // Cleared for each case, so that exactly one box is expected from each command.
        messages.shown.clear();
        c.run();
        ASSERT_EQ(messages.shown.size(), 1u) << c.command;
        EXPECT_EQ(messages.shown[0].text, c.prefix + refused) << c.command;
        EXPECT_EQ(messages.shown[0].icon, components::Icon::Error) << c.command;
    }
    EXPECT_TRUE(status.texts.empty()); // a hot profile that did not load is not reported as loaded
}

TEST_F(WindowCommandsTest, UndoBeepsWithOneSnapshotAndRestoresTheOlderWithTwo)
{
    auto window = Window();
    window->controls().SetEnabled("mi_undo", false); // as the form starts
    window->window->ChartAfterDraw(); // the first snapshot
    EXPECT_FALSE(window->controls().Enabled("mi_undo"));
    // The only snapshot is the present state itself, so there is nothing older to go back to and
    // the command answers with a beep.
    window->c().OnUndo();
    EXPECT_EQ(window->commands().beeps, 1);

    window->controls().SetValue("edtPointsNumber", 1001);
    window->window->NotifyParamsChanged();
    // Two snapshots are now held, one with 501 points and one with 1001, and the menu item becomes
    // available.
    EXPECT_TRUE(window->controls().Enabled("mi_undo"));
    window->c().OnUndo();
    EXPECT_EQ(window->commands().beeps, 1);
    // Undo drops the newest snapshot and loads the one below it, which brings back 501 points. One
    // snapshot is left, so the menu item is disabled again and the next undo beeps.
    EXPECT_EQ(window->controls().Value("edtPointsNumber"), 501);
    EXPECT_EQ(window->window->UndoSnapshots().size(), 1u); // the restoring took no snapshot
    EXPECT_FALSE(window->controls().Enabled("mi_undo"));
    window->c().OnUndo();
    EXPECT_EQ(window->commands().beeps, 2);
}

TEST_F(WindowCommandsTest, ASnapshotThatDoesNotLoadAgainIsDroppedSilently)
{
    auto window = Window();
    window->window->ChartAfterDraw();
    // Snapshots are added at the back: the oldest has 501 points and no filter, the middle one 501
    // points with the filter, the newest 1001 points without it.
    const std::string oldest = window->window->UndoSnapshots().back();
    window->controls().SetChecked("chb_use_filter", true);
    window->window->NotifyParamsChanged();
    window->controls().SetChecked("chb_use_filter", false);
    window->controls().SetValue("edtPointsNumber", 1001);
    window->window->NotifyParamsChanged();
    ASSERT_EQ(window->window->UndoSnapshots().size(), 3u);
    const std::string newest = window->window->UndoSnapshots().back();
    // Restoring the middle state fails once the points are set back, at the filter box.
    window->controls().handlers["chb_use_filter"] = [] { throw std::runtime_error("refused"); };

    // Undo starts from the newest state and tries the middle one. That load fails halfway, so the
    // window has to be put back to the newest state, and the middle snapshot is taken out of the
    // list.
    window->c().OnUndo();
    EXPECT_TRUE(messages.shown.empty());
    EXPECT_EQ(window->commands().beeps, 0);
    EXPECT_EQ(window->window->UndoSnapshots(), (std::vector<std::string>{oldest, newest}));
    // The points had already gone back to 501 when the filter box threw, so finding 1001 here
    // shows that the half-finished restore was reversed.
    EXPECT_EQ(window->controls().Value("edtPointsNumber"), 1001);
    EXPECT_FALSE(window->controls().Checked("chb_use_filter"));
    // Two snapshots remain, the newest and the oldest, so another undo is still possible.
    EXPECT_TRUE(window->controls().Enabled("mi_undo"));
}

// A fault of the program met while the window writes or reads its profile (an index past the
// end) is no state that does not load: it leaves the undo, through the profile, to its caller
// in the profile's words, and the list keeps what it had.
TEST_F(WindowCommandsTest, AFaultOfTheProgramInTheWindowsProfileLeavesTheUndo)
{
    // The text of the exception `run` lets out, which must not be the profile's failure.
    const auto fault = [](const std::function<void()>& run) -> std::string {
        try {
            run();
        } catch (const ns_profile::failure& e) {
            return std::string("the profile's failure: ") + e.what();
        } catch (const std::runtime_error& e) {
            return e.what();
        }
        return "nothing";
    };
    auto window = Window();
    window->window->ChartAfterDraw();
    window->controls().SetChecked("chb_use_filter", true);
    window->window->NotifyParamsChanged();
    const std::vector<std::string> kept = window->window->UndoSnapshots();
    ASSERT_EQ(kept.size(), 2u);

    // The fault arises while the markers are being written, that is while the snapshot is still
    // being collected, so nothing may have been added to the list.
    window->commands().markers.writeFault = true;
    window->controls().SetValue("edtPointsNumber", 1001);
    const std::string written = fault([&] { window->window->NotifyParamsChanged(); });
    // rfind with position 0 matches only at the start of the text, which makes this a test of the
    // prefix.
    EXPECT_EQ(written.rfind(std::string(ns_profile::CollectFailed) + ": ", 0), 0u) << written;
    // The 2 covers the colon and the space after the prefix, so the text must go on with at least
    // one character of the original error.
    EXPECT_GT(written.size(), std::string(ns_profile::CollectFailed).size() + 2) << "the fault's own words are kept";
    EXPECT_EQ(window->window->UndoSnapshots(), kept);
    window->commands().markers.writeFault = false;

    // at(0) on an empty vector throws std::out_of_range, an error of the program and not of the
    // profile's contents. A std::runtime_error at the same place, as in the test before, only
    // drops the snapshot.
    window->controls().handlers["chb_use_filter"] = [] { (void)std::vector<int>{}.at(0); };
    EXPECT_EQ(fault([&] { window->c().OnUndo(); }).rfind("Ошибка в модуле swr_and_gfc ", 0), 0u);
    // Unlike a snapshot that does not load, a fault of the program must not cost the user a state,
    // so both snapshots are still there.
    EXPECT_EQ(window->window->UndoSnapshots(), kept);
    EXPECT_TRUE(messages.shown.empty());

    // The fault left the undo midway: the window takes its states again afterwards.
    window->controls().handlers.erase("chb_use_filter");
    // A new value is needed so that there is a new state to record. The list has to grow from two
    // entries to three.
    window->controls().SetValue("edtPointsNumber", 2001);
    window->window->NotifyParamsChanged();
    EXPECT_EQ(window->window->UndoSnapshots().size(), kept.size() + 1);
}

TEST_F(WindowCommandsTest, HotProfilesAreReadSetUpLoadedAndWrittenBack)
{
    {
        // narrow.xml is the file behind the first hot-profile entry; with 51 points it differs
        // from the 501 of a new window.
        auto narrow = Window();
        narrow->controls().SetValue("edtPointsNumber", 51);
        narrow->window->SaveProfileToFile(folder / "narrow.xml", "");
    }
    auto window = Window();
    EXPECT_EQ(window->commands().hotMenu, (std::vector<std::string>{"Узкая полоса", "Другой тип"}));
    window->commands().loadHot(0);
    EXPECT_TRUE(messages.shown.empty());
    EXPECT_EQ(window->controls().Value("edtPointsNumber"), 51);
    EXPECT_EQ(status.texts, std::vector<std::string>{"Загружен профиль " + (folder / "narrow.xml").string()});
    // The list has two entries, so index 5 is past its end. It must neither show a box nor add a
    // second text to the status bar.
    window->commands().loadHot(5); // no such entry
    EXPECT_EQ(status.texts.size(), 1u);

    // Plays the user in the set-up dialog: it changes the list in place and sets the edited flag.
    window->commands().editHot = [&](THotProfilesList& list) {
        list.items.push_back({"Широкая", (folder / "wide.xml").string(), scCtrl | 'W'});
        list.edited = true;
    };
    window->c().OnSetUpHotProfiles();
    EXPECT_EQ(window->commands().hotMenu.back(), "Широкая");
    // The file is read only after the window has gone, so whatever its destruction writes is part
    // of what gets checked. The shortcut has to survive the way through the file with its modifier
    // and its letter.
    window.reset();
    THotProfilesList written;
    ASSERT_TRUE(ReadHotProfiles(HotList(), written));
    ASSERT_EQ(written.items.size(), 3u);
    EXPECT_EQ(written.items[2].HotKey, scCtrl | 'W');
}

TEST_F(WindowCommandsTest, MarkerTemplatesUseTheirFolderAndReportFailures)
{
    auto window = Window();
    FakeMarkers& markers = window->commands().markers;
    const struct {
        const char* name;
        bool save;
        int result;
        bool throws;
        const char* message;
    } cases[] = {
        {"saved", true, 0, false, nullptr},
        {"not saved", true, 1, false, "Ошибка при сохранении файла"},
        {"opened", false, 0, false, nullptr},
        {"not opened", false, -1, false, "Ошибка при открытии файла"},
        {"no marker set", false, 0, true, "Ошибка при открытии файла"},
    };
    for (const auto& c : cases) {
        messages.shown.clear();
        // Both results are set because each case uses only one of the two commands; the other
        // value has no effect.
        markers.saveResult = markers.loadResult = c.result;
        markers.loadThrows = c.throws;
        messages.fileNames.push_back((folder / "Markers/set.mrk").string());
        // A recorder for each case, so that a line logged for one file is not counted for the
        // next.
        test_support::LogRecorder log;
        c.save ? window->c().OnSaveMarkers() : window->c().OnOpenMarkers();
        // A file that is no marker set keeps its own words in the log.
        EXPECT_EQ(log.After("Ошибка при открытии файла " + (folder / "Markers/set.mrk").string()),
                  c.throws ? std::vector<std::string>{"Ошибка загрузки XML"} : std::vector<std::string>{}) << c.name;
        const components::FileDialogRequest& dialog = messages.dialogs.back();
        EXPECT_EQ(dialog.save, c.save) << c.name;
        EXPECT_EQ(dialog.title, c.save ? "Сохранить шаблон маркеров" : "Открыть шаблон маркеров") << c.name;
        EXPECT_EQ(dialog.filter, "Файлы шаблонов маркеров (*.mrk)") << c.name;
        EXPECT_EQ(std::filesystem::path(dialog.folder), folder / "Markers") << c.name;
        if (c.message)
            EXPECT_EQ(messages.Texts(), std::vector<std::string>{c.message}) << c.name;
        else
            EXPECT_TRUE(messages.shown.empty()) << c.name;
    }
    // The fake also records the attempts that fail: two of the five cases save and three open.
    EXPECT_EQ(markers.saved.size(), 2u);
    EXPECT_EQ(markers.loaded.size(), 3u);

    // The markers start out active, so the first toggle switches them off and the second on again.
    window->c().OnToggleMarkers();
    EXPECT_FALSE(markers.activated);
    window->c().OnToggleMarkers();
    EXPECT_TRUE(markers.activated);
    window->c().OnReport();
    EXPECT_EQ(markers.reports, 1);
}

TEST_F(WindowCommandsTest, DisplayFaceCountsOnlyTitledSeries)
{
    auto window = Window();
    WindowCommands& face = window->c();
    // Traces 0 to 14 have titles, the last of them being memory slot 8 at 6 + 8 = 14. The chart
    // has a trace 15 as well, but without a title it ends the count, and its index is refused just
    // like -1.
    EXPECT_EQ(face.GetTraceCount(), 15);
    TracePen pen;
    std::string title;
    EXPECT_EQ(face.GetTracePen(14, pen, title), 0);
    EXPECT_EQ(title, "Память9");
    EXPECT_EQ(face.GetTracePen(15, pen, title), -1);
    EXPECT_EQ(face.GetTracePen(-1, pen, title), -1);

    const TracePen red{0x0000FF, 2, 3};
    face.SetTracePen(1, red);
    EXPECT_EQ(window->parts.chart.Trace(1).pen, red);
    // Trace 1 belongs to the right axis, so the axis title takes on the colour of its pen.
    EXPECT_EQ(window->parts.chart.titleColors[Axis::Right], red.color);
    face.SetTracePen(6, red); // "Память1": no axis title follows it
    EXPECT_EQ(window->parts.chart.Trace(6).pen, red);
    EXPECT_EQ(window->parts.chart.titleColors.count(Axis::Left), 0u);
    // A copy of the pen from before the call, to show that the index past the titled series
    // changed nothing.
    const TracePen untitled = window->parts.chart.Trace(15).pen;
    face.SetTracePen(15, {0x00FF00, 0, 1}); // past the titled series: nothing
    EXPECT_EQ(window->parts.chart.Trace(15).pen, untitled);
}

TEST_F(WindowCommandsTest, DisplayDialogFollowsTheActiveWindowAndLeavesAClosedOne)
{
    // Declared before the windows and so destroyed after them, because a window detaches itself
    // from the dialog when it goes away.
    FakeParamsDialog dialog; // the main window's one dialog
    auto first = Window();
    auto second = Window();
    first->commands().sharedDialog = second->commands().sharedDialog = &dialog;

    first->c().OnParamsDialog();
    EXPECT_TRUE(dialog.visible);
    EXPECT_EQ(dialog.window, &first->c());
    // Attaching again would make the dialog take the present values as the ones Cancel restores,
    // so the count of attachments has to stay at 1.
    first->window->OnActivated(); // already attached: what Cancel puts back stays
    EXPECT_EQ(dialog.attaches, 1);
    second->window->OnActivated();
    EXPECT_EQ(dialog.window, &second->c());
    EXPECT_FALSE(first->c().ParamsDialogAttached());
    EXPECT_TRUE(second->c().ParamsDialogAttached());
    // A profile read into a window brings the shown dialog to it with the decimals it read.
    first->window->read_profile(first->window->write_profile().get());
    EXPECT_EQ(dialog.window, &first->c());

    // The same command opens and closes: given in the window the dialog is attached to, it hides
    // the dialog and detaches it.
    first->c().OnParamsDialog();
    EXPECT_FALSE(dialog.visible);
    EXPECT_EQ(dialog.window, nullptr);
    second->window->OnActivated(); // a hidden dialog follows no window
    EXPECT_EQ(dialog.window, nullptr);

    second->c().OnParamsDialog();
    EXPECT_EQ(dialog.window, &second->c());
    second.reset(); // the window going away detaches it
    EXPECT_EQ(dialog.window, nullptr);
}

TEST_F(WindowCommandsTest, TouchstoneExportWritesTheChannelTracesChosen)
{
    auto window = Window();
    window->parts.chart.Trace(0).Set({100, 200}, {-1.5, -2.5});
    window->parts.chart.Trace(1).Set({100, 200}, {-20, -30});
    // The pair holds positions in the list of choices, S11 first. Crossing them over shows that
    // the choice is followed and not simply the order of the traces.
    window->commands().chosen = std::make_pair(1, 0); // S11 the right trace, S21 the left
    messages.fileNames.push_back((folder / "out.s2p").string());
    window->c().OnSaveS2P();
    EXPECT_EQ(window->commands().choices, (std::vector<std::string>{"Левый", "Правый"}));
    ASSERT_TRUE(messages.shown.empty()) << messages.shown.front().text;

    // The smallest trace the reader can fill; an index has to stay below Count, since the vectors
    // are read directly.
    struct Trace : IS2PTrace {
        std::string Title() const override { return {}; }
        int Count() const override { return static_cast<int>(x.size()); }
        double X(int i) const override { return x[i]; }
        double Y(int i) const override { return y[i]; }
        void Clear() override { x.clear(), y.clear(); }
        void Add(double px, double py) override { x.push_back(px), y.push_back(py); }
        std::vector<double> x, y;
    } s11, s21;
    // The file is read back through the same module that wrote it, and 0 means that it was read.
    // The levels are compared with a tolerance, the frequencies exactly.
    ASSERT_EQ(ReadS2P(s11, s21, (folder / "out.s2p").string()), 0);
    EXPECT_TRUE(Near(s11.y, {-20, -30}));
    EXPECT_TRUE(Near(s21.y, {-1.5, -2.5}));
    EXPECT_EQ(s11.x, (std::vector<double>{100, 200}));
}

TEST_F(WindowCommandsTest, TouchstoneImportFillsTheTwoMemoriesChosen)
{
    auto window = Window();
    // The header sets hertz, decibels with angles and 50 ohms. Each row then has the frequency and
    // the pairs for S11, S21, S12 and S22. The temporary stream closes the file at the end of the
    // statement, before the command reads it.
    std::ofstream(folder / "in.s2p") << "# HZ S DB R 50\n"
                                        "100000000 -11 0 -21 0 0 0 0 0\n"
                                        "200000000 -12 0 -22 0 0 0 0 0\n";
    window->commands().chosen = std::make_pair(2, 0); // S11 → "Память3", S21 → "Память1"
    messages.fileNames.push_back((folder / "in.s2p").string());
    window->c().OnLoadS2P();
    ASSERT_TRUE(messages.shown.empty()) << messages.shown.front().text;
    EXPECT_EQ(window->commands().choices,
              (std::vector<std::string>{"Память1", "Память2", "Память3", "Память4", "Память5"}));
    FakeChart& chart = window->parts.chart;
    EXPECT_TRUE(Near(chart.Trace(8).y, {-11, -12}));
    // The file gives 100000000 Hz and the chart holds 100, so the import converts to megahertz.
    EXPECT_EQ(chart.Trace(8).x, (std::vector<double>{100, 200}));
    EXPECT_TRUE(chart.Trace(8).active);
    EXPECT_TRUE(Near(chart.Trace(6).y, {-21, -22}));
    EXPECT_TRUE(chart.Trace(6).active);
    EXPECT_TRUE(chart.Trace(7).y.empty());
    // Slot 0 reveals buttons 0 and 1, slot 2 reveals 2 and 3. A missing entry reads as false here,
    // so each of these buttons must have been shown by the import.
    for (int slot : {0, 1, 2, 3}) // the buttons of the memories filled and of the next ones
        EXPECT_TRUE(window->controls().visible[TraceMemories::ButtonName(slot)]) << slot;
    EXPECT_FALSE(window->controls().visible[TraceMemories::ButtonName(4)]);

    // A file that does not read says why and where, asks for no traces and leaves the memories
    // as they were.
    std::ofstream(folder / "bad.s2p") << "# HZ S DB R 50\n100000000 oops\n";
    messages.fileNames.push_back((folder / "bad.s2p").string());
    // Emptied so that a list filled by the first import is not mistaken for a question asked by
    // the second.
    window->commands().choices.clear();
    window->c().OnLoadS2P();
    // The second field of the second line is the one that is not a number, and the box has to name
    // both the text and the line.
    EXPECT_EQ(messages.Texts(), std::vector<std::string>{"Не удалось прочитать данные из файла «" +
                                                         (folder / "bad.s2p").string() +
                                                         "»: нечисловое значение «oops» в строке 2."});
    EXPECT_TRUE(window->commands().choices.empty());
    EXPECT_TRUE(Near(chart.Trace(8).y, {-11, -12}));
}

TEST_F(WindowCommandsTest, RelationPresetsComeFromTheDataFolderAndAnUnreadableFileOnlyWarns)
{
    // 0 is a preset file that was read, -1 one that was not.
    for (int result : {0, -1}) {
        messages.shown.clear();
        FakeFormParts parts;
        // Set before the window is made, because the presets are loaded in its constructor.
        parts.chart.presetResult = result;
        ChartWindowSetup setup;
        setup.address = "127.0.0.1";
        setup.info = Identified();
        ChartWindow window(std::make_unique<FakeView>(parts), setup);
        EXPECT_EQ(parts.chart.presetFile, (folder / "RelationPreset.xml").string());
        if (result == 0) {
            EXPECT_TRUE(messages.shown.empty());
            continue;
        }
        ASSERT_EQ(messages.shown.size(), 1u);
        // The box names the file and the reason.
        const std::string presets = (folder / "RelationPreset.xml").string();
        // The reason depends on whether the file is there: an existing one is called damaged, a
        // missing one is reported as not found.
        EXPECT_EQ(messages.shown[0].text, "Невозможно открыть файл предустановок связных маркеров «" + presets + "»: " +
                                              (std::filesystem::exists(presets) ? "содержимое файла повреждено" : "нет такого файла или папки"));
        EXPECT_EQ(messages.shown[0].caption, "Ошибка");
        EXPECT_EQ(window.GetWindowKind(), SwrAndGfc); // the window goes on
    }
}

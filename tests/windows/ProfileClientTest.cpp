// The window as a profile client: profile files, undo snapshots, the before-exit settings
// counted per window kind, and the profile named on the command line.
#include "StationFixture.h"
#include "WindowFixture.h"

#include <cstdlib>
#include <fstream>
#include <iterator>
#include <map>

using namespace windows;
using namespace windows_test;

namespace {

// The program settings' counts, with save-on-exit chosen by the test.
class Counter : public IWindowCounter {
public:
    // A kind not seen before starts from the map's zero entry, so its first window gets 1 back and
    // its second 2.
    int AddWindowOfKind(int kind) override { return ++counts[kind]; }
    int RemoveWindowOfKind(int kind) override
    {
        // An unknown kind gives -1 and adds no entry. A known one counts down and stops at zero:
        // 2, 1, 0, and 0 again.
        auto it = counts.find(kind);
        if (it == counts.end())
            return -1;
        return it->second = std::max(it->second - 1, 0);
    }
    bool GetSaveSettingsOnExit() const override { return saveOnExit; }
    std::map<int, int> counts;
    bool saveOnExit = true;
};

// The windows get a bare pointer to `counter`, so they must be gone before the fixture is; as
// locals of the test bodies they are. `data` has to stay declared before `folder`, which refers to
// a path taken from it. `messages` collects the boxes the windows show, and a test reads them in
// the order shown.
class ProfileClient : public ::testing::Test {
protected:
    std::unique_ptr<WindowFixture> Window(WindowKind kind = SwrAndGfc)
    {
        // Windows made here within one test share one counter, so the second of a kind raises the
        // count to 2 and closing one brings it back to 1.
        return std::make_unique<WindowFixture>(kind, Identified(), &counter);
    }
    // This has to match the window's own file name letter for letter, "settins" included. With
    // another spelling the checks that the file does not exist would pass without proving
    // anything.
    std::filesystem::path BeforeExit() const { return folder / "swr_gfc_before_exit_settins.xml"; }

    TestDataFolder data;
    const std::filesystem::path& folder = data.path();
    Counter counter;
    test_support::ScriptedMessageService messages;
};

} // namespace

// The first draw is what loads the before-exit settings, and closing the last window of the kind
// is what saves them. Three windows show both halves: two overlap and leave one file, the third
// opens from it.
TEST_F(ProfileClient, OnlyTheLastWindowOfItsKindSavesAndANewWindowLoadsIt)
{
    auto first = Window();
    auto second = Window();
    first->window->ChartAfterDraw();
    second->window->ChartAfterDraw();
    EXPECT_EQ(messages.shown.size(), 2u); // no before-exit file yet: one box per window
    // `rfind(text, 0) == 0` asks whether the message begins with the text; what follows it is left
    // open.
    EXPECT_EQ(messages.shown[0].text.rfind("Во время загрузки сохраненных при выходе настроек", 0), 0u);
    // The value goes into the second window alone, so finding 1001 in the third shows whose
    // settings were written.
    second->controls().SetValue("edtPointsNumber", 1001);
    // The count falls from 2 to 1 here, so nothing is saved yet; the next reset takes it to 0 and
    // the file appears.
    first.reset();
    EXPECT_FALSE(std::filesystem::exists(BeforeExit()));
    second.reset();
    ASSERT_TRUE(std::filesystem::exists(BeforeExit()));

    auto third = Window();
    third->window->ChartAfterDraw();
    EXPECT_EQ(third->controls().Value("edtPointsNumber"), 1001);
    // Still the two boxes from before: with the file in place the third window loads without a
    // message.
    EXPECT_EQ(messages.shown.size(), 2u);
    EXPECT_EQ(third->window->UndoSnapshots().size(), 1u); // the loaded state, taken once
}

TEST_F(ProfileClient, AWindowClosedBeforeItsFirstDrawWritesNothing)
{
    // A window that has drawn goes first and does leave a file, which shows that saving works in
    // this setup. With that file removed, a later one could come just from the undrawn window.
    auto drawn = Window();
    drawn->window->ChartAfterDraw();
    drawn.reset();
    ASSERT_TRUE(std::filesystem::exists(BeforeExit()));
    std::filesystem::remove(BeforeExit());
    auto never = Window();
    never.reset();
    EXPECT_FALSE(std::filesystem::exists(BeforeExit()));
    // The window that never drew was still counted in and out again.
    EXPECT_EQ(counter.counts[SwrAndGfc], 0);
}

// The switch governs loading as well as saving: the draw finds no before-exit file, yet shows no
// box, unlike in the first test. It is cleared before the window exists, so that the draw already
// sees it.
TEST_F(ProfileClient, NothingSavedWithoutSaveOnExit)
{
    counter.saveOnExit = false;
    auto window = Window();
    window->window->ChartAfterDraw();
    window.reset();
    EXPECT_FALSE(std::filesystem::exists(BeforeExit()));
    EXPECT_TRUE(messages.shown.empty());
}

// A profile saved by a dynamic window must not open in a sweep window. The second argument of the
// load is put in front of the message, so the user sees which action failed.
TEST_F(ProfileClient, AProfileOfTheOtherKindIsRefused)
{
    auto dynamic = Window(DynMeas);
    dynamic->window->SaveProfileToFile(folder / "dm.xml", "Сохранение: ");
    // Saving must have gone without a box, or `shown[0]` below would not be the refusal.
    ASSERT_TRUE(messages.shown.empty());
    auto sweep = Window();
    sweep->window->LoadProfileFromFile(folder / "dm.xml", "Загрузка: ");
    ASSERT_EQ(messages.shown.size(), 1u);
    EXPECT_EQ(messages.shown[0].text, "Загрузка: Указанный файл не содержит профиль для окон данного типа");
    sweep->window->LoadProfileFromFile(folder / "missing.xml", "Загрузка: ");
    EXPECT_EQ(messages.shown.back().text.rfind("Загрузка: ", 0), 0u);
}

TEST_F(ProfileClient, ProfileRoundTripRestoresControlsAndFrequencyDecimals)
{
    auto source = Window();
    source->controls().SetValue("edtMinFreq", 100);
    source->controls().SetValue("edtMaxFreq", 2000);
    source->controls().SetChecked("chb_use_adaptive_average", true);
    source->controls().combos["cmbRightChannel"].SetCurrentIndex(3); // "A/R"
    source->window->SaveProfileToFile(folder / "p.xml", "");
    auto target = Window();
    target->window->LoadProfileFromFile(folder / "p.xml", "");
    // The streamed part is evaluated when the check fails, so `front()` is not called on an empty
    // list. Moving it out of the macro would lose that protection.
    EXPECT_TRUE(messages.shown.empty()) << messages.shown.front().text;
    EXPECT_EQ(target->controls().Value("edtMinFreq"), 100);
    EXPECT_TRUE(target->controls().Checked("chb_use_adaptive_average"));
    EXPECT_EQ(target->controls().Text("cmbRightChannel"), "A/R");
    // Loading "A/R" also has to refill the mode list that depends on the channel; three entries
    // show that it did.
    EXPECT_EQ(target->controls().combos["cmbRightMode"].items.size(), 3u); // the ratio modes
    EXPECT_EQ(target->parts.chart.ranges[Axis::Bottom], std::make_pair(100.0, 2000.0));
    EXPECT_EQ(target->window->GetFrequencyPrecision(), 3);
}

// A profile's start and stop decide its sweep, within the range of the instrument at hand: a
// profile whose centre and span disagree with them (as a К5Т-18 window once saved them) opens
// with centre and span that follow start and stop, in a К5Т-18 window as saved and in a К5Т-04
// window held to 4000 MHz, which the К5Т-04 window says naming the stop it cut.
TEST_F(ProfileClient, AProfilesStartAndStopDecideWithinTheRangeOfTheInstrumentAtHand)
{
    // Start 1000 and stop 15000 call for centre 8000 and span 14000. The values entered, 2005 and
    // 3990, belong to a sweep from 10 to 4000 instead, and they are set last so that the saved
    // profile carries the disagreement.
    WindowFixture source(SwrAndGfc, Identified(20000));
    source.controls().SetValue("edtMinFreq", 1000);
    source.controls().SetValue("edtMaxFreq", 15000);
    source.controls().SetValue("edt_cnt_freq", 2005);
    source.controls().SetValue("edt_delta_freq", 3990);
    source.window->SaveProfileToFile(folder / "p.xml", "");
    struct Case {
        std::uint32_t upper;
        double stop, centre, span;
        bool told;
    };
    // With the upper limit 4000 the stop is cut from 15000 to 4000, so the centre becomes (1000 +
    // 4000) / 2 = 2500 and the span 4000 - 1000 = 3000. With 20000 nothing is cut and no message
    // is due.
    for (const Case& c : {Case{20000, 15000, 8000, 14000, false}, Case{4000, 4000, 2500, 3000, true}}) {
        SCOPED_TRACE(c.upper);
        // Both passes share the fixture's message list; without clearing, the count below would
        // include the earlier pass.
        messages.shown.clear();
        WindowFixture target(SwrAndGfc, Identified(c.upper));
        ASSERT_TRUE(target.window->LoadProfileFromFile(folder / "p.xml", ""));
        EXPECT_EQ(target.controls().Value("edtMinFreq"), 1000);
        EXPECT_EQ(target.controls().Value("edtMaxFreq"), c.stop);
        EXPECT_EQ(target.controls().Value("edt_cnt_freq"), c.centre);
        EXPECT_EQ(target.controls().Value("edt_delta_freq"), c.span);
        EXPECT_EQ(target.parts.chart.ranges[Axis::Bottom], std::make_pair(1000.0, c.stop));
        ASSERT_EQ(messages.shown.size(), c.told ? 1u : 0u);
        if (c.told) {
            const std::string& text = messages.shown[0].text;
            // The start names the instrument and its range, the end the stop that was cut and the
            // limits now in force. Wording between the two is not checked.
            EXPECT_TRUE(text.starts_with("Частоты профиля вне диапазона прибора К5Т-04 10…4000 МГц:")) << text;
            EXPECT_TRUE(text.ends_with(" 15000 МГц — значения ограничены диапазоном прибора: 1000…4000 МГц.")) << text;
        }
    }
}

TEST_F(ProfileClient, SevenChangesLeaveTheSixNewestSnapshots)
{
    auto window = Window();
    window->window->ChartAfterDraw();
    for (int i = 0; i < 7; ++i) {
        // Each pass sets a new value, from 101 up to 101 + 2 * 6 = 113, because the text of the
        // newest snapshot is looked up below by that last number.
        window->controls().SetValue("edtPointsNumber", 101 + 2 * i);
        window->window->NotifyParamsChanged();
    }
    ASSERT_EQ(window->window->UndoSnapshots().size(), 6u);
    EXPECT_NE(window->window->UndoSnapshots().back().find("Text=\"113\""), std::string::npos);
    window->window->NotifyParamsChanged(); // unchanged: nothing added, the oldest still dropped
    EXPECT_EQ(window->window->UndoSnapshots().size(), 5u);
}

// A saved profile is handed over through the mode's start context, as a command line would do it.
// The first start finds its file, the second names one that does not exist and must report it with
// the command line's prefix.
TEST_F(Station, ProfileNamedOnTheCommandLineIsLoadedWithItsPrefix)
{
    StartEmulator();
    {
        WindowFixture source;
        source.controls().SetValue("edtPointsNumber", 201);
        source.window->SaveProfileToFile(Path("cmd.xml"), "");
    }
    windows::MeasurementModeContext context;
    context.hardware = hardware.get();
    context.a = context.b = context.r = &detector;
    hardware->GetInfo(context.info);
    context.invoker = &invoker;
    context.controller.loadProfile = true;
    context.controller.profilePath = Path("cmd.xml");
    controller = windows::StartMeasurementMode(SwrAndGfc, context, std::make_unique<FakeView>(parts));
    EXPECT_EQ(controls().Value("edtPointsNumber"), 201);
    // In a plain assignment the new controller would be built before the old one is destroyed.
    // Resetting first keeps two from sharing `parts` and the hardware at the same time.
    controller.reset();
    context.controller.profilePath = Path("none.xml");
    controller = windows::StartMeasurementMode(SwrAndGfc, context, std::make_unique<FakeView>(parts));
    ASSERT_FALSE(messages.shown.empty());
    EXPECT_EQ(messages.shown.back().text.rfind(nsK5TGraph::CommandLineProfilePrefix, 0), 0u);
}

TEST(FrequencyDecimals, HeldToZeroToFifteen)
{
    // Text without a number gives 0 and a negative one is raised to 0. The last entry is too long
    // for an integer type and must end at the upper limit 15, not wrap to some other value.
    const std::pair<const char*, int> cases[] = {
        {"3", 3}, {"15", 15}, {"40", 15}, {"-3", 0}, {"abc", 0}, {"99999999999999999999999", 15}};
    for (auto [text, decimals] : cases)
        EXPECT_EQ(FrequencyDecimals(text), decimals) << text;
}

// Limits of 0.25 to 0.75 make sense in "раз", so the unit has to survive the load along with them.
TEST_F(ProfileClient, OpeningAProfileAppliesTheLimitsAndKeepsTheUnitsOfTheMode)
{
    auto source = Window();
    source->controls().combos["cmbLeftMode"].SetCurrentIndex(1); // "Модуль КП"
    source->window->OnChannelChanged(0);
    source->controls().combos["cmbLeftUnits"].SetCurrentIndex(1); // "раз"
    source->controls().SetValue("edtMinL", 0.25);
    source->controls().SetValue("edtMaxL", 0.75);
    source->controls().SetValue("edtMinR", -33);
    source->window->SaveProfileToFile(folder / "p.xml", "");

    auto target = Window();
    // The axis starts from a range the profile does not hold, so the limits found below must come
    // from the load.
    target->parts.chart.SetAxisRange(Axis::Left, -60, 20);
    target->window->LoadProfileFromFile(folder / "p.xml", "");
    EXPECT_TRUE(messages.shown.empty()) << messages.shown.front().text;
    EXPECT_EQ(target->parts.chart.ranges[Axis::Left], std::make_pair(0.25, 0.75));
    EXPECT_EQ(target->parts.chart.ranges[Axis::Right].first, -33);
    EXPECT_EQ(target->controls().Text("cmbLeftUnits"), "раз");
    EXPECT_TRUE(target->controls().combos["cmbLeftUnits"].enabled);
}

TEST_F(ProfileClient, AnAbsurdFrequencyDecimalsInAProfileIsHeld)
{
    auto window = Window();
    window->window->SaveProfileToFile(folder / "p.xml", "");
    std::string text = test_support::ReadFile(folder / "p.xml");
    const std::string stored = "Name=\"frequency_fract\" Value=\"3\"";
    const auto at = text.find(stored);
    // `replace` throws for a position of `npos`, so the test stops here if the stored text has
    // changed its form.
    ASSERT_NE(at, std::string::npos);
    text.replace(at, stored.size(), "Name=\"frequency_fract\" Value=\"400\"");
    // The temporary stream closes at the end of this statement, so the file is complete before it
    // is loaded. Binary mode keeps line ends as they were read.
    std::ofstream(folder / "p.xml", std::ios::binary) << text;
    window->window->LoadProfileFromFile(folder / "p.xml", "");
    EXPECT_TRUE(messages.shown.empty());
    EXPECT_EQ(window->window->GetFrequencyPrecision(), 15);
}

// With the fixed grid chosen, the load must hand the reference level and scale to the chart in
// place of the axis limits.
TEST_F(ProfileClient, AProfileWithTheFixedGridPlacesTheAxesByItsReferenceLevels)
{
    auto source = Window();
    source->controls().CheckRadio({"RadioButtonScaleAdaptive", "RadioButtonScaleFixed"}, "RadioButtonScaleFixed");
    source->controls().SetValue("edtRefLevelL", -20);
    source->controls().SetValue("edtRefScaleR", 2);
    source->window->SaveProfileToFile(folder / "p.xml", "");

    auto target = Window();
    target->window->LoadProfileFromFile(folder / "p.xml", "");
    EXPECT_TRUE(messages.shown.empty());
    EXPECT_EQ(target->parts.chart.refLevels[Axis::Left].level, -20);
    EXPECT_EQ(target->parts.chart.refLevels[Axis::Right].scale, 2);
    // `count` looks without adding; indexing the map would create the entry whose absence is being
    // checked.
    EXPECT_EQ(target->parts.chart.ranges.count(Axis::Left), 0u); // the hidden limits stay out
}

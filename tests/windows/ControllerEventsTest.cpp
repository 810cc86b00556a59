// The controller's handling of the chain's events, the reset before a run after an error, and
// the texts of its file errors; over a recording instrument.
#include "StationFixture.h"

#include "engine/Filter.h"
#include "link/GraphEvent.h"

#include <algorithm>
#include <atomic>

using namespace windows;
using namespace windows_test;

namespace {

// Position of the first request of that name, or the count when there is none.
std::size_t First(const std::vector<std::string>& names, const std::string& name)
{
    // std::find gives end() for a missing name, so the result then equals names.size(). A test can
    // therefore check absence by comparing with the size, and presence by asking for less than it.
    return static_cast<std::size_t>(std::find(names.begin(), names.end(), name) - names.begin());
}

// Opens a measurement window over a recording instrument for each test, then drives it in two
// ways: events handed straight to the controller, and button clicks whose effect is read from the
// recorded requests.
class ControllerEvents : public Station {
protected:
    void SetUp() override
    {
        StartRecordingInstrument();
        Open(SwrAndGfc);
    }
    // Keeps no pointer to the event, so it suits events that are not looked at afterwards. The
    // question test builds its own event because it reads the answer from it and deletes it.
    void Send(std::uint8_t type, std::uint8_t kind, const std::string& name)
    {
        controller->ProcessEvent(NewGraphEvent(nullptr, type, kind, name, nullptr));
    }
    // Makes the first sweep of the run fail with an instrument error.
    void FailFirstRun()
    {
        recording->SetScript([this](const InstrumentRequest& r) -> std::optional<InstrumentReply> {
            // The order of the two conditions matters: runs is counted up for run requests alone,
            // so settings sent before the sweep do not use up the failure. The first run sees 0
            // and gets the error reply; later ones see 1 or more and get no scripted reply.
            if (!r.IsRun() || runs++ != 0)
                return std::nullopt;
            InstrumentReply reply;
            // 0x8007 is 32775, beyond the signed 16-bit range, so the cast stores it as -32761.
            reply.status = static_cast<std::int16_t>(0x8007);
            return reply;
        });
    }
    bool RunSeen()
    {
        // One copy of the list serves both the search and the size, so requests recorded meanwhile
        // cannot make the two disagree.
        const auto names = recording->RequestNames();
        return First(names, "RUN") < names.size();
    }

    std::atomic<int> runs{0};
};

} // namespace

// Kind 2 shows the dialog with the event's name as its text, and kind 3 hides it and clears the
// window's pointer to it. The name used here is the one that has a meaning of its own with kind 4
// in the next test, so a handler that looked at names first would fail.
TEST_F(ControllerEvents, SyncWaitNotificationsAreTestedBeforeNames)
{
    Send(1, 2, "HaveStopped"); // a wait notification whatever its name
    EXPECT_TRUE(parts.syncWait.IsVisible());
    EXPECT_EQ(parts.syncWait.Text(), "HaveStopped");
    EXPECT_EQ(window().GetSyncWaitForm(), &parts.syncWait);
    Send(1, 3, "");
    EXPECT_FALSE(parts.syncWait.IsVisible());
    EXPECT_EQ(window().GetSyncWaitForm(), nullptr);
}

// A stop holds back the dialog but not its text, so a late wait notification changes what
// IsVisible gives in no way. The HaveStopped event lifts the hold, and the next notification shows
// the dialog again.
TEST_F(ControllerEvents, NoWaitDialogAfterStopButItsTextFollows)
{
    controller->OnStop();
    Send(1, 2, "Ожидание синхронизации 127.0.0.1");
    EXPECT_FALSE(parts.syncWait.IsVisible());
    EXPECT_EQ(parts.syncWait.Text(), "Ожидание синхронизации 127.0.0.1");
    Send(1, 4, "HaveStopped"); // allowed again
    Send(1, 2, "снова");
    EXPECT_TRUE(parts.syncWait.IsVisible());
}

// The answer travels back in an int hung on the event: 0 for Yes and 1 for No, whichever of the
// two tried types the question has.
TEST_F(ControllerEvents, QuestionsAreAnsweredAndLeftToTheSender)
{
    struct {
        std::uint8_t type;
        components::Answer answer;
        int stored;
    } cases[] = {{0, components::Answer::Yes, 0}, {0, components::Answer::No, 1}, {3, components::Answer::Yes, 0}};
    for (const auto& c : cases) {
        // The answer has to be queued first, because the question is asked and answered inside
        // ProcessEvent.
        messages.answers.push_back(c.answer);
        GraphEvent* question = NewGraphEvent(nullptr, c.type, 1, "Подключите нагрузку", nullptr);
        controller->ProcessEvent(question);
        ASSERT_NE(question->GetEventData(), nullptr); // not deleted: the sender reads the answer
        EXPECT_EQ(*static_cast<int*>(question->GetEventData()), c.stored);
        EXPECT_EQ(messages.shown.back().buttons, components::Buttons::YesNo);
        // The int is reached through the event, so it is deleted before the event.
        delete static_cast<int*>(question->GetEventData());
        delete question;
    }
}

// Type 0 is shown as information and type 3 as an error, both with the time appended after "\n\r".
TEST_F(ControllerEvents, MessagesCarryTheTimeAndStop)
{
    struct {
        std::uint8_t type;
        components::Icon icon;
    } cases[] = {{0, components::Icon::Information}, {3, components::Icon::Error}};
    for (const auto& c : cases) {
        Send(c.type, 0, "Ошибка в работе прибора");
        EXPECT_EQ(messages.shown.back().text, "Ошибка в работе прибора\n\r12:34:56");
        EXPECT_EQ(messages.shown.back().icon, c.icon);
    }
    const std::size_t shown = messages.shown.size();
    Send(2, 4, "Ошибка прибора"); // an instrument error is only deleted
    Send(1, 4, "unknown");
    EXPECT_EQ(messages.shown.size(), shown);
}

// The word that an owed RF-off has reached the instrument may come while the user has pressed
// Старт again: it is shown as information and stops nothing.
TEST_F(ControllerEvents, AnRfOffReachedIsToldAndTheRunGoesOn)
{
    ASSERT_TRUE(parts.Click("tbtStart"));
    ASSERT_TRUE(Serve([&] { return RunSeen(); }));
    Send(graph_event::TypeInformation, graph_event::KindRfOffReached,
         "Выход СВЧ прибора 127.0.0.1:8888 выключен: команда выключения дошла до прибора.");
    ASSERT_FALSE(messages.shown.empty());
    EXPECT_EQ(messages.shown.back().text, "Выход СВЧ прибора 127.0.0.1:8888 выключен: команда "
                                          "выключения дошла до прибора.\n\r12:34:56");
    EXPECT_EQ(messages.shown.back().icon, components::Icon::Information);
    // Without this, RunSeen would be satisfied at once by the sweep recorded before the event and
    // would prove nothing about the sweeps after it.
    recording->ClearRequests();
    ASSERT_TRUE(Serve([&] { return RunSeen(); })); // the sweeps go on
    EXPECT_FALSE(Stopped());
}

TEST_F(ControllerEvents, ResetBeforeTheNextMeasurementOnlyAfterAnErrorAndAnEarlierMeasurement)
{
    FailFirstRun();
    ASSERT_TRUE(parts.Click("tbtStart"));
    ASSERT_TRUE(Serve([&] { return ErrorShown() && Stopped(); }));
    auto names = recording->RequestNames();
    EXPECT_EQ(First(names, "RESET"), names.size()); // the first start resets nothing
    // Positions are counted from here, so that the list holds the second start's requests and not
    // the failed run's.
    recording->ClearRequests();
    ASSERT_TRUE(parts.Click("tbtStart"));
    ASSERT_TRUE(Serve([&] { return RunSeen(); }));
    names = recording->RequestNames();
    // This also fails when there is no RESET, since First then gives the size of the list, which
    // is not below the position of RUN. The next check is stricter: nothing at all may precede the
    // reset.
    EXPECT_LT(First(names, "RESET"), First(names, "RUN"));
    EXPECT_EQ(First(names, "RESET"), 0u);
}

// The error came from a measurement, so the first calibration starts without a reset. The scripted
// failure is already used up by then, which lets the calibration's sweep run. After the stop, the
// calibration chain must no longer be active and the device filter must stand first.
TEST_F(ControllerEvents, NoResetBeforeAFirstCalibrationAfterAMeasurementError)
{
    FailFirstRun();
    ASSERT_TRUE(parts.Click("tbtStart"));
    ASSERT_TRUE(Serve([&] { return ErrorShown() && Stopped(); }));
    recording->ClearRequests();
    ASSERT_TRUE(parts.Click("btSatrtCalib"));
    ASSERT_TRUE(Serve([&] { return RunSeen(); }));
    const auto names = recording->RequestNames();
    EXPECT_EQ(First(names, "RESET"), names.size());
    ASSERT_TRUE(parts.Click("btStopCalib"));
    ASSERT_TRUE(Serve([&] { return Stopped(); }));
    EXPECT_FALSE(controller->CalibrationChainActive());
    EXPECT_EQ(controller->Thread().GetFilters()[0]->GetName(), "K5TDeviceFilter");
}

TEST_F(ControllerEvents, FileErrorsInTheSystemsWords)
{
    struct {
        const char* command;
        const char* file;
        const char* text;
    } cases[] = {
        {"btLoadCalib", "missing", "Не удалось прочитать данные из файла"},
        {"but_load_power_calib_data", "missing", "Не удалось загрузить данные из файла"},
    };
    for (const auto& c : cases) {
        // The name is queued for the file dialog that the click opens. Nothing creates the file
        // "missing", so reading it fails.
        messages.fileNames.push_back(Path(c.file));
        ASSERT_TRUE(parts.Click(c.command)) << c.command;
        EXPECT_EQ(messages.shown.back().text, c.text) << c.command;
        EXPECT_EQ(messages.shown.back().icon, components::Icon::Error);
    }
    // A side that holds no set has nothing to save: its button does not take the click.
    EXPECT_FALSE(parts.Click("btSaveCalib"));
    // The stream is a temporary, destroyed at the end of the statement, so the text is flushed and
    // the file closed before the click reads it.
    std::ofstream(Path("broken")) << "not a container";
    messages.fileNames.push_back(Path("broken"));
    ASSERT_TRUE(parts.Click("but_load_power_calib_data"));
    EXPECT_EQ(messages.shown.back().text, "Не удалось загрузить данные из файла");
    // No file name is queued before the next click, which makes its dialog a cancelled one; an
    // unchanged count shows that no message came.
    const std::size_t shown = messages.shown.size();
    ASSERT_TRUE(parts.Click("btLoadCalib")); // a cancelled dialog does nothing
    EXPECT_EQ(messages.shown.size(), shown);
}

TEST_F(ControllerEvents, DynamicWindowSavesNoCalibrationFromAnEmptySide)
{
    // The first controller is destroyed before another window is opened in its place.
    controller.reset();
    Open(DynMeas);
    messages.fileNames.push_back(Path("dyn"));
    // Click refuses a disabled control, so the button is enabled by hand to reach the command
    // behind it. The command must then report the failure and leave no file behind.
    controls().SetEnabled("btSaveCalib", true);
    ASSERT_TRUE(parts.Click("btSaveCalib"));
    EXPECT_EQ(messages.shown.back().text, "Не удалось записать данные в файл");
    EXPECT_FALSE(std::filesystem::exists(Path("dyn")));
}

// The exact runs of 34 and 35 blanks are part of the text, so tidying the literal's spacing makes
// this fail.
TEST(CommandLineProfile, PrefixKeepsItsBlanks)
{
    const std::string prefix = nsK5TGraph::CommandLineProfilePrefix;
    EXPECT_NE(prefix.find("профиля," + std::string(34, ' ') + "из файла"), std::string::npos);
    EXPECT_NE(prefix.find("сроке," + std::string(35, ' ') + "возникла"), std::string::npos);
    EXPECT_TRUE(prefix.starts_with("Во время загрузки профиля,"));
    EXPECT_TRUE(prefix.ends_with("возникла следующая ошибка: "));
}

// The calibration page's computations and runs over the control model, against a scripted
// instrument on loopback.
#include "ClientFixtures.h"
#include "client/CalibrationPlan.h"
#include "client/PacketDisplay.h"
#include "support/Environment.h"

#include <gtest/gtest.h>

#include <fstream>

using namespace client;
using namespace client_test;

namespace {

// Frequencies are typed in MHz and planned in whole hertz. The step is (end - begin) / (points -
// 1), because n points have n - 1 intervals between them, and any fraction of a hertz is cut off.
TEST(CalibrationPlanTest, TheSweepStepIsTheWholePartOfTheSpanPerIntervalInHertz)
{
    struct Case {
        const char *begin, *end, *points;
        std::int64_t start, step;
    };
    // The first row spans 1000 MHz over 10 intervals, so the step is 100 MHz. An end below the
    // begin is accepted and gives a negative step: -1000 MHz over 2 intervals is -500 MHz. Text
    // that is no number, as in the "abc" row, counts as 0 instead of being refused.
    const Case cases[] = {
        {"1000", "2000", "11", 1000000000, 100000000},
        {"10", "4000", "3991", 10000000, 1000000},
        // 1000/3 MHz: 333333333.33 Hz, the fraction dropped.
        {"0", "1000", "4", 0, 333333333},
        {"1,5", "1,6", "2", 1500000, 100000},
        {"2000", "1000", "3", 2000000000, -500000000},
        {"abc", "1", "2", 0, 1000000},
        // Exactly as typed: a binary product would give 2146624320 Hz and a step of 99999 Hz.
        {"2146,624321", "2146,624421", "101", 2146624321, 1},
        {"0,1", "0,7", "7", 100000, 100000},
    };
    for (const Case& c : cases) {
        const SweepFrequencies plan = PlanSweepFrequencies(c.begin, c.end, c.points, ',');
        EXPECT_EQ(plan.startHz, c.start) << c.begin;
        EXPECT_EQ(plan.stepHz, c.step) << c.begin << " " << c.end;
    }
    // Fewer than two points leave no interval to divide the span by. Text that is no number and an
    // empty edit end in the same refusal as a count that is too small.
    for (const char* points : {"1", "0", "-5", "сто", ""}) {
        try {
            PlanSweepFrequencies("1000", "2000", points, ',');
            ADD_FAILURE() << points;
        } catch (const std::runtime_error& error) {
            // Building a std::string makes this compare the text. Two plain character pointers
            // would be compared by address.
            EXPECT_EQ(error.what(), std::string(kTooFewPoints));
        }
    }
}

TEST(CalibrationPlanTest, ProfilesAndTheListTimer)
{
    // This has to be an ASSERT, since the lines below dereference the result and must not run on
    // an empty one.
    ASSERT_TRUE(ProfileOf(0));
    EXPECT_EQ(ProfileOf(0)->begin, "1000");
    EXPECT_EQ(ProfileOf(0)->points, "10");
    EXPECT_EQ(ProfileOf(0)->averaging, "14");
    EXPECT_EQ(ProfileOf(4)->end, "20000");
    EXPECT_EQ(ProfileOf(8)->begin, "15000");
    // Valid indexes are 0 to 8. An index on either side of that range gives an empty result, not
    // the nearest profile.
    EXPECT_FALSE(ProfileOf(9));
    EXPECT_FALSE(ProfileOf(-1));
    // The first index of the frequency list is given 20 s for its answer, and the later ones 3 s
    // each.
    EXPECT_EQ(FreqListWaitMs(0), 20000);
    EXPECT_EQ(FreqListWaitMs(1), 3000);
    EXPECT_EQ(FreqListWaitMs(7), 3000);
}

TEST(CalibrationPlanTest, CurveFilesAreFoundByTheNameUpToColdOrHotInAnyCase)
{
    // The name is kept through the first letter of its Cold or Hot mark, and the rest becomes "*":
    // "123_Cold_*" turns into "123_C*".
    EXPECT_EQ(CurvePattern("c:\\__1\\123_Cold_*.prn"), "c:\\__1\\123_C*.prn");
    EXPECT_EQ(CurvePattern("/d/123_Hot_*.prn"), "/d/123_H*.prn");
    // With both marks in the name, the cut falls at Cold, the later one, and the earlier Hot stays
    // in the pattern as plain text.
    EXPECT_EQ(CurvePattern("/d/Hot_Cold_1.prn"), "/d/Hot_C*.prn");
    // Marks inside folder names must not be cut at, whichever slash separates the folders: "Hotel"
    // and "Colder" pass through whole.
    EXPECT_EQ(CurvePattern("/Hotel/Colder\\123_Hot_*.prn"), "/Hotel/Colder\\123_H*.prn");
    try {
        // The mark itself is matched with its capital letter, so "cold" is refused. The search for
        // files below does ignore case.
        CurvePattern("/d/123_cold_*.prn");
        ADD_FAILURE();
    } catch (const std::runtime_error& error) {
        EXPECT_EQ(error.what(), std::string(kBadCurveFileName));
    }

    TempFolder folder;
    // For the pattern "p_C*.prn" two of these six names fit. The others fail on the letter after
    // "p_", on the extension or on the prefix.
    for (const char* name : {"p_Cold_5000Hz.prn", "P_COLD_1000Hz.PRN", "p_Hot_1000Hz.prn", "p_Cold_1000Hz.txt",
                             "p_FreqList.prn", "q_Cold_1Hz.prn"})
        std::ofstream(folder.path() / name) << "1\t1\r\n";
    // A folder whose name fits the pattern must be left out of the result, or the caller would try
    // to read it as a curve.
    std::filesystem::create_directory(folder.path() / "p_Cold_dir.prn");
    const auto files = MatchingCurveFiles((folder.path() / "p_C*.prn").string());
    ASSERT_EQ(files.size(), 2u);
    // The order is checked too: the 1000Hz file was created after the 5000Hz one and still comes
    // first.
    EXPECT_EQ(files[0].filename(), "P_COLD_1000Hz.PRN");
    EXPECT_EQ(files[1].filename(), "p_Cold_5000Hz.prn");
    // A folder that does not exist gives an empty list instead of an exception.
    EXPECT_TRUE(MatchingCurveFiles((folder.path() / "none" / "p_C*.prn").string()).empty());
}

TEST(CalibrationPlanTest, TheRfButtonIsReadOnlyFromAnAnswerThatCarriesIt)
{
    struct Case {
        std::int16_t status;
        Bytes body;
        std::optional<bool> pressed;
    };
    // A body is a two-byte identifier followed by a two-byte value, and a non-zero byte in either
    // half of the value means pressed. An error status, or a body shorter than four bytes, gives
    // no reading at all, even when the bytes present are zero.
    const Case cases[] = {
        {0, {34, 0, 0xFF, 0x00}, true},
        {0, {34, 0, 0x00, 0xFF}, true},
        {0, {34, 0, 0x00, 0x00}, false},
        {-32767, {34, 0, 0x00, 0x00}, std::nullopt},
        {0, {34, 0}, std::nullopt},
        {0, {34, 0, 0x00}, std::nullopt},
    };
    for (const Case& c : cases) {
        // An empty optional and one holding false compare as different, so "not known" cannot pass
        // for "not pressed".
        EXPECT_EQ(RfButtonPressed(c.status, c.body), c.pressed) << c.status << " " << c.body.size();
    }
}

TEST(CalibrationPlanTest, TheZoomShowsTwoEightiethsOfTheTraceEachSideOfThePoint)
{
    Series series;
    // The x values run from 1000 to 1199, so an index can be told from an x value. The single -5
    // at index 100 lies below the 0 to 6 pattern and shows that the y range is taken from the
    // points inside the window.
    for (int i = 0; i < 200; ++i)
        series.Add(1000 + i, i == 100 ? -5.0 : (i % 7));
    // w = 2 × (200 / 80) = 4: points 96..104.
    const auto range = ZoomAround(series, 100);
    ASSERT_TRUE(range);
    EXPECT_EQ(range->xFrom, 1096);
    EXPECT_EQ(range->xTo, 1104);
    // Among indexes 96 to 104 the lowest value is the -5 at 100, and the highest is 6, at 97 (97 %
    // 7 = 6).
    EXPECT_EQ(range->yFrom, -5);
    EXPECT_EQ(range->yTo, 6);
    // Around index 1 the window would begin at -3. It is clamped to the first point, while the
    // right side keeps its full width: 1 + 4 = 5, so x ends at 1005.
    const auto edge = ZoomAround(series, 1);
    EXPECT_EQ(edge->xFrom, 1000);
    EXPECT_EQ(edge->xTo, 1005);
    // Index 200 is one past the last point and gives no range.
    EXPECT_FALSE(ZoomAround(series, 200));
    // With 41 points the whole-number quotient 41 / 80 is 0, which would make the window empty.
    // One point each side is still shown: 19 to 21 around index 20.
    series.x.resize(41);
    series.y.resize(41);
    const auto short_ = ZoomAround(series, 20);
    EXPECT_EQ(short_->xFrom, 1019);
    EXPECT_EQ(short_->xTo, 1021);
    EXPECT_FALSE(ZoomAround(series, -1));
}

// The request carries the parameter's identifier alone. The Id has to continue the connection's
// own count, as the script lists the exact bytes it expects.
Bytes RfButtonRequest(std::uint32_t id)
{
    return ToolRequest(XR_GET, id, 0, 0x20, Le(P_RF_BUTTON, 2));
}

// "btGetRegCurve" up to its first answer wait after the check: the instrument closes the
// connection after the check's request, so a run that passed it ends with the connection lost.
TEST(CalibrationRunTest, TheRfButtonStopsARunOnlyWhenItsAnswerSaysItIsNotPressed)
{
    // The answer has Id 3 because the resets with Ids 1 and 2 go before the check. An empty value
    // leaves just the identifier in the body.
    const auto rf = [](std::int16_t status, Bytes value) {
        return std::vector<scripted::Chunk>{{Answer(XR_GET, 3, status, 0, 0x20, Le(P_RF_BUTTON, 2) + value)}};
    };
    struct Case {
        const char* what;
        std::vector<scripted::Chunk> reply;
        // This is a view, so the text it refers to must outlive the table; kLost is declared
        // before the table for that reason. An empty view selects the branch for the silent
        // instrument below.
        std::string_view error;
        std::string refusal = {}; // told before it
    };
    // The run's first write after the check cut by the lost link, the next one not sent.
    const std::string kLost = LostDuring("XR_SET P_AVERAGING") +
                              "\nЗапрос не отправлен в прибор: XR_SET P_FREQUENCY" + kClosedLine;
    // Status 0 with a zero value is the one answer that stops the run at the check. The error
    // status and the missing value let it go on to its first write, just as the pressed button
    // does, and there it meets the closed connection.
    const Case cases[] = {
        {"pressed", rf(0, {0xFF, 0x00}), kLost},
        {"not pressed", rf(0, {0x00, 0x00}), kRfButtonNotPressed},
        {"error status", rf(-32767, {0x00, 0x00}), kLost,
         std::string(kCriticalAnswer) + "-32767 на запрос XR_GET P_RF_BUTTON"},
        {"no value", rf(0, {}), kLost},
        // No answer within the check's time: the connection is opened again, the instrument takes
        // nothing on it, and the tool stops, naming the run's write that never went out.
        {"silence", {{{}, std::chrono::milliseconds(500)}}, {}},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.what);
        scripted::ScriptedInstrument instrument({ResetStep(1), ResetStep(2), {RfButtonRequest(3), c.reply, scripted::After::Close}});
        Tool tool;
        // The 300 ms wait is shorter than the 500 ms the silent script holds the connection for,
        // so that case ends by the tool's timeout and not by the instrument's close.
        tool.unit.Calibration().timing.rfButtonWaitMs = 300;
        tool.Connect(instrument.Port());
        tool.view.SetText("edBeginFreq", "1234");
        tool.view.SetText("edRegulCurveFreq", "1000");
        tool.unit.Click("btGetRegCurve");
        if (c.error.empty()) {
            // The streamed text is evaluated when the check has failed, so front() is not called
            // on an empty list.
            EXPECT_TRUE(tool.view.messages.empty()) << tool.view.messages.front();
            ASSERT_FALSE(tool.view.errors.empty());
            EXPECT_TRUE(
                tool.view.errors.back().starts_with("Прибор не отвечает в отведённое время"));
            EXPECT_TRUE(tool.view.errors.back().ends_with("XR_SET P_AVERAGING\n" +
                                                          std::string(client::kConnectionClosed)))
                << tool.view.errors.back();
        } else {
            // The whole list is compared, so the order counts: the refused answer is told first,
            // then the lost connection.
            std::vector<std::string> errors{std::string(c.error)};
            if (!c.refusal.empty())
                errors.insert(errors.begin(), c.refusal);
            EXPECT_EQ(tool.view.errors, errors);
        }
        // The run has to leave the window enabled and the begin frequency as typed, however it
        // ended.
        EXPECT_TRUE(tool.view.Enabled("fK5T04"));
        EXPECT_EQ(tool.view.Text("edBeginFreq"), "1234");
        EXPECT_TRUE(instrument.Finish().empty());
    }
}

// The window's drawing fails with an exception of no known kind while the sweep's edits are
// changed: the run still puts them back and enables the window.
class ThrowingView : public ControlModel {
public:
    // The base call comes first so that the series is recorded before the failure. An int is
    // thrown because a handler for std::exception does not catch it, which leaves the handler of
    // last resort to restore the edits.
    void ShowSeries(const Series& series, bool rebuilt) override
    {
        ControlModel::ShowSeries(series, rebuilt);
        SetText("edBeginFreq", "1001");
        SetText("edNumOfPoints", "7");
        throw 42;
    }
};

TEST(CalibrationRunTest, ASweepReadOutSendsThePlanAndPutsTheEditsBackAfterAnyError)
{
    // Six 32-bit values answer a sweep of two points, three to a point.
    const Bytes points = Le(100, 4) + Le(200, 4) + Le(300, 4) + Le(110, 4) + Le(210, 4) + Le(310, 4);
    // Each write answered with what it wrote.
    const auto write = [](std::uint32_t id, std::uint8_t flagA, std::uint8_t flagB, const Bytes& body) {
        // The answer repeats the request's Id, flags and body with status 0.
        return scripted::Answer(ToolRequest(XR_SET, id, flagA, flagB, body), Answer(XR_SET, id, 0, flagA, flagB, body));
    };
    const Bytes temperature = Le(P_TEMPERATURE, 2);
    // The script fixes both the order and the bytes of the set-up: frequency, mode, output,
    // averaging, temperature, then the run. From the edits below, 1000 MHz becomes 1000000000 Hz,
    // (1000.5 - 1000) MHz over one interval becomes 500000 Hz, and a power of -10 becomes -10 ×
    // 256 = -2560, which is 0xF600 in 16 bits.
    scripted::ScriptedInstrument instrument({
        ResetStep(1),
        ResetStep(2),
        write(3, 3, 0x40, Le(P_FREQUENCY, 2) + Le(1000000000, 4) + Le(2, 4) + Le(500000, 4)),
        write(4, 1, 0x20, Le(P_MODE, 2) + Le(2, 2)),
        write(5, 2, 0x21, Le(P_RF_OUT, 2) + Le(1, 2) + Le(0xF600, 2)),
        write(6, 1, 0x10, Le(P_AVERAGING, 2) + Bytes{5, 0}),
        scripted::Answer(ToolRequest(XR_GET, 7, 0, 0x20, temperature),
                         Answer(XR_GET, 7, 0, 2, 0x20, temperature + Le(36, 2) + Le(41, 2))),
        scripted::Answer(ToolRequest(XR_RUN, 8, 0, 0x41), Answer(XR_RUN, 8, 0, 0, 0x41, points + Le(0, 2))),
    });
    // The parts are put together by hand because Tool owns a plain ControlModel. The view and the
    // socket are declared before the unit that is built on them, so they also outlive it, and the
    // socket is attached before FormCreate, as in Tool.
    ThrowingView view;
    TestSocket socket;
    ClientUnit unit(view, socket);
    socket.Attach(unit);
    unit.FormCreate();
    view.SetText("edClientAddress", "127.0.0.1");
    view.SetText("edClientPort", std::to_string(instrument.Port()));
    unit.Click("btClientConnect");
    socket.Serve(0);
    view.SetText("edBeginFreq", "1000");
    view.SetText("edEndFreq", "1000,5");
    view.SetText("edNumOfPoints", "2");
    view.SetText("edRunAver", "5");
    view.SetText("edPower", "-10");
    unit.Click("btMadeSweep");
    EXPECT_EQ(view.errors, std::vector<std::string>{std::string(kUnknownException)});
    // These are the typed values and not the 1001 and 7 that the view wrote just before it threw.
    EXPECT_EQ(view.Text("edBeginFreq"), "1000");
    EXPECT_EQ(view.Text("edNumOfPoints"), "2");
    EXPECT_TRUE(view.Enabled("fK5T04"));
    // The trace's x values are in MHz, while the step edit below is in hertz.
    EXPECT_EQ(view.shownSeries.x, (std::vector<double>{1000, 1000.5}));
    EXPECT_EQ(view.Text("edFREQUENCY_FreqStep"), "500000");
    EXPECT_TRUE(instrument.Finish().empty());
}

TEST(CalibrationRunTest, ASweepOfOnePointIsRefusedInsideTheRun)
{
    // No connection is made here: the point count is refused before an instrument is needed.
    Tool tool;
    tool.view.SetText("edNumOfPoints", "1");
    tool.unit.Click("btMadeSweep");
    EXPECT_EQ(tool.view.errors, std::vector<std::string>{std::string(kTooFewPoints)});
    EXPECT_TRUE(tool.view.Enabled("fK5T04"));
    EXPECT_EQ(tool.view.Text("edNumOfPoints"), "1");
}

// A tool connected to a scripted instrument whose script starts with the connect's reset, in a
// temporary data folder.
class CalibrationScriptTest : public ::testing::Test {
protected:

    // Call this once, before the test's first click. The connect's reset is put in front and takes
    // Id 1, so the steps passed in are numbered from 2.
    void Start(std::vector<scripted::Step> steps)
    {
        steps.insert(steps.begin(), ResetStep(1));
        instrument = std::make_unique<scripted::ScriptedInstrument>(std::move(steps));
        tool.Connect(instrument->Port());
        // The reset's answer is taken in first, so the test's own requests start with nothing in
        // flight.
        tool.unit.Exchange().WaitForAnswer(1);
        // The runs' pauses are replaced by nothing, which keeps the tests quick. The waits for
        // answers are not affected.
        tool.unit.Calibration().timing.sleep = [](int) {};
    }
    std::string File(const std::string& name, const std::string& text)
    {
        const auto path = data.path() / name;
        // Binary mode writes the "\r\n" endings exactly as given. The stream is a temporary, so
        // the file is closed and complete before its path is returned.
        std::ofstream(path, std::ios::binary) << text;
        return path.string();
    }

    // The order of these members matters. The folder must exist before the variable that names it,
    // and the variable must be set before Tool's constructor runs FormCreate. Destruction goes the
    // other way, so the folder is released last.
    TempFolder data;
    test_support::ScopedVariable dataFolder{"K5T_DATA_DIR", data.path().string()};
    Tool tool;
    std::unique_ptr<scripted::ScriptedInstrument> instrument;
};

// A reset answered at once, as an instrument answers it: the next request goes out after it.
scripted::Step Reset(std::uint32_t id)
{
    return ResetStep(id);
}

// The index is padded with zeros to six bytes, the width in which the answers below repeat it.
Bytes ListRequest(std::uint32_t id, std::uint16_t index)
{
    return ToolRequest(XR_GET, id, 1, 0x60, Le(P_CALIBR_FREQ, 2) + Le(index, 2) + Le(0, 4));
}

// The frequency takes 48 bits, sent as the low 32 and then the high 16, since 32 bits end below
// 4.3 GHz. For example, 4500000000 Hz is sent as 0x0C388D00 and then 1. The table word is 0 for
// cold and 1 for hot.
Bytes CurveRequest(std::uint16_t command, std::uint32_t id, std::uint64_t hz, int hot)
{
    return ToolRequest(command, id, command == XR_GET ? 4 : 1, 0x20, Le(P_REGUL_CURVE, 2) + Le(hz & 0xFFFFFFFF, 4) + Le(hz >> 32, 2) + Le(hot, 2));
}

// The instrument's curve: frequency words, table, 30 °C, one point of 0.5.
Bytes CurveWords(std::uint64_t hz, int hot)
{
    // Here the frequency goes as three 16-bit words, lowest first: 1000000000 is 0x3B9ACA00, sent
    // as 0xCA00, 0x3B9A, 0. The point is counted in 256ths, so 128 is 0.5.
    return Le(hz & 0xFFFF, 2) + Le((hz >> 16) & 0xFFFF, 2) + Le(hz >> 32, 2) + Le(hot, 2) + Le(30, 2) + Le(2, 2) +
           Le(128, 2);
}

TEST_F(CalibrationScriptTest, TheFrequencyListLeavesTheAnswerTimerAsItsLastIndexSetIt)
{
    struct Case {
        bool named;
        int timerMs;
    };
    // Index 0 is requested in both passes. Without a file name the read stops there and the timer
    // keeps the 20 s of index 0; with a name, index 1 is requested as well and leaves the timer at
    // 3 s.
    for (const Case c : {Case{false, 20000}, Case{true, 3000}}) {
        SCOPED_TRACE(c.named);
        // Each pass needs its own tool, so that neither the timer nor the request count carries
        // over from the pass before.
        Tool run;
        std::vector<scripted::Step> steps = {
            Reset(1), Reset(2),
            scripted::Answer(ListRequest(3, 0),
                             Answer(XR_GET, 3, 0, 2, 0x60, Le(P_CALIBR_FREQ, 2) + Le(0, 6) + Le(4500000000, 6)))};
        // The refusal of index 1 is how the instrument marks the end of the list. The closing
        // reset then moves from Id 4 to Id 5.
        if (c.named)
            steps.push_back(scripted::Answer(ListRequest(4, 1),
                                             Answer(XR_GET, 4, -32767, 2, 0x60, Le(P_CALIBR_FREQ, 2) + Le(1, 6))));
        steps.push_back(Reset(c.named ? 5 : 4));
        scripted::ScriptedInstrument script(std::move(steps));
        run.Connect(script.Port());
        const std::string list = (data.path() / "list.prn").string();
        if (c.named)
            run.view.saveNames.push_back(list);
        run.unit.Click("btGetFreqList");
        EXPECT_EQ(run.unit.Exchange().AnswerWaitMs(), c.timerMs);
        // The chosen name serves as a stem: "list.prn" is written as "list420.prn".
        EXPECT_EQ(std::filesystem::exists(data.path() / "list420.prn"), c.named);
        // The list's end refused is told as a refusal.
        EXPECT_EQ(run.view.errors.size(), c.named ? 1u : 0u);
        EXPECT_EQ(script.Finish(), std::vector<std::string>{});
    }
}

TEST_F(CalibrationScriptTest, AnErrorStatusEndsTheCurveReadAndTheSummaryCountsTheCurvesRead)
{
    // The third row must not be requested. The refusal of the second ends the read, and the script
    // has no step for 2000 MHz.
    const std::string list = File("list.prn", "0\t1000\r\n1\t1500.0000004\r\n2\t2000\r\n");
    Start({
        Reset(2),
        scripted::Answer(CurveRequest(XR_GET, 3, 1000000000, 0),
                         Answer(XR_GET, 3, 0, 1, 0x20, Le(P_REGUL_CURVE, 2) + CurveWords(1000000000, 0))),
        // 1500.0000004 MHz rounds to the nearest hertz.
        scripted::Answer(CurveRequest(XR_GET, 4, 1500000000, 0),
                         Answer(XR_GET, 4, -32767, 1, 0x20, Le(P_REGUL_CURVE, 2))),
    });
    tool.view.openNames.push_back(list);
    tool.unit.Click("btGetRegulCurves");
    // The refusal is told once, in an error box, after the summary.
    EXPECT_EQ(tool.view.messages, std::vector<std::string>{"Снято 1 характеристик"});
    EXPECT_EQ(tool.view.errors, std::vector<std::string>{std::string(kCriticalAnswer) +
                                                         "-32767 на запрос XR_GET P_REGUL_CURVE"});
    // The curve read before the refusal stays on disk, in the "__1" folder under the data folder,
    // with its table and its frequency in hertz in the name.
    EXPECT_TRUE(std::filesystem::exists(data.path() / "__1" / "123_Cold_1000000000Hz.prn"));
    EXPECT_EQ(instrument->Finish(), std::vector<std::string>{});
}

TEST_F(CalibrationScriptTest, ACurveAnswerThatNeverComesEndsTheReadNamingIt)
{
    const std::string list = File("list.prn", "0\t1000\r\n1\t2000\r\n");
    // The curve request is expected but gets no reply, and the script has no step for the reset
    // that follows on the new connection.
    Start({Reset(2), scripted::Answer(CurveRequest(XR_GET, 3, 1000000000, 0), {})});
    tool.unit.Calibration().timing.curveWaitMs = 100;
    tool.view.openNames.push_back(list);
    tool.unit.Click("btGetRegulCurves");
    // The new connection's reset goes unanswered too: the read's failure is told with the stop.
    EXPECT_TRUE(tool.view.messages.empty());
    EXPECT_EQ(tool.view.errors, std::vector<std::string>{ToldWithTheStop(
                                    "Прибор не ответил на запрос XR_GET P_REGUL_CURVE")});
    EXPECT_EQ(instrument->Finish(), std::vector<std::string>{});
}

TEST_F(CalibrationScriptTest, CurvesAreWrittenOnlyFromANameWithColdOrHot)
{
    // The script holds nothing after the connect's reset, so the bad name has to be refused before
    // a request goes out.
    Start({});
    tool.view.openNames.push_back(File("123_warm_1Hz.prn", "1\t1\r\n"));
    tool.unit.Click("btSetRegulCurves");
    EXPECT_EQ(tool.view.errors, std::vector<std::string>{std::string(kBadCurveFileName)});
    EXPECT_EQ(instrument->Finish(), std::vector<std::string>{});
}

TEST_F(CalibrationScriptTest, ClearingWritesTheSynthesizerCoefficientsFromTheDataFolderAtAddressZero)
{
    // Each coefficient is sent as a 16-bit word of thousandths, rounded: 0.0017 gives 1.7 and so
    // 2, 1 gives 1000, and 65.535 gives 65535, the largest value a word can hold.
    File(kSynthCoefFile, "0\t0.0017\r\n1\t1\r\n2\t65.535\r\n");
    Start({
        Reset(2),
        scripted::Answer(ToolRequest(XR_SET, 3, 1, 0x40, Le(P_EPROM, 2) + Le(0, 4) + Le(6, 4) + Le(2, 2) + Le(1000, 2) + Le(65535, 2)),
                         Answer(XR_SET, 3, 0, 1, 0x40, Le(P_EPROM, 2) + Le(0, 4) + Le(6, 4))),
    });
    // The typed address must not decide where the coefficients go: the request above carries
    // address 0. Afterwards the edit holds 6, the address just past the three two-byte words.
    tool.view.SetText("edROM_RAM_address", "0x100");
    tool.unit.Click("btClearCalibr");
    EXPECT_EQ(tool.view.questions.size(), 1u);
    EXPECT_TRUE(tool.view.errors.empty());
    EXPECT_EQ(tool.view.Text("edROM_RAM_address"), "6");
    EXPECT_EQ(instrument->Finish(), std::vector<std::string>{});
}

TEST_F(CalibrationScriptTest, NoToARunThatWritesTheInstrumentSendsNothing)
{
    Start({});
    tool.view.SetText("edRegulCurveFreq", "1000");
    for (const char* button : {"btClearCalibr", "btAddRegCurveCold", "btAddRegCurve04", "btAddRegCurveFile",
                               "btAddRegulCurve", "btCalibr04GHz", "btCalibr420GHz", "btSetCalibrMode"}) {
        // One "No" is queued for each click. The count of eight questions below shows that every
        // button asked, and the script, which holds the connect's reset alone, that none of them
        // sent a request.
        tool.view.answers.push_back(false);
        tool.unit.Click(button);
    }
    EXPECT_EQ(tool.view.questions.size(), 8u);
    EXPECT_TRUE(tool.view.errors.empty());
    EXPECT_EQ(instrument->Finish(), std::vector<std::string>{});
}

// Enter in an offset edit writes the three offsets; the read-back fills the page's edits.
TEST_F(CalibrationScriptTest, TheAdcOffsetsAreWrittenFromThePageAndReadBackIntoIt)
{
    // The offset -10 goes out as the 16-bit two's complement 0xFFF6. The values read back, 7, 8
    // and 9, differ from those written, so edits left unchanged could not pass for a read-back.
    Start({
        Reset(2),
        scripted::Answer(ToolRequest(XR_SET, 3, 3, 0x20, Le(P_ADC_PARAM, 2) + Le(12, 2) + Le(0xFFF6, 2) + Le(300, 2)),
                         Answer(XR_SET, 3, 0, 3, 0x20, Le(P_ADC_PARAM, 2) + Le(12, 2) + Le(0xFFF6, 2) + Le(300, 2))),
        Reset(4),
        scripted::Answer(ToolRequest(XR_GET, 5, 3, 0x20, Le(P_ADC_PARAM, 2)),
                         Answer(XR_GET, 5, 0, 3, 0x20, Le(P_ADC_PARAM, 2) + Le(7, 2) + Le(8, 2) + Le(9, 2))),
    });
    tool.view.SetChecked("cbSignedFigers", true);
    tool.view.SetText("edADC1Offset", "12");
    tool.view.SetText("edADC2Offset", "-10");
    tool.view.SetText("edADC3Offset", "300");
    char enter = '\r';
    EXPECT_TRUE(tool.unit.KeyPress("edADC2Offset", enter));
    // The write's answer is awaited before the next click, so that the read starts with its own
    // reset at Id 4.
    EXPECT_TRUE(tool.socket.ServeUntil([&] { return tool.unit.Exchange().State().LastAnswerId == 3; }));
    tool.unit.Click("btGetADCOffset");
    // The third offset is the last in the answer, which makes it the edit to wait for.
    EXPECT_TRUE(tool.socket.ServeUntil([&] { return tool.view.Text("edADC3Offset") == "9"; }));
    EXPECT_EQ(tool.view.Text("edADC1Offset"), "7");
    EXPECT_TRUE(tool.view.errors.empty());
    EXPECT_EQ(instrument->Finish(), std::vector<std::string>{});
}

TEST_F(CalibrationScriptTest, ASweepWaitEndsWhenTheConnectionDrops)
{
    // With cbOnlyRun checked, the run request follows the reset directly, with none of the
    // settings written. The instrument closes the connection instead of answering, and the wait
    // must end there without an error box.
    Start({Reset(2), {ToolRequest(XR_RUN, 3, 0, 0x41), {}, scripted::After::Close}});
    tool.view.SetChecked("cbOnlyRun", true);
    tool.view.SetText("edEndFreq", "5000");
    tool.unit.Click("btMadeSweep");
    EXPECT_FALSE(tool.unit.IsConnected());
    EXPECT_TRUE(tool.view.errors.empty());
    EXPECT_TRUE(tool.view.Enabled("fK5T04"));
    EXPECT_EQ(tool.view.Text("edEndFreq"), "5000");
    EXPECT_EQ(instrument->Finish(), std::vector<std::string>{});
}

// "Добавить": the curve measured at the chosen frequency from the hot table, read into its file
// and written back from that file; the trace before it comes back.
TEST_F(CalibrationScriptTest, AddingACurveWritesBackTheFileItsAnswerWrote)
{
    // This value fits in 32 bits, so the high part of the frequency is 0 in each frame below.
    constexpr std::uint64_t kHz = 2500000000;
    const auto answer = [](std::uint16_t command, std::uint32_t id, std::uint8_t a, std::uint8_t b, Bytes body) {
        return Answer(command, id, 0, a, b, body);
    };
    // The button is read first, and 00 FF counts as pressed, so the run goes on to its settings.
    // The output word 0x9C00 is -100 × 256. Request 12 reads the curve and request 13 sends the
    // same words back, which is how the script shows that the file written from the answer was the
    // one read again.
    Start({
        Reset(2),
        scripted::Answer(ToolRequest(XR_GET, 3, 0, 0x20, Le(P_RF_BUTTON, 2)),
                         answer(XR_GET, 3, 1, 0x20, Le(P_RF_BUTTON, 2) + Bytes{0x00, 0xFF})),
        Reset(4),
        scripted::Answer(ToolRequest(XR_SET, 5, 1, 0x40, Le(P_FREQUENCY, 2) + Le(0, 4)),
                         answer(XR_SET, 5, 1, 0x40, Le(P_FREQUENCY, 2) + Le(0, 4))),
        Reset(6),
        Reset(7),
        scripted::Answer(ToolRequest(XR_SET, 8, 1, 0x10, Le(P_AVERAGING, 2) + Bytes{6, 0}),
                         answer(XR_SET, 8, 1, 0x10, Le(P_AVERAGING, 2) + Bytes{6, 0})),
        scripted::Answer(ToolRequest(XR_SET, 9, 2, 0x21, Le(P_RF_OUT, 2) + Le(1, 2) + Le(0x9C00, 2)),
                         answer(XR_SET, 9, 2, 0x21, Le(P_RF_OUT, 2) + Le(1, 2) + Le(0x9C00, 2))),
        // The selection alone, as the developer page writes it without a file.
        scripted::Answer(CurveRequest(XR_SET, 10, kHz, 1),
                         answer(XR_SET, 10, 4, 0x20, Le(P_REGUL_CURVE, 2) + Le(kHz & 0xFFFFFFFF, 4) + Le(kHz >> 32, 2) + Le(1, 2))),
        Reset(11),
        scripted::Answer(CurveRequest(XR_GET, 12, kHz, 1),
                         answer(XR_GET, 12, 1, 0x20, Le(P_REGUL_CURVE, 2) + CurveWords(kHz, 1))),
        scripted::Answer(ToolRequest(XR_SET, 13, 1, 0x20, Le(P_REGUL_CURVE, 2) + CurveWords(kHz, 1)),
                         answer(XR_SET, 13, 1, 0x20, Le(P_REGUL_CURVE, 2))),
    });
    Series before;
    before.Add(1, 2);
    // A trace must be on the chart beforehand, so there is something for the run to put back.
    tool.unit.Chart().ReplaceSeries(tool.view, before);
    tool.view.SetText("edRegulCurveFreq", "2500");
    tool.view.SetText("edEndFreq", "3000");
    tool.unit.Click("btAddRegulCurve");
    EXPECT_TRUE(tool.view.errors.empty());
    // No answer is queued for the confirmation, and the run goes ahead.
    EXPECT_EQ(tool.view.questions.size(), 1u);
    EXPECT_EQ(tool.unit.Names().openDialog3, (data.path() / "__1" / "123_Hot_2500000000Hz.prn").string());
    EXPECT_EQ(tool.unit.Chart().Series1().y, before.y);
    // The earlier trace is also what the second series was last given, and that series ends up
    // hidden.
    EXPECT_EQ(tool.view.shownSeries2.y, before.y);
    EXPECT_FALSE(tool.view.series2Visible);
    EXPECT_EQ(tool.view.Text("edFREQUENCY_FreqStep"), "1");
    EXPECT_EQ(instrument->Finish(), std::vector<std::string>{});
}

TEST(CalibrationPageTest, ProfilesTheDetectorTableAndThePrefixMirror)
{
    Tool tool;
    tool.view.SetItemIndex("cobProfile", 5);
    tool.unit.ComboChanged("cobProfile");
    EXPECT_EQ(tool.view.Text("edBeginFreq"), "3900");
    EXPECT_EQ(tool.view.Text("edEndFreq"), "8900");
    EXPECT_EQ(tool.view.Text("edNumOfPoints"), "5001");
    EXPECT_EQ(tool.view.Text("edRunAver"), "3");
    // Index 9 has no profile, so the edits keep the values of profile 5.
    tool.view.SetItemIndex("cobProfile", 9);
    tool.unit.ComboChanged("cobProfile");
    EXPECT_EQ(tool.view.Text("edBeginFreq"), "3900");

    TempFolder folder;
    const auto table = folder.path() / "table.prn";
    std::ofstream(table) << "0\t-60\r\n1\t-50\r\n";
    // A single name is queued and the first check uses it up. The last check below therefore finds
    // none, which stands for a cancelled dialog.
    tool.view.openNames = {table.string()};
    const auto check = [&](bool checked) {
        tool.view.SetChecked("cbUseLogY", checked);
        tool.unit.Click("cbUseLogY");
    };
    check(true);
    // The table takes the second column of the file. Unchecking the box empties it again.
    EXPECT_EQ(tool.unit.Chart().detectorTable, (std::vector<double>{-60, -50}));
    check(false);
    EXPECT_TRUE(tool.unit.Chart().detectorTable.empty());
    // Cancelled: the box unchecks itself.
    check(true);
    EXPECT_FALSE(tool.view.Checked("cbUseLogY"));

    // A point or a comma typed in the sweep's edits is the decimal separator; Enter reads out.
    for (char typed : {'.', ','}) {
        char key = typed;
        // The key is passed by reference and replaced in place. The false result leaves it to be
        // entered into the edit, while Enter below is reported as handled.
        EXPECT_FALSE(tool.unit.KeyPress("edBeginFreq", key));
        EXPECT_EQ(key, ',');
    }
    // One point makes the sweep refuse at once, so the error below proves that Enter started it,
    // with no instrument needed.
    tool.view.SetText("edNumOfPoints", "1");
    tool.view.SetEnabled("btMadeSweep", true); // as when connected
    char enter = '\r';
    EXPECT_TRUE(tool.unit.KeyPress("edEndFreq", enter));
    EXPECT_EQ(tool.view.errors, std::vector<std::string>{std::string(kTooFewPoints)});

    tool.view.SetText("edCalibrFileNamePrefix", "/tmp/a");
    // The handler is called directly after the text is set, and copies the prefix into the other
    // page's edit.
    tool.unit.Calibration().PrefixChanged("edCalibrFileNamePrefix");
    EXPECT_EQ(tool.view.Text("edFileNamePrefix"), "/tmp/a");
}

} // namespace

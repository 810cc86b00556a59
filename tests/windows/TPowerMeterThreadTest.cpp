// The power meter thread against a recording instrument (the writes of each state, errors and
// recovery, the exit) and against the emulator (levels, clamped values, the synchronisation wait).
#include <gtest/gtest.h>

#include <algorithm>
#include <atomic>
#include <chrono>
#include <memory>
#include <optional>
#include <regex>
#include <stdexcept>

#include "PowerMeterTestSupport.h"
#include "chain/ChainTestSupport.h"
#include "emulator/EmulatorThread.h"
#include "engine/CalculateData.h"
#include "engine/ErrorCodeText.h"
#include "link/K5THardWare.h"
#include "link/ResultCodes.h"
#include "platform/QueueGuiInvoker.h"
#include "support/Poll.h"
#include "tests/support/LogRecorder.h"

using namespace power_meter_test;

namespace {

constexpr auto Patience = std::chrono::seconds(10);

// Serves the thread's calls until `done` holds, looking at it every few milliseconds also
// without a call (the instrument's side does not wake the invoker).
bool ServeWhilePolling(platform::QueueGuiInvoker& invoker, const std::function<bool()>& done)
{
    const auto deadline = std::chrono::steady_clock::now() + Patience;
    while (!invoker.ServeFor(done, std::chrono::milliseconds(5)))
        if (std::chrono::steady_clock::now() > deadline)
            return false;
    return true;
}

// Writes the thread makes before its first sweep, or all of them when it made none.
std::vector<InstrumentRequest> SetsBeforeRun(const std::vector<InstrumentRequest>& requests)
{
    std::vector<InstrumentRequest> sets;
    for (const auto& r : requests) {
        if (r.IsRun())
            break;
        if (r.header.Command == XR_SET)
            sets.push_back(r);
    }
    return sets;
}

std::vector<int> Ids(const std::vector<InstrumentRequest>& requests)
{
    std::vector<int> ids;
    for (const auto& r : requests)
        ids.push_back(r.ParamId());
    return ids;
}

const InstrumentRequest* FirstSet(const std::vector<InstrumentRequest>& requests, int id)
{
    for (const auto& r : requests)
        if (r.ParamId() == id)
            return &r;
    return nullptr;
}

bool HasRun(const std::vector<InstrumentRequest>& requests)
{
    for (const auto& r : requests)
        if (r.IsRun())
            return true;
    return false;
}

PowerMeterControls UserControls()
{
    PowerMeterControls c;
    c.amLevel1 = -10;
    c.amInterval1 = 0.5;
    c.amLevel2 = -5;
    c.amInterval2 = 1.2;
    c.start = 1000;
    c.stop = 2000;
    c.step = 100;
    c.power = -10;
    c.stopPower = 0;
    c.powerStep = 1;
    c.syncOutDuration = 1;
    c.dwell = 2.7;
    c.correctionFrequency = 10;
    return c;
}

class PowerMeterThreadTest : public ::testing::Test {
protected:
    PowerMeterThreadTest()
        : detector(WriteRoundDetector(folder.path()))
    {
        view.controls = UserControls();
    }

    // The tests read the thread's own requests: the probes with which the instrument object
    // identifies each new connection again are left out.
    void Identify()
    {
        ASSERT_EQ(link.hardware.ConnectAndIdentify(), 0);
        link.exchanger.SetConnectionCheck({});
    }

    // A new thread, past its first step (the generator stopped), with the requests forgotten.
    void Start()
    {
        link.instrument.ClearRequests();
        thread = std::make_unique<TPowerMeterThread>(view, &link.hardware, &detector, &detector,
                                                     &detector, invoker);
        thread->SetManager(&events);
        ASSERT_TRUE(Serve([&] { return Names().size() >= 2; }));
        ASSERT_EQ(Names(), (std::vector<std::string>{"SET 3", "SET 12"}));
        link.instrument.ClearRequests();
    }
    // Posts the exit and waits for the thread's end.
    bool Exit()
    {
        thread->PostRequest(PowerMeterStopped, false, true);
        const bool ended = Serve([&] { return thread->Finished(); });
        thread.reset();
        return ended;
    }
    bool Serve(const std::function<bool()>& done) { return ServeWhilePolling(invoker, done); }
    std::vector<std::string> Names() const { return link.instrument.RequestNames(); }
    std::vector<InstrumentRequest> Requests() const { return link.instrument.Requests(); }
    // The window shows the step's settings (a parked or sweeping step has written them all).
    bool StepProgrammed(int mode, bool indicator)
    {
        return Serve([&] {
            if (indicator)
                return !view.readings.empty();
            if (mode == PowerMeterStopped)
                return Names().size() >= 2;
            if (mode == PowerMeterFixedFrequency)
                return !view.accepted.empty();
            return HasRun(Requests());
        });
    }

    TempFolder folder;
    chain_test::InstrumentLink link;
    CalculateData detector;
    ViewRecorder view;
    EventLog events;
    platform::QueueGuiInvoker invoker;
    std::unique_ptr<TPowerMeterThread> thread;
};

struct StepCase {
    int mode;
    bool indicator;
    std::vector<int> writes; // parameter identifiers up to the first sweep
};

TEST_F(PowerMeterThreadTest, WritesOfEachModeWithAndWithoutTheIndicator)
{
    Identify();
    const std::vector<StepCase> cases{
        {1, true, {P_MODE, P_CONFIG, P_AVERAGING, P_AM, P_SYNC_OUT, P_SYNC_IN, P_INTERVAL,
                   P_EXT_REF_GEN, P_FREQUENCY, P_RF_OUT}},
        {2, true, {P_MODE, P_CONFIG, P_AVERAGING, P_AM, P_SYNC_OUT, P_SYNC_IN, P_INTERVAL,
                   P_EXT_REF_GEN, P_FREQUENCY, P_RF_OUT, P_RF_OUT}},
        {3, true, {P_MODE, P_CONFIG, P_AVERAGING, P_AM, P_SYNC_OUT, P_SYNC_IN, P_INTERVAL,
                   P_EXT_REF_GEN, P_FREQUENCY, P_RF_OUT}},
        {0, true, {P_MODE, P_CONFIG, P_AVERAGING, P_FREQUENCY, P_RF_OUT}},
        {1, false, {P_MODE, P_CONFIG, P_AVERAGING, P_SYNC_OUT, P_SYNC_IN, P_INTERVAL, P_EXT_REF_GEN,
                    P_AM, P_RF_OUT, P_FREQUENCY}},
        {2, false, {P_MODE, P_CONFIG, P_AVERAGING, P_SYNC_OUT, P_SYNC_IN, P_INTERVAL, P_EXT_REF_GEN,
                    P_AM, P_RF_OUT, P_FREQUENCY, P_RF_OUT}},
        {3, false, {P_MODE, P_CONFIG, P_AVERAGING, P_SYNC_OUT, P_SYNC_IN, P_INTERVAL, P_EXT_REF_GEN,
                    P_AM, P_RF_OUT, P_FREQUENCY}},
        {0, false, {P_MODE, P_RF_OUT}},
    };
    for (const auto& c : cases) {
        SCOPED_TRACE("mode " + std::to_string(c.mode) + " indicator " + std::to_string(c.indicator));
        view.accepted.clear();
        view.readings.clear();
        Start();
        thread->PostRequest(c.mode, c.indicator, false);
        ASSERT_TRUE(StepProgrammed(c.mode, c.indicator));
        const auto sets = SetsBeforeRun(Requests());
        EXPECT_EQ(Ids(sets), c.writes);

        EXPECT_EQ(FirstSet(sets, P_MODE)->Value(0), c.indicator ? 2 : 1);
        // Generating only, every sweep goes at a frequency sweep's averaging.
        if (const auto* averaging = FirstSet(sets, P_AVERAGING)) {
            EXPECT_EQ(averaging->Value(0), c.mode == 1 || !c.indicator ? 3 : 13);
        }
        if (const auto* am = FirstSet(sets, P_AM)) { // AM off: neutral levels and times
            EXPECT_EQ(am->Value(0), 0);
            EXPECT_EQ(am->Value(1), 1 << 16);
            EXPECT_EQ(am->Value(2), 1 << 16);
        }
        if (const auto* dwell = FirstSet(sets, P_INTERVAL)) {
            EXPECT_EQ(dwell->Value(1), 2000); // whole milliseconds, in µs
        }
        if (const auto* f = FirstSet(sets, P_FREQUENCY)) {
            EXPECT_EQ(f->Value(0), 1e9);
            EXPECT_EQ(f->Value(1), c.mode == 1 ? 11 : 1); // a single point but in a frequency sweep
        }
        const auto* rf = FirstSet(sets, P_RF_OUT);
        EXPECT_EQ(rf->Value(0), c.mode == 0 ? 0 : 1);
        // The generator stopped without the indicator keeps the power gathered last (none yet).
        EXPECT_EQ(rf->Value(1), c.mode == 0 && !c.indicator ? 0 : -10);
        if (c.mode == 2) {
            EXPECT_EQ(sets.back().header.FlagA, 4); // the power sweep
        }
        if (!view.accepted.empty()) {
            EXPECT_EQ(view.accepted.back().power, -10); // the user's power, also with RF off
            EXPECT_EQ(view.accepted.back().stop, 2000); // a single point leaves the range alone
            EXPECT_EQ(view.accepted.back().dwell, 2);
        }

        link.instrument.ClearRequests();
        ASSERT_TRUE(Exit());
        const auto last = Requests().back();
        ASSERT_TRUE(last.IsSet(P_RF_OUT));
        EXPECT_EQ(last.Value(0), 0);
        EXPECT_EQ(last.Value(1), 0);
    }
    EXPECT_TRUE(events.events.empty());
}

TEST_F(PowerMeterThreadTest, AmplitudeModulationGoesOutWithTheWindowsLevelsAndTimes)
{
    Identify();
    view.controls.modeIndex = 1;
    Start();
    thread->SetMode(PowerMeterFixedFrequency);
    ASSERT_TRUE(StepProgrammed(PowerMeterFixedFrequency, false));
    const auto requests = Requests();
    const auto* am = FirstSet(requests, P_AM);
    ASSERT_NE(am, nullptr);
    EXPECT_EQ(am->Value(0), 1);
    EXPECT_EQ(am->Value(1), (5 << 16) + static_cast<std::uint16_t>(-10 * 256));
    EXPECT_EQ(am->Value(2), (12 << 16) + static_cast<std::uint16_t>(-5 * 256));
    EXPECT_NEAR(view.accepted.back().amInterval2, 1.2, 1e-9);
    ASSERT_TRUE(Exit());
}

TEST_F(PowerMeterThreadTest, AnInstrumentWithoutAmplitudeModulationGetsNoAmWrite)
{
    link.instrument.SetScript([](const InstrumentRequest& r) -> std::optional<InstrumentReply> {
        if (r.IsSet(P_AM))
            return InstrumentReply{XR_UNKNOWN_PARAMETER, 0, r.body};
        return std::nullopt;
    });
    Identify();
    Start();
    thread->SetMode(PowerMeterFixedFrequency);
    ASSERT_TRUE(StepProgrammed(PowerMeterFixedFrequency, false));
    EXPECT_EQ(Ids(SetsBeforeRun(Requests())),
              (std::vector<int>{P_MODE, P_CONFIG, P_AVERAGING, P_SYNC_OUT, P_SYNC_IN, P_INTERVAL,
                                P_EXT_REF_GEN, P_RF_OUT, P_FREQUENCY}));
    ASSERT_TRUE(Exit());
}

TEST_F(PowerMeterThreadTest, AfterAnErrorTheIndicatorMeasuresWithTheGeneratorStopped)
{
    Identify();
    std::atomic<bool> failed{false};
    link.instrument.SetScript([&](const InstrumentRequest& r) -> std::optional<InstrumentReply> {
        if (r.IsSet(P_SYNC_OUT) && !failed.exchange(true))
            return InstrumentReply{-32756, 0, r.body};
        return std::nullopt;
    });
    Start();
    thread->PostRequest(PowerMeterFixedFrequency, true, false);
    ASSERT_TRUE(Serve([&] { return events.events.size() >= 2; }));
    EXPECT_EQ(events.events[0].type, graph_event::TypeControl);
    EXPECT_EQ(events.events[0].kind, graph_event::KindPowerMeterStopped);
    EXPECT_EQ(events.events[1].type, graph_event::TypeError);
    const std::regex text(ErrorCodeText(-32756) +
                          "\r\nКод ошибки: 0xFFFF800C \\(-32756\\)\r\n\r\n Исходный файл "
                          "\"TPowerMeterThread.cpp\", Строка [0-9]+");
    EXPECT_TRUE(std::regex_match(events.events[1].name, text)) << events.events[1].name;

    link.instrument.ClearRequests();
    thread->SetIndicator(true);
    ASSERT_TRUE(Serve([&] { return !view.readings.empty(); }));
    const auto names = Names();
    ASSERT_FALSE(names.empty());
    EXPECT_EQ(names.front(), "RESET");
    const auto sets = SetsBeforeRun(Requests());
    EXPECT_EQ(Ids(sets), (std::vector<int>{P_MODE, P_CONFIG, P_AVERAGING, P_FREQUENCY, P_RF_OUT}));
    EXPECT_EQ(FirstSet(sets, P_RF_OUT)->Value(0), 0);
    EXPECT_EQ(events.events.size(), 2u);
    ASSERT_TRUE(Exit());
}

TEST_F(PowerMeterThreadTest, AFailedResetWaitsForTheNextRequestAndExitEndsTheErrorState)
{
    Identify();
    std::atomic<bool> broken{true};
    link.instrument.SetScript([&](const InstrumentRequest& r) -> std::optional<InstrumentReply> {
        if (broken && (r.IsSet(P_SYNC_OUT) || r.IsReset()))
            return InstrumentReply{-5, 0, r.body};
        return std::nullopt;
    });
    Start();
    thread->SetMode(PowerMeterFrequencySweep);
    ASSERT_TRUE(Serve([&] { return events.events.size() >= 2; }));
    link.instrument.ClearRequests();
    thread->SetMode(PowerMeterFrequencySweep);
    ASSERT_TRUE(Serve([&] { return events.events.size() >= 4; }));
    // Parked again: no further resets until the next request.
    invoker.ServeFor([] { return false; }, std::chrono::milliseconds(200));
    EXPECT_EQ(Names(), (std::vector<std::string>{"RESET"}));

    link.instrument.ClearRequests();
    ASSERT_TRUE(Exit());
    EXPECT_EQ(Names(), (std::vector<std::string>{"SET 12"})); // no reset on the way out
}

// A fault of the program in a synchronised call (here the window lacks a control the thread
// reads) is logged and shown as an error with the window stopped; the thread lives on and runs
// the next request.
TEST_F(PowerMeterThreadTest, AFaultOfTheProgramIsLoggedAndShownAndTheNextRequestRuns)
{
    Identify();
    struct MissingControl : ViewRecorder {
        PowerMeterControls ReadControls() override
        {
            if (reads++ == 0)
                throw std::logic_error("no control edt_start_freq");
            return controls;
        }
    } window;
    window.controls = UserControls();
    test_support::LogRecorder logged;
    thread = std::make_unique<TPowerMeterThread>(window, &link.hardware, &detector, &detector,
                                                 &detector, invoker);
    thread->SetManager(&events);
    thread->SetMode(PowerMeterFixedFrequency);
    ASSERT_TRUE(Serve([&] { return events.events.size() >= 2; }));
    EXPECT_EQ(events.events[0].kind, graph_event::KindPowerMeterStopped);
    EXPECT_EQ(events.events[1].type, graph_event::TypeError);
    EXPECT_EQ(events.events[1].name, "Работа индикатора мощности остановлена из-за сбоя в программе. "
                                     "Её можно запустить снова; подробности записаны в журнал программы.");
    ASSERT_TRUE(test_support::PollUntil([&] { return !logged.Texts().empty(); }));
    EXPECT_EQ(logged.Texts(),
              std::vector<std::string>{"Исключительная ситуация со следующим сообщением: no control edt_start_freq"});

    thread->SetMode(PowerMeterFixedFrequency);
    EXPECT_TRUE(Serve([&] { return !window.accepted.empty(); }));
    EXPECT_EQ(events.events.size(), 2u);
    ASSERT_TRUE(Exit());
}

// A request posted just before a step parks itself must still wake it; the exit most of all.
TEST_F(PowerMeterThreadTest, ExitPostedWhileAStepParksNeverHangs)
{
    Identify();
    for (int round = 0; round < 40; ++round) {
        thread = std::make_unique<TPowerMeterThread>(view, &link.hardware, &detector, &detector,
                                                     &detector, invoker);
        thread->SetManager(&events);
        if (round % 2)
            thread->SetMode(PowerMeterFixedFrequency);
        ASSERT_TRUE(Exit()) << "round " << round;
    }
}

// ■ while the generator runs, with an instrument that takes requests and never answers: the
// window shows the thread stopped within the end's short bound, not the instrument's answer
// time, and the user is told that the output may still be on, naming the instrument and why.
// Once the instrument answers again, the parked thread sends the owed RF-off, by itself (the
// hung instrument lost the first one: its answer is waited for a while, then it goes out again),
// and tells the user it has reached the instrument.
TEST_F(PowerMeterThreadTest,
       AStopTheSilentInstrumentNeverAnsweredIsToldAtOnceAndItsRfOffSentOnceItAnswers)
{
    Identify();
    Start();
    thread->SetMode(PowerMeterFixedFrequency);
    ASSERT_TRUE(StepProgrammed(PowerMeterFixedFrequency, false));
    link.instrument.Silence();
    events.events.clear();
    const auto stop = std::chrono::steady_clock::now();
    thread->SetMode(PowerMeterStopped);
    ASSERT_TRUE(Serve([&] { return events.events.size() >= 2; }));
    EXPECT_LT(std::chrono::steady_clock::now() - stop,
              K5THardWare::EndingBound + std::chrono::seconds(3));
    EXPECT_EQ(events.events[0].kind, graph_event::KindPowerMeterStopped);
    EXPECT_EQ(events.events[1].type, graph_event::TypeError);
    const std::string& told = events.events[1].name;
    EXPECT_TRUE(told.starts_with("Выход СВЧ прибора 127.0.0.1:" + std::to_string(link.instrument.Port()) +
                                 " может остаться включённым"))
        << told;
    EXPECT_NE(told.find(ErrorCodeText(ERR_RECEIVE_TIMEOUT)), std::string::npos) << told;
    EXPECT_EQ(told.find("Неизвестная ошибка"), std::string::npos) << told;

    link.instrument.ClearRequests();
    link.instrument.Silence(false);
    const auto rfOffSent = [&] {
        const auto requests = Requests();
        return std::any_of(requests.begin(), requests.end(), [](const InstrumentRequest& r) {
            return r.IsSet(P_RF_OUT) && r.Value(0) == 0;
        });
    };
    ASSERT_TRUE(test_support::PollUntil(rfOffSent, std::chrono::seconds(40)));
    ASSERT_TRUE(Serve([&] { return events.events.size() >= 3; }));
    EXPECT_EQ(events.events.size(), 3u); // told once, then that it is off
    EXPECT_EQ(events.events[2].type, graph_event::TypeInformation);
    EXPECT_NE(events.events[2].name.find(" выключен: команда выключения дошла до прибора."),
              std::string::npos)
        << events.events[2].name;
    ASSERT_TRUE(Exit());
}

// The power meter's exit while the generator runs, with an instrument that takes requests and
// never answers: the thread ends within the end's short bound, not the instrument's answer time,
// its RF-off owed for the device's end.
TEST_F(PowerMeterThreadTest, TheExitWithASilentInstrumentEndsWithinTheShortBoundItsRfOffOwed)
{
    Identify();
    Start();
    thread->SetMode(PowerMeterFixedFrequency);
    ASSERT_TRUE(StepProgrammed(PowerMeterFixedFrequency, false));
    link.instrument.Silence();
    const auto exit = std::chrono::steady_clock::now();
    ASSERT_TRUE(Exit());
    EXPECT_LT(std::chrono::steady_clock::now() - exit,
              K5THardWare::EndingBound + std::chrono::seconds(3));
    EXPECT_TRUE(link.hardware.RfOffOwed());
}

TEST(PowerMeterAverageInput, MeanOfThePointsInDbmThenInMilliwatts)
{
    TempFolder folder;
    const CalculateData detector(WriteRoundDetector(folder.path()));
    std::vector<std::uint8_t> body(2 * SWEEP_POINT_SIZE + SWEEP_STATUS_SIZE);
    const auto put = [&](int point, int input, std::int32_t code) {
        WriteFixedPoint(code, body.data() + point * SWEEP_POINT_SIZE + 4 * input, 4, 0);
    };
    put(0, 1, 2048); // B: 0 dBm, then -10 dBm at 10 MHz
    put(1, 1, 1024);
    put(0, 2, 2048); // R: 0 dBm at both points at 10 MHz
    put(1, 2, 2048);
    const int length = static_cast<int>(body.size());
    const PointFrequencies atTen{10, 0, true, 0};
    EXPECT_NEAR(AverageInput(body, length, 1, true, detector, atTen), -5.0, 1e-9);
    EXPECT_NEAR(AverageInput(body, length, 1, false, detector, atTen), 0.316228, 1e-6);

    const PointFrequencies sweep{10, 19990, true, 10000};
    EXPECT_NEAR(AverageInput(body, length, 2, true, detector, sweep), 5.0, 1e-9);
    const PointFrequencies correction{10, 19990, false, 10};
    EXPECT_NEAR(AverageInput(body, length, 2, true, detector, correction), 0.0, 1e-9);

    struct Empty {
        int length, input;
    };
    for (const auto& e : {Empty{13, 1}, Empty{0, 1}, Empty{-4, 1}, Empty{length, 3}, Empty{length, -1}}) {
        EXPECT_EQ(AverageInput(body, e.length, e.input, true, detector, atTen), 0) << e.length;
        EXPECT_EQ(AverageInput(body, e.length, e.input, false, detector, atTen), 0) << e.length;
    }
    // A length beyond the buffer counts the points the buffer holds.
    EXPECT_NEAR(AverageInput(body, 100000, 1, true, detector, atTen), -5.0, 1e-9);
}

TEST(PowerMeterErrorText, CodeInHexadecimalAndDecimalAndThePlaceOfTheStep)
{
    EXPECT_EQ(PowerMeterErrorText(ErrorCodeText(-32756), -32756, "/src/windows/TPowerMeterThread.cpp", 321),
              ErrorCodeText(-32756) +
                  "\r\nКод ошибки: 0xFFFF800C (-32756)\r\n\r\n Исходный файл "
                  "\"TPowerMeterThread.cpp\", Строка 321");
    EXPECT_EQ(PowerMeterErrorText(ErrorCodeText(10054), 10054, "a.cpp", 7),
              ErrorCodeText(10054) +
                  "\r\nКод ошибки: 0x2746 (10054)\r\n\r\n Исходный файл \"a.cpp\", Строка 7");
}

// The thread against the emulator: what the instrument measures and clamps comes back.
class PowerMeterThreadEmulatorTest : public ::testing::Test {
protected:
    PowerMeterThreadEmulatorTest()
        : tables(ShippedEmulatorTables()),
          detector(std::make_unique<CalculateData>(WriteEmulatorDetector(tables.detector, folder.path())))
    {
        view.controls = UserControls();
    }
    void StartEmulator(bool syncAllowed)
    {
        emu::EmulatorOptions options;
        options.syncAllowed = syncAllowed;
        options.clock = &clock;
        options.random = Quiet;
        emulator = std::make_unique<emu::EmulatorThread>(tables, options);
        // The link gives up on a silent peer after 2 s instead of 100 s.
        const EthernetInterface::Timeouts quick{2000, 500, 2000, 500};
        exchanger = std::make_unique<CommandExchanger>(
            std::make_unique<EthernetInterface>("127.0.0.1", emulator->Port(), quick));
        hardware = std::make_unique<K5THardWare>(exchanger.get());
        ASSERT_EQ(hardware->ConnectAndIdentify(), 0);
        thread = std::make_unique<TPowerMeterThread>(view, hardware.get(), detector.get(),
                                                     detector.get(), detector.get(), invoker);
        thread->SetManager(&events);
    }
    bool Serve(const std::function<bool()>& done) { return ServeWhilePolling(invoker, done); }

    TempFolder folder;
    emu::EmulatorTables tables;
    emu::InstantClock clock;
    std::unique_ptr<CalculateData> detector;
    std::unique_ptr<emu::EmulatorThread> emulator;
    std::unique_ptr<CommandExchanger> exchanger;
    std::unique_ptr<K5THardWare> hardware;
    ViewRecorder view;
    EventLog events;
    platform::QueueGuiInvoker invoker;
    std::unique_ptr<TPowerMeterThread> thread;
};

TEST_F(PowerMeterThreadEmulatorTest, FixedFrequencyShowsTheEmulatorsLevelsAndClampedPower)
{
    view.controls.power = 15; // the emulator's generator gives 10 dBm at most
    StartEmulator(false);
    thread->PostRequest(PowerMeterFixedFrequency, true, false);
    ASSERT_TRUE(Serve([&] { return view.readings.size() >= 2; }));
    EXPECT_EQ(view.accepted.back().power, 10);
    const auto& r = view.readings.back();
    EXPECT_NEAR(r[0], EmulatorLevel(tables.reflection, 1000, 10), 0.05);
    EXPECT_NEAR(r[1], EmulatorLevel(tables.transmission, 1000, 10), 0.05);
    EXPECT_NEAR(r[2], EmulatorLevel(tables.transmission, 1000, 10), 0.05);
    EXPECT_TRUE(events.events.empty());
}

TEST_F(PowerMeterThreadEmulatorTest, WaitingForTheSyncPulseShowsUntilTheNextRequest)
{
    view.controls.syncInMode = 1;
    StartEmulator(true);
    thread->PostRequest(PowerMeterFixedFrequency, true, false);
    ASSERT_TRUE(Serve([&] { return !view.syncWaits.empty(); }));
    EXPECT_TRUE(view.syncWaits.back());
    thread->SetMode(PowerMeterStopped);
    ASSERT_TRUE(Serve([&] { return !view.syncWaits.back(); }));
    EXPECT_TRUE(events.events.empty());
}

TEST_F(PowerMeterThreadEmulatorTest, AVanishedInstrumentIsReportedAndANewOneMeasuresAgain)
{
    StartEmulator(false);
    const std::uint16_t port = emulator->Port();
    thread->PostRequest(PowerMeterFrequencySweep, true, false);
    ASSERT_TRUE(Serve([&] { return !view.readings.empty(); }));
    emulator.reset();
    ASSERT_TRUE(Serve([&] { return events.events.size() >= 2; }));
    EXPECT_EQ(events.events[1].type, graph_event::TypeError);

    emu::EmulatorOptions options;
    options.clock = &clock;
    options.random = Quiet;
    emulator = std::make_unique<emu::EmulatorThread>(tables, options, port);
    view.readings.clear();
    thread->PostRequest(PowerMeterFrequencySweep, true, false);
    ASSERT_TRUE(Serve([&] { return !view.readings.empty(); }));
    EXPECT_EQ(events.events.size(), 2u);
}

} // namespace

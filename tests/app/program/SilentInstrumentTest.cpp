// The real Meltra at work with the emulator behind the test's relay when the instrument falls
// silent without closing the connection (its firmware hangs with TCP still up; a switch drops
// packets), refuses the connection, or is gone from the network: every end a user or the system
// asks for still comes within seconds, and an RF-off that could not go out is told and goes out
// once the link is back.
#include "ProgramRun.h"

#include <tuple>

using namespace program_test;

namespace program_test {

const char* SilenceName(Relay::Silence silence)
{
    using enum Relay::Silence;
    return silence == NeverAnswers   ? "NeverAnswers"
           : silence == DropsPackets ? "DropsPackets"
           : silence == Refuses      ? "Refuses"
                                     : "HostGone";
}

void PrintTo(Relay::Silence silence, std::ostream* out)
{
    *out << SilenceName(silence);
}

} // namespace program_test

namespace {

using Silence = Relay::Silence;

// A window at work: how a planted user starts it, and what the instrument receives once it works.
struct Work {
    const char* mode;
    const char* library;
    const char* start; // K5T_TEST_START, or K5T_TEST_STEP of a verification
};

// КП/КО: a sweep of 5001 points at averaging 12 running; the power meter window: the generator
// on as the window stands; a verification: the frequency counter's step, the RF output on while
// the user reads the counter.
const Work kSweep{"sg", K5T_STARTS_A_LONG_MEASUREMENT, "sweep"};
const Work kGenerator{"gp", K5T_STARTS_A_LONG_MEASUREMENT, "as it stands"};
const Work kCounterStep{"va04", K5T_WALKS_THE_VERIFICATION,
                        "Введите частоту, которую показывает частотомер."};

bool Verification(const Work& work)
{
    return std::string(work.mode).starts_with("va");
}

void PrintTo(const Work& work, std::ostream* out)
{
    *out << work.mode;
}

// Meltra with the planted user of `work` (boxes answered with OK besides), once the work runs.
std::unique_ptr<PlantedMeltra> AtWork(const Work& work)
{
    const bool verification = Verification(work);
    const std::string library = verification
                                    ? std::string(work.library)
                                    : std::string(work.library) + ":" + K5T_ANSWERS_EVERY_BOX;
    auto run = std::make_unique<PlantedMeltra>(
        library,
        std::map<std::string, std::string>{
            {verification ? "K5T_TEST_STEP" : "K5T_TEST_START", work.start}},
        work.mode);
    if (verification) {
        EXPECT_TRUE(PollUntil(
            [&] {
                return run->Output().find("K5T_TEST: the step is in front") != std::string::npos;
            },
            std::chrono::seconds(180)))
            << run->Output();
    }
    EXPECT_TRUE(PollUntil(
        [&] {
            const std::vector<std::uint8_t> sent = run->relay.Sent();
            return std::string(work.mode) == "sg" ? test_support::RunsSentSince(sent, 0) > 0
                                                  : test_support::RfOutputLeftOn(sent);
        },
        std::chrono::seconds(60)))
        << run->Output();
    return run;
}

// What the user (or the system) does, and what then shows it done: the window showing stopped or
// closed (Meltra goes on), or Meltra's end.
struct Ending {
    int signal; // SIGWINCH: the user's ■ (at a verification step "<<Назад"); SIGUSR2: the window
                // closed; SIGUSR1: Файл → "Выход"
    const char* shown;
};

const Ending kStop{SIGWINCH, "K5T_TEST: the window shows stopped"};
const Ending kClose{SIGUSR2, "K5T_TEST: the window is closed"};
const Ending kExit{SIGUSR1, nullptr};
const Ending kSigterm{SIGTERM, nullptr};

void PrintTo(const Ending& ending, std::ostream* out)
{
    *out << SignalName(ending.signal);
}

// The bound of every end, whatever the instrument does; how long a test looks for one that does
// not come.
constexpr std::chrono::seconds kEndBound(3);
constexpr std::chrono::seconds kLookedFor(20);

void PrintTimes(const std::string& what, const EndingTimes& times)
{
    std::printf("%s: shown %lld ms, RF-off %lld ms, end %lld ms\n", what.c_str(),
                static_cast<long long>(times.shown.count()),
                static_cast<long long>(times.rfOff.count()),
                static_cast<long long>(times.end.count()));
}

class SilentInstrumentEnd : public ::testing::TestWithParam<std::tuple<Work, Ending, Silence>> {};

// The user's ■, the window's close, Файл → "Выход" or SIGTERM a moment after the instrument fell
// silent while the window works: within the bound the window shows stopped (closed), or Meltra
// ends in order.
TEST_P(SilentInstrumentEnd, EndsWithinSeconds)
{
    const auto& [work, ending, silence] = GetParam();
    const std::unique_ptr<PlantedMeltra> run = AtWork(work);
    ASSERT_FALSE(HasFailure());
    run->relay.Become(silence);
    const EndingTimes times =
        EndAndTime(*run, ending.signal, kLookedFor, ending.shown ? ending.shown : "");
    PrintTimes(std::string(work.mode) + ", " + SignalName(ending.signal) + ", " +
                   SilenceName(silence),
               times);
    const auto endedInOrder = [&](const EndingTimes& end) {
        ASSERT_GE(end.end.count(), 0) << run->Output();
        EXPECT_LT(end.end, kEndBound);
        EXPECT_EQ(end.status, 0) << run->Output();
    };
    if (!ending.shown)
        return endedInOrder(times);
    ASSERT_GE(times.shown.count(), 0) << run->Output();
    EXPECT_LT(times.shown, kEndBound);
    if (ending.signal == kClose.signal) { // Meltra's main window answers the user at once
        const EndingTimes exit = EndAndTime(*run, kExit.signal, kLookedFor);
        PrintTimes(std::string(work.mode) + ", Выход after the window closed, " +
                       SilenceName(silence),
                   exit);
        endedInOrder(exit);
    }
}

std::string
SilentInstrumentEndName(const ::testing::TestParamInfo<SilentInstrumentEnd::ParamType>& info)
{
    const auto& [work, ending, silence] = info.param;
    const int s = ending.signal;
    const char* name = s == SIGWINCH  ? "Stop"
                       : s == SIGUSR2 ? "Close"
                       : s == SIGUSR1 ? "Exit"
                                      : "Sigterm";
    return std::string(work.mode) + "_" + name + "_" + SilenceName(silence);
}

// Every ending against every kind of silence, in each window; the verification form has no close
// of its own (its title bar's button minimises it).
INSTANTIATE_TEST_SUITE_P(MeltraProgram, SilentInstrumentEnd,
                         ::testing::Combine(::testing::Values(kSweep, kGenerator),
                                            ::testing::Values(kStop, kClose, kExit, kSigterm),
                                            ::testing::Values(Silence::NeverAnswers,
                                                              Silence::DropsPackets,
                                                              Silence::Refuses, Silence::HostGone)),
                         SilentInstrumentEndName);
INSTANTIATE_TEST_SUITE_P(MeltraProgramVerification, SilentInstrumentEnd,
                         ::testing::Combine(::testing::Values(kCounterStep),
                                            ::testing::Values(kStop, kExit, kSigterm),
                                            ::testing::Values(Silence::NeverAnswers,
                                                              Silence::DropsPackets,
                                                              Silence::Refuses, Silence::HostGone)),
                         SilentInstrumentEndName);

// The position of the first request from byte `from` on that switched the RF output on, or none.
std::optional<std::size_t> RfOnAt(const std::vector<std::uint8_t>& bytes, std::size_t from)
{
    for (const test_support::SentRequest& request : test_support::SentRequests(bytes)) {
        const std::optional<double> mode = test_support::RfOutputMode(request);
        if (request.at >= from && mode && *mode != 0)
            return request.at;
    }
    return std::nullopt;
}

} // namespace

class StopWhilePacketsAreDropped : public ::testing::TestWithParam<Work> {};

// A user presses ■ while the link drops packets: the window shows stopped within seconds, and the
// user is told in a box that the instrument's output may still be on, naming the instrument, in
// words. Once the link is back the RF-off goes out within seconds, unasked; the user's next Старт
// switches the output on, and no RF-off follows it while the window works.
TEST_P(StopWhilePacketsAreDropped, TheRfOffIsToldAndGoesOutOnceTheLinkIsBack)
{
    const Work& work = GetParam();
    const std::unique_ptr<PlantedMeltra> run = AtWork(work);
    ASSERT_FALSE(HasFailure());
    const std::size_t boxes = BoxesShown(run->Output()).size();
    run->relay.DropPackets();
    const EndingTimes stop = EndAndTime(*run, kStop.signal, kLookedFor, kStop.shown);
    PrintTimes(std::string(work.mode) + ", ■, DropsPackets", stop);
    EXPECT_GE(stop.shown.count(), 0) << run->Output();
    EXPECT_LT(stop.shown, kEndBound);
    EXPECT_TRUE(PollUntil([&] { return BoxesShown(run->Output()).size() > boxes; }, kLookedFor))
        << run->Output();
    const std::vector<std::string> shown = BoxesShown(run->Output());
    const std::string told = shown.size() > boxes ? shown[boxes] : "";
    EXPECT_TRUE(told.starts_with("Выход СВЧ прибора 127.0.0.1 ")) << told;
    EXPECT_EQ(told.find("Неизвестная ошибка"), std::string::npos) << told;

    const std::size_t back = run->relay.Sent().size();
    const auto restored = std::chrono::steady_clock::now();
    run->relay.Restore();
    EXPECT_TRUE(PollUntil([&] { return test_support::RfOffSentSince(run->relay.Sent(), back); },
                          kLookedFor))
        << run->Output();
    std::printf("%s, the link back: RF-off %lld ms\n", work.mode,
                static_cast<long long>(std::chrono::duration_cast<std::chrono::milliseconds>(
                                           std::chrono::steady_clock::now() - restored)
                                           .count()));

    // The user presses Старт once the window shows it can be pressed.
    ASSERT_TRUE(
        PollUntil([&] { return run->Output().find(kStop.shown) != std::string::npos; }, kLookedFor))
        << run->Output();
    const std::size_t again = run->relay.Sent().size();
    run->meltra->Signal(SIGURG);
    ASSERT_TRUE(PollUntil([&] { return RfOnAt(run->relay.Sent(), again).has_value(); },
                          std::chrono::seconds(60)))
        << run->Output();
    const std::size_t on = *RfOnAt(run->relay.Sent(), again);
    // What the window sends after the RF-on while it works: the sweeps that follow, or the
    // generator's frequency.
    ASSERT_TRUE(PollUntil(
        [&] {
            const std::vector<std::uint8_t> sent = run->relay.Sent();
            return work.mode == std::string("sg") ? test_support::RunsSentSince(sent, on) >= 2
                                                  : test_support::SentRequests(sent).back().at > on;
        },
        std::chrono::seconds(60)))
        << run->Output();
    EXPECT_FALSE(test_support::RfOffSentSince(run->relay.Sent(), on)) << run->Output();
    ASSERT_NO_FATAL_FAILURE(ExpectAnOrderlyEnd(*run, EndAndTime(*run, SIGTERM),
                                               std::string(work.mode) + ", SIGTERM after",
                                               std::chrono::seconds(6)));
}

INSTANTIATE_TEST_SUITE_P(MeltraProgram, StopWhilePacketsAreDropped,
                         ::testing::Values(kSweep, kGenerator),
                         [](const ::testing::TestParamInfo<Work>& info) {
                             return info.param.mode;
                         });

// The real Meltra with the emulator behind the test's relay when the RF-off of a user's ■ cannot
// reach the instrument, and the user was told it will be sent again: the promise outlives the
// window (closed, the RF-off still goes out once the link is back), Meltra's end names the
// instrument whose output may still be on when it never got there, and the window's retry holds
// no user who presses Старт.
#include "WindowAtWork.h"

#include <tuple>

using namespace program_test;

namespace {

using Silence = Relay::Silence;
using std::chrono::milliseconds;
using std::chrono::steady_clock;

// How long the RF-off may take once the link is back, and how long the window may take to answer
// the user: wide for a slow build on a busy machine, far below the faults' (never; seconds).
constexpr std::chrono::seconds kLinkBackBound(10);
constexpr milliseconds kAnswersTheUser(1000);

milliseconds Since(steady_clock::time_point from)
{
    return std::chrono::duration_cast<milliseconds>(steady_clock::now() - from);
}

// The window at work, the link fallen `silent`, and the user's ■: once the window shows stopped
// and the user was told the RF-off did not reach the instrument.
std::unique_ptr<PlantedMeltra> StoppedWithTheRfOffOwed(const Work& work, Silence silent)
{
    std::unique_ptr<PlantedMeltra> run = AtWork(work);
    if (testing::Test::HasFailure())
        return run;
    const std::size_t boxes = BoxesShown(run->Output()).size();
    run->relay.Become(silent);
    const EndingTimes stop = EndAndTime(*run, kStop.signal, kLookedFor, kStop.shown);
    PrintTimes(std::string(work.mode) + ", ■, " + SilenceName(silent), stop);
    EXPECT_GE(stop.shown.count(), 0) << run->Output();
    EXPECT_TRUE(PollUntil(
        [&] { return BoxesStartingWith(run->Output(), boxes, RfOffMayStayOn(run->relay)) > 0; },
        kLookedFor))
        << run->Output();
    return run;
}

class WindowClosedWhileTheRfOffIsOwed : public ::testing::TestWithParam<Work> {};

// The user closes the window while the link drops packets and the RF-off of the ■ is owed; once
// the link is back, the RF-off reaches the instrument within seconds, unasked, while Meltra goes
// on.
TEST_P(WindowClosedWhileTheRfOffIsOwed, TheRfOffGoesOutOnceTheLinkIsBack)
{
    const Work& work = GetParam();
    const std::unique_ptr<PlantedMeltra> run = StoppedWithTheRfOffOwed(work, Silence::DropsPackets);
    ASSERT_FALSE(HasFailure());
    const EndingTimes close = EndAndTime(*run, kClose.signal, kLookedFor, kClose.shown);
    PrintTimes(std::string(work.mode) + ", the window closed, DropsPackets", close);
    ASSERT_GE(close.shown.count(), 0) << run->Output();

    const std::size_t back = run->relay.Sent().size();
    const auto restored = steady_clock::now();
    run->relay.Restore();
    EXPECT_TRUE(PollUntil([&] { return test_support::RfOffSentSince(run->relay.Sent(), back); },
                          kLinkBackBound))
        << run->Output();
    std::printf("%s, the window closed, the link back: RF-off %lld ms\n", work.mode,
                static_cast<long long>(Since(restored).count()));
    EXPECT_FALSE(run->meltra->Ended(0)) << run->Output();
    ASSERT_NO_FATAL_FAILURE(EndWithSigterm(*run->meltra));
    EXPECT_EQ(run->Output().find(RfOffNeverConfirmed(run->relay)), std::string::npos)
        << run->Output();
}

INSTANTIATE_TEST_SUITE_P(MeltraProgram, WindowClosedWhileTheRfOffIsOwed,
                         ::testing::Values(kSweep, kDisplay, kGenerator),
                         [](const ::testing::TestParamInfo<Work>& info) {
                             return info.param.mode;
                         });

class EndWithTheRfOffOwed
    : public ::testing::TestWithParam<std::tuple<Work, Ending, Silence>> {};

// Файл → "Выход", or SIGTERM, after the ■ whose RF-off the link dropping packets or cut kept from
// the instrument, the link still down: Meltra ends in order, within seconds, and tells which
// instrument's output may still be on: in a box at Выход, on its standard error (its log) at a
// signal.
TEST_P(EndWithTheRfOffOwed, NamesTheInstrumentStillOn)
{
    const auto& [work, ending, silence] = GetParam();
    const std::unique_ptr<PlantedMeltra> run = StoppedWithTheRfOffOwed(work, silence);
    ASSERT_FALSE(HasFailure());
    const std::size_t boxes = BoxesShown(run->Output()).size();
    const std::size_t said = run->Output().size();
    const EndingTimes end = EndAndTime(*run, ending.signal, kLookedFor);
    PrintTimes(std::string(work.mode) + ", " + SignalName(ending.signal) +
                   " with the RF-off owed, " + SilenceName(silence),
               end);
    ASSERT_GE(end.end.count(), 0) << run->Output();
    EXPECT_LT(end.end, std::chrono::seconds(10));
    EXPECT_EQ(end.status, 0) << run->Output();
    const std::string log = run->Output();
    const std::vector<std::string> told = BoxesShownSince(log, boxes);
    if (ending.signal == kExit.signal) {
        EXPECT_EQ(told, std::vector<std::string>{RfOffNeverConfirmed(run->relay)}) << log;
    } else {
        EXPECT_TRUE(told.empty()) << log;
        EXPECT_NE(log.find(RfOffNeverConfirmed(run->relay) + "\n", said), std::string::npos) << log;
    }
}

std::string
EndWithTheRfOffOwedName(const ::testing::TestParamInfo<EndWithTheRfOffOwed::ParamType>& info)
{
    const auto& [work, ending, silence] = info.param;
    return std::string(work.mode) + "_" + EndingName(ending) + "_" + SilenceName(silence);
}

INSTANTIATE_TEST_SUITE_P(MeltraProgram, EndWithTheRfOffOwed,
                         ::testing::Combine(::testing::Values(kSweep, kGenerator),
                                            ::testing::Values(kExit, kSigterm),
                                            ::testing::Values(Silence::DropsPackets,
                                                              Silence::Refuses)),
                         EndWithTheRfOffOwedName);

class StartDuringTheRetry : public ::testing::TestWithParam<Work> {};

// The user presses Старт while the stopped window tries its owed RF-off again against an
// instrument that accepts and never answers: the window answers the user at once, the retry
// given up.
TEST_P(StartDuringTheRetry, TheWindowAnswersAtOnce)
{
    const Work& work = GetParam();
    const std::unique_ptr<PlantedMeltra> run = StoppedWithTheRfOffOwed(work, Silence::NeverAnswers);
    ASSERT_FALSE(HasFailure());
    const int taken = run->relay.Taken();
    ASSERT_TRUE(PollUntil([&] { return run->relay.Taken() > taken; }, kLookedFor))
        << run->Output(); // the retry's connection
    const std::size_t said = run->Output().size();
    const auto pressed = steady_clock::now();
    run->meltra->Signal(SIGURG);
    const bool started = PollUntil(
        [&] {
            return run->Output().find("K5T_TEST: the window shows started", said) !=
                   std::string::npos;
        },
        kLookedFor);
    const milliseconds answered = Since(pressed);
    std::printf("%s, Старт during the retry, NeverAnswers: shown started %lld ms\n", work.mode,
                static_cast<long long>(answered.count()));
    ASSERT_TRUE(started) << run->Output();
    EXPECT_LT(answered, kAnswersTheUser);
}

INSTANTIATE_TEST_SUITE_P(MeltraProgram, StartDuringTheRetry, ::testing::Values(kSweep, kGenerator),
                         [](const ::testing::TestParamInfo<Work>& info) {
                             return info.param.mode;
                         });

} // namespace

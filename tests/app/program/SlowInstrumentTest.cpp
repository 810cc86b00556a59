// The real Meltra at work with the emulator behind the test's relay when the instrument answers
// every request, but late (a slow path, busy firmware): every ■, Выход and SIGTERM still gets its
// RF-off to the instrument and ends within seconds; an answer within the program's bound is taken
// (no box tells the output may stay on), and an RF-off answered after it is settled by that
// answer, and the user told so. A second termination signal during such a slow end ends Meltra at
// once.
#include "WindowAtWork.h"

#include <algorithm>
#include <tuple>

using namespace program_test;

namespace {

using std::chrono::milliseconds;
using std::chrono::steady_clock;

// The program's bound on each answer of an end; answers later than it are late beyond it.
constexpr milliseconds kAnswerBound(2000);
// The bound of a window's stop and of Meltra's end against a slow instrument: wide enough for a
// slow build on a busy machine, far below the answer time of an exchange that is not bounded
// (100 s). The times measured are printed.
constexpr std::chrono::seconds kEndBound(10);

milliseconds Since(steady_clock::time_point from)
{
    return std::chrono::duration_cast<milliseconds>(steady_clock::now() - from);
}

// The requests from byte `from` on that switched the RF output off.
int RfOffsSentSince(const std::vector<std::uint8_t>& bytes, std::size_t from)
{
    int count = 0;
    for (const test_support::SentRequest& request : test_support::SentRequests(bytes))
        count += request.at >= from && test_support::SwitchesRfOff(request);
    return count;
}

// Whether a request from byte `from` on that switched the RF output off had its answer passed
// back to the program.
bool RfOffAnswered(const Relay& relay, std::size_t from)
{
    const std::vector<std::size_t> answered = relay.AnswersPassedBack();
    const std::vector<std::uint8_t> sent = relay.Sent();
    for (const test_support::SentRequest& request : test_support::SentRequests(sent))
        if (request.at >= from && test_support::SwitchesRfOff(request) &&
            std::find(answered.begin(), answered.end(), request.at) != answered.end())
            return true;
    return false;
}

// Ends the run at `ending` with every answer `late`, and times it; the RF-off is looked for until
// it comes (a window may show stopped before it went out), within the end's bound.
EndingTimes EndLate(PlantedMeltra& run, const Ending& ending, milliseconds late)
{
    run.relay.AnswerLate(late);
    const std::size_t before = run.relay.Sent().size();
    const auto signalled = steady_clock::now();
    EndingTimes times = EndAndTime(run, ending.signal, kLookedFor, ending.shown ? ending.shown : "");
    if (times.rfOff.count() < 0 &&
        PollUntil([&] { return test_support::RfOffSentSince(run.relay.Sent(), before); },
                  kEndBound - Since(signalled)))
        times.rfOff = Since(signalled);
    return times;
}

std::string Described(const Work& work, const Ending& ending, milliseconds late)
{
    return std::string(work.mode) + ", " + SignalName(ending.signal) + ", answers " +
           std::to_string(late.count()) + " ms late";
}

class LateAnswersEnd : public ::testing::TestWithParam<std::tuple<Work, Ending, int>> {};

// The user's ■ (at a verification step "<<Назад"), Файл → "Выход" or SIGTERM while the window
// works and the instrument answers each request late: the RF-off reaches the instrument and the
// window shows stopped, or Meltra ends in order, within seconds. Where each answer comes within
// the program's bound, the RF-off's answer is taken, and no word that the output may stay on:
// neither a box at ■ nor a box or a line at the end.
TEST_P(LateAnswersEnd, TheRfOffReachesTheInstrument)
{
    const auto& [work, ending, lateMs] = GetParam();
    const milliseconds late(lateMs);
    const std::unique_ptr<PlantedMeltra> run = AtWork(work);
    ASSERT_FALSE(HasFailure());
    const std::size_t said = run->Output().size();
    const std::size_t before = run->relay.Sent().size();
    const EndingTimes times = EndLate(*run, ending, late);
    PrintTimes(Described(work, ending, late), times);
    EXPECT_GE(times.rfOff.count(), 0) << run->Output();
    if (ending.shown) {
        ASSERT_GE(times.shown.count(), 0) << run->Output();
        EXPECT_LT(times.shown, kEndBound);
        if (late < kAnswerBound) { // a box about the RF-off, were it to come, comes by its bound
            EXPECT_FALSE(PollUntil(
                [&] { return BoxesStartingWith(run->Output(), 0, RfOffMayStayOn(run->relay)) > 0; },
                late + kAnswerBound))
                << run->Output();
            EXPECT_TRUE(RfOffAnswered(run->relay, before)) << run->Output();
        }
        run->relay.AnswerLate(milliseconds(0));
        ASSERT_NO_FATAL_FAILURE(EndWithSigterm(*run->meltra));
    } else {
        ASSERT_GE(times.end.count(), 0) << run->Output();
        EXPECT_LT(times.end, kEndBound);
        EXPECT_EQ(times.status, 0) << run->Output();
    }
    if (late < kAnswerBound) {
        EXPECT_TRUE(RfOffAnswered(run->relay, before)) << run->Output();
        EXPECT_EQ(run->Output().find("может остаться включённым", said), std::string::npos)
            << run->Output();
    }
}

std::string LateAnswersEndName(const ::testing::TestParamInfo<LateAnswersEnd::ParamType>& info)
{
    const auto& [work, ending, late] = info.param;
    return std::string(work.mode) + "_" + EndingName(ending) + "_" + std::to_string(late) + "ms";
}

// Answers a little, well and far inside the program's bound, and beyond it.
INSTANTIATE_TEST_SUITE_P(MeltraProgram, LateAnswersEnd,
                         ::testing::Combine(::testing::Values(kSweep, kDisplay, kGenerator,
                                                              kCounterStep),
                                            ::testing::Values(kStop, kExit, kSigterm),
                                            ::testing::Values(400, 700, 1500, 2500)),
                         LateAnswersEndName);

class AnswerBeyondTheBound : public ::testing::TestWithParam<Work> {};

// The user's ■ while the instrument answers each request 2.5 s late, beyond the program's bound:
// the user is told once that the output may stay on; the RF-off's late answer settles it: nothing
// is sent again after it, and a second box tells the user the RF-off has reached the instrument.
TEST_P(AnswerBeyondTheBound, SettlesTheRfOffAndIsTold)
{
    const Work& work = GetParam();
    const std::unique_ptr<PlantedMeltra> run = AtWork(work);
    ASSERT_FALSE(HasFailure());
    const std::size_t boxes = BoxesShown(run->Output()).size();
    const std::size_t before = run->relay.Sent().size();
    const EndingTimes stop = EndLate(*run, kStop, milliseconds(2500));
    PrintTimes(Described(work, kStop, milliseconds(2500)), stop);
    EXPECT_GE(stop.shown.count(), 0) << run->Output();
    EXPECT_LT(stop.shown, kEndBound);
    EXPECT_GE(stop.rfOff.count(), 0) << run->Output();

    const auto reached = [&] {
        return BoxesStartingWith(run->Output(), boxes, RfOffReached(run->relay)) > 0;
    };
    ASSERT_TRUE(PollUntil(reached, kLookedFor)) << run->Output();
    const std::vector<std::string> told = BoxesShownSince(run->Output(), boxes);
    ASSERT_EQ(told.size(), 2u) << run->Output();
    EXPECT_TRUE(told[0].starts_with(RfOffMayStayOn(run->relay))) << told[0];
    EXPECT_EQ(told[1], RfOffReached(run->relay));
    // The retry that went every few seconds for as long as the window stayed sends nothing now.
    EXPECT_FALSE(PollUntil([&] { return RfOffsSentSince(run->relay.Sent(), before) > 1; },
                           std::chrono::seconds(8)))
        << run->Output();
    EXPECT_EQ(RfOffsSentSince(run->relay.Sent(), before), 1);
}

INSTANTIATE_TEST_SUITE_P(MeltraProgram, AnswerBeyondTheBound, ::testing::Values(kSweep, kGenerator),
                         [](const ::testing::TestParamInfo<Work>& info) {
                             return info.param.mode;
                         });

// How the instrument makes the end of a window's work slow, and the second signal that comes
// during it.
struct SlowEnd {
    const char* name;
    Work work;
    int late; // ms each answer comes late; 0: the instrument never answers
    int secondSignal;
};

void PrintTo(const SlowEnd& end, std::ostream* out)
{
    *out << end.name;
}

class SecondSignal : public ::testing::TestWithParam<SlowEnd> {};

// SIGTERM while the instrument answers 2.5 s late (the generator on) or never (a sweep), then a
// second SIGTERM or SIGINT once the end waits for the instrument (its RF-off, or its connection,
// taken): Meltra ends at once, well before the first end's own bound on the instrument's answer.
TEST_P(SecondSignal, EndsMeltraAtOnce)
{
    const SlowEnd& slow = GetParam();
    const std::unique_ptr<PlantedMeltra> run = AtWork(slow.work);
    ASSERT_FALSE(HasFailure());
    const std::size_t before = run->relay.Sent().size();
    const int taken = run->relay.Taken();
    if (slow.late)
        run->relay.AnswerLate(milliseconds(slow.late));
    else
        run->relay.Become(Relay::Silence::NeverAnswers);
    const auto first = steady_clock::now();
    run->meltra->Signal(SIGTERM);
    ASSERT_TRUE(PollUntil(
        [&] {
            return slow.late ? test_support::RfOffSentSince(run->relay.Sent(), before)
                             : run->relay.Taken() > taken;
        },
        kEndBound))
        << run->Output();
    const milliseconds waiting = Since(first);
    const auto second = steady_clock::now();
    run->meltra->Signal(slow.secondSignal);
    ASSERT_TRUE(run->meltra->Ended(int(kEndBound / milliseconds(1)))) << run->Output();
    const milliseconds end = Since(second);
    std::printf("%s: the end waits for the instrument %lld ms after SIGTERM; %s, end %lld ms\n",
                slow.name, static_cast<long long>(waiting.count()),
                SignalName(slow.secondSignal), static_cast<long long>(end.count()));
    EXPECT_LT(end, milliseconds(1000)) << run->Output();
}

INSTANTIATE_TEST_SUITE_P(MeltraProgram, SecondSignal,
                         ::testing::Values(SlowEnd{"gp_Late_Sigterm", kGenerator, 2500, SIGTERM},
                                           SlowEnd{"gp_Late_Sigint", kGenerator, 2500, SIGINT},
                                           SlowEnd{"sg_Silent_Sigterm", kSweep, 0, SIGTERM},
                                           SlowEnd{"sg_Silent_Sigint", kSweep, 0, SIGINT}),
                         [](const ::testing::TestParamInfo<SlowEnd>& info) {
                             return info.param.name;
                         });

} // namespace

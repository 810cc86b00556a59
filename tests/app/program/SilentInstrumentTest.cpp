// The real Meltra at work with the emulator behind the test's relay when the instrument falls
// silent without closing the connection (its firmware hangs with TCP still up; a switch drops
// packets), refuses the connection, or is gone from the network: every end a user or the system
// asks for still comes within seconds, and an RF-off that could not go out is told and goes out
// once the link is back.
#include "WindowAtWork.h"

#include <tuple>

using namespace program_test;

namespace {

using Silence = Relay::Silence;

// The bound of every end, whatever the instrument does: wide enough for a slow build on a busy
// machine, far below the answer time of an exchange that is not bounded (100 s). The design's
// end comes in about 2 s; the times measured are printed.
constexpr std::chrono::seconds kEndBound(10);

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
    return std::string(work.mode) + "_" + EndingName(ending) + "_" + SilenceName(silence);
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
    EXPECT_TRUE(told.starts_with(RfOffMayStayOn(run->relay))) << told;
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

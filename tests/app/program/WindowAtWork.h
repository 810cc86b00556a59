#pragma once
// A measurement window of the real Meltra at work with the emulator behind the test's relay, as a
// planted user set it working, and what a user (or the system) then does to stop it or end Meltra.
#include "ProgramRun.h"

#include <ostream>

namespace program_test {

inline const char* SilenceName(Relay::Silence silence)
{
    using enum Relay::Silence;
    return silence == NeverAnswers   ? "NeverAnswers"
           : silence == DropsPackets ? "DropsPackets"
           : silence == Refuses      ? "Refuses"
                                     : "HostGone";
}

inline void PrintTo(Relay::Silence silence, std::ostream* out)
{
    *out << SilenceName(silence);
}

// A window at work: how a planted user starts it, and what the instrument receives once it works.
struct Work {
    const char* mode;
    const char* library;
    const char* start; // K5T_TEST_START, or K5T_TEST_STEP of a verification
};

// КП/КО: a sweep of 5001 points at averaging 12 running; the display window and the power meter
// window: the generator on as the window stands; a verification: the frequency counter's step,
// the RF output on while the user reads the counter.
inline constexpr Work kSweep{"sg", K5T_STARTS_A_LONG_MEASUREMENT, "sweep"};
inline constexpr Work kDisplay{"dm", K5T_STARTS_A_LONG_MEASUREMENT, "as it stands"};
inline constexpr Work kGenerator{"gp", K5T_STARTS_A_LONG_MEASUREMENT, "as it stands"};
inline constexpr Work kCounterStep{"va04", K5T_WALKS_THE_VERIFICATION,
                               "Введите частоту, которую показывает частотомер."};

inline bool Verification(const Work& work)
{
    return std::string(work.mode).starts_with("va");
}

inline void PrintTo(const Work& work, std::ostream* out)
{
    *out << work.mode;
}

// Meltra with the planted user of `work` (boxes answered with OK besides), once the work runs.
inline std::unique_ptr<PlantedMeltra> AtWork(const Work& work)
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

inline constexpr Ending kStop{SIGWINCH, "K5T_TEST: the window shows stopped"};
inline constexpr Ending kClose{SIGUSR2, "K5T_TEST: the window is closed"};
inline constexpr Ending kExit{SIGUSR1, nullptr};
inline constexpr Ending kSigterm{SIGTERM, nullptr};

inline void PrintTo(const Ending& ending, std::ostream* out)
{
    *out << SignalName(ending.signal);
}

// The ending's short name, for a test's name.
inline const char* EndingName(const Ending& ending)
{
    const int s = ending.signal;
    return s == SIGWINCH ? "Stop" : s == SIGUSR2 ? "Close" : s == SIGUSR1 ? "Exit" : "Sigterm";
}

// How long a test looks for what does not come.
constexpr std::chrono::seconds kLookedFor(20);

inline void PrintTimes(const std::string& what, const EndingTimes& times)
{
    std::printf("%s: shown %lld ms, RF-off %lld ms, end %lld ms\n", what.c_str(),
                static_cast<long long>(times.shown.count()),
                static_cast<long long>(times.rfOff.count()),
                static_cast<long long>(times.end.count()));
}

} // namespace program_test

/*
 * Tests the emulator core without packets or real tables: how it clamps settings, which points a
 * sweep evaluates, and how long it waits. RecordingApproximator stands in for the channel curves,
 * logging its arguments and returning a fixed mark, so a result can be traced to its approximator.
 * The setters take their arguments by reference and write the accepted value back, which is why
 * the tests pass named variables and inspect them afterwards. Settings go in as Hz and are read
 * back, and handed to the approximators, as MHz.
 */
#include "EmulatorFixtures.h"
#include "emulator/emulator.h"

#include <gtest/gtest.h>

#include <tuple>

using namespace emu;
using namespace emu_test;

namespace {

// Records every evaluation and answers a value that tells the approximators apart.
class RecordingApproximator : public approximator_base {
public:
    // The base class gets an empty table, because the override below answers without looking
    // anything up.
    explicit RecordingApproximator(double mark) : approximator_base({}), mark_(mark) {}
    double CubicConvolutionValue(double f, double p, int n, bool slope) override
    {
        calls.emplace_back(f, p, n, slope);
        return mark_;
    }
    std::vector<std::tuple<double, double, int, bool>> calls;

private:
    double mark_;
};

// An emulator core wired to two recording approximators. The core owns them; first and second
// merely observe and are valid as long as core lives.
struct Instrument {
    Instrument()
    {
        auto a1 = std::make_unique<RecordingApproximator>(1);
        auto a2 = std::make_unique<RecordingApproximator>(2);
        // The raw pointers have to be taken before the moves below, which leave a1 and a2 empty.
        first = a1.get();
        second = a2.get();
        // The third argument is a reference to the first approximator, so channel 3 shares its
        // call log with channel 1.
        core = std::make_unique<emulator>(std::move(a1), std::move(a2), *first, clock);
    }
    ScriptedClock clock;
    RecordingApproximator* first;
    RecordingApproximator* second;
    std::unique_ptr<emulator> core;
};

} // namespace

TEST(EmulatorState, ClampsSweepRanges)
{
    // Clamping comes before the order check. 5e9 to 6e9 turns into 4e9 to 4e9, which is not
    // reversed and stays, whereas 3e9 to 2e9 lies within the limits but is reversed and gives the
    // whole range.
    struct Case {
        bool model18;
        double start, stop;
        int points;
        double startAfter, stopAfter;
        int pointsAfter;
    } cases[] = {
        {false, 1e8, 2e8, 0, 1e8, 2e8, 1},
        {false, 1e8, 2e8, 6000, 1e8, 2e8, 5001},
        {false, 5e9, 6e9, 11, 4e9, 4e9, 11},   // equal after clamping: kept
        {false, 3e9, 2e9, 11, 1e7, 4e9, 11},   // start above stop: the whole range
        {false, 1e6, 1.0001e10, 201, 1e7, 4e9, 201},
        {true, 1e6, 2.5e10, 201, 1e7, 2e10, 201},
        {true, 5e9, 6e9, 3, 5e9, 6e9, 3},
    };
    for (const auto& c : cases) {
        Instrument instrument;
        instrument.core->SetUpperFrequency(c.model18);
        double start = c.start, stop = c.stop;
        int points = c.points;
        instrument.core->SetSweepRange(start, stop, points);
        EXPECT_EQ(start, c.startAfter) << c.start;
        EXPECT_EQ(stop, c.stopAfter) << c.stop;
        EXPECT_EQ(points, c.pointsAfter) << c.points;
        EXPECT_DOUBLE_EQ(instrument.core->StartFrequencyMHz(), c.startAfter * 1e-6);
        EXPECT_DOUBLE_EQ(instrument.core->StopFrequencyMHz(), c.stopAfter * 1e-6);
        EXPECT_EQ(instrument.core->Points(), std::uint32_t(c.pointsAfter));
        // Setting a frequency range also selects the frequency sweep.
        EXPECT_FALSE(instrument.core->PowerSweep());
    }
}

TEST(EmulatorState, ClampsSingleValues)
{
    Instrument instrument;
    emulator& core = *instrument.core;
    double hz = 5e6;
    core.SetFixedFrequency(hz);
    EXPECT_EQ(hz, 1e7);
    hz = 2.5e10;
    core.SetFixedFrequency(hz);
    EXPECT_EQ(hz, 4e9);
    // Raises the upper limit from 4e9 to 2e10, so the same 2.5e10 request now ends at a different
    // value.
    core.SetUpperFrequency(true);
    hz = 2.5e10;
    core.SetFixedFrequency(hz);
    EXPECT_EQ(hz, 2e10);
    // A fixed frequency is stored as the start frequency.
    EXPECT_DOUBLE_EQ(core.StartFrequencyMHz(), 20000);

    for (auto [in, out] : {std::pair{-3, 1}, {0, 1}, {1, 1}, {12, 12}, {13, 12}}) {
        int n = in;
        core.SetAveraging(n);
        EXPECT_EQ(n, out) << in;
        EXPECT_EQ(core.Averaging(), out);
    }
    for (auto [in, out] : {std::pair{15.5, 10.0}, {-11.0, -10.0}, {3.25, 3.25}}) {
        double dbm = in;
        core.SetFixedPower(dbm);
        EXPECT_EQ(dbm, out) << in;
        EXPECT_EQ(core.StartPowerDbm(), out);
    }
    // Both values are within -10 to 10 dBm but reversed, so the whole power range is taken, as
    // with frequencies.
    double start = 5, stop = -5;
    int points = 11;
    core.SetPowerSweepRange(start, stop, points);
    EXPECT_EQ(start, -10);
    EXPECT_EQ(stop, 10);
    EXPECT_TRUE(core.PowerSweep());
    // A fixed frequency keeps the kind of sweep.
    hz = 1e9;
    core.SetFixedFrequency(hz);
    EXPECT_TRUE(core.PowerSweep());
}

// Limits are applied when a value is set, not when the model changes. A stop of 1.5e10 accepted
// under the higher limit therefore survives the switch to the lower one, and 15000 MHz lies above
// the 4000 MHz that a new setting would get.
TEST(EmulatorState, ModelSwitchDoesNotReclampStoredSettings)
{
    Instrument instrument;
    instrument.core->SetUpperFrequency(true);
    double start = 1e9, stop = 1.5e10;
    int points = 11;
    instrument.core->SetSweepRange(start, stop, points);
    instrument.core->SetUpperFrequency(false);
    EXPECT_DOUBLE_EQ(instrument.core->StopFrequencyMHz(), 15000);
}

TEST(EmulatorSweep, PowerSweepStepsThePowerAtTheStoredFrequency)
{
    Instrument instrument;
    double hz = 1e9;
    instrument.core->SetFixedFrequency(hz);
    double start = -10, stop = 10;
    // 21 points span 20 dB in 20 steps, so point i lies at -10 + i dBm.
    int points = 21;
    instrument.core->SetPowerSweepRange(start, stop, points);
    std::vector<double> l1, l2, l3;
    instrument.core->RunSweep(l1, l2, l3);
    ASSERT_EQ(l1.size(), 21u);
    EXPECT_EQ(l1[0], 1);
    EXPECT_EQ(l2[0], 2);
    EXPECT_EQ(l3[0], 1);
    // Approximator 3 is approximator 1: two evaluations of it per point, each its own.
    ASSERT_EQ(instrument.first->calls.size(), 42u);
    // The second approximator serves a single channel, so its log holds one entry per point and
    // can be indexed by point below.
    ASSERT_EQ(instrument.second->calls.size(), 21u);
    for (int i = 0; i < 21; ++i) {
        const auto [f, p, n, slope] = instrument.second->calls[size_t(i)];
        EXPECT_DOUBLE_EQ(f, 1000);
        EXPECT_NEAR(p, -10 + i, 1e-9);
        EXPECT_EQ(n, 1);
        // The slope is on because the instrument starts as the lower-frequency model; the next
        // test covers both models.
        EXPECT_TRUE(slope);
    }
}

TEST(EmulatorSweep, FrequencySweepStepsTheFrequencyAndSlopeFollowsTheModel)
{
    for (bool model18 : {false, true}) {
        Instrument instrument;
        instrument.core->SetUpperFrequency(model18);
        double start = 1e8, stop = 3e8;
        int points = 3;
        instrument.core->SetSweepRange(start, stop, points);
        double dbm = -5;
        instrument.core->SetFixedPower(dbm);
        std::vector<double> l1, l2, l3;
        instrument.core->RunSweep(l1, l2, l3);
        ASSERT_EQ(instrument.second->calls.size(), 3u);
        for (int i = 0; i < 3; ++i) {
            const auto [f, p, n, slope] = instrument.second->calls[size_t(i)];
            // The step is (3e8 - 1e8) / 2 = 1e8 Hz, giving 100, 200 and 300 MHz.
            EXPECT_DOUBLE_EQ(f, 100 + 100 * i);
            EXPECT_EQ(p, -5);
            EXPECT_EQ(slope, !model18);
        }
    }
}

TEST(EmulatorSweep, WaitsTheMeasuringTimeLessTheComputation)
{
    // The time per point depends on averaging: 0.3 ms at 1, 1 ms at 4 and 205 ms at 12. The total
    // is cut to whole milliseconds, so 201 × 0.3 = 60.3 gives 60 and a single point at averaging 1
    // gives 0.
    struct Case {
        int points;
        int averaging;
        std::uint32_t ms;
    } cases[] = {
        {201, 1, 60}, {201, 4, 201}, {5001, 12, 1025205}, {1, 1, 0}, {1, 3, 0}, {1, 4, 1},
    };
    for (const auto& c : cases) {
        Instrument instrument;
        double start = 1e8, stop = 2e8;
        int points = c.points;
        instrument.core->SetSweepRange(start, stop, points);
        int averaging = c.averaging;
        instrument.core->SetAveraging(averaging);
        EXPECT_EQ(instrument.core->MeasuringTimeMs(), c.ms) << c.points << " " << c.averaging;
        std::vector<double> l1, l2, l3;
        instrument.core->RunSweep(l1, l2, l3);
        // A zero wait is not passed to the clock at all. In the other cases the wait equals the
        // full measuring time, because the scripted clock stands still while the sweep is
        // computed.
        if (c.ms == 0)
            EXPECT_TRUE(instrument.clock.waits.empty());
        else
            EXPECT_EQ(instrument.clock.waits, std::vector<std::uint32_t>{c.ms});
        // A single point has step 0.
        if (c.points == 1) {
            EXPECT_DOUBLE_EQ(std::get<0>(instrument.second->calls[0]), 100);
        }
    }
}

TEST(EmulatorSweep, ComputationTimeCountsTowardTheWait)
{
    // A clock whose every reading moves 40 ms on: the wait is what is left of the 60 ms.
    class SlowClock : public ScriptedClock {
    public:
        // RunSweep sees 40 ms pass between its start and end readings, which leaves 60 - 40 = 20
        // ms to wait.
        std::uint32_t Ticks() override { return now += 40; }
    };
    SlowClock clock;
    auto a1 = std::make_unique<RecordingApproximator>(1);
    // Taken before a1 is moved into the core; the object itself stays in place, so the reference
    // remains good for the third argument.
    auto& channelR = *a1;
    emulator core(std::move(a1), std::make_unique<RecordingApproximator>(2), channelR, clock);
    std::vector<double> l1, l2, l3;
    core.RunSweep(l1, l2, l3); // 201 points, averaging 1: 60 ms
    EXPECT_EQ(clock.waits, std::vector<std::uint32_t>{20});
}

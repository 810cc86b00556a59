// Once the first sweeps have run, the instrument object reads sweeps from the emulator over
// loopback without allocating on its thread: the packets, the copies kept for a repeat and the
// send's buffer list are all reused.
#include "emulator/EmulatorThread.h"
#include "link/CommandExchanger.h"
#include "link/EthernetInterface.h"
#include "link/K5THardWare.h"
#include "link/ResultCodes.h"
#include "support/EmulatorTables.h"
#include "support/ThreadAllocations.h"

#include <gtest/gtest.h>

#include <memory>
#include <vector>

namespace {

constexpr double MinFreq = 10;
constexpr double MaxFreq = 3000;

enum class Starts {
    BehindReset,   // the reset (and the next portion's plan) and the run in one send
    WaitingForEach // reset, plan and run one by one, each waiting for its reply
};

struct Case {
    const char* name;
    std::vector<int> portions; // the points of each portion of a sweep
    Starts starts;
};

// The instrument object over a connection of its own, reading sweeps portion by portion as the
// measurement's worker does: the portion the instrument measured is read, then the next one
// started. The first portion's plan and run go out from the constructor.
class Station {
public:
    Station(std::uint16_t port, const Case& c)
        : exchanger(std::make_unique<EthernetInterface>("127.0.0.1", port)), hw(&exchanger), c(c)
    {
        for (const int points : c.portions)
            total += points;
        buffer.resize(static_cast<std::size_t>(total) * SWEEP_POINT_SIZE + SWEEP_STATUS_SIZE);
        failure = hw.ConnectAndIdentify();
        if (failure == 0)
            failure = WritePlan(0);
        if (failure == 0)
            failure = hw.StartRun(RUN_FORMAT_FRACTIONAL);
    }

    // One sweep; false at the first failure, whose code stays in `failure`.
    bool Sweep()
    {
        for (std::size_t portion = 0; portion < c.portions.size(); ++portion) {
            int length = 0;
            std::uint8_t format = 0;
            if (!Succeeds(hw.get_data(buffer, length, &format)))
                return false;
            if (length != c.portions[portion] * SWEEP_POINT_SIZE + SWEEP_STATUS_SIZE)
                return Succeeds(ERR_BYTES_MISSING);
            if (!Succeeds(StartNext((portion + 1) % c.portions.size(), format)))
                return false;
        }
        return true;
    }

    int failure = 0;
    int worked = 0; // how often the caller's work ran while the replies were on their way

private:
    bool Succeeds(int result)
    {
        failure = result;
        return result == 0;
    }

    int StartNext(std::size_t portion, std::uint8_t format)
    {
        if (c.starts == Starts::WaitingForEach) {
            if (const int result = hw.SendResetCommand())
                return result;
            if (const int result = WritePlan(portion))
                return result;
            return hw.StartRun(format);
        }
        // The caller's work goes in by one reference, as the device filter's conversion does.
        const auto work = [this] { ++worked; };
        if (c.portions.size() == 1)
            return hw.ResetAndSendRun(format, work);
        return WithPlan(portion, [&](double* stop, double* start, int* points) {
            return hw.ResetSetFrequencySweepAndSendRun(stop, start, points, format, work);
        });
    }

    int WritePlan(std::size_t portion)
    {
        return WithPlan(portion, [this](double* stop, double* start, int* points) {
            return hw.SetFrequencySweep(stop, start, points);
        });
    }

    template <class Write>
    int WithPlan(std::size_t portion, Write write)
    {
        int first = 0;
        for (std::size_t i = 0; i < portion; ++i)
            first += c.portions[i];
        const double step = (MaxFreq - MinFreq) / (total - 1);
        double start = MinFreq + first * step;
        int points = c.portions[portion];
        double stop = start + (points - 1) * step;
        return write(&stop, &start, &points);
    }

    CommandExchanger exchanger;
    K5THardWare hw;
    const Case& c;
    int total = 0;
    std::vector<std::uint8_t> buffer;
};

} // namespace

TEST(SteadySweep, AllocatesNothingOnTheExchangingThreadOnceWarm)
{
    emu::InstantClock clock;
    emu::EmulatorOptions options;
    options.clock = &clock;
    emu::EmulatorThread emulator(test_support::ShippedEmulatorTables(), options);
    // One portion; portions with their plans, one of them longer than a small reply (read
    // straight into the caller's buffer); and every request waiting for its reply.
    const Case cases[] = {
        {"one portion", {201}, Starts::BehindReset},
        {"portions", {2000, 1001, 400}, Starts::BehindReset},
        {"waiting for each", {501, 500}, Starts::WaitingForEach},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.name);
        Station station(emulator.Port(), c);
        ASSERT_EQ(station.failure, 0);
        for (int sweep = 0; sweep < 3; ++sweep)
            ASSERT_TRUE(station.Sweep()) << station.failure;

        const long before = test_support::ThreadAllocations();
        bool swept = true;
        for (int sweep = 0; sweep < 5 && swept; ++sweep)
            swept = station.Sweep();
        const long allocated = test_support::ThreadAllocations() - before;

        ASSERT_TRUE(swept) << station.failure;
        EXPECT_EQ(allocated, 0);
        if (c.starts == Starts::BehindReset) {
            EXPECT_EQ(station.worked, 8 * static_cast<int>(c.portions.size()));
        }
    }
}

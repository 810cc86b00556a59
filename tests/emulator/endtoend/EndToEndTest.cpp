// The instrument object of the main program identifies the emulator, sets it up and reads its
// sweeps over a real loopback connection.
#include "../EmulatorFixtures.h"
#include "emulator/EmulatorThread.h"
#include "link/CommandExchanger.h"
#include "link/EthernetInterface.h"
#include "link/GraphEvent.h"
#include "link/K5THardWare.h"
#include "link/ResultCodes.h"
#include "support/Poll.h"

#include <gtest/gtest.h>

using namespace emu;
using namespace emu_test;

namespace {

// The instrument object's manager: counts the instrument errors it reports.
class Events : public IEventProcessor {
public:
    void ProcessEvent(GraphEvent* event) override
    {
        // The event belongs to this object once handed over: it is counted and deleted here, so
        // the sender must not touch it again.
        ++count;
        delete event;
    }
    void SetManager(IEventProcessor*) override {}
    IEventProcessor* GetProcessor() override { return this; }
    int count = 0;
};

EmulatorOptions Options(bool syncAllowed = false)
{
    // Static because the options carry just the clock's address, and the emulator goes on using it
    // after this function has returned.
    static InstantClock clock;
    EmulatorOptions options;
    options.syncAllowed = syncAllowed;
    options.clock = &clock;
    return options;
}

// An instrument object with a connection of its own to the emulator's port. The order of the
// fields matters: hw is built last and destroyed first, so the exchanger and the event counter
// whose addresses it receives outlive it.
struct Station {
    explicit Station(std::uint16_t port)
        : exchanger(std::make_unique<EthernetInterface>("127.0.0.1", port)), hw(&exchanger)
    {
        hw.SetManager(&events);
    }
    sDeviceInfo Identify()
    {
        // EXPECT rather than ASSERT, which cannot be used in a function that returns a value;
        // after a failure the test goes on with whatever GetInfo gives. Zero and positive results
        // count as success.
        EXPECT_GE(hw.ConnectAndIdentify(), 0);
        sDeviceInfo info;
        hw.GetInfo(info);
        return info;
    }
    CommandExchanger exchanger;
    Events events;
    K5THardWare hw;
};

// The detector codes of point `point` and detector `detector` of a sweep body.
double Code(const std::vector<std::uint8_t>& body, int point, int detector, std::uint8_t format)
{
    return SweepCode(body.data(), point, detector, format);
}

} // namespace

TEST(EmulatorEndToEnd, IdentifiesAsK5T04AndAfterTheSwitchAsK5T18)
{
    EmulatorThread emulator(ShippedEmulatorTables(), Options());
    {
        Station station(emulator.Port());
        const sDeviceInfo info = station.Identify();
        EXPECT_EQ(info.model, MODEL_K5T_04);
        EXPECT_EQ(info.upperFrequency, 4000u);
    }
    emulator.Run([](EmulatorServer& server) { server.SetModel18(true); });
    Station station(emulator.Port());
    const sDeviceInfo info = station.Identify();
    EXPECT_EQ(info.model, MODEL_K5T_18);
    EXPECT_EQ(info.upperFrequency, 20000u);
}

TEST(EmulatorEndToEnd, RunsFrequencySweepsInOneExchangeAndStartedThenRead)
{
    EmulatorThread emulator(ShippedEmulatorTables(), Options());
    emulator.Run([](EmulatorServer& server) { server.SetModel18(true); });
    Station station(emulator.Port());
    ASSERT_EQ(station.Identify().model, MODEL_K5T_18);

    // The values are passed by pointer, stop before start, and checked again after the call: 201
    // points from 100 to 18100 are 90 apart and come back unchanged.
    double start = 100, stop = 18100;
    int points = 201;
    ASSERT_EQ(station.hw.SetFrequencySweep(&stop, &start, &points), 0);
    EXPECT_EQ(points, 201);
    EXPECT_DOUBLE_EQ(start, 100);
    EXPECT_DOUBLE_EQ(stop, 18100);
    int exponent = 4;
    ASSERT_EQ(station.hw.SetAveragingAndInputs(&exponent, false, true, true, true), 0);
    int mode = 1;
    double power = 0;
    ASSERT_EQ(station.hw.SetOutputPower(&mode, &power), 0);

    // Twelve bytes a point and two closing bytes: 12 * 201 + 2 = 2414.
    std::vector<std::uint8_t> body(12 * 201 + 2);
    int length = 0;
    std::uint8_t format = 0;
    ASSERT_EQ(station.hw.RunMeasurement(body, length, &format), 0);
    EXPECT_EQ(length, 12 * 201 + 2);
    EXPECT_EQ(format, RUN_FORMAT_INTEGER);
    const CalculateData& detector = ShippedEmulatorTables().detector;
    for (int i = 0; i < 201; i += 20) {
        // Reflection about −20 dB below the 0 dBm output, transmission a few dB below it.
        EXPECT_NEAR(Code(body, i, 0, format), detector.LevelToCode(-20), detector.LevelToCode(-20) * 0.5) << i;
        EXPECT_LT(Code(body, i, 1, format), detector.LevelToCode(0)) << i;
        EXPECT_GT(Code(body, i, 1, format), detector.LevelToCode(-7)) << i;
    }

    // Here the run is started and read in two calls. The frequency plan, averaging and power are
    // not sent again, so both sweeps measure the same thing and their first codes can be compared
    // across the two formats within 20 %.
    ASSERT_EQ(station.hw.StartRun(RUN_FORMAT_FRACTIONAL), 0);
    std::vector<std::uint8_t> later(12 * 201 + 2);
    ASSERT_EQ(station.hw.get_data(later, length, &format), 0);
    EXPECT_EQ(length, 12 * 201 + 2);
    EXPECT_EQ(format, RUN_FORMAT_FRACTIONAL);
    EXPECT_NEAR(Code(later, 0, 0, format), Code(body, 0, 0, RUN_FORMAT_INTEGER),
                Code(body, 0, 0, RUN_FORMAT_INTEGER) * 0.2);

    // A reply longer than the caller's buffer fails without overrunning it; the link recovers.
    std::vector<std::uint8_t> small(100);
    EXPECT_EQ(station.hw.RunMeasurement(small, length, &format), ERR_REPLY_TOO_LONG);
    EXPECT_EQ(station.hw.RunMeasurement(body, length, &format), 0);
    // The overlong reply was reported through the result code alone, without an event.
    EXPECT_EQ(station.events.count, 0);
}

TEST(EmulatorEndToEnd, RunsAPowerSweep)
{
    EmulatorThread emulator(ShippedEmulatorTables(), Options());
    Station station(emulator.Port());
    ASSERT_EQ(station.Identify().model, MODEL_K5T_04);
    // From -10 to 10 in steps of 1 makes 21 points, hence a body of 12 * 21 + 2 = 254 bytes.
    double start = -10, stop = 10, step = 1;
    ASSERT_EQ(station.hw.SetPowerSweep(&start, &stop, &step), 0);
    EXPECT_DOUBLE_EQ(start, -10);
    EXPECT_DOUBLE_EQ(stop, 10);
    std::vector<std::uint8_t> body(12 * 21 + 2);
    int length = 0;
    std::uint8_t format = 0;
    ASSERT_EQ(station.hw.RunMeasurement(body, length, &format), 0);
    ASSERT_EQ(length, 12 * 21 + 2);
    // The transmission channel follows the output power up.
    for (int i = 1; i < 21; ++i)
        EXPECT_GT(Code(body, i, 1, format), Code(body, i - 1, 1, format)) << i;
}

TEST(EmulatorEndToEnd, WaitsForTheSynchronisationTrigger)
{
    EmulatorThread emulator(ShippedEmulatorTables(), Options(true));
    Station station(emulator.Port());
    ASSERT_EQ(station.Identify().model, MODEL_K5T_04);
    double start = 100, stop = 200;
    int points = 11;
    ASSERT_EQ(station.hw.SetFrequencySweep(&stop, &start, &points), 0);
    int mode = 1;
    bool invert = false;
    ASSERT_EQ(station.hw.SetSyncIn(&mode, &invert), 0);

    std::vector<std::uint8_t> body(12 * 11 + 2);
    int length = 0;
    std::uint8_t format = 0;
    ASSERT_EQ(station.hw.StartRun(RUN_FORMAT_INTEGER), 0);
    // With the trigger outstanding get_data returns ERR_WAITING_SYNC, which leaves the run in
    // progress: the same call is repeated below until the data arrive.
    EXPECT_EQ(station.hw.get_data(body, length, &format), ERR_WAITING_SYNC);
    emulator.Run([](EmulatorServer& server) { server.ReleaseSyncAnswer(); });
    int result = ERR_WAITING_SYNC;
    // The released answer still has to cross the connection, so the read is repeated. The outcome
    // of the polling needs no check: on a timeout result keeps ERR_WAITING_SYNC and the next
    // expectation fails.
    test_support::PollUntil([&] {
        result = station.hw.get_data(body, length, &format);
        return result != ERR_WAITING_SYNC;
    });
    EXPECT_EQ(result, 0);
    EXPECT_EQ(length, 12 * 11 + 2);
    // The third detector of the last of 11 points: a code above zero shows that the body was
    // filled up to that point.
    EXPECT_GT(Code(body, 10, 2, format), 0);
}

TEST(EmulatorEndToEnd, ReportsAnInjectedError)
{
    EmulatorThread emulator(ShippedEmulatorTables(), Options());
    Station station(emulator.Port());
    ASSERT_EQ(station.Identify().model, MODEL_K5T_04);
    // Counted from here, so that events reported during identification do not matter.
    const int before = station.events.count;
    emulator.Run([](EmulatorServer& server) { server.InjectError(-32756); });
    std::vector<std::uint8_t> body(12 * 201 + 2);
    int length = 0;
    EXPECT_EQ(station.hw.RunMeasurement(body, length, nullptr), -32756);
    EXPECT_EQ(station.events.count, before + 1);
    // The injected error was spent on the run's answer; the next command over the same connection
    // succeeds.
    EXPECT_EQ(station.hw.SendResetCommand(), 0);
}

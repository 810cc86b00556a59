// The instrument object end to end against the emulator: identification and sweep runs over a
// real loopback connection.
#include "emulator/EmulatorFixtures.h"
#include "emulator/EmulatorThread.h"
#include "link/CommandExchanger.h"
#include "link/EthernetInterface.h"
#include "link/GraphEvent.h"
#include "link/K5THardWare.h"
#include "link/ResultCodes.h"

#include <gtest/gtest.h>

#include <memory>
#include <vector>

namespace {

// Keeps the names of the events the instrument object raises, in order of arrival, so that a test
// can compare the whole list; an empty list proves that nothing was reported.
class EventLog : public IEventProcessor {
public:
    void ProcessEvent(GraphEvent* event) override
    {
        // The event belongs to this method once it is passed in, so its name is stored before the
        // delete.
        names.push_back(event->GetEventName());
        delete event;
    }
    void SetManager(IEventProcessor*) override {}
    IEventProcessor* GetProcessor() override { return this; }

    std::vector<std::string> names;
};

emu::EmulatorOptions Options(bool syncAllowed)
{
    emu::EmulatorOptions options;
    options.syncAllowed = syncAllowed;
    return options;
}

// An instrument object connected to an emulator of the given model.
struct Station {
    // Members are built in the order of their declaration, not of this list: the emulator has to
    // exist before Connect asks for its port. The event log is declared before the instrument
    // object, so it is destroyed after it and the pointer given to SetManager stays valid.
    explicit Station(bool model18, bool syncAllowed = false)
        : emulator(emu_test::ShippedTables(), Options(syncAllowed)),
          exchanger(Connect(emulator, model18)), hw(&exchanger)
    {
        hw.SetManager(&events);
    }

    static std::unique_ptr<EthernetInterface> Connect(emu::EmulatorThread& emulator, bool model18)
    {
        // The model is set before the link is opened, so identification cannot meet the emulator
        // with another model.
        emulator.Run([model18](emu::EmulatorServer& server) { server.SetModel18(model18); });
        return std::make_unique<EthernetInterface>("127.0.0.1", emulator.Port());
    }

    emu::EmulatorThread emulator;
    CommandExchanger exchanger;
    EventLog events;
    K5THardWare hw;
};

// Reads one signed value, least significant byte first, from a body with 12 bytes per point and 4
// per detector: point 1, detector 2 starts at byte 20. Nothing checks the range, so the caller
// must pass a body that holds those four bytes.
std::int32_t Code(const std::vector<std::uint8_t>& body, int point, int detector)
{
    const std::uint8_t* p = body.data() + point * 12 + detector * 4;
    // The top byte becomes unsigned before the shift, because 0x80 or more shifted by 24 does not
    // fit an int. Four bytes of 0xFF give -1.
    return static_cast<std::int32_t>(p[0] | p[1] << 8 | p[2] << 16 | static_cast<std::uint32_t>(p[3]) << 24);
}

} // namespace

TEST(K5THardWareWithEmulator, IdentifiesTheEmulatedModels)
{
    struct Case {
        bool model18;
        std::uint8_t model;
        std::uint32_t upper;
    };
    for (const Case c : {Case{false, MODEL_K5T_04, 4000}, Case{true, MODEL_K5T_18, 20000}}) {
        Station station(c.model18);
        ASSERT_TRUE(station.exchanger.GetAddress() == "127.0.0.1");
        EXPECT_EQ(station.hw.ConnectAndIdentify(), RESULT_OK);
        sDeviceInfo info;
        station.hw.GetInfo(info);
        EXPECT_EQ(info.model, c.model);
        EXPECT_EQ(info.upperFrequency, c.upper);
        // The emulator has no dates, temperatures or buttons: refused quietly.
        EXPECT_EQ(info.manufactureDate, 0);
        EXPECT_EQ(info.temperature, 0);
        EXPECT_EQ(station.events.names, std::vector<std::string>{});
    }
}

TEST(K5THardWareWithEmulator, RunsSweepsInOneExchangeAndAsStartedRuns)
{
    Station station(false);
    ASSERT_EQ(station.hw.ConnectAndIdentify(), RESULT_OK);
    double stop = 1000, start = 10;
    int points = 201;
    // The stop frequency goes first. The point count is passed by pointer and sizes the buffers
    // below, hence the check that it is still 201.
    ASSERT_EQ(station.hw.SetFrequencySweep(&stop, &start, &points), RESULT_OK);
    EXPECT_EQ(points, 201);
    int exponent = 1;
    ASSERT_EQ(station.hw.SetAveragingAndInputs(&exponent, false, true, true, true), RESULT_OK);

    // For 201 points this is 201 * 12 + 2 = 2414 bytes, the exact length the run must report.
    std::vector<std::uint8_t> body(points * 12 + 2);
    int length = 0;
    std::uint8_t format = 0;
    ASSERT_EQ(station.hw.RunMeasurement(body, length, &format), RESULT_OK);
    EXPECT_EQ(length, points * 12 + 2);
    EXPECT_EQ(format, RUN_FORMAT_INTEGER);
    EXPECT_GT(Code(body, 0, 2), 0) << "the reference channel sees the generator";

    std::vector<std::uint8_t> started(points * 12 + 2);
    // The second way to get a sweep: one call starts it and get_data fetches the result, here in
    // the other format.
    ASSERT_EQ(station.hw.StartRun(RUN_FORMAT_FRACTIONAL), RESULT_OK);
    ASSERT_EQ(station.hw.get_data(started, length, &format), RESULT_OK);
    EXPECT_EQ(length, points * 12 + 2);
    EXPECT_EQ(format, RUN_FORMAT_FRACTIONAL);
    EXPECT_GT(Code(started, 0, 2), 0);

    // 100 bytes cannot hold the 2414 of the reply. The full-size run that follows shows that the
    // refused reply leaves nothing behind to upset the next exchange.
    std::vector<std::uint8_t> small(100);
    EXPECT_EQ(station.hw.RunMeasurement(small, length, &format), ERR_REPLY_TOO_LONG);
    EXPECT_EQ(station.hw.RunMeasurement(body, length, &format), RESULT_OK) << "the link recovers";
    EXPECT_EQ(station.events.names, std::vector<std::string>{});
}

TEST(K5THardWareWithEmulator, SweepWaitsForTheSynchronisationSignal)
{
    Station station(false, true);
    ASSERT_EQ(station.hw.ConnectAndIdentify(), RESULT_OK);
    double stop = 100, start = 10;
    int points = 11;
    ASSERT_EQ(station.hw.SetFrequencySweep(&stop, &start, &points), RESULT_OK);
    int mode = 1;
    bool invert = false;
    ASSERT_EQ(station.hw.SetSyncIn(&mode, &invert), RESULT_OK);

    std::vector<std::uint8_t> body(points * 12 + 2);
    int length = 0;
    // Asked twice, since waiting must be a repeatable answer that neither ends the run nor breaks
    // the link.
    EXPECT_EQ(station.hw.RunMeasurement(body, length, nullptr), ERR_WAITING_SYNC);
    EXPECT_EQ(station.hw.RunMeasurement(body, length, nullptr), ERR_WAITING_SYNC);
    station.emulator.Run([](emu::EmulatorServer& server) { server.ReleaseSyncAnswer(); });
    int result;
    int polls = 0;
    // The calls are all in the condition. The 20th waiting answer after the release ends the loop
    // with ERR_WAITING_SYNC still in result, so the check below fails instead of the test hanging.
    while ((result = station.hw.RunMeasurement(body, length, nullptr)) == ERR_WAITING_SYNC && ++polls < 20) {
    }
    EXPECT_EQ(result, RESULT_OK);
    EXPECT_EQ(length, points * 12 + 2);
}

TEST(K5THardWareWithEmulator, InjectedErrorStatusIsReported)
{
    Station station(false);
    ASSERT_EQ(station.hw.ConnectAndIdentify(), RESULT_OK);
    // The injected status spoils one answer only: the first SetMode fails and raises a single
    // event, the same call repeated succeeds.
    station.emulator.Run([](emu::EmulatorServer& server) { server.InjectError(0x8006); });
    int mode = 2;
    EXPECT_EQ(station.hw.SetMode(&mode), static_cast<std::int16_t>(XR_PLD_ERROR));
    EXPECT_EQ(station.events.names, std::vector<std::string>{"Ошибка в работе прибора"});
    EXPECT_EQ(station.hw.SetMode(&mode), RESULT_OK);
}

/*
 * Checks how device_emulator answers whole request packets, from the header fields down to single
 * body bytes. Requests built by the fixtures go through Device::Serve into ProcessRequest, the
 * answer lands in a RecordingLink, and the tests decode it with HeaderAt, ImageValues or
 * PointValue. Settings stay in the device between requests, so the sweep tests first send
 * frequency or power and then XR_RUN. Time comes from a ScriptedClock and noise from a constant
 * source, which makes the waits and detector codes repeatable.
 */
#include "EmulatorFixtures.h"

#include <gtest/gtest.h>

using namespace emu;
using namespace emu_test;

namespace {

// One emulated device with its own clock and client connection. Tests that need default settings
// create a new one, because what XR_SET changes carries over to later requests.
struct Device {
    explicit Device(bool syncAllowed = false)
        : device(syncAllowed, ShippedEmulatorTables(), clock, ConstantRandom()),
          link(std::make_shared<RecordingLink>())
    {
    }
    // Serves a request and returns what was sent in answer.
    std::vector<std::uint8_t> Serve(const DevCommand& request, std::int32_t injected = 0)
    {
        // The link collects bytes across calls, so without this the result would start with the
        // previous answer.
        link->sent.clear();
        // ProcessRequest writes syncMode: the trigger test sees it turn true after a P_SYNC_IN
        // request.
        device.ProcessRequest(request, link, syncMode, injected);
        return link->sent;
    }
    // Must stay declared before device: members are built in declaration order, and the device's
    // constructor is handed this clock, whose recorded waits the tests read afterwards.
    ScriptedClock clock;
    device_emulator device;
    std::shared_ptr<RecordingLink> link;
    bool syncMode = false;
};

// One XR_SET request and the values expected back. size is the number of bytes per value and
// fractional how many of them hold the fraction, so 15.5 with size 2 and fractional 1 travels as
// 15.5 × 256 = 3968.
struct SetCase {
    const char* what;
    bool model18;
    std::uint16_t id;
    int count, size, fractional;
    std::vector<double> values;
    std::vector<double> answered; // empty: the request body is echoed
};

} // namespace

TEST(DeviceEmulator, WritesTheAcceptedValuesBackIntoXrSetAnswers)
{
    // Frequency sweeps carry start, points and step, and the stop is derived before clamping. In
    // the first row 1e6 + 200 × 50e6 = 10.001e9 becomes 4e9, the start becomes 1e7, and the
    // answered step is (4e9 - 1e7) / 200 = 19950000. With 6000 points the stop 1e7 + 5999 × 1e5 =
    // 609.9e6 is kept, but 5001 points make the step 599.9e6 / 5000 = 119980. The power sweep 5,
    // 11 points, -1 would stop at -5, so it becomes -10 to 10 with step 2.
    const SetCase cases[] = {
        {"sweep, 4-byte form, clamped to model -04", false, P_FREQUENCY, 3, 4, 0,
         {1e6, 201, 50e6}, {1e7, 201, 19950000}},
        {"sweep, 6-byte form, model -18", true, P_FREQUENCY, 3, 6, 0,
         {1e9, 11, 2e9}, {1e9, 11, 1.9e9}},
        {"sweep of one point answers step 1", false, P_FREQUENCY, 3, 4, 0,
         {1e8, 0, 0}, {1e8, 1, 1}},
        {"zero points with a step: stop below start resets the range", false, P_FREQUENCY, 3, 4, 0,
         {1e8, 0, 5e6}, {1e7, 1, 1}},
        {"sweep of 6000 points", false, P_FREQUENCY, 3, 4, 0,
         {1e7, 6000, 1e5}, {1e7, 5001, 119980}},
        {"fixed frequency below the range", false, P_FREQUENCY, 1, 4, 0, {5e6}, {1e7}},
        {"fixed frequency above -18's range", true, P_FREQUENCY, 1, 6, 0, {2.5e10}, {2e10}},
        {"10 GHz on model -18", true, P_FREQUENCY, 1, 6, 0, {1e10}, {1e10}},
        {"10 GHz on model -04", false, P_FREQUENCY, 1, 6, 0, {1e10}, {4e9}},
        {"fixed frequency of an unserved format", false, P_FREQUENCY, 1, 2, 0, {100}, {}},
        {"frequency with 2 values", false, P_FREQUENCY, 2, 4, 0, {1e8, 1e8}, {}},
        {"averaging 0", false, P_AVERAGING, 1, 1, 0, {0}, {1}},
        {"averaging 13", false, P_AVERAGING, 1, 1, 0, {13}, {12}},
        {"output power 15.5 dBm", false, P_RF_OUT, 2, 2, 1, {3, 15.5}, {3, 10}},
        {"output power, 4-byte form", false, P_RF_OUT, 2, 4, 2, {1, -12.25}, {1, -10}},
        {"power sweep whose stop is below its start", false, P_RF_OUT, 4, 4, 2,
         {1, 5, 11, -1}, {1, -10, 11, 2}},
        {"power sweep, 2-byte form", false, P_RF_OUT, 4, 2, 1, {1, -4, 5, 1.5}, {1, -4, 5, 1.5}},
        {"output power of an unserved format", false, P_RF_OUT, 2, 1, 0, {1, 5}, {}},
        {"synchronisation without -d", false, P_SYNC_IN, 2, 1, 0, {1, 0}, {}},
        {"a parameter the emulator does not serve", false, P_MODE, 1, 2, 0, {2}, {}},
    };
    for (const auto& c : cases) {
        Device device;
        // The model has to be chosen before the request is served, since limits are applied when a
        // value is set.
        device.device.Instrument().SetUpperFrequency(c.model18);
        const DevCommand request = SetRequest(c.id, c.count, c.size, c.fractional, c.values);
        const auto answer = device.Serve(request);
        ASSERT_GE(answer.size(), size_t(HEADER_SIZE)) << c.what;
        const CommandHeader header = HeaderAt(answer);
        const int length = header.Length;
        // Fatal on purpose: the code below reads length bytes after the header.
        ASSERT_EQ(answer.size(), size_t(HEADER_SIZE + length)) << c.what;
        // Request() fills the status with XR_CRITICAL_ERROR, so a merely copied header would fail
        // here.
        EXPECT_EQ(header.Status, XR_NO_ERROR) << c.what;
        EXPECT_EQ(header.Signature, PACKET_SIGNATURE);
        EXPECT_EQ(header.Command, XR_SET);
        EXPECT_EQ(header.FlagA, request.header.FlagA);
        EXPECT_EQ(header.FlagB, request.header.FlagB);
        EXPECT_EQ(header.Id, 77u);
        EXPECT_EQ(header.Reserved, request.header.Reserved);
        const std::uint8_t* body = answer.data() + HEADER_SIZE;
        if (c.answered.empty()) {
            EXPECT_EQ(std::vector<std::uint8_t>(body, body + length),
                      std::vector<std::uint8_t>(request.Body(), request.Body() + request.header.Length))
                << c.what;
            continue;
        }
        // Two identifier bytes plus the values, rounded up to an even length: one 1-byte value
        // gives 3, hence 4, while three 4-byte values give 14 and need no padding.
        EXPECT_EQ(length, (c.count * c.size + 2 + 1) / 2 * 2) << c.what;
        const auto values = ImageValues(body, length, c.id, c.count, c.size, c.fractional);
        for (size_t i = 0; i < values.size(); ++i)
            EXPECT_DOUBLE_EQ(values[i], c.answered[i]) << c.what << " value " << i;
    }
}

TEST(DeviceEmulator, AnswersAveragingWithAPaddedBodyOfFourBytes)
{
    Device device;
    const auto answer = device.Serve(SetRequest(P_AVERAGING, 1, 1, 0, {13}));
    // The header's length field is 4 and its request number 77, both low byte first. The body is
    // the identifier 4, the averaging clamped from 13 to 12, and one zero byte of padding.
    EXPECT_EQ(answer, (std::vector<std::uint8_t>{0xAA, 0x55, 3, 0, 0, 0, 4, 0, 1, 0x10, 0x12, 0x34,
                                                 77, 0, 0, 0, 4, 0, 12, 0}));
    // 15.5 dBm answers 10.0 dBm: the 16-bit value 2560 with one fractional byte.
    const auto power = device.Serve(SetRequest(P_RF_OUT, 2, 2, 1, {2, 15.5}));
    EXPECT_EQ(std::vector<std::uint8_t>(power.begin() + HEADER_SIZE, power.end()),
              (std::vector<std::uint8_t>{12, 0, 0x00, 0x02, 0x00, 0x0A}));
}

TEST(DeviceEmulator, EchoesAnImageTheBodyDoesNotHold)
{
    Device device;
    // The image is built complete and then cut by its header length, so the count and format in
    // the flags promise more bytes than the length grants.
    DevCommand shortSweep = SetRequest(P_FREQUENCY, 3, 4, 0, {1e8, 11, 1e6});
    shortSweep.header.Length = 8; // identifier and 6 of the 12 value bytes
    const auto answer = device.Serve(shortSweep);
    EXPECT_EQ(HeaderAt(answer).Length, 8);
    EXPECT_EQ(std::vector<std::uint8_t>(answer.begin() + HEADER_SIZE, answer.end()),
              std::vector<std::uint8_t>(shortSweep.Body(), shortSweep.Body() + 8));
    // 201 is the point count of a fresh instrument; 11 here would mean the cut image had been
    // applied.
    EXPECT_EQ(device.device.Instrument().Points(), 201u); // nothing was set

    // A single byte cannot hold the two-byte identifier, and the echo keeps the odd length without
    // padding.
    DevCommand oneByte = Request(XR_SET, 1, 0x10, {4});
    EXPECT_EQ(device.Serve(oneByte).size(), size_t(HEADER_SIZE + 1));
}

TEST(DeviceEmulator, AnswersOtherCommandsWithTheirBodyEchoed)
{
    struct Case {
        std::uint16_t command;
        std::int16_t status;
    } cases[] = {{XR_GET, XR_UNKNOWN_COMMAND}, {XR_TEST, XR_UNKNOWN_COMMAND},
                 {XR_GET_LIST, XR_UNKNOWN_COMMAND}, {99, XR_UNKNOWN_COMMAND}, {XR_RESET, XR_NO_ERROR}};
    for (const auto& c : cases) {
        Device device;
        const DevCommand request = Request(c.command, 1, 0x20, {6, 0, 1, 2});
        const auto answer = device.Serve(request);
        EXPECT_EQ(HeaderAt(answer).Status, c.status) << c.command;
        // Compares whole packets: apart from the status, the answer has to match the request byte
        // for byte, flags and reserved bytes included.
        EXPECT_EQ(answer, [&] {
            DevCommand expected(request);
            expected.header.Status = c.status;
            return Wire(expected);
        }()) << c.command;
    }
}

TEST(DeviceEmulator, PutsTheInjectedCodeIntoTheAnswer)
{
    Device device;
    EXPECT_EQ(HeaderAt(device.Serve(Request(XR_RESET), -32756)).Status, XR_ADC_ERROR);
    // The status field has 16 bits, so 0x12345 is cut to 0x2345. The injected code also takes the
    // place of the XR_UNKNOWN_COMMAND that XR_GET gets otherwise.
    EXPECT_EQ(HeaderAt(device.Serve(Request(XR_GET), 0x12345)).Status, 0x2345);
    // Nothing is injected this time, which shows that the earlier code does not stick to the
    // device.
    EXPECT_EQ(HeaderAt(device.Serve(Request(XR_RESET))).Status, XR_NO_ERROR);
}

namespace {

// Reads one detector code from a sweep answer. Points follow each other, with three 4-byte codes
// per point, so point 2, detector 1 lies 12 × 2 + 4 = 28 bytes into the body.
std::int32_t PointValue(const std::vector<std::uint8_t>& answer, int point, int detector)
{
    return ReadInt32(answer.data() + HEADER_SIZE + SWEEP_POINT_SIZE * point + 4 * detector);
}

} // namespace

TEST(DeviceEmulator, AnswersASweepWithDetectorCodes)
{
    Device integer;
    Device fractional;
    // Both devices get identical settings, so their answers may differ only through the requested
    // number format.
    for (Device* device : {&integer, &fractional}) {
        device->Serve(SetRequest(P_FREQUENCY, 3, 4, 0, {1e8, 11, 1e8}));
        device->Serve(SetRequest(P_RF_OUT, 2, 2, 1, {1, 5}));
    }
    const auto codes = integer.Serve(Request(XR_RUN, 0, 0));
    const auto scaled = fractional.Serve(Request(XR_RUN, 0, RUN_FORMAT_FRACTIONAL));
    const CommandHeader header = HeaderAt(codes);
    EXPECT_EQ(header.FlagB, RUN_FORMAT_INTEGER);
    EXPECT_EQ(HeaderAt(scaled).FlagB, RUN_FORMAT_FRACTIONAL);
    // 11 points of 12 bytes and a 2-byte trailer, 134 bytes in total; the trailer is checked to be
    // zero below.
    ASSERT_EQ(header.Length, 11 * 12 + 2);
    ASSERT_EQ(codes.size(), size_t(HEADER_SIZE + header.Length));
    ASSERT_EQ(scaled.size(), codes.size());
    EXPECT_EQ(ReadInt16(codes.data() + codes.size() - 2), 0);
    const CalculateData& detector = ShippedEmulatorTables().detector;
    for (int i = 0; i < 11; ++i) {
        for (int d = 0; d < 3; ++d) {
            const std::int32_t code = PointValue(codes, i, d);
            EXPECT_GT(code, 0);
            // The fractional format carries the code times 256. The tolerance of 1 leaves room for
            // the fraction that the integer format drops.
            EXPECT_NEAR(PointValue(scaled, i, d) / 256.0, code, 1.0);
        }
        // Channel B and R come from the transmission table, A from the reflection table.
        EXPECT_EQ(PointValue(codes, i, 1), PointValue(codes, i, 2));
        EXPECT_LT(PointValue(codes, i, 0), PointValue(codes, i, 1));
        // 5 dBm plus about −20 dB of reflection.
        EXPECT_NEAR(PointValue(codes, i, 0), detector.LevelToCode(-15), detector.LevelToCode(-15) * 0.5);
    }
    // The simulated measuring time: 1 ms before the sweep, 11 × 300 µs = 3 ms of measuring.
    EXPECT_EQ(integer.clock.waits, (std::vector<std::uint32_t>{1, 3}));
}

TEST(DeviceEmulator, HoldsTheSweepAnswerUntilTheTrigger)
{
    // Synchronisation has to be allowed at construction; otherwise the P_SYNC_IN request is echoed
    // without effect.
    Device device(true);
    device.Serve(SetRequest(P_FREQUENCY, 3, 4, 0, {1e8, 5, 1e8}));
    const auto sync = device.Serve(SetRequest(P_SYNC_IN, 2, 1, 0, {1, 0}));
    EXPECT_TRUE(device.syncMode);
    EXPECT_EQ(HeaderAt(sync).Length, 4); // echoed
    // In synchronous mode the header goes out at once, with the injected status and the full body
    // length of 62, while the body waits for ReleaseSyncAnswer.
    const auto header = device.Serve(Request(XR_RUN, 0, 0), -32756);
    ASSERT_EQ(header.size(), size_t(HEADER_SIZE));
    EXPECT_EQ(HeaderAt(header).Length, 5 * 12 + 2);
    EXPECT_EQ(HeaderAt(header).FlagB, RUN_FORMAT_INTEGER);
    EXPECT_EQ(HeaderAt(header).Status, XR_ADC_ERROR);
    EXPECT_TRUE(device.device.AnswerHeld());

    device.link->sent.clear();
    device.device.ReleaseSyncAnswer();
    EXPECT_EQ(device.link->sent.size(), size_t(5 * 12 + 2));
    device.link->sent.clear();
    // The first release used up the held body, so a second trigger sends nothing.
    device.device.ReleaseSyncAnswer();
    EXPECT_TRUE(device.link->sent.empty());

    // A new sweep replaces the held one: only one body follows two headers.
    device.Serve(Request(XR_RUN, 0, 0));
    device.Serve(Request(XR_RUN, 0, RUN_FORMAT_FRACTIONAL));
    device.link->sent.clear();
    device.device.ReleaseSyncAnswer();
    EXPECT_EQ(device.link->sent.size(), size_t(5 * 12 + 2));
    EXPECT_GT(ReadInt32(device.link->sent.data()), 256); // the later request's format

    // A disconnect resets: synchronisation off, nothing held.
    device.Serve(Request(XR_RUN, 0, 0));
    device.device.ResetSync();
    EXPECT_FALSE(device.device.SyncMode());
    device.link->sent.clear();
    device.device.ReleaseSyncAnswer();
    EXPECT_TRUE(device.link->sent.empty());
    // With synchronisation off, header and body arrive together again.
    EXPECT_EQ(device.Serve(Request(XR_RUN, 0, 0)).size(), size_t(HEADER_SIZE + 5 * 12 + 2));
}

TEST(DeviceEmulator, StopsFillingASweepForAClosedConnection)
{
    Device device;
    device.Serve(SetRequest(P_FREQUENCY, 3, 4, 0, {1e8, 3, 1e8}));
    // BuildAnswer gets no connection of its own, so a request has to pass through ProcessRequest
    // first for the device to know the link that is closed next.
    device.Serve(Request(XR_RUN, 0, 0));
    device.link->open = false;
    const DevCommand answer = device.device.BuildAnswer(Request(XR_RUN, 0, 0));
    // The body keeps its full size of 38 bytes. Its points stay zero, whereas a filled sweep has
    // codes above zero.
    EXPECT_EQ(answer.header.Length, 3 * 12 + 2);
    for (int i = 0; i < 3 * 12 + 2; ++i)
        EXPECT_EQ(answer.Body()[i], 0) << i;
}

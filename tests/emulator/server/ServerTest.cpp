/*
 * Drives the emulator's server with raw bytes over loopback TCP and checks how it treats the
 * stream, its clients and their waiting answers. The emulator runs on a thread of its own, so a
 * test reaches the server object through Run and otherwise judges it by what the clients receive.
 * The reassembly tests cut and join requests made of a 16-byte header and an optional body; the
 * others cover injected errors, held sweep answers, disconnection and the bound on unsent bytes.
 * Where timing matters, a test polls or holds the clock a sweep waits on.
 */
#include "../EmulatorFixtures.h"
#include "../TestClient.h"
#include "emulator/EmulatorThread.h"
#include "support/HeldClock.h"
#include "support/Poll.h"

#include <gtest/gtest.h>

using namespace emu;
using namespace emu_test;

namespace {

EmulatorOptions InstantOptions(bool syncAllowed = false)
{
    static InstantClock clock;
    EmulatorOptions options;
    options.syncAllowed = syncAllowed;
    options.clock = &clock;
    options.random = ConstantRandom();
    return options;
}

std::vector<std::uint8_t> Cat(std::vector<std::uint8_t> a, const std::vector<std::uint8_t>& b)
{
    a.insert(a.end(), b.begin(), b.end());
    return a;
}

std::vector<std::uint8_t> Slice(const std::vector<std::uint8_t>& bytes, size_t from, size_t to)
{
    return {bytes.begin() + std::ptrdiff_t(from), bytes.begin() + std::ptrdiff_t(to)};
}

// A request for averaging 13 and its answer, 16 header bytes and a 4-byte body ending in 12: the
// emulator answers with the value it took, not the one asked for.
const std::vector<std::uint8_t> kAveraging13 = Wire(SetRequest(P_AVERAGING, 1, 1, 0, {13}));
const std::vector<std::uint8_t> kAveraging12Answer = {0xAA, 0x55, 3, 0, 0, 0, 4, 0, 1, 0x10,
                                                      0x12, 0x34, 77, 0, 0, 0, 4, 0, 12, 0};

// Returns once the emulator's thread has served what reached it before the call: the second
// of two actions run there starts only after a whole turn of its event loop.
void Served(EmulatorThread& emulator)
{
    for (int turn = 0; turn < 2; ++turn)
        emulator.Run([](EmulatorServer&) {});
}

} // namespace

TEST(ServerReassembly, WaitsForTheRestOfAHeaderSplit10And6)
{
    EmulatorThread emulator(ShippedEmulatorTables(), InstantOptions());
    TestClient client(emulator.Port());
    const auto reset = Wire(Request(XR_RESET));
    client.Send(Slice(reset, 0, 10));
    EXPECT_TRUE(client.Quiet());
    client.Send(Slice(reset, 10, 16));
    auto expected = reset;
    expected[4] = expected[5] = 0; // status 0
    EXPECT_EQ(client.Receive(16), expected);
}

TEST(ServerReassembly, WaitsForABodyThatArrivesLater)
{
    EmulatorThread emulator(ShippedEmulatorTables(), InstantOptions());
    TestClient client(emulator.Port());
    // The 20 bytes arrive as 16, 2 and 2: a complete header and then half a body must both leave
    // the server waiting.
    client.Send(Slice(kAveraging13, 0, 16));
    EXPECT_TRUE(client.Quiet());
    client.Send(Slice(kAveraging13, 16, 18));
    EXPECT_TRUE(client.Quiet());
    client.Send(Slice(kAveraging13, 18, 20));
    EXPECT_EQ(client.Receive(20), kAveraging12Answer);
}

TEST(ServerReassembly, ServesTwoRequestsOfOneSegmentInOrder)
{
    EmulatorThread emulator(ShippedEmulatorTables(), InstantOptions());
    TestClient client(emulator.Port());
    // Its own Id tells the two answers apart. This request is refused, yet its answer still has a
    // four-byte body, so both answers are 20 bytes long.
    DevCommand get = Request(XR_GET, 1, 0x10, {4, 0, 9, 0});
    get.header.Id = 78;
    client.Send(Cat(kAveraging13, Wire(get)));
    const auto answers = client.Receive(40);
    ASSERT_EQ(answers.size(), 40u);
    EXPECT_EQ(Slice(answers, 0, 20), kAveraging12Answer);
    EXPECT_EQ(HeaderAt(answers, 20).Id, 78u);
    EXPECT_EQ(HeaderAt(answers, 20).Status, XR_UNKNOWN_COMMAND);
}

TEST(ServerReassembly, KeepsTwoClientsApart)
{
    EmulatorThread emulator(ShippedEmulatorTables(), InstantOptions());
    TestClient first(emulator.Port());
    TestClient second(emulator.Port());
    first.Send(Slice(kAveraging13, 0, 10));
    // Makes sure the ten bytes are with the server before the second client speaks; otherwise the
    // first request might be handled whole and the test would show nothing.
    Served(emulator);
    second.Send(Wire(Request(XR_RESET)));
    EXPECT_EQ(HeaderAt(second.Receive(16)).Command, XR_RESET);
    first.Send(Slice(kAveraging13, 10, 20));
    EXPECT_EQ(first.Receive(20), kAveraging12Answer);
    EXPECT_TRUE(second.Quiet());
}

TEST(ServerReassembly, DropsAConnectionAnnouncingAnOverlongBody)
{
    EmulatorThread emulator(ShippedEmulatorTables(), InstantOptions());
    TestClient greedy(emulator.Port());
    TestClient other(emulator.Port());
    DevCommand request = Request(XR_SET);
    // One byte over the limit. The header alone is sent, so the connection is closed on the
    // announced length without waiting for a body.
    request.header.Length = 7001;
    const HeaderBytes header = EncodeHeader(request.header);
    greedy.Send({header.begin(), header.end()});
    EXPECT_TRUE(greedy.ClosedByPeer());
    other.Send(kAveraging13);
    EXPECT_EQ(other.Receive(20), kAveraging12Answer);

    // 7000 body bytes are still a request.
    TestClient full(emulator.Port());
    request.header.Length = 7000;
    const HeaderBytes limit = EncodeHeader(request.header);
    full.Send(Cat({limit.begin(), limit.end()}, std::vector<std::uint8_t>(7000, 0x63)));
    EXPECT_EQ(full.Receive(16 + 7000).size(), 16u + 7000u);
}

TEST(Server, InjectedErrorReachesExactlyOneAnswer)
{
    EmulatorThread emulator(ShippedEmulatorTables(), InstantOptions());
    TestClient first(emulator.Port());
    TestClient second(emulator.Port());
    emulator.Run([](EmulatorServer& server) { server.InjectError(-32756); });
    // The error is not tied to a connection: the second client asks first and gets it, and the
    // later answers to both clients are free of it.
    second.Send(Wire(Request(XR_RESET)));
    EXPECT_EQ(HeaderAt(second.Receive(16)).Status, XR_ADC_ERROR);
    first.Send(Wire(Request(XR_RESET)));
    EXPECT_EQ(HeaderAt(first.Receive(16)).Status, XR_NO_ERROR);
    second.Send(Wire(Request(XR_RESET)));
    EXPECT_EQ(HeaderAt(second.Receive(16)).Status, XR_NO_ERROR);
}

TEST(Server, HoldsSweepAnswersUntilTheTriggerAndResetsOnDisconnect)
{
    EmulatorThread emulator(ShippedEmulatorTables(), InstantOptions(true));
    auto client = std::make_unique<TestClient>(emulator.Port());
    client->Send(Wire(SetRequest(P_FREQUENCY, 3, 4, 0, {1e8, 5, 1e8})));
    client->Receive(16 + 14);
    client->Send(Wire(SetRequest(P_SYNC_IN, 2, 1, 0, {1, 0})));
    client->Receive(16 + 4);
    client->Send(Wire(Request(XR_RUN, 0, 0)));
    // Five points make 5 * 12 + 2 = 62 bytes. The header announces them at once, while the body
    // waits for the trigger.
    EXPECT_EQ(HeaderAt(client->Receive(16)).Length, 62);
    EXPECT_TRUE(client->Quiet());
    emulator.Run([](EmulatorServer& server) { server.ReleaseSyncAnswer(); });
    EXPECT_EQ(client->Receive(62).size(), 62u);
    emulator.Run([](EmulatorServer& server) { server.ReleaseSyncAnswer(); });
    EXPECT_TRUE(client->Quiet());

    // A held answer is dropped with the connection; the next client is answered at once.
    client->Send(Wire(Request(XR_RUN, 0, 0)));
    EXPECT_EQ(client->Receive(16).size(), 16u);
    client.reset();
    // The server learns of the closed connection on its own thread some time later, so the count
    // is polled; the initial -1 cannot pass for an empty server.
    ASSERT_TRUE(test_support::PollUntil([&] {
        int clients = -1;
        emulator.Run([&](EmulatorServer& server) { clients = server.ClientCount(); });
        return clients == 0;
    }));
    TestClient next(emulator.Port());
    // This client sends neither a plan nor a trigger setting: the 62 bytes are again five points,
    // and they come without a release.
    next.Send(Wire(Request(XR_RUN, 0, 0)));
    EXPECT_EQ(next.Receive(16 + 62).size(), 16u + 62u);
}

TEST(Server, BreaksEveryConnectionAndCountsClients)
{
    EmulatorThread emulator(ShippedEmulatorTables(), InstantOptions());
    TestClient first(emulator.Port());
    TestClient second(emulator.Port());
    // A client can be connected before the server has accepted it. An answer to both clients
    // proves that it has, so the count of two is certain.
    first.Send(Wire(Request(XR_RESET)));
    second.Send(Wire(Request(XR_RESET)));
    first.Receive(16);
    second.Receive(16);
    int clients = 0;
    emulator.Run([&](EmulatorServer& server) { clients = server.ClientCount(); });
    EXPECT_EQ(clients, 2);
    emulator.Run([](EmulatorServer& server) { server.DisconnectAll(); });
    EXPECT_TRUE(first.ClosedByPeer());
    EXPECT_TRUE(second.ClosedByPeer());
}

TEST(Server, ServesOtherClientsDuringASweepAndKeepsEachClientsOrder)
{
    // The sweep's measuring waits until the test lets the clock go.
    test_support::HeldClock clock;
    EmulatorOptions options;
    options.clock = &clock;
    options.random = ConstantRandom();
    EmulatorThread emulator(ShippedEmulatorTables(), std::move(options));
    TestClient slow(emulator.Port());
    TestClient quick(emulator.Port());
    slow.Send(Wire(SetRequest(P_FREQUENCY, 3, 4, 0, {1e8, 1001, 1e6})));
    slow.Receive(30);
    slow.Send(Wire(SetRequest(P_AVERAGING, 1, 1, 0, {5})));
    slow.Receive(20);
    DevCommand reset = Request(XR_RESET);
    reset.header.Id = 99;
    // Held after the plan and the averaging have been answered, so that the run is what stops at
    // the clock. The reset goes out in the same send as the run and has to wait behind it.
    clock.held = true;
    slow.Send(Cat(Wire(Request(XR_RUN, 0, 0)), Wire(reset)));
    ASSERT_TRUE(test_support::PollUntil([&] { return clock.waiting.load(); }));
    quick.Send(Wire(Request(XR_RESET)));
    EXPECT_EQ(quick.Receive(16).size(), 16u);
    EXPECT_TRUE(clock.waiting); // still in the sweep
    EXPECT_TRUE(slow.Quiet(0));
    clock.held = false;
    // The sweep's answer is 16 + 12012 + 2 = 12030 bytes; the reset's header starts right behind
    // it, which shows that it did not overtake the sweep.
    const auto answers = slow.Receive(16 + 1001 * 12 + 2 + 16);
    ASSERT_EQ(answers.size(), 16u + 1001 * 12 + 2 + 16);
    EXPECT_EQ(HeaderAt(answers).Command, XR_RUN);
    EXPECT_EQ(HeaderAt(answers, 16 + 1001 * 12 + 2).Id, 99u);
}

TEST(Server, SurvivesAClientLeavingDuringItsSweepAndServesTheOthers)
{
    test_support::HeldClock clock;
    EmulatorOptions options;
    options.clock = &clock;
    options.random = ConstantRandom();
    EmulatorThread emulator(ShippedEmulatorTables(), std::move(options));
    TestClient other(emulator.Port());
    {
        TestClient leaving(emulator.Port());
        leaving.Send(Wire(SetRequest(P_FREQUENCY, 3, 4, 0, {1e8, 1001, 1e6})));
        leaving.Receive(30);
        leaving.Send(Wire(SetRequest(P_AVERAGING, 1, 1, 0, {3})));
        leaving.Receive(20);
        clock.held = true;
        // The reset stands behind a run whose client leaves before it is measured: the end of the
        // block closes the connection while the clock is still held.
        leaving.Send(Cat(Wire(Request(XR_RUN, 0, 0)), Wire(Request(XR_RESET))));
        ASSERT_TRUE(test_support::PollUntil([&] { return clock.waiting.load(); }));
    }
    other.Send(Wire(Request(XR_RESET)));
    EXPECT_EQ(other.Receive(16).size(), 16u);
    EXPECT_TRUE(clock.waiting); // the sweep of the client that left goes on
    clock.held = false;
    ASSERT_TRUE(test_support::PollUntil([&] { return !clock.waiting; }));
    // A refusal is enough here: it shows that the server still answers after the abandoned sweep
    // has ended.
    other.Send(Wire(Request(XR_GET)));
    EXPECT_EQ(HeaderAt(other.Receive(16)).Status, XR_UNKNOWN_COMMAND);
    int clients = 0;
    emulator.Run([&](EmulatorServer& server) { clients = server.ClientCount(); });
    EXPECT_EQ(clients, 1);
}

// A client that sends sweeps without reading their answers: its answers waiting in the emulator
// stay within the bound, other clients are served as before, and once it reads, every answer
// comes, in order.
TEST(Server, AClientThatDoesNotReadHoldsBackOnlyItsOwnRequests)
{
    EmulatorThread emulator(ShippedEmulatorTables(), InstantOptions());
    TestClient greedy(emulator.Port(), 4096);
    greedy.Send(Wire(SetRequest(P_FREQUENCY, 3, 4, 0, {1e8, 5001, 1e5})));
    ASSERT_EQ(greedy.Receive(30).size(), 30u);
    constexpr int Sweeps = 200; // 12 MB of answers
    // 16 + 60012 + 2 = 60030 bytes, the same for each sweep, which lets an answer be found below
    // by multiplying its number.
    constexpr size_t Answer = 16 + 5001 * 12 + 2;
    std::vector<std::uint8_t> requests;
    for (int i = 0; i < Sweeps; ++i) {
        DevCommand run = Request(XR_RUN, 0, 0);
        run.header.Id = static_cast<std::uint32_t>(i);
        requests = Cat(requests, Wire(run));
    }
    greedy.Send(requests);

    // The answers fill what the sockets hold, then wait up to the bound; a hundred more turns
    // of the emulator's event loop add nothing.
    qint64 unsent = 0;
    // Keeps the highest amount seen, so a later fall cannot hide a moment above the bound.
    const auto look = [&] {
        emulator.Run([&](EmulatorServer& server) { unsent = std::max(unsent, server.UnsentBytes()); });
        return unsent >= EmulatorServer::kUnsentLimit;
    };
    ASSERT_TRUE(test_support::PollUntil(look, std::chrono::seconds(30)));
    for (int turn = 0; turn < 100; ++turn)
        look();
    // One answer over the limit is allowed, since a sweep begun below the limit still adds its
    // 60030 bytes.
    EXPECT_LE(unsent, EmulatorServer::kUnsentLimit + qint64(Answer));

    // Answered while the greedy client's answers still wait.
    TestClient other(emulator.Port());
    other.Send(Wire(Request(XR_RESET)));
    EXPECT_EQ(other.Receive(16).size(), 16u);

    const auto answers = greedy.Receive(Sweeps * Answer, 60000);
    ASSERT_EQ(answers.size(), Sweeps * Answer);
    // Looks at answers 0, 50, 100 and 150, and then at the last one, 199, whose header begins at
    // 199 * 60030.
    for (int i = 0; i < Sweeps; i += 50)
        EXPECT_EQ(HeaderAt(answers, size_t(i) * Answer).Id, std::uint32_t(i));
    EXPECT_EQ(HeaderAt(answers, size_t(Sweeps - 1) * Answer).Id, std::uint32_t(Sweeps - 1));
}

#include "support/Poll.h"
#include "support/ScriptedInstrument.h"

#include "link/CommandExchanger.h"
#include "link/DevCommand.h"
#include "link/ResultCodes.h"
#include "platform/Exception.h"
#include "platform/common_lib.h"

#include <gtest/gtest.h>

#include <algorithm>
#include <chrono>
#include <functional>
#include <stdexcept>
#include <string>
#include <string_view>
#include <thread>
#include <utility>

using namespace scripted;
using namespace std::chrono_literals;

namespace {

constexpr int kReplyLimitMs = 600;

// An XR_SET packet of one 1-byte value (an odd body of 3 bytes, padded when sealed).
DevCommand SetPacket(std::uint8_t value)
{
    DevCommand p;
    p.header.Command = XR_SET;
    p.header.Signature = PACKET_SIGNATURE;
    p.header.FlagA = 1;
    p.header.FlagB = 0x10;
    p.AppendBody(Bytes{P_AVERAGING, 0, value});
    return p;
}

Bytes SetRequest(std::uint32_t id, std::uint8_t value)
{
    return Request(XR_SET, id, 1, 0x10, Bytes{P_AVERAGING, 0, value});
}

Bytes SetReply(std::uint32_t id, std::uint8_t value, std::int16_t status = XR_NO_ERROR)
{
    return Reply(XR_SET, id, status, 1, 0x10, Bytes{P_AVERAGING, 0, value, 0});
}

Bytes BodyOf(const DevCommand& p)
{
    return Bytes(p.Body(), p.Body() + p.header.Length);
}

// The body of a P_DATES read: the parameter and its 100 bytes of zero-padded text.
Bytes DatesBody(const std::string& text = {})
{
    Bytes body = Le(P_DATES, 2) + Bytes(text.begin(), text.end());
    body.resize(102, 0);
    return body;
}

Bytes DatesRequest(std::uint32_t id)
{
    return Request(XR_GET, id, 100, 0x10, DatesBody());
}

Bytes DatesReply(std::uint32_t id, const std::string& text)
{
    return Reply(XR_GET, id, XR_NO_ERROR, 100, 0x10, DatesBody(text));
}

// A connection's identification in a packet of its own: the instrument's date text is read and
// taken as a build date, which throws for a date that does not exist.
int IdentifyByDates(CommandExchanger& exchanger)
{
    DevCommand dates;
    dates.header.Command = XR_GET;
    dates.header.Signature = PACKET_SIGNATURE;
    dates.header.FlagA = 100;
    dates.header.FlagB = 0x10;
    dates.AppendBody(DatesBody());
    if (const int result = exchanger.Exchange(&dates))
        return result;
    const std::string_view text(reinterpret_cast<const char*>(dates.Body()) + 2, 100);
    common_lib::ParseBuildDate(std::string(text.substr(0, text.find('\0'))).c_str());
    return RESULT_OK;
}

struct Link {
    explicit Link(std::vector<Step> script)
        : instrument(std::move(script)), exchanger(ConnectTo(instrument))
    {
        exchanger.SetReplyLimit(kReplyLimitMs);
    }
    ScriptedInstrument instrument;
    CommandExchanger exchanger;
};

// A transport that hands every call to the link's real one.
class Forwarding : public Interface {
public:
    explicit Forwarding(std::unique_ptr<Interface> inner) : Interface("Ethernet"), inner(std::move(inner)) {}
    int Send(const uint8_t* data, int& len) override { return inner->Send(data, len); }
    int Receive(uint8_t* buffer, int& len) override { return inner->Receive(buffer, len); }
    int ReceiveQuick(uint8_t* buffer, int& len) override { return inner->ReceiveQuick(buffer, len); }
    int Close() override { return inner->Close(); }
    int Reconnect() override { return inner->Reconnect(); }
    bool IsConnected() override { return inner->IsConnected(); }

protected:
    std::unique_ptr<Interface> inner;
};

// A transport that fails one Send call (counted from 1) with a given error, as the socket would:
// the connection is dropped with it.
class SendFailing : public Forwarding {
public:
    SendFailing(std::unique_ptr<Interface> inner, int failingCall, int error)
        : Forwarding(std::move(inner)), failingCall(failingCall), error(error) {}
    int Send(const uint8_t* data, int& len) override
    {
        if (++calls == failingCall) {
            inner->Close();
            return error;
        }
        return inner->Send(data, len);
    }

private:
    int failingCall;
    int error;
    int calls = 0;
};

// A transport whose first reply read begins once the instrument has done what it does right
// after the request.
class LateReader : public Forwarding {
public:
    LateReader(std::unique_ptr<Interface> inner, std::function<bool()> instrumentDone)
        : Forwarding(std::move(inner)), instrumentDone(std::move(instrumentDone))
    {
    }
    int Receive(uint8_t* buffer, int& len) override
    {
        if (!std::exchange(started, true)) {
            EXPECT_TRUE(test_support::PollUntil(instrumentDone));
        }
        return inner->Receive(buffer, len);
    }

private:
    std::function<bool()> instrumentDone;
    bool started = false;
};

} // namespace

TEST(CommandExchanger, SealsNumbersAndReadsRepliesInOrder)
{
    Link link({
        Answer(SetRequest(1, 5), SetReply(1, 6)),
        Step{SetRequest(2, 7), {}},
        Step{SetRequest(3, 8), {}},
        Answer(SetRequest(4, 9), SetReply(2, 1) + SetReply(3, 2) + SetReply(4, 3, XR_PARAMETER_CORRECTED)),
    });
    DevCommand single = SetPacket(5);
    ASSERT_EQ(link.exchanger.Exchange(&single), RESULT_OK);
    EXPECT_EQ(BodyOf(single), (Bytes{P_AVERAGING, 0, 6, 0}));
    EXPECT_EQ(single.header.Id, 1u);

    DevCommand a = SetPacket(7), b = SetPacket(8), c = SetPacket(9);
    DevCommand* batch[] = {&a, &b, &c};
    ASSERT_EQ(link.exchanger.Exchange(batch), RESULT_OK);
    EXPECT_EQ(a.Body()[2], 1);
    EXPECT_EQ(b.Body()[2], 2);
    EXPECT_EQ(c.Body()[2], 3);
    EXPECT_EQ(c.header.Status, XR_PARAMETER_CORRECTED);
    EXPECT_EQ(link.instrument.Finish(), std::vector<std::string>{});
}

// An exchange costs the socket one send for all its requests, then a wait and a read for
// replies that come in together: the connection is not looked at before a request goes out, and
// a batch does not go out request by request.
TEST(CommandExchanger, ExchangeSendsItsRequestsInOneCallAndLooksAtNothingBefore)
{
    ScriptedInstrument instrument({
        Answer(SetRequest(1, 5), SetReply(1, 6)),
        Step{SetRequest(2, 7), {}},
        Step{SetRequest(3, 8), {}},
        Answer(SetRequest(4, 9), SetReply(2, 1) + SetReply(3, 2) + SetReply(4, 3)),
    });
    std::unique_ptr<EthernetInterface> transport = ConnectTo(instrument);
    const EthernetInterface& socket = *transport;
    CommandExchanger exchanger(std::move(transport));
    DevCommand single = SetPacket(5);
    long before = socket.TransferCalls();
    ASSERT_EQ(exchanger.Exchange(&single), RESULT_OK);
    EXPECT_EQ(socket.TransferCalls() - before, 3) << "a send, a wait and a read";

    DevCommand a = SetPacket(7), b = SetPacket(8), c = SetPacket(9);
    DevCommand* batch[] = {&a, &b, &c};
    before = socket.TransferCalls();
    ASSERT_EQ(exchanger.Exchange(batch), RESULT_OK);
    EXPECT_EQ(socket.TransferCalls() - before, 3) << "one send for the three requests";
    EXPECT_EQ(c.Body()[2], 3);
    EXPECT_EQ(instrument.Finish(), std::vector<std::string>{});
}

// The caller's work while the replies are on their way runs once, also when the exchange is
// repeated on a new connection; when it fails, its exception comes back and the connection goes
// with the replies it owed, so that the next exchange reads its own.
TEST(CommandExchanger, WorkWhileTheRepliesComeRunsOnceAndAFailureDropsTheConnection)
{
    ScriptedInstrument instrument({
        Step{SetRequest(1, 5), {}, After::Reset},
        Step{SetRequest(2, 5), {Chunk{SetReply(2, 6), 50ms}}},
        Answer(SetRequest(3, 7), SetReply(3, 8)),
        Answer(SetRequest(4, 9), SetReply(4, 10)),
    });
    CommandExchanger exchanger(ConnectTo(instrument));
    int runs = 0;
    DevCommand p = SetPacket(5);
    DevCommand* const one[] = {&p};
    EXPECT_EQ(exchanger.Exchange(one, nullptr, [&] { ++runs; }), RESULT_OK);
    EXPECT_EQ(runs, 1);
    EXPECT_EQ(p.Body()[2], 6);

    DevCommand q = SetPacket(7);
    DevCommand* const other[] = {&q};
    EXPECT_THROW(exchanger.Exchange(other, nullptr, [] { throw std::runtime_error("conversion"); }),
                 std::runtime_error);
    DevCommand r = SetPacket(9);
    EXPECT_EQ(exchanger.Exchange(&r), RESULT_OK);
    EXPECT_EQ(r.Body()[2], 10);
    EXPECT_EQ(instrument.Finish(), std::vector<std::string>{});
    EXPECT_EQ(instrument.Connections(), 3);
}

TEST(CommandExchanger, BrokenConnectionRepeatsTheWholeBatchOnceWithNewNumbers)
{
    for (const int error : {WSAECONNRESET, WSAECONNABORTED}) {
        ScriptedInstrument instrument({
            Step{SetRequest(1, 1), {}},
            // The batch went out numbered 1 to 3 and its second packet's send failed: all three
            // go again on a new connection, numbered on from there.
            Step{SetRequest(4, 1), {}},
            Step{SetRequest(5, 2), {}},
            Answer(SetRequest(6, 3), SetReply(4, 11) + SetReply(5, 12) + SetReply(6, 13)),
            Answer(SetRequest(7, 4), SetReply(7, 14)),
        });
        // Send calls: header and body of each packet; call 3 starts the second packet.
        CommandExchanger exchanger(std::make_unique<SendFailing>(ConnectTo(instrument), 3, error));
        DevCommand a = SetPacket(1), b = SetPacket(2), c = SetPacket(3);
        DevCommand* batch[] = {&a, &b, &c};
        EXPECT_EQ(exchanger.Exchange(batch), RESULT_OK) << error;
        EXPECT_EQ(c.Body()[2], 13);
        DevCommand next = SetPacket(4);
        EXPECT_EQ(exchanger.Exchange(&next), RESULT_OK) << "numbers go on after the reconnection";
        EXPECT_EQ(instrument.Finish(), std::vector<std::string>{}) << error;
        EXPECT_EQ(instrument.Connections(), 2);
    }
}

TEST(CommandExchanger, OtherSendErrorsAreNotRepeated)
{
    ScriptedInstrument instrument({Step{SetRequest(1, 1), {}}});
    CommandExchanger exchanger(std::make_unique<SendFailing>(ConnectTo(instrument), 3, WSAETIMEDOUT));
    DevCommand a = SetPacket(1), b = SetPacket(2);
    DevCommand* batch[] = {&a, &b};
    EXPECT_EQ(exchanger.Exchange(batch), WSAETIMEDOUT);
    EXPECT_EQ(instrument.Finish(), std::vector<std::string>{});
}

// The instrument is gone: its connection broke and a new one cannot be made. The exchange
// reports the broken connection, the loss the user is told about in every window, not the
// failed attempt to connect again.
TEST(CommandExchanger, ABrokenConnectionThatCannotBeMadeAgainIsReportedAsBroken)
{
    class Gone : public SendFailing {
    public:
        using SendFailing::SendFailing;
        int Reconnect() override { return WSAEHOSTUNREACH; }
    };
    for (const int error : {WSAECONNRESET, WSAECONNABORTED}) {
        ScriptedInstrument instrument({});
        CommandExchanger exchanger(std::make_unique<Gone>(ConnectTo(instrument), 1, error));
        DevCommand p = SetPacket(1);
        EXPECT_EQ(exchanger.Exchange(&p), error);
    }
}

TEST(CommandExchanger, ResetWhileWaitingForTheReplyReconnectsAndResends)
{
    Link link({
        Step{SetRequest(1, 5), {Chunk{{}, 150ms}}, After::Reset},
        Answer(SetRequest(2, 5), SetReply(2, 6)),
    });
    DevCommand p = SetPacket(5);
    EXPECT_EQ(link.exchanger.Exchange(&p), RESULT_OK);
    EXPECT_EQ(p.Body()[2], 6);
    EXPECT_EQ(link.instrument.Finish(), std::vector<std::string>{});
    EXPECT_EQ(link.instrument.Connections(), 2);
}

// An instrument that drops the connection after taking the request, whether the reply read has
// begun or not, never answers on it: the exchange is repeated at once on a new connection
// instead of waiting out the receive time-out, and never waits for a reply on a connection the
// request did not go out on.
TEST(CommandExchanger, ConnectionDroppedAfterTheRequestIsReopenedAndTheRequestRepeated)
{
    struct Case {
        const char* name;
        After after;
        bool lateRead;
    };
    const Case cases[] = {
        {"closed while the reply is awaited", After::Close, false},
        {"closed before the read starts", After::Close, true},
        {"reset before the read starts", After::Reset, true},
    };
    for (const Case& c : cases) {
        ScriptedInstrument instrument({
            Step{SetRequest(1, 5), {}, c.after},
            Answer(SetRequest(2, 5), SetReply(2, 6)),
        });
        std::unique_ptr<Interface> transport = ConnectTo(instrument);
        if (c.lateRead)
            transport = std::make_unique<LateReader>(std::move(transport),
                                                     [&] { return instrument.StepsDone() == 1; });
        CommandExchanger exchanger(std::move(transport));
        DevCommand p = SetPacket(5);
        EXPECT_EQ(exchanger.Exchange(&p), RESULT_OK) << c.name;
        EXPECT_EQ(p.Body()[2], 6) << c.name;
        EXPECT_EQ(instrument.Finish(), std::vector<std::string>{}) << c.name;
        EXPECT_EQ(instrument.Connections(), 2) << c.name;
    }
}

// The request sent on a connection the instrument has closed is never answered on it: the
// read finds the connection gone at once, and the request goes again on a new one with the next
// number.
TEST(CommandExchanger, ConnectionClosedBetweenExchangesIsReopened)
{
    Link link({
        Answer(SetRequest(1, 5), SetReply(1, 5), After::Close),
        Answer(SetRequest(3, 6), SetReply(3, 6)),
    });
    DevCommand p = SetPacket(5), q = SetPacket(6);
    EXPECT_EQ(link.exchanger.Exchange(&p), RESULT_OK);
    ASSERT_TRUE(test_support::PollUntil([&] { return link.instrument.StepsDone() == 1; })); // closed
    EXPECT_EQ(link.exchanger.Exchange(&q), RESULT_OK);
    EXPECT_EQ(q.Body()[2], 6);
    EXPECT_EQ(link.instrument.Finish(), std::vector<std::string>{});
    EXPECT_EQ(link.instrument.Connections(), 2);
}

// A new connection may reach another instrument: it is identified before the caller's request
// goes out on it. An identification that throws on the instrument's answer ends the exchange with
// its exception and leaves the connection unchecked, so that the next exchange identifies the
// instrument again before its own request goes out.
TEST(CommandExchanger, IdentificationThrowingOnAReconnectReachesTheCallerAndIsMadeAgain)
{
    Link link({
        Answer(DatesRequest(1), DatesReply(1, "17.9.2009")),
        Answer(SetRequest(2, 5), SetReply(2, 5), After::Close),
        // Request 3 went out on the closed connection; the new one is identified first.
        Answer(DatesRequest(4), DatesReply(4, "31.2.2009")), // 31 February
        Answer(DatesRequest(5), DatesReply(5, "17.9.2009")),
        Answer(SetRequest(6, 7), SetReply(6, 8)),
    });
    link.exchanger.SetConnectionCheck([&link] { return IdentifyByDates(link.exchanger); });
    DevCommand p = SetPacket(5), q = SetPacket(6), r = SetPacket(7);
    ASSERT_EQ(link.exchanger.Exchange(&p), RESULT_OK);
    ASSERT_TRUE(test_support::PollUntil([&] { return link.instrument.StepsDone() == 2; })); // closed
    EXPECT_THROW(link.exchanger.Exchange(&q), platform::Exception);
    EXPECT_EQ(link.exchanger.Exchange(&r), RESULT_OK);
    EXPECT_EQ(r.Body()[2], 8);
    EXPECT_EQ(link.instrument.Finish(), std::vector<std::string>{});
    EXPECT_EQ(link.instrument.Connections(), 3);
}

TEST(CommandExchanger, SplitReplyWithinTheLimitIsJoined)
{
    const Bytes reply = SetReply(1, 9);
    Link link({Step{SetRequest(1, 5),
                    {Chunk{Bytes(reply.begin(), reply.begin() + 10)},
                     Chunk{Bytes(reply.begin() + 10, reply.begin() + 18), 100ms},
                     Chunk{Bytes(reply.begin() + 18, reply.end()), 250ms}}}});
    DevCommand p = SetPacket(5);
    EXPECT_EQ(link.exchanger.Exchange(&p), RESULT_OK);
    EXPECT_EQ(BodyOf(p), (Bytes{P_AVERAGING, 0, 9, 0}));
    EXPECT_EQ(link.instrument.Finish(), std::vector<std::string>{});
}

// A reply that cannot be read fails without a repeat, and its connection is dropped: the next
// exchange runs on a new connection, untouched by what was left of the failed reply.
TEST(CommandExchanger, UnreadableReplyFailsAndTheNextExchangeStartsClean)
{
    CommandHeader badSignature;
    badSignature.Signature = 0x1234;
    badSignature.Command = XR_SET;
    badSignature.Id = 1;
    CommandHeader tooLong;
    tooLong.Signature = PACKET_SIGNATURE;
    tooLong.Command = XR_SET;
    tooLong.Id = 1;
    const Bytes late = SetReply(1, 6);
    struct Case {
        const char* name;
        std::vector<Chunk> reply;
        int expected;
    };
    const Case cases[] = {
        {"bad signature", {Chunk{Frame(badSignature, Bytes{P_AVERAGING, 0, 6, 0})}}, ERR_BAD_SIGNATURE},
        {"other number", {Chunk{SetReply(7, 6)}}, ERR_REPLY_MISMATCH},
        {"other command", {Chunk{Reply(XR_GET, 1, 0, 1, 0x10, Bytes{P_AVERAGING, 0, 6, 0})}}, ERR_REPLY_MISMATCH},
        {"longer than the buffer", {Chunk{Frame(tooLong, Bytes(16, 0), 7001)}}, ERR_REPLY_TOO_LONG},
        {"body too late",
         {Chunk{Bytes(late.begin(), late.begin() + 18)},
          Chunk{Bytes(late.begin() + 18, late.end()) + SetReply(1, 6), 900ms}},
         ERR_RECEIVE_TIMEOUT},
    };
    for (const Case& c : cases) {
        Link link({
            Step{SetRequest(1, 5), c.reply},
            Answer(SetRequest(2, 7), SetReply(2, 8)),
        });
        DevCommand p = SetPacket(5);
        EXPECT_EQ(link.exchanger.Exchange(&p), c.expected) << c.name;
        DevCommand q = SetPacket(7);
        EXPECT_EQ(link.exchanger.Exchange(&q), RESULT_OK) << c.name;
        EXPECT_EQ(BodyOf(q), (Bytes{P_AVERAGING, 0, 8, 0})) << c.name;
        EXPECT_EQ(link.instrument.Finish(), std::vector<std::string>{}) << c.name;
        EXPECT_EQ(link.instrument.Connections(), 2) << c.name;
    }
}

namespace {

DevCommand RunPacket(std::span<std::uint8_t> buffer)
{
    DevCommand p(buffer.data(), static_cast<int>(buffer.size()));
    p.header.Command = XR_RUN;
    p.header.Signature = PACKET_SIGNATURE;
    return p;
}

// A sweep body of n points (codes 1, 2, 3, ...) and a status.
Bytes SweepBody(int points, std::int16_t status = 0)
{
    Bytes body;
    for (int i = 0; i < points * 3; ++i)
        body = body + Le(static_cast<std::uint32_t>(i + 1), 4);
    return body + Le(static_cast<std::uint16_t>(status), 2);
}

} // namespace

TEST(CommandExchanger, ResumableReplyIsIncompleteUntilItsLastPartArrives)
{
    const Bytes reply = Reply(XR_RUN, 1, 0, 0, 0x40, SweepBody(10));
    const std::size_t split = 16 + 50;
    Link link({Step{Request(XR_RUN, 1, 0, 0),
                    {Chunk{Bytes(reply.begin(), reply.begin() + split)},
                     Chunk{Bytes(reply.begin() + split, reply.end()), 700ms}}}});
    std::vector<std::uint8_t> buffer(200);
    int incomplete = -1;
    int result;
    CommandHeader header;
    do {
        // The caller starts each call from a fresh packet on the same buffer.
        DevCommand p = RunPacket(buffer);
        result = link.exchanger.ExchangeAsync(&p);
        header = p.header;
        ++incomplete;
    } while (result == ERR_REPLY_INCOMPLETE);
    EXPECT_EQ(result, RESULT_OK);
    EXPECT_GE(incomplete, 2);
    EXPECT_EQ(header.Length, 10 * 12 + 2);
    EXPECT_EQ(header.FlagB, 0x40);
    EXPECT_EQ(Bytes(buffer.begin(), buffer.begin() + header.Length), SweepBody(10));
    EXPECT_EQ(link.instrument.Finish(), std::vector<std::string>{});
}

TEST(CommandExchanger, ExchangeOrStreamDuringAnOpenResumableExchangeReconnectsFirst)
{
    CommandHeader run;
    run.Signature = PACKET_SIGNATURE;
    run.Command = XR_RUN;
    const Bytes started = Reply(XR_RUN, 0, 0, 0, 0x40, SweepBody(1));
    struct Case {
        const char* name;
        Step next;
        std::function<int(CommandExchanger&)> call;
    };
    const Case cases[] = {
        {"exchange", Answer(SetRequest(2, 5), SetReply(2, 6)),
         [](CommandExchanger& exchanger) {
             DevCommand p = SetPacket(5);
             const int result = exchanger.Exchange(&p);
             return result == RESULT_OK && p.Body()[2] != 6 ? -1 : result;
         }},
        {"stream", Answer(Frame(run, {}), started),
         [run](CommandExchanger& exchanger) {
             DevCommand p;
             p.header = run;
             const int result = exchanger.StartStream(&p);
             return result == RESULT_OK && p.header.Length != 14 ? -1 : result;
         }},
    };
    for (const Case& c : cases) {
        const Bytes reply = Reply(XR_RUN, 1, 0, 0, 0x40, SweepBody(10));
        Link link({
            Step{Request(XR_RUN, 1, 0, 0), {Chunk{Bytes(reply.begin(), reply.begin() + 40)}}},
            c.next,
        });
        std::vector<std::uint8_t> buffer(200);
        DevCommand resumable = RunPacket(buffer);
        EXPECT_EQ(link.exchanger.ExchangeAsync(&resumable), ERR_REPLY_INCOMPLETE) << c.name;
        EXPECT_EQ(c.call(link.exchanger), RESULT_OK) << c.name;
        EXPECT_EQ(link.instrument.Finish(), std::vector<std::string>{}) << c.name;
        EXPECT_EQ(link.instrument.Connections(), 2) << c.name;
    }
}

TEST(CommandExchanger, StreamGoesOutAsLeftAndIsReadInParts)
{
    CommandHeader run;
    run.Signature = PACKET_SIGNATURE;
    run.Command = XR_RUN;
    run.FlagB = 0x41; // unsealed, unnumbered: status and number 0
    const Bytes reply = Reply(XR_RUN, 0, 0, 0, 0x41, SweepBody(20));
    Link link({Step{Frame(run, {}),
                    {Chunk{Bytes(reply.begin(), reply.begin() + 100)},
                     // The poll (200 ms) ends between these two; the reading after it does not.
                     Chunk{Bytes(reply.begin() + 100, reply.begin() + 200), 100ms},
                     Chunk{Bytes(reply.begin() + 200, reply.end()), 250ms}}}});
    DevCommand start;
    start.header = run;
    ASSERT_EQ(link.exchanger.StartStream(&start), RESULT_OK);
    EXPECT_EQ(start.header.Length, 20 * 12 + 2);

    std::vector<std::uint8_t> buffer(20 * 12 + 2);
    DevCommand rest(buffer.data(), static_cast<int>(buffer.size()));
    rest.header = start.header;
    EXPECT_EQ(link.exchanger.PollStreamRest(&rest), ERR_REPLY_INCOMPLETE);
    EXPECT_EQ(link.exchanger.ReadStreamRest(&rest), RESULT_OK);
    EXPECT_EQ(Bytes(buffer.begin(), buffer.end()), SweepBody(20));
    EXPECT_EQ(link.instrument.Finish(), std::vector<std::string>{});
}

TEST(CommandExchanger, StreamLongerThanTheReadersBufferFailsAndDropsTheConnection)
{
    const Bytes reply = Reply(XR_RUN, 0, 0, 0, 0x40, SweepBody(20));
    CommandHeader run;
    run.Signature = PACKET_SIGNATURE;
    run.Command = XR_RUN;
    Link link({
        Answer(Frame(run, {}), reply),
        Answer(SetRequest(1, 5), SetReply(1, 6)),
    });
    DevCommand start;
    start.header = run;
    ASSERT_EQ(link.exchanger.StartStream(&start), RESULT_OK);
    std::vector<std::uint8_t> buffer(10 * 12 + 2);
    DevCommand rest(buffer.data(), static_cast<int>(buffer.size()));
    rest.header = start.header;
    EXPECT_EQ(link.exchanger.ReadStreamRest(&rest), ERR_REPLY_TOO_LONG);
    EXPECT_EQ(std::count(buffer.begin(), buffer.end(), 0), static_cast<long>(buffer.size()));
    DevCommand p = SetPacket(5);
    EXPECT_EQ(link.exchanger.Exchange(&p), RESULT_OK);
    EXPECT_EQ(link.instrument.Finish(), std::vector<std::string>{});
    EXPECT_EQ(link.instrument.Connections(), 2);
}

// A reset that breaks a reply half read leaves that reply's header and bytes in the packet: the
// repeat sends the request as it was, with the next number.
TEST(CommandExchanger, RepeatAfterAResetMidReplySendsTheRequestAsItWas)
{
    const Bytes reply = Reply(XR_RUN, 1, 0, 0, 0x40, SweepBody(10));
    Link link({
        Step{Request(XR_RUN, 1, 0, 0),
             {Chunk{Bytes(reply.begin(), reply.begin() + 16 + 50)}, Chunk{{}, 100ms}},
             After::Reset},
        Answer(Request(XR_RUN, 2, 0, 0), Reply(XR_RUN, 2, 0, 0, 0x40, SweepBody(10))),
    });
    std::vector<std::uint8_t> buffer(200);
    DevCommand p = RunPacket(buffer);
    EXPECT_EQ(link.exchanger.Exchange(&p), RESULT_OK);
    EXPECT_EQ(Bytes(buffer.begin(), buffer.begin() + p.header.Length), SweepBody(10));
    EXPECT_EQ(link.instrument.Finish(), std::vector<std::string>{});
    EXPECT_EQ(link.instrument.Connections(), 2);
}

// The copies a repeat sends from are those of the batch in hand, not what an earlier, longer
// batch left in the exchanger: a reply half read into the packet is replaced by the request.
TEST(CommandExchanger, RepeatAfterALongerBatchSendsTheRequestInHand)
{
    const Bytes broken = SetReply(3, 7);
    Link link({
        Step{SetRequest(1, 1), {}},
        Answer(SetRequest(2, 2), SetReply(1, 1) + SetReply(2, 2)),
        Step{SetRequest(3, 9), {Chunk{Bytes(broken.begin(), broken.begin() + 16 + 3)}, Chunk{{}, 100ms}}, After::Reset},
        Answer(SetRequest(4, 9), SetReply(4, 5)),
    });
    DevCommand a = SetPacket(1), b = SetPacket(2);
    DevCommand* batch[] = {&a, &b};
    ASSERT_EQ(link.exchanger.Exchange(batch), RESULT_OK);
    DevCommand p = SetPacket(9);
    EXPECT_EQ(link.exchanger.Exchange(&p), RESULT_OK);
    EXPECT_EQ(p.Body()[2], 5);
    EXPECT_EQ(link.instrument.Finish(), std::vector<std::string>{});
    EXPECT_EQ(link.instrument.Connections(), 2);
}

// The limit for a reply's body counts from the start of the reply: a header late by most of
// the limit leaves the body the rest of it.
TEST(CommandExchanger, BodyLimitCountsFromTheStartOfTheReply)
{
    const Bytes reply = SetReply(1, 6);
    Link link({
        Step{SetRequest(1, 5),
             {Chunk{Bytes(reply.begin(), reply.begin() + 16), 450ms},
              Chunk{Bytes(reply.begin() + 16, reply.end()), 300ms}}},
        Answer(SetRequest(2, 7), SetReply(2, 8)),
    });
    DevCommand p = SetPacket(5);
    EXPECT_EQ(link.exchanger.Exchange(&p), ERR_RECEIVE_TIMEOUT);
    DevCommand q = SetPacket(7);
    EXPECT_EQ(link.exchanger.Exchange(&q), RESULT_OK);
    EXPECT_EQ(link.instrument.Finish(), std::vector<std::string>{});
}

// An instrument lost while its sweep waits for the sync signal: the waiting reads fail with the
// link's error instead of connecting again and waiting for ever.
TEST(CommandExchanger, ConnectionLostDuringAWaitingReadFails)
{
    CommandHeader run;
    run.Signature = PACKET_SIGNATURE;
    run.Command = XR_RUN;
    struct Case {
        const char* name;
        bool stream;
        After after;
    };
    const Case cases[] = {
        {"resumable, closed", false, After::Close},
        {"resumable, reset", false, After::Reset},
        {"polled stream, closed", true, After::Close},
        {"polled stream, reset", true, After::Reset},
    };
    for (const Case& c : cases) {
        const std::uint32_t id = c.stream ? 0 : 1;
        const Bytes reply = Reply(XR_RUN, id, 0, 0, 0x40, SweepBody(10));
        Link link({Step{c.stream ? Frame(run, {}) : Request(XR_RUN, 1, 0, 0),
                        {Chunk{Bytes(reply.begin(), reply.begin() + 40)}, Chunk{{}, 300ms}},
                        c.after}});
        std::vector<std::uint8_t> buffer(200);
        DevCommand start;
        start.header = run;
        if (c.stream) {
            ASSERT_EQ(link.exchanger.StartStream(&start), RESULT_OK) << c.name;
        }
        int result = ERR_REPLY_INCOMPLETE;
        for (int poll = 0; poll < 20 && result == ERR_REPLY_INCOMPLETE; ++poll) {
            DevCommand p = RunPacket(buffer);
            if (c.stream) {
                p.header = start.header;
                result = link.exchanger.PollStreamRest(&p);
            } else {
                result = link.exchanger.ExchangeAsync(&p);
            }
        }
        EXPECT_TRUE(result == WSAECONNRESET || result == WSAENOTCONN) << c.name << ": " << result;
        EXPECT_EQ(link.instrument.Finish(), std::vector<std::string>{}) << c.name;
        EXPECT_EQ(link.instrument.Connections(), 1) << c.name;
    }
}

#pragma once
// Request/reply exchanges of DevCommand packets over a byte transport: each request is sealed,
// numbered and sent, and its reply read into the same packet. A batch broken by a reset
// connection is reconnected and sent once more; long sweep replies can be read without blocking
// for the whole body, either as a resumable exchange or as a streamed reply.
//
// After a reply that could not be read (time-out, bytes missing, wrong signature, a body longer
// than the packet's buffer, a reply to another request) the transport is closed, so that late
// bytes of that reply are never taken for the next one: the next exchange reconnects.
//
// Not thread-safe: one thread at a time, like the transport, but for WakeWaits.
#include "link/DevCommand.h"
#include "link/EventProcessor.h"

#include <chrono>
#include <cstdint>
#include <functional>
#include <memory>
#include <optional>
#include <span>
#include <string>
#include <vector>

class Interface;

class CommandExchanger : public EventProcessor {
public:
    static constexpr int DefaultReplyLimit = 5000; // ms for a reply's body, from its start

    explicit CommandExchanger(std::unique_ptr<Interface> transport);
    ~CommandExchanger() override;
    CommandExchanger(const CommandExchanger&) = delete;
    CommandExchanger& operator=(const CommandExchanger&) = delete;

    // Sends every packet, then reads one reply per packet into the same packets, in order.
    // A connection aborted or reset (10053, 10054) is reconnected and the whole batch sent once
    // more, the requests as the caller filled them, with new numbers; when no new connection
    // can be made, the broken connection's code is returned. Other failures are returned as
    // they are. An open resumable exchange is given up first, with its connection.
    int Exchange(std::span<DevCommand* const> packets);
    int Exchange(DevCommand* packet);
    // Exchange with a streamed request behind the packets in the same send (as SendStreamRequest
    // sends it), so that the instrument goes on to it without waiting for the reader; only the
    // packets' replies are read, the stream's from ReadStreamHeader on. A repeat after a broken
    // connection sends the streamed request again too; a failed exchange leaves it unsent or
    // dropped with the connection. `meanwhile`, when given, runs once, after the requests are
    // first out and before their replies are read: the caller's work while the instrument
    // answers. An exception from it drops the connection and comes back from here.
    int Exchange(std::span<DevCommand* const> packets, DevCommand* stream,
                 const std::function<void()>& meanwhile = {});

    // Resumable exchange: 0 when the whole reply is in, ERR_REPLY_INCOMPLETE while it is still
    // on its way (call again with the same packet), another code on failure: WSAENOTCONN once
    // the connection the request went out on is gone (it is not made again for the reply).
    int ExchangeAsync(DevCommand* packet);

    // Sends the packet as the caller left it (neither sealed nor numbered) and reads only the
    // reply header into it. Like Exchange, it first gives up an open resumable exchange. The rest must be read with ReadStreamRest / PollStreamRest, or the
    // connection dropped with CloseTransport, before anything else is exchanged.
    int StartStream(DevCommand* packet);
    // StartStream in its two steps, so that the caller can work while the instrument answers:
    // the request goes out, then its reply header is read into the packet. Nothing else may be
    // exchanged in between.
    int SendStreamRequest(DevCommand* packet);
    int ReadStreamHeader(DevCommand* packet);
    // Reads the rest of the streamed body into the packet's buffer within the reply limit.
    int ReadStreamRest(DevCommand* packet);
    // One short attempt at the rest: ERR_REPLY_INCOMPLETE while bytes are missing (what arrived
    // is kept and the next call goes on from there). Both fail with WSAENOTCONN once the
    // connection is gone.
    int PollStreamRest(DevCommand* packet);

    // While the stop says so (null for none; borrowed), a wait for a reply gives up with WSAEINTR
    // and the connection goes with the reply, as after any reply that could not be read.
    void SetWaitStop(const std::function<bool()>* stop);
    // Has a wait for a reply look at its stop at once; safe from any thread.
    void WakeWaits();
    // A bound on the instrument's silence, not on its work: while set, no wait (a connect, a
    // send, a reply) goes on past `each` after the instrument last answered — or after the bound
    // was set, before its first answer — nor past `limit`. An instrument that answers each
    // request within `each` is waited for however many requests there are; one that fell silent
    // is waited for once. A reply not in by then fails as a time-out. nullopt lifts it.
    struct AnswerBound {
        std::chrono::milliseconds each;
        std::chrono::steady_clock::time_point limit;
    };
    void SetAnswerBound(std::optional<AnswerBound> bound);
    // While set, a new connection is used unchecked (SetConnectionCheck) and stays unchecked:
    // the first exchange after it is lifted checks it.
    void DeferConnectionCheck(bool defer) { checkDeferred = defer; }
    // While set, a single request whose reply's wait ran out, or was given up for the stop,
    // keeps its connection: its reply stays owed there and TakeLateReply reads it later, so that
    // an answer that comes late still counts (a reply the wait cut in the middle reads there as
    // a broken one, and the take fails). Any other exchange first drops that reply with its
    // connection.
    void KeepLateReplies(bool keep) { keepLate = keep; }
    bool LateReplyOwed() const { return lateRequest.has_value(); }
    // The owed late reply read into the packet (its header becomes the request's): 0, a failure
    // as Exchange's, or WSAENOTCONN when none is owed or its connection is gone. A wait given up
    // for the stop keeps it owed; one that runs out drops it with its connection.
    int TakeLateReply(DevCommand* packet);

    std::string GetAddress() const;
    int GetPort() const;
    // Drops the connection, with any reply bytes still on their way; the next exchange reconnects.
    int CloseTransport();

    // Run before the first request goes out on a new connection (a reconnect may reach another
    // instrument at the same address): a result other than 0 is returned in place of the
    // exchange, nothing of it is sent and the connection is dropped, so that the next exchange
    // checks again. The check may exchange packets of its own (they are not checked).
    void SetConnectionCheck(std::function<int()> check) { connectionCheck = std::move(check); }

    // The limit for a reply's body (ms); tests shorten it.
    void SetReplyLimit(int milliseconds) { replyLimit = milliseconds; }

private:
    using Clock = std::chrono::steady_clock;
    // A request as the caller filled it: header and body.
    struct Request {
        CommandHeader header;
        std::vector<std::uint8_t> body;
    };
    void KeepRequests(std::span<DevCommand* const> packets);
    void RestoreRequests(std::span<DevCommand* const> packets) const;
    int AbandonResumableExchange();
    void RunMeanwhile(const std::function<void()>& meanwhile);
    int SendAll(std::span<DevCommand* const> packets, DevCommand* stream);
    int ReceiveAll(std::span<DevCommand* const> packets);
    int SendCommand(DevCommand* packet);
    // Sends the packets and then `stream`, when given, in one call; only the packets' replies
    // are counted as pending.
    int SendRequests(std::span<DevCommand* const> packets, DevCommand* stream = nullptr);
    int ReceiveReply(DevCommand* packet);
    int ResumeReply(DevCommand* packet);
    int ReceiveReplyHeader(DevCommand* packet, const CommandHeader& request);
    int ReceiveBody(DevCommand* packet, int& missing, int limitMs, Clock::time_point start);
    int ReadStream(DevCommand* packet, int limitMs);
    int CheckReplyConnection();
    int CheckConnection();
    int FailReply(int result);
    // Sets the transport's deadline for the next waits under the answer bound.
    void ArmWait();
    // The instrument has just answered: the bound counts from now.
    void Heard();
    // Whether a failed batch's one reply is kept owed on its connection (KeepLateReplies).
    bool KeepsLateReply(std::span<DevCommand* const> packets, DevCommand* stream, int result) const;
    void DropLateReply();

    std::unique_ptr<Interface> transport;
    int pendingReplies = 0;
    int replyLimit = DefaultReplyLimit;
    std::optional<AnswerBound> answerBound;
    Clock::time_point lastHeard;
    std::optional<Clock::time_point> waitDeadline;
    bool checkDeferred = false;
    bool keepLate = false;
    std::optional<CommandHeader> lateRequest; // the request whose reply is owed late
    bool asyncOpen = false;   // a resumable exchange has sent its request and not read its reply
    bool headerKept = false;  // its reply header is read and kept in keptHeader
    int bodyMissing = 0;      // body bytes of the resumable reply still to read
    std::uint32_t sequence = 0;
    CommandHeader asyncRequest; // the header the resumable exchange sent
    CommandHeader keptHeader;
    int streamRemainder = 0;  // body bytes of the streamed reply still to read
    CommandHeader streamRequest; // the header the streamed request went out with
    // What the last requests went out from: their encoded headers, and headers and bodies in turn.
    std::vector<HeaderBytes> headers;
    std::vector<std::span<const std::uint8_t>> parts;
    // The requests of the current batch as the caller filled them, in its first entries; the
    // entries and their bodies' memory are kept for the next batches.
    std::vector<Request> kept;
    std::function<int()> connectionCheck;
    unsigned checkedConnection = 0; // the connection the check last passed
    bool checking = false;
};

#pragma once
// The service tool's packet exchange: the one request header and its numbering, sending
// requests (every request made is also reassembled and shown), waiting for the answer to one
// request, and reading the socket and cutting the answers out of the byte stream.
//
// Requests built by SendCommand carry the next Id (1 for the first after connecting); raw
// writes carry whatever the header holds. A request is made whole when its caller writes it:
// its bytes are taken then. One request is in flight on the connection at a time: a request
// goes out once the one before it has ended (answered whole, refused, answered by another
// command, or failed); the requests made meanwhile wait, and go out in the order made. Nobody
// is held by that: a write returns at once, and only a wait for an answer runs the events.
//
// Every byte that comes while a request is in flight is its answer's. An answer counts when it
// has a right signature and answers that request, with its Id, command and parameter. Its Id
// then becomes LastAnswerId and the view handles it. Any other whole answer is logged and
// dropped. The request in flight fails when its answer stops short (its bytes stalled for the
// answer gap, or while a wait runs for it, for the answer time; or still coming after the
// whole-answer time), when no answer began within its answer time, or when a
// header with a wrong signature comes: nothing that follows on that connection can be told
// apart from the rest of its answer, so the stream ends there. The connection is closed and a
// new one opened at once to the same instrument, its connect bounded by the answer time; the
// requests not sent yet are dropped and named in one box. When the stream fails again before a
// whole answer came after the last failure, the new connection does not open, or it takes an
// answer that is no whole one (another command, another Id, a refusal) or is closed by the
// instrument, the instrument answers no better on a new connection: the tool stops, closes the
// connection and says in one box what the instrument did and which requests were not sent. A
// connection the instrument closes before it answered anything is told the same way; one whose
// first answer has the Id of its request but another command ends the stream as a failed answer
// does. Bytes that come while no request is in flight and stall are dropped with a log line. A
// timer set for the moment the request in flight may fail lets the queue move then. All of it
// runs on the window's thread.
#include "client/ClientSocket.h"
#include "client/PacketReassembly.h"
#include "link/DevCommand.h"

#include <array>
#include <chrono>
#include <cstdint>
#include <functional>
#include <deque>
#include <list>
#include <optional>
#include <span>
#include <string>
#include <utility>
#include <vector>

namespace client {

// How a wait ended.
enum class WaitEnd {
    Done,     // what the wait was for came
    TimedOut, // its time ran out first
    Lost,     // the connection was lost or the program ends
    Other,    // an answer with the request's Id but another command or parameter came
    Short,    // the answer came with fewer values than a whole one, or stopped short
    NotSent,  // the request never went out: the wait gave up first, or the stream ended
    WrongSignature, // a header with a wrong signature came instead of its answer
};

// What an instrument did that ended the stream.
enum class StreamFault {
    OutOfStep, // a header with a wrong signature: bytes not in the protocol
    Cut,       // an answer stopped short
    Silent,    // no answer within its time
    NoConnect, // the new connection after a failure did not open
    OtherAnswer, // the new connection's request answered with another command or another Id
    Refused,   // the new connection's request refused
    Closed,    // the instrument closed the connection before it answered a request on it
};

// A request named by its command and, for XR_GET and XR_SET, its parameter.
struct RequestKey {
    std::uint16_t command;
    std::optional<std::uint16_t> parameter;
};

// What the exchange shows and hands on.
class IPacketView {
public:
    virtual ~IPacketView() = default;
    virtual void ShowSentHead(const CommandHeader& header) = 0;
    virtual void ShowSentBody(const CommandHeader& header, std::span<const std::uint8_t> body) = 0;
    virtual void ShowAnswerHead(const CommandHeader& header) = 0;
    virtual void ShowAnswerBody(const CommandHeader& header, std::span<const std::uint8_t> body) = 0;
    // A complete answer to the request in flight, after LastAnswerId took its Id: false when it
    // holds fewer values than a whole answer of its parameter.
    virtual bool AnswerComplete(const CommandHeader& header, std::span<const std::uint8_t> body) = 0;
    // A request ended by `end` without its whole answer (a wait's, or one that failed).
    virtual void Unanswered(const RequestKey& request, WaitEnd end) = 0;
    // A request no wait runs for failed: its answer stopped short (WaitEnd::Short), never came
    // (WaitEnd::TimedOut) or a wrong signature came instead (WaitEnd::WrongSignature); the
    // requests made after it and not sent, none of them waited for, were dropped with it. An
    // answer with another command (WaitEnd::Other) is told here too, nothing dropped with it.
    virtual void Failed(const RequestKey& request, WaitEnd end, std::span<const RequestKey> unsent) = 0;
    // Requests made and not sent were dropped, in the order made: none a wait runs for, but, when
    // the tool stops, those an earlier end of the stream dropped whose wait has not looked yet.
    virtual void NotSent(std::span<const RequestKey> requests) = 0;
    // A new connection opens after the stream ended.
    virtual void Reopening() = 0;
    // The new connection after a failure took its first whole answer: the stream works again.
    virtual void Recovered() = 0;
    // The connection was lost, neither the user nor the tool closing it, and the stream not
    // failing: `inFlight` the request whose answer had not come whole (`waited`: a wait runs for
    // it); `unsent` were dropped, in the order made, those a wait runs for among them.
    virtual void Lost(std::optional<RequestKey> inFlight, bool waited,
                      std::span<const RequestKey> unsent) = 0;
    // The stream failed again before a whole answer came, the new connection did not open, or
    // the instrument closed a connection before it answered: the connection is closed; `unsent`
    // were dropped, in the order made.
    virtual void Stopped(StreamFault fault, std::span<const RequestKey> unsent) = 0;
    virtual void Log(const std::string& line) = 0;
    // A write went out (the keep-alive count restarts).
    virtual void AfterWrite() = 0;
};

// The state of the packet exchange, one per window.
struct PacketState {
    static constexpr std::size_t kAreaSize = 1024;
    PacketState()
    {
        RequestHead.Signature = PACKET_SIGNATURE;
        RequestHead.Status = -1;
    }
    CommandHeader RequestHead;   // header of the next request; Id of the last one sent
    std::uint32_t LastAnswerId = 0;
    std::int16_t LastAnswerStatus = 0; // status of that answer
    std::vector<std::uint8_t> LastAnswerBody; // body of that answer
    std::array<std::uint8_t, kAreaSize> BootRomReadBack{};
    std::size_t BootRomReadBackCount = 0; // bytes the last boot ROM read-back carried
    std::array<std::uint8_t, kAreaSize> SendBuffer{};
    PacketReassembly Echo;
    PacketReassembly Answer;
};

// A wait that ends only with what it waits for, the connection or the program.
inline constexpr int kNoAnswerLimit = -1;

// A parameter identifier as the two bytes that begin a parameter body.
std::array<std::uint8_t, 2> ParameterBytes(std::uint16_t id);
// Appends the low `width` bytes of a value, least significant first.
void AppendLe(std::vector<std::uint8_t>& bytes, std::uint64_t value, int width);

class PacketExchange {
public:
    static constexpr int kReadChunk = 1024;
    static constexpr int kAnswerWaitMs = 3000;
    // An answer received in part whose bytes stopped this long has stalled: on a LAN an
    // instrument's answer flows without a pause this long, beyond a lost segment sent again.
    static constexpr int kAnswerGapMs = 300;
    // The longest an answer may keep coming: the largest memory read even at a few kB/s.
    static constexpr int kWholeAnswerMs = 30000;

    PacketExchange(IClientSocket& socket, IPacketView& view);

    PacketState& State() { return state_; }
    // Nothing is in flight, waits to go out, or is on its way in, and no connection is opening
    // again after the stream ended.
    bool Idle() const;
    const PacketState& State() const { return state_; }

    // A new connection: both streams start with a new packet, Ids count from 0 again; what was
    // made before it is dropped unsent and returned, to be named once the connection's reset is
    // made (nothing goes out before it). `newConnection`: the socket has just connected (else
    // the window starts afresh on the same connection).
    std::vector<RequestKey> ConnectionOpened(bool newConnection);
    // A lost connection: the request in flight ends, those not sent are dropped and the kept
    // bodies freed. Closed by the instrument before it answered a request on it, or while the
    // stream is failing, the tool has stopped.
    void ConnectionLost();
    // The user or the tool closes the connection.
    void Close();
    // The new connection after a failure did not open: the tool stops.
    void ReopenFailed();
    // A new connection opens after the stream ended.
    bool Reopening() const { return reopening_; }
    // The stream failed and no whole answer came since: what the new connection does is not
    // known yet.
    bool Failing() const { return failed_; }
    // Runs the events while the stream is failing, until the new connection has taken a whole
    // answer or the tool has stopped: its connect and then its reset take their answer time each
    // at most, and the answer gap.
    void WaitForNewConnection();

    // Builds the request header (the next Id) and sends header, identifier and data; the body
    // is identifier + data, at most 0xFFFE bytes, an odd one padded with a zero byte. Returns
    // the request's Id.
    std::uint32_t SendCommand(std::uint16_t command, std::uint16_t valueCount, std::uint8_t bytesPerValue,
                              std::uint8_t fractionBytes, std::span<const std::uint8_t> identifier,
                              std::span<const std::uint8_t> data);
    // SendCommand, then WaitForAnswer.
    bool SendCommandAndWait(std::uint16_t command, std::uint16_t valueCount, std::uint8_t bytesPerValue,
                            std::uint8_t fractionBytes, std::span<const std::uint8_t> identifier,
                            std::span<const std::uint8_t> data);
    // WaitAnswerTo for the answer time: true when the whole answer came.
    bool WaitForAnswer(std::uint32_t id);
    // Waits for the answer to the last request made with Id `id`, `ms` (kNoAnswerLimit: no
    // limit) from now at most: the request's answer time ends then, and later only while its
    // answer keeps coming. A request that has not gone out by then is taken out of the queue
    // (WaitEnd::NotSent).
    WaitEnd WaitAnswerTo(std::uint32_t id, int ms);
    // The same for the last XR_GET or XR_SET request made of parameter `parameter`.
    WaitEnd WaitParameterAnswerTo(std::uint16_t parameter, int ms);
    // Reads the socket and serves the program's events until `done` holds, at most `ms`
    // (kNoAnswerLimit: no limit).
    WaitEnd WaitUntil(const std::function<bool()>& done, int ms);
    // A wait runs (nothing else may be sent meanwhile).
    bool Waiting() const { return waits_ > 0; }
    // How the last wait for an answer ended, once: none when no wait ended since.
    std::optional<WaitEnd> TakeWaitEnd() { return std::exchange(waitEnd_, std::nullopt); }
    // The request in flight, not answered yet, when the last wait gave up on its request before
    // it went out: what that request stood behind. None when nothing was in flight, or the wait
    // ended otherwise.
    std::optional<RequestKey> StoodBehind() const { return stoodBehind_; }
    // Requests made wait to go out.
    bool Sending() const { return !made_.empty(); }
    // Sends raw bytes as they stand (nothing for none), at once or, when they begin a request
    // while another is in flight, once it has ended.
    void WriteData(std::span<const std::uint8_t> bytes);
    // Reads everything the socket holds, in pieces of at most kReadChunk bytes, and handles
    // the answers; does nothing when called again while it runs. Exceptions of the answer
    // handling leave it (the rest of that piece is dropped). Then, the socket empty, ends the
    // request in flight that failed and lets the requests waiting go out.
    void ReadFromSocket();
    // Takes one piece of the incoming stream: false when a wrong signature ended the stream.
    // The requests waiting go out as far as the one in flight lets them.
    bool OnReadData(std::span<const std::uint8_t> bytes);

    // The answer time of a wait ("TimerWaitingAnswer").
    int AnswerWaitMs() const { return answerWaitMs_; }
    void SetAnswerWaitMs(int ms) { answerWaitMs_ = ms; }
    // The answer gap and the whole-answer time (shorter in tests).
    void SetAnswerGapMs(int ms) { answerGapMs_ = ms; }
    void SetWholeAnswerMs(int ms) { wholeAnswerMs_ = ms; }

    using Clock = std::chrono::steady_clock;
    // The clock every time of the exchange is counted by: the steady clock, unless a test gives
    // its own (none: the steady clock again).
    void SetClock(std::function<Clock::time_point()> now) { now_ = std::move(now); }

private:
    Clock::time_point Now() const { return now_ ? now_() : Clock::now(); }

    // A request made, kept until it ends or, while a wait runs for it, until its wait ends.
    struct Request {
        std::uint32_t id;
        RequestKey key;
        std::uint64_t madeFrom;       // the bytes made before its first one
        std::uint64_t madeUpTo;       // the bytes made when its last one was
        bool sent = false;            // it went out
        Clock::time_point due{};      // once sent: its answer time runs out
        bool waited = false;          // a wait runs for it
        Clock::time_point waitEnd{};  // while waited: the wait gives up
        std::chrono::milliseconds pause{0}; // while waited: the longest pause of its answer
        std::optional<WaitEnd> end;   // set when it ended
    };
    using Requests = std::list<Request>;
    // Bytes of one write made and not sent yet.
    struct Write {
        std::vector<std::uint8_t> bytes;
        bool begins;        // they begin a request
        std::uint64_t upTo; // the bytes made with them
    };

    class EchoHandler : public PacketReassembly::IHandler {
    public:
        explicit EchoHandler(PacketExchange& exchange) : exchange_(exchange) {}
        void HeaderComplete(const CommandHeader& header) override { exchange_.view_.ShowSentHead(header); }
        void PacketComplete(const CommandHeader& header, std::span<const std::uint8_t> body) override;

    private:
        PacketExchange& exchange_;
    };
    class AnswerHandler : public PacketReassembly::IHandler {
    public:
        explicit AnswerHandler(PacketExchange& exchange) : exchange_(exchange) {}
        void HeaderComplete(const CommandHeader& header) override { exchange_.view_.ShowAnswerHead(header); }
        void PacketComplete(const CommandHeader& header, std::span<const std::uint8_t> body) override;

    private:
        PacketExchange& exchange_;
    };

    // Waits for the answer to `request`; the request is no longer kept afterwards.
    WaitEnd WaitFor(Requests::iterator request, int ms);
    // The last request kept that `matches`.
    template <class Match>
    Requests::iterator LastRequest(Match matches);
    // The request in flight: sent and not ended.
    Requests::iterator Flight();
    // Sends the writes made as far as the request in flight lets them.
    void SendMade();
    // The next request to go out is one whose wait gave up: it is taken out, never sent.
    bool TakeOutExpired();
    // Takes the unsent bytes of `request` out of the writes made.
    void TakeOut(const Request& request);
    // Takes a whole answer with a right signature: the request in flight, or the log says why
    // it is dropped.
    void TakeAnswer(const CommandHeader& header, std::span<const std::uint8_t> body);
    // The socket is empty: ends the request in flight when its answer stalled, stopped short or
    // never came, drops bytes that stalled while none was in flight, and sets the timer for
    // the next moment one of these may happen.
    void CheckStream();
    // The request in flight failed (none: the stream is out of step) by `fault`: ends it, drops
    // the requests not sent, opens the connection again and tells what failed and what was
    // dropped; after a failure with no whole answer since, stops instead.
    void EndStream(Requests::iterator failed, WaitEnd end, StreamFault fault);
    // The answer time of a request no wait runs for, and of the new connection's connect.
    int AnswerTimeMs() const { return answerWaitMs_ == kNoAnswerLimit ? wholeAnswerMs_ : answerWaitMs_; }
    // The bound of the new connection after a failure, from the failure: its connect and its
    // reset take their answer time each at most, and the answer gap.
    int NewConnectionMs() const { return 2 * AnswerTimeMs() + answerGapMs_; }
    // Closes the connection and tells `fault` and the requests not sent, in one box.
    void Stop(StreamFault fault);
    // The tool stops: names the requests an earlier end of the stream dropped whose wait has not
    // looked yet, as the requests that end dropped.
    void NameDroppedUnlooked();
    // Drops the requests made and not sent: a wait running for one ends; the others (with
    // `waitedToo`, those too) are returned, to be named.
    std::vector<RequestKey> DropUnsent(bool waitedToo = false);
    // Ends `request` with `end`; of those no wait runs for, the last kEndedKept ended are kept:
    // returned when it failed, to be told.
    std::optional<RequestKey> End(Requests::iterator request, WaitEnd end);
    // Tells the request that failed, no wait running for it, and those dropped unsent, in one
    // word.
    void Tell(std::optional<RequestKey> failed, WaitEnd end, const std::vector<RequestKey>& unsent);

    static constexpr std::size_t kEndedKept = 16;

    IClientSocket& socket_;
    IPacketView& view_;
    PacketState state_;
    EchoHandler echo_;
    AnswerHandler answer_;
    Requests requests_;
    std::deque<Write> made_;         // writes made and not sent yet, in order
    std::uint64_t madeBytes_ = 0;    // bytes made on this connection
    Clock::time_point partialBegan_{}; // the first byte of the answer received in part
    Clock::time_point lastByte_{};     // the last bytes of the answer stream
    std::uint64_t answersTaken_ = 0; // packets the answer stream completed
    int answerWaitMs_ = kAnswerWaitMs;
    int answerGapMs_ = kAnswerGapMs;
    int wholeAnswerMs_ = kWholeAnswerMs;
    bool reading_ = false;
    bool reopening_ = false; // the connection opens again after the stream ended
    bool failed_ = false;    // the stream failed and no whole answer came since
    Clock::time_point failedAt_{}; // when it failed
    bool unanswered_ = false; // the connection has taken no answer to a request on it yet
    bool closing_ = false;   // the tool or the user closes the connection
    std::optional<StreamFault> wrongAnswer_; // the new connection took an answer that is no whole one
    int waits_ = 0;
    std::optional<WaitEnd> waitEnd_; // how the last wait for an answer ended, not taken yet
    std::optional<RequestKey> stoodBehind_; // the request in flight the last wait gave up behind
    std::function<Clock::time_point()> now_; // a test's own clock
};

} // namespace client

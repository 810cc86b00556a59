#pragma once
// The service tool's packet exchange: the one request header and its numbering, sending
// requests (every request made is also reassembled and shown), waiting for the answer to one
// request, and reading the socket and cutting the answers out of the byte stream.
//
// Requests built by SendCommand carry the next Id (1 for the first after connecting); raw
// writes carry whatever the header holds. A request is made whole when its caller writes it:
// its bytes are taken then. One request is in flight on the connection at a time: a request
// goes out once every request sent before it is answered whole, refused, told as cut, or past
// its answer time; the requests made meanwhile wait, and go out in the order made. Nobody is
// held by that: a write returns at once, and only a wait for an answer runs the events.
//
// Every request sent is kept with the time its answer may take (a wait may lengthen it), a
// time that runs only while no answer flows in. An answer counts only when it has a right
// signature and answers the request in flight, with its Id, command and parameter. Its Id then
// becomes LastAnswerId and the view handles it. Any other answer is logged and dropped.
//
// An answer received in part belongs to the request in flight, and its bytes go on with it
// whatever they hold, unless what it holds of its header (signature, command, Id) is not that
// request's: then it is a late answer of a request no longer in flight, and where the bytes
// that would complete it hold the header of the request in flight, that request's answer begins
// there, wherever that stands in a read. Nor is a read that begins with the header of a late
// answer (the signature, and the Id and command of a request that ended without its answer)
// the rest of an answer received in part. An answer received in part is kept as long as its
// bytes keep coming, up to the whole-answer time from its first byte; once the socket has been
// seen empty for the answer gap after its last byte (while a wait runs for the request in
// flight, for that request's answer time) the rest is not coming. Such a part is dropped with
// one log line; when it was the answer of the request in flight, that request ends as not
// whole, and the bytes after it are skipped up to a header that may begin an answer. All of it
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

// What the exchange shows and hands on.
class IPacketView {
public:
    virtual ~IPacketView() = default;
    virtual void ShowSentHead(const CommandHeader& header) = 0;
    virtual void ShowSentBody(const CommandHeader& header, std::span<const std::uint8_t> body) = 0;
    virtual void ShowAnswerHead(const CommandHeader& header) = 0;
    virtual void ShowAnswerBody(const CommandHeader& header, std::span<const std::uint8_t> body) = 0;
    // A complete answer to a request still kept, after LastAnswerId took its Id: false when it
    // holds fewer values than a whole answer of its parameter.
    virtual bool AnswerComplete(const CommandHeader& header, std::span<const std::uint8_t> body) = 0;
    // A wait for a request (Command, and the parameter of XR_GET and XR_SET) ended without its
    // whole answer.
    virtual void Unanswered(std::uint16_t command, std::optional<std::uint16_t> parameter) = 0;
    // The answer to a request no wait runs for stopped short and was dropped.
    virtual void AnswerCut(std::uint16_t command, std::optional<std::uint16_t> parameter) = 0;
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

// How a wait ended.
enum class WaitEnd {
    Done,     // what the wait was for came
    TimedOut, // its time ran out first
    Lost,     // the connection was lost or the program ends
    Other,    // an answer with the request's Id but another command or parameter came
    Short,    // the answer came with fewer values than a whole one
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
    const PacketState& State() const { return state_; }

    // A new connection: both streams start with a new packet, Ids count from 0 again.
    void ConnectionOpened();
    // A lost connection: the kept bodies are freed.
    void ConnectionLost();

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
    // Reads the socket until the whole answer to the last request with Id `id` has come: true.
    // False when the answer time ran out, the connection is lost, the program ends or the
    // answer was not that request's or not whole.
    bool WaitForAnswer(std::uint32_t id);
    // Waits up to `ms` (kNoAnswerLimit: no limit) until the last request made with Id `id` has
    // gone out, then up to `ms` for its answer; the request's answer time lasts as long, and
    // longer while an answer keeps coming in. When the wait ends without its answer, the
    // request is no longer answered.
    WaitEnd WaitAnswerTo(std::uint32_t id, int ms);
    // The same for the last XR_GET or XR_SET request made of parameter `parameter`.
    WaitEnd WaitParameterAnswerTo(std::uint16_t parameter, int ms);
    // Reads the socket and serves the program's events until `done` holds, at most `ms`
    // (kNoAnswerLimit: no limit).
    WaitEnd WaitUntil(const std::function<bool()>& done, int ms);
    // A wait runs (nothing else may be sent meanwhile).
    bool Waiting() const { return waits_ > 0; }
    // Requests made wait to go out.
    bool Sending() const { return !made_.empty(); }
    // Sends raw bytes as they stand (nothing for none), at once or, when they begin a request
    // while another is in flight, once the requests before them have gone out and ended.
    void WriteData(std::span<const std::uint8_t> bytes);
    // Reads everything the socket holds, in pieces of at most kReadChunk bytes, and handles
    // the answers; does nothing when called again while it runs. Exceptions of the answer
    // handling leave it (the rest of that piece is dropped). After a header with a wrong
    // signature the rest of what the socket holds is dropped too: the stream starts again in
    // step with the next answer. An answer received in part that has stalled is dropped. Then
    // the requests waiting go out as far as the one in flight lets them.
    void ReadFromSocket();
    // Takes one piece of the incoming stream: false when a wrong signature dropped its rest.
    // The requests waiting go out as far as the one in flight lets them.
    bool OnReadData(std::span<const std::uint8_t> bytes);

    // The answer time of a wait ("TimerWaitingAnswer").
    int AnswerWaitMs() const { return answerWaitMs_; }
    void SetAnswerWaitMs(int ms) { answerWaitMs_ = ms; }
    // The answer gap and the whole-answer time (shorter in tests).
    void SetAnswerGapMs(int ms) { answerGapMs_ = ms; }
    void SetWholeAnswerMs(int ms) { wholeAnswerMs_ = ms; }

private:
    using Clock = std::chrono::steady_clock;

    // A request made, kept until its answer time runs out or its wait ends.
    struct Request {
        std::uint32_t id;
        std::uint16_t command;
        std::optional<std::uint16_t> parameter; // of XR_GET and XR_SET
        std::uint64_t madeUpTo;                 // the bytes made when its last one was
        bool sent = false;                      // it went out
        Clock::time_point due{};                // once sent: its answer time runs out
        bool waited = false;                    // a wait runs for it
        std::optional<WaitEnd> end;             // set when its answer ended
        std::chrono::milliseconds pause{0};     // while waited: the longest pause of its answer
    };
    using Requests = std::list<Request>;
    // Bytes of one write made and not sent yet.
    struct Write {
        std::vector<std::uint8_t> bytes;
        bool begins; // they begin a request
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
        bool Plausible(const CommandHeader& header) override;
        void Skipped(std::size_t count) override;

    private:
        PacketExchange& exchange_;
    };

    // WaitUntil for the answer to `request`; the request is no longer kept afterwards.
    WaitEnd WaitFor(Requests::iterator request, int ms);
    // The last request kept that `matches`.
    template <class Match>
    Requests::iterator LastRequest(Match matches);
    // Forgets the requests sent that no wait runs for whose answer time has run out.
    void DropExpired();
    // The request in flight: sent, not answered, and a wait runs for it or its answer time has
    // not run out.
    Requests::iterator Flight();
    // Sends the writes made as far as the request in flight lets them.
    void SendMade();
    // Answers flowed in for `flowing`: the answer times of the requests no wait runs for stood
    // still meanwhile.
    void HoldAnswerTimes(Clock::duration flowing);
    // The request kept, not answered yet, that an answer with `header` and `parameter` answers.
    Requests::iterator Answered(const CommandHeader& header, std::optional<std::uint16_t> parameter);
    // Takes a whole answer with a right signature: the request it answers, or the log says why
    // it is dropped.
    void TakeAnswer(const CommandHeader& header, std::span<const std::uint8_t> body);
    // Notes an answer received in part that has stalled: the socket is empty and nothing came
    // for the quiet limit.
    void NoteStall();
    // How long an answer received in part may pause: the answer gap, or while a wait runs for
    // the request in flight and the part is its answer, that request's answer time.
    std::chrono::milliseconds QuietLimit();
    // Answers are still coming in.
    bool AnswerFlowing();
    // `head`, the first bytes of an answer's header, agrees with the header of the answer to
    // `request`: its signature, command and Id, as far as they go.
    static bool AnswersTo(std::span<const std::uint8_t> head, const Request& request);
    // The answer received in part, with the first `more` bytes that come after it as far as its
    // header goes, is the answer of `request`.
    bool PartAnswers(const Request& request, std::span<const std::uint8_t> more = {}) const;
    // Where in `piece` the answer of the request in flight begins, when the piece begins or goes
    // on with a late answer and holds that answer's header within the bytes that would complete
    // the late one.
    std::optional<std::size_t> FlightAnswerIn(std::span<const std::uint8_t> piece);
    // Keeps the command and Id of a request that ended without its answer: its answer may still
    // come, late.
    void NoteUnanswered(const Request& request);
    // `bytes` begin the header of a late answer: the signature, the Id and command of a request
    // that ended without its answer.
    bool BeginsLateAnswer(std::span<const std::uint8_t> bytes) const;
    // Drops the answer received in part; when it was the answer of the request in flight (it
    // may be unless it is a late one), that request ends as not whole.
    void DropPartial(bool mayBeFlights = true);

    IClientSocket& socket_;
    IPacketView& view_;
    PacketState state_;
    EchoHandler echo_;
    AnswerHandler answer_;
    Requests requests_;
    std::deque<Write> made_;         // writes made and not sent yet, in order
    std::uint64_t madeBytes_ = 0;    // bytes made on this connection
    std::uint64_t sentBytes_ = 0;    // of them sent
    // The last requests that ended without their answer: Id and command.
    static constexpr std::size_t kUnansweredKept = 16;
    std::deque<std::pair<std::uint32_t, std::uint16_t>> unanswered_;
    Clock::time_point partialBegan_{}; // the first byte of the answer received in part
    Clock::time_point lastByte_{};     // the last bytes of the answer stream
    bool stallSeen_ = false;
    std::uint64_t answersTaken_ = 0; // packets the answer stream completed
    int answerWaitMs_ = kAnswerWaitMs;
    int answerGapMs_ = kAnswerGapMs;
    int wholeAnswerMs_ = kWholeAnswerMs;
    bool reading_ = false;
    int waits_ = 0;
};

} // namespace client

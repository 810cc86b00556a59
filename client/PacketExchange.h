#pragma once
// The service tool's packet exchange: the one request header and its numbering, sending
// requests (every byte sent is also reassembled and shown), waiting for the answer to one
// request, and reading the socket and cutting the answers out of the byte stream.
//
// Requests built by SendCommand carry the next Id (1 for the first after connecting); raw
// writes carry whatever the header holds. An answer counts when its signature is right: its Id
// becomes LastAnswerId and the view handles it. All of it runs on the window's thread.
#include "client/ClientSocket.h"
#include "client/PacketReassembly.h"
#include "link/DevCommand.h"

#include <array>
#include <cstdint>
#include <functional>
#include <span>
#include <string>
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
    // A complete answer with a right signature, after LastAnswerId took its Id.
    virtual void AnswerComplete(const CommandHeader& header, std::span<const std::uint8_t> body) = 0;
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
    // Reads the socket until an answer with an Id at least `id` (unsigned) has come: true.
    // False when the answer time ran out, the connection is lost or the program ends.
    bool WaitForAnswer(std::uint32_t id);
    // WaitUntil for an answer: when its time runs out, an answer received in part is dropped
    // with what it had, so that the bytes of later answers never complete it.
    WaitEnd WaitAnswer(const std::function<bool()>& answered, int ms);
    // WaitAnswer for an answer with an Id at least `id` (unsigned).
    WaitEnd WaitAnswerTo(std::uint32_t id, int ms);
    // Reads the socket and serves the program's events until `done` holds, at most `ms`
    // (kNoAnswerLimit: no limit).
    WaitEnd WaitUntil(const std::function<bool()>& done, int ms);
    // A wait runs (nothing else may be sent meanwhile).
    bool Waiting() const { return waits_ > 0; }
    // Sends raw bytes as they stand (nothing for none).
    void WriteData(std::span<const std::uint8_t> bytes);
    // Reads everything the socket holds, in pieces of at most kReadChunk bytes, and handles
    // the answers; does nothing when called again while it runs. Exceptions of the answer
    // handling leave it (the rest of that piece is dropped). After a header with a wrong
    // signature the rest of what the socket holds is dropped too: the stream starts again in
    // step with the next answer.
    void ReadFromSocket();
    // Takes one piece of the incoming stream: false when a wrong signature dropped its rest.
    bool OnReadData(std::span<const std::uint8_t> bytes);

    // The answer time of a wait ("TimerWaitingAnswer").
    int AnswerWaitMs() const { return answerWaitMs_; }
    void SetAnswerWaitMs(int ms) { answerWaitMs_ = ms; }

private:
    class EchoHandler : public PacketReassembly::IHandler {
    public:
        explicit EchoHandler(IPacketView& view) : view_(view) {}
        void HeaderComplete(const CommandHeader& header) override { view_.ShowSentHead(header); }
        void PacketComplete(const CommandHeader& header, std::span<const std::uint8_t> body) override;

    private:
        IPacketView& view_;
    };
    class AnswerHandler : public PacketReassembly::IHandler {
    public:
        AnswerHandler(IPacketView& view, PacketState& state) : view_(view), state_(state) {}
        void HeaderComplete(const CommandHeader& header) override { view_.ShowAnswerHead(header); }
        void PacketComplete(const CommandHeader& header, std::span<const std::uint8_t> body) override;

    private:
        IPacketView& view_;
        PacketState& state_;
    };

    IClientSocket& socket_;
    IPacketView& view_;
    PacketState state_;
    EchoHandler echo_;
    AnswerHandler answer_;
    int answerWaitMs_ = kAnswerWaitMs;
    bool reading_ = false;
    int waits_ = 0;
};

} // namespace client

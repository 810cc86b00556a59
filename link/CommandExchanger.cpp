#include "link/CommandExchanger.h"

#include "link/Interface.h"
#include "link/ResultCodes.h"
#include "platform/EventLog.h"

#include <algorithm>
#include <chrono>
#include <exception>
#include <stdexcept>

namespace {

bool IsBrokenConnection(int result)
{
    return result == WSAECONNABORTED || result == WSAECONNRESET;
}

// The reply answers the request: the instrument echoes its command and number.
bool Answers(const CommandHeader& reply, const CommandHeader& request)
{
    return reply.Command == request.Command && reply.Id == request.Id;
}

} // namespace

CommandExchanger::CommandExchanger(std::unique_ptr<Interface> transport)
    : transport(std::move(transport))
{
}

CommandExchanger::~CommandExchanger() = default;

std::string CommandExchanger::GetAddress() const
{
    return transport->GetAddress();
}

void CommandExchanger::SetWaitStop(const std::function<bool()>* stop)
{
    transport->SetWaitStop(stop);
}

void CommandExchanger::WakeWaits()
{
    transport->WakeWaits();
}

int CommandExchanger::GetPort() const
{
    return transport->GetPort();
}

void CommandExchanger::SetAnswerBound(std::optional<AnswerBound> bound)
{
    answerBound = bound;
    lastHeard = Clock::now();
    waitDeadline.reset();
    transport->SetWaitDeadline(std::nullopt);
}

void CommandExchanger::ArmWait()
{
    if (!answerBound)
        return;
    waitDeadline = std::min(lastHeard + answerBound->each, answerBound->limit);
    transport->SetWaitDeadline(waitDeadline);
}

void CommandExchanger::Heard()
{
    lastHeard = Clock::now();
    ArmWait();
}

int CommandExchanger::CloseTransport()
{
    return transport->Close();
}

int CommandExchanger::Exchange(DevCommand* packet)
{
    DevCommand* const packets[] = {packet};
    return Exchange(packets);
}

int CommandExchanger::Exchange(std::span<DevCommand* const> packets)
{
    return Exchange(packets, nullptr);
}

int CommandExchanger::Exchange(std::span<DevCommand* const> packets, DevCommand* stream,
                               const std::function<void()>& meanwhile)
{
    if (const int result = AbandonResumableExchange())
        return result;
    // A broken attempt may leave a reply's header and body bytes in the packets: the repeat
    // sends the requests as they were.
    KeepRequests(packets);
    int result = RESULT_OK;
    bool ranMeanwhile = false;
    for (int attempt = 0; attempt < 2; ++attempt) {
        pendingReplies = 0;
        if (attempt > 0) {
            if (!IsBrokenConnection(result))
                return result;
            // An instrument that cannot be reached again was lost with the broken connection:
            // that loss is what the caller reports.
            ArmWait();
            if (transport->Reconnect() != 0)
                return result;
            RestoreRequests(packets);
        }
        if (const int checked = CheckConnection())
            return checked;
        result = SendAll(packets, stream);
        if (result == RESULT_OK && meanwhile && !ranMeanwhile) {
            ranMeanwhile = true;
            RunMeanwhile(meanwhile);
        }
        if (result == RESULT_OK)
            result = ReceiveAll(packets);
        if (result == RESULT_OK)
            return RESULT_OK;
        if (KeepsLateReply(packets, stream, result)) {
            lateRequest = packets.front()->header;
            return result;
        }
        // Replies of this batch may still arrive; they must not be read as the next ones.
        transport->Close();
    }
    return result;
}

// The replies owed would be taken for the next ones: the connection goes with them.
void CommandExchanger::RunMeanwhile(const std::function<void()>& meanwhile)
{
    try {
        meanwhile();
    } catch (...) {
        transport->Close();
        throw;
    }
}

// The copies go into the entries and the memory kept from earlier batches: a batch like the last
// ones allocates nothing. The list never shrinks, so that a smaller batch frees no entry.
void CommandExchanger::KeepRequests(std::span<DevCommand* const> packets)
{
    if (kept.size() < packets.size())
        kept.resize(packets.size());
    for (std::size_t i = 0; i < packets.size(); ++i) {
        const DevCommand& packet = *packets[i];
        const int length = std::min<int>(packet.header.Length, packet.Capacity());
        kept[i].header = packet.header;
        kept[i].body.assign(packet.Body(), packet.Body() + length);
    }
}

void CommandExchanger::RestoreRequests(std::span<DevCommand* const> packets) const
{
    for (std::size_t i = 0; i < packets.size(); ++i) {
        packets[i]->header = kept[i].header;
        std::copy(kept[i].body.begin(), kept[i].body.end(), packets[i]->Body());
    }
}

// An open resumable exchange, or a late reply still owed, is given up with its connection: its
// unread reply would otherwise be taken for the next one.
int CommandExchanger::AbandonResumableExchange()
{
    DropLateReply();
    if (!asyncOpen)
        return RESULT_OK;
    asyncOpen = false;
    headerKept = false;
    ArmWait();
    return transport->Reconnect();
}

bool CommandExchanger::KeepsLateReply(std::span<DevCommand* const> packets, DevCommand* stream,
                                      int result) const
{
    return keepLate && packets.size() == 1 && !stream &&
           (result == ERR_RECEIVE_TIMEOUT || result == WSAEINTR);
}

void CommandExchanger::DropLateReply()
{
    if (!lateRequest)
        return;
    lateRequest.reset();
    transport->Close();
}

int CommandExchanger::TakeLateReply(DevCommand* packet)
{
    if (!lateRequest)
        return WSAENOTCONN;
    if (!transport->IsConnected()) {
        lateRequest.reset();
        return WSAENOTCONN;
    }
    ArmWait();
    packet->header = *lateRequest;
    pendingReplies = 1;
    const int result = ReceiveReply(packet);
    if (result == RESULT_OK) {
        lateRequest.reset();
        Heard();
        return RESULT_OK;
    }
    // Given up for the stop, it is still awaited; one that did not come in its time is not.
    if (result == WSAEINTR)
        return result;
    lateRequest.reset();
    return FailReply(result);
}

int CommandExchanger::SendAll(std::span<DevCommand* const> packets, DevCommand* stream)
{
    for (DevCommand* packet : packets) {
        packet->Seal();
        packet->header.Id = ++sequence;
    }
    if (const int result = SendRequests(packets, stream))
        return result;
    if (stream)
        streamRequest = stream->header;
    return RESULT_OK;
}

int CommandExchanger::ReceiveAll(std::span<DevCommand* const> packets)
{
    for (std::size_t i = 0; pendingReplies > 0 && i < packets.size(); ++i) {
        if (const int result = ReceiveReply(packets[i]))
            return result;
        Heard();
    }
    return RESULT_OK;
}

int CommandExchanger::SendCommand(DevCommand* packet)
{
    DevCommand* const packets[] = {packet};
    return SendRequests(packets);
}

// The requests' headers and bodies go out in one call of the transport, so that a batch costs
// the socket no more than a single request.
int CommandExchanger::SendRequests(std::span<DevCommand* const> packets, DevCommand* stream)
{
    headers.clear();
    headers.reserve(packets.size() + 1); // the parts point into it
    parts.clear();
    const auto add = [&](const DevCommand* packet) {
        if (!packet->HoldsBody(packet->header.Length))
            throw std::length_error("CommandExchanger::SendCommand: Length exceeds the packet's buffer");
        parts.emplace_back(headers.emplace_back(EncodeHeader(packet->header)));
        parts.emplace_back(packet->Body(), packet->header.Length);
    };
    for (const DevCommand* packet : packets)
        add(packet);
    if (stream)
        add(stream);
    pendingReplies += static_cast<int>(packets.size());
    ArmWait();
    return transport->SendParts(parts);
}

// Reads a reply header into the packet in place of the request's, checking that it is a sound
// header of the reply to that request and that its body fits the packet's buffer.
int CommandExchanger::ReceiveReplyHeader(DevCommand* packet, const CommandHeader& request)
{
    HeaderBytes bytes{};
    int len = HEADER_SIZE;
    if (const int result = transport->Receive(bytes.data(), len))
        return result;
    if (const int result = packet->AcceptReplyHeader(bytes))
        return result;
    return Answers(packet->header, request) ? RESULT_OK : ERR_REPLY_MISMATCH;
}

// Reads the last `missing` body bytes of the packet's reply, updating `missing`. Gives up with
// ERR_RECEIVE_TIMEOUT once `limitMs` has passed since `start` (a limit of 0 makes one short
// attempt).
int CommandExchanger::ReceiveBody(DevCommand* packet, int& missing, int limitMs, Clock::time_point start)
{
    const int length = packet->header.Length;
    while (missing > 0) {
        int len = missing;
        const int result = transport->ReceiveQuick(packet->Body() + (length - missing), len);
        if (result == RESULT_OK) {
            if (len != 0)
                return ERR_BYTES_MISSING;
            missing = 0;
        } else if (result == ERR_RECEIVE_TIMEOUT) {
            missing = len;
            const auto now = Clock::now();
            if (now - start >= std::chrono::milliseconds(limitMs) ||
                (waitDeadline && now >= *waitDeadline))
                return ERR_RECEIVE_TIMEOUT;
        } else {
            return result;
        }
    }
    return RESULT_OK;
}

// The body's limit counts from the start of the reply, its header included.
int CommandExchanger::ReceiveReply(DevCommand* packet)
{
    const auto start = Clock::now();
    if (const int result = ReceiveReplyHeader(packet, CommandHeader(packet->header)))
        return result;
    int missing = packet->header.Length;
    if (const int result = ReceiveBody(packet, missing, replyLimit, start))
        return result;
    --pendingReplies;
    return RESULT_OK;
}

int CommandExchanger::ExchangeAsync(DevCommand* packet)
{
    if (!asyncOpen) {
        DropLateReply();
        if (const int checked = CheckConnection())
            return checked;
        asyncOpen = true;
        packet->Seal();
        packet->header.Id = ++sequence;
        asyncRequest = packet->header;
        if (SendCommand(packet) != RESULT_OK)
            return ERR_ASYNC_SEND;
    }
    int result;
    try {
        result = ResumeReply(packet);
    } catch (const std::exception&) {
        platform::LogCurrentException("Ответ прибора на асинхронную команду не прочитан");
        result = ERR_ASYNC_EXCEPTION;
    }
    if (result == ERR_REPLY_INCOMPLETE)
        return result;
    asyncOpen = false;
    headerKept = false;
    return result == RESULT_OK ? RESULT_OK : FailReply(result);
}

int CommandExchanger::ResumeReply(DevCommand* packet)
{
    if (const int lost = CheckReplyConnection())
        return lost;
    if (!headerKept) {
        if (const int result = ReceiveReplyHeader(packet, asyncRequest))
            return result;
        keptHeader = packet->header;
        headerKept = true;
        bodyMissing = packet->header.Length;
    } else {
        packet->header = keptHeader;
    }
    const int result = ReceiveBody(packet, bodyMissing, 0, Clock::now());
    if (result == ERR_RECEIVE_TIMEOUT)
        return ERR_REPLY_INCOMPLETE;
    if (result == RESULT_OK)
        --pendingReplies;
    return result;
}

int CommandExchanger::StartStream(DevCommand* packet)
{
    if (const int result = SendStreamRequest(packet))
        return result;
    return ReadStreamHeader(packet);
}

int CommandExchanger::SendStreamRequest(DevCommand* packet)
{
    if (const int result = AbandonResumableExchange())
        return result;
    if (const int result = CheckConnection())
        return result;
    if (const int result = SendCommand(packet))
        return result;
    streamRequest = packet->header;
    return RESULT_OK;
}

int CommandExchanger::ReadStreamHeader(DevCommand* packet)
{
    HeaderBytes bytes{};
    int len = HEADER_SIZE;
    if (const int result = transport->Receive(bytes.data(), len))
        return FailReply(result);
    // The body goes into the reader's buffer, which ReadStreamRest checks.
    packet->header = DecodeHeader(bytes);
    streamRemainder = packet->header.Length;
    if (packet->header.Signature != PACKET_SIGNATURE)
        return FailReply(ERR_BAD_SIGNATURE);
    if (!Answers(packet->header, streamRequest))
        return FailReply(ERR_REPLY_MISMATCH);
    return RESULT_OK;
}

int CommandExchanger::ReadStream(DevCommand* packet, int limitMs)
{
    if (!packet->HoldsBody(packet->header.Length))
        return ERR_REPLY_TOO_LONG;
    if (const int lost = CheckReplyConnection())
        return lost;
    return ReceiveBody(packet, streamRemainder, limitMs, Clock::now());
}

int CommandExchanger::ReadStreamRest(DevCommand* packet)
{
    const int result = ReadStream(packet, replyLimit);
    return result == RESULT_OK ? RESULT_OK : FailReply(result);
}

int CommandExchanger::PollStreamRest(DevCommand* packet)
{
    const int result = ReadStream(packet, 0);
    if (result == ERR_RECEIVE_TIMEOUT)
        return ERR_REPLY_INCOMPLETE;
    return result == RESULT_OK ? RESULT_OK : FailReply(result);
}

// The rest of a reply can only come over the connection its request went out on: once that is
// gone, a read must not connect again (the new connection carries no reply) but fail.
int CommandExchanger::CheckReplyConnection()
{
    return transport->IsConnected() ? RESULT_OK : WSAENOTCONN;
}

// The check's own exchanges go out on the connection being checked; the caller's requests kept
// for a repeat are kept apart from theirs meanwhile.
int CommandExchanger::CheckConnection()
{
    if (!connectionCheck || checking || checkDeferred)
        return RESULT_OK;
    if (!transport->IsOpen()) {
        ArmWait();
        if (const int result = transport->Reconnect())
            return result;
    }
    const unsigned connection = transport->ConnectionNumber();
    if (connection == checkedConnection)
        return RESULT_OK;
    std::vector<Request> callers = std::move(kept);
    kept.clear();
    const int pending = pendingReplies;
    checking = true;
    int result = RESULT_OK;
    std::exception_ptr failure;
    try {
        result = connectionCheck();
    } catch (...) {
        failure = std::current_exception();
    }
    checking = false;
    kept = std::move(callers);
    pendingReplies = pending;
    if (failure) {
        transport->Close();
        std::rethrow_exception(failure);
    }
    if (result != RESULT_OK) {
        transport->Close();
        return result;
    }
    checkedConnection = connection;
    return RESULT_OK;
}

// A reply that could not be read leaves the connection out of step: drop it.
int CommandExchanger::FailReply(int result)
{
    transport->Close();
    return result;
}

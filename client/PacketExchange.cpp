#include "client/PacketExchange.h"

#include "client/PacketDisplay.h"

#include <algorithm>
#include <chrono>
#include <cstring>
#include <iterator>
#include <utility>
#include <vector>

namespace client {

std::array<std::uint8_t, 2> ParameterBytes(std::uint16_t id)
{
    return {static_cast<std::uint8_t>(id), static_cast<std::uint8_t>(id >> 8)};
}

void AppendLe(std::vector<std::uint8_t>& bytes, std::uint64_t value, int width)
{
    for (int i = 0; i < width; ++i)
        bytes.push_back(static_cast<std::uint8_t>(value >> (8 * i)));
}

namespace {

// The parameter of an XR_GET or XR_SET packet: its body's first word.
std::optional<std::uint16_t> ParameterOf(std::uint16_t command, std::span<const std::uint8_t> body)
{
    if ((command != XR_GET && command != XR_SET) || body.size() < 2)
        return std::nullopt;
    return static_cast<std::uint16_t>(body[0] | body[1] << 8);
}

// A command, and the parameter after it, as the log names them.
std::string RequestText(std::uint16_t command, std::optional<std::uint16_t> parameter)
{
    const auto commands = CommandItems();
    std::string text(commands[std::min<std::size_t>(command, commands.size() - 1)]);
    if (parameter)
        text.append(" ").append(std::to_string(*parameter));
    return text;
}

} // namespace

PacketExchange::PacketExchange(IClientSocket& socket, IPacketView& view)
    : socket_(socket), view_(view), echo_(*this), answer_(*this)
{
}

void PacketExchange::ConnectionOpened()
{
    state_.Answer.Reset();
    state_.Echo.Reset();
    state_.RequestHead.Id = 0;
    state_.LastAnswerId = 0;
    stallSeen_ = false;
    // The Ids count again: the requests of the last connection are answered by nobody, and
    // those not sent yet go nowhere.
    made_.clear();
    sentBytes_ = madeBytes_;
    unanswered_.clear();
    std::erase_if(requests_, [](const Request& request) { return !request.waited; });
    for (Request& request : requests_)
        if (!request.sent)
            request.end = WaitEnd::Lost;
}

void PacketExchange::ConnectionLost()
{
    state_.Answer.FreeBody();
    state_.Echo.FreeBody();
}

std::uint32_t PacketExchange::SendCommand(std::uint16_t command, std::uint16_t valueCount,
                                          std::uint8_t bytesPerValue, std::uint8_t fractionBytes,
                                          std::span<const std::uint8_t> identifier,
                                          std::span<const std::uint8_t> data)
{
    constexpr std::size_t kMaxBody = 0xFFFE;
    identifier = identifier.first(std::min(identifier.size(), kMaxBody));
    std::size_t length = std::min(identifier.size() + data.size(), kMaxBody);
    length += length % 2;
    // The data part as sent: the caller's bytes, then zeros up to the body's end.
    std::vector<std::uint8_t> rest(length - identifier.size(), 0);
    std::copy_n(data.begin(), std::min(data.size(), rest.size()), rest.begin());

    CommandHeader& head = state_.RequestHead;
    head.Command = command;
    head.Length = static_cast<std::uint16_t>(length);
    head.FlagA = static_cast<std::uint8_t>(std::min<std::uint16_t>(valueCount, 255));
    head.FlagB = static_cast<std::uint8_t>(std::min<int>(bytesPerValue, 15) << 4 | std::min<int>(fractionBytes, 15));
    ++head.Id;
    const std::uint32_t id = head.Id;
    const HeaderBytes bytes = EncodeHeader(head);
    WriteData(bytes);
    WriteData(identifier);
    WriteData(rest);
    return id;
}

bool PacketExchange::SendCommandAndWait(std::uint16_t command, std::uint16_t valueCount,
                                        std::uint8_t bytesPerValue, std::uint8_t fractionBytes,
                                        std::span<const std::uint8_t> identifier,
                                        std::span<const std::uint8_t> data)
{
    return WaitForAnswer(SendCommand(command, valueCount, bytesPerValue, fractionBytes, identifier, data));
}

bool PacketExchange::WaitForAnswer(std::uint32_t id)
{
    return WaitAnswerTo(id, answerWaitMs_) == WaitEnd::Done;
}

template <class Match>
PacketExchange::Requests::iterator PacketExchange::LastRequest(Match matches)
{
    for (auto request = requests_.end(); request != requests_.begin();)
        if (matches(*--request))
            return request;
    return requests_.end();
}

WaitEnd PacketExchange::WaitAnswerTo(std::uint32_t id, int ms)
{
    return WaitFor(LastRequest([&](const Request& request) { return request.id == id; }), ms);
}

WaitEnd PacketExchange::WaitParameterAnswerTo(std::uint16_t parameter, int ms)
{
    return WaitFor(LastRequest([&](const Request& request) { return request.parameter == parameter; }), ms);
}

WaitEnd PacketExchange::WaitFor(Requests::iterator request, int ms)
{
    // A request never made (or long forgotten) has no answer to wait for.
    if (request == requests_.end())
        return WaitEnd::TimedOut;
    request->waited = true;
    // It goes out once the requests before it have ended. Within another wait, whose request
    // may be the one before it, it waits at most its own time.
    const int outMs = Waiting() ? ms : kNoAnswerLimit;
    if (const WaitEnd out = WaitUntil([&] { return request->sent || request->end; }, outMs);
        out != WaitEnd::Done || !request->sent) {
        const Request ended = *request;
        requests_.erase(request);
        view_.Unanswered(ended.command, ended.parameter);
        return out == WaitEnd::Done ? *ended.end : out;
    }
    request->due = ms == kNoAnswerLimit ? Clock::time_point::max()
                                        : std::max(request->due, Clock::now() + std::chrono::milliseconds(ms));
    // Its answer may pause for the answer time, within the wait's own time.
    const int answerMs = std::min(answerWaitMs_ == kNoAnswerLimit ? wholeAnswerMs_ : answerWaitMs_, wholeAnswerMs_);
    request->pause = std::chrono::milliseconds(ms == kNoAnswerLimit ? answerMs : std::min(ms, answerMs));
    const auto answered = [&] { return request->end.has_value(); };
    WaitEnd end = WaitUntil(answered, ms);
    // Answers come in order: while they keep coming in, the one waited for may follow.
    const auto longest = Clock::now() + std::chrono::milliseconds(wholeAnswerMs_);
    while (end == WaitEnd::TimedOut && AnswerFlowing() && Clock::now() < longest)
        end = WaitUntil(answered, answerGapMs_);
    // Its answer received in part may have stalled just as the wait's time ran out: it ends cut,
    // not unanswered.
    if (end == WaitEnd::TimedOut) {
        ReadFromSocket();
        if (answered())
            end = WaitEnd::Done;
    }
    const Request ended = *request;
    requests_.erase(request);
    if (!ended.end)
        NoteUnanswered(ended);
    if (end != WaitEnd::Done || *ended.end != WaitEnd::Done)
        view_.Unanswered(ended.command, ended.parameter);
    return end == WaitEnd::Done ? *ended.end : end;
}

void PacketExchange::NoteUnanswered(const Request& request)
{
    unanswered_.emplace_back(request.id, request.command);
    if (unanswered_.size() > kUnansweredKept)
        unanswered_.pop_front();
}

bool PacketExchange::BeginsLateAnswer(std::span<const std::uint8_t> bytes) const
{
    if (bytes.size() < HEADER_SIZE)
        return false;
    const CommandHeader head = DecodeHeader(bytes.first<HEADER_SIZE>());
    const std::pair<std::uint32_t, std::uint16_t> late{head.Id, head.Command};
    return head.Signature == PACKET_SIGNATURE && std::find(unanswered_.begin(), unanswered_.end(), late) != unanswered_.end();
}

void PacketExchange::DropExpired()
{
    const auto now = Clock::now();
    std::erase_if(requests_, [&](const Request& request) {
        const bool expired = request.sent && !request.waited && request.due < now;
        if (expired)
            NoteUnanswered(request);
        return expired;
    });
}

PacketExchange::Requests::iterator PacketExchange::Flight()
{
    const auto now = Clock::now();
    const auto flying = [&](const Request& request) {
        return request.sent && !request.end && (request.waited || request.due >= now);
    };
    return std::find_if(requests_.begin(), requests_.end(), flying);
}

// Without a connection nothing is in flight: what is written goes nowhere.
void PacketExchange::SendMade()
{
    const auto held = [&] { return made_.front().begins && socket_.IsConnected() && Flight() != requests_.end(); };
    while (!made_.empty() && !held()) {
        const Write write = std::move(made_.front());
        made_.pop_front();
        view_.Log("Запись " + std::to_string(write.bytes.size()) + " байт данных");
        socket_.Send(write.bytes);
        sentBytes_ += write.bytes.size();
        const auto due = Clock::now() + std::chrono::milliseconds(answerWaitMs_);
        for (Request& request : requests_)
            if (!request.sent && request.madeUpTo <= sentBytes_) {
                request.sent = true;
                request.due = due;
            }
        view_.AfterWrite();
    }
}

void PacketExchange::HoldAnswerTimes(Clock::duration flowing)
{
    for (Request& request : requests_)
        if (request.sent && !request.waited)
            request.due += flowing;
}

void PacketExchange::NoteStall()
{
    if (state_.Answer.InPart() && Clock::now() - lastByte_ >= QuietLimit() && socket_.BytesAvailable() == 0)
        stallSeen_ = true;
}

std::chrono::milliseconds PacketExchange::QuietLimit()
{
    const std::chrono::milliseconds gap(answerGapMs_);
    const auto flight = Flight();
    if (flight == requests_.end() || !flight->waited || !state_.Answer.InPart() || !PartAnswers(*flight))
        return gap;
    return std::max(gap, flight->pause);
}

bool PacketExchange::AnswerFlowing()
{
    return !stallSeen_ && Clock::now() - lastByte_ < QuietLimit();
}

bool PacketExchange::AnswersTo(std::span<const std::uint8_t> head, const Request& request)
{
    CommandHeader expected;
    expected.Signature = PACKET_SIGNATURE;
    expected.Command = request.command;
    expected.Id = request.id;
    const HeaderBytes bytes = EncodeHeader(expected);
    // The signature and the command lead the header, the Id ends it.
    constexpr std::size_t kCommandEnd = 4;
    constexpr std::size_t kIdBegin = HEADER_SIZE - 4;
    for (std::size_t i = 0; i < std::min<std::size_t>(head.size(), HEADER_SIZE); ++i)
        if ((i < kCommandEnd || i >= kIdBegin) && head[i] != bytes[i])
            return false;
    return true;
}

bool PacketExchange::PartAnswers(const Request& request, std::span<const std::uint8_t> more) const
{
    const std::span<const std::uint8_t> held = state_.Answer.PartialHeadBytes();
    std::vector<std::uint8_t> head(held.begin(), held.end());
    head.insert(head.end(), more.begin(), more.begin() + static_cast<std::ptrdiff_t>(std::min<std::size_t>(more.size(), HEADER_SIZE - head.size())));
    return AnswersTo(head, request);
}

std::optional<std::size_t> PacketExchange::FlightAnswerIn(std::span<const std::uint8_t> piece)
{
    const auto flight = Flight();
    if (state_.Answer.Seeking() || flight == requests_.end() || PartAnswers(*flight, piece))
        return std::nullopt;
    // The bytes that would complete the answer, as far as its header tells; a header with a
    // wrong signature tells nothing.
    const std::span<const std::uint8_t> held = state_.Answer.PartialHeadBytes();
    std::size_t missing = piece.size();
    if (const std::optional<CommandHeader> head = state_.Answer.PartialHead()) {
        missing = head->Length - state_.Answer.PartialBody().size();
    } else if (held.size() + piece.size() >= HEADER_SIZE) {
        HeaderBytes bytes{};
        std::copy(held.begin(), held.end(), bytes.begin());
        std::copy_n(piece.begin(), HEADER_SIZE - held.size(), bytes.begin() + static_cast<std::ptrdiff_t>(held.size()));
        const CommandHeader head = DecodeHeader(bytes);
        if (head.Signature == PACKET_SIGNATURE)
            missing = HEADER_SIZE - held.size() + head.Length;
    }
    // A header that begins the piece where no answer is received in part is the answer itself.
    for (std::size_t at = held.empty() ? 1 : 0; at < missing && at + HEADER_SIZE <= piece.size(); ++at)
        if (AnswersTo(piece.subspan(at, HEADER_SIZE), *flight))
            return at;
    return std::nullopt;
}

void PacketExchange::DropPartial(bool mayBeFlights)
{
    stallSeen_ = false;
    const auto request = Flight();
    const bool flights = mayBeFlights && request != requests_.end() && PartAnswers(*request);
    const std::uint32_t dropped = state_.Answer.DropPartial();
    view_.Log("Ответ прибора не пришёл целиком: " + std::to_string(dropped) + " байт отброшено");
    if (!flights)
        return;
    // A wait tells of it itself.
    request->end = WaitEnd::Short;
    if (request->waited)
        return;
    const Request cut = *request;
    requests_.erase(request);
    view_.AnswerCut(cut.command, cut.parameter);
}

WaitEnd PacketExchange::WaitUntil(const std::function<bool()>& done, int ms)
{
    using Clock = std::chrono::steady_clock;
    const auto deadline = ms == kNoAnswerLimit ? Clock::time_point::max() : Clock::now() + std::chrono::milliseconds(ms);
    ++waits_;
    struct Done {
        int& count;
        ~Done() { --count; }
    } leave{waits_};
    while (true) {
        if (socket_.Terminating() || !socket_.IsConnected())
            return WaitEnd::Lost;
        ReadFromSocket();
        if (done())
            return WaitEnd::Done;
        const auto left = std::chrono::duration_cast<std::chrono::milliseconds>(deadline - Clock::now());
        if (left.count() <= 0)
            return WaitEnd::TimedOut;
        socket_.Pump(static_cast<int>(std::min<long long>(left.count(), 20)));
    }
}

// The bytes are shown, and the requests they complete kept, as made.
void PacketExchange::WriteData(std::span<const std::uint8_t> bytes)
{
    if (bytes.empty())
        return;
    const bool begins = !state_.Echo.InPart();
    madeBytes_ += bytes.size();
    made_.push_back({{bytes.begin(), bytes.end()}, begins});
    state_.Echo.Feed(bytes, echo_);
    SendMade();
}

void PacketExchange::ReadFromSocket()
{
    if (reading_)
        return;
    reading_ = true;
    struct Done {
        bool& flag;
        ~Done() { flag = false; }
    } done{reading_};
    std::array<std::uint8_t, kReadChunk> buffer;
    std::size_t available = 0;
    bool inStep = true;
    while ((available = socket_.BytesAvailable()) > 0) {
        if (available > buffer.size())
            view_.Log("'");
        const std::size_t count = socket_.Receive(buffer);
        view_.Log("Чтение " + std::to_string(count) + " байт данных");
        if (count == 0)
            return;
        if (!inStep)
            continue;
        const auto now = Clock::now();
        const auto piece = std::span(buffer).first(count);
        // Bytes after a stall or beyond the whole-answer time are not the rest of the answer.
        if (state_.Answer.InPart() && (stallSeen_ || now - partialBegan_ > std::chrono::milliseconds(wholeAnswerMs_)))
            DropPartial();
        if (now - lastByte_ < std::chrono::milliseconds(answerGapMs_))
            HoldAnswerTimes(now - lastByte_);
        lastByte_ = now;
        const bool partBefore = state_.Answer.InPart();
        const std::uint64_t takenBefore = answersTaken_;
        inStep = OnReadData(piece);
        if (state_.Answer.InPart() && (!partBefore || answersTaken_ != takenBefore))
            partialBegan_ = now;
        if (!inStep)
            view_.Log("Неправильная сигнатура: принятые байты отброшены");
    }
    NoteStall();
    if (stallSeen_)
        DropPartial();
    SendMade();
}

// A header or a packet at a time: a late answer ends where the answer of the request in flight
// begins.
bool PacketExchange::OnReadData(std::span<const std::uint8_t> bytes)
{
    bool inStep = true;
    // An answer received in part goes on with its own bytes, but a read that begins with the
    // header of a late answer is not its rest.
    if (state_.Answer.InPart() && BeginsLateAnswer(bytes))
        DropPartial();
    while (inStep && !bytes.empty()) {
        if (const std::optional<std::size_t> at = FlightAnswerIn(bytes)) {
            state_.Answer.Feed(bytes.first(*at), answer_);
            DropPartial(false);
            bytes = bytes.subspan(*at);
        }
        const std::size_t step = std::min(bytes.size(), state_.Answer.Needed());
        inStep = state_.Answer.Feed(bytes.first(step), answer_);
        bytes = bytes.subspan(step);
    }
    SendMade();
    return inStep;
}

// Every request made is kept for its answer.
void PacketExchange::EchoHandler::PacketComplete(const CommandHeader& header,
                                                 std::span<const std::uint8_t> body)
{
    if (!body.empty())
        exchange_.view_.ShowSentBody(header, body);
    exchange_.DropExpired();
    const Request request{header.Id, header.Command, ParameterOf(header.Command, body), exchange_.madeBytes_, false, {}, false, std::nullopt, {}};
    exchange_.requests_.push_back(request);
}

void PacketExchange::AnswerHandler::PacketComplete(const CommandHeader& header,
                                                   std::span<const std::uint8_t> body)
{
    ++exchange_.answersTaken_;
    if (!body.empty())
        exchange_.view_.ShowAnswerBody(header, body);
    // A packet with a wrong signature is shown, but it is nobody's answer.
    if (header.Signature == PACKET_SIGNATURE)
        exchange_.TakeAnswer(header, body);
}

bool PacketExchange::AnswerHandler::Plausible(const CommandHeader& header)
{
    const auto kept = [&](const Request& request) { return request.sent && request.id == header.Id && !request.end; };
    return header.Command <= XR_RUN && std::any_of(exchange_.requests_.begin(), exchange_.requests_.end(), kept);
}

void PacketExchange::AnswerHandler::Skipped(std::size_t count)
{
    exchange_.view_.Log(std::to_string(count) + " байт пропущено до начала следующего ответа");
}

PacketExchange::Requests::iterator PacketExchange::Answered(const CommandHeader& header,
                                                            std::optional<std::uint16_t> parameter)
{
    return std::find_if(requests_.begin(), requests_.end(), [&](const Request& r) {
        return r.sent && r.id == header.Id && !r.end && r.command == header.Command &&
               (!parameter || !r.parameter || r.parameter == parameter);
    });
}

void PacketExchange::TakeAnswer(const CommandHeader& header, std::span<const std::uint8_t> body)
{
    DropExpired();
    const std::optional<std::uint16_t> parameter = ParameterOf(header.Command, body);
    const auto open = [&](const Request& request) { return request.sent && request.id == header.Id && !request.end; };
    auto request = Answered(header, parameter);
    const std::string answer = "ответ на запрос " + std::to_string(header.Id);
    if (request == requests_.end()) {
        // An answer with the Id of a parameter request but another command (whichever) or
        // parameter is that request's wrong answer; anything else comes after its wait.
        request = std::find_if(requests_.begin(), requests_.end(), [&](const Request& r) { return open(r) && r.parameter; });
        if (request == requests_.end()) {
            view_.Log(answer + " пришёл после ожидания: отброшен");
            return;
        }
        view_.Log(answer + ": " + RequestText(header.Command, parameter) + " вместо " +
                  RequestText(request->command, request->parameter) + ": отброшен");
        request->end = WaitEnd::Other;
        return;
    }
    state_.LastAnswerId = header.Id;
    state_.LastAnswerStatus = header.Status;
    state_.LastAnswerBody.assign(body.begin(), body.end());
    if (header.Command == XR_GET && parameter == P_BOOTROM) {
        const std::size_t count = std::min(body.size() - 2, state_.BootRomReadBack.size());
        std::memcpy(state_.BootRomReadBack.data(), body.data() + 2, count);
        state_.BootRomReadBackCount = count;
    }
    request->end = WaitEnd::Done;
    // The answer is the request's before its handling can throw.
    if (!body.empty() && !view_.AnswerComplete(header, body))
        request->end = WaitEnd::Short;
}

} // namespace client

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

void SentIds::Add(std::uint32_t id)
{
    if (Contains(id))
        return;
    // The Id joins the run that begins just after it and the one that ends just before it.
    std::uint32_t last = id;
    if (const auto after = runs_.find(id + 1); id != UINT32_MAX && after != runs_.end()) {
        last = after->second;
        runs_.erase(after);
    }
    if (const auto next = runs_.upper_bound(id); next != runs_.begin() && std::prev(next)->second + 1 == id) {
        std::prev(next)->second = last;
        return;
    }
    runs_.emplace(id, last);
}

bool SentIds::Contains(std::uint32_t id) const
{
    const auto next = runs_.upper_bound(id);
    return next != runs_.begin() && id <= std::prev(next)->second;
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
    // The Ids count again: the requests of the last connection are answered by nobody.
    std::erase_if(requests_, [](const Request& request) { return !request.waited; });
    sentIds_.Clear();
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
    // A request never sent (or long forgotten) has no answer to wait for.
    if (request == requests_.end())
        return WaitEnd::TimedOut;
    request->waited = true;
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
    const Request ended = *request;
    requests_.erase(request);
    if (end != WaitEnd::Done || *ended.end != WaitEnd::Done)
        view_.Unanswered(ended.command, ended.parameter);
    return end == WaitEnd::Done ? *ended.end : end;
}

void PacketExchange::DropExpired()
{
    const auto now = Clock::now();
    std::erase_if(requests_, [&](const Request& request) { return !request.waited && request.due < now; });
}

void PacketExchange::HoldAnswerTimes(Clock::duration flowing)
{
    for (Request& request : requests_)
        if (!request.waited)
            request.due += flowing;
}

void PacketExchange::NoteStall()
{
    if (state_.Answer.InPart() && Clock::now() - lastByte_ >= QuietLimit() && socket_.BytesAvailable() == 0)
        stallSeen_ = true;
}

std::chrono::milliseconds PacketExchange::QuietLimit() const
{
    const std::chrono::milliseconds gap(answerGapMs_);
    if (settling_ || !state_.Answer.InPart())
        return gap;
    const auto now = Clock::now();
    const auto open = [&](const Request& request) { return !request.end && (request.waited || request.due >= now); };
    const auto first = std::find_if(requests_.begin(), requests_.end(), open);
    if (first == requests_.end() || !first->waited || std::any_of(std::next(first), requests_.end(), open))
        return gap;
    // An answer with a whole header may be a late one of a request no longer kept.
    const std::optional<CommandHeader> head = state_.Answer.PartialHead();
    if (head && head->Id != first->id)
        return gap;
    return std::max(gap, first->pause);
}

bool PacketExchange::AnswerFlowing() const
{
    return !stallSeen_ && Clock::now() - lastByte_ < QuietLimit();
}

// No byte of an answer comes before its request went out: an answer received in part when a
// request is to go out is an earlier request's, and the new answer must not join it.
void PacketExchange::SettlePartial()
{
    if (reading_ || !state_.Answer.InPart())
        return;
    struct Settling {
        bool& flag;
        bool was;
        ~Settling() { flag = was; }
    } settling{settling_, std::exchange(settling_, true)};
    WaitUntil([&] { return !state_.Answer.InPart(); }, wholeAnswerMs_ + answerGapMs_);
}

std::optional<CommandHeader> PacketExchange::AnswerHeadAt(std::span<const std::uint8_t> bytes) const
{
    if (bytes.size() < HEADER_SIZE)
        return std::nullopt;
    const CommandHeader head = DecodeHeader(bytes.first<HEADER_SIZE>());
    if (head.Signature != PACKET_SIGNATURE || head.Command > XR_RUN || !sentIds_.Contains(head.Id))
        return std::nullopt;
    return head;
}

void PacketExchange::DropPartial(const std::optional<CommandHeader>& next)
{
    stallSeen_ = false;
    const std::optional<CommandHeader> head = state_.Answer.PartialHead();
    const std::optional<std::uint16_t> parameter =
        head ? ParameterOf(head->Command, state_.Answer.PartialBody()) : std::nullopt;
    const std::uint32_t dropped = state_.Answer.DropPartial();
    view_.Log("Ответ прибора не пришёл целиком: " + std::to_string(dropped) + " байт отброшено");
    // Answers come in order: a part without a whole header is the oldest open request's, unless
    // the bytes after it begin that request's answer.
    DropExpired();
    auto request = std::find_if(requests_.begin(), requests_.end(), [](const Request& r) { return !r.end; });
    if (head)
        request = Answered(*head, parameter);
    else if (request != requests_.end() && next && next->Id == request->id)
        request = requests_.end();
    if (request == requests_.end())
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

void PacketExchange::WriteData(std::span<const std::uint8_t> bytes)
{
    if (bytes.empty())
        return;
    if (!state_.Echo.InPart())
        SettlePartial();
    state_.Echo.Feed(bytes, echo_);
    view_.Log("Запись " + std::to_string(bytes.size()) + " байт данных");
    socket_.Send(bytes);
    view_.AfterWrite();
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
        // Bytes after a stall, beyond the whole-answer time or beginning an answer of their own
        // are not the rest of the answer.
        if (state_.Answer.InPart()) {
            const std::optional<CommandHeader> next = AnswerHeadAt(piece);
            if (next || stallSeen_ || now - partialBegan_ > std::chrono::milliseconds(wholeAnswerMs_))
                DropPartial(next);
        }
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
}

bool PacketExchange::OnReadData(std::span<const std::uint8_t> bytes)
{
    return state_.Answer.Feed(bytes, answer_);
}

// Every request sent is kept for its answer.
void PacketExchange::EchoHandler::PacketComplete(const CommandHeader& header,
                                                 std::span<const std::uint8_t> body)
{
    if (!body.empty())
        exchange_.view_.ShowSentBody(header, body);
    exchange_.DropExpired();
    const auto due = Clock::now() + std::chrono::milliseconds(exchange_.answerWaitMs_);
    exchange_.requests_.push_back({header.Id, header.Command, ParameterOf(header.Command, body), due, false, std::nullopt, {}});
    exchange_.sentIds_.Add(header.Id);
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
    const auto kept = [&](const Request& request) { return request.id == header.Id && !request.end; };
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
        return r.id == header.Id && !r.end && r.command == header.Command &&
               (!parameter || !r.parameter || r.parameter == parameter);
    });
}

void PacketExchange::TakeAnswer(const CommandHeader& header, std::span<const std::uint8_t> body)
{
    DropExpired();
    const std::optional<std::uint16_t> parameter = ParameterOf(header.Command, body);
    const auto open = [&](const Request& request) { return request.id == header.Id && !request.end; };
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

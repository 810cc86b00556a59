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

std::vector<RequestKey> PacketExchange::ConnectionOpened(bool newConnection)
{
    if (newConnection) {
        unanswered_ = true;
        closing_ = false;
    }
    state_.Answer.Reset();
    state_.Echo.Reset();
    state_.RequestHead.Id = 0;
    state_.LastAnswerId = 0;
    // The Ids count again: a request of the last connection is answered by nobody. Those made
    // while the connection opened again carry the old stream's Ids: nothing goes out before the
    // new connection's reset, so they are dropped and named.
    for (auto request = Flight(); request != requests_.end(); request = Flight())
        End(request, WaitEnd::Lost);
    std::erase_if(requests_, [](const Request& request) { return request.end && !request.waited; });
    reopening_ = false;
    return DropUnsent();
}

void PacketExchange::ConnectionLost()
{
    const bool closed = std::exchange(closing_, false);
    const bool stopped = !closed && (failed_ || unanswered_);
    if (stopped)
        NameDroppedUnlooked();
    reopening_ = false;
    failed_ = false;
    unanswered_ = false;
    std::optional<RequestKey> inFlight;
    bool waited = false;
    if (const auto flight = Flight(); flight != requests_.end()) {
        inFlight = flight->key;
        waited = flight->waited;
        End(flight, WaitEnd::Lost);
    }
    state_.Answer.FreeBody();
    state_.Echo.FreeBody();
    if (stopped) {
        view_.Log("Прибор закрыл соединение, не ответив на запрос");
        return view_.Stopped(StreamFault::Closed, DropUnsent(true));
    }
    if (closed)
        return Tell(std::nullopt, WaitEnd::Lost, DropUnsent());
    view_.Lost(inFlight, waited, DropUnsent(true));
}

void PacketExchange::Close()
{
    closing_ = true;
    socket_.Close();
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
    return WaitFor(LastRequest([&](const Request& request) { return request.key.parameter == parameter; }), ms);
}

WaitEnd PacketExchange::WaitFor(Requests::iterator request, int ms)
{
    stoodBehind_.reset();
    // A request never made (or long forgotten) has no answer to wait for.
    if (request == requests_.end()) {
        waitEnd_ = WaitEnd::TimedOut;
        return WaitEnd::TimedOut;
    }
    request->waited = true;
    request->waitEnd =
        ms == kNoAnswerLimit ? Clock::time_point::max() : Now() + std::chrono::milliseconds(ms);
    if (request->sent)
        request->due = request->waitEnd;
    const int answerMs = std::min(AnswerTimeMs(), wholeAnswerMs_);
    request->pause = std::chrono::milliseconds(ms == kNoAnswerLimit ? answerMs : std::min(ms, answerMs));
    CheckStream();
    const auto over = [&] { return request->end || (!request->sent && Now() >= request->waitEnd); };
    const WaitEnd waited = WaitUntil(over, kNoAnswerLimit);
    const Request ended = *request;
    requests_.erase(request);
    WaitEnd end = ended.end.value_or(waited);
    if (!ended.sent && !ended.end) {
        TakeOut(ended);
        end = WaitEnd::NotSent;
        if (const auto flight = Flight(); flight != requests_.end())
            stoodBehind_ = flight->key;
    }
    if (end != WaitEnd::Done)
        view_.Unanswered(ended.key, end);
    waitEnd_ = end;
    return end;
}

bool PacketExchange::Idle() const
{
    const auto flying = [](const Request& r) { return r.sent && !r.end; };
    return !reopening_ && made_.empty() && !state_.Answer.InPart() && std::none_of(requests_.begin(), requests_.end(), flying);
}

PacketExchange::Requests::iterator PacketExchange::Flight()
{
    return std::find_if(requests_.begin(), requests_.end(), [](const Request& r) { return r.sent && !r.end; });
}

// Without a connection what is written goes nowhere, at once; while the connection opens again,
// it waits for the new connection.
void PacketExchange::SendMade()
{
    const bool flying = Flight() != requests_.end();
    const auto held = [&] {
        return reopening_ || (socket_.IsConnected() && made_.front().begins &&
                              (Flight() != requests_.end() || state_.Answer.InPart()));
    };
    while (!made_.empty() && !held()) {
        if (made_.front().begins && TakeOutExpired())
            continue;
        const Write write = std::move(made_.front());
        made_.pop_front();
        view_.Log("Запись " + std::to_string(write.bytes.size()) + " байт данных");
        socket_.Send(write.bytes);
        const auto due = answerWaitMs_ == kNoAnswerLimit
                             ? Clock::time_point::max()
                             : Now() + std::chrono::milliseconds(answerWaitMs_);
        for (Request& request : requests_)
            if (!request.sent && !request.end && request.madeUpTo <= write.upTo) {
                request.sent = true;
                request.due = request.waited ? request.waitEnd : due;
            }
        view_.AfterWrite();
    }
    if (!flying && Flight() != requests_.end())
        CheckStream();
}

bool PacketExchange::TakeOutExpired()
{
    const std::uint64_t upTo = made_.front().upTo;
    const auto next = std::find_if(requests_.begin(), requests_.end(), [&](const Request& r) {
        return !r.sent && !r.end && r.madeFrom < upTo && upTo <= r.madeUpTo;
    });
    if (next == requests_.end() || !next->waited || Now() < next->waitEnd)
        return false;
    next->end = WaitEnd::NotSent;
    TakeOut(*next);
    return true;
}

void PacketExchange::TakeOut(const Request& request)
{
    std::erase_if(made_, [&](const Write& write) { return write.upTo > request.madeFrom && write.upTo <= request.madeUpTo; });
}

std::optional<RequestKey> PacketExchange::End(Requests::iterator request, WaitEnd end)
{
    request->end = end;
    if (request->waited)
        return std::nullopt;
    const RequestKey key = request->key;
    // The last few ended are kept for a wait that begins after their end.
    std::size_t kept = 0;
    for (auto ended = requests_.end(); ended != requests_.begin();) {
        --ended;
        if (ended->end && !ended->waited && ++kept > kEndedKept)
            ended = requests_.erase(ended);
    }
    if (end != WaitEnd::Short && end != WaitEnd::TimedOut && end != WaitEnd::WrongSignature && end != WaitEnd::Other)
        return std::nullopt;
    return key;
}

std::vector<RequestKey> PacketExchange::DropUnsent(bool waitedToo)
{
    std::vector<RequestKey> dropped;
    for (auto request = requests_.begin(); request != requests_.end();) {
        const bool unsent = !request->sent && !request->end;
        if (!unsent) {
            ++request;
        } else if (request->waited) {
            request->end = WaitEnd::NotSent;
            if (waitedToo)
                dropped.push_back(request->key);
            ++request;
        } else {
            dropped.push_back(request->key);
            request = requests_.erase(request);
        }
    }
    made_.clear();
    return dropped;
}

void PacketExchange::Tell(std::optional<RequestKey> failed, WaitEnd end, const std::vector<RequestKey>& unsent)
{
    if (failed)
        view_.Failed(*failed, end, unsent);
    else if (!unsent.empty())
        view_.NotSent(unsent);
}

// Everything of the old stream is settled before anything is told: a box runs the events, the
// new connection's among them. The new connection's connect is bounded by the answer time.
void PacketExchange::EndStream(Requests::iterator failed, WaitEnd end, StreamFault fault)
{
    if (state_.Answer.InPart())
        view_.Log("Ответ прибора не пришёл целиком: " + std::to_string(state_.Answer.DropPartial()) + " байт отброшено");
    state_.Answer.Reset();
    const std::optional<RequestKey> told = failed == requests_.end() ? std::nullopt : End(failed, end);
    if (std::exchange(failed_, true)) {
        if (told)
            view_.Unanswered(*told, end);
        return Stop(fault);
    }
    failedAt_ = Now();
    const std::vector<RequestKey> unsent = DropUnsent();
    view_.Log("Соединение закрыто после ошибки ответа и открывается заново");
    reopening_ = true;
    socket_.Reopen(AnswerTimeMs());
    view_.Reopening();
    Tell(told, end, unsent);
}

void PacketExchange::ReopenFailed()
{
    reopening_ = false;
    Stop(StreamFault::NoConnect);
}

// A waited request dropped at an earlier end whose wait has not looked yet is still unnamed:
// named now, while the stream still fails, after what that end brought and before why the tool
// stopped, as its click names it when its wait looks first.
void PacketExchange::NameDroppedUnlooked()
{
    std::vector<RequestKey> dropped;
    for (const Request& request : requests_)
        if (!request.sent && request.waited && request.end == WaitEnd::NotSent)
            dropped.push_back(request.key);
    if (!dropped.empty())
        view_.NotSent(dropped);
}

// The waits for requests not sent end unnamed: the box names them.
void PacketExchange::Stop(StreamFault fault)
{
    NameDroppedUnlooked();
    const std::vector<RequestKey> unsent = DropUnsent(true);
    failed_ = false;
    view_.Log("Соединение закрыто: прибор не отвечает и на новом соединении");
    Close();
    view_.Stopped(fault, unsent);
}

void PacketExchange::CheckStream()
{
    // Bytes not read yet may go on with the answer; without a connection nothing comes.
    if (!socket_.IsConnected() || socket_.BytesAvailable() > 0)
        return;
    const auto now = Now();
    const auto flight = Flight();
    const auto gap = std::chrono::milliseconds(answerGapMs_);
    // The new connection after a failure has answered within its bound, whatever it sends, or
    // has failed.
    const auto bound = failed_ ? failedAt_ + std::chrono::milliseconds(NewConnectionMs()) : Clock::time_point::max();
    Clock::time_point next = Clock::time_point::max();
    if (state_.Answer.InPart()) {
        const auto longest = std::min(partialBegan_ + std::chrono::milliseconds(wholeAnswerMs_), bound);
        // A wait lets its answer pause within the answer time, as when a lost segment is sent
        // again or an instrument sends a large answer in bursts, up to the whole-answer time; a
        // longer pause makes the request one answered short.
        auto stall = lastByte_ + gap;
        if (flight != requests_.end() && flight->waited)
            stall = lastByte_ + std::max<Clock::duration>(gap, flight->pause);
        if (flight == requests_.end() && now >= lastByte_ + gap) {
            view_.Log("Ответ прибора не пришёл целиком: " + std::to_string(state_.Answer.DropPartial()) + " байт отброшено");
            return SendMade();
        }
        if (now >= std::min(stall, longest))
            return EndStream(flight, WaitEnd::Short, StreamFault::Cut);
        next = std::min(stall, longest);
    } else if (flight != requests_.end()) {
        next = std::min(flight->due, bound);
        if (now >= next)
            return EndStream(flight, WaitEnd::TimedOut, StreamFault::Silent);
    }
    if (next != Clock::time_point::max())
        socket_.ReadAfter(static_cast<int>(std::chrono::ceil<std::chrono::milliseconds>(next - now).count()));
}

WaitEnd PacketExchange::WaitUntil(const std::function<bool()>& done, int ms)
{
    const auto deadline =
        ms == kNoAnswerLimit ? Clock::time_point::max() : Now() + std::chrono::milliseconds(ms);
    ++waits_;
    struct Done {
        int& count;
        ~Done() { --count; }
    } leave{waits_};
    while (true) {
        if (socket_.Terminating() || !(socket_.IsConnected() || reopening_))
            return WaitEnd::Lost;
        ReadFromSocket();
        if (done())
            return WaitEnd::Done;
        const auto left = std::chrono::duration_cast<std::chrono::milliseconds>(deadline - Now());
        if (left.count() <= 0)
            return WaitEnd::TimedOut;
        socket_.Pump(static_cast<int>(std::min<long long>(left.count(), 20)));
    }
}

void PacketExchange::WaitForNewConnection()
{
    if (failed_)
        WaitUntil([this] { return !failed_; }, NewConnectionMs());
}

// The bytes are shown, and the requests they complete kept, as made.
void PacketExchange::WriteData(std::span<const std::uint8_t> bytes)
{
    if (bytes.empty())
        return;
    const bool begins = !state_.Echo.InPart();
    madeBytes_ += bytes.size();
    made_.push_back({{bytes.begin(), bytes.end()}, begins, madeBytes_});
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
    while ((available = socket_.BytesAvailable()) > 0) {
        if (available > buffer.size())
            view_.Log("'");
        const std::size_t count = socket_.Receive(buffer);
        view_.Log("Чтение " + std::to_string(count) + " байт данных");
        if (count == 0)
            return;
        if (!OnReadData(std::span(buffer).first(count)))
            return;
    }
    CheckStream();
    SendMade();
}

bool PacketExchange::OnReadData(std::span<const std::uint8_t> bytes)
{
    const auto now = Now();
    lastByte_ = now;
    const bool partBefore = state_.Answer.InPart();
    const std::uint64_t takenBefore = answersTaken_;
    const bool inStep = state_.Answer.Feed(bytes, answer_);
    const std::optional<StreamFault> wrong = std::exchange(wrongAnswer_, std::nullopt);
    if (state_.Answer.InPart() && (!partBefore || answersTaken_ != takenBefore))
        partialBegan_ = now;
    if (!inStep) {
        view_.Log("Неправильная сигнатура: принятые байты отброшены");
        EndStream(Flight(), WaitEnd::WrongSignature, StreamFault::OutOfStep);
        return false;
    }
    if (wrong) {
        EndStream(Flight(), WaitEnd::Other, *wrong);
        return false;
    }
    SendMade();
    return true;
}

// Every request made is kept for its answer.
void PacketExchange::EchoHandler::PacketComplete(const CommandHeader& header,
                                                 std::span<const std::uint8_t> body)
{
    if (!body.empty())
        exchange_.view_.ShowSentBody(header, body);
    const std::uint64_t size = HEADER_SIZE + body.size();
    const RequestKey key{header.Command, ParameterOf(header.Command, body)};
    exchange_.requests_.push_back(Request{header.Id, key, exchange_.madeBytes_ - size, exchange_.madeBytes_, false, {}, false, {}, std::chrono::milliseconds{0}, std::nullopt});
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

// While the stream is failing, the new connection's answers are its reset's: any other, and a
// refusal, is no whole answer, and the new connection has failed (once the piece is taken). A
// connection's first answer with the Id of its request but another command fails it too.
void PacketExchange::TakeAnswer(const CommandHeader& header, std::span<const std::uint8_t> body)
{
    if (wrongAnswer_)
        return;
    const std::optional<std::uint16_t> parameter = ParameterOf(header.Command, body);
    const auto request = Flight();
    const std::string answer = "ответ на запрос " + std::to_string(header.Id);
    if (request == requests_.end() || request->id != header.Id) {
        view_.Log(answer + " не ответ на отправленный запрос: отброшен");
        if (failed_)
            wrongAnswer_ = StreamFault::OtherAnswer;
        return;
    }
    const RequestKey& asked = request->key;
    if (header.Command != asked.command || (parameter && asked.parameter && parameter != asked.parameter)) {
        // An answer with the Id of the request but another command or parameter is its wrong
        // answer.
        view_.Log(answer + ": " + RequestText(header.Command, parameter) + " вместо " +
                  RequestText(asked.command, asked.parameter) + ": отброшен");
        Tell(End(request, WaitEnd::Other), WaitEnd::Other, {});
        if (failed_ || unanswered_)
            wrongAnswer_ = StreamFault::OtherAnswer;
        return;
    }
    unanswered_ = false;
    if (failed_ && header.Status < 0) {
        End(request, WaitEnd::Other);
        wrongAnswer_ = StreamFault::Refused;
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
    // The answer is the request's before its handling can throw; the stream works again.
    request->end = WaitEnd::Done;
    const bool recovered = std::exchange(failed_, false);
    const bool complete = body.empty() || view_.AnswerComplete(header, body);
    End(request, complete ? WaitEnd::Done : WaitEnd::Short);
    if (recovered)
        view_.Recovered();
}

} // namespace client

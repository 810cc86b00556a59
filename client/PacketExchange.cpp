#include "client/PacketExchange.h"

#include <algorithm>
#include <chrono>
#include <cstring>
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

PacketExchange::PacketExchange(IClientSocket& socket, IPacketView& view)
    : socket_(socket), view_(view), echo_(view), answer_(view, state_)
{
}

void PacketExchange::ConnectionOpened()
{
    state_.Answer.Reset();
    state_.Echo.Reset();
    state_.RequestHead.Id = 0;
    state_.LastAnswerId = 0;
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

WaitEnd PacketExchange::WaitAnswerTo(std::uint32_t id, int ms)
{
    return WaitAnswer([&] { return state_.LastAnswerId >= id; }, ms);
}

WaitEnd PacketExchange::WaitAnswer(const std::function<bool()>& answered, int ms)
{
    const WaitEnd end = WaitUntil(answered, ms);
    if (end == WaitEnd::TimedOut) {
        if (const std::uint32_t dropped = state_.Answer.DropPartial())
            view_.Log("Ответ прибора не пришёл целиком: " + std::to_string(dropped) + " байт отброшено");
    }
    return end;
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
        inStep = OnReadData(std::span(buffer).first(count));
        if (!inStep)
            view_.Log("Неправильная сигнатура: принятые байты отброшены");
    }
}

bool PacketExchange::OnReadData(std::span<const std::uint8_t> bytes)
{
    return state_.Answer.Feed(bytes, answer_);
}

void PacketExchange::EchoHandler::PacketComplete(const CommandHeader& header,
                                                 std::span<const std::uint8_t> body)
{
    if (!body.empty())
        view_.ShowSentBody(header, body);
}

void PacketExchange::AnswerHandler::PacketComplete(const CommandHeader& header,
                                                   std::span<const std::uint8_t> body)
{
    if (!body.empty())
        view_.ShowAnswerBody(header, body);
    // A packet with a wrong signature is shown, but it is nobody's answer.
    if (header.Signature != PACKET_SIGNATURE)
        return;
    state_.LastAnswerId = header.Id;
    state_.LastAnswerStatus = header.Status;
    state_.LastAnswerBody.assign(body.begin(), body.end());
    if (header.Command == XR_GET && body.size() >= 2 && (body[0] | body[1] << 8) == P_BOOTROM) {
        const std::size_t count = std::min(body.size() - 2, state_.BootRomReadBack.size());
        std::memcpy(state_.BootRomReadBack.data(), body.data() + 2, count);
        state_.BootRomReadBackCount = count;
    }
    if (!body.empty())
        view_.AnswerComplete(header, body);
}

} // namespace client

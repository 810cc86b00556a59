#pragma once
// What the long actions of the service tool's window (memory and table writes, program
// uploads, storing the Ethernet settings) need of the window beyond its controls: the packet
// exchange, its buttons, its connection state and the parameter-answer flag. ClientUnit
// implements it; everything runs on the window's thread.
#include "client/Controls.h"
#include "client/DeveloperRequests.h"
#include "client/PacketDisplay.h"
#include "client/PacketExchange.h"
#include "client/SeriesFile.h"

#include <span>
#include <string>
#include <string_view>

namespace client {

// How long a write waits for the answer to each of its requests.
inline constexpr int kWriteAnswerWaitMs = 30000;

inline constexpr const char* kAnswerTimeout = "Ошибка.\n\rТаймаут ответа прибора";
inline constexpr const char* kConnectionLost = "Разрыв соединения с сервером";

class IToolHost {
public:
    virtual ~IToolHost() = default;
    virtual IClientView& View() = 0;
    virtual PacketExchange& Exchange() = 0;
    // Runs a button's click handler.
    virtual void Click(std::string_view name) = 0;
    virtual bool IsConnected() const = 0;
    // This computer's address on the connection, dotted.
    virtual std::string LocalAddress() const = 0;
    // While a write runs the controls that send requests are disabled, so nothing comes between.
    virtual void SetBusy(bool busy) = 0;
    // Ends a write that failed or is done: while still connected the window goes back to its
    // connected state, counting Ids from 0 again, and sends XR_RESET.
    virtual void Restart() = 0;
    // The flag set by each complete XR_SET or XR_GET answer.
    virtual void ClearParameterAnswer() = 0;
    virtual bool ParameterAnswerSeen() const = 0;
    // The wait of each write request (kWriteAnswerWaitMs unless a test shortens it).
    virtual int WriteWaitMs() const = 0;
    // The refusals the running action met so far, as a box tells them, for the box that says
    // what they caused; they are told no more (they are told at its end otherwise).
    virtual std::string TakeRefusals() = 0;
    // Asks `question` before a write that begins with `request` (as boxes name it): true when
    // the user agrees and the connection still stands. Agreed to after the connection ended
    // (lost, stopped or closed while the question was up), the write goes nowhere: the box of the
    // action that asked says `request` was not sent, and for a write of many requests (`many`)
    // that nothing was written.
    virtual bool AskToWrite(const std::string& question, const std::string& request, bool many) = 0;
    // The failure of the tool's own reset that the running action's request stood behind, when
    // it left that request unsent; told no more. Empty when none.
    virtual std::string TakeResetFailure() = 0;
};

// The message for a read whose answer did not come in the answer time: `request` names it.
inline std::string NoAnswerMessage(std::string_view request)
{
    return "Прибор не ответил на запрос " + std::string(request);
}

// The message for requests that never went out, named in the order made.
inline std::string NotSentMessage(std::span<const std::string> requests)
{
    std::string text = requests.size() == 1 ? "Запрос не отправлен в прибор: " : "Запросы не отправлены в прибор: ";
    for (std::size_t i = 0; i < requests.size(); ++i)
        text.append(i == 0 ? "" : ", ").append(requests[i]);
    return text;
}

// The box of a request never sent (`notSent` says so) because its wait ran out while `request`,
// sent before it, still had no answer: that first, and last where the connection stands.
inline std::string StoodBehindMessage(std::string_view request, const std::string& notSent)
{
    const std::string name(request);
    return "Прибор ещё не ответил на запрос " + name + ", отправленный раньше\n" + notSent +
           "\nСоединение с прибором открыто; ответ на запрос " + name + " ещё ожидается.";
}

// The connect button while a new connection opens after a failed answer.
inline constexpr std::string_view kReopening = "Соединение открывается заново";

// The last line of the box of a failed stream: where the connection stands after it.
inline constexpr std::string_view kConnectionRecovered = "Соединение с прибором восстановлено.";
inline constexpr std::string_view kConnectionClosed =
    "Соединение с прибором закрыто; его можно открыть снова кнопкой «Открыть соединение».";

// Why the tool stopped and closed the connection, and the requests that never went out.
inline std::string StopMessage(StreamFault fault, std::span<const std::string> unsent)
{
    std::string text;
    switch (fault) {
    case StreamFault::OutOfStep: text = "Прибор отвечает с неправильной сигнатурой или не по протоколу"; break;
    case StreamFault::Cut: text = "Прибор не передаёт ответы целиком"; break;
    case StreamFault::Silent: text = "Прибор не отвечает в отведённое время"; break;
    case StreamFault::NoConnect: text = "Прибор не принимает новое соединение"; break;
    case StreamFault::OtherAnswer: text = "Прибор отвечает не на отправленный запрос"; break;
    case StreamFault::Refused: text = "Прибор отклоняет запросы нового соединения"; break;
    case StreamFault::Closed: text = "Прибор закрывает соединение"; break;
    }
    if (!unsent.empty())
        text += "\n" + NotSentMessage(unsent);
    return text;
}

inline constexpr const char* kOtherAnswer = "Прибор ответил на запрос другой командой";
inline constexpr const char* kShortAnswer = "Прибор передал неполный ответ";
inline constexpr const char* kNotSent = "Запрос не отправлен в прибор";

// The message for a wait that did not end with its whole answer.
inline const char* WaitFailureMessage(WaitEnd end)
{
    switch (end) {
    case WaitEnd::Lost: return kConnectionLost;
    case WaitEnd::Other: return kOtherAnswer;
    case WaitEnd::Short: return kShortAnswer;
    case WaitEnd::NotSent: return kNotSent;
    case WaitEnd::WrongSignature: return kWrongSignature.data();
    default: return kAnswerTimeout;
    }
}

// The same naming the request (none: as above); silence stays the time-out.
inline std::string WaitFailureMessage(WaitEnd end, std::string_view request)
{
    if (request.empty())
        return WaitFailureMessage(end);
    switch (end) {
    case WaitEnd::Lost:
        return std::string(kConnectionLost) + " во время запроса " + std::string(request);
    case WaitEnd::Other: return "Прибор ответил на запрос " + std::string(request) + " другой командой";
    case WaitEnd::Short: return "Прибор передал неполный ответ на запрос " + std::string(request);
    case WaitEnd::NotSent: {
        const std::string name(request);
        return NotSentMessage(std::span(&name, 1));
    }
    case WaitEnd::WrongSignature: return std::string(kWrongSignature) + " в ответе на запрос " + std::string(request);
    default: return WaitFailureMessage(end);
    }
}

// The message for a request named `request` that did not end with its whole answer: silence
// names it too.
inline std::string RequestFailureMessage(WaitEnd end, std::string_view request)
{
    return end == WaitEnd::TimedOut ? NoAnswerMessage(request) : WaitFailureMessage(end, request);
}

// What stopped a write of many requests at the request of `command` and `parameter` it just
// waited for (`end`): the wait's failure or the instrument's refusal; empty when it was done.
inline std::string WriteFailure(IToolHost& host, WaitEnd end, std::uint16_t command, std::uint16_t parameter)
{
    if (end == WaitEnd::NotSent) {
        const std::string cause = host.TakeResetFailure();
        return (cause.empty() ? "" : cause + "\n") + RequestFailureMessage(end, RequestName(command, parameter));
    }
    if (end != WaitEnd::Done)
        return RequestFailureMessage(end, RequestName(command, parameter));
    const std::int16_t status = host.Exchange().State().LastAnswerStatus;
    if (status >= 0)
        return {};
    const std::string refusals = host.TakeRefusals();
    if (!refusals.empty())
        return refusals;
    const Refusal refusal{status, RequestName(command, parameter)};
    return RefusalsText(std::span(&refusal, 1));
}

// How far a write of many requests went when one of them failed.
struct WriteProgress {
    const char* incomplete;  // what the box says of a write done in part
    std::uint64_t from;      // the address the write began at
    std::uint64_t confirmed; // the bytes from there whose requests the instrument confirmed
};

// The one box of a write that stopped at `failure` (WriteFailure) after `progress`: when the
// instrument confirmed nothing, whether the failed request may have written anything at all (it
// went out and was not refused).
inline std::string WriteStoppedMessage(const std::string& failure, WaitEnd end, const WriteProgress& progress)
{
    if (progress.confirmed > 0)
        return failure + "\n" + progress.incomplete + ": прибор подтвердил запись " +
               std::to_string(progress.confirmed) + " байт с адреса " + std::to_string(progress.from);
    if (end == WaitEnd::NotSent || end == WaitEnd::Done)
        return failure + std::string(kNothingWritten);
    return failure + "\n" + progress.incomplete + ": прибор не подтвердил запись ни одного байта с адреса " +
           std::to_string(progress.from);
}

} // namespace client

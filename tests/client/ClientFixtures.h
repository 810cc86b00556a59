#pragma once
// Shared pieces of the service tool's tests: the window's logic over a control model and a
// test socket, frames of the tool's requests and the instrument's answers, a temporary folder.
#include "TestSocket.h"
#include "client/ClientUnit.h"
#include "client/ControlModel.h"
#include "support/Files.h"
#include "support/ScriptedInstrument.h"

#include <filesystem>
#include <fstream>
#include <string>
#include <unistd.h>

namespace client_test {

using scripted::Bytes;
using scripted::Le;
using scripted::operator+;

// A request as the tool sends it: status 0xFFFF.
inline Bytes ToolRequest(std::uint16_t command, std::uint32_t id, std::uint8_t flagA, std::uint8_t flagB,
                         const Bytes& body = {})
{
    CommandHeader h;
    h.Signature = PACKET_SIGNATURE;
    h.Command = command;
    h.Status = -1;
    h.FlagA = flagA;
    h.FlagB = flagB;
    h.Id = id;
    return scripted::Frame(h, body);
}

// An answer with the given status.
inline Bytes Answer(std::uint16_t command, std::uint32_t id, std::int16_t status, std::uint8_t flagA,
                    std::uint8_t flagB, const Bytes& body = {})
{
    return scripted::Reply(command, id, status, flagA, flagB, body);
}

// Takes in answers as read from the socket, each after the request it answers went out (its
// command, Id and, for a parameter, the identifier): the tool takes only the answer to the
// request in flight. Bytes past the last whole answer come with it.
inline void ReceiveAnswers(client::ClientUnit& unit, const Bytes& answers)
{
    for (std::size_t at = 0; at + HEADER_SIZE <= answers.size();) {
        HeaderBytes headBytes;
        std::copy_n(answers.begin() + static_cast<std::ptrdiff_t>(at), HEADER_SIZE, headBytes.begin());
        const CommandHeader head = DecodeHeader(headBytes);
        const bool parameter = (head.Command == XR_GET || head.Command == XR_SET) && head.Length >= 2;
        const auto body = answers.begin() + static_cast<std::ptrdiff_t>(at + HEADER_SIZE);
        unit.Exchange().WriteData(ToolRequest(head.Command, head.Id, head.FlagA, head.FlagB,
                                              parameter ? Bytes(body, body + 2) : Bytes{}));
        const std::size_t next = at + HEADER_SIZE + head.Length;
        const bool last = next + HEADER_SIZE > answers.size();
        const auto end = last ? answers.end() : answers.begin() + static_cast<std::ptrdiff_t>(next);
        unit.Exchange().OnReadData(Bytes(answers.begin() + static_cast<std::ptrdiff_t>(at), end));
        at = next;
    }
}

// Requests answered at once, each with its own header, status 0, and body: a write's echo.
inline scripted::Step Echoed(Bytes requests)
{
    Bytes answers = requests;
    for (std::size_t at = 0; at + HEADER_SIZE <= answers.size(); at += HEADER_SIZE + (answers[at + 6] | answers[at + 7] << 8))
        answers[at + 4] = answers[at + 5] = 0;
    return scripted::Answer(std::move(requests), std::move(answers));
}

// The reset that every connection starts with.
inline Bytes ResetRequest(std::uint32_t id = 1)
{
    return ToolRequest(XR_RESET, id, 1, 0x20);
}

// A reset answered at once.
inline scripted::Step ResetStep(std::uint32_t id)
{
    return scripted::Answer(ResetRequest(id), Answer(XR_RESET, id, 0, 1, 0x20));
}

// The body of a request through the instrument's RAM window: identifier, address, byte count
// and the words.
inline Bytes RamBody(std::uint32_t address, std::uint32_t count, const Bytes& words = {})
{
    return Le(P_RAM, 2) + Le(address, 4) + Le(count, 4) + words;
}

// A write through the RAM window, answered as sent.
inline scripted::Step RamSetStep(std::uint32_t id, const Bytes& body)
{
    return scripted::Answer(ToolRequest(XR_SET, id, 0, 0x40, body), Answer(XR_SET, id, 0, 0, 0x40, body));
}

// The ADC logic's answer to a register read: `value` in the data register.
inline std::vector<scripted::Chunk> PldValue(std::uint32_t id, std::uint16_t value)
{
    return {scripted::Chunk{Answer(XR_GET, id, 0, 5, 0x20, RamBody(0xFE0022, 2, Le(value, 2)))}};
}

// A register read of the ADC logic from Id `id` on: reset, select, read; the read answered
// with `reply` (none: silence).
inline std::vector<scripted::Step> PldReadSteps(std::uint32_t id, std::uint16_t reg, std::vector<scripted::Chunk> reply)
{
    return {ResetStep(id), RamSetStep(id + 1, RamBody(0xFE0020, 2, Le(reg, 2))),
            scripted::Step{ToolRequest(XR_GET, id + 2, 2, 0x40, RamBody(0xFE0022, 2, Le(0, 2))), std::move(reply)}};
}

// The one error box of a click whose request failed the stream when the new connection's reset
// goes unanswered too: the click's failure, why the tool stopped, the connection closed.
inline std::string ToldWithTheStop(const std::string& failure)
{
    return failure + "\nПрибор не отвечает в отведённое время\n" +
           std::string(client::kConnectionClosed);
}

// The last line of the box of a stream's end: the connection open again, or closed.
inline const std::string kRecoveredLine = "\n" + std::string(client::kConnectionRecovered);
inline const std::string kClosedLine = "\n" + std::string(client::kConnectionClosed);
// The failure of `request`, whose answer the lost link cut.
inline std::string LostDuring(const std::string& request)
{
    return client::RequestFailureMessage(client::WaitEnd::Lost, request);
}

// The error box of a click whose request failed the stream when the new connection answers.
inline std::string ToldRecovered(const std::string& failure)
{
    return failure + "\n" + std::string(client::kConnectionRecovered);
}

// The window's logic, started as the form starts it.
struct Tool {
    Tool()
    {
        socket.Attach(unit);
        unit.FormCreate();
    }
    // Connects to a loopback port and serves the connect event (which sends the reset).
    void Connect(int port)
    {
        view.SetText("edClientAddress", "127.0.0.1");
        view.SetText("edClientPort", std::to_string(port));
        unit.Click("btClientConnect");
        socket.Serve(0);
    }
    // Serves the socket's events, and polls the socket as the window's timer does, until the
    // requests made have gone out, as they do once the answers before them are in or past their
    // time.
    bool Settle(int ms = 3000)
    {
        return socket.ServeUntil(
            [&] {
                unit.Timer1Timer();
                return !unit.Exchange().Sending();
            },
            ms);
    }
    // Serves events until the connection has been opened `connects` times in all (again after
    // answers failed) and the answer to the last connection's reset is in.
    bool Reopened(int connects = 2)
    {
        return socket.ServeUntil([&] { return socket.connects >= connects; }) &&
               unit.Exchange().WaitAnswerTo(1, 3000) == client::WaitEnd::Done;
    }
    client::ControlModel view;
    TestSocket socket;
    client::ClientUnit unit{view, socket};
};

using test_support::TempFolder;

// A tool connected to a scripted instrument, the answer to the connect's reset taken in, with
// short waits: 400 ms for an answer, for a write's too.
struct ConnectedTool {
    explicit ConnectedTool(std::vector<scripted::Step> script) : instrument(std::move(script))
    {
        tool.Connect(instrument.Port());
        tool.unit.Exchange().WaitForAnswer(1);
        tool.unit.SetWriteWaitMs(400);
        tool.unit.Exchange().SetAnswerWaitMs(400);
    }
    TempFolder folder;
    scripted::ScriptedInstrument instrument;
    Tool tool;
};

} // namespace client_test

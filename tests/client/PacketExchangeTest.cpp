// The packet exchange against a scripted instrument: the bytes of each request, answers whole,
// split, late, several at once, never, with a wrong signature, or a closed connection.
#include "ClientFixtures.h"
#include "ProtocolInstrument.h"
#include "ToolClock.h"
#include "client/ProgramUpload.h"
#include "support/Poll.h"

#include <gtest/gtest.h>

#include <algorithm>
#include <atomic>
#include <cstdio>
#include <thread>

using namespace client_test;
using namespace scripted;
using namespace std::chrono_literals;

namespace {

const Bytes kResetAnswer = Answer(XR_RESET, 1, 0, 1, 0x20);

// A stream sent in pieces of `size` bytes, each after a pause but the first.
std::vector<Chunk> Pieces(const Bytes& stream, std::size_t size, std::chrono::milliseconds pause)
{
    std::vector<Chunk> pieces;
    for (std::size_t at = 0; at < stream.size(); at += size) {
        const auto from = stream.begin() + static_cast<std::ptrdiff_t>(at);
        const auto count = static_cast<std::ptrdiff_t>(std::min(size, stream.size() - at));
        pieces.push_back(Chunk{Bytes(from, from + count), at == 0 ? 0ms : pause});
    }
    return pieces;
}

TEST(PacketExchangeTest, ConnectSendsTheResetWithIdOneAndShowsItsAnswer)
{
    const Bytes reset = {0xAA, 0x55, 0x01, 0x00, 0xFF, 0xFF, 0x00, 0x00, 0x01, 0x20, 0x00, 0x00, 0x01, 0x00, 0x00, 0x00};
    EXPECT_EQ(ResetRequest(), reset);
    ScriptedInstrument instrument({scripted::Answer(reset, kResetAnswer)});
    Tool tool;
    tool.Connect(instrument.Port());
    ASSERT_TRUE(tool.unit.IsConnected());
    EXPECT_EQ(tool.view.Text("btClientConnect"), "Закрыть соединение");
    EXPECT_FALSE(tool.view.Enabled("edClientAddress"));
    EXPECT_TRUE(tool.view.Enabled("btUserGetParams"));
    ASSERT_TRUE(tool.unit.Exchange().WaitForAnswer(1));
    EXPECT_EQ(tool.view.Cell("sgReadHead", 0), "1");
    EXPECT_EQ(tool.view.Cell("sgReadHead", 7), "1");
    EXPECT_EQ(tool.view.ItemIndex("cobReadCommand"), 1);
    // The answer's status 0 differs from the request's −1.
    EXPECT_EQ(tool.view.Cell("sgReadHead", 1), "* 0");
    const auto log = tool.view.Lines("Memo1");
    ASSERT_GE(log.size(), 3u);
    EXPECT_EQ(log[0], "Соединение с сервером");
    EXPECT_EQ(log[1], "Запись 16 байт данных");
    EXPECT_EQ(log.back(), "Чтение 16 байт данных");
    EXPECT_EQ(instrument.Finish(), std::vector<std::string>{});
}

TEST(PacketExchangeTest, AnOddBodyIsPaddedWithZeroAndTheIdsCountOn)
{
    const Bytes id = Le(P_AVERAGING, 2);
    ScriptedInstrument instrument({
        scripted::Answer(ResetRequest(), kResetAnswer),
        scripted::Answer(ToolRequest(XR_GET, 2, 0, 0x20, id), Answer(XR_GET, 2, 0, 1, 0x10, id + Bytes{3, 0})),
        scripted::Answer(ToolRequest(XR_SET, 3, 1, 0x10, id + Bytes{6, 0}), Answer(XR_SET, 3, 0, 1, 0x10, id + Bytes{6, 0})),
    });
    Tool tool;
    tool.Connect(instrument.Port());
    auto& exchange = tool.unit.Exchange();
    const auto idBytes = client::ParameterBytes(P_AVERAGING);
    EXPECT_TRUE(exchange.SendCommandAndWait(XR_GET, 0, 2, 0, idBytes, {}));
    EXPECT_EQ(tool.view.Text("edAVERAGING"), "3");
    // The byte after the caller's data must not go out as the pad.
    const std::uint8_t data[2] = {6, 0xAB};
    EXPECT_TRUE(exchange.SendCommandAndWait(XR_SET, 1, 1, 0, idBytes, std::span(data, 1)));
    EXPECT_EQ(exchange.State().LastAnswerId, 3u);
    EXPECT_EQ(instrument.Finish(), std::vector<std::string>{});
}

TEST(PacketExchangeTest, AnAnswerSplitOverReadsIsTaken)
{
    const Bytes frequency = Answer(XR_GET, 2, 0, 3, 0x40, Le(0, 2) + Le(1000000000, 4) + Le(11, 4) + Le(1000000, 4));
    ScriptedInstrument instrument({
        scripted::Answer(ResetRequest(), kResetAnswer),
        // 10 bytes, then the rest late.
        Step{ToolRequest(XR_GET, 2, 0, 0x20, Le(0, 2)),
             {Chunk{Bytes(frequency.begin(), frequency.begin() + 10)},
              Chunk{Bytes(frequency.begin() + 10, frequency.end()), 100ms}}},
    });
    Tool tool;
    tool.Connect(instrument.Port());
    auto& exchange = tool.unit.Exchange();
    const auto id = client::ParameterBytes(P_FREQUENCY);
    EXPECT_TRUE(exchange.SendCommandAndWait(XR_GET, 0, 2, 0, id, {}));
    EXPECT_EQ(tool.view.Text("edFREQUENCY_FreqQuantity"), "11");
    EXPECT_EQ(tool.view.Text("edEndFreq"), "1010");
    EXPECT_EQ(instrument.Finish(), std::vector<std::string>{});
}

// A wait for Id 2 that an older answer reaches first goes on past it and ends at its time; the
// awaited answer, sent only then, comes too late: the connection is opened again. A wait never
// answered still runs at the last moment of its time and ends past it.
TEST(PacketExchangeTest, AWaitEndsOnlyWithItsOwnAnswerOrItsTime)
{
    std::atomic<bool> waitEnded{false};
    ScriptedInstrument instrument({
        scripted::Answer(ResetRequest(), kResetAnswer),
        Step{ToolRequest(XR_TEST, 2, 1, 0x20),
             {Chunk{Answer(XR_RESET, 1, 0, 1, 0x20)}, Chunk{Answer(XR_TEST, 2, 0, 1, 0x20), 0ms, &waitEnded}}},
        scripted::Answer(ResetRequest(), kResetAnswer),
        Step{ToolRequest(XR_TEST, 2, 1, 0x20), {}},
    });
    Tool tool;
    tool.Connect(instrument.Port());
    auto& exchange = tool.unit.Exchange();
    exchange.SetAnswerWaitMs(300);
    ToolClock clock(exchange);
    const auto logged = [&](const std::string& text) {
        const auto log = tool.view.Lines("Memo1");
        return std::any_of(log.begin(), log.end(), [&](const std::string& line) { return line.find(text) != std::string::npos; });
    };
    // The tool's time runs on by the wait's time once the older answer is in and the wait runs on.
    bool olderTaken = false;
    tool.socket.duringWait = [&] {
        if (!olderTaken && logged("ответ на запрос 1 не ответ на отправленный запрос")) {
            olderTaken = true;
            clock.Advance(300 + 1);
        }
    };
    EXPECT_FALSE(exchange.SendCommandAndWait(XR_TEST, 1, 2, 0, {}, {}));
    waitEnded = true;
    EXPECT_TRUE(olderTaken);
    EXPECT_EQ(exchange.State().LastAnswerId, 1u);
    ASSERT_TRUE(tool.Reopened());
    // Never answered: the tool's time runs on to the last moment of the wait, then past it.
    int moves = 0;
    tool.socket.duringWait = [&] {
        if (moves == 0 && instrument.StepsDone() == 4)
            clock.Advance(299);
        else if (moves == 1)
            clock.Advance(2);
        else
            return;
        ++moves;
    };
    EXPECT_FALSE(exchange.SendCommandAndWait(XR_TEST, 1, 2, 0, {}, {}));
    tool.socket.duringWait = nullptr;
    EXPECT_EQ(moves, 2);
    EXPECT_FALSE(clock.RanOut());
    EXPECT_EQ(instrument.Finish(), std::vector<std::string>{});
}

TEST(PacketExchangeTest, AClosedConnectionEndsTheWaitAsNotAnswered)
{
    ScriptedInstrument instrument({
        scripted::Answer(ResetRequest(), kResetAnswer),
        Step{ToolRequest(XR_TEST, 2, 1, 0x20), {}, After::Close},
    });
    Tool tool;
    tool.Connect(instrument.Port());
    auto& exchange = tool.unit.Exchange();
    // Only the close can end a wait without a limit; the program's end stops a wait it did not.
    exchange.SetAnswerWaitMs(client::kNoAnswerLimit);
    int turns = 0;
    tool.socket.duringWait = [&] { tool.socket.terminating = ++turns > 3000; };
    EXPECT_FALSE(exchange.SendCommandAndWait(XR_TEST, 1, 2, 0, {}, {}));
    EXPECT_FALSE(tool.socket.terminating);
    EXPECT_FALSE(tool.unit.IsConnected());
    EXPECT_EQ(tool.view.Text("btClientConnect"), "Открыть соединение");
    EXPECT_EQ(tool.view.Lines("Memo1").back(), "Разрыв соединения с сервером");
    EXPECT_EQ(instrument.Finish(), std::vector<std::string>{});
}

TEST(PacketExchangeTest, TheProgramsEndEndsTheWaitAsNotAnswered)
{
    ScriptedInstrument instrument({scripted::Answer(ResetRequest(), kResetAnswer), Step{ToolRequest(XR_TEST, 2, 1, 0x20), {}}});
    Tool tool;
    tool.Connect(instrument.Port());
    ASSERT_TRUE(tool.unit.Exchange().WaitForAnswer(1));
    tool.socket.terminating = true;
    EXPECT_FALSE(tool.unit.Exchange().SendCommandAndWait(XR_TEST, 1, 2, 0, {}, {}));
    EXPECT_EQ(instrument.Finish(), std::vector<std::string>{});
}

// A header with a wrong signature is shown and is nobody's answer; what came with it cannot be
// cut into packets and is dropped, so the next answer is read in step.
TEST(PacketExchangeTest, AWrongSignatureIsShownButIsNoAnswer)
{
    CommandHeader bad;
    bad.Signature = 0x1234;
    bad.Command = XR_GET;
    bad.FlagA = 1;
    bad.FlagB = 0x10;
    bad.Id = 2;
    const Bytes averaging = Le(P_AVERAGING, 2) + Bytes{9, 0};
    ScriptedInstrument instrument({
        scripted::Answer(ResetRequest(), kResetAnswer),
        scripted::Answer(ToolRequest(XR_GET, 2, 1, 0x10, Le(P_AVERAGING, 2)), Frame(bad, averaging, 0x5504) + averaging),
        scripted::Answer(ResetRequest(), kResetAnswer),
        scripted::Answer(ToolRequest(XR_GET, 2, 1, 0x10, Le(P_AVERAGING, 2)), Answer(XR_GET, 2, 0, 1, 0x10, averaging)),
    });
    Tool tool;
    tool.Connect(instrument.Port());
    auto& exchange = tool.unit.Exchange();
    exchange.SetAnswerWaitMs(300);
    const std::uint32_t read = exchange.SendCommand(XR_GET, 1, 1, 0, client::ParameterBytes(P_AVERAGING), {});
    // The wait says so; the one waiting tells it (the window has nothing to say of a first failure).
    EXPECT_EQ(exchange.WaitAnswerTo(read, 300), client::WaitEnd::WrongSignature);
    EXPECT_TRUE(tool.view.messages.empty());
    EXPECT_TRUE(tool.view.Lines("mReadBody").empty());
    EXPECT_EQ(tool.view.Text("edAVERAGING"), "0");
    EXPECT_FALSE(tool.unit.ParameterAnswerSeen());
    EXPECT_EQ(tool.view.Lines("Memo1").back(), "Соединение закрыто после ошибки ответа и открывается заново");
    EXPECT_EQ(tool.view.Lines("Memo1").end()[-2], "Неправильная сигнатура: принятые байты отброшены");
    ASSERT_TRUE(tool.Reopened());
    EXPECT_TRUE(exchange.SendCommandAndWait(XR_GET, 1, 1, 0, client::ParameterBytes(P_AVERAGING), {}));
    EXPECT_EQ(tool.view.Text("edAVERAGING"), "9");
    EXPECT_TRUE(tool.view.messages.empty());
    EXPECT_EQ(instrument.Finish(), std::vector<std::string>{});
}

// An answer that stops short of its length is dropped when its wait ends, and the connection is
// opened again: the next answer starts a packet of its own and is taken whole.
TEST(PacketExchangeTest, AnAnswerCutShortIsDroppedWhenItsWaitEnds)
{
    const Bytes runTime = Le(P_RUN_TIME, 2) + Le(70000, 4) + Le(5000, 4);
    const Bytes cut = Answer(XR_GET, 2, 0, 2, 0x40, runTime);
    ScriptedInstrument instrument({
        scripted::Answer(ResetRequest(), kResetAnswer),
        scripted::Answer(ToolRequest(XR_GET, 2, 2, 0x40, Le(P_RUN_TIME, 2)), Bytes(cut.begin(), cut.end() - 5)),
        scripted::Answer(ResetRequest(), kResetAnswer),
        scripted::Answer(ToolRequest(XR_GET, 2, 2, 0x40, Le(P_RUN_TIME, 2)), Answer(XR_GET, 2, 0, 2, 0x40, runTime)),
    });
    Tool tool;
    tool.Connect(instrument.Port());
    auto& exchange = tool.unit.Exchange();
    exchange.SetAnswerWaitMs(300);
    EXPECT_FALSE(exchange.SendCommandAndWait(XR_GET, 2, 4, 0, client::ParameterBytes(P_RUN_TIME), {}));
    EXPECT_EQ(tool.view.Lines("Memo1").end()[-2], "Ответ прибора не пришёл целиком: 21 байт отброшено");
    EXPECT_EQ(tool.view.Text("edRUN_TIME_total"), "0");
    ASSERT_TRUE(tool.Reopened());
    EXPECT_TRUE(exchange.SendCommandAndWait(XR_GET, 2, 4, 0, client::ParameterBytes(P_RUN_TIME), {}));
    EXPECT_EQ(tool.view.Text("edRUN_TIME_total"), "70000");
    EXPECT_EQ(tool.view.Text("edRUN_TIME_repair"), "5000");
    EXPECT_TRUE(tool.view.messages.empty());
    EXPECT_EQ(instrument.Finish(), std::vector<std::string>{});
}

// An instrument that fails the reset of every connection, with a wrong signature, cut or
// silent: the tool opens one new connection, and when that fails too it stops, closes the
// connection and says once what the instrument did. No third connection is opened.
TEST(PacketExchangeTest, AStreamThatFailsAgainOnTheNewConnectionStopsTheTool)
{
    CommandHeader bad;
    bad.Signature = 0x2D48; // "H-", as a text line begins
    const Bytes cutReset(kResetAnswer.begin(), kResetAnswer.begin() + 10);
    struct Case {
        const char* what;
        std::vector<Chunk> answer; // to each reset
        std::string told;
    };
    const Case cases[] = {
        {"a wrong signature", {Chunk{Frame(bad, {})}}, "Прибор отвечает с неправильной сигнатурой или не по протоколу"},
        {"cut", {Chunk{cutReset}}, "Прибор не передаёт ответы целиком"},
        {"silent", {}, "Прибор не отвечает в отведённое время"},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.what);
        ScriptedInstrument instrument({Step{ResetRequest(), c.answer}, Step{ResetRequest(), c.answer}});
        Tool tool;
        auto& exchange = tool.unit.Exchange();
        exchange.SetAnswerWaitMs(300);
        exchange.SetAnswerGapMs(100);
        tool.Connect(instrument.Port());
        ASSERT_TRUE(tool.socket.ServeUntil([&] { return tool.socket.connects == 2 && !tool.unit.IsConnected(); }));
        EXPECT_EQ(tool.view.errors, std::vector<std::string>{c.told + kClosedLine});
        EXPECT_TRUE(tool.view.messages.empty()) << tool.view.messages.front();
        EXPECT_EQ(tool.view.Text("btClientConnect"), "Открыть соединение");
        EXPECT_EQ(tool.socket.connects, 2);
        EXPECT_EQ(instrument.Finish(), std::vector<std::string>{});
        EXPECT_EQ(instrument.Connections(), 2);
    }
}

// Requests made while one is in flight go out one at a time, in the order made, each once the
// answer before it is in; every answer flowing in pieces with short pauses is taken.
TEST(PacketExchangeTest, RequestsMadeWhileOneIsInFlightGoOutOneAtATime)
{
    const Bytes runTime = Le(P_RUN_TIME, 2) + Le(70000, 4) + Le(5000, 4);
    const Bytes answers[] = {Answer(XR_TEST, 2, 0, 1, 0x20), Answer(XR_GET, 3, 0, 2, 0x40, runTime),
                             Answer(XR_INIT, 4, 0, 1, 0x20)};
    ScriptedInstrument instrument({
        scripted::Answer(ResetRequest(), kResetAnswer),
        Step{ToolRequest(XR_TEST, 2, 1, 0x20), Pieces(answers[0], 7, 100ms)},
        Step{ToolRequest(XR_GET, 3, 2, 0x40, Le(P_RUN_TIME, 2)), Pieces(answers[1], 7, 100ms)},
        Step{ToolRequest(XR_INIT, 4, 1, 0x20), Pieces(answers[2], 7, 100ms)},
    });
    Tool tool;
    tool.Connect(instrument.Port());
    auto& exchange = tool.unit.Exchange();
    ASSERT_TRUE(exchange.WaitForAnswer(1));
    tool.view.SetLines("Memo1", {});
    exchange.SendCommand(XR_TEST, 1, 2, 0, {}, {});
    exchange.SendCommand(XR_GET, 2, 4, 0, client::ParameterBytes(P_RUN_TIME), {});
    EXPECT_TRUE(exchange.Sending());
    EXPECT_TRUE(exchange.SendCommandAndWait(XR_INIT, 1, 2, 0, {}, {}));
    EXPECT_EQ(exchange.State().LastAnswerId, 4u);
    EXPECT_EQ(tool.view.Text("edRUN_TIME_total"), "70000");
    EXPECT_EQ(tool.view.Text("edRUN_TIME_repair"), "5000");
    // Each request's header went out once every byte of the answers before it was read.
    std::vector<std::size_t> readBefore;
    std::size_t read = 0;
    for (const std::string& line : tool.view.Lines("Memo1")) {
        EXPECT_EQ(line.find("отброшен"), std::string::npos) << line;
        std::size_t count = 0;
        if (line == "Запись 16 байт данных")
            readBefore.push_back(read);
        else if (std::sscanf(line.c_str(), "Чтение %zu", &count) == 1)
            read += count;
    }
    EXPECT_EQ(readBefore, (std::vector<std::size_t>{0, answers[0].size(), answers[0].size() + answers[1].size()}));
    EXPECT_EQ(instrument.Finish(), std::vector<std::string>{});
}

// An answer that stops for longer than the answer time has stalled: its wait ends as not whole
// and the connection is opened again. What the instrument sends of it later, holding headers of
// its own, never reaches the tool; the next read is answered on the new connection.
TEST(PacketExchangeTest, AStalledAnswerEndsTheConnectionAndItsRestNeverComes)
{
    // Memory data that holds a signature with an unknown command and one with an Id nobody sent.
    Bytes data(600);
    for (std::size_t i = 0; i < data.size(); ++i)
        data[i] = static_cast<std::uint8_t>(i * 37);
    const Bytes unknownCommand = Answer(9, 2, 0, 1, 0x20);
    const Bytes otherId = Answer(XR_GET, 99, 0, 1, 0x20);
    std::copy(unknownCommand.begin(), unknownCommand.end(), data.begin() + 250);
    std::copy(otherId.begin(), otherId.end(), data.begin() + 400);
    const Bytes range = Le(4096, 4) + Le(600, 4);
    const Bytes memory = Answer(XR_GET, 2, 0, 2, 0x40, Le(P_RAM, 2) + range + data);
    const Bytes runTime = Le(P_RUN_TIME, 2) + Le(70000, 4) + Le(5000, 4);
    const auto at = [&](std::size_t offset) { return memory.begin() + static_cast<std::ptrdiff_t>(offset); };
    ScriptedInstrument instrument({
        scripted::Answer(ResetRequest(), kResetAnswer),
        Step{ToolRequest(XR_GET, 2, 2, 0x40, Le(P_RAM, 2) + range),
             {Chunk{Bytes(memory.begin(), at(200))}, Chunk{Bytes(at(200), memory.end()), 900ms}}},
        scripted::Answer(ResetRequest(), kResetAnswer),
        scripted::Answer(ToolRequest(XR_GET, 2, 2, 0x40, Le(P_RUN_TIME, 2)), Answer(XR_GET, 2, 0, 2, 0x40, runTime)),
    });
    Tool tool;
    tool.Connect(instrument.Port());
    auto& exchange = tool.unit.Exchange();
    ASSERT_TRUE(exchange.WaitForAnswer(1));
    exchange.SetAnswerWaitMs(500);
    // The tool's time runs on by the pause a wait lets an answer make, once the answer has begun:
    // the read ends cut then, not at its wait's end, and before the rest comes.
    ToolClock clock(exchange);
    bool moved = false;
    tool.socket.duringWait = [&] {
        if (!moved && exchange.State().Answer.InPart()) {
            moved = true;
            clock.Advance(500 + 1);
        }
    };
    const std::uint32_t read = exchange.SendCommand(XR_GET, 2, 4, 0, client::ParameterBytes(P_RAM), range);
    EXPECT_EQ(exchange.WaitAnswerTo(read, 2000), client::WaitEnd::Short);
    tool.socket.duringWait = nullptr;
    EXPECT_FALSE(clock.RanOut());
    ASSERT_TRUE(tool.Reopened());
    EXPECT_TRUE(exchange.SendCommandAndWait(XR_GET, 2, 4, 0, client::ParameterBytes(P_RUN_TIME), {}));
    EXPECT_EQ(tool.view.Text("edRUN_TIME_total"), "70000");
    EXPECT_EQ(tool.view.Text("edROM_RAM_address"), "0");
    EXPECT_TRUE(tool.view.messages.empty()) << tool.view.messages.front();
    EXPECT_EQ(tool.socket.reopened, 1);
    EXPECT_EQ(instrument.Finish(), std::vector<std::string>{});
}

// A request goes out at once once the answer before it is in. An answer cut short that no wait
// runs for ends the connection's stream once the socket has been quiet for the answer gap, by
// the exchange's own timer (the window's one-second poll never runs here): the request made
// meanwhile is named as not sent once the connection, opened again at once, took its reset's
// answer, and a read made then is answered on it.
TEST(PacketExchangeTest, ACutAnswerEndsTheStreamWithinTheAnswerGapAndNamesTheRequestMadeMeanwhile)
{
    const Bytes runTime = Le(P_RUN_TIME, 2) + Le(70000, 4) + Le(5000, 4);
    const Bytes cut = Answer(XR_GET, 3, 0, 2, 0x40, runTime);
    const auto read = [&](std::uint32_t id) { return ToolRequest(XR_GET, id, 2, 0x40, Le(P_RUN_TIME, 2)); };
    ScriptedInstrument instrument({
        scripted::Answer(ResetRequest(), kResetAnswer),
        scripted::Answer(read(2), Answer(XR_GET, 2, 0, 2, 0x40, runTime)),
        scripted::Answer(read(3), Bytes(cut.begin(), cut.end() - 5)),
        scripted::Answer(ResetRequest(), kResetAnswer),
        scripted::Answer(read(2), Answer(XR_GET, 2, 0, 2, 0x40, Le(P_RUN_TIME, 2) + Le(80000, 4) + Le(6000, 4))),
    });
    Tool tool;
    tool.Connect(instrument.Port());
    auto& exchange = tool.unit.Exchange();
    ASSERT_TRUE(exchange.WaitForAnswer(1));
    exchange.SetAnswerGapMs(100);
    ToolClock clock(exchange);
    const auto id = client::ParameterBytes(P_RUN_TIME);
    exchange.SendCommand(XR_GET, 2, 4, 0, id, {});
    ASSERT_TRUE(tool.socket.ServeUntil([&] { return exchange.State().LastAnswerId == 2; }));
    const std::size_t sent = tool.socket.sent.size();
    exchange.SendCommand(XR_GET, 2, 4, 0, id, {});
    EXPECT_GT(tool.socket.sent.size(), sent);
    ASSERT_TRUE(tool.socket.ServeUntil([&] { return exchange.State().Answer.InPart(); }));
    const std::size_t beforeCut = tool.socket.sent.size();
    exchange.SendCommand(XR_GET, 2, 4, 0, id, {});
    EXPECT_EQ(tool.socket.sent.size(), beforeCut);
    // The tool's time runs on by the answer gap, far short of the answer time.
    clock.Advance(100 + 1);
    ASSERT_TRUE(tool.socket.ServeUntil([&] { return tool.socket.reopened == 1; }));
    EXPECT_FALSE(clock.RanOut());
    EXPECT_TRUE(tool.view.messages.empty());
    ASSERT_TRUE(tool.Reopened());
    EXPECT_EQ(tool.view.errors,
              std::vector<std::string>{"Запрос не отправлен в прибор: XR_GET P_RUN_TIME" +
                                       kRecoveredLine});
    EXPECT_TRUE(exchange.SendCommandAndWait(XR_GET, 2, 4, 0, id, {}));
    EXPECT_EQ(tool.view.Text("edRUN_TIME_total"), "80000");
    EXPECT_EQ(tool.view.Text("edRUN_TIME_repair"), "6000");
    EXPECT_EQ(instrument.Finish(), std::vector<std::string>{});
}

// A read whose answer begins and then stalls ends as answered short, not as unanswered, also
// when its first bytes come in the last answer gap of its wait's time; the connection is opened
// again.
TEST(PacketExchangeTest, AnAnswerThatStallsEndsAsCutAlsoInTheLastGapOfItsTime)
{
    const Bytes runTime = Answer(XR_GET, 2, 0, 2, 0x40, Le(P_RUN_TIME, 2) + Le(70000, 4) + Le(5000, 4));
    const Bytes part(runTime.begin(), runTime.begin() + 10);
    struct Case {
        const char* what;
        std::chrono::milliseconds after; // the part comes this long after the request
    };
    const Case cases[] = {{"at once", 0ms}, {"in the wait's last answer gap", 250ms}};
    for (const Case& c : cases) {
        SCOPED_TRACE(c.what);
        ScriptedInstrument instrument({
            scripted::Answer(ResetRequest(), kResetAnswer),
            Step{ToolRequest(XR_GET, 2, 2, 0x40, Le(P_RUN_TIME, 2)), {Chunk{part, c.after}}},
            scripted::Answer(ResetRequest(), kResetAnswer),
        });
        Tool tool;
        tool.Connect(instrument.Port());
        auto& exchange = tool.unit.Exchange();
        ASSERT_TRUE(exchange.WaitForAnswer(1));
        exchange.SetAnswerGapMs(100);
        const std::uint32_t read = exchange.SendCommand(XR_GET, 2, 4, 0, client::ParameterBytes(P_RUN_TIME), {});
        EXPECT_EQ(exchange.WaitAnswerTo(read, 300), client::WaitEnd::Short);
        EXPECT_TRUE(tool.Reopened());
        EXPECT_EQ(instrument.Finish(), std::vector<std::string>{});
    }
}

// A read made behind a request that may take far longer to be answered is given up at its own
// time, not sent: its wait does not last as long as the request in front of it.
TEST(PacketExchangeTest, AWaitForARequestNotSentEndsAtItsOwnTimeBehindALongerOne)
{
    ConnectedTool f(
        {scripted::Answer(ResetRequest(), kResetAnswer), Step{ToolRequest(XR_GET, 2, 2, 0x40, Le(P_RUN_TIME, 2)), {}}});
    auto& exchange = f.tool.unit.Exchange();
    exchange.SetAnswerWaitMs(5000);
    ToolClock clock(exchange);
    exchange.SendCommand(XR_GET, 2, 4, 0, client::ParameterBytes(P_RUN_TIME), {});
    const std::uint32_t read = exchange.SendCommand(XR_GET, 1, 1, 0, client::ParameterBytes(P_AVERAGING), {});
    // The tool's time runs on by the read's own wait once it waits: it ends with that alone.
    bool moved = false;
    f.tool.socket.duringWait = [&] {
        if (!std::exchange(moved, true))
            clock.Advance(200 + 1);
    };
    EXPECT_EQ(exchange.WaitAnswerTo(read, 200), client::WaitEnd::NotSent);
    f.tool.socket.duringWait = nullptr;
    EXPECT_FALSE(clock.RanOut());
    EXPECT_EQ(f.instrument.Finish(), std::vector<std::string>{});
}

// A memory read's own answer whose data holds that read's very header, where a read of the
// socket begins, is its data: the answer is taken whole.
TEST(PacketExchangeTest, AnAnswersDataHoldingItsOwnHeaderIsTakenWhole)
{
    const Bytes range = Le(4096, 4) + Le(1100, 4);
    Bytes data(1100, 7);
    const Bytes header = ToolRequest(XR_GET, 2, 2, 0x40); // the Id, command and signature of the read
    const std::size_t at = 1024 - HEADER_SIZE - 10;       // the header at the stream's byte 1024
    std::copy(header.begin(), header.begin() + HEADER_SIZE, data.begin() + static_cast<std::ptrdiff_t>(at));
    const Bytes memory = Answer(XR_GET, 2, 0, 2, 0x40, Le(P_RAM, 2) + range + data);
    ScriptedInstrument instrument({
        scripted::Answer(ResetRequest(), kResetAnswer),
        Step{ToolRequest(XR_GET, 2, 2, 0x40, Le(P_RAM, 2) + range),
             {Chunk{Bytes(memory.begin(), memory.begin() + 1024)}, Chunk{Bytes(memory.begin() + 1024, memory.end()), 50ms}}},
    });
    Tool tool;
    tool.Connect(instrument.Port());
    auto& exchange = tool.unit.Exchange();
    ASSERT_TRUE(exchange.WaitForAnswer(1));
    const std::uint32_t read = exchange.SendCommand(XR_GET, 2, 4, 0, client::ParameterBytes(P_RAM), range);
    EXPECT_EQ(exchange.WaitAnswerTo(read, 2000), client::WaitEnd::Done);
    EXPECT_EQ(exchange.State().LastAnswerBody, Bytes(memory.begin() + HEADER_SIZE, memory.end()));
    EXPECT_EQ(instrument.Finish(), std::vector<std::string>{});
}

// An answer that keeps coming for longer than the whole-answer time is no answer: it is dropped
// and its wait ends as not whole.
TEST(PacketExchangeTest, AnAnswerStillComingAfterTheWholeAnswerTimeIsDropped)
{
    const Bytes serial = Answer(XR_GET, 2, 0, 0, 0x10, Le(P_SER_NUM, 2) + Bytes(60, 'a'));
    ScriptedInstrument instrument({
        scripted::Answer(ResetRequest(), kResetAnswer),
        Step{ToolRequest(XR_GET, 2, 0, 0x20, Le(P_SER_NUM, 2)), Pieces(serial, 8, 100ms)},
    });
    Tool tool;
    tool.Connect(instrument.Port());
    auto& exchange = tool.unit.Exchange();
    ASSERT_TRUE(exchange.WaitForAnswer(1));
    exchange.SetWholeAnswerMs(350);
    const std::uint32_t read = exchange.SendCommand(XR_GET, 0, 2, 0, client::ParameterBytes(P_SER_NUM), {});
    EXPECT_EQ(exchange.WaitAnswerTo(read, 3000), client::WaitEnd::Short);
    EXPECT_EQ(tool.view.Text("mUser_serial"), "");
    EXPECT_EQ(instrument.Finish(), std::vector<std::string>{});
}

TEST(PacketExchangeTest, PendingBytesAreReadInPiecesOf1024)
{
    const Bytes big = Answer(XR_GET, 2, 0, 0, 0x10, Le(P_SER_NUM, 2) + Bytes(2498, 'a') + Bytes{0, 0});
    ScriptedInstrument instrument({
        scripted::Answer(ResetRequest(), kResetAnswer),
        scripted::Answer(ToolRequest(XR_GET, 2, 0, 0x20, Le(P_SER_NUM, 2)), big),
    });
    Tool tool;
    tool.Connect(instrument.Port());
    ASSERT_TRUE(tool.unit.Exchange().WaitForAnswer(1));
    tool.view.SetLines("Memo1", {});
    tool.unit.Exchange().SendCommand(XR_GET, 0, 2, 0, client::ParameterBytes(P_SER_NUM), {});
    ASSERT_TRUE(test_support::PollUntil([&] { return tool.socket.BytesAvailable() == big.size(); })); // all pending
    ASSERT_TRUE(tool.unit.Exchange().WaitForAnswer(2));
    const auto log = tool.view.Lines("Memo1");
    const std::vector<std::string> expected{"Запись 16 байт данных", "Запись 2 байт данных", "'", "Чтение 1024 байт данных",
                                            "'", "Чтение 1024 байт данных", "Чтение 470 байт данных"};
    EXPECT_EQ(log, expected);
    EXPECT_EQ(tool.view.Text("mUser_serial"), std::string(2498, 'a'));
    EXPECT_EQ(instrument.Finish(), std::vector<std::string>{});
}

TEST(PacketExchangeTest, AfterAReconnectTheIdsStartAgain)
{
    ScriptedInstrument instrument({
        scripted::Answer(ResetRequest(), kResetAnswer, After::Close),
        scripted::Answer(ResetRequest(), kResetAnswer),
    });
    Tool tool;
    tool.Connect(instrument.Port());
    ASSERT_TRUE(tool.socket.ServeUntil([&] { return !tool.unit.IsConnected(); }));
    EXPECT_TRUE(tool.view.Enabled("edClientAddress"));
    tool.Connect(instrument.Port());
    EXPECT_TRUE(tool.unit.Exchange().WaitForAnswer(1));
    EXPECT_EQ(instrument.Finish(), std::vector<std::string>{});
}

// Sends the manual page's header and body as typed; the body area holds zeros beyond the text.
TEST(PacketExchangeTest, TheManualPageSendsTheTypedLengthFromZeros)
{
    const Bytes frequencyBody = Le(P_FREQUENCY, 2) + Le(1000000000, 4) + Le(21, 4) + Le(5000000, 4);
    ScriptedInstrument instrument({
        scripted::Answer(ResetRequest(), kResetAnswer),
        scripted::Answer(ToolRequest(XR_SET, 7, 3, 0x40, frequencyBody), Answer(XR_SET, 7, 0, 3, 0x40, frequencyBody)),
        // A shorter text with the same Length: zeros, not the last request's bytes.
        Step{ToolRequest(XR_SET, 8, 3, 0x40, Le(P_FREQUENCY, 2) + Le(5, 4) + Bytes(8, 0)), {}},
    });
    Tool tool;
    tool.Connect(instrument.Port());
    ASSERT_TRUE(tool.unit.Exchange().WaitForAnswer(1));
    const char* cells[] = {"3", "-1", "14", "3", "64", "4", "0", "7"};
    for (int row = 0; row < 8; ++row)
        tool.view.SetCell("sgWriteHead", row, cells[row]);
    tool.view.SetLines("mWriteBody", {"0", "1000000000", "21", "5000000"});
    tool.unit.Click("btSend");
    ASSERT_TRUE(tool.unit.Exchange().WaitForAnswer(7));
    EXPECT_EQ(tool.view.Text("edFREQUENCY_FreqStart"), "1000000000");
    EXPECT_EQ(tool.view.Text("edFREQUENCY_FreqQuantity"), "21");
    EXPECT_EQ(tool.view.Text("edFREQUENCY_FreqStep"), "5000000");
    // The echo shows the packet as sent.
    EXPECT_EQ(tool.view.Lines("mWriteBody"), (std::vector<std::string>{"0", "1000000000", "21", "5000000"}));
    tool.view.SetCell("sgWriteHead", 7, "8");
    tool.view.SetLines("mWriteBody", {"0", "5"});
    tool.unit.Click("btSend");
    ASSERT_TRUE(test_support::PollUntil([&] { return instrument.StepsDone() == 3; })); // the body is a write of its own
    EXPECT_EQ(instrument.Finish(), std::vector<std::string>{});
}

TEST(PacketExchangeTest, AManualHeaderThatIsNotANumberSendsNothing)
{
    Tool tool;
    for (int row = 0; row < 8; ++row)
        tool.view.SetCell("sgWriteHead", row, "1");
    tool.view.SetCell("sgWriteHead", 2, "abc");
    tool.unit.Click("btSend");
    EXPECT_EQ(tool.view.errors, std::vector<std::string>{"«Длина тела»: «abc» не целое число; в прибор ничего не отправлено"});
    EXPECT_TRUE(tool.socket.sent.empty());
}

TEST(PacketExchangeTest, ARefusedConnectionEnablesTheWindowAndReportsTheError)
{
    Tool tool;
    tool.view.SetText("edClientPort", "1"); // nothing listens on loopback port 1
    tool.unit.Click("btClientConnect");
    EXPECT_FALSE(tool.view.Enabled("fK5T04"));
    tool.socket.Serve(0);
    EXPECT_TRUE(tool.view.Enabled("fK5T04"));
    EXPECT_EQ(tool.view.errors, std::vector<std::string>{"Asynchronous socket error 10061"});
    EXPECT_FALSE(tool.unit.IsConnected());
}

} // namespace

namespace {

using Fault = ProtocolInstrument::Fault;

// A tool connected to an instrument that answers as the protocol says, with short waits: 400 ms
// for an answer.
struct ProtocolTool {
    ProtocolTool()
    {
        tool.Connect(instrument.Port());
        EXPECT_TRUE(tool.unit.Exchange().WaitForAnswer(1));
        tool.unit.Exchange().SetAnswerWaitMs(400);
        tool.unit.SetWriteWaitMs(400);
    }
    // The tuner's "Установить" of the power, as typed.
    void SetPower(const char* power)
    {
        tool.view.SetText("edSetPower", power);
        tool.unit.Click("btSetPower");
    }
    // Every request made has ended, on the connection opened last.
    bool Settled() { return tool.socket.ServeUntil([&] { return !tool.unit.Exchange().Sending() && AllAnswered(); }); }
    bool AllAnswered()
    {
        const client::PacketState& state = tool.unit.Exchange().State();
        return state.LastAnswerId == state.RequestHead.Id;
    }
    std::size_t Taken(std::uint16_t command, std::uint16_t parameter) { return instrument.Taken(command, parameter); }
    ProtocolInstrument instrument;
    Tool tool;
};

// Power 3 set and echoed; a request in flight; five more clicks on "Установить" with 5; the
// instrument closes the connection before answering. One box names every write that never went
// out (the resets each click made first are the clicks' own), the power field shows again what the instrument echoed, and after the user connects again
// only the new connection's reset reaches the instrument.
TEST(StreamEndTest, RequestsQueuedWhenTheLinkClosesAreNamedInOneBoxAndNeverSent)
{
    ProtocolTool t;
    t.SetPower("3");
    ASSERT_TRUE(t.Settled());
    ASSERT_EQ(t.tool.view.Text("edRF_OUT_power"), "3");
    t.instrument.SetFault(P_AVERAGING, Fault::Close);
    t.tool.view.SetChecked("rbP_AVERAGING", true);
    t.tool.unit.Exchange().SendCommand(XR_GET, 1, 1, 0, client::ParameterBytes(P_AVERAGING), {});
    for (int click = 0; click < 5; ++click)
        t.SetPower("5");
    ASSERT_TRUE(t.tool.socket.ServeUntil([&] { return !t.tool.unit.IsConnected(); }));
    std::string named = "Запросы не отправлены в прибор: ";
    for (int click = 0; click < 5; ++click)
        named += std::string(click == 0 ? "" : ", ") + "XR_SET P_RF_OUT";
    EXPECT_EQ(t.tool.view.errors, std::vector<std::string>{LostDuring("XR_GET P_AVERAGING") + "\n" +
                                                           named + kClosedLine});
    EXPECT_TRUE(t.tool.view.messages.empty()) << t.tool.view.messages.front();
    EXPECT_EQ(t.tool.view.Text("edRF_OUT_power"), "3");
    const std::size_t taken = t.instrument.Requests().size();
    t.tool.Connect(t.instrument.Port());
    ASSERT_TRUE(t.tool.unit.Exchange().WaitForAnswer(1));
    EXPECT_EQ(t.instrument.Requests().size(), taken + 1);
    EXPECT_EQ(t.instrument.Writes(P_RF_OUT).size(), 1u);
}

// Five powers set that the instrument never answers, then "Считать" of the limits: the first
// write's silence ends the stream within its answer time, and the limits' read, not sent, is told
// at once, named, instead of waiting behind every write.
TEST(StreamEndTest, AReadBehindUnansweredWritesIsToldWithinItsAnswerTime)
{
    ProtocolTool t;
    t.instrument.SetFault(P_RF_OUT, Fault::Silent);
    ToolClock clock(t.tool.unit.Exchange());
    for (int click = 0; click < 5; ++click)
        t.SetPower("5");
    // The tool's time runs on by one answer time once the read waits and the first write has gone
    // out (its reset answered and taken): all five writes would take five.
    bool moved = false;
    t.tool.socket.duringWait = [&] {
        if (t.Taken(XR_SET, P_RF_OUT) == 1 && !std::exchange(moved, true))
            clock.Advance(400 + 1);
    };
    t.tool.unit.Click("btGetParams");
    t.tool.socket.duringWait = nullptr;
    EXPECT_TRUE(moved);
    EXPECT_FALSE(clock.RanOut());
    // One box, cause first: the first write unanswered, the writes and the read it left unsent.
    EXPECT_TRUE(t.tool.view.messages.empty()) << t.tool.view.messages.front();
    EXPECT_EQ(t.tool.view.errors,
              std::vector<std::string>{"Прибор не ответил на запрос XR_SET P_RF_OUT\n"
                                       "Запросы не отправлены в прибор: XR_SET P_RF_OUT, "
                                       "XR_SET P_RF_OUT, XR_SET P_RF_OUT, XR_SET P_RF_OUT\n"
                                       "Запрос не отправлен в прибор: XR_GET P_MINMAX" +
                                       kRecoveredLine});
    EXPECT_EQ(t.Taken(XR_GET, P_MINMAX), 0u);
}

// "Считать" of the limits as the instrument goes bad: the click's reset answered cut, late or with
// a wrong signature, and the new connection's reset cut, late, with a wrong signature or another
// command. On a loaded machine the first failure, the new connection and its failure come in one
// pass of the window's events, before the read's wait looks again: the stop's one box still names
// the read, never sent, in the place it has when the wait looks first, before why the tool
// stopped.
TEST(StreamEndTest, AReadDroppedWhenTheStreamEndedIsNamedByAStopThatCameBeforeItsWaitLooked)
{
    struct Case {
        Fault first;
        Fault then;
        const char* stop;
    };
    const Case cases[] = {
        {Fault::Short, Fault::Short, "Прибор не передаёт ответы целиком"},
        {Fault::Late, Fault::Late, "Прибор не отвечает в отведённое время"},
        {Fault::WrongSignature, Fault::WrongSignature,
         "Прибор отвечает с неправильной сигнатурой или не по протоколу"},
        {Fault::WrongSignature, Fault::OtherCommand, "Прибор отвечает не на отправленный запрос"},
        {Fault::Short, Fault::WrongSignature,
         "Прибор отвечает с неправильной сигнатурой или не по протоколу"},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.stop);
        ProtocolTool t;
        t.instrument.SetCommandFaultOnce(XR_RESET, c.first);
        t.instrument.SetCommandFault(XR_RESET, c.then);
        // Until the read's wait runs; a late answer comes past that anyway.
        if (c.first != Fault::Late)
            t.instrument.HoldNextAnswer();
        bool once = false;
        t.tool.socket.duringWait = [&] {
            if (std::exchange(once, true))
                return;
            t.instrument.ReleaseSplit();
            t.tool.socket.ServeUntil([&] { return !t.tool.unit.IsConnected(); });
        };
        t.tool.unit.Click("btGetParams");
        t.tool.socket.duringWait = nullptr;
        EXPECT_FALSE(t.tool.unit.IsConnected());
        EXPECT_TRUE(t.tool.view.messages.empty()) << t.tool.view.messages.front();
        EXPECT_EQ(t.tool.view.errors,
                  std::vector<std::string>{"Запрос не отправлен в прибор: XR_GET P_MINMAX\n" +
                                           std::string(c.stop) + kClosedLine});
        EXPECT_EQ(t.Taken(XR_GET, P_MINMAX), 0u);
    }
}

// "Считать" of the limits, and "Установить" of the power clicked while the read waits; the read's
// answer fails (cut, late, a wrong signature) and the new connection answers, or fails in turn
// (cut, late, a wrong signature, another command). One box tells it, cause first: the read's
// failure, then the write not sent, then why the tool stopped; nothing of the write reaches the
// instrument.
TEST(StreamEndTest, AWriteClickedDuringAFailingReadIsToldAfterTheReadsFailureInOneBox)
{
    struct First {
        Fault fault;
        const char* told;
    };
    const First firsts[] = {
        {Fault::Short, "Прибор передал неполный ответ на запрос XR_GET P_MINMAX"},
        {Fault::Late, "Прибор не ответил на запрос XR_GET P_MINMAX"},
        {Fault::WrongSignature, "Неправильная сигнатура в ответе на запрос XR_GET P_MINMAX"},
    };
    struct Then {
        Fault reset; // None: the new connection answers
        const char* stop;
    };
    const Then thens[] = {
        {Fault::None, nullptr},
        {Fault::Short, "Прибор не передаёт ответы целиком"},
        {Fault::Late, "Прибор не отвечает в отведённое время"},
        {Fault::WrongSignature, "Прибор отвечает с неправильной сигнатурой или не по протоколу"},
        {Fault::OtherCommand, "Прибор отвечает не на отправленный запрос"},
    };
    for (const First& first : firsts) {
        for (const Then& then : thens) {
            SCOPED_TRACE(std::string(first.told) + ", then " +
                         (then.stop ? then.stop : "answered"));
            ProtocolTool t;
            t.instrument.SetFaultOnce(P_MINMAX, first.fault);
            // The user clicks the write as the read's wait begins; once the read is in (its own
            // reset answered), the new connection's reset will fail. A new connection's reset goes
            // out only at a later turn of the wait.
            bool clicked = false;
            bool failing = false;
            t.tool.socket.duringWait = [&] {
                if (!failing && t.Taken(XR_GET, P_MINMAX) > 0) {
                    failing = true;
                    t.instrument.SetCommandFault(XR_RESET, then.reset);
                }
                if (!std::exchange(clicked, true))
                    t.SetPower("5");
            };
            t.tool.unit.Click("btGetParams");
            t.tool.socket.duringWait = nullptr;
            ASSERT_TRUE(clicked);
            ASSERT_TRUE(t.tool.socket.ServeUntil(
                [&] { return t.tool.view.messages.size() + t.tool.view.errors.size() > 0; }));
            std::string box =
                std::string(first.told) + "\nЗапрос не отправлен в прибор: XR_SET P_RF_OUT";
            box += then.stop ? "\n" + std::string(then.stop) + kClosedLine : kRecoveredLine;
            EXPECT_EQ(t.tool.view.errors, std::vector<std::string>{box});
            EXPECT_TRUE(t.tool.view.messages.empty()) << t.tool.view.messages.front();
            EXPECT_EQ(t.Taken(XR_SET, P_RF_OUT), 0u);
        }
    }
}

// "Считать" of the limits cut, "Установить" of the power clicked while it waits; while the read's
// click waits for the new connection, once it is open, the user clicks "Считать" of the
// temperature, and that answer comes cut too; the connection after it answers. One box tells both
// ends, each cause first: the limits' read, the write it left unsent, then the temperature's read.
TEST(StreamEndTest, AReadCutOnTheNewConnectionIsToldAfterWhatTheEndBeforeItBrought)
{
    ProtocolTool t;
    t.instrument.SetFaultOnce(P_MINMAX, Fault::Short);
    t.instrument.SetFaultOnce(P_TEMPERATURE, Fault::Short);
    bool wrote = false;
    bool read = false;
    t.tool.socket.duringWait = [&] {
        if (!wrote && t.Taken(XR_GET, P_MINMAX) > 0) {
            wrote = true;
            // The new connection's reset is answered once the user has clicked.
            t.instrument.SetCommandFaultOnce(XR_RESET, Fault::Held);
            t.SetPower("5");
        }
        if (!read && t.tool.socket.connects == 2) {
            read = true;
            t.instrument.ReleaseSplit();
            t.tool.unit.Click("btGetTemperature");
        }
    };
    t.tool.unit.Click("btGetParams");
    t.tool.socket.duringWait = nullptr;
    ASSERT_TRUE(wrote && read);
    EXPECT_EQ(t.tool.socket.connects, 3);
    EXPECT_TRUE(t.tool.view.messages.empty()) << t.tool.view.messages.front();
    EXPECT_EQ(t.tool.view.errors,
              std::vector<std::string>{"Прибор передал неполный ответ на запрос XR_GET P_MINMAX\n"
                                       "Запрос не отправлен в прибор: XR_SET P_RF_OUT\n"
                                       "Прибор передал неполный ответ на запрос температуры" +
                                       kRecoveredLine});
    EXPECT_EQ(t.Taken(XR_SET, P_RF_OUT), 0u);
}

// A read made by code whose answer comes cut leaves its wait's end behind; later the power
// "Установить" is clicked, its echo cut, and, while the connection opens again, "Установить"
// with a power that does not read. That click waited for nothing: its error is its own, told
// after the write's cut in the one box, never first as if its request had failed.
TEST(StreamEndTest, AClickWithNoWaitOfItsOwnIsNeverToldAsAnEarlierWaitsFailure)
{
    ProtocolTool t;
    client::PacketExchange& exchange = t.tool.unit.Exchange();
    t.instrument.SetFaultOnce(P_AVERAGING, Fault::Short);
    const std::uint32_t read = exchange.SendCommand(XR_GET, 1, 1, 0, client::ParameterBytes(P_AVERAGING), {});
    ASSERT_EQ(exchange.WaitAnswerTo(read, exchange.AnswerWaitMs()), client::WaitEnd::Short);
    ASSERT_TRUE(t.Settled());
    t.instrument.SetFaultOnce(P_RF_OUT, Fault::Short);
    t.SetPower("5");
    ASSERT_TRUE(t.tool.socket.ServeUntil([&] { return exchange.Failing(); }));
    t.SetPower("пять");
    ASSERT_EQ(t.tool.view.errors.size(), 1u) << ::testing::PrintToString(t.tool.view.messages);
    const std::string box = t.tool.view.errors.front();
    EXPECT_TRUE(box.starts_with("Прибор передал неполный ответ на запрос XR_SET P_RF_OUT\n")) << box;
    EXPECT_TRUE(box.ends_with(kRecoveredLine)) << box;
    EXPECT_EQ(t.Taken(XR_SET, P_RF_OUT), 1u);
}

// A click's moment ends with the click: a read made by code after "Считать" of the temperature,
// once the user has typed into the averaging field it fills, was asked after that change, and its
// answer fills the field.
TEST(StreamEndTest, AReadMadeAfterAClickIsAskedWhenItIsMade)
{
    ProtocolTool t;
    client::PacketExchange& exchange = t.tool.unit.Exchange();
    t.tool.view.SetChecked("cbUseSetAnswer", true);
    t.tool.unit.Click("btGetTemperature");
    ASSERT_TRUE(t.Settled());
    ASSERT_TRUE(t.tool.view.errors.empty()) << t.tool.view.errors.front();
    t.tool.view.SetText("edAVERAGING", "8");
    t.tool.unit.Edited("edAVERAGING");
    const std::uint32_t read = exchange.SendCommand(XR_GET, 1, 1, 0, client::ParameterBytes(P_AVERAGING), {});
    ASSERT_EQ(exchange.WaitAnswerTo(read, exchange.AnswerWaitMs()), client::WaitEnd::Done);
    EXPECT_EQ(t.tool.view.Text("edAVERAGING"), "3");
}

// "Изменить кл." clicked while a read waits for an answer that never comes: one box tells the
// read unanswered, then the upload as not sent and nothing written (its own reset is not
// named), and the connection open again; none of it ever reaches the instrument.
TEST(StreamEndTest, AnUploadClickedDuringAnUnansweredReadNeverReachesTheInstrument)
{
    ProtocolTool t;
    TempFolder folder;
    t.tool.view.openNames.push_back(folder.Write("keyboard.bin", std::string(300, 'k')).string());
    t.tool.view.answers = {true};
    t.instrument.SetFault(P_AVERAGING, Fault::Silent);
    t.tool.view.SetChecked("rbP_AVERAGING", true);
    bool clicked = false;
    t.tool.socket.duringWait = [&] {
        if (!std::exchange(clicked, true))
            t.tool.unit.Click("btKeybUpdate");
    };
    t.tool.unit.Click("btXR_GET");
    t.tool.socket.duringWait = nullptr;
    ASSERT_TRUE(clicked);
    EXPECT_TRUE(t.tool.view.messages.empty());
    EXPECT_EQ(t.tool.view.errors,
              std::vector<std::string>{"Прибор не ответил на запрос XR_GET P_AVERAGING\n"
                                       "Запрос не отправлен в прибор: XR_SET P_KEYBOARD_PROGRAM; "
                                       "в прибор ничего не записано" +
                                       kRecoveredLine});
    ASSERT_TRUE(t.Settled());
    EXPECT_EQ(t.Taken(XR_SET, P_KEYBOARD_PROGRAM), 0u);
}

} // namespace

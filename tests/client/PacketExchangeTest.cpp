// The packet exchange against a scripted instrument: the bytes of each request, answers whole,
// split, late, several at once, never, with a wrong signature, or a closed connection.
#include "ClientFixtures.h"
#include "support/Poll.h"

#include <gtest/gtest.h>

#include <cstdio>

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

TEST(PacketExchangeTest, AnswersSplitOrTogetherAreAllTaken)
{
    const Bytes answer2 = Answer(XR_TEST, 2, 0, 1, 0x20);
    const Bytes answer3 = Answer(XR_INIT, 3, 0, 1, 0x20);
    const Bytes frequency = Answer(XR_GET, 4, 0, 3, 0x40, Le(0, 2) + Le(1000000000, 4) + Le(11, 4) + Le(1000000, 4));
    ScriptedInstrument instrument({
        scripted::Answer(ResetRequest(), kResetAnswer),
        Step{ToolRequest(XR_TEST, 2, 1, 0x20), {}},
        // Both answers in one piece: the first after its answer time.
        scripted::Answer(ToolRequest(XR_INIT, 3, 1, 0x20), answer2 + answer3),
        // 10 bytes, then the rest late.
        Step{ToolRequest(XR_GET, 4, 0, 0x20, Le(0, 2)),
             {Chunk{Bytes(frequency.begin(), frequency.begin() + 10)},
              Chunk{Bytes(frequency.begin() + 10, frequency.end()), 100ms}}},
    });
    Tool tool;
    tool.Connect(instrument.Port());
    auto& exchange = tool.unit.Exchange();
    exchange.SetAnswerWaitMs(200);
    tool.unit.Click("btXR_TEST");
    EXPECT_TRUE(exchange.SendCommandAndWait(XR_INIT, 1, 2, 0, {}, {}));
    exchange.SetAnswerWaitMs(client::PacketExchange::kAnswerWaitMs);
    EXPECT_EQ(exchange.State().LastAnswerId, 3u);
    EXPECT_EQ(tool.view.Cell("sgReadHead", 0), "2");
    const auto id = client::ParameterBytes(P_FREQUENCY);
    EXPECT_TRUE(exchange.SendCommandAndWait(XR_GET, 0, 2, 0, id, {}));
    EXPECT_EQ(tool.view.Text("edFREQUENCY_FreqQuantity"), "11");
    EXPECT_EQ(tool.view.Text("edEndFreq"), "1010");
    EXPECT_EQ(instrument.Finish(), std::vector<std::string>{});
}

TEST(PacketExchangeTest, AWaitEndsOnlyWithItsOwnAnswerOrItsTime)
{
    ScriptedInstrument instrument({
        scripted::Answer(ResetRequest(), kResetAnswer),
        // An older answer does not end the wait for Id 2, and the awaited one comes too late.
        Step{ToolRequest(XR_TEST, 2, 1, 0x20), {Chunk{Answer(XR_RESET, 1, 0, 1, 0x20)}, Chunk{Answer(XR_TEST, 2, 0, 1, 0x20), 1000ms}}},
        Step{ToolRequest(XR_TEST, 3, 1, 0x20), {}},
    });
    Tool tool;
    tool.Connect(instrument.Port());
    auto& exchange = tool.unit.Exchange();
    exchange.SetAnswerWaitMs(300);
    // The older answer keeps the wait going for a gap after it: one far shorter than the awaited
    // answer's lateness, also when a busy machine takes the older answer in late.
    exchange.SetAnswerGapMs(100);
    EXPECT_FALSE(exchange.SendCommandAndWait(XR_TEST, 1, 2, 0, {}, {}));
    EXPECT_EQ(exchange.State().LastAnswerId, 1u);
    // Never answered.
    const auto start = std::chrono::steady_clock::now();
    EXPECT_FALSE(exchange.SendCommandAndWait(XR_TEST, 1, 2, 0, {}, {}));
    EXPECT_GE(std::chrono::steady_clock::now() - start, 290ms);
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
        scripted::Answer(ToolRequest(XR_GET, 3, 1, 0x10, Le(P_AVERAGING, 2)), Answer(XR_GET, 3, 0, 1, 0x10, averaging)),
    });
    Tool tool;
    tool.Connect(instrument.Port());
    auto& exchange = tool.unit.Exchange();
    exchange.SetAnswerWaitMs(300);
    EXPECT_FALSE(exchange.SendCommandAndWait(XR_GET, 1, 1, 0, client::ParameterBytes(P_AVERAGING), {}));
    EXPECT_EQ(tool.view.messages, std::vector<std::string>{"Неправильная сигнатура"});
    EXPECT_TRUE(tool.view.Lines("mReadBody").empty());
    EXPECT_EQ(tool.view.Text("edAVERAGING"), "0");
    EXPECT_FALSE(tool.unit.ParameterAnswerSeen());
    EXPECT_EQ(tool.view.Lines("Memo1").back(), "Неправильная сигнатура: принятые байты отброшены");

    EXPECT_TRUE(exchange.SendCommandAndWait(XR_GET, 1, 1, 0, client::ParameterBytes(P_AVERAGING), {}));
    EXPECT_EQ(tool.view.Text("edAVERAGING"), "9");
    EXPECT_EQ(tool.view.messages.size(), 1u);
    EXPECT_EQ(instrument.Finish(), std::vector<std::string>{});
}

// An answer that stops short of its length is dropped when its wait ends: the next answer
// starts a packet of its own and is taken whole.
TEST(PacketExchangeTest, AnAnswerCutShortIsDroppedWhenItsWaitEnds)
{
    const Bytes runTime = Le(P_RUN_TIME, 2) + Le(70000, 4) + Le(5000, 4);
    const Bytes cut = Answer(XR_GET, 2, 0, 2, 0x40, runTime);
    ScriptedInstrument instrument({
        scripted::Answer(ResetRequest(), kResetAnswer),
        scripted::Answer(ToolRequest(XR_GET, 2, 2, 0x40, Le(P_RUN_TIME, 2)), Bytes(cut.begin(), cut.end() - 5)),
        scripted::Answer(ToolRequest(XR_GET, 3, 2, 0x40, Le(P_RUN_TIME, 2)), Answer(XR_GET, 3, 0, 2, 0x40, runTime)),
    });
    Tool tool;
    tool.Connect(instrument.Port());
    auto& exchange = tool.unit.Exchange();
    exchange.SetAnswerWaitMs(300);
    EXPECT_FALSE(exchange.SendCommandAndWait(XR_GET, 2, 4, 0, client::ParameterBytes(P_RUN_TIME), {}));
    EXPECT_EQ(tool.view.Lines("Memo1").back(), "Ответ прибора не пришёл целиком: 21 байт отброшено");
    EXPECT_EQ(tool.view.Text("edRUN_TIME_total"), "0");
    EXPECT_TRUE(exchange.SendCommandAndWait(XR_GET, 2, 4, 0, client::ParameterBytes(P_RUN_TIME), {}));
    EXPECT_EQ(tool.view.Text("edRUN_TIME_total"), "70000");
    EXPECT_EQ(tool.view.Text("edRUN_TIME_repair"), "5000");
    EXPECT_TRUE(tool.view.messages.empty());
    EXPECT_EQ(instrument.Finish(), std::vector<std::string>{});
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
    exchange.SetAnswerWaitMs(300);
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

// An answer that stops for longer than the answer time has stalled: it is dropped and its wait
// ends as not whole. What comes of it later, with the next answer, is skipped without a box up to
// that answer's header, and the next answer is taken.
TEST(PacketExchangeTest, AStalledAnswerIsDroppedAndItsRestSkippedUpToTheNextAnswer)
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
        Step{ToolRequest(XR_GET, 2, 2, 0x40, Le(P_RAM, 2) + range), {Chunk{Bytes(memory.begin(), at(200))}}},
        Step{ToolRequest(XR_GET, 3, 2, 0x40, Le(P_RUN_TIME, 2)),
             {Chunk{Bytes(at(200), at(450))}, Chunk{Bytes(at(450), memory.end()), 50ms},
              Chunk{Answer(XR_GET, 3, 0, 2, 0x40, runTime), 50ms}}},
    });
    Tool tool;
    tool.Connect(instrument.Port());
    auto& exchange = tool.unit.Exchange();
    ASSERT_TRUE(exchange.WaitForAnswer(1));
    exchange.SetAnswerWaitMs(500);
    const auto start = std::chrono::steady_clock::now();
    const std::uint32_t read = exchange.SendCommand(XR_GET, 2, 4, 0, client::ParameterBytes(P_RAM), range);
    EXPECT_EQ(exchange.WaitAnswerTo(read, 2000), client::WaitEnd::Short);
    EXPECT_LT(std::chrono::steady_clock::now() - start, 1500ms);
    EXPECT_TRUE(exchange.SendCommandAndWait(XR_GET, 2, 4, 0, client::ParameterBytes(P_RUN_TIME), {}));
    EXPECT_EQ(tool.view.Text("edRUN_TIME_total"), "70000");
    EXPECT_EQ(tool.view.Text("edROM_RAM_address"), "0");
    EXPECT_TRUE(tool.view.messages.empty()) << tool.view.messages.front();
    std::vector<std::string> told;
    for (const std::string& line : tool.view.Lines("Memo1"))
        if (line.find("целиком") != std::string::npos || line.find("пропущено") != std::string::npos ||
            line.find("сигнатура") != std::string::npos)
            told.push_back(line);
    EXPECT_EQ(told, (std::vector<std::string>{"Ответ прибора не пришёл целиком: 200 байт отброшено",
                                              std::to_string(memory.size() - 200) + " байт пропущено до начала следующего ответа"}));
    EXPECT_EQ(instrument.Finish(), std::vector<std::string>{});
}

// A request goes out at once once the answer before it is in. While an answer is received in
// part (one cut short) the next request made waits, and the click that made it returns at once:
// the cut answer is dropped when the socket has been quiet for the answer gap, its request told
// as cut, and only then the request goes out, so no byte of its own answer can join the cut one.
TEST(PacketExchangeTest, ARequestMadeWhileAnAnswerIsReceivedInPartGoesOutOnceItIsDropped)
{
    const Bytes runTime = Le(P_RUN_TIME, 2) + Le(70000, 4) + Le(5000, 4);
    const Bytes cut = Answer(XR_GET, 3, 0, 2, 0x40, runTime);
    const auto read = [&](std::uint32_t id) { return ToolRequest(XR_GET, id, 2, 0x40, Le(P_RUN_TIME, 2)); };
    ScriptedInstrument instrument({
        scripted::Answer(ResetRequest(), kResetAnswer),
        scripted::Answer(read(2), Answer(XR_GET, 2, 0, 2, 0x40, runTime)),
        scripted::Answer(read(3), Bytes(cut.begin(), cut.end() - 5)),
        scripted::Answer(read(4), Answer(XR_GET, 4, 0, 2, 0x40, Le(P_RUN_TIME, 2) + Le(80000, 4) + Le(6000, 4))),
    });
    Tool tool;
    tool.Connect(instrument.Port());
    auto& exchange = tool.unit.Exchange();
    ASSERT_TRUE(exchange.WaitForAnswer(1));
    exchange.SetAnswerGapMs(100);
    int turns = 0;
    tool.socket.duringWait = [&] { ++turns; };
    const auto id = client::ParameterBytes(P_RUN_TIME);
    exchange.SendCommand(XR_GET, 2, 4, 0, id, {});
    ASSERT_TRUE(tool.socket.ServeUntil([&] { return exchange.State().LastAnswerId == 2; }));
    const std::size_t sent = tool.socket.sent.size();
    exchange.SendCommand(XR_GET, 2, 4, 0, id, {});
    EXPECT_GT(tool.socket.sent.size(), sent);
    ASSERT_TRUE(tool.socket.ServeUntil([&] { return exchange.State().Answer.InPart(); }));
    tool.view.SetLines("Memo1", {});
    const std::size_t beforeCut = tool.socket.sent.size();
    exchange.SendCommand(XR_GET, 2, 4, 0, id, {});
    EXPECT_EQ(turns, 0);
    EXPECT_EQ(tool.socket.sent.size(), beforeCut);
    EXPECT_TRUE(exchange.WaitForAnswer(4));
    const auto log = tool.view.Lines("Memo1");
    ASSERT_FALSE(log.empty());
    EXPECT_EQ(log.front(), "Ответ прибора не пришёл целиком: 21 байт отброшено");
    EXPECT_EQ(tool.view.Text("edRUN_TIME_total"), "80000");
    EXPECT_EQ(tool.view.Text("edRUN_TIME_repair"), "6000");
    EXPECT_EQ(instrument.Finish(), std::vector<std::string>{});
}

// A read whose wait ended without its answer, then the next read; the instrument sends the late
// answer, cut or whole and split, right before the next one. Only the header of the read in
// flight (its signature, command and Id) begins its answer within the bytes that would complete
// the late one: the next read's answer is taken whole, also right after a header cut short, and
// a header-shaped run that differs in any of the three is the late answer's own data.
TEST(PacketExchangeTest, ALateAnswerEndsOnlyWhereTheAnswerInFlightBegins)
{
    const Bytes runTime = Le(P_RUN_TIME, 2) + Le(80000, 4) + Le(6000, 4);
    const Bytes next = Answer(XR_GET, 3, 0, 2, 0x40, runTime);
    // A header-shaped run in a late serial number's text.
    const auto serialHolding = [](std::uint16_t signature, std::uint16_t command, std::uint32_t id) {
        CommandHeader head;
        head.Signature = signature;
        head.Command = command;
        head.FlagA = 2;
        head.FlagB = 0x40;
        head.Id = id;
        head.Length = 10;
        const HeaderBytes run = EncodeHeader(head);
        return Answer(XR_GET, 2, 0, 0, 0x10, Le(P_SER_NUM, 2) + Bytes(8, 'a') + Bytes(run.begin(), run.end()) + Bytes(8, 0));
    };
    const Bytes lateRunTime = Answer(XR_GET, 2, 0, 2, 0x40, Le(P_RUN_TIME, 2) + Le(1, 4) + Le(2, 4));
    const auto first = [](const Bytes& bytes, std::size_t count) { return Bytes(bytes.begin(), bytes.begin() + static_cast<std::ptrdiff_t>(count)); };
    const auto from = [](const Bytes& bytes, std::size_t at) { return Bytes(bytes.begin() + static_cast<std::ptrdiff_t>(at), bytes.end()); };
    struct Case {
        const char* what;
        std::uint16_t late; // the parameter the first read asks
        std::vector<Chunk> reply;
        bool lateWhole;     // the late answer comes whole
    };
    const Bytes otherId = serialHolding(PACKET_SIGNATURE, XR_GET, 99);
    const Bytes otherSignature = serialHolding(0x1234, XR_GET, 3);
    const Bytes otherCommand = serialHolding(PACKET_SIGNATURE, XR_SET, 3);
    const Case cases[] = {
        {"cut in its body, the next answer in the same read", P_RUN_TIME,
         {Chunk{first(lateRunTime, lateRunTime.size() - 5) + next}}, false},
        {"cut in its header, the next answer in the same read", P_RUN_TIME, {Chunk{first(lateRunTime, 10) + next}}, false},
        {"cut in its header, the next answer in the next read", P_RUN_TIME,
         {Chunk{first(lateRunTime, 10)}, Chunk{next, 30ms}}, false},
        {"whole, holding a header of another Id", P_SER_NUM, {Chunk{first(otherId, 20)}, Chunk{from(otherId, 20) + next, 30ms}}, true},
        {"whole, holding a header of another signature", P_SER_NUM,
         {Chunk{first(otherSignature, 20)}, Chunk{from(otherSignature, 20) + next, 30ms}}, true},
        {"whole, holding a header of another command", P_SER_NUM,
         {Chunk{first(otherCommand, 20)}, Chunk{from(otherCommand, 20) + next, 30ms}}, true},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.what);
        ScriptedInstrument instrument({
            scripted::Answer(ResetRequest(), kResetAnswer),
            Step{ToolRequest(XR_GET, 2, 2, 0x40, Le(c.late, 2)), {}},
            Step{ToolRequest(XR_GET, 3, 2, 0x40, Le(P_RUN_TIME, 2)), c.reply},
        });
        Tool tool;
        tool.Connect(instrument.Port());
        auto& exchange = tool.unit.Exchange();
        ASSERT_TRUE(exchange.WaitForAnswer(1));
        exchange.SetAnswerGapMs(100);
        const std::uint32_t late = exchange.SendCommand(XR_GET, 2, 4, 0, client::ParameterBytes(c.late), {});
        EXPECT_EQ(exchange.WaitAnswerTo(late, 100), client::WaitEnd::TimedOut);
        const std::uint32_t read = exchange.SendCommand(XR_GET, 2, 4, 0, client::ParameterBytes(P_RUN_TIME), {});
        EXPECT_EQ(exchange.WaitAnswerTo(read, 2000), client::WaitEnd::Done);
        EXPECT_EQ(tool.view.Text("edRUN_TIME_total"), "80000");
        EXPECT_EQ(tool.view.Text("edRUN_TIME_repair"), "6000");
        const std::string log = [&] {
            std::string all;
            for (const std::string& line : tool.view.Lines("Memo1"))
                all += line + "\n";
            return all;
        }();
        EXPECT_EQ(log.find("сигнатура"), std::string::npos) << log;
        EXPECT_EQ(log.find("не пришёл целиком") == std::string::npos, c.lateWhole) << log;
        EXPECT_EQ(log.find("ответ на запрос 2 пришёл после ожидания") != std::string::npos, c.lateWhole) << log;
        EXPECT_EQ(instrument.Finish(), std::vector<std::string>{});
    }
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

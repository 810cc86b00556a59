// The service tool's window when an answer fails: kept back past its answer time, cut, joined
// with a late one in one write, never sent, or the link closed with requests queued. Nothing of
// the old stream reaches a field or the instrument, every request not sent is told, and the
// next click goes out at once on a fresh connection. The user clicks the real buttons.
#include "FormControls.h"
#include "client/ProtocolInstrument.h"
#include "client/TfK5T04.h"
#include "support/Files.h"
#include "support/QtTestSupport.h"
#include "support/ScriptedMessageService.h"

#include <gtest/gtest.h>

#include <QLineEdit>
#include <QPlainTextEdit>
#include <QTextBlock>
#include <QTextDocument>
#include <QPushButton>
#include <QRadioButton>
#include <QTest>
#include <QTimer>

#include <algorithm>
#include <chrono>
#include <functional>
#include <optional>
#include <string>
#include <vector>

using namespace client_test;
using test_support::WaitUntil;
using Fault = ProtocolInstrument::Fault;
using Clock = std::chrono::steady_clock;
using std::chrono::milliseconds;

namespace {

// Long enough for a loaded machine; a passing test does not wait it out.
constexpr int kWaitMs = 20000;
// How long the tool waits for an answer here.
constexpr int kAnswerWaitMs = 1500;

// The user page's network fields.
const char* const kUserFields[] = {"edUser_ip", "edUser_mask", "edUser_port", "edUser_mac", "edUser_gateway"};

// The connect button while the connection opens again after a failed answer.
constexpr const char* kReopening = "Соединение открывается заново";

// A box naming requests that never went out (after what failed, when it names that).
bool NotSentBox(const std::string& text)
{
    return text.find("Запрос не отправлен") != std::string::npos ||
           text.find("Запросы не отправлены") != std::string::npos;
}

class StreamEndWindowTest : public ::testing::Test {
public:
    void SetUp() override
    {
        form.Unit().SetEcho(std::make_unique<SilentEcho>());
        form.show();
        OpenConnection(form, instrument.Port());
        ASSERT_TRUE(WaitUntil([&] { return form.Unit().Exchange().State().LastAnswerId == 1; }, kWaitMs));
        form.Unit().Exchange().SetAnswerWaitMs(kAnswerWaitMs);
    }
    void ShowPage(const char* name) { client_test::ShowPage(form, name); }
    void Click(const char* button) { QTest::mouseClick(Control<QPushButton>(form, button), Qt::LeftButton); }
    std::string Text(const char* edit) { return Control<QLineEdit>(form, edit)->text().toStdString(); }
    // The boxes shown that ask nothing.
    std::vector<std::string> Told() { return client_test::Told(messages); }
    // The boxes told that hold `text`.
    std::size_t ToldOf(const std::string& text)
    {
        std::size_t count = 0;
        for (const std::string& told : Told())
            count += told.find(text) != std::string::npos;
        return count;
    }
    std::size_t Taken(std::uint16_t command, std::uint16_t parameter) { return instrument.Taken(command, parameter); }
    // Every request made has been answered or has ended, on a connection open.
    bool Settled()
    {
        const client::PacketState& state = form.Unit().Exchange().State();
        return WaitUntil(
            [&] {
                return form.Unit().IsConnected() && !form.Unit().Exchange().Sending() &&
                       state.LastAnswerId == state.RequestHead.Id;
            },
            kWaitMs);
    }
    std::string Caption() { return Control<QPushButton>(form, "btClientConnect")->text().toStdString(); }
    // Clicks `failing`, whose request the instrument fails, and `button` straight after the
    // failure, while the connection opens again and the first click still waits for it (after
    // `meanwhile`, what the user does before): `button`'s requests are dropped and named once the
    // new connection's reset is made, never sent, and only that reset reaches the instrument.
    void ClickAfterAFailure(const char* failing, const char* button, const std::function<void()>& meanwhile = [] {})
    {
        const std::size_t before = Told().size();
        std::size_t taken = 0;
        ASSERT_TRUE(WhileReopening(failing, [&] {
            taken = instrument.Requests().size();
            meanwhile();
            Click(button);
        }));
        ASSERT_TRUE(Settled());
        const std::vector<std::string> told = Told();
        EXPECT_TRUE(std::any_of(told.begin() + static_cast<std::ptrdiff_t>(before), told.end(), NotSentBox));
        EXPECT_EQ(instrument.Requests().size(), taken + 1);
    }
    // Clicks `failing`, whose request the instrument fails, and runs `then` at the window's next
    // events once the log says the connection opens again (the loopback connect takes no longer),
    // while the click still waits for the new connection: false when the window no longer said
    // so then.
    bool WhileReopening(const char* failing, const std::function<void()>& then)
    {
        bool scheduled = false;
        bool ran = false;
        auto* log = Control<QPlainTextEdit>(form, "Memo1");
        const QMetaObject::Connection watch = QObject::connect(log, &QPlainTextEdit::textChanged, &form, [&] {
            if (scheduled || !log->document()->lastBlock().text().contains(QStringLiteral("открывается заново")))
                return;
            scheduled = true;
            QMetaObject::invokeMethod(
                &form,
                [&] {
                    ran = Caption() == kReopening;
                    then();
                },
                Qt::QueuedConnection);
        });
        Click(failing);
        QObject::disconnect(watch);
        return ran;
    }
    // A read that works, clicked after everything made before it: whatever was still queued has
    // gone out once it is answered.
    void ReadTemperature()
    {
        const std::size_t reads = instrument.Reads(P_TEMPERATURE).size();
        const std::size_t told = Told().size();
        ShowPage("tsTuner");
        Click("btGetTemperature");
        EXPECT_EQ(instrument.Reads(P_TEMPERATURE).size(), reads + 1);
        EXPECT_EQ(Told().size(), told) << Told().back();
    }

    // An instrument that worked goes bad in the middle of a session: from a click on `button` on,
    // it fails every answer, the new connection's reset too. The click's failure and the stop that
    // follows are one cause: the user, reading each box for a while, gets one box that names
    // `request` and says what the instrument did, one new connection is made, and the window ends
    // closed.
    void GoesBadAt(const char* button, const char* request, const char* screenshot)
    {
        struct Case {
            Fault every;
            const char* stop;
        };
        const Case cases[] = {
            {Fault::Short, "Прибор не передаёт ответы целиком"},
            {Fault::Silent, "Прибор не отвечает в отведённое время"},
            {Fault::WrongSignature, "Прибор отвечает с неправильной сигнатурой или не по протоколу"},
        };
        messages.whileShown = [] { QTest::qWait(300); };
        for (const Case& c : cases) {
            SCOPED_TRACE(c.stop);
            // The instrument answers a few clicks whole.
            Click("btGetTemperature");
            Click("btGetParams");
            ASSERT_TRUE(Settled());
            ASSERT_TRUE(messages.shown.empty()) << messages.Texts().front();
            const int connections = instrument.Connections();

            instrument.SetEveryAnswer(c.every);
            Click(button);
            const bool closed = WaitUntil([&] { return !messages.shown.empty() && !form.Unit().IsConnected(); }, kWaitMs);
            EXPECT_TRUE(closed) << messages.shown.size() << " boxes";
            EXPECT_EQ(instrument.Connections(), connections + 1);
            ASSERT_FALSE(Told().empty());
            EXPECT_EQ(Told().size(), 1u) << Told().front() << "\n--\n" << Told().back();
            EXPECT_NE(Told().front().find(request), std::string::npos) << Told().front();
            EXPECT_NE(Told().front().find(c.stop), std::string::npos) << Told().front();
            EXPECT_EQ(Caption(), "Открыть соединение");
            if (c.every == Fault::Silent)
                test_support::SaveScreenshot(form, screenshot);

            instrument.SetEveryAnswer(Fault::None);
            messages.shown.clear();
            Click("btClientConnect");
            ASSERT_TRUE(Settled());
        }
    }

    // `button`'s request answered cut while the instrument takes no new connection; the user
    // clicks "Соединение открывается заново" to give up while the new connection hangs. One
    // error box names `request`, cut, and says the connection is closed: nothing answered on a
    // new connection.
    void CloseWhileTheNewConnectionHangs(const char* button, std::uint16_t parameter,
                                         const char* request)
    {
        ShowPage("tsTuner");
        TypeInto(Control<QLineEdit>(form, "edSetPower"), "5");
        instrument.HangConnects();
        instrument.SetFaultOnce(parameter, Fault::Short);
        const int connections = instrument.Connections();
        bool closedWhileReopening = false;
        QTimer user;
        QObject::connect(&user, &QTimer::timeout, &form, [&] {
            if (Caption() != kReopening)
                return;
            user.stop();
            closedWhileReopening = true;
            Click("btClientConnect");
        });
        user.start(1);
        Click(button);
        ASSERT_TRUE(WaitUntil([&] { return closedWhileReopening && !Told().empty(); }, kWaitMs));
        EXPECT_EQ(Told(), std::vector<std::string>{Closed(
                              std::string("Прибор передал неполный ответ на запрос ") + request)});
        EXPECT_EQ(messages.shown.back().icon, components::Icon::Error);
        EXPECT_EQ(Caption(), "Открыть соединение");
        EXPECT_FALSE(Control<QPushButton>(form, "btGetParams")->isEnabled());
        EXPECT_EQ(instrument.Connections(), connections);
        test_support::SaveScreenshot(
            form, std::string("client_closed_by_the_user_while_reopening_") + button);
    }

    QApplication& application = test_support::Application();
    test_support::ScriptedMessageService messages;
    ProtocolInstrument instrument;
    client::TfK5T04 form;
};

// "Считать параметры" whose Ethernet answer the instrument keeps back past the answer time, then
// "Считать параметры" again, answered cut with the kept-back answer right after it in one write:
// the page keeps the settings read whole before, and "Сохранить" writes exactly those; nothing
// is said of a signature.
TEST_F(StreamEndWindowTest, ACutAnswerJoinedByTheKeptBackOneShowsAndSavesNothingInvented)
{
    Click("btUserGetParams");
    ASSERT_TRUE(messages.shown.empty()) << messages.Texts().front();
    std::vector<std::string> read;
    for (const char* field : kUserFields)
        read.push_back(Text(field));
    ASSERT_EQ(read[2], "8888");

    instrument.SetFaultOnce(P_ETHERNET, Fault::KeptBack);
    ClickAfterAFailure("btUserGetParams", "btUserGetParams", [&] { instrument.SetFaultOnce(P_ETHERNET, Fault::Short); });
    // Clicked again, the read is answered cut; "Сохранить" is clicked while the connection opens
    // again.
    ClickAfterAFailure("btUserGetParams", "btUserSetEthernet");
    EXPECT_EQ(ToldOf("Прибор не ответил на запрос «Считать параметры»"), 1u);
    EXPECT_EQ(ToldOf("Прибор передал неполный ответ на запрос «Считать параметры»"), 1u);
    for (std::size_t i = 0; i < std::size(kUserFields); ++i)
        EXPECT_EQ(Text(kUserFields[i]), read[i]) << kUserFields[i];
    test_support::SaveScreenshot(form, "client_user_after_kept_back_and_cut_answers");

    Click("btUserSetEthernet");
    ASSERT_TRUE(WaitUntil([&] { return instrument.Writes(P_ETHERNET).size() == 1; }, kWaitMs));
    ASSERT_TRUE(Settled());
    // What the instrument holds now is what it held: a whole read shows the same settings.
    Click("btUserGetParams");
    for (std::size_t i = 0; i < std::size(kUserFields); ++i)
        EXPECT_EQ(Text(kUserFields[i]), read[i]) << kUserFields[i];
    EXPECT_EQ(ToldOf("сигнатур"), 0u);
}

// The head of a memory answer: the identifier, the address and the byte count.
std::vector<std::uint8_t> RamHead(std::uint32_t address, std::uint32_t count)
{
    std::vector<std::uint8_t> head = {static_cast<std::uint8_t>(P_RAM), static_cast<std::uint8_t>(P_RAM >> 8)};
    for (const std::uint32_t value : {address, count})
        for (int i = 0; i < 4; ++i)
            head.push_back(static_cast<std::uint8_t>(value >> (8 * i)));
    return head;
}

// A memory read answered after its answer time, a second read clicked at once; the late answer
// comes in one write with the second read's real answer and holds, at byte 200 or 1 030, the
// head of an answer to the second read (address 0x1000, 16 bytes). The second read never ends
// with the planted values: its real answer is taken, or its failure told.
TEST_F(StreamEndWindowTest, ALateMemoryAnswerHoldingTheNextReadsHeadNeverAnswersIt)
{
    ShowPage("tsDeveloper");
    Control<QWidget>(form, "gbSendCommand")->show();
    Control<QRadioButton>(form, "rbP_RAM")->click();
    for (const std::size_t at : {200u, 1030u}) {
        SCOPED_TRACE(at);
        messages.shown.clear();
        TypeInto(Control<QLineEdit>(form, "edROM_RAM_address"), "0");
        TypeInto(Control<QLineEdit>(form, "edROM_RAM_size"), "2048");
        const std::size_t reads = instrument.Reads(P_RAM).size();
        // The answer after the answer time; the next answer follows it in the same write.
        instrument.DelayNext(P_RAM, kAnswerWaitMs + 1000);
        instrument.PlantInNextAnswer(P_RAM, at, 2 + 8 + 16, RamHead(0x1000, 16));
        ClickAfterAFailure("btXR_GET", "btXR_GET", [&] {
            TypeInto(Control<QLineEdit>(form, "edROM_RAM_address"), "8192");
            TypeInto(Control<QLineEdit>(form, "edROM_RAM_size"), "32");
        });
        EXPECT_EQ(ToldOf("Прибор не ответил на запрос XR_GET P_RAM"), 1u);
        Click("btXR_GET");
        // Clicked again on the new connection, the read is answered by its own answer.
        EXPECT_EQ(Text("edROM_RAM_address"), "0x00002000");
        EXPECT_EQ(Text("edROM_RAM_size"), "0x00000020");
        EXPECT_EQ(instrument.Reads(P_RAM).size(), reads + 2);
        EXPECT_EQ(ToldOf("сигнатур"), 0u);
        ASSERT_TRUE(Settled());
    }
}

// A PLD write of the service page clicked while a read waits for an answer that never comes:
// the write is told as not sent, and nothing of it ever reaches the instrument.
TEST_F(StreamEndWindowTest, APldWriteClickedDuringAnUnansweredReadNeverReachesTheInstrument)
{
    ShowPage("tsService");
    TypeInto(Control<QLineEdit>(form, "edPLDAddressSend"), "5");
    TypeInto(Control<QLineEdit>(form, "edPLDDataSend"), "4660");
    ShowPage("tsDeveloper");
    Control<QWidget>(form, "gbSendCommand")->show();
    Control<QRadioButton>(form, "rbP_RUN_TIME")->click();
    instrument.SetFault(P_RUN_TIME, Fault::Silent);
    // Clicked once the instrument has the read.
    const std::size_t reads = Taken(XR_GET, P_RUN_TIME);
    bool clicked = false;
    QTimer user;
    QObject::connect(&user, &QTimer::timeout, &form, [&] {
        if (Taken(XR_GET, P_RUN_TIME) == reads)
            return;
        user.stop();
        clicked = form.Unit().Exchange().Waiting();
        ShowPage("tsService");
        Click("btPLDSend");
    });
    user.start(1);
    Click("btXR_GET");
    ASSERT_TRUE(clicked);
    instrument.SetFault(P_RUN_TIME, Fault::None);
    EXPECT_EQ(ToldOf("Прибор не ответил на запрос XR_GET P_RUN_TIME"), 1u);
    // Told as a request not sent, not as one unanswered.
    const std::vector<std::string> told = Told();
    const auto write = std::find_if(told.begin(), told.end(), [](const std::string& text) {
        return text.find("XR_SET P_RAM") != std::string::npos;
    });
    ASSERT_NE(write, told.end());
    EXPECT_NE(write->find("не отправлен"), std::string::npos) << *write;
    ReadTemperature();
    EXPECT_EQ(Taken(XR_SET, P_RAM), 0u);
    EXPECT_TRUE(instrument.Writes(P_RAM).empty());
}

// The instrument answers at once, but the window's thread is busy (a loaded machine) from just
// after the request went out until past its answer time: the answer waiting in the connection
// is taken, for a click that waits for it and for a write no wait runs for; nothing fails and
// no new connection is made.
TEST_F(StreamEndWindowTest, AnAnswerThatCameWhileTheWindowWasBusyIsTaken)
{
    struct Case {
        const char* page;
        const char* button;
        std::uint16_t parameter;
        std::uint16_t command;
    };
    const Case cases[] = {
        {"tsTuner", "btGetTemperature", P_TEMPERATURE, XR_GET},
        {"tsTuner", "btSetPower", P_RF_OUT, XR_SET},
    };
    TypeInto(Control<QLineEdit>(form, "edSetPower"), "5");
    for (const Case& c : cases) {
        SCOPED_TRACE(c.button);
        messages.shown.clear();
        ShowPage(c.page);
        const int connections = instrument.Connections();
        const std::size_t taken = Taken(c.command, c.parameter);
        instrument.SetFaultOnce(c.parameter, Fault::Held);
        // Once the instrument has the request, it answers, and the window's thread stays busy
        // until the answer is in the connection and the tool's time has run past the answer time.
        ToolClock clock(form.Unit().Exchange(), kWaitMs);
        bool busy = false;
        QTimer user;
        QObject::connect(&user, &QTimer::timeout, &form, [&] {
            if (Taken(c.command, c.parameter) == taken)
                return;
            user.stop();
            instrument.ReleaseSplit();
            const auto guard = Clock::now() + milliseconds(kWaitMs);
            while (form.Socket().BytesAvailable() == 0 && Clock::now() < guard) {
            }
            clock.Advance(kAnswerWaitMs + 300);
            busy = true;
        });
        user.start(1);
        Click(c.button);
        ASSERT_TRUE(WaitUntil([&] { return busy; }, kWaitMs));
        ASSERT_TRUE(Settled());
        EXPECT_FALSE(clock.RanOut());
        EXPECT_TRUE(Told().empty()) << Told().front();
        EXPECT_EQ(instrument.Connections(), connections);
    }
    EXPECT_EQ(instrument.Values(P_RF_OUT).at(1), 5);
}

// The instrument goes away while the window's thread is busy with a click's read: once the
// thread is free the window shows the connection closed and says it was lost.
TEST_F(StreamEndWindowTest, AnInstrumentGoneWhileTheWindowWasBusyIsToldGone)
{
    ShowPage("tsTuner");
    const std::size_t taken = Taken(XR_GET, P_TEMPERATURE);
    instrument.SetFaultOnce(P_TEMPERATURE, Fault::Held);
    QTimer user;
    QObject::connect(&user, &QTimer::timeout, &form, [&] {
        if (Taken(XR_GET, P_TEMPERATURE) == taken)
            return;
        user.stop();
        instrument.DropConnection();
        const auto until = Clock::now() + milliseconds(300);
        while (Clock::now() < until) {
        }
    });
    user.start(1);
    Click("btGetTemperature");
    EXPECT_TRUE(WaitUntil([&] { return Caption() == "Открыть соединение"; }, kWaitMs)) << Caption();
    EXPECT_FALSE(form.Unit().IsConnected());
    EXPECT_EQ(ToldOf("Разрыв соединения с сервером"), 1u);
}

// "Считать" of the limits clicked behind five power writes the instrument never answers: the
// click ends within its answer time, the limits' read is told, the writes too.
TEST_F(StreamEndWindowTest, ALimitsReadBehindUnansweredWritesIsToldWithinItsAnswerTime)
{
    ShowPage("tsTuner");
    TypeInto(Control<QLineEdit>(form, "edSetPower"), "5");
    instrument.SetFault(P_RF_OUT, Fault::Silent);
    {
        ToolClock clock(form.Unit().Exchange());
        for (int click = 0; click < 5; ++click)
            Click("btSetPower");
        // The tool's time runs on by one answer time while the read waits, once the first write
        // has gone out (its reset answered and taken): behind five writes it would need six.
        const ClockSteps steps(
            clock,
            {{[&] { return form.Unit().Exchange().Waiting() && Taken(XR_SET, P_RF_OUT) == 1; },
              kAnswerWaitMs + 1}});
        Click("btGetParams");
        EXPECT_TRUE(steps.Done());
        EXPECT_FALSE(clock.RanOut());
    }
    EXPECT_EQ(ToldOf("XR_GET P_MINMAX"), 1u);
    // The writes are told too, the first one's answer time having run out.
    EXPECT_EQ(ToldOf("XR_SET P_RF_OUT"), 1u);
    instrument.SetFault(P_RF_OUT, Fault::None);
    ASSERT_TRUE(Settled());
    ReadTemperature();
    // The read told was never sent: only this one reaches the instrument.
    messages.shown.clear();
    ShowPage("tsTuner");
    Click("btGetParams");
    EXPECT_TRUE(Told().empty()) << Told().front();
    EXPECT_EQ(Taken(XR_GET, P_MINMAX), 1u);
}

// The same five writes and "Считать", the window busy when the read is clicked: the first
// write's reset answer waits in the connection while the tool's time runs on past the click, so
// the first write goes out after the read was made and the read's answer time runs out before the
// write's. The read's own box says why it was not sent, the write before it unanswered yet, and
// that the connection stands open; the write's failure follows in the box of the stream's end,
// which names the read no more.
TEST_F(StreamEndWindowTest, AReadBehindAWriteABusyWindowSentLateIsToldWithItsCause)
{
    constexpr int kBusyMs = 300;
    ShowPage("tsTuner");
    TypeInto(Control<QLineEdit>(form, "edSetPower"), "5");
    instrument.SetFault(P_RF_OUT, Fault::Silent);
    instrument.HoldNextAnswer();
    client::PacketExchange& exchange = form.Unit().Exchange();
    {
        ToolClock clock(exchange, kWaitMs);
        for (int click = 0; click < 5; ++click)
            Click("btSetPower");
        // Once the read waits, the reset's answer comes while the window's thread is busy.
        bool busy = false;
        QTimer machine;
        QObject::connect(&machine, &QTimer::timeout, &form, [&] {
            if (!exchange.Waiting())
                return;
            machine.stop();
            instrument.ReleaseSplit();
            const auto guard = Clock::now() + milliseconds(kWaitMs);
            while (form.Socket().BytesAvailable() == 0 && Clock::now() < guard) {
            }
            clock.Advance(kBusyMs);
            busy = true;
        });
        machine.start(1);
        // The read's answer time runs out once the first write has gone out; the write's once the
        // read's box is up.
        const ClockSteps steps(clock, {{[&] { return Taken(XR_SET, P_RF_OUT) == 1; }, kAnswerWaitMs - kBusyMs + 1},
                                       {[&] { return !Told().empty(); }, kBusyMs}});
        Click("btGetParams");
        ASSERT_TRUE(busy);
        ASSERT_TRUE(WaitUntil([&] { return Told().size() == 2; }, kWaitMs)) << Told().size();
        EXPECT_TRUE(steps.Done());
        EXPECT_FALSE(clock.RanOut());
    }
    EXPECT_EQ(Told().front(), "Прибор ещё не ответил на запрос XR_SET P_RF_OUT, отправленный раньше\n"
                              "Запрос не отправлен в прибор: XR_GET P_MINMAX\n"
                              "Соединение с прибором открыто; ответ на запрос XR_SET P_RF_OUT ещё ожидается.");
    EXPECT_EQ(Told().back(), "Прибор не ответил на запрос XR_SET P_RF_OUT\n"
                             "Запросы не отправлены в прибор: XR_SET P_RF_OUT, XR_SET P_RF_OUT, "
                             "XR_SET P_RF_OUT, XR_SET P_RF_OUT\n" +
                                 std::string(client::kConnectionRecovered));
    for (const auto& box : messages.shown)
        EXPECT_EQ(box.icon, components::Icon::Error) << box.text;
    test_support::SaveScreenshot(form, "client_tuner_read_behind_an_unanswered_write");
    instrument.SetFault(P_RF_OUT, Fault::None);
    ASSERT_TRUE(Settled());
    EXPECT_EQ(Taken(XR_GET, P_MINMAX), 0u);
}

// Power 3 set and echoed; a frequency write whose echo the instrument holds, five power writes
// queued behind it; the instrument closes the link. One box names every request not sent, the
// power set shows again the 3 the instrument echoed, and after the user opens the connection
// again nothing of the queue reaches the instrument.
TEST_F(StreamEndWindowTest, WritesQueuedWhenTheLinkClosesAreNamedInOneBoxAndNeverSent)
{
    ShowPage("tsTuner");
    auto* power = Control<QLineEdit>(form, "edSetPower");
    TypeInto(power, "3");
    Click("btSetPower");
    ASSERT_TRUE(Settled());
    ASSERT_EQ(Text("edRF_OUT_power"), "3");

    TypeInto(Control<QLineEdit>(form, "edSetFrequency"), "1000");
    instrument.DelayNext(P_FREQUENCY, kWaitMs);
    Click("btSetFrequency");
    ASSERT_TRUE(WaitUntil([&] { return instrument.Writes(P_FREQUENCY).size() == 1; }, kWaitMs));
    TypeInto(power, "5");
    for (int click = 0; click < 5; ++click)
        Click("btSetPower");
    instrument.DropConnection();
    ASSERT_TRUE(WaitUntil([&] { return !form.Unit().IsConnected(); }, kWaitMs));
    std::string named = "Запросы не отправлены в прибор: ";
    for (int click = 0; click < 5; ++click)
        named += std::string(click == 0 ? "" : ", ") + "XR_SET P_RF_OUT";
    EXPECT_EQ(ToldOf("P_RF_OUT"), 1u);
    EXPECT_EQ(ToldOf(named), 1u) << (Told().empty() ? std::string() : Told().back());
    EXPECT_EQ(Text("edRF_OUT_power"), "3");
    test_support::SaveScreenshot(form, "client_tuner_after_link_closed");

    Click("btClientConnect");
    ASSERT_TRUE(WaitUntil([&] { return instrument.Connections() == 2; }, kWaitMs));
    ASSERT_TRUE(Settled());
    ReadTemperature();
    EXPECT_EQ(instrument.Writes(P_RF_OUT).size(), 1u);
    EXPECT_EQ(instrument.Values(P_RF_OUT).at(1), 3);
}

// A frequency write whose echo the instrument cuts, the power "Установить" clicked once the cut
// echo is in part, with the window's one-second poll stopped: the echo stalled for the answer gap
// is settled by the tool's own time, the cut is told and the power, not sent, too. Once the new
// connection's reset is in, the power clicked again goes out with the reset's answer, held by
// nothing left of the old stream.
TEST_F(StreamEndWindowTest, AClickAfterACutEchoIsSettledWithinTheAnswerGap)
{
    ShowPage("tsTuner");
    TypeInto(Control<QLineEdit>(form, "edSetFrequency"), "1000");
    TypeInto(Control<QLineEdit>(form, "edSetPower"), "5");
    form.findChild<QTimer*>("Timer1")->stop();
    client::PacketExchange& exchange = form.Unit().Exchange();
    instrument.SetFaultOnce(P_FREQUENCY, Fault::Short);
    Click("btSetFrequency");
    ASSERT_TRUE(WaitUntil([&] { return exchange.State().Answer.InPart(); }, kWaitMs));
    Click("btSetPower");
    ASSERT_TRUE(WaitUntil([&] { return ToldOf("XR_SET P_RF_OUT") == 1; }, kWaitMs)) << Told().size();
    EXPECT_EQ(ToldOf("Прибор передал неполный ответ на запрос XR_SET P_FREQUENCY"), 1u);

    // The user has read the boxes; the new connection's reset is in.
    ASSERT_TRUE(Settled());
    Click("btSetPower");
    // The power's own reset goes out first; the write goes out as its answer is taken.
    const std::uint32_t reset = exchange.State().RequestHead.Id - 1;
    ASSERT_TRUE(WaitUntil([&] { return exchange.State().LastAnswerId >= reset; }, kWaitMs));
    EXPECT_FALSE(exchange.Sending());
    ASSERT_TRUE(Settled());
    EXPECT_EQ(instrument.Writes(P_RF_OUT).size(), 1u);
    EXPECT_EQ(Text("edRF_OUT_power"), "5");
}

// A read that fails (no answer, an answer cut in its body or in its header): the tool opens a new
// connection whose first request is its reset, and the next "Считать параметры" fills the page
// with nothing more told.
TEST_F(StreamEndWindowTest, AfterAFailedAnswerANewConnectionOpensAndTheNextReadWorks)
{
    struct Case {
        Fault fault;
        const char* message;
    };
    const Case cases[] = {
        {Fault::Silent, "Прибор не ответил на запрос «Считать параметры»"},
        {Fault::Short, "Прибор передал неполный ответ на запрос «Считать параметры»"},
        {Fault::HeadCut, "Прибор передал неполный ответ на запрос «Считать параметры»"},
    };
    ShowPage("tsUser");
    for (const Case& c : cases) {
        SCOPED_TRACE(c.message);
        messages.shown.clear();
        const int connections = instrument.Connections();
        instrument.SetFaultOnce(P_ETHERNET, c.fault);
        Click("btUserGetParams");
        EXPECT_EQ(Told(), std::vector<std::string>{Recovered(c.message)});
        ASSERT_TRUE(WaitUntil(
            [&] {
                return instrument.Connections() == connections + 1 &&
                       instrument.Requests().size() > instrument.FirstOfConnection();
            },
            kWaitMs));
        EXPECT_EQ(instrument.Requests()[instrument.FirstOfConnection()][2], XR_RESET);
        ASSERT_TRUE(Settled());

        Click("btUserGetParams");
        EXPECT_EQ(Told().size(), 1u);
        EXPECT_EQ(Text("edUser_port"), "8888");
        EXPECT_EQ(Text("edUser_mac"), "0.17.34.51.68.85");
        EXPECT_EQ(Text("edUser_total"), "1166");
    }
}

// "Считать параметры" left unanswered, then clicked again at once, while the connection opens
// again: nothing goes out on the new connection before its own reset (Id 1); the click, or the
// user's click again after it was named as not sent, fills the page with an answer whole, or is
// told cut; every request made ends.
TEST_F(StreamEndWindowTest, AClickMadeWhileTheConnectionOpensAgainGoesOutAfterTheNewConnectionsReset)
{
    struct Case {
        Fault next; // how the instrument answers the click made at once
        std::vector<std::string> told;
    };
    const Case cases[] = {
        {Fault::None, {Recovered("Прибор не ответил на запрос «Считать параметры»")}},
        {Fault::Short,
         {Recovered("Прибор не ответил на запрос «Считать параметры»"),
          Recovered("Прибор передал неполный ответ на запрос «Считать параметры»")}},
    };
    ShowPage("tsUser");
    for (const Case& c : cases) {
        SCOPED_TRACE(c.told.size());
        messages.shown.clear();
        const int connections = instrument.Connections();
        instrument.SetFaultOnce(P_ETHERNET, Fault::Silent);
        ClickAfterAFailure("btUserGetParams", "btUserGetParams", [&] { instrument.SetFaultOnce(P_ETHERNET, c.next); });
        Click("btUserGetParams");
        ASSERT_TRUE(WaitUntil([&] { return instrument.Connections() >= connections + 1; }, kWaitMs));
        // What failed, without the lines naming requests not sent.
        std::vector<std::string> told;
        for (const std::string& box : Told()) {
            std::string failed;
            for (std::size_t at = 0; at <= box.size();) {
                const std::size_t end = std::min(box.find('\n', at), box.size());
                if (const std::string line = box.substr(at, end - at); !NotSentBox(line))
                    failed += (failed.empty() ? "" : "\n") + line;
                at = end + 1;
            }
            if (!failed.empty())
                told.push_back(failed);
        }
        EXPECT_EQ(told, c.told);
        if (c.next == Fault::None) {
            EXPECT_EQ(Text("edUser_port"), "8888");
            EXPECT_EQ(Text("edUser_total"), "1166");
        }
        ASSERT_TRUE(WaitUntil([&] { return instrument.Requests().size() > instrument.FirstOfConnection(); }, kWaitMs));
        const std::vector<std::uint8_t> first = instrument.Requests()[instrument.FirstOfConnection()];
        const CommandHeader head = DecodeHeader(std::span<const std::uint8_t, HEADER_SIZE>(first.data(), HEADER_SIZE));
        EXPECT_EQ(head.Command, XR_RESET);
        EXPECT_EQ(head.Id, 1u);
        EXPECT_TRUE(Settled());
    }
}

// "Открыть соединение" clicked to an instrument that fails on every connection: a service at its
// port that greets each connection with a text line, or one that answers everything, the
// reset's too, with a wrong signature, cut, late, not at all, with another command or with another
// Id. The user reads each box for a while, as a modal box lets the window's events go on. The tool
// opens one new connection, then stops: the window ends closed with one box that says what the
// instrument did (another command, an answer that has come, within the answer time), and stays
// closed past the answer time.
TEST_F(StreamEndWindowTest, AnInstrumentFailingOnEveryConnectionIsToldOnceAndLeftClosed)
{
    struct Case {
        const char* what;
        const char* greeting;
        Fault every;
        const char* told;
    };
    const Case cases[] = {
        {"a greeting line", "SSH-2.0-OpenSSH_9.6p1 Ubuntu-3ubuntu13\r\n", Fault::None,
         "Прибор отвечает с неправильной сигнатурой или не по протоколу"},
        {"a wrong signature", "", Fault::WrongSignature, "Прибор отвечает с неправильной сигнатурой или не по протоколу"},
        {"every answer cut", "", Fault::Short, "Прибор не передаёт ответы целиком"},
        {"every answer late", "", Fault::Late, "Прибор не отвечает в отведённое время"},
        {"no answer", "", Fault::Silent, "Прибор не отвечает в отведённое время"},
        {"every answer with another command", "", Fault::OtherCommand, "Прибор отвечает не на отправленный запрос"},
        {"every answer with another Id", "", Fault::OtherId, "Прибор отвечает не на отправленный запрос"},
    };
    messages.whileShown = [] { QTest::qWait(300); };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.what);
        Click("btClientConnect");
        ASSERT_TRUE(WaitUntil([&] { return !form.Unit().IsConnected(); }, kWaitMs));
        instrument.SetGreeting(c.greeting);
        instrument.SetEveryAnswer(c.every);
        messages.shown.clear();
        const int connections = instrument.Connections();
        ASSERT_EQ(Caption(), "Открыть соединение");
        // Another command is an answer that has come: the box is up with none of the tool's time
        // gone.
        std::optional<ToolClock> clock;
        if (c.every == Fault::OtherCommand)
            clock.emplace(form.Unit().Exchange());
        Click("btClientConnect");
        const bool closed = WaitUntil(
            [&] { return instrument.Connections() > connections && !messages.shown.empty() && !form.Unit().IsConnected(); },
            kWaitMs);
        EXPECT_TRUE(closed) << instrument.Connections() - connections << " connections, " << messages.shown.size()
                            << " boxes";
        if (clock) {
            EXPECT_FALSE(clock->RanOut());
            clock.reset();
        }
        // Left closed: nothing opens a connection again once the answer time has passed.
        QTest::qWait(kAnswerWaitMs + client::PacketExchange::kAnswerGapMs + 500);
        EXPECT_EQ(instrument.Connections(), connections + 2);
        ASSERT_EQ(messages.shown.size(), 1u) << ::testing::PrintToString(messages.Texts());
        EXPECT_TRUE(messages.Texts().front().starts_with(c.told)) << messages.Texts().front();
        EXPECT_EQ(Caption(), "Открыть соединение");
        EXPECT_TRUE(Control<QLineEdit>(form, "edClientAddress")->isEnabled());
        EXPECT_FALSE(Control<QPushButton>(form, "btUserGetParams")->isEnabled());
        if (c.every == Fault::Short)
            test_support::SaveScreenshot(form, "client_stopped_after_every_answer_cut");

        // The instrument mended, the user opens the connection again: it works.
        instrument.SetGreeting("");
        instrument.SetEveryAnswer(Fault::None);
        messages.shown.clear();
        Click("btClientConnect");
        ASSERT_TRUE(Settled());
        ShowPage("tsUser");
        Click("btUserGetParams");
        EXPECT_TRUE(messages.shown.empty()) << messages.Texts().front();
        EXPECT_EQ(Text("edUser_port"), "8888");
    }
}

// A write asked for, and the tool stops while its question is up: the echo of the power
// "Установить" clicked before it stops half-way, and the new connection's reset comes cut. The
// user answers "Да" after that: nothing reaches the instrument, and the stop's one box names the
// write not sent, for an upload or a memory write saying that nothing was written.
TEST_F(StreamEndWindowTest, AWriteConfirmedAfterTheToolStoppedSendsNothingAndIsToldInTheStopsBox)
{
    test_support::TempFolder folder;
    const auto file = [&](const char* name, std::string_view bytes) {
        test_support::WriteFile(folder / name, bytes);
        return (folder / name).string();
    };
    std::string points;
    for (int i = 0; i < 10; ++i)
        points += std::to_string(i) + "\t1\r\n";
    struct Case {
        const char* page; // none: the button is the window's own
        const char* button;
        const char* question; // how its question begins
        const char* notSent;
        std::function<void()> prepare;
    };
    const Case cases[] = {
        {nullptr, "btDSPUpdate", "Записать в прибор программу DSP",
         "Запрос не отправлен в прибор: XR_SET P_BOOTROM; в прибор ничего не записано",
         [&] { messages.fileNames.push_back(file("dsp.bin", std::string_view("\x2F\x00\x01\x02", 4))); }},
        {nullptr, "btKeybUpdate", "Записать в прибор программу клавиатуры",
         "Запрос не отправлен в прибор: XR_SET P_KEYBOARD_PROGRAM; в прибор ничего не записано",
         [&] { messages.fileNames.push_back(file("keyboard.bin", "\x01\x02\x03\x04")); }},
        {"tsDeveloper", "btXR_SET", "Записать в EPROM прибора",
         "Запрос не отправлен в прибор: XR_SET P_EPROM; в прибор ничего не записано",
         [&] {
             Control<QWidget>(form, "gbSendCommand")->show();
             ShowPage("tsDeveloper");
             Control<QRadioButton>(form, "rbP_EPROM")->click();
             TypeInto(Control<QLineEdit>(form, "edROM_RAM_address"), "0");
             messages.fileNames.push_back(file("eprom.prn", points));
         }},
        {"tsUser", "btUserSetEthernet", "Записать в прибор настройки Ethernet?",
         "Запрос не отправлен в прибор: XR_SET P_ETHERNET",
         [&] {
             ShowPage("tsUser");
             const char* const typed[] = {"127.0.0.7", "255.0.0.0", "8888", "0.17.34.51.68.85", "0.0.0.0"};
             for (std::size_t i = 0; i < std::size(kUserFields); ++i)
                 TypeInto(Control<QLineEdit>(form, kUserFields[i]), typed[i]);
         }},
    };
    client::PacketExchange& exchange = form.Unit().Exchange();
    for (const Case& c : cases) {
        SCOPED_TRACE(c.button);
        ASSERT_TRUE(Settled());
        messages.shown.clear();
        const int connections = instrument.Connections();
        std::size_t taken = 0;
        bool asked = false;
        messages.whileShown = [&] {
            if (asked || !messages.shown.back().text.starts_with(c.question))
                return;
            asked = true;
            // Half the power's echo is in, and the rest never comes: the tool takes it as cut at
            // its answer gap, and the new connection gets every answer cut.
            ASSERT_TRUE(WaitUntil([&] { return exchange.State().Answer.InPart(); }, kWaitMs));
            instrument.SetEveryAnswer(Fault::Short);
            exchange.SetAnswerGapMs(client::PacketExchange::kAnswerGapMs);
            EXPECT_TRUE(WaitUntil([&] { return !form.Unit().IsConnected(); }, kWaitMs));
            taken = instrument.Requests().size();
        };
        // The echo's first half waits for the question.
        instrument.SetFaultOnce(P_RF_OUT, Fault::Split);
        exchange.SetAnswerGapMs(kWaitMs);
        ShowPage("tsTuner");
        Click("btSetPower");
        c.prepare();
        if (c.page)
            ShowPage(c.page);
        Click(c.button);
        messages.whileShown = nullptr;
        ASSERT_TRUE(asked) << ::testing::PrintToString(messages.Texts());
        EXPECT_EQ(Told(), std::vector<std::string>{Closed(
                              "Прибор передал неполный ответ на запрос XR_SET P_RF_OUT\n" +
                              std::string(c.notSent) + "\nПрибор не передаёт ответы целиком")});
        EXPECT_EQ(instrument.Requests().size(), taken);
        EXPECT_EQ(instrument.Connections(), connections + 1);
        EXPECT_EQ(Caption(), "Открыть соединение");
        if (c.page == nullptr && std::string_view(c.button) == "btDSPUpdate")
            test_support::SaveScreenshot(form, "client_upload_confirmed_after_stop");

        instrument.SetEveryAnswer(Fault::None);
        Click("btClientConnect");
    }
    ASSERT_TRUE(Settled());
}

// From the power "Установить" on, a write no wait runs for.
TEST_F(StreamEndWindowTest, AWriteThatMeetsAnInstrumentGoneBadIsToldWithTheStopInOneBox)
{
    ShowPage("tsTuner");
    TypeInto(Control<QLineEdit>(form, "edSetPower"), "5");
    GoesBadAt("btSetPower", "XR_SET P_RF_OUT", "client_tuner_write_stopped_in_one_box");
}

// From the МинМакс "Считать" on, a read the click waits for: its failure waits for the new
// connection and is told in the stop's box.
TEST_F(StreamEndWindowTest, AWaitedReadThatMeetsAnInstrumentGoneBadIsToldWithTheStopInOneBox)
{
    ShowPage("tsTuner");
    GoesBadAt("btGetParams", "XR_GET P_MINMAX", "client_tuner_read_stopped_in_one_box");
}

// "Считать" of the limits, its answer cut. While it waits, once the read has gone out, the user
// clicks the power "Установить" and "Считать" again. The new connection answers, or fails: its
// reset cut, late, answered with another command, or the connection closed as the instrument
// accepts it. One box tells it all: first the read's own failure, then the requests not sent, the
// second read among them, then why the tool stopped; nothing of the clicks reaches the instrument
// and the window ends closed, or open when the new connection answered.
TEST_F(StreamEndWindowTest, AReadCutWithTwoClicksDuringItsWaitIsNamedFirstInOneBox)
{
    struct Way {
        Fault reset; // Close: the instrument closes each connection as it accepts it
        const char* stop; // none: the new connection answers
    };
    const Way ways[] = {
        {Fault::None, nullptr},
        {Fault::Short, "Прибор не передаёт ответы целиком"},
        {Fault::Late, "Прибор не отвечает в отведённое время"},
        {Fault::OtherCommand, "Прибор отвечает не на отправленный запрос"},
        {Fault::Close, "Прибор закрывает соединение"},
    };
    constexpr int kClickAnswerWaitMs = 4 * kAnswerWaitMs;
    ShowPage("tsTuner");
    TypeInto(Control<QLineEdit>(form, "edSetPower"), "5");
    client::PacketExchange& exchange = form.Unit().Exchange();
    for (const Way& way : ways) {
        SCOPED_TRACE(way.stop ? way.stop : "answered");
        exchange.SetAnswerWaitMs(kAnswerWaitMs);
        ASSERT_TRUE(Settled());
        messages.shown.clear();
        const std::size_t taken = Taken(XR_GET, P_MINMAX);
        const std::size_t powers = Taken(XR_SET, P_RF_OUT);
        const int connections = instrument.Connections();
        instrument.SetFaultOnce(P_MINMAX, Fault::Short);
        // Once the read has gone out (its own reset answered), the new connection will fail, and
        // the user clicks at the window's next events, while the read waits for its answer.
        bool duringTheWait = false;
        bool scheduled = false;
        bool clicked = false;
        auto* log = Control<QPlainTextEdit>(form, "Memo1");
        const QMetaObject::Connection watch = QObject::connect(log, &QPlainTextEdit::textChanged, &form, [&] {
            if (scheduled || Taken(XR_GET, P_MINMAX) > taken ||
                !log->document()->lastBlock().text().contains(QStringLiteral("Запись 2 байт")))
                return;
            scheduled = true;
            if (way.reset == Fault::Close)
                instrument.CloseEachConnection(true);
            else
                instrument.SetCommandFault(XR_RESET, way.reset);
            QMetaObject::invokeMethod(
                &form,
                [&] {
                    duringTheWait = exchange.Waiting() && !exchange.Failing();
                    // The clicks' own answer times outlast the read's.
                    exchange.SetAnswerWaitMs(kClickAnswerWaitMs);
                    Click("btSetPower");
                    clicked = true;
                    Click("btGetParams");
                },
                Qt::QueuedConnection);
        });
        // The tool's time runs on by the read's answer time once the user has clicked and its cut
        // answer is in, then by the answer gap once the new connection's cut reset answer is in,
        // or by the clicks' answer time once the instrument holds the late one.
        const auto resetTaken = [&] {
            return instrument.Connections() > connections &&
                   instrument.Requests().size() > instrument.FirstOfConnection();
        };
        std::vector<ClockSteps::Step> steps{
            {[&] { return clicked && exchange.State().Answer.InPart(); }, kAnswerWaitMs + 1}};
        if (way.reset == Fault::Short)
            steps.push_back({[&] { return resetTaken() && exchange.State().Answer.InPart(); },
                             client::PacketExchange::kAnswerGapMs + 1});
        if (way.reset == Fault::Late)
            steps.push_back({resetTaken, kClickAnswerWaitMs + 1});
        {
            ToolClock clock(exchange, kWaitMs);
            const ClockSteps stepping(clock, std::move(steps));
            Click("btGetParams");
            ASSERT_TRUE(
                WaitUntil([&] { return !Told().empty() && form.Unit().IsConnected() == !way.stop; },
                          kWaitMs));
            EXPECT_TRUE(stepping.Done());
            EXPECT_FALSE(clock.RanOut());
        }
        QObject::disconnect(watch);
        EXPECT_TRUE(duringTheWait);
        ASSERT_EQ(Told().size(), 1u) << Told().front();
        const std::string box = Told().front();
        const std::string read = "XR_GET P_MINMAX";
        EXPECT_TRUE(box.starts_with("Прибор передал неполный ответ на запрос " + read + "\n")) << box;
        if (way.stop) {
            EXPECT_NE(box.find(way.stop), std::string::npos) << box;
        }
        // The read's own failure, then the second read and the write among those not sent.
        const std::size_t notSent = box.find("не отправлен");
        ASSERT_NE(notSent, std::string::npos) << box;
        EXPECT_NE(box.find(read, notSent), std::string::npos) << box;
        EXPECT_NE(box.find("XR_SET P_RF_OUT", notSent), std::string::npos) << box;
        EXPECT_EQ(Taken(XR_SET, P_RF_OUT), powers);
        if (!way.stop)
            continue;
        EXPECT_EQ(Caption(), "Открыть соединение");
        if (way.reset == Fault::OtherCommand)
            test_support::SaveScreenshot(form, "client_read_cut_named_in_the_stops_box");

        instrument.SetCommandFault(XR_RESET, Fault::None);
        instrument.CloseEachConnection(false);
        Click("btClientConnect");
    }
    ASSERT_TRUE(Settled());
}

// The first "Открыть соединение" to an instrument that takes no connection (its queue full) ends
// at the connect time: the socket error is told once and the window can be used again.
TEST_F(StreamEndWindowTest, AConnectThatHangsIsToldAtTheConnectTime)
{
    Click("btClientConnect");
    ASSERT_TRUE(WaitUntil([&] { return !form.Unit().IsConnected(); }, kWaitMs));
    instrument.HangConnects();
    form.Socket().SetConnectMs(kAnswerWaitMs);
    messages.shown.clear();
    Click("btClientConnect");
    ASSERT_TRUE(WaitUntil([&] { return !messages.shown.empty(); }, kWaitMs)) << "no box";
    EXPECT_EQ(messages.Texts(), std::vector<std::string>{"Asynchronous socket error 10060"});
    EXPECT_TRUE(form.isEnabled());
    EXPECT_EQ(Caption(), "Открыть соединение");
    test_support::SaveScreenshot(form, "client_connect_hung");
}

// Power 5 "Установить" (its own reset answered), its echo cut; the new connection's reset, and
// every one after it, answered with another command, with another Id, refused, or trickling in
// with pauses shorter than the answer gap: that connection has taken no whole answer within its
// bound and has failed. Within the bound a waited click has, one box names the write and says
// what the instrument did, and the window ends closed.
TEST_F(StreamEndWindowTest, ACutWriteIsToldWhenTheNewConnectionsResetGetsNoWholeAnswer)
{
    struct Case {
        Fault reset;
        const char* stop;
    };
    const Case cases[] = {
        {Fault::OtherCommand, "Прибор отвечает не на отправленный запрос"},
        {Fault::OtherId, "Прибор отвечает не на отправленный запрос"},
        {Fault::Refused, "Прибор отклоняет запросы нового соединения"},
        {Fault::Slow, "Прибор не передаёт ответы целиком"},
    };
    // The reset's answer a byte every 500 ms, its last one well past the bound.
    constexpr int kGapMs = 1000;
    client::PacketExchange& exchange = form.Unit().Exchange();
    form.Unit().Exchange().SetAnswerGapMs(kGapMs);
    instrument.SetSlow(7500, 1);
    ShowPage("tsTuner");
    TypeInto(Control<QLineEdit>(form, "edSetPower"), "5");
    for (const Case& c : cases) {
        SCOPED_TRACE(c.stop);
        messages.shown.clear();
        const int connections = instrument.Connections();
        const std::size_t writes = instrument.Writes(P_RF_OUT).size();
        instrument.SetFaultOnce(P_RF_OUT, Fault::Short);
        // The tool's time runs on by the answer gap once the echo has begun (the write in, the
        // new connection's reset will fail), and by the new connection's bound once its reset's
        // answer has: no more.
        const auto echoBegun = [&] {
            if (instrument.Writes(P_RF_OUT).size() == writes || !exchange.State().Answer.InPart())
                return false;
            instrument.SetCommandFault(XR_RESET, c.reset);
            return true;
        };
        {
            ToolClock clock(exchange);
            const ClockSteps steps(
                clock, {{echoBegun, kGapMs + 1},
                        {[&] { return exchange.Failing() && exchange.State().Answer.InPart(); },
                         2 * kAnswerWaitMs + kGapMs + 1}});
            Click("btSetPower");
            ASSERT_TRUE(WaitUntil([&] { return !Told().empty(); }, kWaitMs));
            EXPECT_FALSE(clock.RanOut());
        }
        EXPECT_TRUE(WaitUntil([&] { return !form.Unit().IsConnected(); }, kWaitMs));
        ASSERT_EQ(Told().size(), 1u) << Told().back();
        EXPECT_TRUE(Told().front().starts_with("Прибор передал неполный ответ на запрос XR_SET P_RF_OUT\n"))
            << Told().front();
        EXPECT_NE(Told().front().find(c.stop), std::string::npos) << Told().front();
        EXPECT_EQ(instrument.Connections(), connections + 1);
        EXPECT_EQ(Caption(), "Открыть соединение");
        if (c.reset == Fault::OtherCommand)
            test_support::SaveScreenshot(form, "client_tuner_new_reset_answered_by_another_command");

        instrument.SetCommandFault(XR_RESET, Fault::None);
        messages.shown.clear();
        Click("btClientConnect");
        ASSERT_TRUE(Settled());
    }
}

// "Считать" of the limits, its answer cut: the new connection answers, or it gets its reset cut
// too and the tool stops. Either way one error box tells the read's failure and ends saying where
// the connection stands: open again, or closed, to be opened again by the user.
TEST_F(StreamEndWindowTest, AFailedStreamsBoxSaysWhereTheConnectionStands)
{
    struct Case {
        Fault reset;
        const char* state;
    };
    const Case cases[] = {
        {Fault::None, "Соединение с прибором восстановлено."},
        {Fault::Short,
         "Соединение с прибором закрыто; его можно открыть снова кнопкой «Открыть соединение»."},
    };
    ShowPage("tsTuner");
    for (const Case& c : cases) {
        SCOPED_TRACE(c.state);
        ASSERT_TRUE(Settled());
        messages.shown.clear();
        instrument.SetFaultOnce(P_MINMAX, Fault::Short);
        // Once the read is in, the new connection's reset fails as the case has it.
        instrument.SetCommandFault(XR_RESET, Fault::None);
        const std::size_t taken = Taken(XR_GET, P_MINMAX);
        QTimer user;
        QObject::connect(&user, &QTimer::timeout, &form, [&] {
            if (Taken(XR_GET, P_MINMAX) == taken)
                return;
            user.stop();
            instrument.SetCommandFault(XR_RESET, c.reset);
        });
        user.start(1);
        Click("btGetParams");
        ASSERT_TRUE(WaitUntil(
            [&] { return !messages.shown.empty() && form.Unit().Exchange().Idle(); }, kWaitMs));
        ASSERT_EQ(messages.shown.size(), 1u) << ::testing::PrintToString(messages.Texts());
        const std::string box = messages.shown.front().text;
        EXPECT_TRUE(box.starts_with("Прибор передал неполный ответ на запрос XR_GET P_MINMAX\n"))
            << box;
        EXPECT_TRUE(box.ends_with(std::string("\n") + c.state)) << box;
        EXPECT_EQ(messages.shown.front().icon, components::Icon::Error);
        EXPECT_EQ(form.Unit().IsConnected(), c.reset == Fault::None);
        if (c.reset != Fault::None) {
            test_support::SaveScreenshot(form, "client_stopped_box_says_the_connection_is_closed");
            instrument.SetCommandFault(XR_RESET, Fault::None);
            Click("btClientConnect");
        }
    }
    ASSERT_TRUE(Settled());
}

// Power 5 "Установить", its echo cut, and the instrument closing each connection as soon as it
// accepts it: the new connection, closed before its reset is answered, has failed; one box names
// the write and says the instrument closes the connection. The user's "Открыть соединение" then,
// accepted and closed the same way, is told in one box too.
TEST_F(StreamEndWindowTest, AConnectionTheInstrumentClosesAtOnceIsToldInOneBox)
{
    ShowPage("tsTuner");
    TypeInto(Control<QLineEdit>(form, "edSetPower"), "5");
    instrument.SetFaultOnce(P_RF_OUT, Fault::Short);
    instrument.CloseEachConnection(true);
    const int connections = instrument.Connections();
    Click("btSetPower");
    ASSERT_TRUE(WaitUntil([&] { return !form.Unit().IsConnected() && !Told().empty(); }, kWaitMs));
    EXPECT_EQ(instrument.Connections(), connections + 1);
    ASSERT_EQ(Told().size(), 1u) << Told().back();
    EXPECT_EQ(Told().front(), Closed("Прибор передал неполный ответ на запрос XR_SET "
                                     "P_RF_OUT\nПрибор закрывает соединение"));
    EXPECT_EQ(Caption(), "Открыть соединение");

    messages.shown.clear();
    Click("btClientConnect");
    ASSERT_TRUE(WaitUntil([&] { return instrument.Connections() == connections + 2 && !Told().empty(); }, kWaitMs))
        << instrument.Connections() - connections << " connections";
    EXPECT_EQ(Told(), std::vector<std::string>{Closed("Прибор закрывает соединение")});
    EXPECT_TRUE(WaitUntil([&] { return Caption() == "Открыть соединение"; }, kWaitMs));
    test_support::SaveScreenshot(form, "client_connection_closed_by_the_instrument");

    instrument.CloseEachConnection(false);
    messages.shown.clear();
    Click("btClientConnect");
    ASSERT_TRUE(Settled());
    EXPECT_TRUE(Told().empty()) << Told().front();
}

// A read left unanswered, and the new connection never accepted (the instrument's queue full):
// the window says the connection is being opened again; the power "Установить" clicked then is
// named within its answer time, in one box that names the read, says the instrument took no new
// connection, and the window ends closed.
TEST_F(StreamEndWindowTest, ANewConnectionThatNeverOpensEndsWithinTheAnswerTime)
{
    ShowPage("tsTuner");
    TypeInto(Control<QLineEdit>(form, "edSetPower"), "5");
    instrument.HangConnects();
    instrument.SetFault(P_MINMAX, Fault::Silent);
    // The tool's time runs on by the read's answer time while it waits, then stands: the new
    // connection's own bound ends it, the connect's (its answer time, on the socket's timer).
    {
        ToolClock clock(form.Unit().Exchange());
        const ClockSteps steps(
            clock, {{[&] { return form.Unit().Exchange().Waiting(); }, kAnswerWaitMs + 1}});
        ASSERT_TRUE(WhileReopening("btGetParams", [&] {
            EXPECT_TRUE(Told().empty()) << Told().front();
            test_support::SaveScreenshot(form, "client_tuner_while_reopening");
            Click("btSetPower");
        }));
        ASSERT_TRUE(WaitUntil([&] { return ToldOf("XR_SET P_RF_OUT") == 1; }, kWaitMs));
        EXPECT_FALSE(clock.RanOut());
    }
    ASSERT_EQ(Told().size(), 1u);
    EXPECT_TRUE(Told().back().starts_with("Прибор не ответил на запрос XR_GET P_MINMAX\nПрибор не принимает новое соединение"))
        << Told().back();
    EXPECT_TRUE(WaitUntil([&] { return !form.Unit().IsConnected(); }, kWaitMs));
    EXPECT_EQ(Caption(), "Открыть соединение");
    EXPECT_EQ(Taken(XR_SET, P_RF_OUT), 0u);
}

// The user gives up on a new connection that hangs after a cut write, and after a cut read.
TEST_F(StreamEndWindowTest, TheUsersCloseAfterACutWriteWhileTheNewConnectionHangsIsToldClosed)
{
    CloseWhileTheNewConnectionHangs("btSetPower", P_RF_OUT, "XR_SET P_RF_OUT");
}

TEST_F(StreamEndWindowTest, TheUsersCloseAfterACutReadWhileTheNewConnectionHangsIsToldClosed)
{
    CloseWhileTheNewConnectionHangs("btGetParams", P_MINMAX, "XR_GET P_MINMAX");
}

// The instrument closes the link in the middle of the answer to the limits' read, which the click
// waits for, or to a power write no wait runs for: one error box names the request, says the link
// broke and that the connection is closed; the user opens it again and it works.
TEST_F(StreamEndWindowTest,
       ALinkClosedInTheMiddleOfAnAnswerIsToldNamingTheRequestAndTheClosedConnection)
{
    struct Case {
        const char* button;
        std::uint16_t command;
        std::uint16_t parameter;
        const char* request;
    };
    const Case cases[] = {
        {"btGetParams", XR_GET, P_MINMAX, "XR_GET P_MINMAX"},
        {"btSetPower", XR_SET, P_RF_OUT, "XR_SET P_RF_OUT"},
    };
    ShowPage("tsTuner");
    TypeInto(Control<QLineEdit>(form, "edSetPower"), "5");
    client::PacketExchange& exchange = form.Unit().Exchange();
    for (const Case& c : cases) {
        SCOPED_TRACE(c.button);
        ASSERT_TRUE(Settled());
        messages.shown.clear();
        // Half the answer is in, the rest never comes: the instrument closes the link.
        instrument.SetFaultOnce(c.parameter, Fault::Split);
        exchange.SetAnswerGapMs(kWaitMs);
        const std::size_t taken = Taken(c.command, c.parameter);
        QTimer link;
        QObject::connect(&link, &QTimer::timeout, &form, [&] {
            if (Taken(c.command, c.parameter) == taken || !exchange.State().Answer.InPart())
                return;
            link.stop();
            instrument.DropConnection();
        });
        link.start(1);
        Click(c.button);
        ASSERT_TRUE(
            WaitUntil([&] { return !form.Unit().IsConnected() && !Told().empty(); }, kWaitMs));
        exchange.SetAnswerGapMs(client::PacketExchange::kAnswerGapMs);
        ASSERT_EQ(Told().size(), 1u) << ::testing::PrintToString(Told());
        const std::string box = Told().front();
        EXPECT_TRUE(box.starts_with("Разрыв соединения с сервером")) << box;
        EXPECT_NE(box.find(c.request), std::string::npos) << box;
        EXPECT_TRUE(box.ends_with(std::string("\n") + std::string(client::kConnectionClosed)))
            << box;
        EXPECT_EQ(messages.shown.back().icon, components::Icon::Error);
        EXPECT_EQ(Caption(), "Открыть соединение");
        if (c.command == XR_GET)
            test_support::SaveScreenshot(form, "client_link_closed_in_the_middle_of_a_read");

        Click("btClientConnect");
    }
    ASSERT_TRUE(Settled());
    ReadTemperature();
}

} // namespace

// What the service tool tells of failures and refusals, and when: boxes against a host whose
// stream fails and whose new connection answers or fails as each case scripts it.
#include "client/FailureTelling.h"
#include "client/ToolHost.h"

#include <gtest/gtest.h>

#include <functional>
#include <optional>
#include <string>
#include <vector>

namespace {

using client::FailureTelling;

// The last line of the box of a stream's end: the connection open again, or closed.
const std::string kOpen = "\n" + std::string(client::kConnectionRecovered);
const std::string kClosed = "\n" + std::string(client::kConnectionClosed);

// Boxes as the user sees them, in order: errors begin with "!".
struct Host : client::ITellingHost {
    void TellMessage(const std::string& text) override { boxes.push_back(text); }
    void TellError(const std::string& text) override { boxes.push_back("!" + text); }
    bool StreamFailing() const override { return failing; }
    void WaitForNewConnection() override
    {
        ++waits;
        if (failing && newConnection)
            newConnection();
    }
    std::vector<std::string> boxes;
    bool failing = false;
    int waits = 0;
    // What the new connection does while a click waits for it.
    std::function<void()> newConnection;
};

struct FailureTellingTest : ::testing::Test {
    Host host;
    FailureTelling telling{host};
    // The new connection takes a whole answer, or the tool stops.
    void Recover()
    {
        host.failing = false;
        telling.Recovered();
    }
    void Stop(const std::string& why)
    {
        host.failing = false;
        telling.Stopped(why);
    }
};

// Without a failing stream everything is told at once; inside an action refusals wait for its end.
// A refusal is an error box.
TEST_F(FailureTellingTest, RefusalsWaitForTheActionAndComeBeforeItsError)
{
    telling.Refused({-3, "XR_RESET"});
    EXPECT_EQ(host.boxes,
              std::vector<std::string>{"!Критическая ошибка в ответе -3 на запрос XR_RESET"});
    host.boxes.clear();
    {
        const FailureTelling::Action action(telling);
        {
            const FailureTelling::Action inner(telling);
            EXPECT_FALSE(inner.Outermost());
            telling.Refused({-3, "XR_SET P_RF_OUT"});
        }
        telling.Refused({-3, "XR_GET P_MINMAX"});
        EXPECT_TRUE(host.boxes.empty());
        telling.ClickFailed("Прибор не ответил на запрос XR_GET P_MINMAX", action.Outermost(),
                            client::WaitEnd::TimedOut);
    }
    EXPECT_EQ(host.boxes,
              (std::vector<std::string>{
                  "!Критическая ошибка в ответе -3 на запросы XR_SET P_RF_OUT, XR_GET P_MINMAX",
                  "!Прибор не ответил на запрос XR_GET P_MINMAX"}));
    EXPECT_EQ(host.waits, 1);
    // A refusal taken into another box is told no more.
    {
        const FailureTelling::Action action(telling);
        telling.Refused({-5, "XR_SET P_BOOTROM"});
        EXPECT_EQ(telling.TakeRefusals(), "Критическая ошибка в ответе -5 на запрос XR_SET P_BOOTROM");
    }
    EXPECT_EQ(host.boxes.size(), 2u);
}

// An action that met refusals and then the stop tells them in that order at its end: what the
// instrument refused happened before it stopped answering.
TEST_F(FailureTellingTest, AnActionsRefusalsAreToldBeforeItsStop)
{
    {
        const FailureTelling::Action action(telling);
        telling.Refused({-3, "XR_SET P_RF_OUT"});
        host.failing = true;
        telling.Failure("Прибор передал неполный ответ на запрос XR_GET P_MINMAX");
        Stop("stop");
        EXPECT_TRUE(host.boxes.empty());
    }
    EXPECT_EQ(host.boxes,
              (std::vector<std::string>{
                  "!Критическая ошибка в ответе -3 на запрос XR_SET P_RF_OUT",
                  "!Прибор передал неполный ответ на запрос XR_GET P_MINMAX\nstop" + kClosed}));
}

// Failures met while the stream fails are held and told in one box with what the new connection
// does: once it answers (after the action that runs), or in the stop's box.
TEST_F(FailureTellingTest, FailuresHeldAreToldWithTheNewConnectionsOutcome)
{
    struct Case {
        const char* name;
        bool inAction;
        bool stops;
        std::vector<std::string> boxes;
    };
    const Case cases[] = {
        {"answered", false, false, {"A\nB"}},
        {"answered during an action", true, false, {"A\nB"}},
        {"stopped", false, true, {"!A\nB\nstop" + kClosed}},
        {"stopped during an action", true, true, {"!A\nB\nstop" + kClosed}},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.name);
        Host fresh;
        FailureTelling told(fresh);
        fresh.failing = true;
        std::optional<FailureTelling::Action> action;
        if (c.inAction)
            action.emplace(told);
        told.Failure("A");
        told.Failure("B");
        fresh.failing = false;
        if (c.stops)
            told.Stopped("stop");
        else
            told.Recovered();
        EXPECT_EQ(fresh.boxes.empty(), c.inAction);
        action.reset();
        EXPECT_EQ(fresh.boxes, c.boxes);
    }
}

// The box of a stream's end, whether the new connection answered, the tool stopped or the user
// closed the connection before the new one answered (the user's click is an action), during an
// action or not, is an error box whose last line says where the connection stands.
TEST_F(FailureTellingTest, AStreamsEndIsToldWithWhereTheConnectionStands)
{
    const std::string recovered(client::kConnectionRecovered);
    const std::string closed(client::kConnectionClosed);
    enum class Then { Answers, Stops, UserCloses };
    struct Case {
        const char* name;
        bool inAction;
        Then then;
        std::string box;
    };
    const Case cases[] = {
        {"answered", false, Then::Answers, "!A\n" + recovered},
        {"answered during an action", true, Then::Answers, "!A\n" + recovered},
        {"stopped", false, Then::Stops, "!A\nstop\n" + closed},
        {"stopped during an action", true, Then::Stops, "!A\nstop\n" + closed},
        {"closed by the user", true, Then::UserCloses, "!A\n" + closed},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.name);
        Host fresh;
        FailureTelling told(fresh);
        std::optional<FailureTelling::Action> action;
        if (c.inAction)
            action.emplace(told);
        told.StreamEnded();
        fresh.failing = true;
        told.Failure("A");
        fresh.failing = false;
        if (c.then == Then::Stops)
            told.Stopped("stop");
        if (c.then == Then::Answers)
            told.Recovered();
        action.reset();
        EXPECT_EQ(fresh.boxes, std::vector<std::string>{c.box});
        // What comes later is no stream's end.
        told.Failure("B");
        EXPECT_EQ(fresh.boxes.back(), "B");
    }
}

// A refusal the new connection brings while the stream fails is no answer it recovers with: it
// is told in the stop's one box, after the failures held before it.
TEST_F(FailureTellingTest, ARefusalWhileTheStreamFailsIsToldInTheStopsBox)
{
    host.failing = true;
    telling.Failure("Прибор передал неполный ответ на запрос XR_SET P_RF_OUT");
    telling.Refused({-3, "XR_RESET"});
    EXPECT_TRUE(host.boxes.empty());
    Stop("stop");
    EXPECT_EQ(host.boxes,
              std::vector<std::string>{"!Прибор передал неполный ответ на запрос XR_SET P_RF_OUT\n"
                                       "Критическая ошибка в ответе -3 на запрос XR_RESET\nstop" +
                                       kClosed});
}

// A write agreed to after the connection ended is named at the end of the action that asked: with
// the failures held and why the tool stopped when it stopped meanwhile, in one box.
TEST_F(FailureTellingTest, AWriteAgreedToAfterTheConnectionEndedIsToldAtTheEndOfItsAction)
{
    const std::string notSent = "Запрос не отправлен в прибор: XR_SET P_BOOTROM; в прибор ничего не записано";
    {
        const FailureTelling::Action action(telling);
        telling.WriteNotSent(notSent);
        EXPECT_TRUE(host.boxes.empty());
    }
    EXPECT_EQ(host.boxes, std::vector<std::string>{notSent});
    host.boxes.clear();
    {
        const FailureTelling::Action action(telling);
        host.failing = true;
        telling.Failure("Прибор передал неполный ответ на запрос XR_SET P_RF_OUT");
        Stop("stop");
        telling.WriteNotSent(notSent);
        EXPECT_TRUE(host.boxes.empty());
    }
    EXPECT_EQ(host.boxes, std::vector<std::string>{
                              "!Прибор передал неполный ответ на запрос XR_SET P_RF_OUT\n" +
                              notSent + "\nstop" + kClosed});
}

// What a request no wait runs for tells when it fails: a parameter's write or a wrong signature
// is named, a reset never; the requests dropped with it follow in the same box.
TEST_F(FailureTellingTest, AFailedRequestIsToldAsItsKindAndEndSay)
{
    using client::RequestKey;
    using client::WaitEnd;
    struct Case {
        const char* name;
        RequestKey request;
        WaitEnd end;
        std::vector<std::string> dropped;
        std::vector<std::string> boxes;
    };
    const Case cases[] = {
        {"a write cut", {XR_SET, P_RF_OUT}, WaitEnd::Short, {},
         {"Прибор передал неполный ответ на запрос XR_SET P_RF_OUT"}},
        {"a write unanswered, a read dropped", {XR_SET, P_RF_OUT}, WaitEnd::TimedOut, {"XR_GET P_MINMAX"},
         {"Прибор не ответил на запрос XR_SET P_RF_OUT\nЗапрос не отправлен в прибор: XR_GET P_MINMAX"}},
        {"a write answered with another command", {XR_SET, P_RF_OUT}, WaitEnd::Other, {},
         {"Прибор ответил на запрос XR_SET P_RF_OUT другой командой"}},
        {"a read cut", {XR_GET, P_MINMAX}, WaitEnd::Short, {}, {}},
        {"a read met a wrong signature", {XR_GET, P_MINMAX}, WaitEnd::WrongSignature, {},
         {"Неправильная сигнатура в ответе на запрос XR_GET P_MINMAX"}},
        {"a reset alone", {XR_RESET, std::nullopt}, WaitEnd::WrongSignature, {}, {}},
        {"a reset with a write dropped", {XR_RESET, std::nullopt}, WaitEnd::WrongSignature, {"XR_SET P_RF_OUT"},
         {"Неправильная сигнатура\nЗапрос не отправлен в прибор: XR_SET P_RF_OUT"}},
        {"a reset cut, a write dropped", {XR_RESET, std::nullopt}, WaitEnd::Short, {"XR_SET P_RF_OUT"},
         {"Запрос не отправлен в прибор: XR_SET P_RF_OUT"}},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.name);
        Host fresh;
        FailureTelling told(fresh);
        told.RequestFailed(c.request, c.end, c.dropped, false);
        EXPECT_EQ(fresh.boxes, c.boxes);
        EXPECT_EQ(told.TakeResetFailure(), "");
    }
}

// The failure of the tool's own reset that a waited request stood behind is there for the box of
// the action whose request it was, once, and goes with that action.
TEST_F(FailureTellingTest, TheOwnResetsFailureServesTheRunningActionOnce)
{
    const client::RequestKey reset{XR_RESET, std::nullopt};
    {
        const FailureTelling::Action action(telling);
        telling.RequestFailed(reset, client::WaitEnd::WrongSignature, {}, true);
        EXPECT_EQ(telling.TakeResetFailure(), "Неправильная сигнатура в ответе на запрос XR_RESET");
        EXPECT_EQ(telling.TakeResetFailure(), "");
        telling.RequestFailed(reset, client::WaitEnd::TimedOut, {}, true);
    }
    EXPECT_EQ(telling.TakeResetFailure(), "");
    EXPECT_TRUE(host.boxes.empty());
}

// A click whose wait gave up on its request before it went out, a write sent before it still
// unanswered, is told at once, cause first, ending with the connection open and waiting for that
// write's answer; when the stream's end brought failures first, the box of that end tells it as
// before.
TEST_F(FailureTellingTest, AClickNotSentBehindAnUnansweredRequestIsToldWithThatRequest)
{
    const client::RequestKey write{XR_SET, P_RF_OUT};
    struct Case {
        const char* name;
        bool streamEnded;
        std::vector<std::string> boxes;
    };
    const Case cases[] = {
        {"the stream works",
         false,
         {"!Прибор ещё не ответил на запрос XR_SET P_RF_OUT, отправленный раньше\nclick\n"
          "Соединение с прибором открыто; ответ на запрос XR_SET P_RF_OUT ещё ожидается."}},
        {"the stream ended first", true, {"!dropped\nclick" + kOpen}},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.name);
        Host fresh;
        FailureTelling told(fresh);
        {
            const FailureTelling::Action action(told);
            if (c.streamEnded) {
                fresh.failing = true;
                told.StreamEnded();
                told.Failure("dropped");
                fresh.newConnection = [&] {
                    fresh.failing = false;
                    told.Recovered();
                };
            }
            told.ClickFailed("click", action.Outermost(), client::WaitEnd::NotSent, write);
        }
        EXPECT_EQ(fresh.boxes, c.boxes);
    }
}

// A click that fails with the stream waits for the new connection; one box tells it all, the
// click's error box when the new connection answers, the stop's when the tool stops, meanwhile or
// before the click failed: a click whose request went out names its own failure first of what the
// stream's end brought, before the requests that end dropped unsent (what was held before that
// end stays before it); a click whose request was dropped unsent is named after them, and not at
// all when the stop dropped it (the stop's own list names it); a click that failed of itself, with
// no wait of its own, after them too.
TEST_F(FailureTellingTest, AClickFailingWithTheStreamIsToldWithWhatTheNewConnectionDoes)
{
    struct Case {
        const char* name;
        std::optional<client::WaitEnd> end; // how the click's wait ended: none, it waited for none
        bool heldBefore; // a failure held before the stream's end, not told yet
        enum { Stops, StoppedBefore, Answers } newConnection;
        std::vector<std::string> boxes;
    };
    const Case cases[] = {
        {"its request cut, the tool stops",
         client::WaitEnd::Short,
         false,
         Case::Stops,
         {"!click\ndropped\nstop" + kClosed}},
        {"its request cut, the tool stopped before",
         client::WaitEnd::Short,
         false,
         Case::StoppedBefore,
         {"!click\ndropped\nstop" + kClosed}},
        {"its request cut after a failure held",
         client::WaitEnd::Short,
         true,
         Case::Stops,
         {"!earlier\nclick\ndropped\nstop" + kClosed}},
        {"its request cut, the new connection answers",
         client::WaitEnd::Short,
         false,
         Case::Answers,
         {"!click\ndropped" + kOpen}},
        {"its request cut after a failure held, the new connection answers",
         client::WaitEnd::Short,
         true,
         Case::Answers,
         {"!earlier\nclick\ndropped" + kOpen}},
        {"not sent, the tool stops",
         client::WaitEnd::NotSent,
         false,
         Case::Stops,
         {"!dropped\nclick\nstop" + kClosed}},
        {"not sent, dropped by the stop",
         client::WaitEnd::NotSent,
         false,
         Case::StoppedBefore,
         {"!dropped\nstop" + kClosed}},
        {"not sent, the new connection answers",
         client::WaitEnd::NotSent,
         false,
         Case::Answers,
         {"!dropped\nclick" + kOpen}},
        {"failed of itself, the tool stops",
         std::nullopt,
         false,
         Case::Stops,
         {"!dropped\nclick\nstop" + kClosed}},
        {"failed of itself, the new connection answers",
         std::nullopt,
         false,
         Case::Answers,
         {"!dropped\nclick" + kOpen}},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.name);
        Host fresh;
        FailureTelling told(fresh);
        {
            const FailureTelling::Action action(told);
            if (c.heldBefore) {
                fresh.failing = true;
                told.Failure("earlier");
                fresh.failing = false;
                told.Recovered();
            }
            fresh.failing = true;
            told.StreamEnded();
            told.Failure("dropped");
            fresh.newConnection = [&] {
                fresh.failing = false;
                if (c.newConnection == Case::Answers)
                    told.Recovered();
                else
                    told.Stopped("stop");
            };
            if (c.newConnection == Case::StoppedBefore)
                fresh.newConnection();
            told.ClickFailed("click", action.Outermost(), c.end);
            if (c.newConnection != Case::Answers) {
                EXPECT_TRUE(fresh.boxes.empty());
            }
        }
        EXPECT_EQ(fresh.boxes, c.boxes);
    }
}

} // namespace

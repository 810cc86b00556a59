// The keep-alive and the socket poll of the service tool's window against a scripted
// instrument: the reset after the idle time, its count restarted by each send, no reset while
// a wait runs, and the keep-alive's reset answered with an error, not at all, or by a dropped
// connection.
#include "ClientFixtures.h"
#include "support/Poll.h"

#include <gtest/gtest.h>

using namespace client_test;
using namespace scripted;
using namespace std::chrono_literals;

namespace {

const Bytes kResetAnswer = Answer(XR_RESET, 1, 0, 1, 0x20);
constexpr const char* kTimer = "TimerKeepConnect";

TEST(KeepAliveTest, EachSendRestartsTheCountAndTheTimerResets)
{
    struct Case {
        const char* name;
        Step keepAlive;
        std::vector<std::string> errors;
        bool connected;
    };
    const Bytes reset2 = ToolRequest(XR_RESET, 2, 1, 0x20);
    const Case cases[] = {
        {"answered", scripted::Answer(reset2, Answer(XR_RESET, 2, 0, 1, 0x20)), {}, true},
        {"error status", scripted::Answer(reset2, Answer(XR_RESET, 2, -32766, 1, 0x20)),
         {"Критическая ошибка в ответе -32766 на запрос XR_RESET"}, true},
        {"silence", Step{reset2, {}}, {}, true},
        {"dropped connection", Step{reset2, {}, After::Close}, {}, false},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.name);
        ScriptedInstrument instrument({scripted::Answer(ResetRequest(), kResetAnswer), c.keepAlive});
        Tool tool;
        EXPECT_FALSE(tool.view.timers[kTimer]);
        tool.Connect(instrument.Port());
        EXPECT_TRUE(tool.view.timers[kTimer]);
        const int starts = tool.view.timerStarts[kTimer];
        EXPECT_TRUE(tool.unit.Exchange().WaitForAnswer(1));
        tool.unit.TimerKeepConnectTimer();
        EXPECT_EQ(tool.view.timerStarts[kTimer], starts + 1); // the reset went out: the count starts again
        tool.socket.ServeUntil([&] { return tool.unit.Exchange().State().LastAnswerId >= 2 || !tool.unit.IsConnected(); }, 1000);
        EXPECT_EQ(tool.view.errors, c.errors);
        EXPECT_EQ(tool.unit.IsConnected(), c.connected);
        EXPECT_EQ(tool.view.timers[kTimer], c.connected);
        // Disconnected, the timer sends nothing.
        if (!c.connected)
            tool.unit.TimerKeepConnectTimer();
        EXPECT_EQ(instrument.Finish(), std::vector<std::string>{});
    }
}

// Neither the keep-alive nor Enter in a parameter field sends while a wait runs.
TEST(KeepAliveTest, NothingElseGoesOutWhileAWaitRuns)
{
    ScriptedInstrument instrument({scripted::Answer(ResetRequest(), kResetAnswer),
                                   Step{ToolRequest(XR_TEST, 2, 1, 0x20), {Chunk{Answer(XR_TEST, 2, 0, 1, 0x20), 300ms}}}});
    Tool tool;
    tool.Connect(instrument.Port());
    int fired = 0;
    tool.view.SetChecked("rbP_AVERAGING", true);
    tool.socket.duringWait = [&] {
        ++fired;
        tool.unit.TimerKeepConnectTimer();
        char key = '\r';
        tool.unit.KeyPress("edAVERAGING", key);
    };
    EXPECT_TRUE(tool.unit.Exchange().SendCommandAndWait(XR_TEST, 1, 2, 0, {}, {}));
    tool.socket.duringWait = nullptr;
    EXPECT_GT(fired, 0);
    EXPECT_EQ(instrument.Finish(), std::vector<std::string>{});
}

TEST(KeepAliveTest, UncheckedKeepAliveStaysOff)
{
    ScriptedInstrument instrument({scripted::Answer(ResetRequest(), kResetAnswer)});
    Tool tool;
    tool.view.SetChecked("cbKeepConnect", false);
    tool.Connect(instrument.Port());
    EXPECT_FALSE(tool.view.timers[kTimer]);
    EXPECT_EQ(tool.view.timerStarts[kTimer], 0);
    EXPECT_EQ(instrument.Finish(), std::vector<std::string>{});
}

// Answers are taken in by the one-second poll even when no read event is served.
TEST(KeepAliveTest, ThePollTakesInAnAnswer)
{
    ScriptedInstrument instrument({scripted::Answer(ResetRequest(), kResetAnswer),
                                   scripted::Answer(ToolRequest(XR_TEST, 2, 1, 0x20), Answer(XR_TEST, 2, 0, 1, 0x20))});
    Tool tool;
    tool.Connect(instrument.Port());
    ASSERT_TRUE(tool.unit.Exchange().WaitForAnswer(1));
    tool.unit.Click("btXR_TEST");
    ASSERT_TRUE(test_support::PollUntil([&] { return tool.socket.BytesAvailable() >= HEADER_SIZE; }, 3s));
    EXPECT_EQ(tool.unit.Exchange().State().LastAnswerId, 1u);
    tool.unit.Timer1Timer();
    EXPECT_EQ(tool.unit.Exchange().State().LastAnswerId, 2u);
    EXPECT_EQ(instrument.Finish(), std::vector<std::string>{});
}

// The keep-alive fires while the connection opens again after a read the instrument left
// unanswered: its reset, made then, is dropped with the old stream and never named, as nobody
// asked for it; only the new connection's own reset goes out.
TEST(KeepAliveTest, AKeepAliveWhileTheConnectionOpensAgainIsNeverNamed)
{
    ConnectedTool f({scripted::Answer(ResetRequest(), kResetAnswer),
                     Step{ToolRequest(XR_GET, 2, 1, 0x10, Le(P_AVERAGING, 2)), {}}, ResetStep(1)});
    Tool& tool = f.tool;
    tool.unit.Exchange().SendCommand(XR_GET, 1, 1, 0, client::ParameterBytes(P_AVERAGING), {});
    ASSERT_TRUE(tool.socket.ServeUntil([&] { return tool.socket.reopened == 1; }));
    tool.unit.TimerKeepConnectTimer();
    ASSERT_TRUE(tool.Reopened());
    EXPECT_TRUE(tool.view.messages.empty()) << tool.view.messages.front();
    EXPECT_EQ(f.instrument.Finish(), std::vector<std::string>{});
}

} // namespace

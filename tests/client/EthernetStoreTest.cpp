// Storing Ethernet settings from the user page against a scripted instrument: every check in
// one table (each refusal sends nothing after the reset), the echo's answers, the questions,
// the bytes of the write; the default address after reading the instrument's MAC address; and
// one real echo to this computer's loopback address.
#include "ClientFixtures.h"
#include "client/EthernetStore.h"

#include <gtest/gtest.h>

#include <iostream>

using namespace client_test;
using namespace scripted;

namespace {

// The answer to reset Id 1, which goes out on connecting. Ids count on from there: in the store
// tests the click brings reset 2, and a write that follows carries Id 3.
const Bytes kResetAnswer = Answer(XR_RESET, 1, 0, 1, 0x20);
// The address 0.17.34.51.68.85 as the wire carries it, last part first: 85 is 0x55, 17 is 0x11.
const Bytes kMacBytes = {0x55, 0x44, 0x33, 0x22, 0x11, 0x00};

// Stands in for the network: each echo gets the one result given at construction, and the
// questions are kept so that a test can check who was asked and for how long.
class ScriptedEcho : public client::IIcmpEcho {
public:
    explicit ScriptedEcho(client::EchoResult result) : result_(std::move(result)) {}
    client::EchoResult Echo(const std::string& address, int timeoutMs) override
    {
        asked.push_back(address + " " + std::to_string(timeoutMs));
        return result_;
    }
    std::vector<std::string> asked;

private:
    client::EchoResult result_;
};

// One script step that expects reset `id` and answers it with status 0 under the same Id. A reset
// sent with another Id does not match the step.
Step Reset(std::uint32_t id)
{
    return scripted::Answer(ToolRequest(XR_RESET, id, 1, 0x20), Answer(XR_RESET, id, 0, 1, 0x20));
}

// Parameter Id, address, mask, port, MAC address and gateway, 22 bytes in all. The 20 bytes after
// the parameter Id are ten 2-byte values, hence the 10 and 0x20 in the headers around this body.
// Port 8888, the MAC address and the zero gateway are fixed, so they must agree with what
// FillUserPage types.
Bytes EthernetBody(std::uint32_t ip, std::uint32_t mask)
{
    return Le(P_ETHERNET, 2) + Le(ip, 4) + Le(mask, 4) + Le(8888, 2) + kMacBytes + Le(0, 4);
}

// Settings that pass every check: this computer is 127.0.0.1.
void FillUserPage(client::ControlModel& view)
{
    view.SetText("edUser_ip", "127.0.0.5");
    view.SetText("edUser_mask", "255.0.0.0");
    view.SetText("edUser_port", "8888");
    view.SetText("edUser_mac", "0.17.34.51.68.85");
    view.SetText("edUser_gateway", "0.0.0.0");
}

// Each case starts from settings that pass, changes what it is about, clicks once and compares the
// boxes, the questions and the bytes the instrument got. A case with `stored` 0 has no XR_SET in
// its script, so a write that slips past a check makes the case fail.
TEST(EthernetStoreTest, StoreChecksEveryFieldTheNetworkAndTheUser)
{
    using client::EchoResult;
    // The echo went out and nobody replied, which leaves the address free to take.
    const EchoResult noReply{true, "", "", "datagram"};
    const std::string questionPrefix = "Записать в прибор настройки Ethernet?";
    struct Case {
        const char* name;
        std::vector<std::pair<const char*, const char*>> edits;
        EchoResult echo;
        // Replies to the questions, in the order they are asked. With none queued a question
        // counts as agreed to, which is why the cases with an empty list can still end in a write.
        std::deque<bool> answers;
        std::vector<std::string> messages; // message boxes, then the error box's texts
        std::vector<std::string> questions; // "?" stands for the final confirmation
        std::uint32_t stored;              // address written, 0: nothing
    };
    const char* subnetNumber = "Неправильно заданы IP/маска подсети \nIP-адрес равен номеру подсети";
    const char* broadcast = "Неправильно заданы IP/маска подсети \nIP-адрес равен широковещательному";
    const char* computer = "Неправильно заданы IP адреса \nIP адреса прибора и локального компьютера равны";
    const Case cases[] = {
        {"MAC part 256", {{"edUser_mac", "0.17.34.51.68.256"}}, noReply, {}, {client::kBadMac}, {}, 0},
        {"MAC with hyphens", {{"edUser_mac", "00-11-22-33-44-55"}}, noReply, {}, {client::kBadMac}, {}, 0},
        {"port 0", {{"edUser_port", "0"}}, noReply, {}, {client::kBadPort}, {}, 0},
        {"gateway of three parts", {{"edUser_gateway", "10.0.0"}}, noReply, {}, {client::kBadGateway}, {}, 0},
        {"mask with a gap", {{"edUser_mask", "255.255.0.255"}}, noReply, {}, {client::kBadMask}, {}, 0},
        {"octet 256", {{"edUser_ip", "127.0.0.256"}}, noReply, {}, {client::kBadIp}, {}, 0},
        {"subnet number", {{"edUser_ip", "127.0.0.0"}, {"edUser_mask", "255.255.255.0"}}, noReply, {}, {subnetNumber}, {}, 0},
        {"broadcast", {{"edUser_ip", "127.0.0.255"}, {"edUser_mask", "255.255.255.0"}}, noReply, {}, {broadcast}, {}, 0},
        {"this computer", {{"edUser_ip", "127.0.0.1"}}, noReply, {}, {computer}, {}, 0},
        {"address taken", {}, EchoResult{true, "127.0.0.5", "", "raw"}, {}, {client::kAddressInUse}, {}, 0},
        {"the instrument answers itself", {}, EchoResult{true, "127.0.0.1", "", "raw"}, {}, {}, {"?"}, 0x7F000005},
        {"echo impossible, stop", {}, EchoResult{}, {false}, {}, {client::kEchoImpossible}, 0},
        {"echo impossible, go on", {}, EchoResult{}, {true, true}, {}, {client::kEchoImpossible, "?"}, 0x7F000005},
        {"other subnet, cancel", {{"edUser_ip", "192.168.0.5"}, {"edUser_mask", "255.255.255.0"}}, noReply, {false}, {},
         {client::kOtherSubnet}, 0},
        {"other subnet, go on", {{"edUser_ip", "192.168.0.5"}, {"edUser_mask", "255.255.255.0"}}, noReply, {true, true},
         {}, {client::kOtherSubnet, "?"}, 0xC0A80005},
        {"not confirmed", {}, noReply, {false}, {}, {"?"}, 0},
        {"commas", {{"edUser_ip", "127,0,0,5"}}, noReply, {}, {}, {"?"}, 0x7F000005},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.name);
        std::vector<Step> script = {scripted::Answer(ResetRequest(), kResetAnswer), Reset(2)};
        std::uint32_t mask = 0xFF000000;
        for (const auto& [edit, text] : c.edits)
            if (std::string_view(edit) == "edUser_mask")
                mask = 0xFFFFFF00;
        // The write comes after resets 1 and 2 and so has Id 3. Its answer repeats the body with
        // status 0.
        if (c.stored != 0) {
            const Bytes body = EthernetBody(c.stored, mask);
            script.push_back(scripted::Answer(ToolRequest(XR_SET, 3, 10, 0x20, body), Answer(XR_SET, 3, 0, 10, 0x20, body)));
        }
        ScriptedInstrument instrument(script);
        Tool tool;
        tool.Connect(instrument.Port());
        auto echo = std::make_unique<ScriptedEcho>(c.echo);
        // Taken before the pointer moves into the unit, which owns the echo from then on; the
        // reference holds as long as the unit keeps that echo.
        ScriptedEcho& asked = *echo;
        tool.unit.SetEcho(std::move(echo));
        FillUserPage(tool.view);
        // The edits come after the good settings, so they replace them field by field.
        for (const auto& [edit, text] : c.edits)
            tool.view.SetText(edit, text);
        tool.view.answers = c.answers;
        tool.unit.Click("btUserSetEthernet");
        // Serves the connection up to the last answer the script holds: the write's, or the second
        // reset's where nothing is stored.
        EXPECT_TRUE(tool.unit.Exchange().WaitForAnswer(c.stored != 0 ? 3 : 2));

        std::vector<std::string> shown = tool.view.messages;
        shown.insert(shown.end(), tool.view.errors.begin(), tool.view.errors.end());
        EXPECT_EQ(shown, c.messages);
        std::vector<std::string> questions = tool.view.questions;
        // The final question lists the settings and so differs from case to case; it is cut to "?"
        // here, and its full text has a test of its own. The other questions are compared whole.
        for (std::string& question : questions)
            if (question.rfind(questionPrefix, 0) == 0)
                question = "?";
        EXPECT_EQ(questions, c.questions);
        if (c.stored != 0) {
            // Exactly one echo per store, with a wait of 2000 ms.
            EXPECT_EQ(asked.asked, std::vector<std::string>{tool.view.Text("edUser_ip") + " 2000"});
            // A store also leaves its settings on the developer page, with the Ethernet parameter
            // chosen there.
            EXPECT_EQ(tool.view.Text("edETHERNET_mac"), "0.17.34.51.68.85");
            EXPECT_TRUE(tool.view.Checked("rbP_ETHERNET"));
        }
        EXPECT_EQ(instrument.Finish(), std::vector<std::string>{});
    }
}

// The address is typed with a leading space, a comma and a leading zero, " 127,0.0.05", and is
// shown as 127.0.0.5. The mask's commas turn into dots as well, while the MAC address is shown
// with the commas it was typed with.
TEST(EthernetStoreTest, TheConfirmationNamesEverySettingInItsPlainForm)
{
    ScriptedInstrument instrument({scripted::Answer(ResetRequest(), kResetAnswer), Reset(2)});
    Tool tool;
    tool.Connect(instrument.Port());
    tool.unit.SetEcho(std::make_unique<ScriptedEcho>(client::EchoResult{true, "", "", "raw"}));
    tool.view.SetText("edUser_ip", " 127,0.0.05");
    tool.view.SetText("edUser_mask", "255,0,0,0");
    tool.view.SetText("edUser_port", "8888");
    tool.view.SetText("edUser_mac", "0,17,34,51,68,85");
    tool.view.SetText("edUser_gateway", "0.0.0.0");
    // Declining keeps the script at its two resets: the question is all this test needs.
    tool.view.answers = {false};
    tool.unit.Click("btUserSetEthernet");
    EXPECT_TRUE(tool.unit.Exchange().WaitForAnswer(2));
    EXPECT_EQ(tool.view.questions, std::vector<std::string>{"Записать в прибор настройки Ethernet?\nIP-адрес: 127.0.0.5\n"
                                                            "Маска подсети: 255.0.0.0\nНомер порта: 8888\n"
                                                            "MAC-адрес: 0,17,34,51,68,85\nIP-адрес шлюза: 0.0.0.0"});
    EXPECT_EQ(instrument.Finish(), std::vector<std::string>{});
}

// The write itself waits for nothing: its answer is shown and dispatched like any other.
TEST(EthernetStoreTest, TheWritesAnswerErrorSilenceOrADroppedConnection)
{
    const Bytes body = EthernetBody(0x7F000005, 0xFF000000);
    const Bytes request = ToolRequest(XR_SET, 3, 10, 0x20, body);
    struct Case {
        const char* name;
        Step step;
        std::vector<std::string> errors;
        bool connected;
    };
    // Silence gives no error box and leaves the connection up, since nothing waits for this
    // answer. An error status is shown but does not disconnect; a closed link does both. The error
    // answer carries just the parameter Id as its body.
    const Case cases[] = {
        {"answered", scripted::Answer(request, Answer(XR_SET, 3, 0, 10, 0x20, body)), {}, true},
        {"error status", scripted::Answer(request, Answer(XR_SET, 3, -32766, 10, 0x20, Le(P_ETHERNET, 2))),
         {"Критическая ошибка в ответе -32766 на запрос XR_SET P_ETHERNET"}, true},
        {"silence", Step{request, {}}, {}, true},
        {"dropped connection", Step{request, {}, After::Close}, {LostDuring("XR_SET P_ETHERNET") + kClosedLine}, false},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.name);
        ScriptedInstrument instrument({scripted::Answer(ResetRequest(), kResetAnswer), Reset(2), c.step});
        Tool tool;
        tool.Connect(instrument.Port());
        tool.unit.SetEcho(std::make_unique<ScriptedEcho>(client::EchoResult{true, "", "", "raw"}));
        FillUserPage(tool.view);
        tool.unit.Click("btUserSetEthernet");
        // Waiting for answer 3 alone would not fit the cases where it never comes, so an error box
        // or a lost connection ends the wait too. The silent case meets none of the three and runs
        // the full 500 ms.
        tool.socket.ServeUntil([&] { return !tool.view.errors.empty() || !tool.unit.IsConnected() ||
                                            tool.unit.Exchange().State().LastAnswerId == 3; }, 500);
        EXPECT_EQ(tool.view.errors, c.errors);
        EXPECT_EQ(tool.unit.IsConnected(), c.connected);
        EXPECT_EQ(tool.view.Enabled("btUserSetEthernet"), c.connected);
        EXPECT_EQ(instrument.Finish(), std::vector<std::string>{});
    }
}

// Reads the instrument's settings, waits for them and stores the defaults with the MAC read.
TEST(EthernetStoreTest, TheDefaultAddressKeepsTheMacAddressRead)
{
    const Bytes ethernet = EthernetBody(0xC0A80001, 0xFFFFFF00);
    struct Case {
        const char* name;
        Bytes answer; // to the read of P_ETHERNET; none: silence
        std::vector<std::string> errors;
        std::vector<std::string> messages;
    };
    // The second answer claims ten 4-byte values and brings the 40 bytes to match, so it is
    // consistent in itself but not in the format asked for. It yields an error and no write.
    const Case cases[] = {
        {"answered", Answer(XR_GET, 3, 0, 10, 0x20, ethernet), {}, {}},
        {"in another format",
         Answer(XR_GET, 3, 0, 10, 0x40, Le(P_ETHERNET, 2) + Bytes(40, 0)),
         {client::kEthernetNotWhole},
         {}},
        // The new connection's reset goes unanswered too: the read's failure is told with the stop.
        {"silence", {}, {ToldWithTheStop("Прибор не ответил на запрос «Считать параметры»")}, {}},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.name);
        // Here the click brings two resets before it reads, so the four reads all carry Id 3, that
        // of the last reset.
        std::vector<Step> script = {scripted::Answer(ResetRequest(), kResetAnswer), Reset(2), Reset(3)};
        // Each read in its parameter's format, once the answer before it is in.
        script.push_back(Step{ToolRequest(XR_GET, 3, 10, 0x20, Le(P_ETHERNET, 2)), {}});
        // Any answer, even one in the wrong format, lets the other three reads follow. Silence
        // ends them at the first, so the script stops there.
        if (!c.answer.empty()) {
            script.back().reply.push_back(Chunk{c.answer});
            script.push_back(scripted::Answer(ToolRequest(XR_GET, 3, 0, 0x10, Le(P_SER_NUM, 2)),
                                              Answer(XR_GET, 3, 0, 0, 0x10, Le(P_SER_NUM, 2) + Bytes{'7', 0})));
            script.push_back(scripted::Answer(ToolRequest(XR_GET, 3, 0, 0x10, Le(P_DATES, 2)),
                                              Answer(XR_GET, 3, 0, 0, 0x10, Le(P_DATES, 2) + Bytes{'7', 0})));
            script.push_back(scripted::Answer(ToolRequest(XR_GET, 3, 2, 0x40, Le(P_RUN_TIME, 2)),
                                              Answer(XR_GET, 3, 0, 2, 0x40, Le(P_RUN_TIME, 2) + Le(60, 4) + Le(0, 4))));
        }
        const Bytes defaults = EthernetBody(0xA9FE00FE, 0xFFFF0000);
        if (c.errors.empty() && c.messages.empty()) {
            // The store brings its own reset, Id 4, and the write then takes Id 5.
            script.push_back(Reset(4));
            script.push_back(scripted::Answer(ToolRequest(XR_SET, 5, 10, 0x20, defaults), Answer(XR_SET, 5, 0, 10, 0x20, defaults)));
        }
        ScriptedInstrument instrument(script);
        Tool tool;
        tool.Connect(instrument.Port());
        // Keeps the silent case short; set before the click, whose reads wait by it.
        tool.unit.Exchange().SetAnswerWaitMs(400);
        tool.unit.SetEcho(std::make_unique<ScriptedEcho>(client::EchoResult{true, "", "", "raw"}));
        tool.unit.Click("btSetDefaultIPParams");
        if (c.errors.empty() && c.messages.empty()) {
            EXPECT_TRUE(tool.unit.Exchange().WaitForAnswer(5));
            EXPECT_EQ(tool.view.Text("edETHERNET_ip"), "169.254.0.254");
            EXPECT_EQ(tool.view.questions.size(), 2u); // another subnet, then the settings
        }
        EXPECT_EQ(tool.view.errors, c.errors);
        EXPECT_EQ(tool.view.errors, c.errors);
        EXPECT_EQ(instrument.Finish(), std::vector<std::string>{});
    }
}

// The one echo that leaves this process: to this computer's own loopback address.
TEST(EthernetStoreTest, TheEchoOfTheLoopbackAddressIsAnswered)
{
    // Uses the real implementation, so the outcome depends on what the system lets this process
    // open.
    const client::EchoResult result = client::IcmpEcho().Echo("127.0.0.1", client::kEchoTimeoutMs);
    // An echo that could not be sent says nothing about the code's handling of replies, so the
    // test is skipped with the reason instead of failing.
    if (!result.sent)
        GTEST_SKIP() << "no ICMP socket may be opened here: " << result.problem;
    // Leaves in the log which kind of socket was used, as that can differ between machines.
    std::cout << "ICMP echo over a " << result.socket << " socket\n";
    EXPECT_EQ(result.from, "127.0.0.1");
}

} // namespace

// Writes that ask first, agreed to after the connection ended while their question was up: not a
// byte goes out, and one error box names the write not sent, for a write of many requests saying
// that nothing was written, says the link was lost and that the connection is closed.
#include "ClientFixtures.h"

#include <gtest/gtest.h>

#include <functional>

using namespace client_test;
using namespace scripted;

namespace {

const Bytes kMinMaxId = Le(P_MINMAX, 2);

// The error box of a write not sent because the link was lost while its question was up: why,
// and that the connection is closed.
std::string LostWhileAsked(const std::string& notSent)
{
    return notSent + "\n" + client::kConnectionLost + kClosedLine;
}

struct Case {
    const char* button;
    const char* told;
    std::function<void(ConnectedTool&)> prepare = [](ConnectedTool&) {};
    std::vector<Step> before = {}; // what the click sends, answered, before it asks
};

void PrintTo(const Case& c, std::ostream* out)
{
    *out << c.button;
}

class WriteQuestionTest : public ::testing::TestWithParam<Case> {};

TEST_P(WriteQuestionTest, AgreedToAfterTheConnectionEndedSendsNothingAndSaysSo)
{
    const Case& c = GetParam();
    std::vector<Step> script{ResetStep(1)};
    script.insert(script.end(), c.before.begin(), c.before.end());
    ConnectedTool f(script);
    Tool& tool = f.tool;
    c.prepare(f);
    std::size_t sent = 0;
    tool.view.whileAsked = [&] {
        // The instrument goes away while the user reads the question.
        tool.socket.Close();
        tool.socket.Serve(0);
        sent = tool.socket.sent.size();
    };
    tool.unit.Click(c.button);
    ASSERT_EQ(tool.view.questions.size(), 1u);
    EXPECT_EQ(tool.socket.sent.size(), sent);
    EXPECT_EQ(tool.view.errors, std::vector<std::string>{LostWhileAsked(c.told)});
    EXPECT_TRUE(tool.view.messages.empty()) << tool.view.messages.front();
    EXPECT_EQ(f.instrument.Finish(), std::vector<std::string>{});
}

std::string Points()
{
    std::string text;
    for (int i = 0; i < 10; ++i)
        text += std::to_string(i) + "\t1\r\n";
    return text;
}

// The developer page's write of the table of `radio` from a file of ten points.
std::function<void(ConnectedTool&)> TableFile(const char* radio)
{
    return [radio](ConnectedTool& f) {
        f.tool.view.SetChecked(radio, true);
        f.tool.view.SetText("edROM_RAM_address", "0");
        f.tool.view.openNames.push_back(f.folder.Write("table.prn", Points()).string());
    };
}

std::function<void(ConnectedTool&)> Type(const char* edit, const char* text)
{
    return [edit, text](ConnectedTool& f) { f.tool.view.SetText(edit, text); };
}

const Case kCases[] = {
    {"btSetZeroRepairWorkTime", "Запрос не отправлен в прибор: XR_SET P_RUN_TIME"},
    {"btSetZeroAllWorkTime", "Запрос не отправлен в прибор: XR_SET P_RUN_TIME"},
    {"btSetSerial", "Запрос не отправлен в прибор: XR_SET P_SER_NUM"},
    {"btSetDates", "Запрос не отправлен в прибор: XR_SET P_DATES"},
    {"btSetParams", "Запрос не отправлен в прибор: XR_SET P_MINMAX",
     [](ConnectedTool& f) {
         for (const auto& [edit, text] : {std::pair{"edMinFreq", "10"}, {"edMaxFreq", "20000"}, {"edMinPower", "-10"},
                                          {"edMaxPower", "10"}, {"ed24GHzPower", "1"}, {"edRefDac", "2000"},
                                          {"edUnlevel420Dac", "300"}})
             f.tool.view.SetText(edit, text);
     }},
    // The DAC saves read the limits before they ask.
    {"btSaveRefDac", "Запрос не отправлен в прибор: XR_SET P_MINMAX", Type("edRefDac", "1234"),
     {ResetStep(2), ResetStep(3),
      scripted::Answer(ToolRequest(XR_GET, 3, 1, 0x20, kMinMaxId),
                       client_test::Answer(XR_GET, 3, 0, 12, 0x20, kMinMaxId + Bytes(24, 0)))}},
    {"btXR_SET", "Запрос не отправлен в прибор: XR_SET P_CALIBR", TableFile("rbP_CALIBR")},
    {"btXR_SET", "Запрос не отправлен в прибор: XR_SET P_EPROM; в прибор ничего не записано", TableFile("rbP_EPROM")},
    {"btSetCalibrMode", "Запрос не отправлен в прибор: XR_SET P_CALIBR"},
    {"btClearCalibr", "Запрос не отправлен в прибор: XR_SET P_EPROM; в прибор ничего не записано"},
    {"btAddRegulCurve", "Запрос не отправлен в прибор: XR_SET P_REGUL_CURVE; в прибор ничего не записано",
     Type("edRegulCurveFreq", "1000")},
    {"btAddRegCurve04", "Запрос не отправлен в прибор: XR_SET P_REGUL_CURVE; в прибор ничего не записано"},
    {"btCalibr04GHz", "Запрос не отправлен в прибор: XR_SET P_EPROM; в прибор ничего не записано"},
    {"btCalibr420GHz", "Запрос не отправлен в прибор: XR_SET P_CALIBR; в прибор ничего не записано"},
};

INSTANTIATE_TEST_SUITE_P(Paths, WriteQuestionTest, ::testing::ValuesIn(kCases),
                         [](const ::testing::TestParamInfo<Case>& info) {
                             return std::string(info.param.button) + std::to_string(info.index);
                         });

// The calibration mode's box, checked while the connection stands, goes back when the write it
// asks for can no longer go out.
TEST(WriteQuestionTest, TheCalibrationModeAgreedToAfterTheConnectionEndedStaysOff)
{
    ConnectedTool f({ResetStep(1)});
    Tool& tool = f.tool;
    tool.view.whileAsked = [&] {
        tool.socket.Close();
        tool.socket.Serve(0);
    };
    tool.view.SetChecked("cbCalibrMode", true);
    tool.unit.Click("cbCalibrMode");
    EXPECT_FALSE(tool.view.Checked("cbCalibrMode"));
    EXPECT_EQ(tool.view.errors, std::vector<std::string>{LostWhileAsked(
                                    "Запрос не отправлен в прибор: XR_SET P_CALIBR")});
    EXPECT_EQ(f.instrument.Finish(), std::vector<std::string>{});
}

} // namespace

// Parameter answers copied into the page controls, as they arrive from the socket: displayed
// first, then read back from the body memo.
#include "ClientFixtures.h"
#include "client/SeriesFile.h"
#include "support/Environment.h"

#include <gtest/gtest.h>

#include <cstdlib>
#include <filesystem>
#include <fstream>
#include <set>

using namespace client_test;
using scripted::Le;

namespace {

// Feeds one answer to the tool as if it had been read from the socket.
void Receive(Tool& tool, std::uint16_t command, std::uint8_t flagA, std::uint8_t flagB, const Bytes& body)
{
    const Bytes packet = Answer(command, 1, 0, flagA, flagB, body);
    ReceiveAnswers(tool.unit, packet);
}

TEST(AnswerDispatchTest, EthernetWordsShowAsAddresses)
{
    Tool tool;
    const Bytes body = {0x0D, 0x00, 0x01, 0x00, 0xA8, 0xC0, 0x00, 0xFF, 0xFF, 0xFF, 0xB8,
                        0x22, 0x55, 0x44, 0x33, 0x22, 0x11, 0x00, 0x00, 0x00, 0x00, 0x00};
    for (const bool signedValues : {false, true}) {
        tool.view.SetChecked("cbSignedFigers", signedValues);
        Receive(tool, XR_GET, 10, 0x20, body);
        for (const char* page : {"edETHERNET_", "edUser_"}) {
            const std::string p = page;
            EXPECT_EQ(tool.view.Text(p + "ip"), "192.168.0.1");
            EXPECT_EQ(tool.view.Text(p + "mask"), "255.255.255.0");
            EXPECT_EQ(tool.view.Text(p + "port"), "8888");
            EXPECT_EQ(tool.view.Text(p + "mac"), "0.17.34.51.68.85");
            EXPECT_EQ(tool.view.Text(p + "gateway"), "0.0.0.0");
        }
    }
}

TEST(AnswerDispatchTest, ValuesFillTheirControls)
{
    Tool tool;
    Receive(tool, XR_GET, 2, 0x40, Le(P_RUN_TIME, 2) + Le(125, 4) + Le(59, 4));
    EXPECT_EQ(tool.view.Text("edRUN_TIME_total"), "125");
    EXPECT_EQ(tool.view.Text("edUser_total"), "2");
    EXPECT_EQ(tool.view.Text("edUser_repair"), "0");

    for (const bool signedValues : {false, true}) {
        tool.view.SetChecked("cbSignedFigers", signedValues);
        Receive(tool, XR_SET, 2, 0x21, Le(P_RF_OUT, 2) + Le(0x0100, 2) + Le(0xF600, 2));
        EXPECT_EQ(tool.view.Text("edRF_OUT_power"), "-10");
        EXPECT_EQ(tool.view.Text("edSetPower"), "-10");
        EXPECT_EQ(tool.view.ItemIndex("rgRF_OUT_mode"), 1);
    }
    tool.view.SetChecked("cbSignedFigers", false);

    // 6553601 / 65536 shows as 100.000015258789 and must read back as 6553601.
    Receive(tool, XR_GET, 1, 0x42, Le(P_AVERAGING, 2) + Le(6553601, 4));
    EXPECT_EQ(tool.view.Text("edAVERAGING"), "6553601");

    Receive(tool, XR_GET, 1, 0x20, Le(P_CONFIG, 2) + Le(0x15, 2));
    EXPECT_TRUE(tool.view.Checked("cbSYNTH"));
    EXPECT_FALSE(tool.view.Checked("cbnCALIBR"));
    EXPECT_TRUE(tool.view.Checked("cbnA_AVER"));
    EXPECT_FALSE(tool.view.Checked("cbENABLE_A"));
    EXPECT_TRUE(tool.view.Checked("cbENABLE_B"));

    // A P_RAM read of register 0x10 fills the four ADC read fields.
    Receive(tool, XR_GET, 8, 0x20, Le(P_RAM, 2) + Le(0x0020, 2) + Le(0x00FE, 2) + Le(8, 2) + Le(0, 2) + Le(0xA1, 2) +
                                       Le(0xB2, 2) + Le(0xC3, 2) + Le(0x1D4, 2));
    EXPECT_EQ(tool.view.Text("edROM_RAM_address"), "0x00FE0020");
    EXPECT_EQ(tool.view.Text("edPLDAddressReceive"), "0x10");
    EXPECT_EQ(tool.view.Text("edADCRead1byte"), "0xA1");
    EXPECT_EQ(tool.view.Text("edADCRead4byte"), "0x1D4");

    Receive(tool, XR_GET, 0, 0x10, Le(P_SER_NUM, 2) + Bytes{0xCA, 0x35, 0xD2, 0x00, 0x00});
    EXPECT_EQ(tool.view.Text("mUser_serial"), "К5Т");
    EXPECT_EQ(tool.view.Text("mTuner_serial"), "К5Т");
}

TEST(AnswerDispatchTest, MinMaxNeedsTwelveValuesForTheUnlevelledDac)
{
    Tool tool;
    Bytes words;
    for (const int w : {0xCA00, 0x3B9A, 0, 0xC800, 0xA817, 4, 0xEC00, 0x1400, 0x0300, 1234, 0, 0x0640})
        words = words + Le(static_cast<std::uint64_t>(w), 2);
    Receive(tool, XR_GET, 12, 0x20, Le(P_MINMAX, 2) + words);
    EXPECT_EQ(tool.view.Text("edMinFreq"), "1000");
    EXPECT_EQ(tool.view.Text("edMaxFreq"), "20000");
    EXPECT_EQ(tool.view.Text("edMinPower"), "-20");
    EXPECT_EQ(tool.view.Text("edMaxPower"), "20");
    EXPECT_EQ(tool.view.Text("ed24GHzPower"), "3");
    EXPECT_EQ(tool.view.Text("edRefDac"), "1234");
    EXPECT_EQ(tool.view.Text("edUnlevel420Dac"), "100");
    Receive(tool, XR_GET, 11, 0x20, Le(P_MINMAX, 2) + Bytes(words.begin(), words.begin() + 22));
    EXPECT_EQ(tool.view.Text("edUnlevel420Dac"), "Unknown");
}

// Memory ranges and temperatures have fixed layouts: an answer shows the same fields whatever
// value size its FlagB gives (the instrument echoes the request's), as a display of its values
// would read them back.
TEST(AnswerDispatchTest, FixedLayoutsShowTheSameFieldsWhateverValueSizeTheAnswerCarries)
{
    const Bytes adcWindow = Le(P_RAM, 2) + Le(0xFE0020, 4) + Le(8, 4) + Le(0xA1, 2) + Le(0xB2, 2) + Le(0xC3, 2) + Le(0x1D4, 2);
    const Bytes register5 = Le(P_RAM, 2) + Le(0xFE000A, 4) + Le(2, 4) + Le(0x5A, 2);
    const Bytes memory = Le(P_RAM, 2) + Le(4096, 4) + Le(16, 4) + Bytes(16, 0x77);
    const Bytes eprom = Le(P_EPROM, 2) + Le(70000, 4) + Le(16, 4);
    const Bytes bootRom = Le(P_BOOTROM, 2) + Le(4000, 2) + Le(64, 2);
    const Bytes temperatures = Le(P_TEMPERATURE, 2) + Le(36, 2) + Le(41, 2);
    const Bytes fractional = Le(P_TEMPERATURE, 2) + Le(36 * 256 + 128, 2) + Le(41 * 256, 2);
    const Bytes negative = Le(P_TEMPERATURE, 2) + Le(0xFFFB, 2) + Le(20, 2);
    using Fields = std::vector<std::pair<const char*, const char*>>;
    struct Case {
        Bytes body;
        bool signedValues;
        Fields fields;
    };
    const Case cases[] = {
        {adcWindow, false,
         {{"edROM_RAM_address", "0x00FE0020"}, {"edROM_RAM_size", "0x00000008"}, {"edPLDAddressReceive", "0x10"},
          {"edPLDDataReceive", "0xA1"}, {"edADCRead1byte", "0xA1"}, {"edADCRead2byte", "0xB2"},
          {"edADCRead3byte", "0xC3"}, {"edADCRead4byte", "0x1D4"}}},
        {register5, true, {{"edPLDAddressReceive", "0x05"}, {"edPLDDataReceive", "0x5A"}}},
        {memory, false, {{"edROM_RAM_address", "0x00001000"}, {"edROM_RAM_size", "0x00000010"}}},
        {eprom, false, {{"edROM_RAM_address", "70000"}, {"edROM_RAM_size", "16"}}},
        {bootRom, false, {{"edROM_RAM_address", "4000"}, {"edROM_RAM_size", "64"}}},
        {temperatures, false, {{"edGetTemperature", "36;41"}, {"Label_Temperature", "36;41°C"}}},
        {negative, true, {{"edGetTemperature", "-5;20"}}},
        {negative, false, {{"edGetTemperature", "65531;20"}}},
    };
    for (const Case& c : cases) {
        for (const std::uint8_t flagB : {0x10, 0x20, 0x40}) {
            SCOPED_TRACE(std::to_string(c.body[0]) + " FlagB " + std::to_string(flagB) + (c.signedValues ? " signed" : ""));
            Tool tool;
            tool.view.SetChecked("cbSignedFigers", c.signedValues);
            Receive(tool, XR_GET, 2, flagB, c.body);
            for (const auto& [field, text] : c.fields)
                EXPECT_EQ(tool.view.Text(field), text) << field;
        }
    }
    // One fractional byte: the temperatures in 1/256 degree.
    Tool tool;
    Receive(tool, XR_GET, 2, 0x21, fractional);
    EXPECT_EQ(tool.view.Text("edGetTemperature"), std::string("36") + tool.view.DecimalSeparator() + "5;41");
}

// An answer with an error status is shown as an error and fills nothing: the fields keep what
// they showed.
TEST(AnswerDispatchTest, ARefusedAnswerLeavesTheFieldsAsTheyWere)
{
    const std::pair<std::uint16_t, std::uint8_t> reads[] = {
        {P_ETHERNET, 0x20}, {P_RUN_TIME, 0x40}, {P_TEMPERATURE, 0x20}, {P_RAM, 0x40},
        {P_SER_NUM, 0x10},  {P_FREQUENCY, 0x40}, {P_CONFIG, 0x20}, {P_SYNC_IN, 0x10},
    };
    const char* fields[] = {"edUser_ip", "edUser_port", "edUser_mac", "edUser_total", "edGetTemperature",
                            "Label_Temperature", "edROM_RAM_address", "edPLDAddressReceive", "mUser_serial",
                            "edFREQUENCY_FreqStart", "edSetFrequency"};
    for (const auto& [id, flagB] : reads) {
        SCOPED_TRACE(id);
        Tool tool;
        tool.view.SetChecked("cbSYNTH", true);
        tool.view.SetItemIndex("rgSYNC_IN_mode", 1);
        std::vector<std::string> before;
        for (const char* field : fields)
            before.push_back(tool.view.Text(field));
        // The instrument refuses the read: the request's body comes back with the status.
        ReceiveAnswers(tool.unit, Answer(XR_GET, 1, XR_UNKNOWN_COMMAND, 0, flagB, Le(id, 2)));
        for (std::size_t i = 0; i < std::size(fields); ++i)
            EXPECT_EQ(tool.view.Text(fields[i]), before[i]) << fields[i];
        EXPECT_TRUE(tool.view.Checked("cbSYNTH"));
        EXPECT_EQ(tool.view.ItemIndex("rgSYNC_IN_mode"), 1);
        EXPECT_EQ(tool.view.errors,
                  std::vector<std::string>{"Критическая ошибка в ответе -32767 на запрос " +
                                           client::RequestName(XR_GET, id)});
    }
    // A refused reset carries no converter value, a refused sweep no trace.
    Tool tool;
    tool.view.SetText("edGetGPNDac", "17");
    ReceiveAnswers(tool.unit, Answer(XR_RESET, 1, XR_CRITICAL_ERROR, 1, 0x20, Le(0, 2)));
    EXPECT_EQ(tool.view.Text("edGetGPNDac"), "17");
    ReceiveAnswers(tool.unit, Answer(XR_RUN, 2, XR_ADC_ERROR, 0, 0x40, Le(5, 4) + Le(6, 4) + Le(7, 4) + Le(0, 2)));
    EXPECT_EQ(tool.unit.Chart().Series1().Count(), 0u);
    EXPECT_TRUE(tool.unit.SweepAnswerSeen());
}

// Echoes of writes of one parameter fill the controls only when no write sent after theirs has
// been echoed: two powers written, echoed last first, leave the second; a write sent later with
// a lower Id (typed on the manual page) is still the newer.
TEST(AnswerDispatchTest, AnEchoNeverOverwritesWhatANewerWriteSet)
{
    const auto power = [](std::uint32_t id, std::uint16_t word) {
        const Bytes body = Le(P_RF_OUT, 2) + Le(1, 2) + Le(word, 2);
        return std::pair{ToolRequest(XR_SET, id, 2, 0x21, body), Answer(XR_SET, id, 0, 2, 0x21, body)};
    };
    Tool tool;
    const auto [minus3, minus3Echo] = power(5, 0xFD00);
    const auto [five, fiveEcho] = power(6, 0x0500);
    // −3 goes out, 5 is made while −3 is in flight: −3's echo then leaves the fields.
    tool.view.SetText("edRF_OUT_power", "5");
    tool.unit.Exchange().WriteData(minus3);
    tool.unit.Exchange().WriteData(five);
    tool.unit.Exchange().OnReadData(minus3Echo);
    EXPECT_EQ(tool.view.Text("edRF_OUT_power"), "5");
    EXPECT_EQ(tool.socket.sent, minus3 + five);
    tool.unit.Exchange().OnReadData(fiveEcho);
    EXPECT_EQ(tool.view.Text("edRF_OUT_power"), "5");
    EXPECT_EQ(tool.view.Text("edSetPower"), "5");

    const auto [two, twoEcho] = power(1, 0x0200);
    tool.unit.Exchange().WriteData(two);
    tool.unit.Exchange().OnReadData(twoEcho);
    EXPECT_EQ(tool.view.Text("edRF_OUT_power"), "2");
}

// A serial number the instrument sends with a byte that Windows-1251 does not hold is refused
// with the field named; the fields keep their text and the answers after it are taken.
TEST(AnswerDispatchTest, ATextWithAByteOutsideWindows1251LeavesTheFields)
{
    Tool tool;
    tool.view.SetLines("mUser_serial", {"К5Т-04 №1"});
    const Bytes bad = Answer(XR_GET, 1, 0, 0, 0x10, Le(P_SER_NUM, 2) + Bytes{0x31, 0x98, 0x32, 0x00});
    const Bytes runTime = Answer(XR_GET, 1, 0, 2, 0x40, Le(P_RUN_TIME, 2) + Le(125, 4) + Le(59, 4));
    ReceiveAnswers(tool.unit, bad + runTime);
    EXPECT_EQ(tool.view.Lines("mUser_serial"), std::vector<std::string>{"К5Т-04 №1"});
    EXPECT_EQ(tool.view.errors, std::vector<std::string>{"Серийный номер от прибора содержит байт, которого нет в "
                                                         "кодировке Windows-1251: поля серийного номера не изменены"});
    EXPECT_EQ(tool.view.Text("edUser_total"), "2");
}

// The controls of a parameter are those its answers fill, the longest answer's fields too, and
// naming them changes none, writes no file and asks for none.
TEST(AnswerDispatchTest, TheControlsOfAParameterAreNamedWithNoneChanged)
{
    struct Case {
        std::uint16_t id;
        std::set<std::string> controls;
    };
    const Case cases[] = {
        {P_RF_OUT,
         {"rgRF_OUT_mode", "edRF_OUT_power", "edRF_OUT_quantity", "edRF_OUT_powerstep", "edSetPower", "edPower"}},
        {P_FREQUENCY,
         {"edFREQUENCY_FreqStart", "edSetFrequency", "edBeginFreq", "edFREQUENCY_FreqQuantity",
          "edFREQUENCY_FreqStep", "edEndFreq", "edNumOfPoints"}},
        {P_MINMAX,
         {"edMinFreq", "edMaxFreq", "edMinPower", "edMaxPower", "ed24GHzPower", "edRefDac", "edUnlevel420Dac"}},
        {P_SER_NUM, {"mSER_NUM", "mUser_serial", "mTuner_serial"}},
        {P_EXT_REF_GEN, {"cbEXT_REF_GEN_on", "cbExtRefGen"}},
        {P_CALIBR_FREQ, {}},
    };
    TempFolder folder;
    Tool tool;
    // Offered to a list's file dialog, were it asked.
    tool.view.saveNames.push_back((folder.path() / "list.prn").string());
    tool.view.SetChecked("cbEXT_REF_GEN_on", true);
    tool.view.SetText("edRF_OUT_power", "5");
    tool.view.SetLines("mTuner_serial", {"К5Т-04 №1"});
    for (const Case& c : cases) {
        SCOPED_TRACE(c.id);
        const std::vector<std::string> named = client::ParameterControls(tool.view, c.id);
        EXPECT_EQ(std::set<std::string>(named.begin(), named.end()), c.controls);
    }
    EXPECT_TRUE(tool.view.Checked("cbEXT_REF_GEN_on"));
    EXPECT_EQ(tool.view.Text("edRF_OUT_power"), "5");
    EXPECT_EQ(tool.view.ItemIndex("rgRF_OUT_mode"), 0);
    EXPECT_EQ(tool.view.Lines("mTuner_serial"), std::vector<std::string>{"К5Т-04 №1"});
    EXPECT_EQ(tool.view.Text("edMaxFreq"), "edMaxFreq");
    EXPECT_TRUE(tool.view.errors.empty());
    EXPECT_TRUE(tool.view.messages.empty());
    EXPECT_EQ(tool.view.saveNames.size(), 1u);
    EXPECT_TRUE(std::filesystem::is_empty(folder.path()));
}

class RegulCurveTest : public ::testing::Test {
protected:
    void SetUp() override { tool.view.SetText("edFileNamePrefix", (folder.path() / "123").string()); }
    TempFolder folder;
    Tool tool;
};

TEST_F(RegulCurveTest, ARegulationCurveGoesToItsFilesAndTheChart)
{
    // 1 GHz, hot table, 25 °C, 4 bytes of curve (2 values), and more values after them.
    const Bytes body = Le(P_REGUL_CURVE, 2) + Le(0xCA00, 2) + Le(0x3B9A, 2) + Le(0, 2) + Le(1, 2) + Le(25, 2) + Le(4, 2) +
                       Le(0x0100, 2) + Le(0xFF00, 2) + Le(0x0280, 2) + Le(0, 2);
    Receive(tool, XR_GET, 10, 0x20, body);
    EXPECT_EQ(tool.view.Text("edREGUL_CURVE_Freq"), "1000000000");
    EXPECT_EQ(tool.view.Text("edRegulCurveFreq"), "1000");
    EXPECT_EQ(tool.view.Text("Label_Temperature"), "25°C");
    EXPECT_TRUE(tool.view.Checked("cbREGUL_CURVE_UseHotTable"));
    const auto file = folder.path() / "123_Hot_1000000000Hz.prn";
    EXPECT_EQ(tool.unit.Names().openDialog3, file.string());
    client::Series saved;
    ASSERT_EQ(client::LoadSeriesFromPrn(tool.view, file.string(), saved), client::SeriesLoad::Complete);
    EXPECT_EQ(saved.Count(), 8u);
    EXPECT_EQ(test_support::ReadFile(folder.path() / "123_last.prn"), "7\t1\r\n8\t-1\r\n");
    EXPECT_EQ(tool.unit.Chart().Series1().y, (std::vector<double>{1, -1}));
}

// A curve whose length word counts more values than the answer carries is short: nothing of it
// is shown or saved, and the log names the sizes.
TEST_F(RegulCurveTest, ACurveLengthBeyondTheAnswerIsAShortAnswer)
{
    const Bytes body = Le(P_REGUL_CURVE, 2) + Le(1000, 2) + Le(0, 2) + Le(0, 2) + Le(0, 2) + Le(25 * 256, 2) +
                       Le(0xFFFE, 2) + Le(0x0100, 2);
    Receive(tool, XR_GET, 7, 0x20, body);
    EXPECT_EQ(tool.view.Text("Label_Temperature"), "");
    EXPECT_FALSE(std::filesystem::exists(folder.path() / "123_last.prn"));
    EXPECT_EQ(tool.view.Lines("Memo1").back(), "ответ на запрос 1: неполный ответ: 16 байт вместо 65548");
    // An XR_SET answer only fills the controls.
    std::filesystem::remove(folder.path() / "123_last.prn");
    Receive(tool, XR_SET, 7, 0x20, body);
    EXPECT_FALSE(std::filesystem::exists(folder.path() / "123_last.prn"));
}

TEST_F(RegulCurveTest, AWindowsPrefixLiesUnderTheDataFolder)
{
    {
        test_support::ScopedVariable data("K5T_DATA_DIR", folder.path().string());
        tool.view.SetText("edFileNamePrefix", "c:\\__1\\123");
        Receive(tool, XR_GET, 7, 0x20, Le(P_REGUL_CURVE, 2) + Le(5, 2) + Bytes(8, 0) + Le(2, 2) + Le(0x0100, 2));
    }
    EXPECT_TRUE(std::filesystem::exists(folder.path() / "__1" / "123_Cold_5Hz.prn"));
    EXPECT_TRUE(std::filesystem::exists(folder.path() / "__1" / "123_last.prn"));
}

TEST_F(RegulCurveTest, CalibrationFrequencyListsFillThreeFiles)
{
    const auto list = folder.path() / "list.prn";
    const auto answer = [&](int index, std::vector<std::uint64_t> hz) {
        Bytes body = Le(P_CALIBR_FREQ, 2) + Le(static_cast<std::uint64_t>(index), 6);
        for (const auto f : hz)
            body = body + Le(f, 6);
        Receive(tool, XR_GET, static_cast<std::uint8_t>(1 + hz.size()), 0x60, body + Le(0, 6));
    };
    tool.view.saveNames.push_back(list.string());
    answer(0, {500000000});
    answer(1, {1000000000, 4000000000, 5000000000});
    EXPECT_EQ(test_support::ReadFile(list), "0 \t500\r\n85 \t1000\r\n86 \t4000\r\n87 \t5000\r\n");
    EXPECT_EQ(test_support::ReadFile(folder.path() / "list04.prn"), "0 \t500\r\n85 \t1000\r\n86 \t4000\r\n");
    EXPECT_EQ(test_support::ReadFile(folder.path() / "list420.prn"), "87 \t5000\r\n");
    // A new list starts the files anew; a cancelled name writes nothing.
    tool.unit.Names().saveDialog1.clear();
    answer(0, {700000000});
    EXPECT_TRUE(tool.unit.Names().saveDialog1.empty());
    EXPECT_EQ(test_support::ReadFile(folder.path() / "list420.prn"), "87 \t5000\r\n");
}

TEST_F(RegulCurveTest, AListFileThatCannotBeOpenedIsReported)
{
    tool.unit.Names().saveDialog1 = (folder.path() / "missing" / "list.prn").string();
    tool.view.SetChecked("cbSignedFigers", false);
    const Bytes packet = Answer(XR_GET, 1, 0, 2, 0x60, Le(P_CALIBR_FREQ, 2) + Le(0, 6) + Le(1000000000, 6));
    EXPECT_THROW(ReceiveAnswers(tool.unit, packet), std::runtime_error);
}

// A read made, then the user ticks the invert box and picks another mode before its answer
// comes: the answer fills the duration and leaves the tick and the pick as the user left them,
// greyed as not what the instrument holds; a read made after them fills them again.
TEST(AnswerDispatchTest, AReadLeavesWhatTheUserTickedOrPickedSinceItWasMade)
{
    Tool tool;
    const Bytes answer = Answer(XR_GET, 1, 0, 3, 0x20, Le(P_SYNC_OUT, 2) + Le(1, 2) + Le(0, 2) + Le(33, 2));
    tool.unit.Exchange().WriteData(ToolRequest(XR_GET, 1, 3, 0x20, Le(P_SYNC_OUT, 2)));
    tool.view.SetChecked("cbSYNC_OUT_invert", true);
    tool.unit.Edited("cbSYNC_OUT_invert");
    tool.view.SetItemIndex("rgSYNC_OUT_mode", 2);
    tool.unit.Edited("rgSYNC_OUT_mode");
    tool.unit.Exchange().OnReadData(answer);
    EXPECT_EQ(tool.view.Text("edSYNC_OUT_Duration"), "33");
    EXPECT_TRUE(tool.view.Checked("cbSYNC_OUT_invert"));
    EXPECT_EQ(tool.view.ItemIndex("rgSYNC_OUT_mode"), 2);
    for (const char* control : {"cbSYNC_OUT_invert", "rgSYNC_OUT_mode"})
        EXPECT_FALSE(tool.view.Current(control)) << control;

    ReceiveAnswers(tool.unit, answer);
    EXPECT_FALSE(tool.view.Checked("cbSYNC_OUT_invert"));
    EXPECT_EQ(tool.view.ItemIndex("rgSYNC_OUT_mode"), 1);
    for (const char* control : {"cbSYNC_OUT_invert", "rgSYNC_OUT_mode"})
        EXPECT_TRUE(tool.view.Current(control)) << control;
}

} // namespace

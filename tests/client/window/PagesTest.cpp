// The tuner and service pages of the service tool's window, driven through their widgets
// against a scripted instrument: the bytes each control sends and the controls the answers fill.
#include "FormControls.h"
#include "client/ClientFixtures.h"
#include "client/TfK5T04.h"
#include "support/QtTestSupport.h"
#include "support/ScriptedMessageService.h"

#include <gtest/gtest.h>

#include <algorithm>
#include <string_view>

#include <QCheckBox>
#include <QFormLayout>
#include <QGroupBox>
#include <QLineEdit>
#include <QPlainTextEdit>
#include <QPushButton>
#include <QRadioButton>
#include <QScrollArea>
#include <QTabWidget>
#include <QTableWidget>
#include <QTest>

using namespace client_test;
using namespace scripted;
using test_support::WaitUntil;

namespace {

constexpr int kWaitMs = 20000;

class PagesTest : public ::testing::Test {
protected:
    void Start(std::vector<Step> script)
    {
        instrument = std::make_unique<ScriptedInstrument>(std::move(script));
        form.show();
        OpenConnection(form, instrument->Port());
        ASSERT_TRUE(WaitUntil([&] { return AnswerId() == 1; }, kWaitMs));
    }
    void ShowPage(const char* name) { client_test::ShowPage(form, name); }
    std::uint32_t AnswerId() { return form.Unit().Exchange().State().LastAnswerId; }
    QString Text(const char* edit) { return Control<QLineEdit>(form, edit)->text(); }

    QApplication& application = test_support::Application();
    test_support::ScriptedMessageService messages;
    std::unique_ptr<ScriptedInstrument> instrument;
    client::TfK5T04 form;
};

TEST_F(PagesTest, TunerSetsTheFrequencyWritesAndReadsTheLimits)
{
    const Bytes frequency = Le(P_FREQUENCY, 2) + Le(20001500000, 6) + Le(0, 6) + Le(0, 6);
    const Bytes minMax = Le(P_MINMAX, 2) + Le(10000000, 6) + Le(20001000000, 6) + Le(static_cast<std::uint16_t>(-2739), 2) +
                         Le(2560, 2) + Le(256, 2) + Le(2000, 2) + Le(0, 2) + Le(300 << 4, 2);
    const Bytes temperatureId = Le(P_TEMPERATURE, 2);
    Start({
        ResetStep(1), ResetStep(2),
        scripted::Answer(ToolRequest(XR_SET, 3, 3, 0x60, frequency), client_test::Answer(XR_SET, 3, 0, 3, 0x60, frequency)),
        ResetStep(4), Echoed(ToolRequest(XR_SET, 4, 1, 0x20, minMax)),
        ResetStep(5), scripted::Answer(ToolRequest(XR_GET, 5, 1, 0x20, Le(P_MINMAX, 2)),
                                       client_test::Answer(XR_GET, 5, 0, 12, 0x20, minMax)),
        ResetStep(6), scripted::Answer(ToolRequest(XR_GET, 6, 1, 0x10, temperatureId),
                                       client_test::Answer(XR_GET, 6, 0, 1, 0x10, temperatureId + Le(36, 2) + Le(41, 2))),
    });
    ShowPage("tsTuner");
    // Enter in the frequency edit sets it; a typed '.' is the decimal separator.
    auto* edit = Control<QLineEdit>(form, "edSetFrequency");
    TypeInto(edit, "20001.5");
    QTest::keyClick(edit, Qt::Key_Return);
    ASSERT_TRUE(WaitUntil([&] { return AnswerId() == 3; }, kWaitMs));
    EXPECT_EQ(Text("edFREQUENCY_FreqStart"), "20001500000");

    const std::pair<const char*, const char*> limits[] = {{"edMinFreq", "10"},     {"edMaxFreq", "20001"},
                                                          {"edMinPower", "-10.7"}, {"edMaxPower", "10"},
                                                          {"ed24GHzPower", "1"},   {"edRefDac", "2000"},
                                                          {"edUnlevel420Dac", "300"}};
    for (const auto& [name, text] : limits)
        TypeInto(Control<QLineEdit>(form, name), text);
    QTest::mouseClick(Control<QPushButton>(form, "btSetParams"), Qt::LeftButton);
    ASSERT_EQ(messages.shown.size(), 1u);
    EXPECT_EQ(messages.shown[0].buttons, components::Buttons::YesNo);

    for (const auto& [name, text] : limits)
        Control<QLineEdit>(form, name)->clear();
    // The read carries the Id of the reset before it: wait for the fields.
    QTest::mouseClick(Control<QPushButton>(form, "btGetParams"), Qt::LeftButton);
    ASSERT_TRUE(WaitUntil([&] { return Text("edMaxFreq") == "20001"; }, kWaitMs));
    EXPECT_EQ(Text("edRefDac"), "2000");
    EXPECT_EQ(Text("edUnlevel420Dac"), "300");

    // The instrument answers with its two 2-byte temperatures, the request's flags echoed.
    QTest::mouseClick(Control<QPushButton>(form, "btGetTemperature"), Qt::LeftButton);
    EXPECT_TRUE(WaitUntil([&] { return Text("edGetTemperature") == "36;41"; }, kWaitMs))
        << Text("edGetTemperature").toStdString();
    EXPECT_EQ(messages.shown.size(), 1u);
    // The reference DAC's row is hidden, label and all.
    auto* refDac = Control<QWidget>(form, "edSetRefDac");
    QWidget* refDacLabel = qobject_cast<QFormLayout*>(refDac->parentWidget()->layout())->labelForField(refDac);
    ASSERT_NE(refDacLabel, nullptr);
    EXPECT_TRUE(refDacLabel->isHidden());
    Control<QScrollArea>(form, "tsTuner")->ensureWidgetVisible(Control<QWidget>(form, "btSaveUnlevel420Dac"));
    test_support::SaveScreenshot(form, "client_tuner");
    EXPECT_EQ(instrument->Finish(), std::vector<std::string>{});
}

TEST_F(PagesTest, ServiceWritesAndReadsRegistersAndSendsAdcCommands)
{
    std::vector<Step> script{ResetStep(1)};
    const auto add = [&](std::vector<Step> steps) {
        for (Step& step : steps)
            script.push_back(std::move(step));
    };
    // The logic register 10 written twice with the value 255, then read back.
    const Bytes pld = RamBody(0xFE0000 + 2 * 10, 2, Le(255, 2));
    add({ResetStep(2), RamSetStep(3, pld), ResetStep(4), RamSetStep(5, pld)});
    // A register of the ADC logic that does not answer: its silence ends the connection, and the
    // new one begins with its reset, the Ids counting anew.
    add(PldReadSteps(6, 7, {}));
    add({ResetStep(1)});
    // The result registers 15 .. 8.
    const std::uint16_t result[] = {0, 0, 0, 0, 0, 1, 0, 0};
    for (std::uint32_t i = 0; i < 8; ++i)
        add(PldReadSteps(2 + 3 * i, static_cast<std::uint16_t>(15 - i), PldValue(4 + 3 * i, result[i])));
    // SELFCAL to the three channels.
    add({ResetStep(26), RamSetStep(27, RamBody(0xFE0020, 8, Le(0, 6) + Le(240, 2))),
         RamSetStep(28, RamBody(0xFE0038, 8, Le(1, 2) + Le(7, 2) + Le(0, 4)))});
    Start(std::move(script));
    form.Unit().Exchange().SetAnswerWaitMs(300);
    ShowPage("tsService");

    TypeInto(Control<QLineEdit>(form, "edPLDAddressSend"), "10");
    TypeInto(Control<QLineEdit>(form, "edPLDDataSend"), "255");
    QTest::mouseClick(Control<QPushButton>(form, "btPLDSend"), Qt::LeftButton);
    EXPECT_EQ(Text("edPLDAddressSend"), "0x0A");
    EXPECT_EQ(Text("edPLDDataSend"), "0xFF");
    // Enter in the data edit sends again: the same register and value.
    QTest::keyClick(Control<QLineEdit>(form, "edPLDDataSend"), Qt::Key_Return);

    TypeInto(Control<QLineEdit>(form, "edADC_PLDAddressReceive"), "7");
    QTest::mouseClick(Control<QPushButton>(form, "btADC_PLDReceive"), Qt::LeftButton);
    EXPECT_EQ(messages.Texts(),
              std::vector<std::string>{
                  Recovered("Прибор не ответил на запрос XR_GET P_RAM (регистр 7 АЦП ПЛИС)")});
    EXPECT_EQ(Text("edADC_PLDDataReceive"), "");
    // The user goes on once the new connection's reset is answered.
    ASSERT_TRUE(WaitUntil([&] { return AnswerId() == 1; }, kWaitMs));

    QTest::mouseClick(Control<QPushButton>(form, "btGetResult"), Qt::LeftButton);
    EXPECT_EQ(Text("edResult"), "65536");
    EXPECT_TRUE(Text("edResultLog10").startsWith("4"));

    auto* commands = Control<QGroupBox>(form, "rgADS1256Commands");
    QRadioButton* selfcal = commands->findChildren<QRadioButton*>().at(6);
    ASSERT_EQ(selfcal->text(), "SELFCAL");
    Control<QScrollArea>(form, "tsService")->ensureWidgetVisible(selfcal);
    // On its indicator: a radio button takes clicks there and on its text only.
    QTest::mouseClick(selfcal, Qt::LeftButton, {}, QPoint(8, selfcal->height() / 2));
    ASSERT_TRUE(WaitUntil([&] { return AnswerId() == 28; }, kWaitMs));
    EXPECT_EQ(Text("edADCWrite4byte"), "0xF0");
    EXPECT_EQ(messages.shown.size(), 1u);
    Control<QScrollArea>(form, "tsService")->ensureWidgetVisible(Control<QWidget>(form, "gbLVDS"));
    test_support::SaveScreenshot(form, "client_service");
    EXPECT_EQ(instrument->Finish(), std::vector<std::string>{});
}

// A memory read asks with 4-byte values and the instrument answers in that format: the fields
// keep the range asked for, so the next read asks the same; a register of the programmable
// logic reads back as itself, and a second "Принять" asks for the same register again.
TEST_F(PagesTest, MemoryAndRegisterReadsAnsweredInTheirOwnFormatAskTheSameAgain)
{
    const Bytes data = Le(0x1122, 2) + Le(0x3344, 2) + Bytes(12, 0);
    const auto ramRead = [](std::uint32_t id, const Bytes& asked, const Bytes& carried) {
        return scripted::Answer(ToolRequest(XR_GET, id, 2, 0x40, asked), client_test::Answer(XR_GET, id, 0, 2, 0x40, carried));
    };
    const std::uint32_t register5 = client::kPldRegisters + 2 * 5;
    Start({
        ResetStep(1),
        ramRead(2, RamBody(4096, 16), RamBody(4096, 16, data)),
        ramRead(3, RamBody(4096, 16), RamBody(4096, 16, data)),
        ResetStep(4), ramRead(5, RamBody(register5, 2), RamBody(register5, 2, Le(0x5A, 2))),
        ResetStep(6), ramRead(7, RamBody(register5, 2), RamBody(register5, 2, Le(0x5A, 2))),
    });
    ShowPage("tsDeveloper");
    Control<QWidget>(form, "gbSendCommand")->show();
    Control<QRadioButton>(form, "rbP_RAM")->click();
    TypeInto(Control<QLineEdit>(form, "edROM_RAM_address"), "4096");
    TypeInto(Control<QLineEdit>(form, "edROM_RAM_size"), "16");
    for (const std::uint32_t id : {2u, 3u}) {
        QTest::mouseClick(Control<QPushButton>(form, "btXR_GET"), Qt::LeftButton);
        ASSERT_TRUE(WaitUntil([&] { return AnswerId() == id; }, kWaitMs));
        EXPECT_EQ(Text("edROM_RAM_address"), "0x00001000");
        EXPECT_EQ(Text("edROM_RAM_size"), "0x00000010");
    }
    Control<QScrollArea>(form, "tsDeveloper")->ensureWidgetVisible(Control<QWidget>(form, "edROM_RAM_size"));
    test_support::SaveScreenshot(form, "client_developer_memory_read");

    ShowPage("tsService");
    TypeInto(Control<QLineEdit>(form, "edPLDAddressReceive"), "5");
    for (const std::uint32_t id : {5u, 7u}) {
        QTest::mouseClick(Control<QPushButton>(form, "btPLDReceive"), Qt::LeftButton);
        ASSERT_EQ(AnswerId(), id);
        EXPECT_EQ(Text("edPLDAddressReceive"), "0x05");
        EXPECT_EQ(Text("edPLDDataReceive"), "0x5A");
    }
    EXPECT_TRUE(messages.shown.empty());
    EXPECT_EQ(instrument->Finish(), std::vector<std::string>{});
}

// Enter pressed in the register's data field reads the register there: the field keeps the
// focus, yet it is the field the user asked to fill, so it shows the value read; typed over and
// read again, it shows the new value read, as the typing came before the read was made.
TEST_F(PagesTest, EnterInTheRegistersDataFieldShowsTheValueReadThere)
{
    const std::uint32_t register5 = client::kPldRegisters + 2 * 5;
    Start({
        ResetStep(1), ResetStep(2),
        scripted::Answer(ToolRequest(XR_GET, 3, 2, 0x40, RamBody(register5, 2)),
                         client_test::Answer(XR_GET, 3, 0, 2, 0x40, RamBody(register5, 2, Le(0x5A, 2)))),
        ResetStep(4),
        scripted::Answer(ToolRequest(XR_GET, 5, 2, 0x40, RamBody(register5, 2)),
                         client_test::Answer(XR_GET, 5, 0, 2, 0x40, RamBody(register5, 2, Le(0x77, 2)))),
    });
    form.activateWindow();
    ASSERT_TRUE(QTest::qWaitForWindowActive(&form));
    ShowPage("tsService");
    TypeInto(Control<QLineEdit>(form, "edPLDAddressReceive"), "5");
    auto* data = Control<QLineEdit>(form, "edPLDDataReceive");
    Control<QScrollArea>(form, "tsService")->ensureWidgetVisible(data);
    QTest::mouseClick(data, Qt::LeftButton);
    ASSERT_TRUE(data->hasFocus());
    QTest::keyClick(data, Qt::Key_Return);
    ASSERT_TRUE(WaitUntil([&] { return AnswerId() == 3; }, kWaitMs));
    EXPECT_TRUE(data->hasFocus());
    EXPECT_EQ(Text("edPLDDataReceive"), "0x5A");
    QTest::keyClick(data, Qt::Key_1);
    Control<QPushButton>(form, "btPLDReceive")->click();
    ASSERT_TRUE(WaitUntil([&] { return AnswerId() == 5; }, kWaitMs));
    EXPECT_TRUE(data->hasFocus());
    EXPECT_EQ(Text("edPLDDataReceive"), "0x77");
    EXPECT_TRUE(messages.shown.empty());
    EXPECT_EQ(instrument->Finish(), std::vector<std::string>{});
}

// A wait of the service page that ends without its whole answer: clicked on the real button,
// its one box names the request, and nothing of the click goes out after it. The new
// connection's reset goes unanswered too: that one box says the tool stopped.
struct ServiceWait {
    const char* what;
    const char* button;
    std::vector<std::pair<const char*, const char*>> typed;
    std::vector<Step> steps; // after the click's reset (Id 2); the last one answered as `last`
    std::vector<Chunk> last;
    std::string message;
};

void PrintTo(const ServiceWait& c, std::ostream* os)
{
    *os << c.what;
}

class ServiceWaitTest : public PagesTest, public ::testing::WithParamInterface<ServiceWait> {};

TEST_P(ServiceWaitTest, AWaitWithoutItsAnswerIsToldNamingItsRequestAndEndsTheClick)
{
    const ServiceWait& c = GetParam();
    std::vector<Step> script{ResetStep(1), ResetStep(2)};
    script.insert(script.end(), c.steps.begin(), c.steps.end());
    script.back().reply = c.last;
    Start(std::move(script));
    form.Unit().Exchange().SetAnswerWaitMs(200);
    ShowPage("tsService");
    for (const auto& [edit, text] : c.typed)
        TypeInto(Control<QLineEdit>(form, edit), text);
    auto* button = Control<QPushButton>(form, c.button);
    Control<QScrollArea>(form, "tsService")->ensureWidgetVisible(button);
    QTest::mouseClick(button, Qt::LeftButton);
    EXPECT_EQ(messages.Texts(), std::vector<std::string>{ToldWithTheStop(c.message)});
    // A register read cut before its body shows no value, neither the select's echo as one.
    EXPECT_EQ(Text("edADC_PLDDataReceive"), "");
    EXPECT_EQ(instrument->Finish(), std::vector<std::string>{});
}

const Bytes kSelect7 = RamBody(client::kAdcRegisterIndex, 2, Le(7, 2));
const Bytes kRead7 = client_test::Answer(XR_GET, 4, 0, 5, 0x20, RamBody(client::kAdcRegisterData, 2, Le(0x1234, 2)));

INSTANTIATE_TEST_SUITE_P(
    Waits, ServiceWaitTest,
    ::testing::Values(
        ServiceWait{"PldWrite", "btPLDSend", {{"edPLDAddressSend", "10"}, {"edPLDDataSend", "255"}},
                    {RamSetStep(3, RamBody(client::kPldRegisters + 20, 2, Le(255, 2)))}, {},
                    "Прибор не ответил на запрос XR_SET P_RAM"},
        // The value never goes to a register the select did not reach.
        ServiceWait{"AdcPldSelect", "btADC_PLDSend", {{"edADC_PLDAddressSend", "7"}, {"edADC_PLDDataSend", "9"}},
                    {RamSetStep(3, kSelect7)}, {}, "Прибор не ответил на запрос XR_SET P_RAM"},
        ServiceWait{"AdcPldValue", "btADC_PLDSend", {{"edADC_PLDAddressSend", "7"}, {"edADC_PLDDataSend", "9"}},
                    {RamSetStep(3, kSelect7), RamSetStep(4, RamBody(client::kAdcRegisterData, 2, Le(9, 2)))}, {},
                    "Прибор не ответил на запрос XR_SET P_RAM"},
        // The first register of the pair unanswered: the second is not written.
        ServiceWait{"VideoFilter", "btSetVideoFilter", {{"edVideo_Filter", "4660"}},
                    {RamSetStep(3, RamBody(client::kAdcRegisterIndex, 2, Le(2, 2))),
                     RamSetStep(4, RamBody(client::kAdcRegisterData, 2, Le(0x1234, 2)))},
                    {}, "Прибор не ответил на запрос XR_SET P_RAM"},
        ServiceWait{"Lvds", "btSendLVDSCommand", {},
                    {Step{ToolRequest(XR_SET, 3, 4, 0x10, Le(P_LVDS_COMMAND, 2) + Bytes{0, 0, 0, 0}), {}}}, {},
                    "Прибор не ответил на запрос XR_SET P_LVDS_COMMAND"},
        // The command bytes unanswered: the command is not started.
        ServiceWait{"AdcCommand", "btSetPGA", {},
                    {RamSetStep(3, RamBody(client::kAdcRegisterIndex, 8, Le(0, 6) + Le(82, 2)))}, {},
                    "Прибор не ответил на запрос XR_SET P_RAM"},
        ServiceWait{"AdcPldReadSelect", "btADC_PLDReceive", {{"edADC_PLDAddressReceive", "7"}},
                    {RamSetStep(3, kSelect7)}, {}, "Прибор не ответил на запрос XR_SET P_RAM (регистр 7 АЦП ПЛИС)"},
        ServiceWait{"AdcPldReadCutInItsHeader", "btADC_PLDReceive", {{"edADC_PLDAddressReceive", "7"}},
                    {RamSetStep(3, kSelect7),
                     Step{ToolRequest(XR_GET, 4, 2, 0x40, RamBody(client::kAdcRegisterData, 2, Le(0, 2))), {}}},
                    {Chunk{Bytes(kRead7.begin(), kRead7.begin() + 10)}},
                    "Прибор передал неполный ответ на запрос XR_GET P_RAM (регистр 7 АЦП ПЛИС)"}),
    [](const ::testing::TestParamInfo<ServiceWait>& info) { return std::string(info.param.what); });

// A double click on a memo of the tuner or user page, connected, clears what it clears, and only
// that.
TEST_F(PagesTest, ADoubleClickOnAMemoClearsItsTexts)
{
    struct Case {
        const char* page;
        const char* memo;
        std::vector<const char*> cleared;
    };
    const Case cases[] = {
        {"tsTuner", "mTuner_serial", {"mTuner_serial"}},
        {"tsTuner", "mTuner_dates", {"mTuner_dates"}},
        {"tsUser", "mUser_dates", {"mUser_dates", "mUser_serial", "edUser_ip", "edUser_port", "edUser_repair"}},
    };
    const char* filled[] = {"mTuner_serial", "mTuner_dates", "mUser_dates", "mUser_serial", "edUser_ip", "edUser_port",
                            "edUser_repair"};
    Start({ResetStep(1)});
    for (const Case& c : cases) {
        SCOPED_TRACE(c.memo);
        for (const char* name : filled) {
            if (auto* memo = form.findChild<QPlainTextEdit*>(name))
                memo->setPlainText("Текст");
            else
                Control<QLineEdit>(form, name)->setText("Текст");
        }
        ShowPage(c.page);
        auto* memo = Control<QPlainTextEdit>(form, c.memo);
        Control<QScrollArea>(form, c.page)->ensureWidgetVisible(memo);
        QTest::mouseDClick(memo->viewport(), Qt::LeftButton);
        for (const char* name : filled) {
            auto* edit = form.findChild<QPlainTextEdit*>(name);
            const QString text = edit ? edit->toPlainText() : Text(name);
            const bool cleared = std::find(c.cleared.begin(), c.cleared.end(), std::string_view(name)) != c.cleared.end();
            EXPECT_EQ(text, cleared ? QString() : QString("Текст")) << name;
        }
    }
}

// Text that cannot go to the instrument, typed into the real fields: the button that would send
// it shows one box naming the field and its range, and not a byte goes out, not even the reset
// the handlers begin with.
TEST_F(PagesTest, TypedNonsenseIsRefusedNamingTheFieldAndItsRangeAndNothingIsSent)
{
    struct Case {
        const char* page;
        const char* radio; // the developer page's parameter, or nothing
        const char* edit;
        const char* text;
        const char* button;
        const char* named;
        const char* range;
    };
    const Case cases[] = {
        {"tsTuner", nullptr, "edSetPower", "abc", "btSetPower", "«Мощность, дБм»", "число от -128 до 127"},
        {"tsTuner", nullptr, "edSetFrequency", "abc", "btSetFrequency", "«Частота, МГц»", "число от 0 до 281474976"},
        {"tsTuner", nullptr, "edSetGPNDac", "0 - 4095", "btSetGPNDac", "«Значение ЦАП ГПН»", "целое число от 0 до 4095"},
        {"tsTuner", nullptr, "edSetGPNDac", "70000", "btSetGPNDac", "«Значение ЦАП ГПН»", "целое число от 0 до 4095"},
        {"tsService", nullptr, "edADC_PLDAddressReceive", "zz", "btADC_PLDReceive", "«Адрес»", "целое число от 0 до 65535"},
        {"tsService", nullptr, "edADC_PLDAddressReceive", "0x12345678", "btADC_PLDReceive", "«Адрес»",
         "целое число от 0 до 65535"},
        {"tsService", nullptr, "edADC_PLDAddressSend", "0x12345", "btADC_PLDSend", "«Адрес»", "целое число от 0 до 65535"},
        {"tsService", nullptr, "edPLDDataSend", "0x1FFFF", "btPLDSend", "«Данные»", "целое число от 0 до 65535"},
        {"tsService", nullptr, "edDataLSBSend", "256", "btSendLVDSCommand", "«Данные LSB»", "целое число от 0 до 255"},
        {"tsService", nullptr, "edTicks", "70000", "btSetTicks", "«Такты»", "целое число от 0 до 65535"},
        {"tsService", nullptr, "edADCWrite4byte", "0x100", "btADCWrite", "«Байт 4»", "целое число от 0 до 255"},
        {"tsDeveloper", "rbP_AVERAGING", "edAVERAGING", "abc", "btXR_SET", "«Усреднение»", "целое число от 1 до 14"},
        {"tsDeveloper", "rbP_INTERVAL", "edINTERVAL2", "4294967296", "btXR_SET", "«Интервал 2»",
         "целое число от 0 до 4294967295"},
        {"tsDeveloper", "rbP_FREQUENCY", "edFREQUENCY_FreqStart", "1e3", "btXR_SET", "«Начальная частота, Гц»",
         "целое число от 0 до 281474976710655"},
        {"tsCalibr", nullptr, "edPower", "abc", "btMadeSweep", "«Мощность, дБм»", "число от -128 до 127"},
        {"tsCalibr", nullptr, "edRegulCurveFreq", "Частота,МГц", "btGetRegCurve", "«Частота,МГц»", "число от 0 до 281474976"},
        {"tsCalibr", nullptr, "edADC1Offset", "A", "btSetADCOffset", "«A»", "целое число от -32768 до 32767"},
    };
    Start({ResetStep(1)});
    Control<QWidget>(form, "gbSendCommand")->show();
    auto* log = Control<QPlainTextEdit>(form, "Memo1");
    for (const Case& c : cases) {
        SCOPED_TRACE(std::string(c.edit) + " = " + c.text);
        ShowPage(c.page);
        if (c.radio)
            Control<QRadioButton>(form, c.radio)->click();
        // The hints the form starts with are left as they are.
        if (Text(c.edit) != QString::fromUtf8(c.text))
            TypeInto(Control<QLineEdit>(form, c.edit), QString::fromUtf8(c.text));
        const QString logged = log->toPlainText();
        const std::size_t shown = messages.shown.size();
        QTest::mouseClick(Control<QPushButton>(form, c.button), Qt::LeftButton);
        ASSERT_EQ(messages.shown.size(), shown + 1);
        const std::string& text = messages.shown.back().text;
        EXPECT_NE(text.find(std::string(c.named) + ": «" + c.text + "»"), std::string::npos) << text;
        EXPECT_NE(text.find(c.range), std::string::npos) << text;
        EXPECT_EQ(log->toPlainText(), logged); // no "Запись …" line: nothing written
        EXPECT_EQ(Text(c.edit), QString::fromUtf8(c.text));
    }
    ShowPage("tsService");
    test_support::SaveScreenshot(form, "client_service_refused");
    EXPECT_EQ(instrument->Finish(), std::vector<std::string>{});
}

// An edit made read-only takes none of the keys the window handles itself: Enter clicks nothing,
// ',' and '.' put no separator in, whether the edit's rule turns them into one or not.
TEST_F(PagesTest, AReadOnlyEditTakesNoKey)
{
    Start({ResetStep(1)});
    ShowPage("tsTuner");
    const std::uint32_t made = form.Unit().Exchange().State().RequestHead.Id;
    for (const char* name : {"edSetPower", "edSetFrequency", "edMinFreq"}) {
        SCOPED_TRACE(name);
        auto* edit = Control<QLineEdit>(form, name);
        TypeInto(edit, "5");
        edit->setReadOnly(true);
        edit->setFocus();
        for (const Qt::Key key : {Qt::Key_Return, Qt::Key_Enter, Qt::Key_Comma, Qt::Key_Period})
            QTest::keyClick(edit, key);
        EXPECT_EQ(edit->text(), "5");
        edit->setReadOnly(false);
    }
    EXPECT_EQ(form.Unit().Exchange().State().RequestHead.Id, made);
    EXPECT_TRUE(messages.shown.empty()) << messages.Texts().front();
    test_support::SaveScreenshot(form, "client_tuner_read_only_edits");
}

} // namespace

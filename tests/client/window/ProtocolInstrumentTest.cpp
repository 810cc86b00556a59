// The service tool's window against an instrument that answers as the protocol says, not as
// the tool expects: each parameter in the format the request asks for, answers cut short or
// running past their length, and silence. The user clicks the real buttons.
#include "FormControls.h"
#include "client/MemoryWrites.h"
#include "client/ProtocolInstrument.h"
#include "client/TfK5T04.h"
#include "client/TunerPage.h"
#include "support/Files.h"
#include "support/QtTestSupport.h"
#include "support/ScriptedMessageService.h"

#include <gtest/gtest.h>

#include <QLineEdit>
#include <QLocale>
#include <QPalette>
#include <QPlainTextEdit>
#include <QPushButton>
#include <QRadioButton>
#include <QScrollArea>
#include <QTabWidget>
#include <QTableWidget>
#include <QTest>
#include <QTimer>

#include <algorithm>
#include <chrono>
#include <functional>
#include <optional>

using namespace client_test;
using test_support::WaitUntil;
using Fault = ProtocolInstrument::Fault;

namespace {

// Long enough for a loaded machine; a passing test does not wait it out.
constexpr int kWaitMs = 20000;
// The same for a queue of some 500 requests, one at a time.
constexpr int kQueueWaitMs = 120000;
// How long the tool waits for an answer here: silence costs this much.
constexpr int kAnswerWaitMs = 1500;
// The answer time of the headless tests, for the tests that wait out many silent or cut answers.
constexpr int kShortAnswerMs = 400;

// The network settings the user types before "Сохранить".
const std::pair<const char*, const char*> kTypedSettings[] = {{"edUser_ip", "127.0.0.7"},
                                                              {"edUser_mask", "255.0.0.0"},
                                                              {"edUser_port", "8888"},
                                                              {"edUser_mac", "0.17.34.51.68.85"},
                                                              {"edUser_gateway", "0.0.0.0"}};

class ProtocolInstrumentTest : public ::testing::Test {
public:
    void SetUp() override
    {
        form.show();
        OpenConnection(form, instrument.Port());
        ASSERT_TRUE(WaitUntil([&] { return form.Unit().Exchange().State().LastAnswerId == 1; }, kWaitMs));
        form.Unit().Exchange().SetAnswerWaitMs(kAnswerWaitMs);
    }
    void ShowPage(const char* name) { client_test::ShowPage(form, name); }
    void Click(const char* button) { QTest::mouseClick(Control<QPushButton>(form, button), Qt::LeftButton); }
    // Every wait, a write's and the calibration page's too, as short as the headless tests'.
    void ShortAnswerTimes()
    {
        form.Unit().Exchange().SetAnswerWaitMs(kShortAnswerMs);
        form.Unit().SetWriteWaitMs(kShortAnswerMs);
        form.Unit().Calibration().timing.curveWaitMs = kShortAnswerMs;
        form.Unit().Calibration().timing.listWaitMs = [](int) { return kShortAnswerMs; };
    }
    // A developer page read of the parameter of `radio`, until its answer is in.
    void Read(const char* radio)
    {
        Control<QRadioButton>(form, radio)->click();
        // A connection opened again after a failed answer counts its Ids anew once its reset is in.
        AllAnswered();
        const std::uint32_t next = form.Unit().Exchange().State().RequestHead.Id + 1;
        Click("btXR_GET");
        ASSERT_TRUE(WaitUntil([&] { return form.Unit().Exchange().State().LastAnswerId >= next; }, kWaitMs));
    }
    std::string Text(const char* edit) { return Control<QLineEdit>(form, edit)->text().toStdString(); }
    // The next write of a parameter, once it is in.
    std::vector<double> NextWrite(std::uint16_t id, std::size_t before)
    {
        EXPECT_TRUE(WaitUntil([&] { return instrument.Writes(id).size() > before; }, kWaitMs));
        const auto writes = instrument.Writes(id);
        return writes.size() > before ? writes[before] : std::vector<double>{};
    }
    std::string Log() { return Control<QPlainTextEdit>(form, "Memo1")->toPlainText().toStdString(); }
    // The user takes `ms` before the next click; the window goes on meanwhile.
    void Pause(int ms) { WaitUntil([] { return false; }, ms); }
    // The user clicks `button` of `page` `ms` from now, whatever the window is doing then.
    void ClickAt(int ms, const char* page, const char* button)
    {
        QTimer::singleShot(ms, &form, [this, page, button] {
            ShowPage(page);
            Click(button);
        });
    }
    // Every request made has been answered or has ended, and no connection is opening again.
    void AllAnswered()
    {
        const client::PacketExchange& exchange = form.Unit().Exchange();
        EXPECT_TRUE(WaitUntil([&] { return exchange.Idle(); }, kWaitMs));
    }
    // The boxes shown that ask nothing.
    std::vector<std::string> Told() { return client_test::Told(messages); }
    // The lines of the boxes shown that ask nothing.
    std::vector<std::string> ToldLines()
    {
        std::vector<std::string> lines;
        for (const std::string& box : Told())
            for (std::size_t at = 0; at <= box.size();) {
                const std::size_t end = std::min(box.find('\n', at), box.size());
                lines.push_back(box.substr(at, end - at));
                at = end + 1;
            }
        return lines;
    }
    // "Считать параметры" clicked after "Сохранить", whose answer comes cut (`failure`): clicked
    // before the connection opened again, its requests never went out and are named after the
    // failure, in its box, the page shows nothing new, and the user reads again; clicked after,
    // it is read.
    void ReadUserPageAfter(const std::string& failure)
    {
        Click("btUserGetParams");
        const std::vector<std::string> dropped{
            Recovered(failure + "\nЗапрос не отправлен в прибор: «Считать параметры»")};
        if (Told() == dropped) {
            for (const auto& [edit, text] : kTypedSettings)
                EXPECT_EQ(Text(edit), text) << edit;
            AllAnswered();
            Click("btUserGetParams");
            EXPECT_EQ(Told(), dropped);
        } else {
            EXPECT_EQ(Told(), std::vector<std::string>{Recovered(failure)});
        }
    }
    // A field shown as current has the text colour of an enabled field, not the grey of a
    // disabled one.
    bool LooksCurrent(const char* name)
    {
        const QPalette palette = Control<QWidget>(form, name)->palette();
        return palette.color(QPalette::Active, QPalette::Text) != palette.color(QPalette::Disabled, QPalette::Text);
    }
    // The window active, as for a user's clicks and keys, and the tuner's control `name` in sight.
    template <class T>
    T* OnTheTuner(const char* name)
    {
        form.activateWindow();
        EXPECT_TRUE(QTest::qWaitForWindowActive(&form));
        ShowPage("tsTuner");
        T* control = Control<T>(form, name);
        Control<QScrollArea>(form, "tsTuner")->ensureWidgetVisible(control);
        return control;
    }
    // Clicks `button`, whose read of `parameter` the instrument answers half an answer time
    // late; once the instrument has the read, the user does `act`: true when the answer was
    // still on its way then.
    bool ActWhileTheReadIsOnItsWay(const char* button, std::uint16_t parameter, const std::function<void()>& act)
    {
        instrument.DelayNext(parameter, kAnswerWaitMs / 2);
        const std::size_t taken = instrument.Taken(XR_GET, parameter);
        bool onItsWay = false;
        QTimer user;
        QObject::connect(&user, &QTimer::timeout, &form, [&] {
            if (instrument.Taken(XR_GET, parameter) == taken)
                return;
            user.stop();
            onItsWay = !form.Unit().Exchange().Idle();
            act();
        });
        user.start(1);
        Click(button);
        return onItsWay;
    }
    void ClickRead(const char* page, const char* radio, const char* button)
    {
        ShowPage(page);
        if (radio)
            Control<QRadioButton>(form, radio)->click();
        Click(button);
    }

    // A value cell of a header grid.
    std::string Cell(const char* grid, int row)
    {
        return Control<QTableWidget>(form, grid)->item(row, 1)->text().toStdString();
    }

    QApplication& application = test_support::Application();
    test_support::ScriptedMessageService messages;
    ProtocolInstrument instrument;
    client::TfK5T04 form;
    std::string tableFile; // a series file to write from
};

// A single read asks each parameter in its own format, so the instrument's values come whole;
// zeroing the repair hours writes back the total the instrument holds.
TEST_F(ProtocolInstrumentTest, ASingleReadShowsValuesWholeAndTheRepairResetKeepsTheTotal)
{
    ShowPage("tsDeveloper");
    Control<QWidget>(form, "gbSendCommand")->show();
    Read("rbP_FREQUENCY");
    EXPECT_EQ(Text("edFREQUENCY_FreqStart"), "1000000000");
    EXPECT_EQ(Text("edFREQUENCY_FreqStep"), "1000000");
    Read("rbP_RUN_TIME");
    EXPECT_EQ(Text("edRUN_TIME_total"), "70000");
    EXPECT_EQ(Text("edRUN_TIME_repair"), "5000");

    ShowPage("tsTuner");
    Click("btSetZeroRepairWorkTime");
    ASSERT_TRUE(WaitUntil([&] { return !instrument.Writes(P_RUN_TIME).empty(); }, kWaitMs));
    EXPECT_EQ(instrument.Writes(P_RUN_TIME), (std::vector<std::vector<double>>{{70000, 0}}));
    ASSERT_EQ(messages.shown.size(), 1u);
    EXPECT_EQ(messages.shown[0].buttons, components::Buttons::YesNo);
}

// An instrument that answers the run time in a format of its own: the total is not written back
// in pieces.
TEST_F(ProtocolInstrumentTest, TheRepairResetWritesNothingReadInAnotherFormat)
{
    instrument.SetFault(P_RUN_TIME, Fault::OwnFormat);
    ShowPage("tsTuner");
    Click("btSetZeroRepairWorkTime");
    ASSERT_TRUE(WaitUntil([&] { return messages.shown.size() == 2; }, kWaitMs));
    EXPECT_EQ(messages.Texts()[1], client::kRunTimeNotWhole);
    EXPECT_TRUE(instrument.Writes(P_RUN_TIME).empty());
    EXPECT_EQ(instrument.Values(P_RUN_TIME), (std::vector<double>{70000, 5000}));
}

// An Ethernet answer cut short is dropped once it has stalled: no field shows bytes of the
// answers after it, the read says the answer was not whole, and the next read fills the page.
TEST_F(ProtocolInstrumentTest, AnAnswerCutShortIsDroppedAndTheNextReadFillsThePage)
{
    const char* fields[] = {"edUser_ip", "edUser_mask", "edUser_port", "edUser_mac", "edUser_gateway", "edUser_total"};
    std::vector<std::string> before;
    for (const char* field : fields)
        before.push_back(Text(field));
    EXPECT_EQ(before[0], "нет данных");
    instrument.SetFault(P_ETHERNET, Fault::Short);
    Click("btUserGetParams");
    ASSERT_TRUE(WaitUntil([&] { return !messages.shown.empty(); }, kWaitMs));
    EXPECT_EQ(messages.Texts(),
              std::vector<std::string>{
                  Recovered("Прибор передал неполный ответ на запрос «Считать параметры»")});
    for (std::size_t i = 0; i < std::size(fields); ++i)
        EXPECT_EQ(Text(fields[i]), before[i]) << fields[i];

    instrument.SetFault(P_ETHERNET, Fault::None);
    // The user reads again once the connection has opened again.
    AllAnswered();
    Click("btUserGetParams");
    ASSERT_TRUE(WaitUntil([&] { return Text("edUser_total") == "1166"; }, kWaitMs)) << Text("edUser_total");
    EXPECT_EQ(Text("edUser_ip"), "192.168.0.7");
    EXPECT_EQ(Text("edUser_port"), "8888");
    EXPECT_EQ(Text("edUser_mac"), "0.17.34.51.68.85");
    EXPECT_EQ(Text("edUser_gateway"), "192.168.0.1");
    EXPECT_EQ(Control<QPlainTextEdit>(form, "mUser_serial")->toPlainText(), "K5T-04 N17");
    EXPECT_EQ(messages.shown.size(), 1u);
    test_support::SaveScreenshot(form, "client_user_after_cut_answer");
}

// An answer that runs two bytes past its length leaves them as the start of a packet that never
// comes whole: they are dropped before the next request goes out, so the answers after them are
// read in step, the page fills, and nothing is told but the log line.
TEST_F(ProtocolInstrumentTest, BytesPastAnAnswerNeverPutTheNextOneOutOfStep)
{
    instrument.SetFault(P_DATES, Fault::Long);
    Click("btUserGetParams");
    EXPECT_TRUE(messages.shown.empty()) << messages.Texts().front();
    EXPECT_EQ(Text("edUser_total"), "1166");
    EXPECT_EQ(Text("edUser_repair"), "83");
    EXPECT_NE(Log().find("Ответ прибора не пришёл целиком: 2 байт отброшено"), std::string::npos) << Log();
    EXPECT_EQ(Log().find("Неправильная сигнатура"), std::string::npos);
}

// A memory answer cut short never completes with the next answer's bytes: the address the user
// typed stays, and the reads go to it.
TEST_F(ProtocolInstrumentTest, AStaleMemoryAnswerNeverRewritesTheAddressTyped)
{
    ShowPage("tsDeveloper");
    Control<QWidget>(form, "gbSendCommand")->show();
    Control<QRadioButton>(form, "rbP_RAM")->click();
    TypeInto(Control<QLineEdit>(form, "edROM_RAM_address"), "4096");
    TypeInto(Control<QLineEdit>(form, "edROM_RAM_size"), "16");
    instrument.SetFault(P_RAM, Fault::Short);
    Click("btXR_GET");
    ASSERT_TRUE(WaitUntil([&] { return !messages.shown.empty(); }, kWaitMs));
    EXPECT_EQ(messages.Texts(), std::vector<std::string>{Recovered(
                                    "Прибор передал неполный ответ на запрос XR_GET P_RAM")});

    instrument.SetFault(P_RAM, Fault::None);
    TypeInto(Control<QLineEdit>(form, "edROM_RAM_address"), "8192");
    Read("rbP_RAM");
    EXPECT_EQ(Text("edROM_RAM_address"), "0x00002000");
    Read("rbP_RAM");
    const auto reads = instrument.Reads(P_RAM);
    ASSERT_EQ(reads.size(), 3u);
    for (std::size_t i = 1; i < reads.size(); ++i)
        EXPECT_EQ(reads[i][1], 0x20) << i; // address 8192, little-endian
    EXPECT_EQ(messages.shown.size(), 1u);
}

// Each read the instrument leaves unanswered says so once, after the answer time. An answer that
// stops inside its header came cut: bytes came, and the request is told as answered in part,
// named as the other messages name it.
TEST_F(ProtocolInstrumentTest, AReadLeftUnansweredSaysSoOnce)
{
    ShortAnswerTimes();
    struct Case {
        const char* page;
        const char* radio; // the developer page's parameter, or none
        const char* button;
        std::uint16_t silent;
        const char* message;
        Fault fault = Fault::Silent;
    };
    const Case cases[] = {
        {"tsDeveloper", "rbP_RUN_TIME", "btXR_GET", P_RUN_TIME, "Прибор не ответил на запрос XR_GET P_RUN_TIME"},
        {"tsDeveloper", nullptr, "btGetAllParams", P_CONFIG, "Прибор не ответил на запрос «Считать все»"},
        {"tsTuner", nullptr, "btGetTemperature", P_TEMPERATURE, "Прибор не ответил на запрос температуры"},
        {"tsUser", nullptr, "btUserGetParams", P_SER_NUM, "Прибор не ответил на запрос «Считать параметры»"},
        {"tsTuner", nullptr, "btGetSerial", P_SER_NUM, "Прибор не ответил на запрос XR_GET P_SER_NUM"},
        {"tsTuner", nullptr, "btGetDates", P_DATES, "Прибор не ответил на запрос XR_GET P_DATES"},
        {"tsTuner", nullptr, "btGetParams", P_MINMAX, "Прибор не ответил на запрос XR_GET P_MINMAX"},
        {"tsCalibr", nullptr, "btGetADCOffset", P_ADC_PARAM, "Прибор не ответил на запрос XR_GET P_ADC_PARAM"},
        {"tsService", nullptr, "btPLDReceive", P_RAM, "Прибор не ответил на запрос XR_GET P_RAM"},
        {"tsService", nullptr, "btADCRead", P_RAM, "Прибор не ответил на запрос XR_GET P_RAM"},
        {"tsDeveloper", "rbP_RUN_TIME", "btXR_GET", P_RUN_TIME, "Прибор передал неполный ответ на запрос XR_GET P_RUN_TIME",
         Fault::HeadCut},
        {"tsUser", nullptr, "btUserGetParams", P_SER_NUM, "Прибор передал неполный ответ на запрос «Считать параметры»",
         Fault::HeadCut},
        {"tsTuner", nullptr, "btSetPower", P_RF_OUT, "Прибор передал неполный ответ на запрос XR_SET P_RF_OUT",
         Fault::HeadCut},
        {"tsTuner", nullptr, "btGetTemperature", P_TEMPERATURE, "Прибор передал неполный ответ на запрос температуры",
         Fault::HeadCut},
    };
    Control<QWidget>(form, "gbSendCommand")->show();
    for (const Case& c : cases) {
        SCOPED_TRACE(c.button);
        ShowPage(c.page);
        if (c.radio)
            Control<QRadioButton>(form, c.radio)->click();
        instrument.SetFault(c.silent, c.fault);
        messages.shown.clear();
        Click(c.button);
        ASSERT_TRUE(WaitUntil([&] { return !messages.shown.empty(); }, kWaitMs));
        EXPECT_EQ(messages.Texts(), std::vector<std::string>{Recovered(c.message)});
        instrument.SetFault(c.silent, Fault::None);
    }
    EXPECT_EQ(Text("edGetTemperature"), "Ф04;Ф420");
}

// Frequencies typed in MHz go out in the whole Hz their text says: no binary product loses one.
TEST_F(ProtocolInstrumentTest, FrequenciesTypedInMHzGoOutInTheExactHz)
{
    struct Case {
        const char* page;
        std::vector<std::pair<const char*, const char*>> typed;
        const char* button;
        double startHz;
        std::optional<double> stepHz; // the sweep's step where the button plans one
    };
    const Case cases[] = {
        {"tsTuner", {{"edSetFrequency", "2146,624321"}}, "btSetFrequency", 2146624321, std::nullopt},
        {"tsTuner", {{"edSetFrequency", "4000,000001"}}, "btSetFrequency", 4000000001, std::nullopt},
        {"tsCalibr", {{"edBeginFreq", "2146,624321"}, {"edEndFreq", "2146,624421"}, {"edNumOfPoints", "101"}},
         "btMadeSweep", 2146624321, 1},
        {"tsCalibr", {{"edBeginFreq", "0,1"}, {"edEndFreq", "0,7"}, {"edNumOfPoints", "7"}}, "btMadeSweep", 100000,
         100000},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.typed.front().second);
        ShowPage(c.page);
        for (const auto& [edit, text] : c.typed)
            TypeInto(Control<QLineEdit>(form, edit), QString::fromUtf8(text));
        const std::size_t before = instrument.Writes(P_FREQUENCY).size();
        Click(c.button);
        const std::vector<double> sent = NextWrite(P_FREQUENCY, before);
        ASSERT_EQ(sent.size(), 3u);
        EXPECT_EQ(sent[0], c.startHz);
        if (c.stepHz) {
            EXPECT_EQ(sent[2], *c.stepHz);
        }
    }
    EXPECT_TRUE(messages.shown.empty()) << messages.Texts().front();
}

// "Зап. ЦАП ОГ" and "Зап. Ф420" write the limits back word for word as the instrument holds
// them, only the DAC changed: not rebuilt from the fields, which would lose a Hz, a negative
// 2-4 GHz power and the words no field shows.
TEST_F(ProtocolInstrumentTest, SavingADacWritesTheLimitsBackAsReadWithOnlyThatDacChanged)
{
    struct Case {
        const char* what;
        std::vector<double> held; // the twelve words
        const char* button;
        const char* edit;
        const char* dac;
        std::size_t word;
        double written;
    };
    // 2146,624321 MHz to 20000,000001 MHz, −10,5 to 10 dBm.
    const std::vector<double> limits = {58177, 32754, 0, 51201, 43031, 4, 62848, 2560};
    const auto with = [&](std::vector<double> tail) {
        std::vector<double> words = limits;
        words.insert(words.end(), tail.begin(), tail.end());
        return words;
    };
    const Case cases[] = {
        {"Hz-exact limits", with({256, 1234, 0, 4800}), "btSaveRefDac", "edRefDac", "2000", 9, 2000},
        {"-3 dBm at 2-4 GHz, the reserved word and the low bits", with({64768, 1234, 7, 4805}), "btSaveUnlevel420Dac",
         "edUnlevel420Dac", "100", 11, 1600},
    };
    ShowPage("tsTuner");
    for (const Case& c : cases) {
        SCOPED_TRACE(c.what);
        instrument.SetValues(P_MINMAX, c.held);
        TypeInto(Control<QLineEdit>(form, c.edit), c.dac);
        const std::size_t before = instrument.Writes(P_MINMAX).size();
        messages.shown.clear();
        Click(c.button);
        std::vector<double> expected = c.held;
        expected[c.word] = c.written;
        EXPECT_EQ(NextWrite(P_MINMAX, before), expected);
        EXPECT_EQ(Text(c.edit), c.dac);
        ASSERT_EQ(messages.shown.size(), 1u) << messages.Texts().back();
        EXPECT_EQ(messages.shown[0].buttons, components::Buttons::YesNo);
    }
}

// Text that no parameter takes, typed into the real fields and cells of the developer, tuner,
// calibration and manual pages: one box names the field (or cell, or body line) and what it
// takes, and the instrument receives nothing before the next request.
TEST_F(ProtocolInstrumentTest, AValueThatDoesNotFitIsRefusedNamingTheFieldAndNothingGoesOut)
{
    // The number edits turn a typed ',' into the system's separator; the body memo does not.
    const std::string separator = QLocale::system().decimalPoint().toStdString();
    const std::string notANumber = separator == "," ? "1.5" : "1,5";
    struct Case {
        const char* page;
        const char* radio; // the developer page's parameter, or none
        const char* edit;  // an edit; none: the manual page's grid row, or its body lines
        int row;
        std::string text;
        const char* button;
        std::string named;
        const char* range;
    };
    const Case cases[] = {
        {"tsTuner", nullptr, "edSetPower", -1, separator, "btSetPower", "«Мощность, дБм»", "число от -128 до 127"},
        {"tsTuner", nullptr, "edSetPower", -1, "-" + separator, "btSetPower", "«Мощность, дБм»", "число от -128 до 127"},
        {"tsTuner", nullptr, "edSetFrequency", -1, separator + "e5", "btSetFrequency", "«Частота, МГц»", "число от 0 до 281474976"},
        {"tsCalibr", nullptr, "edRunAver", -1, "-1", "btMadeSweep", "«Усреднение»", "целое число от 1 до 14"},
        {"tsCalibr", nullptr, "edBeginFreq", -1, separator, "btMadeSweep", "«Начальная,МГц»", "число от 0 до 281474976"},
        {"tsDeveloper", "rbP_AVERAGING", "edAVERAGING", -1, "-1", "btXR_SET", "«Усреднение»", "целое число от 1 до 14"},
        {"tsDeveloper", "rbP_AVERAGING", "edAVERAGING", -1, "15", "btXR_SET", "«Усреднение»", "целое число от 1 до 14"},
        {"tsDeveloper", "rbP_RUN_TIME", "edRUN_TIME_total", -1, "-1", "btXR_SET", "«Общее время, мин»",
         "целое число от 0 до 4294967295"},
        {"tsDeveloper", "rbP_SYNC_OUT", "edSYNC_OUT_Duration", -1, "-1", "btXR_SET", "«Длительность»",
         "целое число от 0 до 255"},
        {"tsDeveloper", "rbP_INTERVAL", "edINTERVAL2", -1, "-1", "btXR_SET", "«Интервал 2»",
         "целое число от 0 до 4294967295"},
        {"tsDeveloper", "rbP_CALIBR_FREQ", "edCALIBR_FREQ_index", -1, "-1", "btXR_GET", "«Индекс»",
         "целое число от 0 до 65535"},
        {"tsDeveloper", "rbP_ADC_PARAM", "edADC_PARAM_Offset1", -1, "40000", "btXR_SET", "«Смещение A»",
         "целое число от -32768 до 32767"},
        {"tsCalibr", nullptr, "edADC1Offset", -1, "40000", "btSetADCOffset", "«A»", "целое число от -32768 до 32767"},
        {"tsTuner", nullptr, "edSetFrequency", -1, "1000" + separator + "0000009", "btSetFrequency", "«Частота, МГц»",
         "с точностью до 1 Гц"},
        {"tsTuner", nullptr, "edSetFrequency", -1, "1e-7", "btSetFrequency", "«Частота, МГц»", "с точностью до 1 Гц"},
        {"tsManual", nullptr, nullptr, 0, "70000", "btSend", "«Команда»", "целое число от 0 до 65535"},
        {"tsManual", nullptr, nullptr, 1, "40000", "btSend", "«Статус»", "целое число от -32768 до 32767"},
        {"tsManual", nullptr, nullptr, 2, "70000", "btSend", "«Длина тела»", "целое число от 0 до 65535"},
        {"tsManual", nullptr, nullptr, 3, "256", "btSend", "«Флаг А»", "целое число от 0 до 255"},
        {"tsManual", nullptr, nullptr, 4, "-1", "btSend", "«Флаг В»", "целое число от 0 до 255"},
        {"tsManual", nullptr, nullptr, 7, "-1", "btSend", "«Индификатор»", "целое число от 0 до 4294967295"},
        {"tsManual", nullptr, nullptr, -1, notANumber, "btSend", "«Тело, строка 2»", "не число"},
    };
    Control<QWidget>(form, "gbSendCommand")->show();
    auto* grid = Control<QTableWidget>(form, "sgWriteHead");
    for (const Case& c : cases) {
        SCOPED_TRACE(std::string(c.edit ? c.edit : c.named) + " = " + c.text);
        ShowPage(c.page);
        if (c.radio)
            Control<QRadioButton>(form, c.radio)->click();
        if (c.edit) {
            TypeInto(Control<QLineEdit>(form, c.edit), QString::fromStdString(c.text).replace(separator.c_str(), ","));
            EXPECT_EQ(Text(c.edit), c.text);
        } else if (c.row >= 0) {
            TypeCell(grid, c.row, QString::fromStdString(c.text));
        } else {
            // XR_SET of P_AVERAGING: the identifier, then a value in the other separator.
            const std::pair<int, const char*> head[] = {{0, "3"}, {2, "4"}, {3, "1"}, {4, "32"}};
            for (const auto& [row, text] : head)
                TypeCell(grid, row, text);
            auto* body = Control<QPlainTextEdit>(form, "mWriteBody");
            body->clear();
            QTest::keyClicks(body, "4");
            QTest::keyClick(body, Qt::Key_Return);
            QTest::keyClicks(body, QString::fromStdString(c.text));
        }
        const std::size_t received = instrument.Requests().size();
        messages.shown.clear();
        Click(c.button);
        EXPECT_EQ(messages.shown.size(), 1u);
        const std::string text = messages.shown.empty() ? std::string() : messages.shown[0].text;
        EXPECT_NE(text.find(c.named + ": «" + c.text + "»"), std::string::npos) << text;
        EXPECT_NE(text.find(c.range), std::string::npos) << text;
        EXPECT_NE(text.find("в прибор ничего не отправлено"), std::string::npos) << text;
        // A reset after it is the one request the instrument receives.
        Click("btXR_RESET");
        const std::uint32_t reset = form.Unit().Exchange().State().RequestHead.Id;
        ASSERT_TRUE(WaitUntil(
            [&] {
                const auto last = instrument.LastRequest();
                return last && last->Id == reset;
            },
            kWaitMs));
        EXPECT_EQ(instrument.Requests().size(), received + 1);
    }
    EXPECT_TRUE(instrument.Writes(P_AVERAGING).empty());
    EXPECT_TRUE(instrument.Writes(P_RF_OUT).empty());
}

// An answer cut short after a request nobody waits for ("Установить") is dropped once it has
// stalled, and the write is told as not confirmed whole; the next read's answers are taken whole
// and nothing of them fills a field of another parameter.
TEST_F(ProtocolInstrumentTest, AnAnswerCutOutsideAWaitNeverCompletesWithTheNextAnswer)
{
    ShowPage("tsTuner");
    TypeInto(Control<QLineEdit>(form, "edSetFrequency"), "1500");
    instrument.SetFault(P_FREQUENCY, Fault::Short);
    client::PacketExchange& exchange = form.Unit().Exchange();
    {
        // The tool's time runs on past the answer time once the cut answer is in; the user goes
        // on once the box has told it.
        ToolClock clock(exchange, kWaitMs);
        const ClockSteps steps(
            clock, {{[&] { return !instrument.Writes(P_FREQUENCY).empty() && exchange.State().Answer.InPart(); },
                     kAnswerWaitMs + 1}});
        Click("btSetFrequency");
        ASSERT_TRUE(WaitUntil([&] { return !messages.shown.empty() && exchange.Idle(); }, kWaitMs));
        EXPECT_TRUE(steps.Done());
        EXPECT_FALSE(clock.RanOut());
    }
    instrument.SetFault(P_FREQUENCY, Fault::None);

    ShowPage("tsUser");
    Click("btUserGetParams");
    EXPECT_EQ(messages.Texts(), std::vector<std::string>{Recovered(
                                    "Прибор передал неполный ответ на запрос XR_SET P_FREQUENCY")});
    EXPECT_EQ(Text("edUser_ip"), "192.168.0.7");
    EXPECT_EQ(Text("edUser_port"), "8888");
    EXPECT_EQ(Text("edUser_mac"), "0.17.34.51.68.85");
    EXPECT_EQ(Text("edUser_gateway"), "192.168.0.1");
    EXPECT_EQ(Text("edUser_total"), "1166");
    EXPECT_EQ(Text("edSetFrequency"), "1500");
}

// A read whose answer comes after its wait ended, or with an Id no request carries, is told
// unanswered and ends the connection: nothing of it fills a field, the value the user typed since
// stays, and the next read on the new connection takes in only its own answer.
TEST_F(ProtocolInstrumentTest, AnAnswerAfterItsWaitFillsNoField)
{
    struct Case {
        const char* page;
        const char* radio;
        const char* button;
        std::uint16_t id;
        Fault fault;
        const char* field;
        const char* typed;
        const char* message;
    };
    const Case cases[] = {
        {"tsUser", nullptr, "btUserGetParams", P_ETHERNET, Fault::Late, "edUser_ip", "10.0.0.5",
         "Прибор не ответил на запрос «Считать параметры»"},
        {"tsDeveloper", "rbP_RAM", "btXR_GET", P_RAM, Fault::Late, "edROM_RAM_address", "8192",
         "Прибор не ответил на запрос XR_GET P_RAM"},
        {"tsDeveloper", "rbP_RF_OUT", "btXR_GET", P_RF_OUT, Fault::Late, "edRF_OUT_power", "5",
         "Прибор не ответил на запрос XR_GET P_RF_OUT"},
        {"tsDeveloper", "rbP_RF_OUT", "btXR_GET", P_RF_OUT, Fault::OtherId, "edRF_OUT_power", "7",
         "Прибор не ответил на запрос XR_GET P_RF_OUT"},
    };
    Control<QWidget>(form, "gbSendCommand")->show();
    for (const Case& c : cases) {
        SCOPED_TRACE(c.field);
        messages.shown.clear();
        instrument.SetFault(c.id, c.fault);
        ClickRead(c.page, c.radio, c.button);
        ASSERT_TRUE(WaitUntil([&] { return !messages.shown.empty(); }, kWaitMs));
        EXPECT_EQ(messages.Texts(), std::vector<std::string>{Recovered(c.message)});
        instrument.SetFault(c.id, Fault::None);
        TypeInto(Control<QLineEdit>(form, c.field), c.typed);
        // The silence ended the connection: the late answer goes with it, and the read after
        // the new connection's reset takes in only its own answer.
        AllAnswered();
        ClickRead("tsTuner", nullptr, "btGetTemperature");
        EXPECT_EQ(messages.shown.size(), 1u);
        EXPECT_EQ(Text(c.field), c.typed);
    }
}

// An answer with fewer values than its header announces fills nothing of its parameter; the
// log names the sizes and the read says the answer was short.
TEST_F(ProtocolInstrumentTest, AnAnswerWithFewerValuesThanAnnouncedFillsNothing)
{
    struct Case {
        const char* page;
        const char* button;
        std::uint16_t id;
        const char* field;
        const char* typed;
        const char* message;
        const char* logged;
    };
    const Case cases[] = {
        {"tsUser", "btUserGetParams", P_ETHERNET, "edUser_ip", "10.0.0.5",
         "Прибор передал неполный ответ на запрос «Считать параметры»", "неполный ответ: 12 байт вместо 22"},
        {"tsDeveloper", "btGetAllParams", P_FREQUENCY, "edFREQUENCY_FreqStart", "1234",
         "Прибор передал неполный ответ на запрос «Считать все»", "неполный ответ: 8 байт вместо 14"},
        {"tsService", "btPLDReceive", P_RAM, "edROM_RAM_address", "777",
         "Прибор передал неполный ответ на запрос XR_GET P_RAM", "неполный ответ: 10 байт вместо 12"},
    };
    Control<QWidget>(form, "gbSendCommand")->show();
    for (const Case& c : cases) {
        SCOPED_TRACE(c.button);
        messages.shown.clear();
        ShowPage(c.page);
        ShowPage("tsDeveloper");
        TypeInto(Control<QLineEdit>(form, c.field), c.typed);
        instrument.SetFault(c.id, Fault::FewValues);
        ClickRead(c.page, nullptr, c.button);
        instrument.SetFault(c.id, Fault::None);
        EXPECT_EQ(messages.Texts(), std::vector<std::string>{c.message});
        EXPECT_EQ(Text(c.field), c.typed);
        EXPECT_NE(Log().find(c.logged), std::string::npos) << Log();
    }
}

// After a read that got no whole answer the values of the earlier read are greyed, until a whole
// answer comes.
TEST_F(ProtocolInstrumentTest, ValuesOfAnEarlierReadAreGreyedAfterAFailedRead)
{
    struct Case {
        const char* page;
        const char* button;
        std::uint16_t id;
        Fault fault;
        const char* field;
    };
    const Case cases[] = {
        {"tsUser", "btUserGetParams", P_ETHERNET, Fault::Silent, "edUser_ip"},
        {"tsUser", "btUserGetParams", P_ETHERNET, Fault::Refused, "edUser_port"},
        {"tsUser", "btUserGetParams", P_RUN_TIME, Fault::FewValues, "edUser_total"},
        {"tsTuner", "btGetTemperature", P_TEMPERATURE, Fault::Silent, "edGetTemperature"},
        {"tsService", "btADC_PLDReceive", P_RAM, Fault::Silent, "edADC_PLDDataReceive"},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.field);
        ClickRead(c.page, nullptr, c.button);
        const std::string read = Text(c.field);
        EXPECT_TRUE(LooksCurrent(c.field));
        instrument.SetFault(c.id, c.fault);
        ClickRead(c.page, nullptr, c.button);
        instrument.SetFault(c.id, Fault::None);
        EXPECT_EQ(Text(c.field), read);
        EXPECT_FALSE(LooksCurrent(c.field));
        if (&c == &cases[0])
            test_support::SaveScreenshot(form, "client_user_after_failed_read");
        ClickRead(c.page, nullptr, c.button);
        EXPECT_TRUE(LooksCurrent(c.field));
    }
}

// What went wrong is said as it happened: a refusal as a refusal, a short answer as short, an
// answer with another command as such; a connection closed during a read as a lost link, naming
// the read, with the connection closed.
TEST_F(ProtocolInstrumentTest, AFailedReadSaysWhatHappened)
{
    struct Case {
        const char* page;
        const char* radio;
        const char* button;
        Fault fault;
        std::string message;
    };
    const Case cases[] = {
        {"tsTuner", nullptr, "btSetZeroRepairWorkTime", Fault::Refused,
         "Прибор отказал в чтении времени наработки: XR_PARAMETER_INCORRECT"},
        {"tsTuner", nullptr, "btSetZeroRepairWorkTime", Fault::FewValues,
         "Неполный ответ прибора на чтение времени наработки: 6 байт вместо 10: ничего не "
         "записано"},
        {"tsTuner", nullptr, "btSetZeroRepairWorkTime", Fault::Short,
         Recovered("Прибор передал неполный ответ на запрос XR_GET P_RUN_TIME")},
        {"tsTuner", nullptr, "btSetZeroRepairWorkTime", Fault::HeadCut,
         Recovered("Прибор передал неполный ответ на запрос XR_GET P_RUN_TIME")},
        {"tsDeveloper", "rbP_RUN_TIME", "btXR_GET", Fault::OtherCommand,
         "Прибор ответил на запрос XR_GET P_RUN_TIME другой командой"},
        {"tsDeveloper", "rbP_RUN_TIME", "btXR_GET", Fault::Close,
         Closed("Разрыв соединения с сервером во время запроса XR_GET P_RUN_TIME")},
    };
    Control<QWidget>(form, "gbSendCommand")->show();
    for (const Case& c : cases) {
        SCOPED_TRACE(c.message);
        messages.shown.clear();
        instrument.SetFault(P_RUN_TIME, c.fault);
        ClickRead(c.page, c.radio, c.button);
        instrument.SetFault(P_RUN_TIME, Fault::None);
        ASSERT_FALSE(messages.shown.empty());
        EXPECT_EQ(messages.Texts().back(), c.message);
        for (const std::string& text : messages.Texts())
            EXPECT_EQ(text.find("Таймаут"), std::string::npos) << text;
    }
    EXPECT_TRUE(instrument.Writes(P_RUN_TIME).empty());
    // Nothing of the answer with another command is shown.
    EXPECT_EQ(Text("edRUN_TIME_total"), "0");
}

// "Сохранить" on the user page, whose answer the instrument cuts after half its body, then
// "Считать параметры" at any pace, straight after too, at the tool's real answer times: the page
// shows the settings the instrument holds, nothing is said of a signature or a status the
// instrument never sent, the cut write is told, and "Сохранить" again writes exactly those
// settings.
TEST_F(ProtocolInstrumentTest, ACutWriteAnswerNeverJoinsTheNextReadAtAUsersPace)
{
    form.Unit().SetEcho(std::make_unique<SilentEcho>());
    form.Unit().Exchange().SetAnswerWaitMs(client::PacketExchange::kAnswerWaitMs);
    for (const int paceMs : {50, 150, 250, 500, 1300, 3500}) {
        SCOPED_TRACE(paceMs);
        for (const auto& [edit, text] : kTypedSettings)
            TypeInto(Control<QLineEdit>(form, edit), text);
        const std::size_t writes = instrument.Writes(P_ETHERNET).size();
        instrument.SetFaultOnce(P_ETHERNET, Fault::Short);
        messages.shown.clear();
        Click("btUserSetEthernet");
        const std::vector<double> stored = NextWrite(P_ETHERNET, writes);
        Pause(paceMs);
        ReadUserPageAfter("Прибор передал неполный ответ на запрос XR_SET P_ETHERNET");
        for (const auto& [edit, text] : kTypedSettings)
            EXPECT_EQ(Text(edit), text) << edit;
        EXPECT_EQ(Text("edUser_total"), "1166");
        Click("btUserSetEthernet");
        EXPECT_EQ(NextWrite(P_ETHERNET, writes + 1), stored);
    }
    EXPECT_EQ(Log().find("Неправильная сигнатура"), std::string::npos);
    test_support::SaveScreenshot(form, "client_user_after_cut_write");
}

// The manual page's read of the frequency, typed whole, with the Id `id`, and sent.
void TypeFrequencyRead(ProtocolInstrumentTest& t, const char* id)
{
    auto* grid = Control<QTableWidget>(t.form, "sgWriteHead");
    const std::pair<int, const char*> head[] = {{0, "4"}, {2, "2"}, {3, "3"}, {4, "64"}, {7, id}};
    for (const auto& [row, text] : head)
        TypeCell(grid, row, text);
    auto* body = Control<QPlainTextEdit>(t.form, "mWriteBody");
    body->clear();
    QTest::keyClicks(body, "0");
    t.Click("btSend");
}

// An answer cut short on the tuner, manual and developer pages, then the next request at any
// pace, a double-click's second click too: no field shows, and no request sends, a value the
// instrument did not send whole; a click made before the connection opened again is named as not
// sent, and made again after it, its answer is taken; a write whose answer was cut is told.
TEST_F(ProtocolInstrumentTest, ACutAnswerNeverJoinsTheNextAnswerOnAnyPage)
{
    struct Case {
        const char* what;
        std::uint16_t cut;
        void (*first)(ProtocolInstrumentTest&);
        void (*next)(ProtocolInstrumentTest&);
        void (*check)(ProtocolInstrumentTest&);
        std::vector<std::string> told;
    };
    test_support::TempFolder folder;
    const std::string table = folder.Write("detector.prn", "1\t10\r\n2\t20\r\n3\t30\r\n4\t40\r\n").string();
    // Every frequency goes out with the point count and step of the first, and the point count
    // shown once its echo is in is that one.
    const auto sameFrequency = [](ProtocolInstrumentTest& t) {
        const std::size_t before = t.instrument.Writes(P_FREQUENCY).size();
        t.Click("btSetFrequency");
        t.NextWrite(P_FREQUENCY, before);
        t.AllAnswered();
        const auto writes = t.instrument.Writes(P_FREQUENCY);
        for (const std::vector<double>& write : writes) {
            ASSERT_EQ(write.size(), 3u);
            EXPECT_EQ(write[1], writes.front()[1]);
            EXPECT_EQ(write[2], writes.front()[2]);
        }
        EXPECT_EQ(t.Text("edFREQUENCY_FreqQuantity"), std::to_string(static_cast<long long>(writes.front()[1])));
        EXPECT_TRUE(t.LooksCurrent("edFREQUENCY_FreqQuantity"));
    };
    const Case cases[] = {
        {"tuner: a double-click on \"Установить\"",
         P_FREQUENCY,
         [](ProtocolInstrumentTest& t) {
             t.ShowPage("tsTuner");
             TypeInto(Control<QLineEdit>(t.form, "edSetFrequency"), "1000");
             t.Click("btSetFrequency");
         },
         [](ProtocolInstrumentTest& t) { t.Click("btSetFrequency"); },
         sameFrequency,
         {"Прибор передал неполный ответ на запрос XR_SET P_FREQUENCY"}},
        {"tuner: a frequency, then a power",
         P_FREQUENCY,
         [](ProtocolInstrumentTest& t) {
             t.ShowPage("tsTuner");
             TypeInto(Control<QLineEdit>(t.form, "edSetFrequency"), "1500");
             t.Click("btSetFrequency");
         },
         [](ProtocolInstrumentTest& t) { t.Click("btSetPower"); },
         sameFrequency,
         {"Прибор передал неполный ответ на запрос XR_SET P_FREQUENCY"}},
        {"manual page: two frequency reads",
         P_FREQUENCY,
         [](ProtocolInstrumentTest& t) {
             t.instrument.SetValues(P_FREQUENCY, {1000000000, 201, 5000000});
             t.ShowPage("tsManual");
             TypeFrequencyRead(t, "50");
         },
         // The same read again, with the next Id, typed whole: the cut answer ended the
         // connection, and the new connection's reset is the request the page shows.
         [](ProtocolInstrumentTest& t) { TypeFrequencyRead(t, "51"); },
         [](ProtocolInstrumentTest& t) {
             EXPECT_TRUE(WaitUntil([&] { return t.Cell("sgReadHead", 7) == "51"; }, 3000));
             EXPECT_EQ(t.Cell("sgReadHead", 2), "* 14"); // the request's Length was 2
             EXPECT_EQ(t.Text("edFREQUENCY_FreqQuantity"), "201");
             EXPECT_EQ(t.Text("edFREQUENCY_FreqStep"), "5000000");
             EXPECT_TRUE(t.LooksCurrent("edFREQUENCY_FreqQuantity"));
         },
         {}},
        {"developer page: a table written, then a read",
         P_CALIBR,
         [](ProtocolInstrumentTest& t) {
             t.ShowPage("tsDeveloper");
             Control<QRadioButton>(t.form, "rbP_CALIBR")->click();
             t.messages.fileNames.push_back(t.tableFile);
             t.Click("btXR_SET");
         },
         [](ProtocolInstrumentTest& t) { t.Read("rbP_RUN_TIME"); },
         [](ProtocolInstrumentTest& t) {
             EXPECT_EQ(t.Text("edRUN_TIME_total"), "70000");
             EXPECT_EQ(t.Text("edRUN_TIME_repair"), "5000");
         },
         {"Прибор передал неполный ответ на запрос XR_SET P_CALIBR"}},
    };
    tableFile = table;
    Control<QWidget>(form, "gbSendCommand")->show();
    for (const Case& c : cases) {
        // Before the cut ends the stream (its bytes stalled for the answer gap), around it, and
        // after it.
        constexpr int gap = client::PacketExchange::kAnswerGapMs;
        for (const int paceMs : {50, 150, 250, gap + 50, gap + 200, gap + 450}) {
            SCOPED_TRACE(std::string(c.what) + ", " + std::to_string(paceMs) + " ms");
            messages.shown.clear();
            const std::size_t received = instrument.Requests().size();
            instrument.SetFaultOnce(c.cut, Fault::Short);
            c.first(*this);
            ASSERT_TRUE(WaitUntil([&] { return instrument.Requests().size() > received; }, kWaitMs));
            Pause(paceMs);
            c.next(*this);
            // Clicked before the cut answer ended the connection's stream, or while the connection
            // opened again, the next click's requests were never sent and are named: the user
            // clicks again on the new connection.
            AllAnswered();
            const auto notSent = [](const std::string& text) {
                return text.starts_with("Запрос не отправлен") || text.starts_with("Запросы не отправлены");
            };
            if (std::ranges::any_of(ToldLines(), notSent)) {
                AllAnswered();
                c.next(*this);
            }
            c.check(*this);
            AllAnswered();
            // Each box ends saying the connection is open again.
            for (const std::string& box : Told())
                EXPECT_TRUE(box.ends_with(std::string(client::kConnectionRecovered))) << box;
            std::vector<std::string> told = ToldLines();
            std::erase_if(told, [&](const std::string& line) {
                return notSent(line) || line == client::kConnectionRecovered;
            });
            EXPECT_EQ(told, c.told);
        }
    }
    EXPECT_EQ(Log().find("Неправильная сигнатура"), std::string::npos);
}

// A memory read of 60 000 bytes that the instrument sends in 2 000-byte pieces over 5 s, longer
// than the answer time, keeps coming all along; so does one sent in bursts, each pause longer
// than the answer gap and shorter than the answer time, the whole longer than the answer time
// (as 667 ms pauses against 3 s, over 20 s; here shortened in the same proportions); one that
// pauses half-way for 0.4 or 1 s, as TCP does when a segment is lost and sent again, can only go
// on with its own bytes while nothing else was asked. Each is taken whole, with no box.
TEST_F(ProtocolInstrumentTest, ASlowOrPausingLargeMemoryAnswerIsTakenWhole)
{
    struct Case {
        int ms;              // from the first piece to the last
        std::size_t pieceBytes;
        int answerMs = client::PacketExchange::kAnswerWaitMs;
        int gapMs = client::PacketExchange::kAnswerGapMs;
    };
    // The whole frame: header, identifier, range and the bytes.
    constexpr std::size_t kFrame = HEADER_SIZE + 2 + 8 + 60000;
    const Case cases[] = {{5000, 2000}, {4000, 2000, 600, 100}, {400, kFrame / 2}, {1000, kFrame / 2}};
    ShowPage("tsDeveloper");
    Control<QWidget>(form, "gbSendCommand")->show();
    Control<QRadioButton>(form, "rbP_RAM")->click();
    TypeInto(Control<QLineEdit>(form, "edROM_RAM_size"), "60000");
    instrument.SetFault(P_RAM, Fault::Slow);
    for (const Case& c : cases) {
        SCOPED_TRACE(c.ms);
        TypeInto(Control<QLineEdit>(form, "edROM_RAM_address"), "4096");
        form.Unit().Exchange().SetAnswerWaitMs(c.answerMs);
        form.Unit().Exchange().SetAnswerGapMs(c.gapMs);
        instrument.SetSlow(c.ms, c.pieceBytes);
        const auto start = std::chrono::steady_clock::now();
        Read("rbP_RAM");
        EXPECT_GE(std::chrono::steady_clock::now() - start, std::chrono::milliseconds(c.ms * 9 / 10));
        EXPECT_TRUE(messages.shown.empty()) << messages.Texts().front();
        const client::PacketState& state = form.Unit().Exchange().State();
        ASSERT_EQ(state.LastAnswerBody.size(), 2u + 8 + 60000);
        for (std::size_t i = 0; i < 60000; ++i)
            ASSERT_EQ(state.LastAnswerBody[10 + i], static_cast<std::uint8_t>(4096 + i)) << i;
        EXPECT_EQ(Text("edROM_RAM_address"), "0x00001000");
    }
    EXPECT_EQ(Log().find("не пришёл целиком"), std::string::npos);
    EXPECT_EQ(Log().find("пропущено"), std::string::npos);
}

// A read whose answer comes late (its wait told "не ответил"), then the tuner's "Считать" of the
// limits, whose answer the instrument cuts, the late answer coming, were its connection still
// there, while the cut one is in: the late answer went with the connection its silence ended, no
// field shows a value made of both, the cut read is told as such, nothing of a signature, and the
// next "Считать" shows the limits whole.
TEST_F(ProtocolInstrumentTest, ALateAnswerNeverCompletesACutOne)
{
    const char* fields[] = {"edMaxFreq", "edMinPower", "edRefDac", "edUnlevel420Dac"};
    Control<QWidget>(form, "gbSendCommand")->show();
    ClickRead("tsTuner", nullptr, "btGetParams");
    std::vector<std::string> held;
    for (const char* field : fields)
        held.push_back(Text(field));
    ASSERT_TRUE(messages.shown.empty()) << messages.Texts().front();
    client::PacketExchange& exchange = form.Unit().Exchange();
    {
        // The tool's time runs on by the answer time once the instrument has the read it answers
        // late, and again once the limits' cut answer is in and the late answer is no longer held:
        // gone with its connection, or out on it and taken in.
        ToolClock clock(exchange, kWaitMs);
        const std::size_t reads = instrument.Taken(XR_GET, P_RF_OUT);
        const ClockSteps steps(
            clock,
            {{[&] { return instrument.Taken(XR_GET, P_RF_OUT) > reads; }, kAnswerWaitMs + 1},
             {[&] {
                  return exchange.State().Answer.InPart() && instrument.LateHeld() == 0 &&
                         form.Socket().BytesAvailable() == 0;
              },
              kAnswerWaitMs + 1}});
        instrument.SetFaultOnce(P_RF_OUT, Fault::Late);
        ClickRead("tsDeveloper", "rbP_RF_OUT", "btXR_GET");
        instrument.SetFaultOnce(P_MINMAX, Fault::Short);
        ClickRead("tsTuner", nullptr, "btGetParams");
        EXPECT_TRUE(steps.Done());
        EXPECT_FALSE(clock.RanOut());
    }
    AllAnswered();
    EXPECT_EQ(Told(), (std::vector<std::string>{Recovered("Прибор не ответил на запрос XR_GET P_RF_OUT"),
                                                Recovered("Прибор передал неполный ответ на запрос XR_GET P_MINMAX")}));
    for (std::size_t i = 0; i < std::size(fields); ++i) {
        EXPECT_EQ(Text(fields[i]), held[i]) << fields[i];
        EXPECT_FALSE(LooksCurrent(fields[i])) << fields[i];
    }
    test_support::SaveScreenshot(form, "client_tuner_after_late_and_cut_answers");
    messages.shown.clear();
    ClickRead("tsTuner", nullptr, "btGetParams");
    EXPECT_TRUE(messages.shown.empty()) << messages.Texts().front();
    for (std::size_t i = 0; i < std::size(fields); ++i) {
        EXPECT_EQ(Text(fields[i]), held[i]) << fields[i];
        EXPECT_TRUE(LooksCurrent(fields[i])) << fields[i];
    }
    EXPECT_EQ(Log().find("Неправильная сигнатура"), std::string::npos);
}

// A read the manual page sends waits for nothing; when the instrument leaves it unanswered or
// cuts its answer, the values an earlier read showed are greyed all the same, without a box.
TEST_F(ProtocolInstrumentTest, AReadWithNoWaitThatFailsGreysTheValuesOfTheEarlierRead)
{
    for (const Fault fault : {Fault::Silent, Fault::Short}) {
        SCOPED_TRACE(static_cast<int>(fault));
        ClickRead("tsUser", nullptr, "btUserGetParams");
        ASSERT_TRUE(LooksCurrent("edUser_ip"));
        const std::string read = Text("edUser_ip");
        instrument.SetFaultOnce(P_ETHERNET, fault);
        ShowPage("tsManual");
        // XR_GET of the Ethernet settings: command 4, length 2, one value of 2 bytes, body 13.
        auto* grid = Control<QTableWidget>(form, "sgWriteHead");
        for (const auto& [row, text] : {std::pair{0, "4"}, {2, "2"}, {3, "1"}, {4, "32"}})
            TypeCell(grid, row, text);
        auto* body = Control<QPlainTextEdit>(form, "mWriteBody");
        body->clear();
        QTest::keyClicks(body, "13");
        Click("btSend");
        EXPECT_TRUE(WaitUntil([&] { return !LooksCurrent("edUser_ip"); }, kWaitMs));
        AllAnswered();
        EXPECT_EQ(Text("edUser_ip"), read);
        EXPECT_TRUE(Told().empty()) << Told().front();
    }
}

// A greyed field looks current again once the user gives it a value: typed into it, or filled
// by "Значения по умолч.".
TEST_F(ProtocolInstrumentTest, AGreyedFieldTheUserGivesAValueLooksCurrent)
{
    const char* fields[] = {"edUser_ip", "edUser_mask", "edUser_port", "edUser_mac", "edUser_gateway"};
    ClickRead("tsUser", nullptr, "btUserGetParams");
    instrument.SetFault(P_ETHERNET, Fault::Silent);
    ClickRead("tsUser", nullptr, "btUserGetParams");
    instrument.SetFault(P_ETHERNET, Fault::None);
    for (const char* field : fields)
        EXPECT_FALSE(LooksCurrent(field)) << field;
    TypeInto(Control<QLineEdit>(form, "edUser_mac"), "0.1.2.3.4.5");
    EXPECT_TRUE(LooksCurrent("edUser_mac"));
    EXPECT_FALSE(LooksCurrent("edUser_ip"));
    Click("btUserDefEthernet");
    for (const char* field : fields)
        EXPECT_TRUE(LooksCurrent(field)) << field;
}

// The echo of a write that comes late, but within its answer time, leaves a field the user
// typed into since the write went out: the next "Установить" sends what the user typed.
TEST_F(ProtocolInstrumentTest, ALateEchoLeavesWhatTheUserTypedSince)
{
    form.Unit().Exchange().SetAnswerWaitMs(client::PacketExchange::kAnswerWaitMs);
    ShowPage("tsTuner");
    auto* power = Control<QLineEdit>(form, "edSetPower");
    TypeInto(power, "5");
    instrument.SetFault(P_RF_OUT, Fault::Late);
    Click("btSetPower");
    const std::uint32_t set = form.Unit().Exchange().State().RequestHead.Id;
    TypeInto(power, "7");
    ASSERT_TRUE(WaitUntil([&] { return form.Unit().Exchange().State().LastAnswerId >= set; }, kWaitMs));
    EXPECT_EQ(instrument.LateSent(), 1);
    EXPECT_EQ(Text("edSetPower"), "7");
    EXPECT_EQ(Text("edRF_OUT_power"), "5");
    instrument.SetFault(P_RF_OUT, Fault::None);
    Click("btSetPower");
    EXPECT_EQ(NextWrite(P_RF_OUT, 1), (std::vector<double>{1.0 / 256, 7}));
    EXPECT_TRUE(messages.shown.empty());
}

// Power 3 set and echoed; the frequency "Установить", whose echo never comes, then four power
// "Установить" with 5 at once, queued behind it: the silence ends the connection's stream, the
// frequency is told unanswered and the powers' writes, never sent, are named with it in one box
// (the resets each click made first are the clicks' own); the instrument takes none of them and
// the power field shows again the 3 it echoed.
TEST_F(ProtocolInstrumentTest, WritesQueuedBehindAnUnansweredWriteAreNamedInOneBoxAndNeverSent)
{
    form.Unit().Exchange().SetAnswerWaitMs(300);
    ShowPage("tsTuner");
    auto* power = Control<QLineEdit>(form, "edSetPower");
    TypeInto(power, "3");
    Click("btSetPower");
    AllAnswered();
    ASSERT_EQ(Text("edRF_OUT_power"), "3");
    instrument.SetFault(P_FREQUENCY, Fault::Silent);
    TypeInto(Control<QLineEdit>(form, "edSetFrequency"), "1000");
    Click("btSetFrequency");
    TypeInto(power, "5");
    for (int click = 0; click < 4; ++click)
        Click("btSetPower");
    ASSERT_TRUE(WaitUntil([&] { return Told().size() == 1; }, kWaitMs));
    std::string named = "Запросы не отправлены в прибор: ";
    for (int click = 0; click < 4; ++click)
        named += std::string(click == 0 ? "" : ", ") + "XR_SET P_RF_OUT";
    AllAnswered();
    EXPECT_EQ(Told(), std::vector<std::string>{
                          Recovered("Прибор не ответил на запрос XR_SET P_FREQUENCY\n" + named)});
    AllAnswered();
    EXPECT_EQ(instrument.Writes(P_RF_OUT).size(), 1u);
    EXPECT_EQ(Text("edRF_OUT_power"), "3");
    test_support::SaveScreenshot(form, "client_tuner_after_dropped_writes");
}

// No power confirmed yet; the frequency "Установить", whose echo never comes or whose connection
// the instrument closes instead, then five power "Установить" with 5 queued behind it: the
// writes are named not sent, the instrument takes none of them, and the power field the tuner
// filled with 5 for them shows it greyed, as nothing the instrument confirmed.
TEST_F(ProtocolInstrumentTest, APowerNeverWrittenIsGreyedAfterItsWritesAreDropped)
{
    form.Unit().Exchange().SetAnswerWaitMs(300);
    ShowPage("tsTuner");
    auto* power = Control<QLineEdit>(form, "edSetPower");
    TypeInto(power, "5");
    TypeInto(Control<QLineEdit>(form, "edSetFrequency"), "1000");
    for (const Fault fault : {Fault::Silent, Fault::Close}) {
        SCOPED_TRACE(static_cast<int>(fault));
        AllAnswered();
        messages.shown.clear();
        instrument.SetFaultOnce(P_FREQUENCY, fault);
        Click("btSetFrequency");
        for (int click = 0; click < 5; ++click)
            Click("btSetPower");
        ASSERT_TRUE(WaitUntil(
            [&] {
                const std::vector<std::string> told = ToldLines();
                return std::any_of(told.begin(), told.end(), [](const std::string& line) {
                    return line.starts_with("Запросы не отправлены в прибор: ") &&
                           line.ends_with("XR_SET P_RF_OUT");
                });
            },
            kWaitMs));
        AllAnswered();
        EXPECT_TRUE(instrument.Writes(P_RF_OUT).empty());
        EXPECT_EQ(Text("edRF_OUT_power"), "5");
        EXPECT_FALSE(LooksCurrent("edRF_OUT_power"));
    }
    test_support::SaveScreenshot(form, "client_tuner_power_never_written");
}

// Power 3 "Установить", its echo whole; then power 5 "Установить", its echo cut, late past the
// answer time, with a wrong signature or with another command: the box names the write, and
// both power fields show 3, greyed, since the instrument may hold either; a read of the power
// then makes them current with what the instrument holds.
TEST_F(ProtocolInstrumentTest, AWriteWhoseAnswerFailedShowsThePowerLastConfirmedGreyed)
{
    struct Case {
        Fault fault;
        std::string told;
    };
    // An answer with another command ends no stream: the connection stands as it was.
    const Case cases[] = {
        {Fault::Short, Recovered("Прибор передал неполный ответ на запрос XR_SET P_RF_OUT")},
        {Fault::Late, Recovered("Прибор не ответил на запрос XR_SET P_RF_OUT")},
        {Fault::WrongSignature,
         Recovered("Неправильная сигнатура в ответе на запрос XR_SET P_RF_OUT")},
        {Fault::OtherCommand, "Прибор ответил на запрос XR_SET P_RF_OUT другой командой"},
    };
    const char* const fields[] = {"edSetPower", "edRF_OUT_power"};
    auto* power = Control<QLineEdit>(form, "edSetPower");
    for (const Case& c : cases) {
        SCOPED_TRACE(c.told);
        ShowPage("tsTuner");
        TypeInto(power, "3");
        Click("btSetPower");
        AllAnswered();
        for (const char* field : fields)
            ASSERT_TRUE(LooksCurrent(field)) << field;
        messages.shown.clear();
        instrument.SetFaultOnce(P_RF_OUT, c.fault);
        TypeInto(power, "5");
        Click("btSetPower");
        EXPECT_TRUE(WaitUntil([&] { return !Told().empty(); }, kWaitMs));
        AllAnswered();
        EXPECT_EQ(Told(), std::vector<std::string>{c.told});
        for (const char* field : fields) {
            EXPECT_EQ(Text(field), "3") << field;
            EXPECT_FALSE(LooksCurrent(field)) << field;
        }
        if (c.fault == Fault::Short)
            test_support::SaveScreenshot(form, "client_tuner_after_failed_write");
        ShowPage("tsDeveloper");
        Read("rbP_RF_OUT");
        for (const char* field : fields) {
            EXPECT_EQ(Text(field), "5") << field;
            EXPECT_TRUE(LooksCurrent(field)) << field;
        }
    }
}

// Power 3 "Установить", its echo held back by the instrument within its answer time; meanwhile
// power 5 "Установить" and 255 frequency writes are clicked, so many that the first write is no
// longer kept among the writes made. The instrument then sends the old echo: it still never shows
// 3 as the power set.
TEST_F(ProtocolInstrumentTest, AnEchoOfAWriteNoLongerKeptNeverShowsItsValueAfterANewerWrite)
{
    // The echo's answer time outlasts the clicks however busy the machine.
    form.Unit().Exchange().SetAnswerWaitMs(kQueueWaitMs);
    ShowPage("tsTuner");
    auto* power = Control<QLineEdit>(form, "edSetPower");
    TypeInto(power, "3");
    instrument.SetFaultOnce(P_RF_OUT, Fault::Held);
    Click("btSetPower");
    TypeInto(power, "5");
    Click("btSetPower");
    std::vector<QString> shown; // every text the power set shows from now on
    const QObject listening;
    QObject::connect(Control<QLineEdit>(form, "edRF_OUT_power"), &QLineEdit::textChanged, &listening,
                     [&](const QString& text) { shown.push_back(text); });
    TypeInto(Control<QLineEdit>(form, "edSetFrequency"), "1000");
    for (int i = 0; i < 255; ++i)
        Click("btSetFrequency");
    ASSERT_TRUE(WaitUntil([&] { return instrument.Writes(P_RF_OUT).size() == 1; }, kWaitMs));
    instrument.ReleaseSplit();
    // Some 500 requests, one at a time.
    EXPECT_TRUE(WaitUntil([&] { return form.Unit().Exchange().Idle(); }, kQueueWaitMs));
    EXPECT_EQ(std::count(shown.begin(), shown.end(), QString("3")), 0);
    EXPECT_EQ(Text("edRF_OUT_power"), "5");
    EXPECT_EQ(instrument.Values(P_RF_OUT).at(1), 5);
    EXPECT_NE(Log().find("пришёл после более новой записи"), std::string::npos);
    EXPECT_TRUE(messages.shown.empty()) << messages.Texts().front();
}

// The limits read show 20000 MHz; the instrument now holds 18 GHz; "Считать" again, and while its
// answer is on its way the user clicks into the maximum frequency's field (the cursor at its
// beginning) and types nothing, or selects its text and types 19000. Clicked into only, the field
// shows the answer, the focus and the cursor where they were, and "Записать" writes what the
// instrument holds; typed, it keeps the typed text, greyed as not what the instrument holds, and
// "Записать" writes it as typed.
TEST_F(ProtocolInstrumentTest, AFieldOnlyClickedIntoDuringAReadTakesItsAnswer)
{
    struct Case {
        const char* typed;
        const char* shown; // after the read
        bool current;
        std::int64_t writtenHz;
    };
    const Case cases[] = {{"", "18000", true, 18000000000}, {"19000", "19000", false, 19000000000}};
    const std::vector<double> limits20GHz = instrument.Values(P_MINMAX);
    std::vector<double> limits18GHz = limits20GHz;
    for (int w = 0; w < 3; ++w)
        limits18GHz[static_cast<std::size_t>(3 + w)] = static_cast<double>(18000000000 >> (16 * w) & 0xFFFF);
    auto* field = OnTheTuner<QLineEdit>("edMaxFreq");
    for (const Case& c : cases) {
        SCOPED_TRACE(c.shown);
        instrument.SetValues(P_MINMAX, limits20GHz);
        Click("btGetParams");
        ASSERT_EQ(Text("edMaxFreq"), "20000");
        instrument.SetValues(P_MINMAX, limits18GHz);
        int cursor = -1;
        ASSERT_TRUE(ActWhileTheReadIsOnItsWay("btGetParams", P_MINMAX, [&] {
            QTest::mouseClick(field, Qt::LeftButton, {}, QPoint(1, field->height() / 2));
            if (*c.typed) {
                QTest::keyClick(field, Qt::Key_A, Qt::ControlModifier);
                QTest::keyClicks(field, c.typed);
            }
            cursor = field->cursorPosition();
        }));
        EXPECT_EQ(Text("edMinFreq"), "10");
        EXPECT_EQ(Text("edMaxFreq"), c.shown);
        EXPECT_EQ(LooksCurrent("edMaxFreq"), c.current);
        EXPECT_TRUE(field->hasFocus());
        EXPECT_EQ(field->cursorPosition(), cursor);
        if (!*c.typed) {
            EXPECT_EQ(cursor, 0);
            test_support::SaveScreenshot(form, "client_tuner_limits_read_clicked_into");
        }
        const std::size_t writes = instrument.Writes(P_MINMAX).size();
        Click("btSetParams");
        const std::vector<double> written = NextWrite(P_MINMAX, writes);
        ASSERT_EQ(written.size(), client::kMinMaxWords);
        EXPECT_EQ(static_cast<std::int64_t>(written[3]) + (static_cast<std::int64_t>(written[4]) << 16) +
                      (static_cast<std::int64_t>(written[5]) << 32),
                  c.writtenHz);
        AllAnswered();
        EXPECT_EQ(Text("edMaxFreq"), std::to_string(c.writtenHz / 1000000));
        EXPECT_TRUE(LooksCurrent("edMaxFreq"));
    }
    EXPECT_EQ(messages.Texts(), (std::vector<std::string>{"Записать в прибор МинМакс параметры?",
                                                          "Записать в прибор МинМакс параметры?"}));
}

// "Считать" of the serial number; while its answer is on its way the user clicks into the
// tuner's serial number memo and types a line there: the answer fills the other pages' memos
// and leaves the typed one, greyed as not what the instrument holds. Clicked into only, the
// memo takes the answer, the focus and the cursor where they were.
TEST_F(ProtocolInstrumentTest, AMemoTypedIntoDuringAReadKeepsTheUsersText)
{
    struct Case {
        const char* typed;
        const char* shown;
        bool current;
    };
    const Case cases[] = {{"N18", "K5T-04 N17N18", false}, {"", "K5T-04 N17", true}};
    auto* memo = OnTheTuner<QPlainTextEdit>("mTuner_serial");
    for (const Case& c : cases) {
        SCOPED_TRACE(c.shown);
        Click("btGetSerial");
        ASSERT_EQ(memo->toPlainText().toStdString(), "K5T-04 N17");
        int cursor = -1;
        ASSERT_TRUE(ActWhileTheReadIsOnItsWay("btGetSerial", P_SER_NUM, [&] {
            QTest::mouseClick(memo->viewport(), Qt::LeftButton, {}, memo->viewport()->rect().center());
            QTest::keyClick(memo, Qt::Key_End, Qt::ControlModifier);
            QTest::keyClicks(memo, c.typed);
            cursor = memo->textCursor().position();
        }));
        EXPECT_EQ(Control<QPlainTextEdit>(form, "mUser_serial")->toPlainText().toStdString(), "K5T-04 N17");
        EXPECT_EQ(memo->toPlainText().toStdString(), c.shown);
        EXPECT_EQ(LooksCurrent("mTuner_serial"), c.current);
        EXPECT_TRUE(memo->hasFocus());
        EXPECT_EQ(memo->textCursor().position(), cursor);
        EXPECT_GT(cursor, 0);
    }
}

// A developer-page read of a later part of the calibration frequency list, before a first part
// chose the list's file: the box says the file is missing and which part is not written; no
// file is made.
TEST_F(ProtocolInstrumentTest, ALaterPartOfTheFrequencyListWithoutItsFileSaysWhatIsMissing)
{
    ShowPage("tsDeveloper");
    Control<QWidget>(form, "gbSendCommand")->show();
    instrument.SetValues(P_CALIBR_FREQ, {1, 1000000000});
    Control<QRadioButton>(form, "rbP_CALIBR_FREQ")->click();
    TypeInto(Control<QLineEdit>(form, "edCALIBR_FREQ_index"), "1");
    Click("btXR_GET");
    EXPECT_EQ(Told(), std::vector<std::string>{"Не выбран файл списка частот калибровки: часть 1 списка не записана "
                                               "(файл выбирают при чтении части 0)"});
    EXPECT_TRUE(messages.dialogs.empty());
}

// A chunk of a memory write echoed with fewer bytes than its range is not written: the write
// stops at it and says so, as after a refusal.
TEST_F(ProtocolInstrumentTest, AMemoryChunkEchoedShortStopsTheWrite)
{
    test_support::TempFolder folder;
    std::string points;
    for (int i = 0; i < 1000; ++i)
        points += std::to_string(i) + "\t1\r\n";
    test_support::WriteFile(folder / "eprom.prn", points);
    instrument.SetAnswerBytes(P_EPROM, 4);
    Control<QWidget>(form, "gbSendCommand")->show();
    ShowPage("tsDeveloper");
    Control<QRadioButton>(form, "rbP_EPROM")->click();
    TypeInto(Control<QLineEdit>(form, "edROM_RAM_address"), "0");
    messages.fileNames.push_back((folder / "eprom.prn").string());
    Click("btXR_SET");
    EXPECT_EQ(instrument.Writes(P_EPROM).size(), 1u);
    const std::vector<std::string> texts = messages.Texts();
    ASSERT_EQ(texts.size(), 2u); // the question first
    EXPECT_EQ(texts[1], "Прибор передал неполный ответ на запрос XR_SET P_EPROM\nДанные в приборе записаны не "
                        "полностью: прибор не подтвердил запись ни одного байта с адреса 0");
    EXPECT_EQ(Text("edROM_RAM_address"), "0");
}

// A curve whose own length word announces more values than the answer carries is a short
// answer: the files of the earlier read stay as they were, and the read says so instead of
// counting the curve.
TEST_F(ProtocolInstrumentTest, ACurveShorterThanItsLengthWordKeepsTheEarlierFilesAndSaysSo)
{
    test_support::TempFolder folder;
    const auto list = folder / "list.prn";
    test_support::WriteFile(list, "0\t1000\r\n1\t2000\r\n2\t3000\r\n");
    ShowPage("tsDeveloper");
    TypeInto(Control<QLineEdit>(form, "edFileNamePrefix"), QString::fromStdString((folder / "123").string()));
    ShowPage("tsCalibr");
    Control<QWidget>(form, "btGetRegulCurves")->show();
    const auto curve = folder / "123_Cold_1000000000Hz.prn";
    const auto last = folder / "123_last.prn";
    // 25 °C, a length word of 4 bytes and its two values.
    instrument.SetCurve({25 * 256, 4, 256, 512});
    messages.fileNames.push_back(list.string());
    Click("btGetRegulCurves");
    EXPECT_EQ(messages.Texts(), std::vector<std::string>{"Снято 3 характеристик"});
    const std::string earlier = test_support::ReadFile(curve);
    const std::string earlierLast = test_support::ReadFile(last);

    // 20 bytes announced, 4 values carried.
    instrument.SetCurve({25 * 256, 20, 256, 512, 768, 1024});
    messages.shown.clear();
    messages.fileNames.push_back(list.string());
    Click("btGetRegulCurves");
    EXPECT_EQ(messages.Texts(), std::vector<std::string>{"Прибор передал неполный ответ на запрос XR_GET P_REGUL_CURVE"});
    EXPECT_EQ(test_support::ReadFile(curve), earlier);
    EXPECT_EQ(test_support::ReadFile(last), earlierLast);
    EXPECT_NE(Log().find("неполный ответ: 22 байт вместо 34"), std::string::npos) << Log();
}

// A curve read the instrument refuses: the read stops there, its count is told, and the refusal
// once, naming the request, after it.
TEST_F(ProtocolInstrumentTest, ARefusedCurveReadIsToldOnce)
{
    test_support::TempFolder folder;
    const auto list = folder / "list.prn";
    test_support::WriteFile(list, "0\t1000\r\n1\t2000\r\n");
    ShowPage("tsCalibr");
    Control<QWidget>(form, "btGetRegulCurves")->show();
    instrument.SetFault(P_REGUL_CURVE, Fault::Refused);
    messages.fileNames.push_back(list.string());
    Click("btGetRegulCurves");
    EXPECT_EQ(messages.Texts(), (std::vector<std::string>{"Снято 0 характеристик",
                                                          "Критическая ошибка в ответе -32765 на запрос XR_GET P_REGUL_CURVE"}));
    EXPECT_EQ(instrument.Reads(P_REGUL_CURVE).size(), 1u);
}

// The calibration page's list and curve reads say how each ended, naming the request, as the
// other pages do.
TEST_F(ProtocolInstrumentTest, TheCalibrationReadsSayHowTheyEnded)
{
    test_support::TempFolder folder;
    const auto list = folder / "list.prn";
    test_support::WriteFile(list, "0\t1000\r\n");
    struct Case {
        const char* button;
        std::uint16_t id;
        Fault fault;
        std::string message;
    };
    const Case cases[] = {
        {"btGetFreqList", P_CALIBR_FREQ, Fault::FewValues,
         "Прибор передал неполный ответ на запрос XR_GET P_CALIBR_FREQ"},
        {"btGetFreqList", P_CALIBR_FREQ, Fault::OtherCommand,
         "Прибор ответил на запрос XR_GET P_CALIBR_FREQ другой командой"},
        {"btGetFreqList", P_CALIBR_FREQ, Fault::Silent,
         Recovered("Прибор не ответил на запрос XR_GET P_CALIBR_FREQ")},
        {"btGetRegulCurves", P_REGUL_CURVE, Fault::FewValues,
         "Прибор передал неполный ответ на запрос XR_GET P_REGUL_CURVE"},
        {"btGetRegulCurves", P_REGUL_CURVE, Fault::OtherCommand,
         "Прибор ответил на запрос XR_GET P_REGUL_CURVE другой командой"},
        {"btGetRegulCurves", P_REGUL_CURVE, Fault::Close,
         Closed("Разрыв соединения с сервером во время запроса XR_GET P_REGUL_CURVE")},
    };
    ShowPage("tsCalibr");
    for (const Case& c : cases) {
        SCOPED_TRACE(c.message);
        // The user clicks once the connection the last failure ended has opened again.
        AllAnswered();
        messages.shown.clear();
        ShortAnswerTimes();
        instrument.SetFault(c.id, c.fault);
        Control<QWidget>(form, c.button)->show();
        messages.fileNames.push_back(list.string());
        Click(c.button);
        instrument.SetFault(c.id, Fault::None);
        EXPECT_EQ(messages.Texts(), std::vector<std::string>{c.message});
    }
}

// An answer with the request's Id but a command other than the two parameter commands is told
// as an answer with another command, naming the request, and not waited out.
TEST_F(ProtocolInstrumentTest, AnAnswerWithAnyOtherCommandIsToldNamingTheRequest)
{
    struct Case {
        const char* page;
        const char* radio;
        const char* button;
        std::uint16_t id;
        std::uint16_t command;
        const char* message;
    };
    const Case cases[] = {
        {"tsDeveloper", "rbP_RUN_TIME", "btXR_GET", P_RUN_TIME, 9,
         "Прибор ответил на запрос XR_GET P_RUN_TIME другой командой"},
        {"tsService", nullptr, "btADC_PLDReceive", P_RAM, 9,
         "Прибор ответил на запрос XR_SET P_RAM (регистр 0 АЦП ПЛИС) другой командой"},
        {"tsService", nullptr, "btADC_PLDReceive", P_RAM, XR_GET,
         "Прибор ответил на запрос XR_SET P_RAM (регистр 0 АЦП ПЛИС) другой командой"},
        {"tsTuner", nullptr, "btSetZeroRepairWorkTime", P_RUN_TIME, 9,
         "Прибор ответил на запрос XR_GET P_RUN_TIME другой командой"},
        {"tsTuner", nullptr, "btSaveRefDac", P_MINMAX, 9, "Прибор ответил на запрос XR_GET P_MINMAX другой командой"},
        {"tsDeveloper", "rbP_EPROM", "btXR_SET", P_EPROM, 9,
         "Прибор ответил на запрос XR_SET P_EPROM другой командой\nДанные в приборе записаны не полностью: прибор не "
         "подтвердил запись ни одного байта с адреса 0"},
    };
    // A memory write waits for the answer to each whole chunk of 498 values.
    test_support::TempFolder folder;
    std::string points;
    for (int i = 0; i < 600; ++i)
        points += std::to_string(i) + "\t1\r\n";
    test_support::WriteFile(folder / "eprom.prn", points);
    TypeInto(Control<QLineEdit>(form, "edROM_RAM_address"), "0");
    TypeInto(Control<QLineEdit>(form, "edRefDac"), "2000");
    Control<QWidget>(form, "gbSendCommand")->show();
    // The tool's clock stands still: a click that waited its answer time out would not end.
    const ToolClock clock(form.Unit().Exchange());
    for (const Case& c : cases) {
        SCOPED_TRACE(c.message);
        messages.shown.clear();
        instrument.SetAnswerCommand(c.id, c.command);
        if (c.id == P_EPROM)
            messages.fileNames.push_back((folder / "eprom.prn").string());
        ClickRead(c.page, c.radio, c.button);
        EXPECT_FALSE(clock.RanOut());
        // Questions aside, one box names the request; a memory write's says how far it went.
        EXPECT_EQ(Told(), std::vector<std::string>{c.message});
    }
    EXPECT_EQ(Log().find("пришёл после ожидания"), std::string::npos) << Log();
}

// "Сохранить" on the user page, answered 200 ms later and cut, as an instrument busy storing its
// settings does; "Считать параметры" clicked 50 or 150 ms after saving, each pace several times:
// every run the page shows the settings the instrument holds, the cut write is told, the read
// says nothing of a signature or of silence, and "Сохранить" again writes exactly those
// settings.
TEST_F(ProtocolInstrumentTest, AWriteAnsweredLateAndCutNeverJoinsTheReadClickedBeforeItsAnswer)
{
    form.Unit().SetEcho(std::make_unique<SilentEcho>());
    form.Unit().Exchange().SetAnswerWaitMs(client::PacketExchange::kAnswerWaitMs);
    for (const int paceMs : {50, 150}) {
        for (int run = 0; run < 3; ++run) {
            SCOPED_TRACE(std::to_string(paceMs) + " ms, run " + std::to_string(run));
            for (const auto& [edit, text] : kTypedSettings)
                TypeInto(Control<QLineEdit>(form, edit), text);
            const std::size_t writes = instrument.Writes(P_ETHERNET).size();
            instrument.SetFaultOnce(P_ETHERNET, Fault::Short);
            instrument.DelayNext(P_ETHERNET, 200);
            messages.shown.clear();
            Click("btUserSetEthernet");
            Pause(paceMs);
            ReadUserPageAfter("Прибор передал неполный ответ на запрос XR_SET P_ETHERNET");
            for (const auto& [edit, text] : kTypedSettings)
                EXPECT_EQ(Text(edit), text) << edit;
            EXPECT_EQ(Text("edUser_total"), "1166");
            const std::vector<double> stored = NextWrite(P_ETHERNET, writes);
            Click("btUserSetEthernet");
            EXPECT_EQ(NextWrite(P_ETHERNET, writes + 1), stored);
            AllAnswered();
        }
    }
    EXPECT_EQ(Log().find("Неправильная сигнатура"), std::string::npos);
    test_support::SaveScreenshot(form, "client_user_after_late_cut_write");
}

// The tuner's frequency "Установить", echoed 200 ms later and cut, then the power "Установить"
// 50 or 150 ms after it, several times each: the power, never sent, is named, the point count
// shown is the one the instrument holds, and the next frequency goes out with it.
TEST_F(ProtocolInstrumentTest, AnEchoLateAndCutNeverJoinsTheNextClicksAnswerOnTheTuner)
{
    form.Unit().Exchange().SetAnswerWaitMs(client::PacketExchange::kAnswerWaitMs);
    ShowPage("tsTuner");
    TypeInto(Control<QLineEdit>(form, "edSetFrequency"), "1000");
    for (const int paceMs : {50, 150}) {
        for (int run = 0; run < 3; ++run) {
            SCOPED_TRACE(std::to_string(paceMs) + " ms, run " + std::to_string(run));
            messages.shown.clear();
            const std::size_t before = instrument.Writes(P_FREQUENCY).size();
            instrument.SetFaultOnce(P_FREQUENCY, Fault::Short);
            instrument.DelayNext(P_FREQUENCY, 200);
            Click("btSetFrequency");
            Pause(paceMs);
            Click("btSetPower");
            AllAnswered();
            // The power's write, made behind the cut echo, never went out: it is named with the cut,
            // in one box (the reset before it is the click's own).
            EXPECT_TRUE(WaitUntil([&] { return Told().size() == 1; }, kWaitMs));
            EXPECT_EQ(Told(), std::vector<std::string>{Recovered(
                                  "Прибор передал неполный ответ на запрос XR_SET P_FREQUENCY\n"
                                  "Запрос не отправлен в прибор: XR_SET P_RF_OUT")});
            const std::vector<double> held = instrument.Values(P_FREQUENCY);
            ASSERT_EQ(held.size(), 3u);
            EXPECT_EQ(Text("edFREQUENCY_FreqQuantity"), std::to_string(static_cast<long long>(held[1])));
            Click("btSetFrequency");
            const std::vector<double> next = NextWrite(P_FREQUENCY, before + 1);
            ASSERT_EQ(next.size(), 3u);
            EXPECT_EQ(next[1], held[1]);
            EXPECT_EQ(next[2], held[2]);
            AllAnswered();
        }
    }
    EXPECT_EQ(Log().find("Неправильная сигнатура"), std::string::npos);
}

// Power 3 "Установить", its echo coming in two parts (a lost segment sent again); the user types
// 5 and clicks "Установить" once the first part is in, before the rest: 3 goes out, then 5, and 5
// is shown. The rest comes only after the click, and the tool waits for it as long as the test
// does, so a loaded machine never makes the split a cut.
TEST_F(ProtocolInstrumentTest, AWriteSendsTheValueItsClickTookWhileAnEchoComesSplit)
{
    client::PacketExchange& exchange = form.Unit().Exchange();
    exchange.SetAnswerWaitMs(kWaitMs);
    exchange.SetAnswerGapMs(kWaitMs);
    ShowPage("tsTuner");
    auto* power = Control<QLineEdit>(form, "edSetPower");
    for (int run = 0; run < 4; ++run) {
        SCOPED_TRACE(run);
        const std::size_t before = instrument.Writes(P_RF_OUT).size();
        TypeInto(power, "3");
        instrument.SetFaultOnce(P_RF_OUT, Fault::Split);
        Click("btSetPower");
        ASSERT_TRUE(WaitUntil([&] { return exchange.State().Answer.InPart(); }, kWaitMs));
        TypeInto(power, "5");
        Click("btSetPower");
        instrument.ReleaseSplit();
        EXPECT_EQ(NextWrite(P_RF_OUT, before).at(1), 3);
        EXPECT_EQ(NextWrite(P_RF_OUT, before + 1).at(1), 5);
        AllAnswered();
        EXPECT_EQ(Text("edRF_OUT_power"), "5");
        EXPECT_EQ(instrument.Values(P_RF_OUT).at(1), 5);
    }
    EXPECT_TRUE(messages.shown.empty()) << messages.Texts().front();
}

// The power "Установить" clicked while the frequency's echo comes split, and the developer
// page's read of the power clicked 50 ms later: the write sends the power typed, not the value
// the read brings, and the read brings what the write stored.
TEST_F(ProtocolInstrumentTest, AReadClickedAfterAWriteNeverChangesWhatTheWriteSends)
{
    form.Unit().Exchange().SetAnswerWaitMs(client::PacketExchange::kAnswerWaitMs);
    Control<QWidget>(form, "gbSendCommand")->show();
    ShowPage("tsDeveloper");
    Control<QRadioButton>(form, "rbP_RF_OUT")->click();
    ShowPage("tsTuner");
    TypeInto(Control<QLineEdit>(form, "edSetFrequency"), "1000");
    instrument.SetSlow(300, 12);
    instrument.SetFaultOnce(P_FREQUENCY, Fault::Slow);
    Click("btSetFrequency");
    Pause(100);
    TypeInto(Control<QLineEdit>(form, "edSetPower"), "5");
    ClickAt(50, "tsDeveloper", "btXR_GET");
    Click("btSetPower");
    EXPECT_EQ(NextWrite(P_RF_OUT, 0).at(1), 5);
    ASSERT_TRUE(WaitUntil([&] { return instrument.Reads(P_RF_OUT).size() == 1; }, kWaitMs));
    AllAnswered();
    EXPECT_EQ(Text("edRF_OUT_power"), "5");
    EXPECT_TRUE(messages.shown.empty()) << messages.Texts().front();
}

// Three clicks on the power "Установить" 30 ms apart while the frequency's echo comes split:
// the requests go out in the order made, each Id after the one before.
TEST_F(ProtocolInstrumentTest, ClicksMadeWhileAnEchoComesGoOutInTheirOrder)
{
    form.Unit().Exchange().SetAnswerWaitMs(client::PacketExchange::kAnswerWaitMs);
    ShowPage("tsTuner");
    TypeInto(Control<QLineEdit>(form, "edSetFrequency"), "1000");
    instrument.SetSlow(300, 12);
    instrument.SetFaultOnce(P_FREQUENCY, Fault::Slow);
    const std::size_t before = instrument.Requests().size();
    Click("btSetFrequency");
    for (const int at : {50, 80, 110})
        ClickAt(at, "tsTuner", "btSetPower");
    ASSERT_TRUE(WaitUntil([&] { return instrument.Writes(P_RF_OUT).size() == 3; }, kWaitMs));
    AllAnswered();
    std::vector<std::uint32_t> ids;
    const auto requests = instrument.Requests();
    for (std::size_t i = before; i < requests.size(); ++i)
        ids.push_back(DecodeHeader(std::span<const std::uint8_t, HEADER_SIZE>(requests[i].data(), HEADER_SIZE)).Id);
    ASSERT_EQ(ids.size(), 8u); // a reset and a write for each click
    for (std::size_t i = 1; i < ids.size(); ++i)
        EXPECT_EQ(ids[i], ids[i - 1] + 1) << i;
}

// Power 3 "Установить", its echo 2.5 s late within the answer time; then 5 "Установить", its
// echo cut: the old echo coming last never shows 3 as the power set, and the cut write is told.
TEST_F(ProtocolInstrumentTest, AnOldEchoAfterANewerWritesCutEchoLeavesTheNewerValue)
{
    form.Unit().Exchange().SetAnswerWaitMs(client::PacketExchange::kAnswerWaitMs);
    ShowPage("tsTuner");
    auto* power = Control<QLineEdit>(form, "edSetPower");
    TypeInto(power, "3");
    instrument.SetFaultOnce(P_RF_OUT, Fault::Late);
    Click("btSetPower");
    NextWrite(P_RF_OUT, 0);
    instrument.SetFaultOnce(P_RF_OUT, Fault::Short);
    Pause(100);
    TypeInto(power, "5");
    Click("btSetPower");
    ASSERT_TRUE(WaitUntil([&] { return instrument.LateSent() == 1 && instrument.Writes(P_RF_OUT).size() == 2; }, kWaitMs));
    EXPECT_TRUE(WaitUntil([&] { return !Told().empty(); }, kWaitMs));
    // The late echo is in the tool by now.
    Pause(300);
    EXPECT_EQ(Told(), std::vector<std::string>{
                          Recovered("Прибор передал неполный ответ на запрос XR_SET P_RF_OUT")});
    EXPECT_EQ(Text("edRF_OUT_power"), "5");
    EXPECT_EQ(Text("edSetPower"), "5");
    test_support::SaveScreenshot(form, "client_tuner_after_old_echo");
}

} // namespace

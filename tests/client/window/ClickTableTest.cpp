// Every control of the service tool's click tables, clicked on the real widget against an
// instrument that answers as the protocol says: the requests the click sends are its evidence.
// One case per row, so a row taken out of a table fails its own case; each case answers the
// click's questions, gives it the files it reads and records every request up to the click's
// end, so that a row wired to another row's handler fails its case too. The controls that must
// be disabled once the connection drops are the rows whose click sends.
#include "FormControls.h"
#include "client/ClientUnit.h"
#include "client/IcmpEcho.h"
#include "client/ProtocolInstrument.h"
#include "client/TfK5T04.h"
#include "platform/paths.h"
#include "support/Environment.h"
#include "support/Files.h"
#include "support/QtTestSupport.h"
#include "support/ScriptedMessageService.h"

#include <gtest/gtest.h>

#include <QAbstractButton>
#include <QAbstractItemView>
#include <QCheckBox>
#include <QComboBox>
#include <QGroupBox>
#include <QLineEdit>
#include <QPlainTextEdit>
#include <QPushButton>
#include <QRadioButton>
#include <QScrollArea>
#include <QTabWidget>
#include <QTableWidget>
#include <QTest>
#include <QTimer>

#include <algorithm>
#include <cstdio>
#include <filesystem>
#include <optional>
#include <set>
#include <stdexcept>
#include <string>
#include <string_view>
#include <vector>

using namespace client_test;
using test_support::WaitUntil;
using Fault = ProtocolInstrument::Fault;

namespace {

constexpr int kWaitMs = 20000;
constexpr int kAnswerWaitMs = 1500;

// A request as its evidence: the command, FlagA/FlagB and the body bytes, all in hex; the Id
// the tool counts is left out.
std::string Describe(const std::vector<std::uint8_t>& frame)
{
    HeaderBytes bytes{};
    std::copy_n(frame.begin(), HEADER_SIZE, bytes.begin());
    const CommandHeader head = DecodeHeader(bytes);
    static const char* const commands[] = {"XR_TEST", "XR_RESET",    "XR_INIT", "XR_SET",
                                           "XR_GET",  "XR_GET_LIST", "XR_RUN"};
    std::string text =
        head.Command < std::size(commands) ? commands[head.Command] : std::to_string(head.Command);
    char hex[8];
    std::snprintf(hex, sizeof hex, " %02X/%02X:", head.FlagA, head.FlagB);
    text += hex;
    for (std::size_t i = HEADER_SIZE; i < frame.size(); ++i) {
        std::snprintf(hex, sizeof hex, " %02X", frame[i]);
        text += hex;
    }
    return text;
}

class ClickTable : public ::testing::Test {
public:
    void SetUp() override
    {
        // The instrument's tables and frequency lists the calibration page reads.
        data.Write(client::kDetectorTableFile, "0\t-50\r\n1\t-40.5\r\n2\t-30\r\n");
        data.Write(client::kSynthCoefFile, "0\t1\r\n1\t2\r\n");
        data.Write("FreqList04.prn", "1\t1500\r\n");
        data.Write("FreqList420.prn", "1\t5000\r\n");
        form.Unit().SetEcho(std::make_unique<SilentEcho>());
        form.show();
        OpenConnection(form, instrument.Port());
        ASSERT_TRUE(
            WaitUntil([&] { return form.Unit().Exchange().State().LastAnswerId == 1; }, kWaitMs));
        form.Unit().Exchange().SetAnswerWaitMs(kAnswerWaitMs);
        form.Unit().SetWriteWaitMs(kAnswerWaitMs);
        connected = instrument.Requests().size();
    }

    // Turns to the control's page, shows what hides it and clicks it where a user does: a push
    // button in its middle, a check box or radio button on its indicator, a radio group on its
    // button `item`.
    void Click(const char* name, int item = 0)
    {
        QWidget* control = Control<QWidget>(form, name);
        ASSERT_NE(control, nullptr);
        if (auto* group = qobject_cast<QGroupBox*>(control)) {
            const auto buttons = group->findChildren<QRadioButton*>();
            ASSERT_LT(item, buttons.size()) << name;
            control = buttons.at(item);
        }
        Reveal(control);
        auto* button = qobject_cast<QAbstractButton*>(control);
        ASSERT_NE(button, nullptr) << name;
        const bool box = qobject_cast<QCheckBox*>(button) || qobject_cast<QRadioButton*>(button);
        QTest::mouseClick(button, Qt::LeftButton, {},
                          box ? QPoint(8, button->height() / 2) : button->rect().center());
    }
    void Type(const char* edit, const char* text)
    {
        auto* field = Control<QLineEdit>(form, edit);
        Reveal(field);
        TypeInto(field, QString::fromUtf8(text));
    }
    // The requests since the connection's reset, as evidence.
    std::vector<std::string> Sent()
    {
        std::vector<std::string> sent;
        const auto requests = instrument.Requests();
        for (std::size_t i = connected; i < requests.size(); ++i)
            sent.push_back(Describe(requests[i]));
        return sent;
    }
    // Every request of a click whose handler has returned: a test request sent now reaches the
    // instrument after all of them and closes the list.
    std::vector<std::string> SentToTheEnd()
    {
        form.Unit().Click("btXR_TEST");
        const std::uint32_t end = form.Unit().Exchange().State().RequestHead.Id;
        const bool arrived = WaitUntil(
            [&] {
                const auto last = instrument.LastRequest();
                return last && last->Command == XR_TEST && last->Id == end;
            },
            kWaitMs);
        EXPECT_TRUE(arrived) << "the test request after the click";
        std::vector<std::string> sent = Sent();
        if (arrived)
            sent.pop_back();
        return sent;
    }
    // SentToTheEnd, a long body taken as `expected` gives it: by its beginning, "<beginning> ...".
    std::vector<std::string> SentLike(const std::vector<std::string>& expected)
    {
        std::vector<std::string> sent = SentToTheEnd();
        for (std::size_t i = 0; i < std::min(sent.size(), expected.size()); ++i) {
            const std::string beginning = expected[i].substr(0, expected[i].size() - 4);
            if (expected[i].ends_with(" ...") && sent[i].starts_with(beginning))
                sent[i] = expected[i];
        }
        return sent;
    }
    QString Text(const char* edit) { return Control<QLineEdit>(form, edit)->text(); }
    std::vector<std::string> Boxes() { return Told(messages); }
    // Enter pressed in an edit, where a user presses it.
    void PressEnter(const char* edit)
    {
        auto* field = Control<QLineEdit>(form, edit);
        Reveal(field);
        field->setFocus();
        QTest::keyClick(field, Qt::Key_Return);
    }
    // Reads the hot curve at 1 GHz through the page, as a user does before a run that writes the
    // curves back, so that the tool holds its file; the requests of the read count no more.
    void ReadHotCurve()
    {
        Type("edRegulCurveFreq", "1000");
        Click("btGetRegCurve");
        EXPECT_TRUE(WaitUntil([] { return HotCurveFileKept(); }, kWaitMs));
        connected = instrument.Requests().size();
    }

    QApplication& application = test_support::Application();
    test_support::TempFolder data;
    test_support::ScopedVariable dataFolder{"K5T_DATA_DIR", data.path().string()};
    test_support::ScriptedMessageService messages;
    ProtocolInstrument instrument;
    client::TfK5T04 form;
    std::size_t connected = 0;
    test_support::TempFolder folder;
    // A file of the folder with the bytes; its path.
    std::string File(const char* name, std::string_view bytes)
    {
        return folder.Write(name, bytes).string();
    }

private:
    static bool HotCurveFileKept()
    {
        std::error_code error;
        for (const auto& entry : std::filesystem::recursive_directory_iterator(platform::DataDir(), error))
            if (entry.path().filename().string().ends_with("_Hot_1000000000Hz.prn"))
                return true;
        return false;
    }
    // Turns to the page that holds the control and shows every hidden widget above it.
    void Reveal(QWidget* control)
    {
        std::vector<QWidget*> above;
        for (QWidget* w = control; w && w != &form; w = w->parentWidget())
            above.push_back(w);
        auto* pages = Control<QTabWidget>(form, "PageControl1");
        for (QWidget* w : above)
            if (pages->indexOf(w) >= 0)
                ShowPage(form, w->objectName().toUtf8().constData());
        for (auto it = above.rbegin(); it != above.rend(); ++it)
            if (!(*it)->isVisibleTo((*it)->parentWidget()) && pages->indexOf(*it) < 0)
                (*it)->show();
        for (QWidget* w : above)
            if (auto* area = qobject_cast<QScrollArea*>(w))
                area->ensureWidgetVisible(control);
        QApplication::processEvents();
    }
};

// A row of a click table: the control, what the user types and does before the click (answers
// to the dialogs, say), every request the click sends, in order, and for a control that sends
// nothing what its click shows instead. A check box may be clicked twice, on and off again.
struct ClickCase {
    const char* control;
    std::vector<std::string> sends;
    std::vector<std::pair<const char*, const char*>> typed = {}; // edit, text
    void (*before)(ClickTable& t) = nullptr;
    void (*shows)(ClickTable& t) = nullptr;
    int item = 0;
    int clicks = 1;
};

void PrintTo(const ClickCase& c, std::ostream* out)
{
    *out << c.control;
}

// What the user types and does before the row's click.
void Prepare(ClickTable& t, const ClickCase& c)
{
    for (const auto& [edit, text] : c.typed)
        t.Type(edit, text);
    if (c.before)
        c.before(t);
}

// A register of the ADC logic selected and read.
std::vector<std::string> PldRead(const char* reg)
{
    return {"XR_RESET 01/20:", std::string("XR_SET 00/40: 18 00 20 00 FE 00 02 00 00 00 ") + reg + " 00",
            "XR_GET 02/40: 18 00 22 00 FE 00 02 00 00 00 00 00"};
}

// The result: registers 15 down to 8 read.
std::vector<std::string> ResultReads()
{
    std::vector<std::string> reads;
    for (const char* reg : {"0F", "0E", "0D", "0C", "0B", "0A", "09", "08"})
        for (std::string& request : PldRead(reg))
            reads.push_back(std::move(request));
    return reads;
}

std::vector<std::string> operator+(std::vector<std::string> a, const std::vector<std::string>& b)
{
    a.insert(a.end(), b.begin(), b.end());
    return a;
}

// The developer buttons' canned packets, the averaging (hexadecimal) last.
std::vector<std::string> Canned(const char* averaging)
{
    return {"XR_RESET 00/00:", "XR_TEST 00/00:", "XR_SET 02/21: 0C 00 01 00 00 00",
            "XR_TEST 00/00:", "XR_SET 03/40: 00 00 00 CA 9A 3B 01 00 00 00 E8 03 00 00",
            "XR_RESET 00/00:", "XR_SET 03/40: 00 00 00 CA 9A 3B 01 00 00 00 E8 03 00 00",
            "XR_RESET 00/00:", "XR_TEST 00/00:", "XR_SET 01/20: 03 00 02 00",
            std::string("XR_SET 01/10: 04 00 ") + averaging + " 00"};
}

// Both older calibrations start with the quick measurement (the canned packets, run and reset).
const std::vector<std::string> kQuickMeasurement =
    Canned("06") + std::vector<std::string>{"XR_RUN 00/41:", "XR_RESET 01/20:"};
// The synthesizer's coefficients written into the EPROM from address 0, and the detector table.
const char* const kEpromWrite = "XR_SET 01/40: 19 00 00 00 00 00 04 00 00 00 E8 03 D0 07";
const char* const kDetectorWrite = "XR_SET 01/20: 1D 00 06 00 00 CE 80 D7 00 E2";
// The calibration runs' start: the RF button checked, the frequency reset, averaging 6 and the
// output at -100 dBm.
const std::vector<std::string> kCurveRunStart = {
    "XR_RESET 01/20:", "XR_GET 00/20: 22 00", "XR_RESET 01/20:", "XR_SET 01/40: 00 00 00 00 00 00",
    "XR_RESET 01/20:", "XR_SET 01/10: 04 00 06 00", "XR_SET 02/21: 0C 00 01 00 00 9C"};
// The hot curve of 1 GHz written back from its file.
const char* const kHotCurve1GHz = "XR_SET 01/20: 1E 00 00 CA 9A 3B 00 00 01 00 00 00 00 00";

const ClickCase kCases[] = {
    // window
    {"btClientConnect",
     {},
     {},
     nullptr,
     [](ClickTable& t) {
         EXPECT_EQ(Control<QPushButton>(t.form, "btClientConnect")->text(), "Открыть соединение");
     }},
    {"cbUseHostName",
     {},
     {},
     [](ClickTable& t) { t.form.Unit().Click("btClientConnect"); },
     [](ClickTable& t) { EXPECT_TRUE(Control<QWidget>(t.form, "edClientHost")->isEnabled()); }},
    // On: the detector table written from the data folder (after a Yes); off again: the
    // instrument's table read.
    {.control = "cbCalibrMode",
     .sends = {"XR_RESET 01/20:", "XR_SET 01/20: 1D 00 06 00 00 CE 80 D7 00 E2", "XR_RESET 01/20:",
               "XR_GET 00/20: 1D 00"},
     .clicks = 2},
    {"btXR_TEST", {"XR_TEST 01/20:"}},
    {"btXR_RESET", {"XR_RESET 01/20:"}},
    {"btXR_INIT", {"XR_INIT 01/20:"}},
    {"btXR_GETLIST", {"XR_GET_LIST 01/20:"}},
    {"btXR_RUN", {"XR_RUN 00/41:"}},
    {"btXR_GET", {"XR_GET 03/40: 00 00"}},
    {"btXR_SET", {"XR_SET 03/40: 00 00 00 00 00 00 00 00 00 00 00 00 00 00"}},
    {"btGetAllParams",
     {"XR_GET 03/40: 00 00", "XR_GET 01/20: 03 00", "XR_GET 01/10: 04 00", "XR_GET 02/40: 05 00",
      "XR_GET 02/10: 07 00", "XR_GET 03/10: 08 00", "XR_GET 03/20: 09 00", "XR_GET 02/21: 0C 00",
      "XR_GET 0A/20: 0D 00", "XR_GET 00/10: 0E 00", "XR_GET 00/10: 0F 00", "XR_GET 02/40: 10 00",
      "XR_GET 01/10: 11 00", "XR_GET 03/20: 14 00", "XR_GET 01/20: 17 00"}},
    {"btUserGetParams",
     {"XR_RESET 01/20:", "XR_GET 0A/20: 0D 00", "XR_GET 00/10: 0E 00", "XR_GET 00/10: 0F 00",
      "XR_GET 02/40: 10 00"}},
    {"btUserDefEthernet",
     {},
     {},
     nullptr,
     [](ClickTable& t) { EXPECT_EQ(t.Text("edUser_mask"), "255.255.0.0"); }},
    // The manual page sends the request typed into its grid and body: a read of the Ethernet
    // settings.
    {.control = "btSend",
     .sends = {"XR_GET 01/20: 0D 00"},
     .before =
         [](ClickTable& t) {
             ShowPage(t.form, "tsManual");
             auto* grid = Control<QTableWidget>(t.form, "sgWriteHead");
             for (const auto& [row, text] : {std::pair{0, "4"}, {2, "2"}, {3, "1"}, {4, "32"}})
                 TypeCell(grid, row, text);
             auto* body = Control<QPlainTextEdit>(t.form, "mWriteBody");
             body->clear();
             QTest::keyClicks(body, "13");
         }},
    {"btUserSetEthernet",
     {"XR_RESET 01/20:", "XR_SET 0A/20: 0D 00 07 00 00 7F 00 00 00 FF B8 22 55 44 33 2 ..."},
     {{"edUser_ip", "127.0.0.7"},
      {"edUser_mask", "255.0.0.0"},
      {"edUser_port", "8888"},
      {"edUser_mac", "0.17.34.51.68.85"},
      {"edUser_gateway", "0.0.0.0"}}},
    {"btSetDefaultIPParams",
     {"XR_RESET 01/20:", "XR_RESET 01/20:", "XR_GET 0A/20: 0D 00", "XR_GET 00/10: 0E 00",
      "XR_GET 00/10: 0F 00", "XR_GET 02/40: 10 00",
      "XR_RESET 01/20:", "XR_SET 0A/20: 0D 00 FE 00 FE A9 00 00 FF FF B8 22 55 44 33 2 ..."}},
    {"btDSPUpdate",
     {"XR_RESET 01/20:", "XR_SET 01/20: 12 00 00 00 04 00 2F 00 01 02",
      "XR_GET 01/20: 12 00 00 00 04 00", "XR_RESET 01/20:"},
     {},
     [](ClickTable& t) {
         t.messages.fileNames.push_back(t.File("dsp.bin", std::string_view("\x2F\x00\x01\x02", 4)));
     },
     nullptr},
    // The program goes to the address typed for it, not to the memory page's.
    {"btKeybUpdate",
     {"XR_RESET 01/20:", "XR_SET 01/40: 21 00 00 10 00 00 04 00 00 00 01 02 03 04"},
     {{"edKeyboardAddress", "4096"}, {"edROM_RAM_address", "256"}},
     [](ClickTable& t) {
         t.messages.fileNames.push_back(t.File("keyboard.bin", "\x01\x02\x03\x04"));
     },
     nullptr},
    {"cbKeepConnect",
     {},
     {},
     nullptr,
     [](ClickTable& t) { EXPECT_FALSE(Control<QTimer>(t.form, "TimerKeepConnect")->isActive()); }},
    // tuner
    {"btSetFrequency",
     {"XR_RESET 01/20:", "XR_SET 03/40: 00 00 00 CA 9A 3B 00 00 00 00 00 00 00 00"},
     {{"edSetFrequency", "1000"}}},
    {"btSetPower", {"XR_RESET 01/20:", "XR_SET 02/21: 0C 00 01 00 00 FB"}, {{"edSetPower", "-5"}}},
    {"btSetGPNDac",
     {"XR_RESET 01/20:", "XR_SET 03/20: 09 00 01 00 64 00 00 00", "XR_RESET 01/20:"},
     {{"edSetGPNDac", "100"}}},
    {"btGetGPNDac", {"XR_RESET 01/20:"}},
    {"btSetRefDac",
     {"XR_RESET 01/20:", "XR_SET 04/10: 1C 00 C8 00 07 01"},
     {{"edSetRefDac", "200"}}},
    {"btGetTemperature", {"XR_RESET 01/20:", "XR_GET 01/10: 06 00"}},
    {"cbSyncOutInvers", {"XR_RESET 01/20:", "XR_SET 03/10: 08 00 01 01 00 00"}},
    {"cbExtRefGen", {"XR_RESET 01/20:", "XR_SET 01/10: 11 00 01 00"}},
    {"btSetZeroAllWorkTime", {"XR_RESET 01/20:", "XR_SET 02/40: 10 00 00 00 00 00 00 00 00 00"}},
    {"btSetZeroRepairWorkTime",
     {"XR_RESET 01/20:", "XR_GET 02/40: 10 00", "XR_SET 02/40: 10 00 70 11 01 00 00 00 00 00"}},
    {"btGetSerial", {"XR_RESET 01/20:", "XR_GET 00/10: 0E 00"}},
    {"btSetSerial",
     {"XR_RESET 01/20:", "XR_SET 00/10: 0E 00 C7 E4 E5 F1 FC 20 E4 EE EB E6 E5 ED 20 E ..."}},
    {"btGetDates", {"XR_RESET 01/20:", "XR_GET 00/10: 0F 00"}},
    {"btSetDates",
     {"XR_RESET 01/20:", "XR_SET 00/10: 0F 00 C7 E4 E5 F1 FC 20 E4 EE EB E6 ED E0 20 E ..."}},
    {"btGetParams", {"XR_RESET 01/20:", "XR_GET 01/20: 20 00"}},
    {"btSetParams",
     {"XR_RESET 01/20:", "XR_SET 01/20: 20 00 80 96 98 00 00 00 40 0A 27 A8 04 00 4D F ..."},
     {{"edMinFreq", "10"},
      {"edMaxFreq", "20001"},
      {"edMinPower", "-10.7"},
      {"edMaxPower", "10"},
      {"ed24GHzPower", "1"},
      {"edRefDac", "2000"},
      {"edUnlevel420Dac", "300"}}},
    // The limits read, the typed DAC value written back with them, the output set again.
    {"btSaveRefDac",
     {"XR_RESET 01/20:", "XR_RESET 01/20:", "XR_GET 01/20: 20 00", "XR_RESET 01/20:",
      "XR_SET 01/20: 20 00 80 96 98 00 00 00 00 C8 17 A8 04 00 00 F6 00 0A 00 01 34 08 00 00 C0 12",
      "XR_RESET 01/20:", "XR_SET 02/21: 0C 00 01 00 00 00"},
     {{"edRefDac", "2100"}}},
    {"btSaveUnlevel420Dac",
     {"XR_RESET 01/20:", "XR_RESET 01/20:", "XR_GET 01/20: 20 00", "XR_RESET 01/20:",
      "XR_SET 01/20: 20 00 80 96 98 00 00 00 00 C8 17 A8 04 00 00 F6 00 0A 00 01 D0 07 00 00 60 13",
      "XR_RESET 01/20:", "XR_SET 02/21: 0C 00 01 00 00 00"},
     {{"edUnlevel420Dac", "310"}}},
    // service
    {"cbLVDSStatus", {"XR_RESET 01/20:", "XR_SET 01/10: 41 00 FF 00"}},
    {"btSendLVDSCommand", {"XR_RESET 01/20:", "XR_SET 04/10: 1C 00 00 00 00 00"}},
    {"btPLDSend",
     {"XR_RESET 01/20:", "XR_SET 00/40: 18 00 14 00 FE 00 02 00 00 00 FF 00"},
     {{"edPLDAddressSend", "10"}, {"edPLDDataSend", "255"}}},
    {"btPLDReceive",
     {"XR_RESET 01/20:", "XR_GET 02/40: 18 00 0A 00 FE 00 02 00 00 00"},
     {{"edPLDAddressReceive", "5"}}},
    {"btADC_PLDSend",
     {"XR_RESET 01/20:", "XR_SET 00/40: 18 00 20 00 FE 00 02 00 00 00 00 00",
      "XR_SET 00/40: 18 00 22 00 FE 00 02 00 00 00 00 00"}},
    {"btADC_PLDReceive",
     {"XR_RESET 01/20:", "XR_SET 00/40: 18 00 20 00 FE 00 02 00 00 00 07 00",
      "XR_GET 02/40: 18 00 22 00 FE 00 02 00 00 00 00 00"},
     {{"edADC_PLDAddressReceive", "7"}}},
    {"btSetIFFilter",
     {"XR_RESET 01/20:", "XR_SET 00/40: 18 00 20 00 FE 00 02 00 00 00 01 00",
      "XR_SET 00/40: 18 00 22 00 FE 00 02 00 00 00 03 00"},
     {{"edIF_Filter", "3"}}},
    {"btSetVideoFilter",
     {"XR_RESET 01/20:", "XR_SET 00/40: 18 00 20 00 FE 00 02 00 00 00 02 00",
      "XR_SET 00/40: 18 00 22 00 FE 00 02 00 00 00 2C 01",
      "XR_RESET 01/20:", "XR_SET 00/40: 18 00 20 00 FE 00 02 00 00 00 03 00",
      "XR_SET 00/40: 18 00 22 00 FE 00 02 00 00 00 01 00"},
     {{"edVideo_Filter", "300"}}},
    {"btSetTicks",
     {"XR_RESET 01/20:", "XR_SET 00/40: 18 00 20 00 FE 00 02 00 00 00 04 00",
      "XR_SET 00/40: 18 00 22 00 FE 00 02 00 00 00 E8 03",
      "XR_RESET 01/20:", "XR_SET 00/40: 18 00 20 00 FE 00 02 00 00 00 05 00",
      "XR_SET 00/40: 18 00 22 00 FE 00 02 00 00 00 03 00"},
     {{"edTicks", "1000"}}},
    // Register 6 written, then, after the delay, the result read.
    {"btStart",
     std::vector<std::string>{"XR_RESET 01/20:", "XR_SET 00/40: 18 00 20 00 FE 00 02 00 00 00 06 00",
                              "XR_SET 00/40: 18 00 22 00 FE 00 02 00 00 00 00 00"} +
         ResultReads()},
    {"btGetResult", ResultReads()},
    {"btADCWrite",
     {"XR_RESET 01/20:", "XR_SET 00/40: 18 00 20 00 FE 00 08 00 00 00 01 00 02 00 03 00 04 00",
      "XR_SET 00/40: 18 00 38 00 FE 00 08 00 00 00 04 00 07 00 00 00 00 00"},
     {{"edADCWrite1byte", "1"},
      {"edADCWrite2byte", "2"},
      {"edADCWrite3byte", "3"},
      {"edADCWrite4byte", "4"}}},
    {"btADCRead", {"XR_RESET 01/20:", "XR_GET 02/40: 18 00 20 00 FE 00 08 00 00 00"}},
    {"btSetPGA",
     {"XR_RESET 01/20:", "XR_SET 00/40: 18 00 20 00 FE 00 08 00 00 00 00 00 00 00 00 00 52 00",
      "XR_SET 00/40: 18 00 38 00 FE 00 08 00 00 00 03 00 07 00 00 00 00 00"}},
    {"rgADS1256Commands",
     {"XR_RESET 01/20:", "XR_SET 00/40: 18 00 20 00 FE 00 08 00 00 00 00 00 00 00 00 00 00 00",
      "XR_SET 00/40: 18 00 38 00 FE 00 08 00 00 00 01 00 07 00 00 00 00 00"}},
    {"bSetDAC", {"XR_SET 04/10: 1C 00 00 00 01 02"}},
    {"bSetRefFreq", {"XR_SET 04/10: 1C 00 00 00 07 01"}},
    {"btSaveMemoToFile",
     {},
     {},
     [](ClickTable& t) { t.messages.fileNames.push_back((t.folder / "memo.txt").string()); },
     [](ClickTable& t) { EXPECT_TRUE(std::filesystem::exists(t.folder / "memo.txt")); }},
    {"Button2", Canned("06") + std::vector<std::string>{"XR_RUN 00/41:", "XR_RESET 01/20:"}},
    {"Button3", Canned("64") + std::vector<std::string>{"XR_RUN 00/41:", "XR_RESET 01/20:"}},
    // calibration
    {"btSetCalibrMode", {"XR_RESET 01/20:", kDetectorWrite}},
    {"btClearCalibr", {"XR_RESET 01/20:", kEpromWrite}},
    {"btSetUsualMode", {"XR_RESET 01/20:", "XR_GET 00/20: 1D 00"}},
    {"btGetADCOffset", {"XR_RESET 01/20:", "XR_GET 03/20: 14 00"}},
    {"btSetADCOffset",
     {"XR_RESET 01/20:", "XR_SET 03/20: 14 00 01 00 02 00 03 00"},
     {{"edADC1Offset", "1"}, {"edADC2Offset", "2"}, {"edADC3Offset", "3"}}},
    {"btGetFreqList",
     {"XR_RESET 01/20:", "XR_GET 01/60: 23 00 00 00 00 00 00 00", "XR_RESET 01/20:"}},
    {"btGetRegulCurves",
     {"XR_RESET 01/20:", "XR_GET 04/20: 1E 00 00 CA 9A 3B 00 00 00 00"},
     {},
     [](ClickTable& t) { t.messages.fileNames.push_back(t.File("list.prn", "1\t1000\r\n")); }},
    {"btSetRegulCurves",
     {"XR_RESET 01/20:", "XR_SET 01/20: 1E 00 00 02"},
     {},
     [](ClickTable& t) { t.messages.fileNames.push_back(t.File("curve_Hot_1.prn", "1\t2\r\n")); }},
    {"btAddRegulCurve",
     {"XR_RESET 01/20:", "XR_GET 00/20: 22 00",
      "XR_RESET 01/20:", "XR_SET 01/40: 00 00 00 00 00 00",
      "XR_RESET 01/20:", "XR_RESET 01/20:", "XR_SET 01/10: 04 00 06 00",
      "XR_SET 02/21: 0C 00 01 00 00 9C", "XR_SET 01/20: 1E 00 00 CA 9A 3B 00 00 01 00",
      "XR_RESET 01/20:", "XR_GET 04/20: 1E 00 00 CA 9A 3B 00 00 01 00",
      "XR_SET 01/20: 1E 00 00 CA 9A 3B 00 00 01 00 00 00 00 00"},
     {{"edRegulCurveFreq", "1000"}}},
    {"btGetRegCurve",
     {"XR_RESET 01/20:", "XR_GET 00/20: 22 00",
      "XR_RESET 01/20:", "XR_SET 01/40: 00 00 00 00 00 00",
      "XR_RESET 01/20:", "XR_RESET 01/20:", "XR_SET 01/10: 04 00 06 00",
      "XR_SET 02/21: 0C 00 01 00 00 9C", "XR_GET 04/20: 1E 00 00 CA 9A 3B 00 00 01 00"},
     {{"edRegulCurveFreq", "1000"}}},
    // Each run reads the curves of its list (1500 MHz, 5000 MHz; the cold one the instrument's
    // list, which it refuses), then writes back every hot curve filed, 1 GHz's read before.
    {"btAddRegCurve04",
     kCurveRunStart + std::vector<std::string>{"XR_RESET 01/20:", "XR_GET 04/20: 1E 00 00 2F 68 59 00 00 01 00",
                                               "XR_RESET 01/20:", kHotCurve1GHz,
                                               "XR_SET 01/20: 1E 00 00 2F 68 59 00 00 01 00 00 00 00 00"},
     {},
     [](ClickTable& t) { t.ReadHotCurve(); }},
    {"btAddRegCurve420",
     kCurveRunStart + std::vector<std::string>{"XR_RESET 01/20:", "XR_GET 04/20: 1E 00 00 F2 05 2A 01 00 01 00",
                                               "XR_RESET 01/20:", kHotCurve1GHz,
                                               "XR_SET 01/20: 1E 00 00 F2 05 2A 01 00 01 00 00 00 00 00"},
     {},
     [](ClickTable& t) { t.ReadHotCurve(); }},
    {"btAddRegCurveCold",
     kCurveRunStart + std::vector<std::string>{"XR_RESET 01/20:", "XR_GET 01/60: 23 00 00 00 00 00 00 00",
                                               "XR_RESET 01/20:", "XR_RESET 01/20:", "XR_RESET 01/20:"},
     {},
     [](ClickTable& t) {
         t.instrument.SetFault(P_CALIBR_FREQ, ProtocolInstrument::Fault::UnknownParameter);
     }},
    // No list chosen: only the curve filed before is written.
    {"btAddRegCurveFile", kCurveRunStart + std::vector<std::string>{"XR_RESET 01/20:", kHotCurve1GHz},
     {},
     [](ClickTable& t) { t.ReadHotCurve(); }},
    {"btGetAllRegulCurves",
     {"XR_RESET 01/20:", "XR_RESET 01/20:", "XR_GET 01/60: 23 00 00 00 00 00 00 00", "XR_RESET 01/20:"},
     {},
     [](ClickTable& t) {
         t.instrument.SetFault(P_CALIBR_FREQ, ProtocolInstrument::Fault::UnknownParameter);
     }},
    // The curve lists are not chosen: the detector table read back ends them.
    {"btCalibr04GHz", kQuickMeasurement + std::vector<std::string>{kEpromWrite, kDetectorWrite, "XR_GET 00/20: 1D 00"}},
    {"btCalibr420GHz", kQuickMeasurement + std::vector<std::string>{kDetectorWrite, "XR_GET 00/20: 1D 00"}},
    {"btMadeSweep",
     {"XR_RESET 01/20:", "XR_SET 03/40: 00 00 00 CA 9A 3B 0B 00 00 00 00 E1 F5 05",
      "XR_SET 01/20: 03 00 02 00", "XR_SET 02/21: 0C 00 01 00 00 FB", "XR_SET 01/10: 04 00 01 00",
      "XR_GET 00/20: 06 00", "XR_RUN 00/41:"},
     {{"edBeginFreq", "1000"},
      {"edEndFreq", "2000"},
      {"edPower", "-5"},
      {"edRunAver", "1"},
      {"edNumOfPoints", "11"}}},
    {"cbUseLogY", {}, {}, nullptr, [](ClickTable& t) { EXPECT_EQ(t.messages.dialogs.size(), 1u); }},
};

class ClickTableRows : public ClickTable, public ::testing::WithParamInterface<ClickCase> {};

TEST_P(ClickTableRows, TheClickSendsItsRequests)
{
    const ClickCase& c = GetParam();
    Prepare(*this, c);
    for (int i = 0; i < c.clicks; ++i)
        Click(c.control, c.item);
    if (c.sends.empty()) {
        ASSERT_NE(c.shows, nullptr) << "a control that sends nothing shows what its click did";
        c.shows(*this);
        EXPECT_EQ(Sent(), std::vector<std::string>{});
        return;
    }
    EXPECT_EQ(SentLike(c.sends), c.sends);
}

INSTANTIATE_TEST_SUITE_P(Rows, ClickTableRows, ::testing::ValuesIn(kCases),
                         [](const ::testing::TestParamInfo<ClickCase>& info) {
                             return std::string(info.param.control);
                         });

// Every row of the click tables has its case, once. (A case whose row is gone fails on its own:
// its click sends nothing.)
TEST(ClickTableCases, EveryRowOfTheClickTablesHasItsCase)
{
    std::multiset<std::string> cases;
    for (const ClickCase& c : kCases)
        cases.emplace(c.control);
    for (std::string_view row : client::ClientUnit::ClickControls())
        EXPECT_EQ(cases.count(std::string(row)), 1u) << row;
}

// A row wired to another row's handler fails its case: no two rows that send have the same
// evidence. The one exception is the tuner's ADC read, which is a reset whose answer it shows.
TEST(ClickTableCases, NoTwoRowsSendTheSameRequests)
{
    const std::set<std::string> sameByDesign = {"btGetGPNDac", "btXR_RESET"};
    for (std::size_t i = 0; i < std::size(kCases); ++i)
        for (std::size_t j = i + 1; j < std::size(kCases); ++j) {
            const ClickCase &a = kCases[i], &b = kCases[j];
            if (a.sends.empty() || (sameByDesign.contains(a.control) && sameByDesign.contains(b.control)))
                continue;
            EXPECT_NE(a.sends, b.sends) << a.control << " and " << b.control;
        }
}

// The edits of the tuner and service pages whose Enter clicks a button, and that button.
struct EnterCase {
    const char* edit;
    const char* button;
};

void PrintTo(const EnterCase& c, std::ostream* out)
{
    *out << c.edit;
}

const EnterCase kEnters[] = {
    {"edSetFrequency", "btSetFrequency"},
    {"edSetPower", "btSetPower"},
    {"edSetGPNDac", "btSetGPNDac"},
    {"edSetRefDac", "btSetRefDac"},
    {"edGetGPNDac", "btGetGPNDac"},
    {"edRefDac", "btSaveRefDac"},
    {"edUnlevel420Dac", "btSaveUnlevel420Dac"},
    {"edDeviceAddressSend", "btSendLVDSCommand"},
    {"edRegisterAddressSend", "btSendLVDSCommand"},
    {"edDataMSBSend", "btSendLVDSCommand"},
    {"edPLDAddressSend", "btPLDSend"},
    {"edPLDDataSend", "btPLDSend"},
    {"edPLDAddressReceive", "btPLDReceive"},
    {"edPLDDataReceive", "btPLDReceive"},
};

const ClickCase& RowOf(std::string_view control)
{
    for (const ClickCase& c : kCases)
        if (c.control == control)
            return c;
    throw std::out_of_range(std::string(control));
}

class EnterRows : public ClickTable, public ::testing::WithParamInterface<EnterCase> {};

// Enter in the edit, after what the user types for its button's row, sends exactly that row's
// requests: an Enter wired to a neighbour's button sends the neighbour's.
TEST_P(EnterRows, EnterSendsTheRequestsOfItsButtonsClick)
{
    const ClickCase& row = RowOf(GetParam().button);
    Prepare(*this, row);
    PressEnter(GetParam().edit);
    EXPECT_EQ(SentLike(row.sends), row.sends);
}

INSTANTIATE_TEST_SUITE_P(Rules, EnterRows, ::testing::ValuesIn(kEnters),
                         [](const ::testing::TestParamInfo<EnterCase>& info) {
                             return std::string(info.param.edit);
                         });

// Every Enter rule of the two pages that clicks a button has its case, once.
TEST(EnterCases, EveryEnterRuleThatClicksHasItsCase)
{
    std::multiset<std::string> cases;
    for (const EnterCase& c : kEnters)
        cases.emplace(c.edit);
    std::size_t rules = 0;
    for (const auto page : {client::TunerPage::Keys(), client::ServicePage::Keys()})
        for (const client::KeyRule& rule : page)
            if (!rule.enter.empty()) {
                ++rules;
                EXPECT_EQ(cases.count(std::string(rule.edit)), 1u) << rule.edit;
            }
    EXPECT_EQ(rules, std::size(kEnters));
}

// The status chosen in the write side's combo goes out in the header of the packet typed on the
// manual page: a status of its own and a critical one, which the combo lists after the fourth.
TEST_F(ClickTable, TheStatusChosenForTheTypedPacketGoesOut)
{
    ShowPage(form, "tsManual");
    auto* grid = Control<QTableWidget>(form, "sgWriteHead");
    for (const auto& [row, text] : {std::pair{0, "0"}, {2, "0"}}) // XR_TEST without a body
        TypeCell(grid, row, text);
    auto* combo = Control<QComboBox>(form, "cobWriteStatus");
    const std::pair<const char*, std::int16_t> statuses[] = {{"XR_PARAMETER_IGNORED", 2},
                                                             {"XR_UNKNOWN_COMMAND", -32767}};
    for (const auto& [item, status] : statuses) {
        SCOPED_TRACE(item);
        // Picked in the combo's open list as a user does.
        combo->showPopup();
        QAbstractItemView* list = combo->view();
        const QModelIndex index = list->model()->index(combo->findText(item), 0);
        list->scrollTo(index);
        QTest::mouseClick(list->viewport(), Qt::LeftButton, {}, list->visualRect(index).center());
        ASSERT_TRUE(WaitUntil([&] { return !list->isVisible(); }, kWaitMs));
        ASSERT_EQ(combo->currentText(), item);

        const std::size_t before = instrument.Requests().size();
        Click("btSend");
        ASSERT_TRUE(WaitUntil([&] { return instrument.Requests().size() > before; }, kWaitMs));
        const std::optional<CommandHeader> sent = instrument.LastRequest();
        ASSERT_TRUE(sent.has_value());
        EXPECT_EQ(sent->Command, XR_TEST);
        EXPECT_EQ(sent->Status, status);
    }
}

// The synchronisation input's boxes ticked one at a time on the developer page and written with
// "XR_SET": each goes out as its own bit of the flags byte (after the mode byte).
TEST_F(ClickTable, EachSynchronisationInputBoxIsWrittenAsItsOwnBit)
{
    const std::pair<const char*, const char*> boxes[] = {
        {"cbSYNC_IN_invert", "01"}, {"cbSYNC_IN_gen", "02"}, {"cbSYNC_IN_pass", "04"}};
    Click("rbP_SYNC_IN");
    for (const auto& [ticked, bit] : boxes) {
        SCOPED_TRACE(ticked);
        for (const auto& [box, unused] : boxes)
            if (Control<QCheckBox>(form, box)->isChecked() != (std::string_view(box) == ticked))
                Click(box);
        connected = instrument.Requests().size();
        Click("btXR_SET");
        EXPECT_EQ(SentToTheEnd(), std::vector<std::string>{std::string("XR_SET 02/10: 07 00 00 ") + bit});
    }
    EXPECT_TRUE(messages.shown.empty());
}

// The instrument drops the connection: every control whose click sends is disabled, and Enter
// in the edits that click one sends nothing either.
TEST_F(ClickTable, AfterTheInstrumentDropsTheConnectionNoControlThatSendsIsEnabled)
{
    instrument.DropConnection();
    auto* connect = Control<QPushButton>(form, "btClientConnect");
    ASSERT_TRUE(WaitUntil([&] { return connect->text() == "Открыть соединение"; }, kWaitMs));
    for (const ClickCase& c : kCases) {
        if (!c.sends.empty()) {
            EXPECT_FALSE(Control<QWidget>(form, c.control)->isEnabled()) << c.control;
        }
    }

    auto* log = Control<QPlainTextEdit>(form, "Memo1");
    ASSERT_TRUE(log->toPlainText().endsWith("Разрыв соединения с сервером"));
    const QString logged = log->toPlainText();
    const std::size_t sent = instrument.Requests().size();
    const std::pair<const char*, const char*> enters[] = {{"tsTuner", "edSetFrequency"},
                                                          {"tsDeveloper", "edAVERAGING"},
                                                          {"tsService", "edPLDDataSend"}};
    for (const auto& [page, edit] : enters) {
        ShowPage(form, page);
        QTest::keyClick(Control<QLineEdit>(form, edit), Qt::Key_Return);
    }
    EXPECT_EQ(log->toPlainText(), logged);
    EXPECT_EQ(instrument.Requests().size(), sent);
    EXPECT_TRUE(messages.shown.empty());
    test_support::SaveScreenshot(form, "client_service_disconnected");
}

// A click that fails as an instrument makes it fail, and the boxes the clicks bring: one each,
// naming what the click asked for (its own reset is no request of its own), and for a write of
// many requests how far it went, in an error box ending with the connection open again; a click
// whose request the failed answer left unsent, an upload's too, is named in that answer's box,
// after it. A click made while another waits for an answer that never comes
// is `during`.
struct BoxCase {
    const char* name;
    const char* control;
    std::vector<std::string> boxes;
    void (*before)(ClickTable& t);
    const char* during = nullptr;
};

void PrintTo(const BoxCase& c, std::ostream* out)
{
    *out << c.name;
}

// An EPROM write of 1 500 points from address 0: three acknowledged chunks of 498 values, then
// a last one of 6.
void EpromWrite(ClickTable& t)
{
    std::string points;
    for (int i = 0; i < 1500; ++i)
        points += std::to_string(i) + "\t1\r\n";
    t.Click("rbP_EPROM");
    t.Type("edROM_RAM_address", "0");
    t.messages.fileNames.push_back(t.File("eprom.prn", points));
}

void KeyboardProgram(ClickTable& t)
{
    t.messages.fileNames.push_back(t.File("keyboard.bin", std::string(600, 'k')));
}

const BoxCase kBoxCases[] = {
    {"ReadClickedDuringAnUnansweredRead",
     "btGetTemperature",
     {Recovered("Прибор не ответил на запрос температуры\nЗапрос не отправлен в прибор: «Считать "
                "параметры»")},
     [](ClickTable& t) { t.instrument.SetFaultOnce(P_TEMPERATURE, Fault::Silent); },
     "btUserGetParams"},
    {"UploadClickedDuringAnUnansweredRead",
     "btGetTemperature",
     {Recovered("Прибор не ответил на запрос температуры\nЗапрос не отправлен в прибор: XR_SET "
                "P_KEYBOARD_PROGRAM; в прибор ничего не записано")},
     [](ClickTable& t) {
         KeyboardProgram(t);
         t.instrument.SetFaultOnce(P_TEMPERATURE, Fault::Silent);
     },
     "btKeybUpdate"},
    {"DspUploadWhoseThirdAnswerIsCut",
     "btDSPUpdate",
     {Recovered("Прибор передал неполный ответ на запрос XR_SET P_BOOTROM\nПрограмма в приборе записана не "
      "полностью: "
      "прибор подтвердил запись 1024 байт с адреса 0")},
     [](ClickTable& t) {
         t.messages.fileNames.push_back(t.File("dsp.bin", std::string("\x2F\x00", 2) + std::string(1498, 'd')));
         t.instrument.SetFaultOnce(P_BOOTROM, Fault::Short, 2);
     }},
    {"KeyboardUploadWhoseSecondAnswerIsCut",
     "btKeybUpdate",
     {Recovered("Прибор передал неполный ответ на запрос XR_SET P_KEYBOARD_PROGRAM\nПрограмма в приборе "
      "записана не "
      "полностью: прибор подтвердил запись 256 байт с адреса 0")},
     [](ClickTable& t) {
         KeyboardProgram(t);
         t.instrument.SetFaultOnce(P_KEYBOARD_PROGRAM, Fault::Short, 1);
     }},
    // A refusal is one kind of failure, whether of a single write or of a chunk: an error box.
    {"WriteRefused",
     "btSetPower",
     {"Критическая ошибка в ответе -32765 на запрос XR_SET P_RF_OUT"},
     [](ClickTable& t) {
         t.Type("edSetPower", "-5");
         t.instrument.SetFaultOnce(P_RF_OUT, Fault::Refused);
     }},
    {"MemoryWriteWhoseThirdChunkIsRefused",
     "btXR_SET",
     {"Критическая ошибка в ответе -32765 на запрос XR_SET P_EPROM\nДанные в приборе записаны не полностью: "
      "прибор подтвердил запись 1992 байт с адреса 0"},
     [](ClickTable& t) {
         EpromWrite(t);
         t.instrument.SetFaultOnce(P_EPROM, Fault::Refused, 2);
     }},
    {"MemoryWriteWhoseThirdAnswerIsCut",
     "btXR_SET",
     {Recovered("Прибор передал неполный ответ на запрос XR_SET P_EPROM\nДанные в приборе записаны не "
      "полностью: прибор "
      "подтвердил запись 1992 байт с адреса 0")},
     [](ClickTable& t) {
         EpromWrite(t);
         t.instrument.SetFaultOnce(P_EPROM, Fault::Short, 2);
     }},
    {"MemoryWriteAnsweredWithAWrongSignature",
     "btXR_SET",
     {Recovered("Неправильная сигнатура в ответе на запрос XR_SET P_EPROM\nДанные в приборе записаны не "
      "полностью: прибор "
      "подтвердил запись 996 байт с адреса 0")},
     [](ClickTable& t) {
         EpromWrite(t);
         t.instrument.SetFaultOnce(P_EPROM, Fault::WrongSignature, 1);
     }},
    // An upload's own reset failing: the box says why nothing went out.
    {"DspUploadWhoseResetIsAnsweredWithAWrongSignature",
     "btDSPUpdate",
     {Recovered("Неправильная сигнатура в ответе на запрос XR_RESET\nЗапрос не отправлен в прибор: XR_SET "
      "P_BOOTROM; в прибор "
      "ничего не записано")},
     [](ClickTable& t) {
         t.messages.fileNames.push_back(t.File("dsp.bin", std::string("\x2F\x00", 2) + std::string(1498, 'd')));
         t.instrument.SetCommandFaultOnce(XR_RESET, Fault::WrongSignature);
     }},
    {"KeyboardUploadWhoseResetIsCut",
     "btKeybUpdate",
     {Recovered("Прибор передал неполный ответ на запрос XR_RESET\nЗапрос не отправлен в прибор: XR_SET "
      "P_KEYBOARD_PROGRAM; в "
      "прибор ничего не записано")},
     [](ClickTable& t) {
         KeyboardProgram(t);
         t.instrument.SetCommandFaultOnce(XR_RESET, Fault::Short);
     }},
    {"KeyboardUploadWhoseResetIsUnanswered",
     "btKeybUpdate",
     {Recovered("Прибор не ответил на запрос XR_RESET\nЗапрос не отправлен в прибор: XR_SET "
      "P_KEYBOARD_PROGRAM; в прибор ничего "
      "не записано")},
     [](ClickTable& t) {
         KeyboardProgram(t);
         t.instrument.SetCommandFaultOnce(XR_RESET, Fault::Silent);
     }},
    {"ReadWhoseResetIsAnsweredWithAWrongSignature",
     "btGetTemperature",
     {Recovered("Запрос не отправлен в прибор: температуры")},
     [](ClickTable& t) { t.instrument.SetCommandFaultOnce(XR_RESET, Fault::WrongSignature); }},
    {"WriteWhoseResetIsAnsweredWithAWrongSignature",
     "btSetPower",
     {Recovered("Неправильная сигнатура\nЗапрос не отправлен в прибор: XR_SET P_RF_OUT")},
     [](ClickTable& t) {
         t.Type("edSetPower", "-5");
         t.instrument.SetCommandFaultOnce(XR_RESET, Fault::WrongSignature);
     }},
    {"ReadAnsweredWithAWrongSignature",
     "btGetTemperature",
     {Recovered("Неправильная сигнатура в ответе на запрос температуры")},
     [](ClickTable& t) { t.instrument.SetFaultOnce(P_TEMPERATURE, Fault::WrongSignature); }},
    {"WriteAnsweredWithAWrongSignature",
     "btSetPower",
     {Recovered("Неправильная сигнатура в ответе на запрос XR_SET P_RF_OUT")},
     [](ClickTable& t) {
         t.Type("edSetPower", "-5");
         t.instrument.SetFaultOnce(P_RF_OUT, Fault::WrongSignature);
     }},
};

class BoxRows : public ClickTable, public ::testing::WithParamInterface<BoxCase> {};

TEST_P(BoxRows, EachClickBringsOneBox)
{
    const BoxCase& c = GetParam();
    c.before(*this);
    // The click made during the wait comes once the instrument has the read waited for.
    const std::size_t before = instrument.Requests().size();
    bool duringTheWait = false;
    QTimer user;
    QObject::connect(&user, &QTimer::timeout, &form, [&] {
        const auto last = instrument.LastRequest();
        if (instrument.Requests().size() == before || last->Command != XR_GET)
            return;
        user.stop();
        duringTheWait = form.Unit().Exchange().Waiting();
        Click(c.during);
    });
    if (c.during)
        user.start(1);
    Click(c.control);
    EXPECT_EQ(duringTheWait, c.during != nullptr);
    // Every request made has ended, and the connection is open again.
    const client::PacketExchange& exchange = form.Unit().Exchange();
    EXPECT_TRUE(WaitUntil([&] { return Boxes().size() >= c.boxes.size() && exchange.Idle(); }, kWaitMs));
    EXPECT_EQ(Boxes(), c.boxes);
    // Each is the box of a failed stream: an error box.
    for (const auto& shown : messages.shown)
        if (std::find(c.boxes.begin(), c.boxes.end(), shown.text) != c.boxes.end()) {
            EXPECT_EQ(shown.icon, components::Icon::Error) << shown.text;
        }
    test_support::SaveScreenshot(form, std::string("client_one_box_") + c.name);
}

INSTANTIATE_TEST_SUITE_P(Failures, BoxRows, ::testing::ValuesIn(kBoxCases),
                         [](const ::testing::TestParamInfo<BoxCase>& info) { return std::string(info.param.name); });

} // namespace

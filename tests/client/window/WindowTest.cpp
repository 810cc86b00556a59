// The service tool's window against the emulator: connect, a parameter typed on the manual
// page, a sweep drawn with its mean and extremum lists, disconnect.
#include "FormControls.h"
#include "client/TfK5T04.h"
#include "emulator/EmulatorFixtures.h"
#include "emulator/EmulatorThread.h"
#include "emulator/emulator.h"
#include "support/QtTestSupport.h"
#include "support/ScriptedMessageService.h"

#include <gtest/gtest.h>

#include <QCheckBox>
#include <QComboBox>
#include <QDir>
#include <QFile>
#include <QTimer>
#include <QRadioButton>
#include <QScrollArea>
#include <QLineEdit>
#include <QListWidget>
#include <QPlainTextEdit>
#include <QPushButton>
#include <QTabWidget>
#include <QTableWidget>
#include <QTest>
#include <qcustomplot.h>

// Runs the real form against an emulator on its own thread and checks what the user would see:
// cells, captions, log lines and message boxes. The tests find widgets by object name, type or
// click, then poll with WaitUntil, because replies arrive while the event loop runs. Their shared
// clock is row 7 of sgReadHead: it reads 1 once connected and one more after each later reply, so
// the number a test waits for depends on the commands sent before it. Boxes land in a scripted
// message service, where their texts are compared.
K5T_QT_LEAK_SUPPRESSIONS

using namespace client;
using test_support::Application;
using test_support::WaitUntil;
using client_test::Control;
using client_test::TypeCell;
using client_test::TypeInto;

namespace {

// Long enough for a loaded machine and the thread checker; a passing test does not wait it out.
constexpr int kWaitMs = 20000;

// Reads the value column, column 1, of a grid. A cell with no item yet gives an empty string, so
// polling a grid that has not been filled compares false instead of dereferencing null.
QString Cell(QWidget& form, const char* grid, int row)
{
    QTableWidgetItem* item = Control<QTableWidget>(form, grid)->item(row, 1);
    return item ? item->text() : QString();
}

// Holds what a test needs for one run. Members are built in declaration order and destroyed in
// reverse, so the form goes first, while the emulator it may still be connected to and the message
// service are alive. Keep form last.
class WindowTest : public ::testing::Test {
protected:
    WindowTest() : emulator(emu_test::ShippedEmulatorTables(), emu::EmulatorOptions{}) {}

    // Opens the connection and returns once the first reply is in the grid, so a test that calls
    // it expects 2 for its own first command. ASSERT_TRUE needs a void function and on a timeout
    // leaves only this helper, not the calling test.
    void Connect()
    {
        client_test::OpenConnection(form, emulator.Port());
        ASSERT_TRUE(WaitUntil([&] { return Cell(form, "sgReadHead", 7) == "1"; }, kWaitMs));
    }

    // Shows a hidden page and turns to it.
    QWidget* ShowPage(const char* name)
    {
        // The page is returned so that a caller can go on with it, as the EPROM test does to
        // scroll to a field.
        auto* pages = Control<QTabWidget>(form, "PageControl1");
        auto* page = Control<QWidget>(form, name);
        pages->setTabVisible(pages->indexOf(page), true);
        pages->setCurrentWidget(page);
        return page;
    }

    // The application first: the emulator's thread makes a core application when there is none.
    QApplication& application = Application();
    test_support::ScriptedMessageService messages;
    emu::EmulatorThread emulator;
    TfK5T04 form;
};

// The state before any connection: a single visible tab, a filled-in address and a read button
// that stays disabled until there is something to read from.
TEST_F(WindowTest, OnlyTheUserPageShowsAndTheWindowKeepsItsMinimumSize)
{
    form.show();
    auto* pages = Control<QTabWidget>(form, "PageControl1");
    QStringList shown;
    for (int i = 0; i < pages->count(); ++i)
        if (pages->isTabVisible(i))
            shown << pages->tabText(i);
    EXPECT_EQ(shown, QStringList{"Пользователь"});
    EXPECT_EQ(Control<QLineEdit>(form, "edClientAddress")->text(), "169.254.0.254");
    EXPECT_FALSE(Control<QPushButton>(form, "btUserGetParams")->isEnabled());
    // Asks for less than the minimum in both directions; the window has to stop at 720 by 380 or
    // more.
    form.resize(300, 200);
    EXPECT_GE(form.width(), 720);
    EXPECT_GE(form.height(), 380);
}

// One long session, since each stage needs the one before: the frequencies set by hand define the
// sweep, the sweep fills the chart and the lists, and the disconnect ends with the controls back
// in their unconnected state.
TEST_F(WindowTest, ConnectsSetsAFrequencyByHandDrawsASweepAndDisconnects)
{
    form.show();
    Connect();
    EXPECT_EQ(Control<QPushButton>(form, "btClientConnect")->text(), "Закрыть соединение");
    EXPECT_EQ(Cell(form, "sgWriteHead", 0), "1");
    EXPECT_EQ(Cell(form, "sgReadHead", 0), "1");
    EXPECT_EQ(Control<QComboBox>(form, "cobReadCommand")->currentText(), "XR_RESET");
    EXPECT_TRUE(Control<QPushButton>(form, "btUserGetParams")->isEnabled());
    // Connecting must raise no box; a failure that still let the counter reach 1 would show up
    // here.
    EXPECT_TRUE(messages.shown.empty());
    test_support::SaveScreenshot(form, "client_connected");

    // The manual page, shown for the technician's typing.
    auto* pages = Control<QTabWidget>(form, "PageControl1");
    auto* manual = Control<QWidget>(form, "tsManual");
    pages->setTabVisible(pages->indexOf(manual), true);
    pages->setCurrentWidget(manual);
    QApplication::processEvents();
    auto* grid = Control<QTableWidget>(form, "sgWriteHead");
    const char* cells[8] = {"3", "-1", "14", "3", "64", "4", "0", "2"};
    // Rows 5 and 6 are left out, so the 4 and 0 in the table only hold their places. Row 5 must
    // read 4 without being typed, which the check after the loop proves.
    for (int row = 0; row < 8; ++row)
        if (row != 5 && row != 6)
            TypeCell(grid, row, cells[row]);
    EXPECT_EQ(Cell(form, "sgWriteHead", 5), "4");
    EXPECT_EQ(Control<QComboBox>(form, "cobWriteCommand")->currentText(), "XR_SET");
    auto* body = Control<QPlainTextEdit>(form, "mWriteBody");
    // The editor is emptied first, so that the body consists of just the four typed lines. The
    // last three are the start, the number of points and the step, which come back below in the
    // frequency fields.
    body->clear();
    for (const char* line : {"0", "1000000000", "21", "50000000"}) {
        QTest::keyClicks(body, line);
        QTest::keyClick(body, Qt::Key_Return);
    }
    QTest::mouseClick(Control<QPushButton>(form, "btSend"), Qt::LeftButton);
    // The connection's reset was reply 1, so 2 is the answer to the command typed here.
    ASSERT_TRUE(WaitUntil([&] { return Cell(form, "sgReadHead", 7) == "2"; }, kWaitMs));
    EXPECT_EQ(Control<QLineEdit>(form, "edFREQUENCY_FreqStart")->text(), "1000000000");
    EXPECT_EQ(Control<QLineEdit>(form, "edFREQUENCY_FreqQuantity")->text(), "21");
    EXPECT_EQ(Control<QLineEdit>(form, "edFREQUENCY_FreqStep")->text(), "50000000");
    test_support::SaveScreenshot(form, "client_manual");

    // A sweep at those frequencies.
    auto* calibration = Control<QWidget>(form, "tsCalibr");
    pages->setTabVisible(pages->indexOf(calibration), true);
    pages->setCurrentWidget(calibration);
    Control<QPushButton>(form, "btXR_RUN")->click();
    auto* list = Control<QListWidget>(form, "lbCalibr");
    // Waits for the extremum list rather than for the reply counter: the chart and the log are
    // read next, and they are expected to be filled by the time the list is.
    ASSERT_TRUE(WaitUntil([&] { return list->count() > 0; }, kWaitMs));
    EXPECT_EQ(list->item(0)->text(), "Минимумы");
    auto* chart = Control<QCustomPlot>(form, "Chart1");
    const auto data = chart->graph(0)->data();
    // The 21 points set by hand start at 1000000000 and go up by 50000000, so the last is
    // 1000000000 + 20 * 50000000 = 2000000000. The chart's keys are those numbers divided by a
    // million: 1000 to 2000. The size must be asserted first, because the lines below dereference
    // the first and last points.
    ASSERT_EQ(data->size(), 21);
    EXPECT_DOUBLE_EQ(data->begin()->key, 1000);
    EXPECT_DOUBLE_EQ((data->end() - 1)->key, 2000);
    double sum = 0;
    for (const auto& point : *data)
        sum += point.value;
    // The mean is the log's last line, so it has to be read before anything else is logged. It is
    // parsed with the system locale, whose decimal separator may be a comma, and compared with the
    // mean of the plotted points. The tolerance grows with the sum, leaving room for the digits
    // lost in printing.
    const QString mean = Control<QPlainTextEdit>(form, "Memo1")->toPlainText().split('\n').last();
    EXPECT_NEAR(QLocale::system().toDouble(mean), sum / 21, 1e-6 * std::abs(sum));
    QApplication::processEvents();
    test_support::SaveScreenshot(form, "client_sweep");

    pages->setCurrentWidget(Control<QWidget>(form, "tsUser"));
    QTest::mouseClick(Control<QPushButton>(form, "btClientConnect"), Qt::LeftButton);
    // Closing takes effect through the event loop, so the caption is awaited; the log line and the
    // disabled button are checked only after it has changed back.
    ASSERT_TRUE(WaitUntil([&] { return Control<QPushButton>(form, "btClientConnect")->text() == "Открыть соединение"; }, kWaitMs));
    EXPECT_EQ(Control<QPlainTextEdit>(form, "Memo1")->toPlainText().split('\n').last(), "Разрыв соединения с сервером");
    EXPECT_FALSE(Control<QPushButton>(form, "btUserGetParams")->isEnabled());
    test_support::SaveScreenshot(form, "client_window");
}

// Takes three parameters through the same round trip: choose the radio button, fill the fields,
// press btXR_SET, wait for the next reply and read the fields the reply has refilled. The counter
// goes 2, 3, 4 for the writes and 5 for the refused read.
TEST_F(WindowTest, TheDeveloperPageWritesAParameterAndReadsItBack)
{
    form.show();
    Connect();
    auto* pages = Control<QTabWidget>(form, "PageControl1");
    auto* developer = Control<QWidget>(form, "tsDeveloper");
    pages->setTabVisible(pages->indexOf(developer), true);
    pages->setCurrentWidget(developer);
    Control<QRadioButton>(form, "rbP_AVERAGING")->setChecked(true);
    auto* averaging = Control<QLineEdit>(form, "edAVERAGING");
    // The most the instrument takes comes back into the field.
    TypeInto(averaging, QString::number(emu::emulator::kMostAveraging));
    Control<QPushButton>(form, "btXR_SET")->click();
    ASSERT_TRUE(WaitUntil([&] { return Cell(form, "sgReadHead", 7) == "2"; }, kWaitMs));
    EXPECT_EQ(Control<QComboBox>(form, "cobReadCommand")->currentText(), "XR_SET");
    EXPECT_EQ(averaging->text(), QString::number(emu::emulator::kMostAveraging));
    EXPECT_TRUE(messages.shown.empty());

    // The output power in its 4-byte form, shown as signed numbers.
    Control<QCheckBox>(form, "cbSignedFigers")->setChecked(true);
    Control<QRadioButton>(form, "rbP_RF_OUT")->setChecked(true);
    Control<QCheckBox>(form, "cbUse4Bytes")->setChecked(true);
    TypeInto(Control<QLineEdit>(form, "edRF_OUT_power"), "-5");
    TypeInto(Control<QLineEdit>(form, "edRF_OUT_quantity"), "3");
    TypeInto(Control<QLineEdit>(form, "edRF_OUT_powerstep"), "1");
    Control<QPushButton>(form, "btXR_SET")->click();
    ASSERT_TRUE(WaitUntil([&] { return Cell(form, "sgReadHead", 7) == "3"; }, kWaitMs));
    EXPECT_EQ(Control<QLineEdit>(form, "edRF_OUT_power")->text(), "-5");
    EXPECT_EQ(Control<QLineEdit>(form, "edRF_OUT_quantity")->text(), "3");

    // A start frequency beyond 32 bits goes out in the 6-byte form.
    Control<QRadioButton>(form, "rbP_FREQUENCY")->setChecked(true);
    TypeInto(Control<QLineEdit>(form, "edFREQUENCY_FreqStart"), "5000000000");
    TypeInto(Control<QLineEdit>(form, "edFREQUENCY_FreqQuantity"), "11");
    TypeInto(Control<QLineEdit>(form, "edFREQUENCY_FreqStep"), "1000000");
    Control<QPushButton>(form, "btXR_SET")->click();
    ASSERT_TRUE(WaitUntil([&] { return Cell(form, "sgReadHead", 7) == "4"; }, kWaitMs));
    // Row 5 follows the width of the value: 5000000000 is above 4294967295, the most 32 bits hold,
    // so it reads 6 here, against 4 for the start of 1000000000 in the EPROM test.
    EXPECT_EQ(Cell(form, "sgWriteHead", 5), "6");
    EXPECT_EQ(Control<QLineEdit>(form, "edFREQUENCY_FreqQuantity")->text(), "11");
    EXPECT_TRUE(messages.shown.empty());

    // The emulator refuses to read a single parameter.
    Control<QPushButton>(form, "btXR_GET")->click();
    ASSERT_TRUE(WaitUntil([&] { return Cell(form, "sgReadHead", 7) == "5"; }, kWaitMs));
    EXPECT_EQ(messages.Texts(), std::vector<std::string>{"Критическая ошибка в ответе -32767 на запрос XR_GET P_FREQUENCY"});
}

// Relies on nothing listening on port 1 of the local machine. 10061 is the Winsock number for a
// refused connection, expected in the text as it stands. Afterwards the form must be enabled
// again, with the button offering to connect, so the user can try once more.
TEST_F(WindowTest, ARefusedConnectionShowsTheSocketError)
{
    form.show();
    TypeInto(Control<QLineEdit>(form, "edClientAddress"), "127.0.0.1");
    TypeInto(Control<QLineEdit>(form, "edClientPort"), "1");
    QTest::mouseClick(Control<QPushButton>(form, "btClientConnect"), Qt::LeftButton);
    ASSERT_TRUE(WaitUntil([&] { return !messages.shown.empty(); }, kWaitMs));
    EXPECT_EQ(messages.Texts(), std::vector<std::string>{"Asynchronous socket error 10061"});
    EXPECT_TRUE(form.isEnabled());
    EXPECT_EQ(Control<QPushButton>(form, "btClientConnect")->text(), "Открыть соединение");
}

// A port number no port has is refused, naming the field and its range: no connection is tried
// (75637 cut to 16 bits would be 10101).
TEST_F(WindowTest, APortOutsideItsRangeIsRefusedAndNothingConnects)
{
    form.show();
    TypeInto(Control<QLineEdit>(form, "edClientAddress"), "127.0.0.1");
    // 65536 and 0 lie just outside the two ends of the range; 75637 and -1 are further cases that
    // would turn into usable ports if cut to 16 bits.
    for (const char* port : {"75637", "65536", "0", "-1"}) {
        SCOPED_TRACE(port);
        TypeInto(Control<QLineEdit>(form, "edClientPort"), port);
        // Cleared for each port, so the size check counts only the box raised by this click. There
        // is no wait after the click: the refusal has to come from the click itself, before any
        // network traffic.
        messages.shown.clear();
        QTest::mouseClick(Control<QPushButton>(form, "btClientConnect"), Qt::LeftButton);
        ASSERT_EQ(messages.shown.size(), 1u);
        EXPECT_EQ(messages.shown[0].text, std::string("«Номер порта»: «") + port +
                                              "» — нужно целое число от 1 до 65535; в прибор ничего не отправлено");
        EXPECT_TRUE(form.isEnabled());
        EXPECT_EQ(Control<QPushButton>(form, "btClientConnect")->text(), "Открыть соединение");
    }
    // A port in the range connects.
    TypeInto(Control<QLineEdit>(form, "edClientPort"), QString::number(emulator.Port()));
    QTest::mouseClick(Control<QPushButton>(form, "btClientConnect"), Qt::LeftButton);
    ASSERT_TRUE(WaitUntil([&] { return Cell(form, "sgReadHead", 7) == "1"; }, kWaitMs));
}

// The comma is replaced while the address is being typed, before any connection, so the field
// already shows points when Enter is pressed in it.
TEST_F(WindowTest, ACommaTypedInTheAddressBecomesAPointAndEnterConnects)
{
    form.show();
    auto* address = Control<QLineEdit>(form, "edClientAddress");
    TypeInto(address, "127,0,0,1");
    EXPECT_EQ(address->text(), "127.0.0.1");
    TypeInto(Control<QLineEdit>(form, "edClientPort"), QString::number(emulator.Port()));
    QTest::keyClick(address, Qt::Key_Return);
    ASSERT_TRUE(WaitUntil([&] { return Cell(form, "sgReadHead", 7) == "1"; }, kWaitMs));
    // Enter while connected does nothing.
    QTest::keyClick(address, Qt::Key_Return);
    // Lets any reaction to the second Enter run before the caption is read; without it a
    // disconnect still waiting in the event queue would go unnoticed.
    QApplication::processEvents();
    EXPECT_EQ(Control<QPushButton>(form, "btClientConnect")->text(), "Закрыть соединение");
}

// The error is planted before the reset is sent, so that this reply carries it. 0x8002 is 32770,
// and read as a signed 16-bit number it is 32770 - 65536 = -32766, the figure the box shows.
TEST_F(WindowTest, AnErrorStatusIsShownInItsBoxAndALogDoubleClickClearsTheLog)
{
    form.show();
    Connect();
    // The server belongs to the emulator's thread, so the test reaches it through Run instead of
    // holding on to it.
    emulator.Run([](emu::EmulatorServer& server) { server.InjectError(0x8002); });
    Control<QPushButton>(form, "btXR_RESET")->click();
    ASSERT_TRUE(WaitUntil([&] { return !messages.shown.empty(); }, kWaitMs));
    EXPECT_EQ(messages.Texts(), std::vector<std::string>{"Критическая ошибка в ответе -32766 на запрос XR_RESET"});
    EXPECT_EQ(Control<QComboBox>(form, "cobReadStatus")->currentText(), "XR_UNKNOWN_PARAMETER");
    auto* log = Control<QPlainTextEdit>(form, "Memo1");
    // The double click goes to the viewport, the child widget that receives the mouse in a
    // scrolling text editor, not to the editor itself.
    QTest::mouseDClick(log->viewport(), Qt::LeftButton);
    EXPECT_TRUE(log->toPlainText().isEmpty());
}

} // namespace

namespace {

// Answers the echo as if nobody held the address.
class SilentEcho : public IIcmpEcho {
public:
    // Records each address asked about, so a test can prove that the check was made, and for which
    // address, without any network traffic. The timeout argument is ignored and the answer comes
    // at once.
    EchoResult Echo(const std::string& address, int) override
    {
        asked.push_back(address);
        return {true, "", "", "datagram"};
    }
    std::vector<std::string> asked;
};

// The emulator refuses every read: one click on "Считать все" shows one box, at its end, naming
// every read refused; the log keeps a line for each refusal.
TEST_F(WindowTest, AllReadsOfGetAllRefusedAreToldInOneBox)
{
    form.show();
    Connect();
    ShowPage("tsDeveloper");
    QTest::mouseClick(Control<QPushButton>(form, "btGetAllParams"), Qt::LeftButton);
    EXPECT_EQ(messages.Texts(),
              std::vector<std::string>{"Критическая ошибка в ответе -32767 на запросы XR_GET P_FREQUENCY, XR_GET P_MODE, "
                                       "XR_GET P_AVERAGING, XR_GET P_INTERVAL, XR_GET P_SYNC_IN, XR_GET P_SYNC_OUT, "
                                       "XR_GET P_SYNC_OUT2, XR_GET P_RF_OUT, XR_GET P_ETHERNET, XR_GET P_SER_NUM, "
                                       "XR_GET P_DATES, XR_GET P_RUN_TIME, XR_GET P_EXT_REF_GEN, XR_GET P_ADC_PARAM, "
                                       "XR_GET P_CONFIG"});
    const QString log = Control<QPlainTextEdit>(form, "Memo1")->toPlainText();
    EXPECT_EQ(log.count("Критическая ошибка в ответе -32767 (XR_UNKNOWN_COMMAND)"), 15) << log.toStdString();
    EXPECT_EQ(Control<QComboBox>(form, "cobReadStatus")->currentText(), "XR_UNKNOWN_COMMAND");
}

// Checks the whole path of a store: commas turned into points, the echo for the new address, the
// question to the user, the write, and the reply shown on both the user and the developer page.
TEST_F(WindowTest, TheUserPageStoresEthernetSettingsOnceConfirmed)
{
    form.show();
    Connect();
    auto echo = std::make_unique<SilentEcho>();
    // The reference is taken before the pointer is moved away. Moving a unique_ptr leaves the
    // object where it is, so asked stays usable as long as the form's unit keeps the echo.
    SilentEcho& asked = *echo;
    form.Unit().SetEcho(std::move(echo));
    TypeInto(Control<QLineEdit>(form, "edUser_ip"), "127,0,0,7");
    TypeInto(Control<QLineEdit>(form, "edUser_mask"), "255.0.0.0");
    TypeInto(Control<QLineEdit>(form, "edUser_port"), "8888");
    TypeInto(Control<QLineEdit>(form, "edUser_mac"), "0,17,34,51,68,85");
    TypeInto(Control<QLineEdit>(form, "edUser_gateway"), "0.0.0.0");
    EXPECT_EQ(Control<QLineEdit>(form, "edUser_mac")->text(), "0.17.34.51.68.85");
    QTest::mouseClick(Control<QPushButton>(form, "btUserSetEthernet"), Qt::LeftButton);
    // The reset, then the settings; the instrument echoes them back into the page.
    ASSERT_TRUE(WaitUntil([&] { return Cell(form, "sgReadHead", 7) == "3"; }, kWaitMs));
    EXPECT_EQ(Control<QComboBox>(form, "cobReadCommand")->currentText(), "XR_SET");
    EXPECT_EQ(asked.asked, std::vector<std::string>{"127.0.0.7"});
    ASSERT_EQ(messages.shown.size(), 1u);
    EXPECT_EQ(messages.shown[0].buttons, components::Buttons::YesNo);
    // rfind with start 0 can match only at the beginning, so this is a prefix test: the rest of
    // the question may change without breaking it.
    EXPECT_EQ(messages.shown[0].text.rfind("Записать в прибор настройки Ethernet?\nIP-адрес: 127.0.0.7\n", 0), 0u);
    EXPECT_EQ(Control<QLineEdit>(form, "edETHERNET_ip")->text(), "127.0.0.7");
    EXPECT_EQ(Control<QLineEdit>(form, "edUser_ip")->text(), "127.0.0.7");
    test_support::SaveScreenshot(form, "client_user_store");
}

// The emulator refuses every read: the refusals are told in one box, and the user page keeps
// showing that it has no data rather than zeros that look read.
TEST_F(WindowTest, TheUserPagesReadsRefusedLeaveItsFieldsAsTheyWere)
{
    form.show();
    Connect();
    const char* fields[] = {"edUser_ip", "edUser_mask", "edUser_port", "edUser_mac", "edUser_gateway", "edUser_total",
                            "edUser_repair"};
    std::vector<QString> before;
    for (const char* field : fields)
        before.push_back(Control<QLineEdit>(form, field)->text());
    EXPECT_EQ(before[0], "нет данных");
    QTest::mouseClick(Control<QPushButton>(form, "btUserGetParams"), Qt::LeftButton);
    EXPECT_EQ(messages.Texts(), std::vector<std::string>{"Критическая ошибка в ответе -32767 на запросы XR_GET P_ETHERNET, "
                                                         "XR_GET P_SER_NUM, XR_GET P_DATES, XR_GET P_RUN_TIME"});
    for (std::size_t i = 0; i < std::size(fields); ++i)
        EXPECT_EQ(Control<QLineEdit>(form, fields[i])->text(), before[i]) << fields[i];
    EXPECT_EQ(Control<QPlainTextEdit>(form, "mUser_serial")->toPlainText(), "");
    test_support::SaveScreenshot(form, "client_user_refused");
}

// Writes a file of 1000 values in chunks, then a frequency and a power in their shorter forms on
// the same connection. The process number in the file name keeps test processes running side by
// side from sharing a file.
TEST_F(WindowTest, AnEpromWriteGoesOutChunkByChunkAndTheNarrowFormsAreWritten)
{
    form.show();
    Connect();
    QWidget* developer = ShowPage("tsDeveloper");

    const QString file = QDir::temp().filePath(QString("k5t_eprom_%1.prn").arg(QCoreApplication::applicationPid()));
    {
        QFile out(file);
        ASSERT_TRUE(out.open(QIODevice::WriteOnly));
        for (int i = 0; i < 1000; ++i)
            out.write(QString("%1\t0.5\r\n").arg(i).toLatin1());
    }
    // Queued ahead of the click, because the form asks for the file name while the click is being
    // handled.
    messages.fileNames.push_back(file.toStdString());
    Control<QRadioButton>(form, "rbP_EPROM")->setChecked(true);
    TypeInto(Control<QLineEdit>(form, "edROM_RAM_address"), "0x10");
    Control<QPushButton>(form, "btXR_SET")->click();
    // The file can go as soon as the click returns: the checks that follow do not wait, so by then
    // the chunks must already have been read, sent and answered.
    QFile::remove(file);
    // Three chunks, each acknowledged before the next.
    EXPECT_EQ(Cell(form, "sgReadHead", 7), "4");
    // 1000 lines at 2 bytes each make the 2000 bytes of the question, and the typed 0x10 is 16.
    // The address field ends at 16 + 2000 = 2016, and the size field holds 8, which leaves 1992
    // bytes for the two chunks before. The counter agrees: 1 for the connection plus 3 chunks is
    // 4.
    EXPECT_EQ(Control<QLineEdit>(form, "edROM_RAM_address")->text(), "2016");
    EXPECT_EQ(Control<QLineEdit>(form, "edROM_RAM_size")->text(), "8");
    ASSERT_EQ(messages.Texts().size(), 1u);
    EXPECT_EQ(messages.Texts()[0], "Записать в EPROM прибора 2000 байт с адреса 16 из файла " + file.toStdString() + "?");
    EXPECT_TRUE(Control<QPushButton>(form, "btXR_SET")->isEnabled());
    // The page has to be a QScrollArea for this cast; with another page type it would give null.
    qobject_cast<QScrollArea*>(developer)->ensureWidgetVisible(Control<QLineEdit>(form, "edROM_RAM_size"));
    QApplication::processEvents();
    test_support::SaveScreenshot(form, "client_eprom_write");

    Control<QRadioButton>(form, "rbP_FREQUENCY")->setChecked(true);
    TypeInto(Control<QLineEdit>(form, "edFREQUENCY_FreqStart"), "1000000000");
    TypeInto(Control<QLineEdit>(form, "edFREQUENCY_FreqQuantity"), "11");
    TypeInto(Control<QLineEdit>(form, "edFREQUENCY_FreqStep"), "1000000");
    Control<QPushButton>(form, "btXR_SET")->click();
    ASSERT_TRUE(WaitUntil([&] { return Cell(form, "sgReadHead", 7) == "5"; }, kWaitMs));
    EXPECT_EQ(Cell(form, "sgWriteHead", 5), "4");
    EXPECT_EQ(Control<QLineEdit>(form, "edFREQUENCY_FreqStart")->text(), "1000000000");
    EXPECT_EQ(Control<QLineEdit>(form, "edFREQUENCY_FreqQuantity")->text(), "11");

    Control<QRadioButton>(form, "rbP_RF_OUT")->setChecked(true);
    Control<QCheckBox>(form, "cbUse4Bytes")->setChecked(false);
    Control<QCheckBox>(form, "cbSignedFigers")->setChecked(true);
    TypeInto(Control<QLineEdit>(form, "edRF_OUT_power"), "-5");
    Control<QPushButton>(form, "btXR_SET")->click();
    ASSERT_TRUE(WaitUntil([&] { return Cell(form, "sgReadHead", 7) == "6"; }, kWaitMs));
    // With cbUse4Bytes off the power goes out in 2 bytes, and -5 has to survive the trip with its
    // sign.
    EXPECT_EQ(Cell(form, "sgWriteHead", 5), "2");
    EXPECT_EQ(Control<QLineEdit>(form, "edRF_OUT_power")->text(), "-5");
    // Still only the question about the EPROM: neither of the two later writes raised a box.
    EXPECT_EQ(messages.Texts().size(), 1u);
}

// Shortens the interval to see the timer work within the test. It must be idle before the
// connection, run during it and stop again after the disconnect.
TEST_F(WindowTest, TheKeepAliveResetsAfterTheIdleInterval)
{
    auto* keepAlive = form.findChild<QTimer*>("TimerKeepConnect");
    ASSERT_NE(keepAlive, nullptr);
    EXPECT_EQ(keepAlive->interval(), 90000);
    EXPECT_FALSE(keepAlive->isActive());
    form.show();
    Connect();
    EXPECT_TRUE(keepAlive->isActive());
    // Changing the interval of a running QTimer restarts it with the new value, so the first tick
    // comes after about 100 ms instead of 90 seconds.
    keepAlive->setInterval(100);
    // Reply 1 belongs to the connection, so 3 needs two resets from the timer, which shows that it
    // repeats. The comparison is >= because further ticks may pass between two polls.
    ASSERT_TRUE(WaitUntil([&] { return Cell(form, "sgReadHead", 7).toInt() >= 3; }, kWaitMs));
    EXPECT_EQ(Control<QComboBox>(form, "cobWriteCommand")->currentText(), "XR_RESET");
    QTest::mouseClick(Control<QPushButton>(form, "btClientConnect"), Qt::LeftButton);
    ASSERT_TRUE(WaitUntil([&] { return !keepAlive->isActive(); }, kWaitMs));
}

} // namespace

// The calibration page driven through its widgets: the cold-table calibration run against a
// scripted instrument (every byte checked, the files in a temporary data folder), and the sweep
// read-out against the emulator.
#include "client/PacketDisplay.h"
#include "client/TfK5T04.h"
#include "client/ClientFixtures.h"
#include "emulator/EmulatorFixtures.h"
#include "emulator/EmulatorThread.h"
#include "FormControls.h"
#include "support/Environment.h"
#include "support/QtTestSupport.h"
#include "support/ScriptedMessageService.h"

#include <gtest/gtest.h>

#include <QCheckBox>
#include <QLabel>
#include <QLineEdit>
#include <QListWidget>
#include <QPushButton>
#include <QTabWidget>
#include <QTableWidget>
#include <QTest>
#include <QTimer>
#include <qcustomplot.h>

#include <fstream>
#include <sstream>

using namespace client;
using namespace client_test;
using test_support::WaitUntil;

namespace {

constexpr int kWaitMs = 20000;

QString LastAnswerId(QWidget& form)
{
    QTableWidgetItem* item = Control<QTableWidget>(form, "sgReadHead")->item(7, 1);
    return item ? item->text() : QString();
}

std::string FileText(const std::filesystem::path& path)
{
    std::ifstream file(path, std::ios::binary);
    std::ostringstream text;
    text << file.rdbuf();
    return text.str();
}

// A window connected to a loopback port, its calibration page shown.
class CalibrationPageTest : public ::testing::Test {
protected:
    CalibrationPageTest()
    {
        form.Unit().Calibration().timing.sleep = [](int) {};
    }

    void Connect(int port)
    {
        form.show();
        OpenConnection(form, port);
        ASSERT_TRUE(WaitUntil([&] { return form.Unit().IsConnected(); }, kWaitMs));
        auto* pages = Control<QTabWidget>(form, "PageControl1");
        auto* page = Control<QWidget>(form, "tsCalibr");
        pages->setTabVisible(pages->indexOf(page), true);
        pages->setCurrentWidget(page);
    }

    // Connects and waits for the connection's reset to be answered: a click before that would
    // queue behind it, its answer time running while the test types.
    void ConnectAnswered(int port)
    {
        Connect(port);
        ASSERT_TRUE(WaitUntil([&] { return form.Unit().Exchange().State().LastAnswerId == 1; }, kWaitMs));
    }

    QApplication& application = test_support::Application();
    TempFolder data;
    test_support::ScopedVariable dataFolder{"K5T_DATA_DIR", data.path().string()};
    test_support::ScriptedMessageService messages;
    TfK5T04 form;
};

// The curve answer of the instrument: frequency words, cold table, 25 °C, two points.
Bytes CurveWords(std::uint64_t hz)
{
    return Le(hz & 0xFFFF, 2) + Le((hz >> 16) & 0xFFFF, 2) + Le(hz >> 32, 2) + Le(0, 2) + Le(25 * 256, 2) + Le(4, 2) +
           Le(0x0100, 2) + Le(0xFF00, 2);
}

TEST_F(CalibrationPageTest, AColdCalibrationReadsTheListAndTheCurvesAndWritesTheCurvesBack)
{
    std::ofstream(data.path() / kDetectorTableFile) << "0\t-50\r\n1\t-40.5\r\n2\t-30\r\n";
    constexpr std::uint64_t k1GHz = 1000000000, k5GHz = 5000000000;
    const auto curveRead = [](std::uint32_t id, std::uint64_t hz) {
        return scripted::Answer(ToolRequest(XR_GET, id, 4, 0x20, Le(P_REGUL_CURVE, 2) + Le(hz & 0xFFFFFFFF, 4) + Le(hz >> 32, 2) + Le(0, 2)),
                                Answer(XR_GET, id, 0, 1, 0x20, Le(P_REGUL_CURVE, 2) + CurveWords(hz)));
    };
    const auto curveWrite = [](std::uint32_t id, std::uint64_t hz) {
        return scripted::Answer(ToolRequest(XR_SET, id, 1, 0x20, Le(P_REGUL_CURVE, 2) + CurveWords(hz)),
                                Answer(XR_SET, id, 0, 1, 0x20, Le(P_REGUL_CURVE, 2)));
    };
    const auto listRead = [](std::uint32_t id, std::uint16_t index) {
        return ToolRequest(XR_GET, id, 1, 0x60, Le(P_CALIBR_FREQ, 2) + Le(index, 2) + Le(0, 4));
    };
    const auto reset = [](std::uint32_t id) { return ResetStep(id); };
    scripted::ScriptedInstrument instrument({
        reset(1),
        // Calibration mode: the detector table from the data folder.
        reset(2),
        scripted::Answer(ToolRequest(XR_SET, 3, 1, 0x20, Le(P_CALIBR, 2) + Le(6, 2) + Le(0xCE00, 2) + Le(0xD780, 2) + Le(0xE200, 2)),
                         Answer(XR_SET, 3, 0, 1, 0x20, Le(P_CALIBR, 2))),
        // The run: RF button, frequency reset, averaging, output off.
        reset(4),
        scripted::Answer(ToolRequest(XR_GET, 5, 0, 0x20, Le(P_RF_BUTTON, 2)),
                         Answer(XR_GET, 5, 0, 1, 0x20, Le(P_RF_BUTTON, 2) + Bytes{0xFF, 0x00})),
        reset(6),
        scripted::Answer(ToolRequest(XR_SET, 7, 1, 0x40, Le(P_FREQUENCY, 2) + Le(0, 4)),
                         Answer(XR_SET, 7, 0, 1, 0x40, Le(P_FREQUENCY, 2) + Le(0, 4))),
        reset(8),
        scripted::Answer(ToolRequest(XR_SET, 9, 1, 0x10, Le(P_AVERAGING, 2) + Bytes{6, 0}),
                         Answer(XR_SET, 9, 0, 1, 0x10, Le(P_AVERAGING, 2) + Bytes{6, 0})),
        scripted::Answer(ToolRequest(XR_SET, 10, 2, 0x21, Le(P_RF_OUT, 2) + Le(1, 2) + Le(0x9C00, 2)),
                         Answer(XR_SET, 10, 0, 2, 0x21, Le(P_RF_OUT, 2) + Le(1, 2) + Le(0x9C00, 2))),
        // The frequency list: two frequencies, then the end of the list.
        reset(11),
        scripted::Answer(listRead(12, 0), Answer(XR_GET, 12, 0, 4, 0x60,
                                                 Le(P_CALIBR_FREQ, 2) + Le(0, 6) + Le(k1GHz, 6) + Le(k5GHz, 6))),
        scripted::Answer(listRead(13, 1), Answer(XR_GET, 13, -32767, 2, 0x60, Le(P_CALIBR_FREQ, 2) + Le(1, 6))),
        reset(14),
        // The curves of the whole list, then written back.
        reset(15),
        curveRead(16, k1GHz),
        curveRead(17, k5GHz),
        reset(18),
        curveWrite(19, k1GHz),
        curveWrite(20, k5GHz),
        // The list above 4 GHz once more, and all curves written back again.
        reset(21),
        curveRead(22, k5GHz),
        reset(23),
        curveWrite(24, k1GHz),
        curveWrite(25, k5GHz),
    });
    ConnectAnswered(instrument.Port());
    Control<QCheckBox>(form, "cbCalibrMode")->click();
    ASSERT_TRUE(Control<QPushButton>(form, "btAddRegCurveCold")->isEnabled());
    // The detector table's write is not waited for.
    ASSERT_TRUE(WaitUntil([&] { return LastAnswerId(form) == "3"; }, kWaitMs));
    QTest::mouseClick(Control<QPushButton>(form, "btAddRegCurveCold"), Qt::LeftButton);
    EXPECT_EQ(LastAnswerId(form), "25");
    EXPECT_EQ(instrument.Finish(), std::vector<std::string>{});

    std::vector<std::string> boxes;
    for (const auto& box : messages.shown)
        if (box.buttons == components::Buttons::Ok)
            boxes.push_back(box.text);
    // Only the end of the list is reported; the two questions were answered Yes.
    EXPECT_EQ(boxes, std::vector<std::string>{std::string(kCriticalAnswer) + "-32767 на запрос XR_GET P_CALIBR_FREQ"});
    EXPECT_EQ(messages.shown.size(), 3u);
    const auto prefix = data.path() / "__1";
    EXPECT_EQ(FileText(prefix / "123_FreqList.prn"), "0 \t1000\r\n1 \t5000\r\n");
    EXPECT_EQ(FileText(prefix / "123_FreqList04.prn"), "0 \t1000\r\n");
    EXPECT_EQ(FileText(prefix / "123_FreqList420.prn"), "1 \t5000\r\n");
    EXPECT_TRUE(std::filesystem::exists(prefix / "123_Cold_1000000000Hz.prn"));
    EXPECT_TRUE(std::filesystem::exists(prefix / "123_Cold_5000000000Hz.prn"));
    EXPECT_TRUE(form.isEnabled());
}

TEST_F(CalibrationPageTest, NoToTheCalibrationModeLeavesTheBoxAsItWasAndSendsNothing)
{
    scripted::ScriptedInstrument instrument({scripted::Answer(ResetRequest(1), {})});
    Connect(instrument.Port());
    messages.answers.push_back(components::Answer::No);
    auto* mode = Control<QCheckBox>(form, "cbCalibrMode");
    mode->click();
    EXPECT_FALSE(mode->isChecked());
    messages.answers.push_back(components::Answer::No);
    QTest::mouseClick(Control<QPushButton>(form, "btClearCalibr"), Qt::LeftButton);
    EXPECT_EQ(messages.shown.size(), 2u);
    EXPECT_EQ(instrument.Finish(), std::vector<std::string>{});
}

// The window closed while a click of the page waits for an answer that never comes: the wait
// ends, and no box comes up after the window has gone.
struct ClosedDuring {
    const char* what;
    const char* button;
    Bytes request; // the request left unanswered, after the click's reset (Id 2)
};

void PrintTo(const ClosedDuring& c, std::ostream* os)
{
    *os << c.what;
}

class ClosingTheWindowTest : public CalibrationPageTest, public ::testing::WithParamInterface<ClosedDuring> {};

TEST_P(ClosingTheWindowTest, EndsTheWaitAndNoBoxComesUp)
{
    const ClosedDuring& c = GetParam();
    scripted::ScriptedInstrument instrument({ResetStep(1), ResetStep(2), scripted::Step{c.request, {}}});
    ConnectAnswered(instrument.Port());
    Control<QCheckBox>(form, "cbOnlyRun")->setChecked(true);
    auto* button = Control<QPushButton>(form, c.button);
    button->show();
    // Closed once the instrument has the request, whose answer never comes.
    bool duringTheWait = false;
    QTimer user;
    QObject::connect(&user, &QTimer::timeout, &form, [&] {
        if (instrument.StepsDone() < 3)
            return;
        user.stop();
        duringTheWait = form.Unit().Exchange().Waiting();
        form.close();
    });
    user.start(1);
    QTest::mouseClick(button, Qt::LeftButton);
    EXPECT_TRUE(duringTheWait);
    EXPECT_FALSE(form.isVisible());
    EXPECT_TRUE(form.isEnabled());
    EXPECT_EQ(messages.Texts(), std::vector<std::string>{});
    EXPECT_EQ(instrument.Finish(), std::vector<std::string>{});
}

INSTANTIATE_TEST_SUITE_P(
    Waits, ClosingTheWindowTest,
    ::testing::Values(ClosedDuring{"Sweep", "btMadeSweep", ToolRequest(XR_RUN, 3, 0, 0x41)},
                      ClosedDuring{"FrequencyList", "btGetFreqList",
                                   ToolRequest(XR_GET, 3, 1, 0x60, Le(P_CALIBR_FREQ, 2) + Le(0, 2) + Le(0, 4))}),
    [](const ::testing::TestParamInfo<ClosedDuring>& info) { return std::string(info.param.what); });

// The file name prefix typed on either page shows on the other.
TEST_F(CalibrationPageTest, ThePrefixTypedOnEitherPageShowsOnTheOther)
{
    form.show();
    const std::pair<const char*, const char*> typedOn[] = {
        {"tsDeveloper", "edFileNamePrefix"}, {"tsCalibr", "edCalibrFileNamePrefix"}};
    for (const auto& [page, edit] : typedOn) {
        SCOPED_TRACE(edit);
        ShowPage(form, page);
        const QString prefix = QString::fromLatin1(edit) + "/run_7";
        TypeInto(Control<QLineEdit>(form, edit), prefix);
        for (const char* shown : {"edFileNamePrefix", "edCalibrFileNamePrefix"})
            EXPECT_EQ(Control<QLineEdit>(form, shown)->text().toStdString(), prefix.toStdString())
                << shown;
    }
}

class CalibrationSweepTest : public CalibrationPageTest {
protected:
    CalibrationSweepTest() : emulator(emu_test::ShippedEmulatorTables(), emu::EmulatorOptions{}) {}
    emu::EmulatorThread emulator;
};

TEST_F(CalibrationSweepTest, TheSweepReadOutWritesThePlanAndDrawsOneSweepOrTwoAbove4GHz)
{
    ConnectAnswered(emulator.Port());
    struct Case {
        const char *begin, *end, *points;
        const char* lastId;
        const char* step;
    };
    // Each read-out: reset, plan, mode, output, averaging, temperature, then the sweeps. The
    // emulator, a 4 GHz model, fits a plan into its range and its answer brings the step back.
    const Case cases[] = {{"1000", "3000", "21", "8", "100000000"}, {"3000", "5000", "41", "16", "25000000"}};
    for (const Case& c : cases) {
        SCOPED_TRACE(c.end);
        TypeInto(Control<QLineEdit>(form, "edBeginFreq"), c.begin);
        TypeInto(Control<QLineEdit>(form, "edEndFreq"), c.end);
        TypeInto(Control<QLineEdit>(form, "edNumOfPoints"), c.points);
        QTest::mouseClick(Control<QPushButton>(form, "btMadeSweep"), Qt::LeftButton);
        EXPECT_EQ(LastAnswerId(form), c.lastId);
        EXPECT_EQ(Control<QLineEdit>(form, "edFREQUENCY_FreqQuantity")->text(), c.points);
        EXPECT_EQ(Control<QLineEdit>(form, "edFREQUENCY_FreqStep")->text(), c.step);
        EXPECT_EQ(Control<QLineEdit>(form, "edBeginFreq")->text(), c.begin);
        auto* chart = Control<QCustomPlot>(form, "Chart1");
        ASSERT_NE(chart->graph(0), nullptr);
        ASSERT_EQ(chart->graph(0)->data()->size(), QString(c.points).toInt());
        EXPECT_DOUBLE_EQ(chart->graph(0)->data()->begin()->key, QString(c.begin).toDouble());
        auto* list = Control<QListWidget>(form, "lbCalibr");
        ASSERT_GT(list->count(), 2);
        EXPECT_EQ(list->item(0)->text(), "Минимумы");
    }
    EXPECT_TRUE(form.isEnabled());
    // The emulator refuses the temperature read: the refusal is told once a read-out, no temperature.
    EXPECT_EQ(Control<QLabel>(form, "Label_Temperature")->text(), "");
    EXPECT_EQ(messages.Texts(), std::vector<std::string>(2, "Критическая ошибка в ответе -32767 на запрос XR_GET P_TEMPERATURE"));
    QApplication::processEvents();
    test_support::SaveScreenshot(form, "client_calibration_sweep");

    // An extremum clicked: its frequency goes to the curve's edit; double-clicked: the chart
    // zooms to one point either side (41 points 25 MHz apart), and the sweep's edits follow
    // what the chart shows.
    auto* list = Control<QListWidget>(form, "lbCalibr");
    auto* chart = Control<QCustomPlot>(form, "Chart1");
    QListWidgetItem* first = list->item(1);
    const QPoint at = list->visualItemRect(first).center();
    QTest::mouseClick(list->viewport(), Qt::LeftButton, {}, at);
    const QString frequency = first->text().section(' ', 0, 0);
    EXPECT_EQ(Control<QLineEdit>(form, "edRegulCurveFreq")->text(), frequency);
    EXPECT_NEAR(chart->xAxis->range().size(), 1000, 1e-6);
    QTest::mouseDClick(list->viewport(), Qt::LeftButton, {}, at);
    EXPECT_NEAR(chart->xAxis->range().size(), 50, 1e-6);
    EXPECT_NEAR(chart->xAxis->range().center(), frequency.toDouble(), 1e-6);
    ASSERT_TRUE(WaitUntil([&] { return Control<QLineEdit>(form, "edBeginFreq")->text() != "3000"; }, kWaitMs));
    EXPECT_EQ(Control<QLineEdit>(form, "edBeginFreq")->text(), QString::number(frequency.toInt() - 25));
    EXPECT_EQ(Control<QLineEdit>(form, "edEndFreq")->text(), QString::number(frequency.toInt() + 25));
}

} // namespace

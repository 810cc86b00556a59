// The measurement window's Qt form against the emulator: clicks and typing on the real widgets,
// traces drawn live through the Qt invoker, and a grab of each window kind for review.
#include "ChartFormFixture.h"
#include "engine/FilterData.h"
#include "platform/cp1251.h"
#include "components/qt/QtMessageService.h"
#include "support/Files.h"
#include "support/LeaveEdit.h"
#include "support/LogRecorder.h"
#include "support/LoopbackCable.h"
#include "support/ReportFormDriver.h"
#include "support/WidgetEvents.h"
#include "windows/FilterChart.h"
#include "windows/QtChartPanel.h"

#include <QLabel>
#include <QLineEdit>
#include <QListWidget>
#include <QRadioButton>
#include <QScrollArea>
#include <QScrollBar>
#include <QRegularExpression>
#include <QStyleOptionViewItem>
#include <QTemporaryDir>

#include <unistd.h>

#include <algorithm>
#include <filesystem>
#include <map>

K5T_QT_LEAK_SUPPRESSIONS

using namespace windows;
using windows_form_test::ChartForm;

TEST_F(ChartForm, StartDrawsBothTracesTypingPointsTakesEffectStopParks)
{
    Open(SwrAndGfc);
    EXPECT_EQ(form_sub()->windowTitle(), "Модуль КП и КО 127.0.0.1 (К5Т-04)");
    EXPECT_FALSE(Running());
    Trigger("tbtStart");
    ASSERT_TRUE(test_support::WaitUntil([&] { return Points(0) == 501 && Points(1) == 501; }, 20000));
    EXPECT_TRUE(Running());
    EXPECT_FALSE(Find<QWidget>("tsCalibrate")->isEnabled() == false);
    EXPECT_FALSE(Find<QPushButton>("btSatrtCalib")->isEnabled());

    auto* points = Find<components::TZlvSpinEdit>("edtPointsNumber");
    points->setFocus();
    points->selectAll();
    QTest::keyClicks(points, "1000");
    QTest::keyClick(points, Qt::Key_Return);
    ASSERT_TRUE(test_support::WaitUntil([&] { return Points(0) == 1001; }, 20000));
    EXPECT_EQ(points->GetValue(), 1001); // the odd-points rule shows 1001
    test_support::WaitUntil([] { return false; }, 300);
    EXPECT_TRUE(test_support::SaveScreenshot(main, "measurement_window_sg"));

    Trigger("tbtStop");
    ASSERT_TRUE(test_support::WaitUntil([&] { return Find<QAction>("tbtStart")->isEnabled(); }, 20000));
    EXPECT_TRUE(controller->Thread().Suspended());
    EXPECT_TRUE(Find<QPushButton>("btSatrtCalib")->isEnabled());
    EXPECT_TRUE(messages.shown.empty());
}

// Every validator reads its controls by name from the real form of each kind, whose shown
// values are parameters the validators take; a control the form lacks is a fault that throws.
TEST_F(ChartForm, EveryValidatorFindsItsControlsOnTheForm)
{
    for (WindowKind kind : {SwrAndGfc, DynMeas}) {
        SCOPED_TRACE(kind);
        controller.reset();
        Open(kind);
        ChartParamsExchange& exchange = controller->Window().Exchange();
        EXPECT_EQ(exchange.ValidateSweepParams(), 0);
        EXPECT_EQ(exchange.ValidatePowerSweepParams(), 0);
        EXPECT_EQ(exchange.ValidateDynCalibParams(), 0);
        EXPECT_EQ(exchange.ValidateFreqCalibParams(), 0);
        EXPECT_EQ(exchange.ValidatePowerCalibParams(), 0);
    }
}

// The instrument vanishes while a sweep is being read, leaving its connection closed: that is a
// lost connection at once, so the window reports it, in the words every window uses, and stops
// within moments, instead of showing the last sweep as live until the receive time-out (100 s,
// kept here) runs out.
TEST_F(ChartForm, AnInstrumentKilledMidSweepIsReportedAtOnceAndTheRunStops)
{
    test_support::LoopbackCable cable(emulator->Port());
    hardware.reset();
    exchanger = std::make_unique<CommandExchanger>(std::make_unique<EthernetInterface>("127.0.0.1", cable.Port()));
    hardware = std::make_unique<K5THardWare>(exchanger.get());
    ASSERT_EQ(hardware->ConnectAndIdentify(), 0);
    Open(SwrAndGfc);
    Trigger("tbtStart");
    ASSERT_TRUE(test_support::WaitUntil([&] { return Points(0) == 501; }, 20000));
    cable.Cut();
    ASSERT_TRUE(test_support::WaitUntil([&] { return !messages.shown.empty(); }, 5000));
    EXPECT_TRUE(cable.IsCut());
    EXPECT_EQ(messages.shown[0].icon, components::Icon::Error);
    EXPECT_TRUE(messages.shown[0].text.starts_with("Соединение с прибором разорвано\r\nКод ошибки: 0x"))
        << messages.shown[0].text;
    EXPECT_TRUE(test_support::WaitUntil([&] { return Find<QAction>("tbtStart")->isEnabled(); }));
    EXPECT_FALSE(Running());
}

// The instrument vanishes during each run of the other windows and pages: the power sweep of
// "dm" (while it is being read) and every calibration (at its first request). The box names the
// lost connection in the same words as the sweep window, not only its number.
TEST_F(ChartForm, AnInstrumentLostDuringAnyRunIsNamedInTheBox)
{
    struct Case {
        const char* name;
        WindowKind kind;
        const char* side;   // the calibration side chosen, or none
        const char* button; // the run's button, or none for the toolbar's Start
    } const cases[] = {
        {"power sweep", DynMeas, nullptr, nullptr},
        {"thru calibration", SwrAndGfc, "rbCalibChanLeft", "btSatrtCalib"},
        {"open and short calibration", SwrAndGfc, "rbCalibChanRight", "btSatrtCalib"},
        {"power calibration", SwrAndGfc, nullptr, "bt_start_power_calibration"},
        {"dynamic calibration", DynMeas, "rbCalibChanLeft", "btSatrtCalib"},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.name);
        controller.reset();
        messages.shown.clear();
        test_support::LoopbackCable cable(emulator->Port());
        hardware.reset();
        exchanger = std::make_unique<CommandExchanger>(std::make_unique<EthernetInterface>("127.0.0.1", cable.Port()));
        hardware = std::make_unique<K5THardWare>(exchanger.get());
        ASSERT_EQ(hardware->ConnectAndIdentify(), 0);
        Open(c.kind);
        if (!c.button) {
            Trigger("tbtStart");
            ASSERT_TRUE(test_support::WaitUntil([&] { return Points(0) > 0; }, 20000));
            cable.Cut();
        } else {
            auto* button = Find<QPushButton>(c.button);
            ASSERT_NE(button, nullptr);
            auto* pages = Find<QTabWidget>("tcParams");
            for (int i = 0; i < pages->count(); ++i)
                if (pages->widget(i)->isAncestorOf(button))
                    pages->setCurrentIndex(i);
            if (c.side)
                QTest::mouseClick(Find<QRadioButton>(c.side), Qt::LeftButton);
            cable.Cut();
            QTest::mouseClick(button, Qt::LeftButton);
        }
        const auto error = [&]() -> const components::MessageRequest* {
            for (const auto& shown : messages.shown)
                if (shown.icon == components::Icon::Error)
                    return &shown;
            return nullptr;
        };
        ASSERT_TRUE(test_support::WaitUntil([&] { return error() != nullptr; }, 10000));
        EXPECT_TRUE(cable.IsCut());
        // 10054 or 10053, as the connection ends
        EXPECT_TRUE(error()->text.starts_with("Соединение с прибором разорвано\n\r Номер ошибки: 1005")) << error()->text;
        EXPECT_TRUE(test_support::WaitUntil([&] { return Find<QAction>("tbtStart")->isEnabled(); }));
    }
}

TEST_F(ChartForm, DynamicWindowShowsThePowerSweep)
{
    Open(DynMeas);
    EXPECT_FALSE(Find<QComboBox>("cmbLeftMode")->isEnabled());
    EXPECT_EQ(Find<QComboBox>("cmbLeftUnits")->currentText(), "дБм");
    Trigger("tbtStart");
    ASSERT_TRUE(test_support::WaitUntil([&] { return Points(0) == 15 && Points(1) == 15; }, 20000));
    EXPECT_EQ(Plot()->xAxis->label(), "Мощность на входе ИУ, дБм");
    EXPECT_DOUBLE_EQ(Plot()->graph(0)->data()->at(0)->key, -7);
    EXPECT_DOUBLE_EQ(Plot()->graph(0)->data()->at(14)->key, 7);
    Find<QTabWidget>("tcParams")->setCurrentIndex(2);
    test_support::WaitUntil([] { return false; }, 300);
    EXPECT_TRUE(test_support::SaveScreenshot(main, "measurement_window_dm"));
}

// The long state text a dynamic calibration leaves on its side's check box is cut to the room
// the box has and shown whole in its tooltip: the side panel keeps its width, and its page tabs
// stay in view.
TEST_F(ChartForm, ADynamicCalibrationsStateTextKeepsThePanelsWidth)
{
    Open(DynMeas);
    auto* pages = Find<QTabWidget>("tcParams");
    pages->setCurrentIndex(2);
    auto* scroll = qobject_cast<QScrollArea*>(pages->parentWidget()->parentWidget());
    ASSERT_NE(scroll, nullptr);
    test_support::WaitUntil([] { return false; }, 100);
    const int width = pages->width();
    QTest::mouseClick(Find<QRadioButton>("rbCalibChanLeft"), Qt::LeftButton);
    QTest::mouseClick(Find<QPushButton>("btSatrtCalib"), Qt::LeftButton);
    auto* account = Find<QCheckBox>("chbAccountLeftChanCalib");
    ASSERT_TRUE(test_support::WaitUntil([&] { return Find<QAction>("tbtStart")->isEnabled(); }, 30000));
    const auto shown = [&] { return account->text().startsWith("Ч. ") || account->toolTip().startsWith("Ч. "); };
    ASSERT_TRUE(test_support::WaitUntil(shown, 5000)) << account->text().toStdString();
    test_support::WaitUntil([] { return false; }, 100);
    EXPECT_EQ(pages->width(), width);
    EXPECT_EQ(scroll->horizontalScrollBar()->value(), 0);
    EXPECT_LE(account->geometry().right(), account->parentWidget()->width());
    EXPECT_TRUE(account->toolTip().contains(" Н. ")) << account->toolTip().toStdString();
    EXPECT_TRUE(account->text().endsWith(QChar(0x2026))) << account->text().toStdString();
    EXPECT_TRUE(test_support::SaveScreenshot(main, "measurement_window_dm_calibrated"));
}

TEST_F(ChartForm, CalibrationDisablesTheOtherPagesButKeepsTheirTabs)
{
    Open(SwrAndGfc);
    auto* pages = Find<QTabWidget>("tcParams");
    pages->setCurrentIndex(2);
    Find<components::TZlvSpinEdit>("edt_calib_points_num")->SetValue(21);
    QTest::mouseClick(Find<QPushButton>("btSatrtCalib"), Qt::LeftButton);
    EXPECT_FALSE(Find<QWidget>("tsDeviceParams")->isEnabled());
    EXPECT_TRUE(pages->isTabEnabled(0));
    EXPECT_TRUE(Find<QPushButton>("btStopCalib")->isEnabled());
    EXPECT_FALSE(Find<QWidget>("gb_mode")->isEnabled());
    ASSERT_TRUE(test_support::WaitUntil([&] { return Find<QAction>("tbtStart")->isEnabled(); }, 30000));
    EXPECT_TRUE(Find<QCheckBox>("chbAccountLeftChanCalib")->isChecked());
    EXPECT_TRUE(Find<QWidget>("tsDeviceParams")->isEnabled());
}

// The attenuator's "Загрузить" on the calibration page loads a calibration set as the attenuator's
// calibration of the side chosen, without a word: its "Левый" may then be ticked.
TEST_F(ChartForm, TheAttenuatorsLoadTakesACalibrationSetForTheSideChosen)
{
    Open(SwrAndGfc);
    ClickTab("tsCalibrate");
    Type("edt_calib_points_num", "21");
    ASSERT_TRUE(Calibrate());
    const test_support::TempFolder folder;
    const std::string file = (folder / "attenuator").string();
    messages.fileNames.push_back(file);
    QTest::mouseClick(Find<QPushButton>("btSaveCalib"), Qt::LeftButton);
    ASSERT_TRUE(std::filesystem::exists(file));
    auto* left = Find<QCheckBox>("chb_acc_lft_att_clb");
    ASSERT_FALSE(left->isEnabled());

    messages.fileNames.push_back(file);
    QTest::mouseClick(Find<QPushButton>("but_load_att_clb"), Qt::LeftButton);
    EXPECT_TRUE(left->isEnabled());
    EXPECT_FALSE(Find<QCheckBox>("chb_acc_rht_att_clb")->isEnabled());
    EXPECT_TRUE(messages.shown.empty()) << messages.Texts().front();
}

// "Сохранить" of the power calibration in a window that has made or loaded none says there is
// nothing to save, and asks for no file.
TEST_F(ChartForm, SavingAPowerCalibrationWithNoneMadeSaysThereIsNothingToSave)
{
    Open(SwrAndGfc);
    ClickTab("TabSheet1");
    QTest::mouseClick(Find<QPushButton>("but_save_power_calib_data"), Qt::LeftButton);
    ASSERT_EQ(messages.Texts(), std::vector<std::string>{"Калибровка по мощности не выполнена и не загружена: "
                                                         "сохранять нечего."});
    EXPECT_EQ(messages.shown[0].icon, components::Icon::Information);
    EXPECT_TRUE(messages.dialogs.empty());
}

TEST_F(ChartForm, ClosingTheSubWindowReleasesTheDeviceAfterTheCloseEvent)
{
    Open(SwrAndGfc);
    Trigger("tbtStart");
    ASSERT_TRUE(test_support::WaitUntil([&] { return Points(0) == 501; }, 20000));
    form_sub()->close();
    EXPECT_EQ(releases, 0);
    ASSERT_TRUE(test_support::WaitUntil([&] { return releases == 1; }));
    EXPECT_TRUE(form_sub()->isVisible()); // the sub-window never deletes itself
    controller.reset(); // the device object's release: the thread ends first
    EXPECT_TRUE(test_support::WaitUntil([&] {
        QCoreApplication::sendPostedEvents(nullptr, QEvent::DeferredDelete);
        return area->subWindowList().isEmpty();
    }));
}

// An emptied "Конечная", left with Tab or committed with Return, shows its value again at once with
// no box; centre and span keep theirs, and Start sweeps the range shown.
TEST_F(ChartForm, AnEmptiedFrequencyShowsItsValueAgainAtOnce)
{
    const char* const frequencies[] = {"edtMinFreq", "edtMaxFreq", "edt_cnt_freq", "edt_delta_freq"};
    for (const auto& way : test_support::EmptyWays) {
        SCOPED_TRACE(way.name);
        controller.reset();
        Open(SwrAndGfc);
        main.activateWindow();
        ASSERT_TRUE(QTest::qWaitForWindowActive(&main));
        std::map<std::string, QString> before;
        for (const char* name : frequencies)
            before[name] = Spin(name)->text();
        test_support::EmptyAndLeave(*Spin("edtMaxFreq"), way.erase, way.leave);
        for (const char* name : frequencies)
            EXPECT_EQ(Spin(name)->text(), before[name]) << name;
        EXPECT_EQ(messages.Texts(), std::vector<std::string>{});
    }
    Trigger("tbtStart");
    ASSERT_TRUE(test_support::WaitUntil([&] { return Points(0) == 501; }, 20000));
    double start = 0, stop = 0;
    emulator->Run([&](emu::EmulatorServer& s) {
        start = s.Device().Instrument().StartFrequencyMHz();
        stop = s.Device().Instrument().StopFrequencyMHz();
    });
    EXPECT_EQ(start, 10);
    EXPECT_EQ(stop, 4000);
}

// A field's refusal box belongs to the field's window. Raised after the user went on to another
// window, it shows over its own, which comes to the front; closing the main window closes it. A
// refusal that comes once the main window has closed shows no box.
TEST_F(ChartForm, ARefusalBoxBelongsToTheFieldsWindowAndGoesWithIt)
{
    components::QtMessageService boxes;
    components::IMessageService* scripted = components::SetMessageService(&boxes);
    test_support::LogRecorder log;
    Open(SwrAndGfc);
    form_sub()->showNormal();
    QMdiSubWindow* other = area->addSubWindow(new QLineEdit);
    other->setObjectName("Other");
    other->setGeometry(600, 0, 300, 100);
    other->show();
    area->setActiveSubWindow(form_sub());
    main.activateWindow();
    ASSERT_TRUE(QTest::qWaitForWindowActive(&main));
    components::TZlvSpinEdit* stop = Spin("edtMaxFreq");
    bool shown = false;
    test_support::ModalDialogs dialogs({[&](QDialog& box) {
        shown = true;
        EXPECT_EQ(box.parentWidget(), form_sub());
        EXPECT_EQ(area->activeSubWindow(), form_sub());
        const QRect window(form_sub()->mapToGlobal(QPoint(0, 0)), form_sub()->size());
        EXPECT_TRUE(window.contains(box.geometry().center()));
        EXPECT_TRUE(test_support::SaveScreenshot(main, "measurement_window_refusal_owner"));
        EXPECT_TRUE(test_support::SaveScreenshot(box, "measurement_window_refusal_box"));
        main.close();
        EXPECT_FALSE(box.isVisible());
    }});
    test_support::TypeAndLeave(*stop, "4001", test_support::Leave::ClickOnAnotherEdit, *other->widget());
    EXPECT_TRUE(test_support::WaitUntil([&] { return dialogs.Done(); }));
    EXPECT_TRUE(shown);

    // Typed, and the main window closed with the focus still in the edit: the refusal comes after.
    const auto refusals = [&log] {
        const auto texts = log.Texts();
        return std::count_if(texts.begin(), texts.end(), [](const std::string& text) { return text.starts_with("Окно «Ошибка»"); });
    };
    ASSERT_EQ(refusals(), 1);
    main.show();
    area->setActiveSubWindow(form_sub());
    main.activateWindow();
    ASSERT_TRUE(QTest::qWaitForWindowActive(&main));
    QTest::mouseClick(stop, Qt::LeftButton);
    stop->selectAll();
    QTest::keyClicks(stop, "4001");
    test_support::ModalDialogs none({});
    main.close();
    EXPECT_TRUE(test_support::WaitUntil([&] { return refusals() == 2; }));
    const auto texts = log.Texts();
    EXPECT_TRUE(std::any_of(texts.begin(), texts.end(), [](const std::string& text) {
        return text.starts_with("Окно «Ошибка» закрыто без ответа: Значение поля ввода \"Конечная, МГц\"");
    })) << texts.back();
    EXPECT_TRUE(none.Done());
    EXPECT_EQ(QApplication::activeModalWidget(), nullptr);
    components::SetMessageService(scripted);
}

TEST_F(ChartForm, EveryRegisteredControlGoesIntoTheProfileAndComesBack)
{
    Open(SwrAndGfc);
    const test_support::TempFolder folder;
    const auto path = folder / "profile.xml";
    auto* points = Find<components::TZlvSpinEdit>("edtPointsNumber");
    points->SetValue(201);
    Find<QCheckBox>("chb_use_adaptive_average")->setChecked(true);
    controller->Window().SaveProfileToFile(path, "");
    ASSERT_TRUE(messages.shown.empty()) << messages.shown.front().text;
    points->SetValue(501);
    Find<QCheckBox>("chb_use_adaptive_average")->setChecked(false);
    controller->Window().LoadProfileFromFile(path, "");
    EXPECT_TRUE(messages.shown.empty());
    EXPECT_EQ(points->GetValue(), 201);
    EXPECT_TRUE(Find<QCheckBox>("chb_use_adaptive_average")->isChecked());
}

// The chart sink over the Qt chart: a sweep's first portion adds points, later portions rewrite
// exactly their own range of the graph's values, leaving the rest and the x values alone.
TEST(QtChartPanel, LaterPortionsRewriteTheirRangeOfTheGraph)
{
    test_support::Application();
    components::TZlvChart plot;
    QtChartPanel chart(plot);
    FilterChart sink("ToChartGraphicsFilter", chart);
    FilterData data;
    DataChannel& left = data.Channel(0);
    left.AllocPortion(6);
    left.AllocXValues();
    for (int i = 0; i < 6; ++i) {
        left.Portion()[i] = i;
        left.XValues()[i] = 100 + i;
    }
    left.SetXValuesWanted(true);
    sink.Receive(data);

    left.FreePortion();
    left.AllocPortion(3);
    for (int i = 0; i < 3; ++i)
        left.Portion()[i] = -10 - i;
    left.SetXValuesWanted(false);
    left.SetStartIndex(2);
    sink.Receive(data);

    const auto graph = plot.graph(0)->data();
    ASSERT_EQ(graph->size(), 6);
    const double keys[] = {100, 101, 102, 103, 104, 105};
    const double values[] = {0, 1, -10, -11, -12, 5};
    for (int i = 0; i < 6; ++i) {
        EXPECT_EQ(graph->at(i)->key, keys[i]) << i;
        EXPECT_EQ(graph->at(i)->value, values[i]) << i;
    }
}

// A trace's pen is its graph's and reads back the same; an axis title takes a trace's colour as
// the graph is drawn in it.
TEST(QtChartPanel, ATracesPenIsItsGraphsAndItsColourTheAxisTitles)
{
    test_support::Application();
    components::TZlvChart plot;
    QtChartPanel chart(plot);
    const components::TracePen orange{0x0080FF, 2, 1}; // red 255, green 128, blue 0; dotted
    chart.Series(1).SetPen(orange);
    EXPECT_EQ(plot.graph(1)->pen().color(), QColor(255, 128, 0));
    EXPECT_EQ(plot.graph(1)->pen().style(), Qt::DotLine);
    EXPECT_EQ(chart.Series(1).Pen(), orange);
    EXPECT_EQ(chart.Series(1).Color(), orange.color);

    chart.SetAxisTitleColor(Axis::Right, chart.Series(1).Color());
    EXPECT_EQ(plot.yAxis2->labelColor(), QColor(255, 128, 0));
}

namespace {

// A left-button drag on the widget from `from` to `to` (its own coordinates), released there.
void DragTo(QWidget* widget, QPoint from, QPoint to)
{
    test_widgets::Send(widget, QEvent::MouseButtonPress, from, Qt::LeftButton, Qt::LeftButton);
    test_widgets::Send(widget, QEvent::MouseMove, to, Qt::NoButton, Qt::LeftButton);
    test_widgets::Send(widget, QEvent::MouseButtonRelease, to, Qt::LeftButton, Qt::NoButton);
}

// The measurement window after one sweep, and its report manager opened from the toolbar.
class ChartReport : public ChartForm {
protected:
    void OpenAfterOneSweep()
    {
        Open(SwrAndGfc);
        Trigger("tbtStart");
        ASSERT_TRUE(test_support::WaitUntil([&] { return Points(0) == 501 && Points(1) == 501; }, 20000));
        Trigger("tbtStop");
        ASSERT_TRUE(test_support::WaitUntil([&] { return Find<QAction>("tbtStart")->isEnabled(); }, 20000));
    }
    QWidget* MarkerPart(const char* kind, int marker)
    {
        return Chart()->findChild<QWidget*>(QString("%1%2").arg(kind).arg(marker));
    }
    // Runs `body` on the report manager while it is shown, then closes it with "Закрыть".
    void WithReport(const std::function<void(components::TfrmReportManager&)>& body)
    {
        const bool shown = test_report::OnModal([&] { Trigger("tbt_report_manager"); }, [&](QWidget& window) {
            auto* form = qobject_cast<components::TfrmReportManager*>(&window);
            ASSERT_NE(form, nullptr);
            body(*form);
            test_report::Click(*form, "ButtonClose");
        });
        EXPECT_TRUE(shown);
    }
};

// The names in the legend of the report's chart, joined by "|".
std::string LegendNames(QCustomPlot& chart)
{
    QStringList names;
    for (int i = 0; i < chart.legend->itemCount(); ++i)
        if (auto* item = qobject_cast<QCPPlottableLegendItem*>(chart.legend->item(i)))
            names << item->plottable()->name();
    return names.join('|').toStdString();
}

} // namespace

// Markers 0 and 1 switched on by a click on their knobs, marker 1 dragged to the right, and
// marker 0's frame icon dropped on marker 1: the report manager of the toolbar lists that
// relation, exports it, and keeps what the user set from one opening to the next.
TEST_F(ChartReport, ListsTheRelationMarkersAndKeepsItsSettings)
{
    OpenAfterOneSweep();
    components::TZlvChart* chart = Chart();
    for (int marker : {0, 1})
        QTest::mouseClick(MarkerPart("MarkerKnob", marker), Qt::LeftButton);
    test_widgets::Drag(MarkerPart("MarkerKnob", 1), 200, 0);
    components::CMarkersManager& set = *chart->GetMarkers()->GetMarksManager();
    ASSERT_TRUE(set.Marker(0).GetActivated() && set.Marker(1).GetActivated());
    ASSERT_GT(set.Marker(1).GetLeft(), set.Marker(0).GetLeft() + 100);
    QWidget* icon = MarkerPart("MarkerIcon", 0);
    ASSERT_TRUE(icon && icon->isVisible());
    DragTo(icon, {4, 4}, icon->mapFrom(chart, QPoint(set.Marker(1).GetLeft(), chart->height() / 2)));
    auto* label = chart->findChild<QLabel*>("RelationLabel0");
    ASSERT_TRUE(label && label->isVisible());
    const QString relation = label->text();
    ASSERT_FALSE(relation.isEmpty());

    QTemporaryDir folder;
    const QString page = folder.filePath("report.html");
    const auto relationRowShown = [&](components::TfrmReportManager& form) {
        const QTableWidget& relations = *test_report::RelationGrid(form);
        ASSERT_EQ(relations.rowCount(), 2);
        EXPECT_EQ(test_report::Row(relations, 1), (QStringList{"0,1", relation}));
    };
    WithReport([&](components::TfrmReportManager& form) {
        relationRowShown(form);
        test_report::TypeText(*form.findChild<QLineEdit*>("EditTitle"), "Фильтр");
        test_report::Click(form, "CheckBoxDate");
        messages.fileNames.push_back(page.toStdString());
        test_report::Click(form, "ButtonSave");
    });
    QFile html(page);
    ASSERT_TRUE(html.open(QIODevice::ReadOnly));
    const std::string text = platform::Cp1251ToUtf8(html.readAll().toStdString());
    EXPECT_NE(text.find("<td>0,1</td>\r<td>" + relation.toStdString() + "</td>"), std::string::npos) << text;
    EXPECT_NE(text.find("<h1>Фильтр</h1>"), std::string::npos);
    // The date and time in the system's own form: "14.12.2026 22:14:11".
    EXPECT_TRUE(QString::fromStdString(text).contains(
        QRegularExpression("<td align=right>\\d\\d\\.\\d\\d\\.\\d{4} \\d{1,2}:\\d\\d:\\d\\d</td>")))
        << text;

    WithReport([&](components::TfrmReportManager& form) {
        relationRowShown(form);
        EXPECT_EQ(form.findChild<QLineEdit*>("EditTitle")->text(), "Фильтр");
        EXPECT_FALSE(form.findChild<QCheckBox*>("CheckBoxDate")->isChecked());
    });
    EXPECT_TRUE(messages.shown.empty()) << messages.shown.front().text;
}

// The legend of the report's chart names the printed traces only, below the plot where it
// hides none of them, and the long axis titles of the window are drawn whole.
TEST_F(ChartReport, TheChartsLegendNamesThePrintedTracesOutsideThePlot)
{
    OpenAfterOneSweep();
    QTemporaryDir folder;
    WithReport([&](components::TfrmReportManager& form) {
        QCustomPlot& chart = *form.Chart();
        EXPECT_EQ(LegendNames(chart), "Модуль КП|Модуль КО");
        EXPECT_TRUE(chart.legend->visible());
        EXPECT_FALSE(chart.legend->outerRect().intersects(chart.axisRect()->outerRect()));
        for (QCPAxis* axis : {chart.xAxis, chart.yAxis, chart.yAxis2}) {
            const int length = axis->orientation() == Qt::Vertical ? chart.axisRect()->height()
                                                                   : chart.axisRect()->width();
            for (const QString& line : axis->label().split('\n'))
                EXPECT_LE(QFontMetrics(axis->labelFont()).horizontalAdvance(line), length) << line.toStdString();
            EXPECT_GE(axis->labelFont().pointSizeF(), 6) << axis->label().toStdString();
        }
        EXPECT_EQ(test_report::Row(*test_report::DataGrid(form), 0),
                  (QStringList{"М", "Частота,МГц", "Модуль КП,дБ", "Модуль КО,дБ"}));
        test_support::SaveScreenshot(form, "measurement_window_report");

        // "Трассы": the second trace unticked leaves the legend.
        auto* traces = form.findChild<QListWidget*>("CheckListBoxMarks");
        ASSERT_EQ(traces->count(), 2);
        QStyleOptionViewItem option;
        option.initFrom(traces);
        option.rect = traces->visualItemRect(traces->item(1));
        option.features |= QStyleOptionViewItem::HasCheckIndicator;
        const QRect box = traces->style()->subElementRect(QStyle::SE_ItemViewItemCheckIndicator, &option, traces);
        QTest::mouseClick(traces->viewport(), Qt::LeftButton, {}, box.center());
        ASSERT_EQ(traces->item(1)->checkState(), Qt::Unchecked);
        EXPECT_EQ(LegendNames(chart), "Модуль КП");

        // The printed page, as a picture for review.
        const QString pdf = folder.filePath("report.pdf");
        form.choosePrinter = [&](QPrinter& printer) {
            printer.setOutputFormat(QPrinter::PdfFormat);
            printer.setOutputFileName(pdf);
            return true;
        };
        test_report::Click(form, "ButtonPrint");
        const QString words = test_report::Run("pdftotext", {"-enc", "UTF-8", pdf, "-"});
        EXPECT_TRUE(words.contains(QRegularExpression("\\d\\d\\.\\d\\d\\.\\d{4} \\d{1,2}:\\d\\d:\\d\\d")))
            << words.toStdString();
        test_report::Run("pdftoppm", {"-png", "-r", "60", "-singlefile", pdf,
                                      QStringLiteral(K5T_BINARY_DIR "/screenshots/measurement_window_report_page")});
        EXPECT_TRUE(QFile::exists(QStringLiteral(K5T_BINARY_DIR "/screenshots/measurement_window_report_page.png")));
    });
}

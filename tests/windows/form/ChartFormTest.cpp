// The measurement window's Qt form against the emulator: clicks and typing on the real widgets,
// traces drawn live through the Qt invoker, and a grab of each window kind for review.
#include "ChartFormFixture.h"
#include "engine/FilterData.h"
#include "support/Files.h"
#include "support/LoopbackCable.h"
#include "windows/FilterChart.h"
#include "windows/QtChartPanel.h"

#include <unistd.h>

#include <filesystem>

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
// lost connection at once, so the window reports it and stops within moments, instead of
// showing the last sweep as live until the receive time-out (100 s, kept here) runs out.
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
    EXPECT_EQ(messages.shown[0].text.find("Вышло время ожидания"), std::string::npos) << messages.shown[0].text;
    EXPECT_TRUE(test_support::WaitUntil([&] { return Find<QAction>("tbtStart")->isEnabled(); }));
    EXPECT_FALSE(Running());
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

// The measurement window's Qt form against the emulator: clicks and typing on the real widgets,
// traces drawn live through the Qt invoker, and a grab of each window kind for review.
#include <gtest/gtest.h>

#include "components/qt/QtGuiInvoker.h"
#include "components/qt/ZlvSpinEdit.h"
#include "emulator/EmulatorThread.h"
#include "link/CommandExchanger.h"
#include "link/EthernetInterface.h"
#include "support/QtTestSupport.h"
#include "support/ScriptedMessageService.h"
#include "windows/MeasurementModeBuilder.h"
#include "windows/TfrmChartForm.h"

#include <QAction>
#include <QCheckBox>
#include <QComboBox>
#include <QMainWindow>
#include <QMdiArea>
#include <QMdiSubWindow>
#include <QPushButton>
#include <QTabWidget>
#include <QTest>
#include <QToolBar>

#include <unistd.h>

#include <filesystem>
#include <qcustomplot.h>

K5T_QT_LEAK_SUPPRESSIONS

using namespace windows;

namespace {

class ChartForm : public ::testing::Test {
protected:
    ChartForm() : detector(K5T_SOURCE_DIR "/engine/Data/calibr.txt")
    {
        invoker = std::make_unique<components::QtGuiInvoker>();
        emu::EmulatorOptions options;
        options.clock = &clock;
        options.random = [] { return 16383; };
        emulator = std::make_unique<emu::EmulatorThread>(
            emu::LoadEmulatorTables(K5T_SOURCE_DIR "/emulator/data/swr.dat", K5T_SOURCE_DIR "/emulator/data/gfc.dat",
                                    K5T_SOURCE_DIR "/emulator/Data/Calibr.prn"),
            options);
        exchanger = std::make_unique<CommandExchanger>(std::make_unique<EthernetInterface>("127.0.0.1", emulator->Port()));
        hardware = std::make_unique<K5THardWare>(exchanger.get());
        EXPECT_EQ(hardware->ConnectAndIdentify(), 0);
        main.resize(1200, 800);
        main.setCentralWidget(area);
    }
    ~ChartForm() override { controller.reset(); }

    void Open(WindowKind kind)
    {
        MeasurementModeContext context;
        context.hardware = hardware.get();
        context.a = context.b = context.r = &detector;
        context.address = "127.0.0.1";
        hardware->GetInfo(context.info);
        context.modelName = "К5Т-04";
        context.invoker = invoker.get();
        context.controller.releaseDevice = [this] { ++releases; };
        auto form = std::make_unique<TfrmChartForm>(area);
        this->form = form.get();
        controller = StartMeasurementMode(kind, context, std::move(form));
        main.show();
        form_sub()->showMaximized();
    }
    QMdiSubWindow* form_sub() { return form->SubWindow(); }
    template <class T>
    T* Find(const char* name) { return form->findChild<T*>(name); }
    void Trigger(const char* action)
    {
        auto* a = Find<QAction>(action);
        ASSERT_NE(a, nullptr) << action;
        QWidget* button = nullptr;
        for (QToolBar* bar : form->findChildren<QToolBar*>())
            if (QWidget* w = bar->widgetForAction(a))
                button = w;
        ASSERT_NE(button, nullptr) << action;
        QTest::mouseClick(button, Qt::LeftButton);
    }
    QCustomPlot* Plot() { return Find<QCustomPlot>("Chart"); }
    int Points(int graph) { return Plot()->graph(graph)->data()->size(); }
    bool Running() { return Find<QAction>("tbtStop")->isEnabled(); }

    QApplication& application = test_support::Application();
    CalculateData detector;
    emu::InstantClock clock;
    test_support::ScriptedMessageService messages;
    std::unique_ptr<components::QtGuiInvoker> invoker;
    std::unique_ptr<emu::EmulatorThread> emulator;
    std::unique_ptr<CommandExchanger> exchanger;
    std::unique_ptr<K5THardWare> hardware;
    QMainWindow main;
    QMdiArea* area = new QMdiArea(&main);
    TfrmChartForm* form = nullptr;
    int releases = 0;
    std::unique_ptr<nsK5TGraph::K5TGraphWithCalibrator> controller;
};

} // namespace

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
    const auto path = std::filesystem::temp_directory_path() / ("k5t_form_profile_" + std::to_string(::getpid()) + ".xml");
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
    std::filesystem::remove(path);
}

#pragma once
// A measurement window's Qt form in an MDI area of a main window, opened by the real mode start
// against the emulator over loopback, with the controls found by name and the traces read
// from the chart.
#include <gtest/gtest.h>

#include "components/qt/QtGuiInvoker.h"
#include "components/qt/ZlvChart.h"
#include "components/qt/ZlvSpinEdit.h"
#include "emulator/EmulatorThread.h"
#include "link/CommandExchanger.h"
#include "link/EthernetInterface.h"
#include "support/QtTestSupport.h"
#include "support/ScriptedMessageService.h"
#include "support/TestEmulator.h"
#include "app/Device.h"
#include "app/MeasurementModeBuilder.h"
#include "windows/TfrmChartForm.h"

#include <QAction>
#include <QCheckBox>
#include <QComboBox>
#include <QMainWindow>
#include <QMdiArea>
#include <QMdiSubWindow>
#include <QPushButton>
#include <QTabBar>
#include <QTabWidget>
#include <QTest>
#include <QToolBar>

#include <memory>
#include <qcustomplot.h>

namespace windows_form_test {

using namespace windows;

class ChartForm : public ::testing::Test {
protected:
    ChartForm() : detector(K5T_SOURCE_DIR "/engine/Data/calibr.txt")
    {
        invoker = std::make_unique<components::QtGuiInvoker>();
        emulator = test_support::StartTestEmulator(clock);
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
        context.modelName = DeviceTypeNames(context.info.model);
        context.invoker = invoker.get();
        context.controller.releaseDevice = [this] { ++releases; };
        context.hotProfiles = hotProfiles;
        auto form = std::make_unique<TfrmChartForm>(area);
        this->form = form.get();
        controller = StartMeasurementMode(kind, context, std::move(form));
        main.show();
        form_sub()->showMaximized();
    }
    // Switches the emulator's model with its own control and identifies the instrument again,
    // as a window opened on it then finds it.
    void SwitchModel(bool model18)
    {
        emulator->Run([model18](emu::EmulatorServer& s) { s.SetModel18(model18); });
        ASSERT_EQ(hardware->ConnectAndIdentify(), 0);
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
    components::TZlvChart* Chart() { return Find<components::TZlvChart>("Chart"); }
    components::TZlvSpinEdit* Spin(const char* name) { return Find<components::TZlvSpinEdit>(name); }
    // Types a text over a spin edit's text and presses Return, which validates it.
    void Type(const char* name, const char* text)
    {
        components::TZlvSpinEdit* edit = Spin(name);
        ASSERT_NE(edit, nullptr) << name;
        edit->setFocus();
        edit->selectAll();
        QTest::keyClicks(edit, text);
        QTest::keyClick(edit, Qt::Key_Return);
    }
    // Chooses a combo's item with the arrow keys, as the user does.
    void Choose(const char* name, const char* text)
    {
        auto* combo = Find<QComboBox>(name);
        ASSERT_NE(combo, nullptr) << name;
        const int target = combo->findText(QString::fromUtf8(text));
        ASSERT_GE(target, 0) << name << " has no " << text;
        for (int step = 0; step < combo->count() && combo->currentIndex() != target; ++step)
            QTest::keyClick(combo, combo->currentIndex() < target ? Qt::Key_Down : Qt::Key_Up);
        ASSERT_EQ(combo->currentIndex(), target) << name;
    }
    // Clicks a check box or radio button on its box, where a click toggles it.
    void Click(const char* name)
    {
        auto* button = Find<QAbstractButton>(name);
        ASSERT_NE(button, nullptr) << name;
        QTest::mouseClick(button, Qt::LeftButton, {}, QPoint(6, button->height() / 2));
    }
    void ClickTab(const char* page)
    {
        auto* pages = Find<QTabWidget>("tcParams");
        const int index = pages->indexOf(Find<QWidget>(page));
        ASSERT_GE(index, 0) << page;
        QTest::mouseClick(pages->tabBar(), Qt::LeftButton, {}, pages->tabBar()->tabRect(index).center());
        ASSERT_EQ(pages->currentIndex(), index) << page;
    }
    bool Stopped() { return Find<QAction>("tbtStart")->isEnabled(); }
    // Runs the calibration of the side chosen with its "Старт" and waits for its end.
    bool Calibrate()
    {
        QTest::mouseClick(Find<QPushButton>("btSatrtCalib"), Qt::LeftButton);
        return !Stopped() && test_support::WaitUntil([&] { return Stopped(); }, 30000);
    }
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
    std::filesystem::path hotProfiles; // the hot-profile list of the windows opened; empty: none
    std::unique_ptr<nsK5TGraph::K5TGraphWithCalibrator> controller;
};

} // namespace windows_form_test

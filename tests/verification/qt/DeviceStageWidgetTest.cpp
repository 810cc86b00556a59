// A frequency stage on the real widgets, with the real worker thread and filters and the
// emulator over loopback: the operator clicks Next, waits for the getter, types the counter's
// reading and clicks Next again. The test thread serves the worker's synchronised calls
// through a plain queue (Qt's own queued hand-over is invisible to the thread checker).
#include "VerificationTestForm.h"
#include "emulator/EmulatorThread.h"
#include "engine/CalculateData.h"
#include "engine/CalibDataManager.h"
#include "engine/EventingTackingThread.h"
#include "engine/NewK5T4000Base.h"
#include "link/CommandExchanger.h"
#include "link/EthernetInterface.h"
#include "link/K5THardWare.h"
#include "platform/QueueGuiInvoker.h"
#include "support/QtTestSupport.h"
#include "support/ScriptedMessageService.h"
#include "verification/act_dev_params_exch_base.h"
#include "verification/act_dev_worker.h"

#include <QTest>

#include <gtest/gtest.h>

#include <chrono>
#include <filesystem>

namespace {

using namespace verif_test;

const std::filesystem::path Source = K5T_SOURCE_DIR;

// Members are destroyed in reverse order of declaration, so the order here is part of the wiring:
// the emulator goes after the exchanger and hardware that talk to it, and the panels go after the
// steps that point at them.
struct WidgetStage : ::testing::Test {
    QApplication& application = test_support::Application(); // before any widget
    emu::EmulatorTables tables = emu::LoadEmulatorTables(Source / "emulator/data/swr.dat",
                                                         Source / "emulator/data/gfc.dat",
                                                         Source / "emulator/Data/Calibr.prn");
    // The emulator gets only a pointer to this clock, so the clock is declared before it and
    // outlives it.
    emu::InstantClock clock;
    std::unique_ptr<emu::EmulatorThread> emulator;
    std::unique_ptr<CommandExchanger> exchanger;
    std::unique_ptr<K5THardWare> hardware;
    CalculateData detector{Source / "engine/Data/calibr.txt"};
    platform::QueueGuiInvoker invoker;
    test_support::ScriptedMessageService boxes;
    test_form form;
    qt_text_panel text{form, form.mem_txt, 0};
    qt_one_inp_panel input{form, form.mem_one_inp, 1, form.edt_val, form.lab_val};
    acts_base error_step{&text};
    acts_base after{&text, "Поверка завершена"};
    // The address of getter is passed before getter is constructed, so this constructor may keep
    // the pointer but must not call through it.
    act_dev_params_exch_meas_freq params{&input, &error_step, "", 1, &getter, 2000.0, 10, 4000};
    // owns the stage's thread, whose parameter control is `params`: goes first
    act_dev_getter_one_val getter{&input, "Введите частоту, которую показывает частотомер.",
                                  &error_step, "", 1, "Частота", "Частота, МГц", 2000.0};

    WidgetStage()
    {
        emu::EmulatorOptions options;
        options.clock = &clock;
        // The emulator comes up first because the interface below needs the port number it
        // reports.
        emulator = std::make_unique<emu::EmulatorThread>(tables, options);
        exchanger = std::make_unique<CommandExchanger>(
            std::make_unique<EthernetInterface>("127.0.0.1", emulator->Port()));
        hardware = std::make_unique<K5THardWare>(exchanger.get());
        // A fatal ASSERT cannot be used in a constructor, so a failed connection is recorded here
        // and the rest of the wiring still runs.
        EXPECT_EQ(hardware->ConnectAndIdentify(), 0);
        auto* device = new NewK5T4000Base("K5TDeviceFilter", hardware.get(), &detector, &detector,
                                          &detector, new CalibDataManager(), nullptr);
        auto* thread = new nsETThread::EventingTackingThread(true, &params, {device}, invoker);
        // Both steps are given the same thread: params starts the measurement with it and getter,
        // one step later, stops it.
        params.set_thread(thread);
        getter.set_thread(thread);
        params.set_next(&getter);
        getter.set_next(&after);
    }
};

TEST_F(WidgetStage, OperatorReadsTheCounterWhileTheInstrumentRuns)
{
    form.show();
    params.activate();
    // The preset 2000.0 is shown with three decimals and the system's separator, for example
    // 2000,000 where that is a comma.
    EXPECT_EQ(form.edt_val->text().toStdString(),
              std::string("2000") + system_decimal_separator() + "000");
    QTest::mouseClick(form.but_next, Qt::LeftButton);
    // The worker's synchronised calls run on this thread only inside ServeFor, so without this
    // wait the stage could not reach getter. The limit of 20 seconds turns a hang into a failure.
    ASSERT_TRUE(invoker.ServeFor([&] { return getter.is_current(); }, std::chrono::seconds(20)));
    EXPECT_EQ(form.mem_one_inp->toPlainText(), "Введите частоту, которую показывает частотомер.");
    EXPECT_TRUE(form.but_next->isEnabled());
    EXPECT_TRUE(form.but_exit->isVisible());
    // keyClicks adds to the text already in the field, so the field is emptied first.
    form.edt_val->clear();
    QTest::keyClicks(form.edt_val, QString("2000") + QChar(system_decimal_separator()) + "004");
    EXPECT_TRUE(test_support::SaveScreenshot(form, "verification_frequency_getter"));
    QTest::mouseClick(form.but_next, Qt::LeftButton);
    EXPECT_FALSE(form.but_next->isEnabled()); // until the thread has stopped
    ASSERT_TRUE(invoker.ServeFor([&] { return after.is_current(); }, std::chrono::seconds(20)));
    // The reading stays available from the getter after the stage has moved on to the next step.
    EXPECT_DOUBLE_EQ(getter.get_value(), 2000.004);
    EXPECT_EQ(form.mem_txt->toPlainText(), "Поверка завершена");
    EXPECT_TRUE(boxes.shown.empty());
}

} // namespace

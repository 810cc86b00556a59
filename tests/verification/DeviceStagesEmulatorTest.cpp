// Device stages with the real worker thread, the real filters and the emulator over loopback:
// a frequency stage, an instrument error during it, and a reflection calibration stage whose
// questions go to the message service.
#include "VerificationTestSupport.h"
#include "emulator/EmulatorThread.h"
#include "engine/CalculateData.h"
#include "engine/CalibDataManager.h"
#include "engine/EventingTackingThread.h"
#include "engine/K5T4000Calibrator.h"
#include "engine/NewK5T4000Base.h"
#include "link/CommandExchanger.h"
#include "link/EthernetInterface.h"
#include "link/K5THardWare.h"
#include "platform/QueueGuiInvoker.h"
#include "support/ScriptedMessageService.h"
#include "verification/act_dev_params_exch_base.h"
#include "verification/act_dev_worker.h"

#include <gtest/gtest.h>

#include <algorithm>
#include <chrono>
#include <filesystem>
#include <memory>

namespace {

using namespace verif_test;
using namespace std::chrono_literals;

const std::filesystem::path Source = K5T_SOURCE_DIR;

// A worker step that keeps the names of the events it was left.
struct recording_worker : act_dev_worker {
    using act_dev_worker::act_dev_worker;
    // The name is copied into a string of its own, so the record stays valid whatever becomes of
    // the event after this call.
    void on_worker_event(GraphEvent* event) override { names.push_back(event->GetEventName()); }
    bool saw(const std::string& name) const
    {
        return std::find(names.begin(), names.end(), name) != names.end();
    }
    std::vector<std::string> names;
};

// The progress bar's place at the end of the calibration chain.
class ProgressSink : public Filter {
public:
    ProgressSink() : Filter("CalibPBFilter") {}
};

// The members are declared in order of dependence: the emulator holds a pointer to `clock`, the
// exchanger is built on the emulator's port and `hardware` on the exchanger. Destruction runs the
// other way, so the clock outlives the emulator and the exchanger outlives `hardware`. Keep this
// order when adding members.
struct EmulatorStage : ::testing::Test {
    EmulatorStage()
        : tables(emu::LoadEmulatorTables(Source / "emulator/data/swr.dat",
                                         Source / "emulator/data/gfc.dat",
                                         Source / "emulator/Data/Calibr.prn"))
    {
        emu::EmulatorOptions options;
        options.clock = &clock;
        // The emulator has to be running before the interface is built, because the port to
        // connect to is asked from it.
        emulator = std::make_unique<emu::EmulatorThread>(tables, options);
        exchanger = std::make_unique<CommandExchanger>(
            std::make_unique<EthernetInterface>("127.0.0.1", emulator->Port()));
        hardware = std::make_unique<K5THardWare>(exchanger.get());
        // A fatal assertion cannot be used in a constructor, so a failed connection is recorded
        // here and the test body still runs.
        EXPECT_EQ(hardware->ConnectAndIdentify(), 0);
    }

    // The test thread plays the GUI thread: steps change while it serves the invoker, which is why
    // the tests wait here instead of sleeping. The 30 s are a limit for a stage that hangs, not a
    // fixed delay.
    bool Serve(const std::function<bool()>& done) { return invoker.ServeFor(done, 30s); }
    // Reads a value from the emulator through its `Run`, so the tests don't touch the server
    // directly. `T` cannot be deduced from a lambda, so callers name it, as in
    // `Emulator<double>(...)`, and it must be default-constructible.
    template <class T>
    T Emulator(const std::function<T(emu::EmulatorServer&)>& read)
    {
        T value{};
        emulator->Run([&](emu::EmulatorServer& server) { value = read(server); });
        return value;
    }

    emu::EmulatorTables tables;
    emu::InstantClock clock;
    std::unique_ptr<emu::EmulatorThread> emulator;
    std::unique_ptr<CommandExchanger> exchanger;
    std::unique_ptr<K5THardWare> hardware;
    CalculateData detector{Source / "engine/Data/calibr.txt"};
    platform::QueueGuiInvoker invoker;
    test_support::ScriptedMessageService boxes;
    fake_form form;
    text_panel text{form, 3};
    one_inp_panel input{form};
    clb_panel calibration_panel{form};
    acts_base error_step{&text};
    acts_base after{&text, "Поверка завершена"};
};

// The getter owns the stage's thread and goes first, before the thread's parameter control.
struct FrequencyStage : EmulatorStage {
    // `getter` is declared below and not yet constructed at this point, so just its address can be
    // handed over. The 1000.0 is the value first shown in the input field.
    act_dev_params_exch_meas_freq params{&input, &error_step, "", 1, &getter, 1000.0, 10, 4000};
    act_dev_getter_one_val getter{&input, "Введите частоту, которую показывает частотомер.",
                                  &error_step, "", 1, "Частота", "Частота, МГц", 1000.0};

    FrequencyStage()
    {
        // The filter's name matters: the parameter step advances on a reply that comes under
        // "K5TDeviceFilter" and stays put on one from another filter.
        auto* device = new NewK5T4000Base("K5TDeviceFilter", hardware.get(), &detector, &detector,
                                          &detector, new CalibDataManager(), nullptr);
        make_stage(params, getter, {device}, invoker);
        getter.set_next(&after);
    }
};

// Two frequencies are typed on the same panel: 2500 is what the instrument is told to output, and
// 2500.013 is what the operator reads from the counter. The second must end up in the getter
// without changing the first.
TEST_F(FrequencyStage, OnePointSweepAtTheTypedFrequency)
{
    params.activate();
    input.edit.value = "2500";
    input.on_next_click();
    // Next merely sends the parameters off. The getter becomes current when the device filter's
    // acceptance has come back through the invoker.
    EXPECT_FALSE(getter.is_current());
    ASSERT_TRUE(Serve([&] { return getter.is_current(); }));
    EXPECT_EQ(form.memo, "Введите частоту, которую показывает частотомер.");
    // The two steps share one panel, so the getter must put its own starting value there and not
    // leave the 2500 typed before.
    EXPECT_EQ(input.edit.value, "1000.000");
    EXPECT_EQ(Emulator<std::uint32_t>([](auto& s) { return s.Device().Instrument().Points(); }), 1u);
    EXPECT_DOUBLE_EQ(
        Emulator<double>([](auto& s) { return s.Device().Instrument().StartFrequencyMHz(); }), 2500.0);
    input.edit.value = "2500.013";
    input.on_next_click();
    // Next on the getter first has to stop the running thread, so the following step cannot be
    // current until the stop has been served.
    EXPECT_FALSE(after.is_current());
    ASSERT_TRUE(Serve([&] { return after.is_current(); }));
    EXPECT_DOUBLE_EQ(getter.get_value(), 2500.013);
    EXPECT_TRUE(params.get_thread()->Suspended());
    EXPECT_TRUE(boxes.shown.empty());
}

TEST_F(FrequencyStage, InstrumentErrorShowsTheErrorPageAndBackRunsAgain)
{
    params.activate();
    input.on_next_click();
    ASSERT_TRUE(Serve([&] { return getter.is_current(); }));
    emulator->Run([](emu::EmulatorServer& server) { server.InjectError(0x8006); });
    ASSERT_TRUE(Serve([&] { return error_step.is_current(); }));
    EXPECT_TRUE(params.get_thread()->Suspended());
    const std::string prefix = "Во время работы с прибором произошла следующая ошибка: ";
    const std::string suffix =
        " нажмите кнопку 'Назад', если вы хотите попытаться выполнить операцию еще раз"
        " нажмите кнопку 'Выход', если вы хотите прервать выполнение программы";
    EXPECT_TRUE(form.memo.starts_with(prefix)) << form.memo;
    EXPECT_TRUE(form.memo.ends_with(suffix)) << form.memo;
    // The 16-bit code is widened with its sign: 0x8006 is -32762 as a signed 16-bit number, which
    // is 0xFFFF8006 in 32 bits.
    EXPECT_NE(form.memo.find("0xFFFF8006"), std::string::npos) << form.memo;
    EXPECT_FALSE(form.next);
    EXPECT_TRUE(form.back);
    text.on_back_click();
    // Back leads to the step the error interrupted, not to the parameter page, and sets its thread
    // running again with the parameters already given.
    EXPECT_TRUE(getter.is_current());
    EXPECT_FALSE(params.get_thread()->Suspended());
    // the operator reads the counter while the instrument runs again
    ASSERT_TRUE(Serve([&] { return params.get_thread()->State().Current() == 1; }));
    input.on_next_click();
    ASSERT_TRUE(Serve([&] { return after.is_current(); })) << form.memo;
}

// The calibration's worker owns the thread and goes first.
struct CalibrationStage : EmulatorStage {
    // After the address of the worker come the highest and lowest frequency, the averaging (6),
    // the number of points (50), the power level, the input (1) and the measuring mode (2).
    act_dev_params_exch_clb params{&calibration_panel, "Введите параметры калибровки", &error_step,
                                   "", 1, &worker, 4000.0, 10.0, 6, 50, 0.0, 1, 2};
    recording_worker worker{&text, "Происходит калибровка", &error_step, "Калибровка", 1};

    CalibrationStage()
    {
        auto* calibrator = new K5T4000Calibrator("CalibVerifAutFilter", hardware.get(),
                                                 detectors_base(&detector, &detector, &detector));
        make_stage(params, worker, {calibrator, new ProgressSink()}, invoker);
        worker.set_next(&after);
    }
};

TEST_F(CalibrationStage, ReflectionCalibrationAsksForBothLoads)
{
    params.activate();
    EXPECT_EQ(calibration_panel.edits[0].value, "4000.000");
    EXPECT_EQ(calibration_panel.edits[2].value, "50");
    calibration_panel.on_next_click();
    ASSERT_TRUE(Serve([&] { return worker.saw("CalibrationFinished"); }));
    // The answer queue is left empty, so both questions get the service's default for a Yes/No
    // box, which is Yes, and the calibration goes on to its end.
    ASSERT_EQ(boxes.shown.size(), 2u);
    for (const auto& box : boxes.shown)
        EXPECT_EQ(box.buttons, components::Buttons::YesNo);
    EXPECT_NE(boxes.Texts()[0].find("Калибровка на ХХ."), std::string::npos);
    EXPECT_NE(boxes.Texts()[1].find("Калибровка на КЗ."), std::string::npos);
    // The end of the calibration does not move the procedure by itself. The operator's Next does,
    // once the thread has stopped.
    text.on_next_click();
    ASSERT_TRUE(Serve([&] { return after.is_current(); }));
}

} // namespace

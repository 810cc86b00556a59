// Device steps on the real worker thread over a chain of stand-in filters (a device filter
// that records the parameters it is given and a sink), with the test as the GUI thread.
#include "VerificationTestSupport.h"
#include "engine/DeviceFilter.h"
#include "engine/EventingTackingThread.h"
#include "link/GraphEvent.h"
#include "platform/QueueGuiInvoker.h"
#include "support/ScriptedMessageService.h"
#include "verification/act_dev_params_exch_base.h"
#include "verification/act_dev_worker.h"

#include <gtest/gtest.h>

#include <atomic>
#include <chrono>
#include <map>
#include <thread>

namespace {

using namespace verif_test;
using namespace std::chrono_literals;

// A worker step that keeps the names of the events it was left, and whether the error page
// was already shown when an error message came.
struct counting_worker : act_dev_worker {
    using act_dev_worker::act_dev_worker;
    void on_worker_event(GraphEvent* event) override
    {
        names.push_back(event->GetEventName());
        // The flag is sticky: once an error event has found the error page already open, later
        // events cannot clear it.
        if (event->GetEventType() == graph_event::TypeError)
            error_page_before_stop = error_page_before_stop || error_step->is_current();
    }
    void on_work_started() override { ++starts; }
    std::vector<std::string> names;
    bool error_page_before_stop = false;
    int starts = 0;
};

struct Stage : ::testing::Test {
    fake_form form;
    text_panel text{form, 3};
    one_inp_panel input{form};
    acts_base error_step{&text};
    acts_base before{&text, "до"};
    acts_base after{&text, "после"};
    // The filters are kept as plain pointers because the tests still read and steer them after
    // `make_stage` has put them into the chain. The fixture itself deletes neither.
    RecordingDeviceFilter* device = new RecordingDeviceFilter(MeasurementKeys);
    Sink* sink = new Sink();
    test_support::ScriptedMessageService boxes;
    platform::QueueGuiInvoker invoker;
    // The worker is destroyed first: it owns the thread, whose parameter control is `params`.
    act_dev_params_exch_meas_freq params{&input, &error_step, "", 1, &worker, 1000.0, 10, 4000};
    counting_worker worker{&text, "Производится измерение", &error_step, "", 1};
    // This initializer already uses `params`, `worker`, both filters and `invoker`, so it must
    // stay below all of them: members are initialized in the order of declaration.
    nsETThread::EventingTackingThread* thread = make_stage(params, worker, {device, sink}, invoker);

    Stage()
    {
        before.set_next(&params);
        worker.set_next(&after);
    }

    // Runs the calls queued for the GUI thread until `done` holds, for at most 10 s. Without it
    // the steps would not see the worker thread's replies.
    bool Serve(const std::function<bool()>& done) { return invoker.ServeFor(done, 10s); }
    // Next on the parameter step until the worker step is current.
    void StartStage() { ASSERT_TRUE(start_stage(params, input, worker, invoker)); }
};

// Follows one Next through the whole chain, then checks that a later reply, caused by a parameter
// change, applies the parameters again but leaves the current step alone.
TEST_F(Stage, DeviceFilterReplyAdvancesOncePerNext)
{
    params.activate();
    EXPECT_EQ(form.memo, "Введите частоту, которую следует установить.");
    EXPECT_EQ(input.edit.value, "1000.000");
    EXPECT_EQ(input.label.caption, "Частота, МГц");
    input.edit.value = "2500";
    input.on_next_click();
    EXPECT_FALSE(params.is_current());
    EXPECT_FALSE(worker.is_current()); // the sink's reply comes first and does not advance
    ASSERT_TRUE(Serve([&] { return worker.is_current(); }));
    EXPECT_EQ(device->applied, 1);
    // A single frequency is sent as a range of no width: the typed 2500 becomes both the highest
    // and the lowest frequency, with one point.
    EXPECT_EQ(device->Value("MaxFreq"), platform::Variant(2500.0));
    EXPECT_EQ(device->Value("MinFreq"), platform::Variant(2500.0));
    EXPECT_EQ(device->Value("PointsNumber"), platform::Variant(1));
    // a parameter change re-applies on the same run without moving anything
    thread->ProcessEvent(NewNotification(nullptr, "ChangeParameters", new std::string));
    // Waiting for the second application makes sure the change has reached the filter before the
    // step is checked. Checked earlier, the step would be the worker in any case.
    ASSERT_TRUE(Serve([&] { return device->applied == 2; }));
    EXPECT_TRUE(worker.is_current());
    // Back returns to the parameter step, which shows the last value sent
    text.on_back_click();
    // The thread is running when Back is pressed, so the move waits for the stop and has to be
    // served.
    ASSERT_TRUE(Serve([&] { return params.is_current(); }));
    EXPECT_EQ(input.edit.value, "2500.000");
}

// Calls the reply handler directly, in place of the filters, so the order of the replies is fixed:
// another filter's first, then the device filter's twice.
TEST_F(Stage, OnlyTheDeviceFiltersFirstReplyAdvances)
{
    params.activate();
    ParamsList accepted;
    params.ShowFilterParams("ChartVerfiAutFilter", accepted);
    EXPECT_TRUE(params.is_current());
    params.ShowFilterParams("K5TDeviceFilter", accepted);
    EXPECT_TRUE(worker.is_current());
    // The worker step is current by now, so this repeated reply must not start it again; `starts`
    // staying at 1 below proves it.
    params.ShowFilterParams("K5TDeviceFilter", accepted);
    // the worker's start resumed the thread, which applies and reports again
    ASSERT_TRUE(Serve([&] { return device->applied == 1 && thread->State().Current() == 1; }));
    EXPECT_EQ(worker.starts, 1);
    EXPECT_TRUE(worker.is_current());
}

TEST_F(Stage, NextOnARunningWorkerWaitsForHaveStopped)
{
    StartStage();
    EXPECT_FALSE(thread->Suspended());
    // The thread is still running, so Next asks it to stop and switches all three buttons off.
    // That keeps the operator from giving a second order before "HaveStopped" arrives and the step
    // changes.
    text.on_next_click();
    EXPECT_FALSE(form.next);
    EXPECT_FALSE(form.back);
    EXPECT_FALSE(form.exit);
    EXPECT_FALSE(after.is_current());
    ASSERT_TRUE(Serve([&] { return after.is_current(); }));
    EXPECT_TRUE(thread->Suspended());
    EXPECT_EQ(form.memo, "после");
}

TEST_F(Stage, BackWithASuspendedThreadMovesAtOnce)
{
    StartStage();
    thread->StopProcessing(); // as a step that has its result stops its own thread
    ASSERT_TRUE(Serve([&] { return thread->Suspended(); }));
    // The stop was not asked for by a button, so "HaveStopped" is passed on to the worker and the
    // step remains current.
    EXPECT_EQ(worker.names, (std::vector<std::string>{"HaveStopped"}));
    EXPECT_TRUE(worker.is_current());
    text.on_back_click();
    // No `Serve` comes between the click and this check: with the thread already suspended there
    // is no stop to wait for.
    EXPECT_TRUE(params.is_current());
}

TEST_F(Stage, ErrorShowsTheErrorPageAfterTheStop)
{
    StartStage();
    device->RaiseError("Обрыв связи");
    ASSERT_TRUE(Serve([&] { return error_step.is_current(); }));
    EXPECT_TRUE(thread->Suspended());
    EXPECT_FALSE(worker.error_page_before_stop);
    // The order is the point here: the error message arrives first, while the worker is still the
    // current step, and the error page follows the stop. Shown earlier, its Back could meet a
    // thread that still runs.
    EXPECT_EQ(worker.names, (std::vector<std::string>{"Обрыв связи", "HaveStopped"}));
    EXPECT_EQ(form.memo, "Во время работы с прибором произошла следующая ошибка: Обрыв связи"
                         " нажмите кнопку 'Назад', если вы хотите попытаться выполнить операцию еще раз"
                         " нажмите кнопку 'Выход', если вы хотите прервать выполнение программы");
    EXPECT_FALSE(form.next);
    EXPECT_TRUE(form.back);
    EXPECT_TRUE(form.exit);
    text.on_back_click();
    // Back returns to the worker and resumes its thread, so the measurement is repeated without
    // passing through the parameter step.
    EXPECT_TRUE(worker.is_current());
    EXPECT_FALSE(thread->Suspended());
}

TEST_F(Stage, QuestionIsAskedAndAnswered)
{
    StartStage();
    // No is queued because the service's default for this box is Yes: a lost or ignored answer
    // would then show up as the wrong value.
    boxes.answers = {components::Answer::No};
    int* answer = nullptr;
    // The question is put from a second thread because its sender waits for the answer, and the
    // answer is given by the test thread while it serves the invoker. Asked from the test thread,
    // it would have nobody to serve it.
    std::thread asker([&] {
        GraphEvent* question = NewQuestionEvent(nullptr, "Подключите нагрузку", nullptr);
        thread->ProcessEvent(question);
        // The answer is a separately allocated int left in the event's data. Its pointer is taken
        // before the event is deleted, and the test deletes the int itself at the end.
        answer = static_cast<int*>(question->GetEventData());
        delete question;
    });
    ASSERT_TRUE(Serve([&] { return !boxes.shown.empty(); }));
    // The box is recorded before its answer is returned, so the wait above can end too early to
    // read `answer`. After the join the pointer is certain to be written and visible to this
    // thread.
    asker.join();
    ASSERT_NE(answer, nullptr);
    EXPECT_EQ(*answer, graph_event::AnswerNo);
    delete answer;
    EXPECT_EQ(boxes.shown.at(0).buttons, components::Buttons::YesNo);
    EXPECT_EQ(boxes.Texts().at(0), "Подключите нагрузку");
}

TEST_F(Stage, RefusedParametersBringTheParameterStepBack)
{
    device->refuse = true;
    params.activate();
    input.on_next_click();
    // Next has already left the parameter step, so finding it current again means that the refusal
    // has come back.
    ASSERT_TRUE(Serve([&] { return params.is_current(); }));
    // The thread must be suspended for the second attempt, as Next on the parameter step refuses a
    // thread that is still running.
    EXPECT_TRUE(thread->Suspended());
    device->refuse = false;
    input.on_next_click();
    ASSERT_TRUE(Serve([&] { return worker.is_current(); }));
}

TEST_F(Stage, ExitStopsTheThreadAndEndsTheProcedure)
{
    acts_base end_step(&text);
    procedure_exit exit(&end_step);
    worker.set_exit(&exit);
    StartStage();
    text.on_exit_click();
    EXPECT_FALSE(form.exit);
    // As with Next and Back, leaving a running worker waits for the thread to stop. The Exit
    // button is switched off in the meantime, and the closing page offers no button at all.
    ASSERT_TRUE(Serve([&] { return end_step.is_current(); }));
    EXPECT_TRUE(thread->Suspended());
    EXPECT_EQ(form.memo, "Поверка прервана. Отчет не сформирован.");
    EXPECT_FALSE(form.next || form.back || form.exit);
}

TEST_F(Stage, ExitFromTheErrorPageNamesTheError)
{
    acts_base end_step(&text);
    procedure_exit exit(&end_step);
    worker.set_exit(&exit);
    StartStage();
    device->RaiseError("Обрыв связи");
    ASSERT_TRUE(Serve([&] { return error_step.is_current(); }));
    text.on_exit_click();
    // The error had already stopped the thread, so the exit is immediate and needs no `Serve`. The
    // remembered error text is added as a second line, which an ordinary exit does not have.
    EXPECT_TRUE(end_step.is_current());
    EXPECT_EQ(form.memo, "Поверка прервана. Отчет не сформирован.\nОбрыв связи");
}

TEST_F(Stage, MissingOrRunningThreadIsRefused)
{
    StartStage();
    params.activate(); // the thread still runs
    input.on_next_click();
    // The parameter step checks the thread before sending anything: it reports the broken
    // condition in a box and stays current.
    EXPECT_EQ(boxes.Texts(), (std::vector<std::string>{"thread->Suspended == false"}));
    EXPECT_TRUE(params.is_current());
    act_dev_worker unthreaded(&text, "шаг", &error_step, "", 1);
    // This worker was never given a thread, so it must not act as the owner of one, and activating
    // it has to throw.
    unthreaded.set_owns_thread(false);
    EXPECT_THROW(unthreaded.activate(), std::runtime_error);
}

// The parameter lists of the measurement and the calibration, key by key with their kinds.
TEST(ParameterLists, MeasurementAndCalibrationKeys)
{
    fake_form form;
    text_panel text{form, 3};
    one_inp_panel input{form};
    clb_panel calibration_panel{form};
    acts_base error_step{&text};
    RecordingDeviceFilter filter(MeasurementKeys);
    act_dev_params_exch_meas_freq freq(&input, &error_step, "", 1, nullptr, 100.0, 10, 4000);
    // Nothing has been typed yet, so the list carries the limits 10 and 4000 as the range. The
    // starting value 100.0 does not appear in it.
    freq.FillFilterParams("K5TDeviceFilter", filter.params);
    // The type of each literal is part of the expectation: 1u is unsigned, 1 an int, 0.0 a double
    // and false a bool. Changing a literal's type changes what is tested, even if the number stays
    // the same.
    const std::map<std::string, platform::Variant> expected = {
        {"MaxFreq", 4000.0}, {"MinFreq", 10.0}, {"AverageValue", 6}, {"UseAdaptiveAverage", false},
        {"LeftFrameAverageValue", 1u}, {"RightFrameAverageValue", 1u}, {"PointsNumber", 1},
        {"PowerLevel", 0.0}, {"RightInputChan", 1}, {"LeftInputChan", 1}, {"RightChanMeasMode", 1},
        {"LeftChanMeasMode", 1}, {"AccountRightChanCalib", false}, {"AccountLeftChanCalib", true},
        {"UseCalibInterpolation", false}, {"sync_in_state", 0}, {"sync_out_state", 0},
        {"sync_in_inversion", false}, {"sync_out_inversion", false}, {"sync_out_duration", 0},
        {"use_power_calib", false}, {"use_ext_ref_gen", false}, {"use_ramp_gen", false},
        {"FixedFrequency", 0.0}, {"UseFixedFrequency", false}, {"use_left_channel", true}};
    for (const auto& [key, value] : expected) {
        const platform::Variant given = filter.Value(key);
        EXPECT_EQ(given, value) << key;
        EXPECT_EQ(given.ToText(), value.ToText()) << key; // the same kind
    }
    // The filter knows the keys of both kinds of stage, so an empty value shows that the step did
    // not write it. A measurement names its input by channel, and "InputChan" belongs to the
    // calibration.
    EXPECT_TRUE(filter.Value("InputChan").IsEmpty());

    act_dev_params_exch_clb clb(&calibration_panel, "Введите параметры калибровки", &error_step,
                                "", 1, nullptr, 4000.0, 10.0, 6, 50, 0.0, 1, 2);
    RecordingDeviceFilter calibrator(MeasurementKeys);
    clb.FillFilterParams("CalibVerifAutFilter", calibrator.params);
    const std::map<std::string, platform::Variant> calibration = {
        {"MaxFreq", 4000.0}, {"MinFreq", 10.0}, {"AverageValue", 6}, {"PointsNumber", 50},
        {"PowerLevel", 0.0}, {"ChanMeasMode", 2}, {"InputChan", 1}, {"use_power_calib", false}};
    for (const auto& [key, value] : calibration)
        EXPECT_EQ(calibrator.Value(key), value) << key;
    EXPECT_TRUE(calibrator.Value("LeftInputChan").IsEmpty());
}

// A calibration stage followed by a calibrated measurement stage: the measurement shows its
// own averaging but sends the calibration's range, points, level, input and mode.
struct TwoStages : ::testing::Test {
    fake_form form;
    text_panel text{form, 3};
    one_inp_panel input{form};
    clb_panel calibration_panel{form};
    acts_base error_step{&text};
    test_support::ScriptedMessageService boxes;
    platform::QueueGuiInvoker invoker;
    RecordingDeviceFilter* calibrator = new RecordingDeviceFilter(MeasurementKeys);
    RecordingDeviceFilter* device = new RecordingDeviceFilter(MeasurementKeys);
    // Both parameter steps take the address of a worker declared further down. The workers must
    // stay below them, so that they are destroyed first, before the parameter steps their threads
    // refer to.
    act_dev_params_exch_clb clb{&calibration_panel, "Введите параметры калибровки", &error_step,
                                "", 1, &calibration, 4000.0, 10.0, 6, 50, 0.0, 1, 2};
    act_dev_params_exch_meas_swr_gfc swr{&input, "Введите параметры измерения", &error_step, "", 1,
                                         &measurement, &clb};
    counting_worker calibration{&text, "Происходит калибровка", &error_step, "", 1};
    counting_worker measurement{&text, "Производится измерение", &error_step, "", 1};

    // Each stage gets a thread and a chain of its own, while both share the invoker, so one
    // `Serve` handles the replies of either.
    TwoStages()
    {
        make_stage(clb, calibration, {calibrator}, invoker);
        make_stage(swr, measurement, {device}, invoker);
        calibration.set_next(&swr);
    }
    bool Serve(const std::function<bool()>& done) { return invoker.ServeFor(done, 10s); }
};

TEST_F(TwoStages, SwrGfcTakesTheCalibrationsSettings)
{
    clb.activate();
    EXPECT_EQ(calibration_panel.edits[0].value, "4000.000");
    EXPECT_EQ(calibration_panel.edits[2].value, "50");
    calibration_panel.edits[0].value = "3000";
    calibration_panel.edits[2].value = "101";
    calibration_panel.selected = 1;
    calibration_panel.on_next_click();
    ASSERT_TRUE(Serve([&] { return calibration.is_current(); }));
    // The panel counts its choices from 0 and the instrument its inputs from 1, so selection 1 is
    // sent as input 2.
    EXPECT_EQ(calibrator->Value("InputChan"), platform::Variant(2));
    text.on_next_click();
    ASSERT_TRUE(Serve([&] { return swr.is_current(); }));
    // The 3 is the measurement's own starting value; the calibration's averaging of 6 is not taken
    // over.
    EXPECT_EQ(input.edit.value, "3");
    EXPECT_EQ(input.label.caption, "Количество усреднений");
    // the instrument takes a whole exponent: a fraction is refused, not cut
    input.edit.value = "4.7";
    input.on_next_click();
    EXPECT_TRUE(swr.is_current());
    ASSERT_EQ(boxes.Texts(), std::vector<std::string>{
                                 "Значение поля ввода \"Количество усреднений\" должно быть целым числом от 1 до 14."});
    // Clearing the record here lets the last check of the test prove that the corrected value was
    // accepted without another box.
    boxes.shown.clear();
    input.edit.value = "4";
    input.on_next_click();
    ASSERT_TRUE(Serve([&] { return measurement.is_current(); }));
    EXPECT_EQ(device->Value("MaxFreq"), platform::Variant(3000.0));
    // The lowest frequency was not edited on the calibration page, so its starting value of 10
    // comes through beside the edited 3000 and 101.
    EXPECT_EQ(device->Value("MinFreq"), platform::Variant(10.0));
    EXPECT_EQ(device->Value("PointsNumber"), platform::Variant(101));
    EXPECT_EQ(device->Value("PowerLevel"), platform::Variant(0.0));
    EXPECT_EQ(device->Value("AverageValue"), platform::Variant(4));
    EXPECT_EQ(device->Value("LeftInputChan"), platform::Variant(2));
    EXPECT_EQ(device->Value("LeftChanMeasMode"), platform::Variant(2));
    EXPECT_TRUE(boxes.shown.empty());
}

// The averaging is refused in the same words on the calibration page and on the measurement
// page, whatever the operator types wrong: a fraction with a comma, an exponent, a value beyond
// the instrument's exponents, a letter.
TEST_F(TwoStages, BothPagesRefuseTheAveragingInTheSameWords)
{
    // The 15 and the 0 are the whole numbers just outside the range of 1 to 14, so they test both
    // of its ends.
    const char* const typed[] = {"14,5", "1e10", "15", "0", "x"};
    const auto refusal = [](const std::string& name) {
        return "Значение поля ввода \"" + name + "\" должно быть целым числом от 1 до 14.";
    };
    clb.activate();
    // Inside this loop `text` is the typed string and hides the fixture's panel of the same name.
    // The `text.on_next_click()` after the loop means the panel again.
    for (const char* text : typed) {
        boxes.shown.clear();
        calibration_panel.edits[4].value = text;
        calibration_panel.on_next_click();
        // A bad value is refused within the click itself, before anything goes to the thread, so
        // there is nothing to serve.
        EXPECT_TRUE(clb.is_current()) << text;
        EXPECT_EQ(boxes.Texts(), std::vector<std::string>{refusal("Усреднение")}) << text;
    }
    // Five refusals in a row must leave the page usable: a valid value now starts the calibration
    // as usual.
    calibration_panel.edits[4].value = "6";
    calibration_panel.on_next_click();
    ASSERT_TRUE(Serve([&] { return calibration.is_current(); }));
    text.on_next_click();
    ASSERT_TRUE(Serve([&] { return swr.is_current(); }));
    for (const char* text : typed) {
        boxes.shown.clear();
        input.edit.value = text;
        input.on_next_click();
        EXPECT_TRUE(swr.is_current()) << text;
        EXPECT_EQ(boxes.Texts(), std::vector<std::string>{refusal("Количество усреднений")}) << text;
    }
}

} // namespace

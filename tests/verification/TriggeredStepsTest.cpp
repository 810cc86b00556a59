// Triggered measurement steps on the real worker thread over stand-in filters (a sink that
// reports the start of sweeps inside a synchronised call, as the chart sink does), the
// operator's value step and the report step, with the test as the GUI thread.
#include "VerificationTestSupport.h"
#include "platform/QueueGuiInvoker.h"
#include "platform/cp1251.h"
#include "support/ScriptedMessageService.h"
#include "support/Environment.h"
#include "support/Files.h"
#include "engine/CalibDataManager.h"
#include "engine/DeviceFilterWithCalib.h"
#include "verification/act_dev_meas_base.h"
#include "verification/act_rep.h"
#include "verification/act_val_reader_base.h"
#include "verification/rep_gen_head.h"

#include <gtest/gtest.h>

#include <cstdlib>

using test_support::TempFolder;

namespace {

using namespace verif_test;
using namespace std::chrono_literals;

// Reports `per_pass` sweep starts on the GUI thread in each pass and notes the form's Next
// meanwhile.
class SweepSink : public Filter, public EventProcessor {
public:
    // The invoker and the form are held by reference and used while the thread runs, so both must
    // outlive it.
    SweepSink(platform::IGuiInvoker& invoker, fake_form& form)
        : Filter("ChartVerfiAutFilter"), invoker(invoker), form(form)
    {
    }
    int Receive(FilterData&) override
    {
        std::this_thread::sleep_for(1ms);
        // The worker waits here until the GUI thread has run the call, so a test that stops
        // serving the invoker also holds up the pass. The counters below are changed only inside
        // this call, on the thread that the tests read them from, and so need no lock.
        invoker.invokeBlocking([this] {
            for (int i = 0; i < per_pass; ++i) {
                ++raised;
                // Sampled before each event and never reset, so a Next that was on at any report
                // stays recorded. With three reports in a pass, the third sample is taken after
                // the second report has reached the target.
                next_while_counting = next_while_counting || form.next;
                EventProcessor::ProcessEvent(NewNotification(this, "SweepCycleFinished", nullptr));
            }
        });
        return FILTER_GO_ON;
    }
    platform::IGuiInvoker& invoker;
    fake_form& form;
    int per_pass = 1;
    int raised = 0;
    bool next_while_counting = false;
};

// Declaration order matters. The measuring step owns the thread and is declared after the form,
// the panels and the invoker, so it is destroyed first, while everything the running filters use
// still exists.
struct Measurement : ::testing::Test {
    fake_form form;
    text_panel text{form, 3};
    one_inp_panel input{form};
    chart_panel chart{form};
    acts_base error_step{&text};
    acts_base after{&text, "после"};
    RecordingDeviceFilter* device = new RecordingDeviceFilter(MeasurementKeys);
    platform::QueueGuiInvoker invoker;
    SweepSink* sink = new SweepSink(invoker, form);
    test_support::ScriptedMessageService boxes;
    // The measuring step is declared after this one, so its address is passed before the object is
    // constructed. The constructor may store that pointer but must not use it.
    act_dev_params_exch_meas_freq params{&input, &error_step, "", 1, &measure, 1000.0, 10, 4000};
    // The trace set below runs from 100 to 300, so the first two frequencies lie inside it and
    // 9000 lies outside. The 2 is the number of sweeps to count.
    act_dev_meas_freq_points measure{&chart, "Измерение", &error_step, "", 1, 2,
                                     sink, true, {100.0, 250.0, 9000.0}};
    // Must come after both steps and both filters, since it hands the new thread to the steps and
    // links them. The thread is created suspended, so no filter runs until a test starts the
    // stage.
    nsETThread::EventingTackingThread* thread = make_stage(params, measure, {device, sink}, invoker);

    Measurement()
    {
        measure.set_next(&after);
        chart.points = {{0.5, 100.0}, {0.7, 300.0}};
    }
    // Runs the queued GUI calls on the test's own thread until the condition holds, for at most 10
    // seconds. Waiting in any other way would leave the worker blocked in its synchronised call.
    bool Serve(const std::function<bool()>& done) { return invoker.ServeFor(done, 10s); }
    // A failed ASSERT_TRUE returns only from this helper: the test records the failure but carries
    // on with its next line.
    void StartStage() { ASSERT_TRUE(start_stage(params, input, measure, invoker)); }
};

TEST_F(Measurement, TargetStopsTheThreadAndNextFollowsHaveStopped)
{
    sink->per_pass = 3; // the third report of the pass comes after the target
    StartStage();
    ASSERT_TRUE(Serve([&] { return form.next; }));
    EXPECT_FALSE(sink->next_while_counting);
    EXPECT_TRUE(thread->Suspended());
    EXPECT_EQ(chart.reads, 2) << "one reading of the trace and one rescale";
    EXPECT_EQ(measure.value(0), 0.1);
    EXPECT_EQ(measure.value(1), 0.25);
    EXPECT_EQ(measure.value(2), std::nullopt) << "outside the measured trace";
    // The lowest trace value is 0.5 and the highest 0.7. The axis starts 0.02 below the lowest,
    // which is a tenth of that 0.2 spread.
    EXPECT_DOUBLE_EQ(chart.min, 0.48);
    chart.on_next_click();
    EXPECT_TRUE(after.is_current());
}

// The instrument's frequency grid ends a few hertz short of the range it was given.
TEST_F(Measurement, FrequencyAtTheEndOfTheSweptRangeIsMeasured)
{
    // The requested 250 lies 0.000007 past the last point and must still count as inside the
    // trace. A strict comparison with the end would leave it without a value, while 9000 has to
    // stay outside.
    chart.points = {{0.5, 100.0}, {0.7, 249.999993}};
    StartStage();
    ASSERT_TRUE(Serve([&] { return form.next; }));
    EXPECT_EQ(measure.value(1), 0.25);
    EXPECT_EQ(measure.value(2), std::nullopt);
}

TEST_F(Measurement, BackWhileCountingTakesNoResult)
{
    StartStage();
    // StartStage returns as soon as the measuring step is current, and no sweep report can be
    // served between that and this click, because both run on the test's thread. The count is
    // therefore still short of its target.
    chart.on_back_click();
    // Back is not immediate while the thread is running: the parameter step becomes current only
    // after further GUI calls are served.
    ASSERT_TRUE(Serve([&] { return params.is_current(); }));
    EXPECT_EQ(chart.reads, 0);
    // With no result taken there are no entries at all, so reading one throws. An entry without a
    // value, as for a frequency outside the trace, returns nullopt instead.
    EXPECT_THROW(measure.value(0), std::out_of_range);
}

TEST_F(Measurement, RepeatedMeasurementReplacesTheValues)
{
    StartStage();
    ASSERT_TRUE(Serve([&] { return form.next; }));
    // The thread is already suspended after the finished count, so Back takes effect at once and
    // needs no serving.
    chart.on_back_click();
    ASSERT_TRUE(params.is_current());
    // Shifts every marker reading by 1, so the second run gives 1.1 where the first gave 0.1 and a
    // stale value would be noticed.
    chart.offset = 1.0;
    input.on_next_click();
    // All panels share one form, so Next alone could still be the parameter step's button. The
    // current step has to be checked too.
    ASSERT_TRUE(Serve([&] { return measure.is_current() && form.next; }));
    EXPECT_EQ(measure.value(0), 1.1);
    // Three frequencies give indexes 0 to 2. Had the second run appended its values to the first,
    // index 3 would exist.
    EXPECT_THROW(measure.value(3), std::out_of_range);
}

TEST(MeasurementSteps, MoreThanTenFrequenciesAreRefused)
{
    fake_form form;
    text_panel text{form, 3};
    chart_panel chart{form};
    acts_base error_step{&text};
    EXPECT_THROW(act_dev_meas_freq_points(&chart, "", &error_step, "", 1, 3, nullptr, false,
                                          std::vector<double>(11, 1000.0)),
                 std::invalid_argument);
}

TEST(PowerLevelStep, TypedLevelReachesEveryFrequencyStepOfTheLevel)
{
    fake_form form;
    text_panel text{form, 3};
    one_inp_panel input{form};
    acts_base error_step{&text};
    acts_base before{&text, "до"};
    acts_base after{&text, "после"};
    test_support::ScriptedMessageService boxes;
    // These two steps are never activated or linked into the chain; only their data is read, so a
    // null worker is enough.
    act_dev_params_exch_meas_freq_pow f1{&input, &error_step, "", 1, nullptr, 100.0, 10, 4000};
    act_dev_params_exch_meas_freq_pow f2{&input, &error_step, "", 1, nullptr, 200.0, 10, 4000};
    act_val_reader_one_val_power level{&input, "Установите уровень", -10.0, "Уровень мощности",
                                       "Уровень, дБм"};
    // Registering a step makes the typed level reach it when Next is accepted. It does not affect
    // the order of the chain, which set_next alone defines.
    level.add_step(&f1);
    level.add_step(&f2);
    before.set_next(&level);
    level.set_next(&after);

    level.activate();
    // The start value is written into the edit on activation, with three decimals.
    EXPECT_EQ(input.edit.value, "-10.000");
    EXPECT_EQ(input.label.caption, "Уровень, дБм");
    input.edit.value = "x";
    input.on_next_click();
    EXPECT_TRUE(level.is_current()) << "an invalid input keeps the step";
    EXPECT_EQ(boxes.shown.size(), 1u);
    // beyond the generator's range: refused, naming the field
    input.edit.value = "-20";
    input.on_next_click();
    EXPECT_TRUE(level.is_current());
    EXPECT_EQ(boxes.Texts().back(),
              "Значение поля ввода \"Уровень мощности\" должно быть не меньше -10.000.");
    // The panel was built with a point as separator, yet the comma is accepted as well and the
    // text is read as -7.5.
    input.edit.value = "-7,5";
    input.on_next_click();
    EXPECT_TRUE(after.is_current());
    EXPECT_EQ(level.get_value(), -7.5);
    EXPECT_EQ(f1.data().power_level, -7.5);
    EXPECT_EQ(f2.data().power_level, -7.5);
}

// The report page's texts.
class rep_panel : public fake_panel<gui_rep_panel> {
public:
    explicit rep_panel(fake_form& form) : fake_panel<gui_rep_panel>(form, 5) {}
    std::string temperature() const override { return "21"; }
    std::string humidity() const override { return "70"; }
    std::string pressure() const override { return "775"; }
    std::string number() const override { return "123456"; }
    std::string file_name() const override { return name; }
    std::string name = "report.html";
};

// A composite of the header and the conclusion.
rep_gen_compos* HeadOnly(rep_gen_head* head)
{
    auto* compos = new rep_gen_compos(new ns_report::report_class_fact);
    // One object stands at both places, so freeing it once per entry would delete it twice.
    compos->add(head);
    compos->add(head);
    return compos;
}

// The members are built before the constructor body runs, so the folder exists and the environment
// variable points to it by the time the device file is written and the step activated. The folder
// is declared before the variable and the generator, which both take its path.
struct ReportStep : ::testing::Test {
    ReportStep()
    {
        test_support::WriteFile(data / "devices.dat", "|a|\n");
        before.set_next(&step);
        step.set_next(&done);
        step.activate();
    }

    TempFolder data;
    test_support::ScopedVariable dataFolder{"K5T_DATA_DIR", data.path().string()};
    fake_form form;
    text_panel text{form, 3};
    rep_panel page{form};
    acts_base before{&text, "до"};
    acts_base done{&text, "Поверка завершена"};
    test_support::ScriptedMessageService boxes;
    // The date comes from a function passed in, so the test can fix it and compare the report's
    // text exactly.
    rep_gen_head* head =
        new rep_gen_head("К5Т-18", data / "devices.dat", [] { return std::string("01.02.2026"); });
    act_rep step{&page, "Отчет", HeadOnly(head), head};
};

TEST_F(ReportStep, DefaultNameWritesTheReportInTheDataFolder)
{
    page.on_next_click();
    EXPECT_TRUE(done.is_current());
    // The report is stored in code page 1251 while the literals here are UTF-8, so it is converted
    // before searching. Without that no Cyrillic text would match.
    const std::string html = platform::Cp1251ToUtf8(test_support::ReadFile(data / "report.html"));
    EXPECT_NE(html.find("К5Т-18 №123456<BR>\nДата поверки: 01.02.2026<BR>"), std::string::npos);
    EXPECT_NE(html.find("температура 21 градусов Цельсия<BR>\nвлажность 70 %<BR>\n"
                        "давление 775 мм рт. ст.<BR>"),
              std::string::npos);
    EXPECT_TRUE(boxes.shown.empty());
}

TEST_F(ReportStep, NamesWithFoldersAreRefusedAndTheStepStays)
{
    // An empty name, both kinds of slash and a bare parent folder are refused. Each refusal shows
    // one box, which gives the five counted below.
    for (const char* name : {"", "a/b.html", "../x.html", "..", "a\\b.html"}) {
        page.name = name;
        page.on_next_click();
        EXPECT_TRUE(step.is_current()) << name;
    }
    EXPECT_EQ(boxes.shown.size(), 5u);
    // The one entry is the device file written by the fixture, so no refused name has left a
    // report in the data folder.
    EXPECT_EQ(std::distance(std::filesystem::directory_iterator(data.path()), {}), 1);
}

TEST_F(ReportStep, FailedReportIsShownAndTheStepStays)
{
    // The step was built and activated while the file still existed. The error therefore comes
    // from opening it during the click, and the step has to survive that.
    std::filesystem::remove(data / "devices.dat");
    page.on_next_click();
    EXPECT_TRUE(step.is_current());
    ASSERT_EQ(boxes.Texts().size(), 1u);
    EXPECT_NE(boxes.Texts()[0].find("Не удалось открыть файл с данными о приборах"),
              std::string::npos);
    // The failure must not leave an empty or partial report behind, which the next attempt would
    // take for an earlier one.
    EXPECT_FALSE(std::filesystem::exists(data / "report.html"));
}

// A report of an earlier run under the typed name: Next asks before replacing it; No keeps it
// and the step stays, Yes replaces it and the procedure goes on.
TEST_F(ReportStep, EarlierReportIsReplacedOnlyWhenTheOperatorSaysYes)
{
    test_support::WriteFile(data / "report.html", "an earlier report");
    // Used one per click, so the same step and the same name go through both outcomes. Both clicks
    // must ask, since after No the file is still there.
    boxes.answers = {components::Answer::No, components::Answer::Yes};
    page.on_next_click();
    EXPECT_TRUE(step.is_current());
    EXPECT_EQ(test_support::ReadFile(data / "report.html"), "an earlier report");
    page.on_next_click();
    EXPECT_TRUE(done.is_current());
    EXPECT_NE(test_support::ReadFile(data / "report.html"), "an earlier report");
    ASSERT_EQ(boxes.shown.size(), 2u);
    for (const components::MessageRequest& box : boxes.shown) {
        EXPECT_EQ(box.text, "Файл отчета \"report.html\" уже существует. Заменить его?");
        EXPECT_EQ(box.buttons, components::Buttons::YesNo);
    }
}

} // namespace

namespace {

// A calibrator that reports its calibration finished once.
class FinishingCalibrator : public DeviceFilterWithCalib {
public:
    FinishingCalibrator() : DeviceFilterWithCalib("K5TDeviceFilter")
    {
        // The mode and input set here are the values the test later expects from the manager,
        // which shows that this very result was handed over.
        result.mode = 3;
        result.input = 2;
        result.Create(5);
    }
    void AttachHardware() override {}
    int ResetHardware() override { return 0; }
    int SwitchRfOff() override { return 0; }
    // The list holds a pointer to a member, which is valid only as long as this filter exists.
    std::vector<CalibData*> GetCalibData() override { return {&result}; }
    int GetData(FilterData&) override
    {
        std::this_thread::sleep_for(1ms);
        // exchange() returns the old value and stores true, so the first pass raises the event and
        // later passes skip it. Only GetData() uses the flag, so a plain bool is enough.
        if (!std::exchange(finished, true))
            EventProcessor::ProcessEvent(NewNotification(this, "CalibrationFinished", nullptr));
        return FILTER_GO_ON;
    }
    CalibData result;
    bool finished = false;
};

// Agrees to every request and leaves the parameters as they are, for a thread that needs a control
// but no settings.
struct no_params : IDeviceParamsControl {
    bool FillFilterParams(const std::string&, ParamsList&) override { return true; }
    bool ShowFilterParams(const std::string&, ParamsList&) override { return true; }
};

TEST(CalibrationStep, FinishedCalibrationGoesToTheManagerAndEnablesNext)
{
    fake_form form;
    text_panel text{form, 3};
    acts_base error_step{&text};
    acts_base after{&text, "после"};
    test_support::ScriptedMessageService boxes;
    platform::QueueGuiInvoker invoker;
    no_params control;
    CalibDataManager manager;
    // Declared after the invoker, the control and the manager, so that the step is destroyed
    // before the objects it and its thread use.
    act_dev_clbtr step{&text, "Калибровка", &error_step, "", 1, &manager};
    step.set_next(&after);
    // The thread has to be set before activate(), which starts it. It is created suspended, so the
    // single event cannot be raised before the step is ready for it.
    step.set_thread(new nsETThread::EventingTackingThread(true, &control, {new FinishingCalibrator},
                                                          invoker));
    step.activate();
    // Holds whatever the worker has done by now, because no GUI call is served until the next
    // line.
    EXPECT_FALSE(form.next);
    ASSERT_TRUE(invoker.ServeFor([&] { return form.next; }, 10s));
    // By the time Next is enabled the thread has already stopped, so the operator cannot move on
    // while the device is still being read.
    EXPECT_TRUE(step.get_thread()->Suspended());
    const CalibSideState left = manager.GetSideState(false);
    EXPECT_TRUE(left.hasValues);
    EXPECT_EQ(left.mode, 3);
    EXPECT_EQ(left.input, 2);
}

} // namespace

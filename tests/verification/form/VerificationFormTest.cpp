// The verification form as its builder leaves it, over an instrument of the emulator: the
// chain of each model, its stages and their owners, the measurement targets and markers, the
// report page's defaults; a reference-load table that cannot be used stops the build with
// nothing left; deleting the form while a stage runs leaves no thread.
#include "VerificationFormSupport.h"
#include "engine/EventingTackingThread.h"
#include "support/ScriptedMessageService.h"
#include "verification/act_dev_meas_base.h"
#include "verification/act_dev_params_exch_base.h"
#include "verification/freq_dep_load.h"

#include <QComboBox>
#include <QLineEdit>

#include <gtest/gtest.h>

#include <algorithm>
#include <set>

// Builds the form directly, without the main window, and inspects it at two levels: the step
// objects and threads behind it, and the widgets the operator sees. Structural tests follow the
// next links from the current step and compare that chain with the full step list, which also
// holds steps outside it. Walking tests drive a shown form through Operator and stop at a chosen
// page by returning false from its callback. Each form uses the fixture's instrument and invoker,
// so it has to be destroyed before them.
K5T_QT_LEAK_SUPPRESSIONS

namespace {

using namespace verif_form_test;

// Member order matters: the application comes before any widget, and the emulator must be
// listening before the instrument connects to its port. A form held by a test body is destroyed
// before these members, so its stages never outlive the hardware they use.
struct Form : ::testing::Test {
    QApplication& application = test_support::Application();
    VerificationFolders folders;
    app_test::Emulator emulator;
    Instrument instrument{emulator.Port()};
    components::QtGuiInvoker invoker;
    test_support::ScriptedMessageService boxes;

    // One detector characteristic serves for all three detector arguments. The form gets no
    // parent, so the returned pointer is its only owner.
    std::unique_ptr<Tfrm_verif_aut> Make(std::uint8_t model)
    {
        return std::make_unique<Tfrm_verif_aut>(nullptr, model, &instrument.hardware, &Detector(),
                                                &Detector(), &Detector(), invoker);
    }
};

// Follows the next links until null. The cap of 1000 keeps a chain that loops back on itself from
// hanging the test; the size comparison then fails instead.
std::vector<acts_base*> Chain(acts_base* first)
{
    std::vector<acts_base*> chain;
    for (acts_base* step = first; step && chain.size() < 1000; step = step->get_next())
        chain.push_back(step);
    return chain;
}

// Searches the form's full list, so steps outside the chain are included and the order is that of
// the list. The cast also accepts classes derived from T.
template <class T>
std::vector<T*> StepsOf(const Tfrm_verif_aut& form)
{
    std::vector<T*> found;
    for (acts_base* step : form.steps())
        if (auto* s = dynamic_cast<T*>(step))
            found.push_back(s);
    return found;
}

TEST_F(Form, ChainOfEachModelRunsFromThePictureToTheEnd)
{
    struct Case {
        std::uint8_t model;
        std::size_t steps;
        std::size_t load_measurements;
    };
    // Models 2 and 7 are expected to have chains of the same length, 12 steps longer than that of
    // model 1.
    for (const Case c : {Case{1, 88, 15}, Case{2, 100, 15}, Case{7, 100, 15}}) {
        auto form = Make(c.model);
        const std::vector<acts_base*> all = form->steps();
        acts_base* first = CurrentStep(*form);
        ASSERT_NE(first, nullptr);
        EXPECT_EQ(form->get_page_index(), 0);
        EXPECT_EQ(first->get_prev(), nullptr);
        const std::vector<acts_base*> chain = Chain(first);
        EXPECT_EQ(chain.size(), c.steps) << int(c.model);
        EXPECT_EQ(chain.back()->get_name(), "Поверка завершена");
        EXPECT_FALSE(chain.back()->is_next_enabled());
        EXPECT_FALSE(chain.back()->is_exit_enabled());
        // the error page and the end of an aborted procedure stand outside
        EXPECT_EQ(all.size(), c.steps + 2);
        for (acts_base* step : all)
            if (std::find(chain.begin(), chain.end(), step) == chain.end()) {
                EXPECT_TRUE(step->get_name().empty());
            }
        std::size_t measurements = 0;
        // Three targets mark a load measurement; the instrument's own power check has two and is
        // not counted.
        for (auto* m : StepsOf<act_dev_meas_base>(*form))
            measurements += m->get_target_count() == 3 ? 1 : 0;
        EXPECT_EQ(measurements, c.load_measurements);
    }
}

// Each thread belongs to exactly one step of its stage, the one the stage table names.
TEST_F(Form, EachStageThreadHasOneOwner)
{
    for (std::uint8_t model : {1, 2}) {
        auto form = Make(model);
        std::map<nsETThread::EventingTackingThread*, std::vector<act_dev_worker*>> owners;
        std::set<nsETThread::EventingTackingThread*> threads;
        for (auto* step : StepsOf<act_dev_base>(*form)) {
            ASSERT_NE(step->get_thread(), nullptr);
            threads.insert(step->get_thread());
            // Several steps can share one thread, so the set collects threads from all device
            // steps while the map records only the steps that claim ownership.
            if (auto* worker = dynamic_cast<act_dev_worker*>(step); worker && worker->get_owns_thread())
                owners[step->get_thread()].push_back(worker);
        }
        const std::size_t frequencies = 6;
        const std::size_t power_points = model == 1 ? 9 : 15;
        // Model 1 gives 6 + 9 + 9 = 24 threads and model 2 gives 6 + 15 + 9 = 30.
        EXPECT_EQ(threads.size(), frequencies + power_points + 3 + 3 + 3) << int(model);
        for (auto* thread : threads) {
            // A thread nobody claimed gets an empty list from the map lookup here, so a missing
            // owner fails just as two owners do.
            ASSERT_EQ(owners[thread].size(), 1u);
            EXPECT_TRUE(thread->Suspended());
        }
        // the pass's last measurement owns the pass's thread; the instrument's own power check
        // stops after two sweeps, the loads after three
        const auto chain = Chain(CurrentStep(*form));
        std::size_t pass_steps = 0;
        for (acts_base* step : chain) {
            auto* measure = dynamic_cast<act_dev_meas_base*>(step);
            if (!measure)
                continue;
            const bool load = measure->get_target_count() == 3;
            EXPECT_EQ(measure->get_target_count(), load ? 3 : 2);
            if (!load) {
                EXPECT_TRUE(measure->get_owns_thread());
                continue;
            }
            ++pass_steps;
            const auto& pass_owner = owners[measure->get_thread()];
            // Measurements of one pass stand two links apart, with one other step between them. If
            // the step two links on is no measurement, or runs on another thread, this one is the
            // last of its pass and must own the thread.
            auto* next_measure = step->get_next() && step->get_next()->get_next()
                                     ? dynamic_cast<act_dev_meas_base*>(step->get_next()->get_next())
                                     : nullptr;
            const bool last_of_pass = !next_measure || next_measure->get_thread() != measure->get_thread();
            if (!load || !last_of_pass)
                continue;
            EXPECT_EQ(pass_owner.front(), measure);
        }
        EXPECT_EQ(pass_steps, 15u);
    }
}

TEST_F(Form, EighteenMeasuresEachLoadAtItsOwnFrequencies)
{
    auto form = Make(2);
    std::vector<std::vector<double>> expected;
    for (const char* file : {"KSW1-18.dat", "KSW2-18.dat", "KO-18.dat", "KP1-18.dat", "KP2-18.dat"}) {
        // Each table's frequencies are expected three times in a row, so entries 0 to 2 come from
        // the first file, 3 to 5 from the second, 15 lists in all.
        const freq_dep_load load(folders.Tables() / file, "");
        for (int q = 0; q < 3; ++q)
            expected.push_back(load.frequencies());
    }
    std::vector<std::vector<double>> measured;
    // The chain is walked rather than the form's step list because the comparison depends on the
    // order in which the operator meets the measurements.
    for (acts_base* step : Chain(CurrentStep(*form)))
        if (auto* m = dynamic_cast<act_dev_meas_freq_points*>(step); m && m->get_target_count() == 3)
            measured.push_back(m->get_frequencies());
    EXPECT_EQ(measured, expected);
}

TEST_F(Form, ReportPageDefaultsAndTheFirstChannel)
{
    auto form = Make(1);
    const std::pair<const char*, const char*> defaults[] = {{"edt_verif_temp", "21"},
                                                            {"edt_verif_hum", "70"},
                                                            {"edt_verif_pres", "775"},
                                                            {"edt_verif_num", "123456"},
                                                            {"edt_rep_file_name", "report.html"}};
    for (const auto& [name, text] : defaults)
        EXPECT_EQ(Find<QLineEdit>(*form, name).text().toStdString(), text) << name;
    EXPECT_EQ(Find<QComboBox>(*form, "cmb_clb_chan").currentText(), "A");
    auto& pages = Find<QStackedWidget>(*form, "pc_wrk_pnls");
    ASSERT_EQ(pages.count(), 12);
    EXPECT_EQ(pages.widget(5)->objectName(), "tsh_rep");
    EXPECT_EQ(pages.widget(11)->objectName(), "tsh_gfc_meas");
    EXPECT_FALSE(Find<QPushButton>(*form, "but_prev").isEnabled());
    // The form is never shown here, so plain visibility would be false; this asks whether the
    // button would appear once the form does.
    EXPECT_TRUE(Find<QPushButton>(*form, "but_exit").isVisibleTo(form.get()));
}

TEST_F(Form, ClosingMinimisesAndKeepsTheProcedure)
{
    auto form = Make(1);
    form->show();
    acts_base* first = CurrentStep(*form);
    form->close();
    EXPECT_TRUE(form->isMinimized());
    EXPECT_EQ(CurrentStep(*form), first);
}

// A table that cannot be read or holds too many frequencies for the markers: the box names the
// file, the build throws the load's text, and nothing of the procedure stays.
TEST_F(Form, BadLoadTableStopsTheBuildWithNothingLeft)
{
    const std::string elevenFrequencies =
        "1000 2000 3000 4000 5000 6000 7000 8000 9000 10000 11000\n1 1 1 1 1 1 1 1 1 1 1\n";
    struct Case {
        std::uint8_t model;
        const char* file;
        std::string contents; // empty: the file is missing
    };
    for (const Case& c : {Case{1, "KO-04.dat", ""}, Case{2, "KP2-18.dat", elevenFrequencies}}) {
        const fs::path path = folders.Tables() / c.file;
        // The sample table is kept and written back at the end of each round, so the second case
        // meets only its own damaged file.
        const std::string kept = app_test::ReadFile(path);
        if (c.contents.empty())
            fs::remove(path);
        else
            app_test::WriteFile(path, c.contents);
        boxes.shown.clear();
        // Counted with the emulator and instrument already running, so any difference after the
        // failed build comes from the form.
        const int threads = ThreadCount();
        const std::string text = "Не удалось загрузить данные о нагрузке из файла " + path.string();
        try {
            Make(c.model);
            ADD_FAILURE() << c.file;
        } catch (const std::runtime_error& error) {
            EXPECT_EQ(error.what(), text);
        }
        EXPECT_EQ(boxes.Texts(), std::vector<std::string>{text});
        EXPECT_EQ(ThreadCount(), threads);
        app_test::WriteFile(path, kept);
    }
}

// The first scheme step shows the frequency-check picture again when the operator comes back
// to it after the power-check picture.
TEST_F(Form, SchemeStepShowsItsOwnPictureAgainAfterBack)
{
    auto form = Make(1);
    form->show();
    auto& image = Find<QLabel>(*form, "img_connect_sch");
    const QImage own = QPixmap(":/verification/img_connect_sch.png").toImage();
    const QImage power = QPixmap(":/verification/img_pow_meas_1.png").toImage();
    // A missing resource would load as a null image and make the picture comparisons below
    // meaningless.
    ASSERT_FALSE(own.isNull());
    EXPECT_EQ(image.pixmap().toImage(), own);
    Operator op(*form);
    int pictures = 0;
    op.before_next = [&](acts_base&, const std::string&) {
        // Other pages pass at once without counting. The first picture page makes the count 1 and
        // the walk goes on; the second makes it 2, which returns false and stops the walk before
        // Next is clicked.
        return form->get_page_index() != 0 || ++pictures < 2;
    };
    EXPECT_FALSE(op.WalkToEnd());
    ASSERT_EQ(pictures, 2);
    EXPECT_EQ(image.pixmap().toImage(), power);
    EXPECT_TRUE(test_support::SaveScreenshot(*form, "verification_form_power_scheme"));
    // Goes back until a step has no predecessor, waiting each time for the step to settle before
    // clicking. The limit of 20 ends the loop if the start is never reached.
    for (int i = 0; i < 20 && CurrentStep(*form)->get_prev(); ++i)
        ASSERT_TRUE(op.Back(op.WaitForStep())) << i << " " << Memo(*form, form->get_page_index()).toPlainText().toStdString();
    EXPECT_EQ(form->get_page_index(), 0);
    EXPECT_EQ(Memo(*form, 0).toPlainText(), "Соберите слеедующую схему");
    EXPECT_EQ(image.pixmap().toImage(), own);
}

// Deleting the form while the instrument sweeps stops and joins the stage's thread first.
TEST_F(Form, DeletingTheFormDuringAMeasurementLeavesNoThread)
{
    const int threads = ThreadCount();
    auto form = Make(1);
    form->show();
    Operator op(*form);
    // Stops on the reading page before anything is typed or Next is clicked, which leaves the
    // stage in progress.
    op.before_next = [](acts_base&, const std::string& memo) {
        return memo != "Введите частоту, которую показывает частотомер.";
    };
    EXPECT_FALSE(op.WalkToEnd());
    ASSERT_EQ(Memo(*form, 2).toPlainText(), "Введите частоту, которую показывает частотомер.");
    auto* getter = dynamic_cast<act_dev_base*>(CurrentStep(*form));
    ASSERT_NE(getter, nullptr);
    // Proves the stage's thread has been resumed; with a suspended one the deletion below would
    // not exercise stopping a running stage.
    EXPECT_FALSE(getter->get_thread()->Suspended());
    EXPECT_TRUE(test_support::SaveScreenshot(*form, "verification_form_frequency_reading"));
    form.reset();
    // Compared at once, with no waiting, so the thread must already be gone when the form's
    // destructor returns.
    EXPECT_EQ(ThreadCount(), threads);
}

} // namespace

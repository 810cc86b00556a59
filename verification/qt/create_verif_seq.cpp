// The procedure builder of the verification form: every panel, step, stage thread, filter and
// report generator of a -04 or -18 verification, made once and linked into one chain. Each
// object is owned from the moment it exists (the form's lists, a stage's owning step, the
// report composite, or a local owner until one of those takes it), so a reference-load table
// that cannot be read leaves nothing behind when the exception leaves the form's constructor.
#include "app/Device.h"
#include "components/core/MessageService.h"
#include "components/qt/ZlvChart.h"
#include "engine/CalculateData.h"
#include "engine/CalibDataManager.h"
#include "engine/EventingTackingThread.h"
#include "engine/K5T4000Calibrator.h"
#include "engine/NewK5T4000Base.h"
#include "platform/paths.h"
#include "verification/act_dev_meas_base.h"
#include "verification/act_dev_params_exch_base.h"
#include "verification/act_rep.h"
#include "verification/act_show_img.h"
#include "verification/act_val_reader_base.h"
#include "verification/freq_dep_load.h"
#include "verification/qt/Tfrm_verif_aut.h"
#include "verification/qt/qt_chart_panel.h"
#include "verification/rep_gen_freq.h"
#include "verification/rep_gen_head.h"
#include "verification/rep_gen_power.h"
#include "windows/FilterChartWithEvents.h"
#include "windows/FilterProgressBar.h"
#include "windows/QtChartPanel.h"
#include "windows/QtFormControls.h"

#include <array>
#include <stdexcept>

namespace verification_automation {

namespace {

// One model's test points and load files. load_files holds one name per load in passes, 2 + 1 + 2
// = 5, so a change to the load counts there needs a matching change here and in both tables.
struct model_table {
    std::vector<double> set_frequencies;   // frequency check, MHz
    std::vector<double> power_frequencies; // power checks, MHz
    double upper_frequency;                // sweeps and calibrations, MHz
    std::array<const char*, 5> load_files; // in the order the passes use them
};

// These six set frequencies become six pairs of steps in the frequency check, and the three power
// frequencies become three readings at each power level.
const model_table model_04{{10, 1000, 2000, 2000.001, 3000, 4000},
                           {50, 2000, 4000},
                           4000,
                           {"KSW1-04.dat", "KSW2-04.dat", "KO-04.dat", "KP1-04.dat", "KP2-04.dat"}};
const model_table model_18{{10, 3000, 5000, 5000.001, 10000, 17000},
                           {50, 3000, 5000, 10000, 17500},
                           18000,
                           {"KSW1-18.dat", "KSW2-18.dat", "KO-18.dat", "KP1-18.dat", "KP2-18.dat"}};

// In dBm. Both power checks walk this list, and its size also goes to rep_gen_power, so the steps
// and the report section agree on the number of levels.
const std::vector<double> power_levels{-5, 0, 5};
constexpr double lower_frequency = 10;

// One calibrate-and-measure pass. loads is the number of reference loads measured after a single
// calibration; with two of them the operator is also prompted to attach each one.
struct pass_table {
    int loads;
    std::uint8_t channel;
    std::uint8_t mode;
    const char* calibration_picture;
    const char* measurement_picture;
};

// SWR, reflection, transmission.
const pass_table passes[3] = {{2, 1, 3, "img_swr_clb", "img_swr_meas"},
                              {1, 1, 2, "img_swr_clb", "img_swr_meas"},
                              {2, 2, 1, "img_gfc_clb", "img_gfc_meas"}};

const char* const scheme_step = "Соберите слеедующую схему";
const char* const power_scheme_item = "Схема соединения при поверке мощности";
const char* const measuring = "Производится измерение";
const char* const load_error = "Не удалось загрузить данные о нагрузке из файла ";

// The value a parameter step last sent to the instrument, as the operator typed it.
using set_value_reader = rep_one_val_reader_step<act_dev_params_exch_meas_one_val>;

// A stage's filters with the calibration manager of its device filter, owned until the
// stage's thread and its owning step take them.
struct stage_filters {
    // Declared before filters so that it is destroyed after them: the device filter is built with
    // a raw pointer to this manager. It stays empty for a calibration stage.
    std::unique_ptr<CalibDataManager> manager;
    std::vector<std::unique_ptr<Filter>> filters;
};

} // namespace

// Builds one procedure and is then thrown away. Its raw pointers are only shortcuts to objects
// held by the form or the report composite. Making a step and placing it in the chain are separate
// acts: add_step registers it with the form, link decides when it runs. That lets a step be made
// early, because another one's constructor needs it, and still run later.
class verif_seq_builder {
public:
    // Model 1 selects the -04 table and any other number the -18 one. table is initialised from
    // model04, so model04 has to stay declared before it.
    verif_seq_builder(Tfrm_verif_aut& form, std::uint8_t model, K5THardWare* instrument,
                      CalculateData* a, CalculateData* b, CalculateData* r)
        : form(form), model04(model == 1), table(model04 ? model_04 : model_18),
          instrument(instrument), a(a), b(b), r(r),
          separator(system_decimal_separator())
    {
    }

    acts_base* build();

private:
    // The form is passed as the panel's host and also keeps the panel, so the returned pointer is
    // valid for as long as the form's list holds it.
    template <class Panel, class... Args>
    Panel* add_panel(Args&&... args)
    {
        auto panel = std::make_unique<Panel>(form, std::forward<Args>(args)...);
        Panel* raw = panel.get();
        form.owned.panels.push_back(std::move(panel));
        return raw;
    }
    // Register: the step joins the form's list at once and ends the procedure at its exit.
    template <class Step, class... Args>
    Step* add_step(Args&&... args)
    {
        auto step = std::make_unique<Step>(std::forward<Args>(args)...);
        Step* raw = step.get();
        // Steps made after build has set owned.exit get that procedure_exit. The exit step itself
        // is made earlier, because the procedure_exit is constructed from it.
        raw->set_exit(form.owned.exit.get());
        form.owned.actions.push_back(std::move(step));
        return raw;
    }
    // Appends to the running order. tail must already be set, which build does with the first
    // picture step before its first call.
    void link(acts_base* step)
    {
        tail->set_next(step);
        tail = step;
    }
    act_show_img* add_picture(const char* item_text, const char* picture);
    stage_filters device_stage(std::unique_ptr<CalibDataManager> manager, bool with_chart);
    // The stage's thread, created suspended, given to every step; steps[0] is its owner.
    void make_stage(act_dev_params_exch_base* control, stage_filters filters,
                    std::initializer_list<act_dev_base*> steps);

    void build_frequency_check();
    void build_power_meter_check(rep_gen_power* section);
    void build_instrument_power_check(rep_gen_power* section);
    void build_sections();
    void build_calibration_panels();
    void build_pass(std::size_t k);
    void build_load(std::size_t k, int l, act_dev_params_exch_clb* calibration,
                    stage_filters& measurement, IEventProcessor* sink);
    std::unique_ptr<freq_dep_load> read_load(std::size_t file);

    Tfrm_verif_aut& form;
    const bool model04;
    const model_table& table;
    K5THardWare* instrument;
    CalculateData *a, *b, *r;
    const char separator;

    // Last step linked so far; the next link call continues from it.
    acts_base* tail = nullptr;
    // Given to the device steps as their error page, so it has to be made before any of them.
    acts_base* error_step = nullptr;
    qt_text_panel* text_panel = nullptr;
    qt_one_inp_panel* one_inp_panel = nullptr;
    qt_pic_panel* pic_panel = nullptr;
    qt_chart_panel* chart_panel = nullptr;
    qt_pb_panel* pb_panel = nullptr;
    qt_clb_params_panel* clb_panel = nullptr;
    rep_gen_compos* composite = nullptr;
    // Indexed by pass number. Only the array of the selected model is filled; the other stays
    // null, and build_load picks between them by model04.
    std::array<rep_gen_04_tables*, 3> sections_04{};
    std::array<rep_gen_freq_dep_load*, 3> sections_18{};
    // Runs on across passes instead of restarting: pass 0 reads files 0 and 1, pass 1 reads file
    // 2, pass 2 reads files 3 and 4.
    std::size_t next_file = 0;
    // The pass's measurement stage while its steps are made.
    act_dev_params_exch_meas_swr_gfc* pass_params = nullptr;
    // Present owner of the pass's measurement thread, remembered so that build_load can take the
    // ownership away from it at the pass's last measurement.
    act_dev_meas_base* pass_first_step = nullptr;
};

// The builder is a temporary that ends with this statement. The returned first step lives on in
// the form's list.
acts_base* Tfrm_verif_aut::create_verif_seq(std::uint8_t model, K5THardWare* instrument,
                                            CalculateData* a, CalculateData* b, CalculateData* r)
{
    return verif_seq_builder(*this, model, instrument, a, b, r).build();
}

// The order of calls fixes both the chain and the report. Panels come before the steps that show
// them, and sections are added to the composite as head, frequency, power, the model's own
// sections, then head again. The chain runs through the frequency check, the two power checks, the
// three passes, the report and the closing page.
acts_base* verif_seq_builder::build()
{
    text_panel = add_panel<qt_text_panel>(form.mem_txt, 3);
    // the end of an aborted procedure and the error page stand outside the chain
    auto* exit_step = add_step<acts_base>(text_panel);
    form.owned.exit = std::make_unique<procedure_exit>(exit_step);
    form.aborted_end = exit_step;
    error_step = add_step<acts_base>(text_panel);
    one_inp_panel = add_panel<qt_one_inp_panel>(form.mem_one_inp, 2, form.edt_val, form.lab_val);
    pic_panel = add_panel<qt_pic_panel>(form.mem_pic, 0, form.img_connect_sch);
    acts_base* first = add_step<act_show_img>(pic_panel, scheme_step,
                                              "Схема соединения при поверке частоты", 1,
                                              "img_connect_sch");
    // Set directly because there is no earlier step to link from; everything after this goes
    // through link.
    tail = first;

    // Held locally while the chain is built, because reading a load file in build_pass can throw;
    // the composite and the sections added to it must then be freed here.
    auto compos = std::make_unique<rep_gen_compos>(new ns_report::report_class_fact());
    composite = compos.get();
    auto* head = new rep_gen_head(DeviceTypeNames(model04 ? 1 : 2),
                                  platform::DataDir() / "verif_aut" / "devices.dat");
    composite->add(head);
    build_frequency_check();
    auto* power = new rep_gen_power(table.power_frequencies, power_levels.size(), separator);
    composite->add(power);
    link(add_picture(power_scheme_item, "img_pow_meas_1"));
    build_power_meter_check(power);
    link(add_picture(power_scheme_item, "img_pow_meas_1"));
    // Markers are configured before the chart panel is made over them, and so before any measuring
    // step can place one.
    form.zlv_chart->GetMarkers()->SetEnabled(true);
    form.zlv_chart->GetMarkers()->SetLabelState(2, false); // the right trace stays empty
    chart_panel = add_panel<qt_chart_panel>(form.mem_chart, 4, form.zlv_chart,
                                            *form.zlv_chart->GetMarkers()->GetMarksManager());
    build_instrument_power_check(power);
    // Must precede build_pass: build_load hands its measurements to the sections made here.
    build_sections();
    // Made before the passes, whose calibration steps take pb_panel and clb_panel in their
    // constructors.
    build_calibration_panels();
    for (std::size_t k = 0; k < 3; ++k)
        build_pass(k);
    composite->add(head); // its second run writes the conclusion

    auto* rep_panel = add_panel<qt_rep_panel>(form.mem_rep, 5, form.rep_edits);
    // The composite leaves its local owner only now, after the last load file has been read.
    // act_rep also gets the head, separately from the composite.
    auto* report = add_step<act_rep>(rep_panel, "Генерация отчета", compos.release(), head);
    auto* end = add_step<acts_base>(text_panel, "Поверка завершена");
    // The closing page is the last link, so leaving through Exit is switched off on it; the form
    // keeps the step as last_step to recognise the end.
    end->enable_exit(false);
    form.last_step = end;
    link(report);
    link(end);
    return first;
}

act_show_img* verif_seq_builder::add_picture(const char* item_text, const char* picture)
{
    // Only makes and registers the step. The caller has to link it, which is why the calls are
    // wrapped in link.
    return add_step<act_show_img>(pic_panel, scheme_step, item_text, 1, picture);
}

// Filters of a stage that reads the instrument. The manager is a fresh one for the frequency and
// power checks, and the one given to the calibrator for the measurements of a pass.
stage_filters verif_seq_builder::device_stage(std::unique_ptr<CalibDataManager> manager,
                                              bool with_chart)
{
    stage_filters stage;
    stage.manager = std::move(manager);
    stage.filters.push_back(std::make_unique<NewK5T4000Base>("K5TDeviceFilter", instrument, a, b,
                                                             r, stage.manager.get(), nullptr));
    // The chart filter has to stay last: callers fetch it with filters.back() and cast it to
    // FilterChartWithEvents.
    if (with_chart)
        stage.filters.push_back(
            std::make_unique<windows::FilterChartWithEvents>("ChartVerfiAutFilter", *form.chart_view));
    return stage;
}

// Callers put the measuring, getter or calibrator step first in the list and the parameter step
// second, so the former owns the thread while both use it.
void verif_seq_builder::make_stage(act_dev_params_exch_base* control, stage_filters stage,
                                   std::initializer_list<act_dev_base*> steps)
{
    // The thread works on raw pointers in the order the filters were added, the device or
    // calibrator filter ahead of the one that displays.
    std::vector<Filter*> chain;
    for (const auto& filter : stage.filters)
        chain.push_back(filter.get());
    auto* thread = new nsETThread::EventingTackingThread(true, control, chain, form.invoker);
    for (act_dev_base* step : steps)
        step->set_thread(thread); // the first step owns it from here
    // Ownership is dropped only after the thread exists and the steps hold it; an exception while
    // the thread is being made still frees filters and manager. Releasing the empty manager of a
    // calibration stage does nothing.
    for (auto& filter : stage.filters)
        filter.release();
    stage.manager.release();
}

// Each set frequency becomes two steps: one sends the frequency to the instrument, the next asks
// the operator what the frequency meter shows. Six frequencies give twelve steps.
void verif_seq_builder::build_frequency_check()
{
    auto* section = new rep_gen_freq(separator);
    composite->add(section);
    for (double f : table.set_frequencies) {
        // Made ahead of params, which takes it as an argument, although it runs after it. f is
        // passed to both steps.
        auto* getter = add_step<act_dev_getter_one_val>(
            one_inp_panel, "Введите частоту, которую показывает частотомер.", error_step, "", 1,
            "Частота", "Частота, МГц", f);
        auto* params =
            add_step<act_dev_params_exch_meas_freq>(one_inp_panel, error_step, "", 1, getter, f,
                                                    lower_frequency, table.upper_frequency);
        // The report pairs the value actually sent with the value read off the meter, so an
        // operator's change to the proposed frequency is carried into the report.
        section->add_point(new set_value_reader(params),
                           new rep_one_val_reader_dev_getter_one_val(getter));
        make_stage(params, device_stage(std::make_unique<CalibDataManager>(), false),
                   {getter, params});
        // Reverse of the order of creation: the instrument is set first, then the reading is
        // entered.
        link(params);
        link(getter);
    }
}

// For each level the operator enters the power once, then goes through all power frequencies,
// setting the instrument and typing the meter's reading. On a -04 that is 3 levels with 3
// frequencies, or 3 + 2 * 9 = 21 steps; on a -18 it is 3 + 2 * 15 = 33.
void verif_seq_builder::build_power_meter_check(rep_gen_power* section)
{
    for (double level : power_levels) {
        auto* reader = add_step<act_val_reader_one_val_power>(
            one_inp_panel, "Введите мощность, которую следует установть", level, "Мощность",
            "Мощность, дБм");
        link(reader);
        // The level is added to the section ahead of its readings; the inner loop then adds one
        // entry per frequency.
        section->add_first_level(new rep_one_val_reader_step<act_val_reader_one_val>(reader));
        for (double p : table.power_frequencies) {
            auto* getter = add_step<act_dev_getter_one_val>(
                one_inp_panel, "Введите мощность, которую показывает измеритель мощности",
                error_step, "", 1, "Мощность", "Мощность, дБм", level);
            auto* params = add_step<act_dev_params_exch_meas_freq_pow>(
                one_inp_panel, error_step, "", 1, getter, p, lower_frequency, table.upper_frequency);
            section->add_to_first(new rep_one_val_reader_dev_getter_one_val(getter),
                                  new set_value_reader(params));
            // params is built with the frequency p only, not the level. Registering it with the
            // reader ties it to the level entered there, so a step left out here would have no
            // link to that entry.
            reader->add_step(params);
            make_stage(params, device_stage(std::make_unique<CalibDataManager>(), false),
                       {getter, params});
            link(params);
            link(getter);
        }
    }
}

// Here the instrument measures by itself: a single step per level covers all power frequencies,
// where the meter check needs a pair of steps for each. The level is the value the parameter step
// sends.
void verif_seq_builder::build_instrument_power_check(rep_gen_power* section)
{
    for (double level : power_levels) {
        // The stage comes first because the measuring step needs its chart filter as the event
        // sink.
        stage_filters stage = device_stage(std::make_unique<CalibDataManager>(), true);
        // Relies on device_stage having put the chart filter last; with another filter there the
        // cast gives null and SetManager below would be called through it. The pointer survives
        // the later move of stage, as only the owning pointers move.
        auto* sink = dynamic_cast<windows::FilterChartWithEvents*>(stage.filters.back().get());
        auto* measure = add_step<act_dev_meas_freq_points>(chart_panel, measuring, error_step, "",
                                                           0, 2, sink, true,
                                                           table.power_frequencies);
        // Closes the loop between the two objects: the step was built with the filter, and the
        // filter now gets the step's processor.
        sink->SetManager(measure->GetProcessor());
        // j counts positions in the same vector the measuring step was given, so reader j belongs
        // to power_frequencies[j].
        for (std::size_t j = 0; j < table.power_frequencies.size(); ++j)
            section->add_to_second(new rep_one_val_reader_power_dev_meas_freq_points(measure, j));
        auto* params = add_step<act_dev_params_exch_meas_pow>(
            one_inp_panel, error_step, "", 1, measure, level, lower_frequency,
            table.upper_frequency);
        section->add_second_level(new set_value_reader(params));
        make_stage(params, std::move(stage), {measure, params});
        link(params);
        link(measure);
    }
}

// Makes the sections that the passes fill later. A -04 has one section per pass. On a -18 the
// first two passes share the SWR section, which therefore receives three tables (two loads and
// one), while the transmission section receives two.
void verif_seq_builder::build_sections()
{
    if (model04) {
        auto* swr = new rep_gen_swr_gfc_04_base<tp_no_transform, cep_percents>(
            "\n3. Определение погрешности измерения КСВН, модуля коэффициента отражения.\n"
            "3.1 Определение погрешности измерения КСВН.",
            "Максимальное значение погрешности КСВН: ", separator);
        composite->add(swr);
        auto* reflection = new rep_gen_swr_gfc_04_base<cp_from_db, cep_simple_diff>(
            "\n3.2 Определение погрешности измерения модуля коэффициента отражения.",
            "Максимальное значение погрешности КО: ", separator);
        composite->add(reflection);
        auto* transmission = new rep_gen_swr_gfc_04_base<tp_no_transform, cep_simple_diff>(
            "\n4. Определение погрешности измерения модуля коэффициента передачи.", "Ошибка КП: ",
            separator);
        composite->add(transmission);
        sections_04 = {swr, reflection, transmission};
    } else {
        auto* swr = new rep_gen_swr_18(separator);
        composite->add(swr);
        auto* transmission = new rep_gen_gfc_18(separator);
        composite->add(transmission);
        sections_18 = {swr, swr, transmission};
    }
}

void verif_seq_builder::build_calibration_panels()
{
    pb_panel = add_panel<qt_pb_panel>(form.mem_pb, 1, form.pb_clb);
    clb_panel = add_panel<qt_clb_params_panel>(form.mem_clb_params, 6, form.clb_edits,
                                               form.clb_labels, form.cmb_clb_chan);
    // Uses the same limits as the sweeps: 10 to 4000 MHz for a -04, 10 to 18000 MHz for a -18.
    clb_panel->set_frequency_range(lower_frequency, table.upper_frequency);
}

// One calibration followed by the measurements of all the pass's loads. The calibrator step and
// the measurement's device filter are given the same CalibDataManager, which is how the
// calibration reaches the measurements; each pass has its own.
void verif_seq_builder::build_pass(std::size_t k)
{
    const pass_table& pass = passes[k];
    link(add_picture(power_scheme_item, pass.calibration_picture));
    auto manager = std::make_unique<CalibDataManager>();
    // Kept by the form because the calibrator filter is built from a reference to it and remains
    // in use after this method returns. The list holds pointers, so its growth in later passes
    // does not move the object.
    form.owned.detectors.push_back(std::make_unique<detectors_base>(a, b, r));
    const detectors_base& detectors = *form.owned.detectors.back();
    auto* calibrator = add_step<act_dev_clbtr>(pb_panel, "Происходит калибровка", error_step,
                                               "Калибровка", 1, manager.get());
    // Here the upper frequency is passed before the lower one, the opposite of the other parameter
    // steps.
    auto* params = add_step<act_dev_params_exch_clb>(
        clb_panel, "Введите параметры калибровки", error_step, "", 1, calibrator,
        table.upper_frequency, lower_frequency, 6, 50, 0.0, pass.channel, pass.mode);
    stage_filters stage;
    stage.filters.push_back(
        std::make_unique<K5T4000Calibrator>("CalibVerifAutFilter", instrument, detectors));
    stage.filters.push_back(
        std::make_unique<windows::FilterProgressBar>("CalibPBFilter", *form.progress_view));
    make_stage(params, std::move(stage), {calibrator, params});
    link(params);
    link(calibrator);
    // The manager moves into the measurement stage only after the calibrator has been given its
    // address; moving the owner does not change that address.
    stage_filters measurement = device_stage(std::move(manager), true);
    IEventProcessor* sink =
        dynamic_cast<windows::FilterChartWithEvents*>(measurement.filters.back().get());
    link(add_picture(power_scheme_item, pass.measurement_picture));
    // Cleared for each pass. The first build_load call sets both again, and the second one relies
    // on them.
    pass_params = nullptr;
    pass_first_step = nullptr;
    // measurement goes by reference: the first load moves it into the thread and leaves it empty,
    // and a second load reuses that thread. sink still points to the chart filter.
    for (int l = 0; l < pass.loads; ++l)
        build_load(k, l, params, measurement, sink);
}

// The error text is given to the table's constructor and reused for the check below, so either
// failure names the same file. The exception ends the whole build.
std::unique_ptr<freq_dep_load> verif_seq_builder::read_load(std::size_t file)
{
    const std::filesystem::path path = platform::DataDir() / "verif_aut" / table.load_files[file];
    const std::string error_text = load_error + path.string();
    auto load = std::make_unique<freq_dep_load>(path, error_text);
    // one chart marker reads each frequency of a -18 load
    if (!model04 && load->frequencies().size() > 10) {
        // Markers are numbered 0 to 9, so a table of 10 frequencies is accepted and one of 11 is
        // refused, with the message shown before the throw.
        components::ShowError(error_text);
        throw std::runtime_error(error_text);
    }
    return load;
}

// The pass's measurement thread is made with its first measurement and owned by it until the
// pass's last measurement takes it over.
void verif_seq_builder::build_load(std::size_t k, int l, act_dev_params_exch_clb* calibration,
                                   stage_filters& measurement, IEventProcessor* sink)
{
    // Links, for one load, three measurements with a 120 degree turn between them, then hands the
    // three results and the reference table to the pass's report section. A pass with two loads
    // thus has six measurement steps on one thread.
    const int loads = passes[k].loads;
    // Read before any step of this load is made, and held locally until the section takes it at
    // the end.
    std::unique_ptr<freq_dep_load> load = read_load(next_file++);
    // A pass with a single load shows no attach prompt.
    if (loads == 2 && l == 0)
        link(add_step<acts_base>(text_panel, "Присоедините нагрузку номер один"));
    // Only the list matching the model is filled. The steps in it stay owned by the form.
    std::vector<i_meas_points*> traces;
    std::vector<i_meas_freq_values*> readings;
    for (int q = 0; q < 3; ++q) {
        act_dev_meas_base* measure = nullptr;
        if (model04) {
            auto* step = add_step<act_dev_meas_min_max>(chart_panel, measuring, error_step, "", 1,
                                                        3, sink, false);
            traces.push_back(step);
            measure = step;
        } else {
            auto* step = add_step<act_dev_meas_freq_points>(chart_panel, measuring, error_step, "",
                                                            1, 3, sink, false,
                                                            load->frequencies());
            readings.push_back(step);
            measure = step;
        }
        // Only the pass's first measurement gets here: the parameter step needs a measurement for
        // its constructor, and the thread needs the parameter step. The operator therefore enters
        // the parameters once for all loads of the pass.
        if (q == 0 && l == 0) {
            pass_params = add_step<act_dev_params_exch_meas_swr_gfc>(
                one_inp_panel, "Введите параметры измерения", error_step, "", 1, measure,
                calibration);
            link(pass_params);
            make_stage(pass_params, std::move(measurement), {measure, pass_params});
            measure->set_owns_thread(true);
            pass_first_step = measure;
        }
        // Later measurements join the thread made with the first one; for the first itself this
        // sets the same thread again.
        measure->set_thread(pass_params->get_thread());
        // The thread must have one owner at a time. With two loads, the first of six steps owns it
        // until the sixth takes over. If the second load's file cannot be read in between, the
        // first step is still the owner and the thread is not lost.
        if (q == 2 && l == loads - 1) {
            pass_first_step->set_owns_thread(false);
            measure->set_owns_thread(true);
        }
        link(measure);
        // Two turns for three positions; after the third the load is finished.
        if (q < 2)
            link(add_step<acts_base>(text_panel, "Поверните нагрузку на угол 120 градусов"));
    }
    // The table's ownership passes to the section here, after its frequencies have been used for
    // the steps.
    if (model04)
        sections_04[k]->add_table(traces, load.release());
    else
        sections_18[k]->add_table(readings, load.release());
    // Linked at the end of the first load, so the second build_load call adds no attach prompt of
    // its own.
    if (loads == 2 && l == 0)
        link(add_step<acts_base>(text_panel, "Присоедините нагрузку номер два"));
}

} // namespace verification_automation

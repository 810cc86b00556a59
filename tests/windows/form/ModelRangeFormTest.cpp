// The measurement window's frequencies follow the instrument at hand, against the emulator in
// both models (switched with its own control): the range of the edits, centre and span coupled to
// start and stop wherever the program sets them, a frequency beyond the model refused at its edit,
// an instrument of another model met after a reconnect, and a profile of another model opened.
#include "ChartFormFixture.h"
#include "documents/HotProfiles.h"
#include "support/Files.h"
#include "support/LeaveEdit.h"

#include <QFocusEvent>
#include <QLabel>
#include <QMenu>

#include <atomic>
#include <memory>

using namespace windows;
using windows_form_test::ChartForm;

namespace {

struct EmulatorPlan {
    double start = 0;
    double stop = 0;
    std::uint32_t points = 0;
};

bool Contains(const std::string& text, const std::string& part) { return text.find(part) != std::string::npos; }

} // namespace

class ModelRange : public ChartForm {
protected:
    double Value(const char* name) { return Spin(name)->GetValue(); }
    EmulatorPlan Plan()
    {
        EmulatorPlan plan;
        emulator->Run([&](emu::EmulatorServer& s) {
            const emu::emulator& instrument = s.Device().Instrument();
            plan = {instrument.StartFrequencyMHz(), instrument.StopFrequencyMHz(), instrument.Points()};
        });
        return plan;
    }
    void StartSweeping()
    {
        Trigger("tbtStart");
        ASSERT_TRUE(test_support::WaitUntil([&] { return Points(0) == 501 && Points(1) == 501; }, 20000));
    }
    std::vector<std::string> Texts() const { return messages.Texts(); }
    // The boxes shown, for a failure's words: each text on its own lines, or that there was none.
    std::string Told() const
    {
        std::string told = messages.shown.empty() ? "no box shown" : "boxes shown:";
        for (const std::string& text : Texts())
            told += "\n---\n" + text;
        return told;
    }
    // On the open window's calibration page: loads `held` (when not empty) into the left side and
    // ticks it, then loads `loaded` with the real "Загрузить"; its box is `text` (none when empty),
    // a warning. A calibration loaded on an empty side is ticked then, as a user would.
    void LoadLeftCalibration(const std::string& held, const std::string& loaded, const std::string& text)
    {
        if (!held.empty()) {
            messages.fileNames.push_back(held);
            QTest::mouseClick(Find<QPushButton>("btLoadCalib"), Qt::LeftButton);
            Click("chbAccountLeftChanCalib");
            ASSERT_TRUE(Find<QCheckBox>("chbAccountLeftChanCalib")->isChecked());
        }
        messages.shown.clear();
        messages.fileNames.push_back(loaded);
        QTest::mouseClick(Find<QPushButton>("btLoadCalib"), Qt::LeftButton);
        EXPECT_EQ(Texts(), text.empty() ? std::vector<std::string>{} : std::vector<std::string>{text});
        if (!messages.shown.empty()) {
            EXPECT_EQ(messages.shown[0].icon, components::Icon::Warning);
        }
        if (held.empty())
            Click("chbAccountLeftChanCalib"); // ticked for the calibration just loaded
    }
    // Старт after a calibration was loaded: the window measures without a further box. The plan
    // the instrument holds then.
    EmulatorPlan SweepsWithoutABox()
    {
        const std::size_t told = messages.shown.size();
        Trigger("tbtStart");
        EXPECT_TRUE(test_support::WaitUntil([&] { return Points(0) > 0 || messages.shown.size() > told; }, 20000));
        EXPECT_EQ(messages.shown.size(), told) << Told();
        return Plan();
    }
    // The requests the emulator serves from `action` on until it returns.
    template <class Action>
    int ServedDuring(Action action)
    {
        auto served = std::make_shared<std::atomic<int>>(0);
        QMetaObject::Connection connection;
        emulator->Run([&](emu::EmulatorServer& s) {
            connection = QObject::connect(&s, &emu::EmulatorServer::SyncModeShown, &s, [served] { ++*served; });
        });
        action();
        emulator->Run([&](emu::EmulatorServer&) { QObject::disconnect(connection); });
        return *served;
    }
    // Waits until the emulator has served `count` more requests (the sweeps go on).
    bool ServesMore(int count)
    {
        auto served = std::make_shared<std::atomic<int>>(0);
        auto connection = std::make_shared<QMetaObject::Connection>();
        emulator->Run([&](emu::EmulatorServer& s) {
            *connection = QObject::connect(&s, &emu::EmulatorServer::SyncModeShown, &s, [served] { ++*served; });
        });
        const bool served_ = test_support::WaitUntil([&] { return *served >= count; }, 20000);
        emulator->Run([&](emu::EmulatorServer&) { QObject::disconnect(*connection); });
        return served_;
    }
};

TEST_F(ModelRange, AK5T18WindowOpensWithTheCentreAndSpanOfItsRangeAndATypedCentreKeepsWithinIt)
{
    SwitchModel(true);
    Open(SwrAndGfc);
    EXPECT_EQ(form_sub()->windowTitle(), "Модуль КП и КО 127.0.0.1 (К5Т-18)");
    EXPECT_EQ(Value("edtMinFreq"), 10);
    EXPECT_EQ(Value("edtMaxFreq"), 20000);
    EXPECT_EQ(Value("edt_cnt_freq"), 10005);
    EXPECT_EQ(Value("edt_delta_freq"), 19990);

    // 10000 ± 9995 would start below 10 MHz: the span narrows about the centre typed.
    Type("edt_cnt_freq", "10000");
    EXPECT_EQ(Value("edt_cnt_freq"), 10000);
    EXPECT_EQ(Value("edt_delta_freq"), 19980);
    EXPECT_EQ(Value("edtMinFreq"), 10);
    EXPECT_EQ(Value("edtMaxFreq"), 19990);
    Type("edt_delta_freq", "1000");
    EXPECT_EQ(Value("edtMinFreq"), 9500);
    EXPECT_EQ(Value("edtMaxFreq"), 10500);

    StartSweeping();
    const EmulatorPlan plan = Plan();
    EXPECT_EQ(plan.start, 9500);
    EXPECT_EQ(plan.stop, 10500);
    EXPECT_TRUE(test_support::SaveScreenshot(main, "measurement_window_sg_k5t18"));
    EXPECT_TRUE(messages.shown.empty()) << Texts().front();
}

// The power sweep window names the model it was opened for in its title, as the transmission and
// reflection window does.
TEST_F(ModelRange, ThePowerSweepWindowNamesItsModelInTheTitle)
{
    for (const bool model18 : {false, true}) {
        controller.reset();
        SwitchModel(model18);
        Open(DynMeas);
        EXPECT_EQ(form_sub()->windowTitle().toStdString(), std::string("Измерение динамических характеристик 127.0.0.1 (") +
                                                 (model18 ? "К5Т-18" : "К5Т-04") + ")");
    }
    EXPECT_TRUE(test_support::SaveScreenshot(main, "measurement_window_dm_k5t18"));
}

// A centre typed on a К5Т-18 is committed as Return commits it however the user leaves its edit:
// with Tab, with a click on another edit, with a click on Старт or with F5, which leaves the focus
// where it is. 18000 ± 9995 would reach beyond 20000 MHz, so the span narrows about the centre, and the
// instrument sweeps the range the four edits show.
TEST_F(ModelRange, ACentreLeftWithoutReturnIsCommittedAsReturnCommitsIt)
{
    using test_support::Leave;
    for (const auto& [leave, name] : test_support::LeaveWays) {
        SCOPED_TRACE(name);
        controller.reset();
        SwitchModel(true);
        Open(SwrAndGfc);
        main.activateWindow();
        ASSERT_TRUE(QTest::qWaitForWindowActive(&main));
        components::TZlvSpinEdit* centre = Spin("edt_cnt_freq");
        test_support::TypeAndLeave(*centre, "18000", leave, *Spin("edtPointsNumber"));
        EXPECT_EQ(centre->hasFocus(), test_support::FocusStays(leave));
        if (leave == Leave::F5)
            QTest::keyClick(centre, Qt::Key_F5);
        else
            Trigger("tbtStart");
        ASSERT_TRUE(test_support::WaitUntil([&] { return Points(0) == 501 && Points(1) == 501; }, 20000));
        EXPECT_EQ(Value("edt_cnt_freq"), 18000);
        EXPECT_EQ(Value("edt_delta_freq"), 4000);
        EXPECT_EQ(Value("edtMinFreq"), 16000);
        EXPECT_EQ(Value("edtMaxFreq"), 20000);
        const EmulatorPlan plan = Plan();
        EXPECT_EQ(plan.start, 16000);
        EXPECT_EQ(plan.stop, 20000);
        EXPECT_TRUE(messages.shown.empty()) << Texts().front();
    }
    EXPECT_TRUE(test_support::SaveScreenshot(main, "measurement_window_centre_left_k5t18"));
}

// A stop typed beyond the К5Т-04 while it sweeps: the edit refuses it, saying which edit takes
// what, and the sweep goes on over the plan it had, which is all the instrument gets.
TEST_F(ModelRange, AStopBeyondTheK5T04IsRefusedAtItsEditAndTheSweepKeepsItsPlan)
{
    Open(SwrAndGfc);
    StartSweeping();
    Type("edtMaxFreq", "4001");
    ASSERT_EQ(messages.shown.size(), 1u);
    EXPECT_EQ(messages.shown[0].text, "Значение поля ввода \"Конечная, МГц\" должно быть от 10 до 4000 МГц: "
                                      "диапазон прибора К5Т-04 10…4000 МГц.");
    EXPECT_EQ(Value("edtMaxFreq"), 4000);
    EXPECT_EQ(Value("edt_cnt_freq"), 2005);
    EXPECT_EQ(Value("edt_delta_freq"), 3990);
    // Sweeps go on over the plan the window had; a refusal at the sweep would stop them.
    ASSERT_TRUE(ServesMore(20));
    EXPECT_TRUE(Running());
    EXPECT_EQ(messages.shown.size(), 1u) << Told();
    const EmulatorPlan plan = Plan();
    EXPECT_EQ(plan.start, 10);
    EXPECT_EQ(plan.stop, 4000);
    EXPECT_EQ(plan.points, 501u);
}

// Every frequency edit of both window kinds takes the model's range: a value beyond it, typed and
// committed with Return or by leaving the edit, is refused naming the edit and the range, and the
// edit shows its value from before.
TEST_F(ModelRange, EveryFrequencyEditRefusesAValueBeyondTheModelNamingItself)
{
    struct Case {
        bool model18;
        WindowKind kind;
        const char* edit;
        const char* typed;
        bool tab; // committed by leaving the edit, not with Return
        double before;
        std::string text;
    };
    const std::string range04 = " МГц: диапазон прибора К5Т-04 10…4000 МГц.";
    const std::string range18 = " МГц: диапазон прибора К5Т-18 10…20000 МГц.";
    const Case cases[] = {
        {false, SwrAndGfc, "edtMinFreq", "5", false, 10,
         "Значение поля ввода \"Начальная, МГц\" должно быть от 10 до 4000" + range04},
        {false, SwrAndGfc, "edt_cnt_freq", "4500", false, 2005,
         "Значение поля ввода \"Центральная, МГц\" должно быть от 10 до 4000" + range04},
        {false, SwrAndGfc, "edt_delta_freq", "4000", true, 3990,
         "Значение поля ввода \"Полоса, МГц\" должно быть от 0 до 3990" + range04},
        {false, SwrAndGfc, "edt_max_calib_freq", "4001", false, 4000,
         "Значение поля ввода \"Конечная, МГц\" должно быть от 10 до 4000" + range04},
        {false, DynMeas, "edt_power_freq", "4001", false, 10,
         "Значение поля ввода \"Частота, МГц\" должно быть от 10 до 4000" + range04},
        {true, SwrAndGfc, "edtMaxFreq", "20000,5", true, 20000,
         "Значение поля ввода \"Конечная, МГц\" должно быть от 10 до 20000" + range18},
        {true, SwrAndGfc, "edt_min_calib_freq", "5", false, 10,
         "Значение поля ввода \"Начальная, МГц\" должно быть от 10 до 20000" + range18},
        {true, DynMeas, "edt_power_freq", "25000", false, 10,
         "Значение поля ввода \"Частота, МГц\" должно быть от 10 до 20000" + range18},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.edit + std::string(" ") + c.typed);
        controller.reset();
        messages.shown.clear();
        SwitchModel(c.model18);
        Open(c.kind);
        components::TZlvSpinEdit* edit = Spin(c.edit);
        ASSERT_NE(edit, nullptr);
        if (c.tab) {
            edit->selectAll();
            QTest::keyClicks(edit, c.typed);
            QFocusEvent leave(QEvent::FocusOut, Qt::TabFocusReason);
            QApplication::sendEvent(edit, &leave);
            test_support::WaitUntil([&] { return !messages.shown.empty(); }, 2000);
        } else {
            Type(c.edit, c.typed);
        }
        ASSERT_EQ(messages.Texts(), std::vector<std::string>{c.text});
        EXPECT_EQ(messages.shown[0].icon, components::Icon::Error);
        EXPECT_EQ(edit->GetValue(), c.before);
    }
}

// The emulator comes back as the other model (its model switched with its own control, its
// connections dropped as a restart drops them) under a window that has swept: the next Start
// connects anew and identifies the instrument again, the user is told naming both models and
// the instrument gets none of the window's plan, then or at the Start after.
TEST_F(ModelRange, AnInstrumentOfAnotherModelAfterAReconnectIsNamedAndGetsNoPlan)
{
    for (const bool model18 : {true, false}) {
        SCOPED_TRACE(model18 ? "К5Т-18 window" : "К5Т-04 window");
        controller.reset();
        messages.shown.clear();
        SwitchModel(model18);
        Open(SwrAndGfc);
        StartSweeping();
        Trigger("tbtStop");
        ASSERT_TRUE(test_support::WaitUntil([&] { return Find<QAction>("tbtStart")->isEnabled(); }, 20000));
        emulator->Run([model18](emu::EmulatorServer& s) {
            s.SetModel18(!model18);
            s.DisconnectAll();
        });
        const std::string told = "Прибор определился как " + std::string(model18 ? "К5Т-04" : "К5Т-18") +
                                 ", а окно открыто для " + (model18 ? "К5Т-18" : "К5Т-04");
        for (std::size_t start = 1; start <= 2; ++start) {
            Trigger("tbtStart");
            ASSERT_TRUE(test_support::WaitUntil([&] { return messages.shown.size() == start && !Running(); }, 20000));
            const std::string& text = messages.shown.back().text;
            EXPECT_TRUE(text.starts_with(told)) << text;
            EXPECT_TRUE(Contains(text, "\"Файл → Новый\"")) << text;
            // Only the identification's one-point probes reached the instrument.
            EXPECT_EQ(Plan().points, 1u);
        }
    }
}

// The same instrument met again on a new connection in the middle of an exchange is identified
// again and gets back the plan it held, which the identification's probe had replaced: the run
// that the broken exchange repeats measures the plan's points.
TEST_F(ModelRange, TheSameModelAfterAReconnectRunsThePlanItHeld)
{
    SwitchModel(true);
    double stop = 13000, start = 11000;
    int points = 501;
    ASSERT_EQ(hardware->SetFrequencySweep(&stop, &start, &points), 0);
    emulator->Run([](emu::EmulatorServer& s) { s.DisconnectAll(); });
    ASSERT_EQ(hardware->ResetAndSendRun(RUN_FORMAT_INTEGER), 0);
    std::vector<std::uint8_t> reply(static_cast<std::size_t>(points) * SWEEP_POINT_SIZE + SWEEP_STATUS_SIZE);
    int length = 0;
    std::uint8_t format = 0;
    ASSERT_EQ(hardware->get_data(reply, length, &format), 0);
    EXPECT_EQ(length, static_cast<int>(reply.size()));
    const EmulatorPlan plan = Plan();
    EXPECT_EQ(plan.start, 11000);
    EXPECT_EQ(plan.stop, 13000);
    EXPECT_EQ(plan.points, 501u);
}

// A profile saved by a К5Т-18 window, opened in a К5Т-04 window with "Открыть профиль" or from
// its hot-profile menu: one box names the profile's frequencies beyond the К5Т-04 and its range;
// a range partly beyond it is clipped to it, one wholly beyond it keeps the window's own; centre
// and span follow the start and stop, and Start sweeps what the fields show.
TEST_F(ModelRange, AK5T18ProfileInAK5T04WindowNamesWhatLiesBeyondAndKeepsASpan)
{
    struct Band {
        int start, stop;
    };
    struct Case {
        const char* name;
        bool hot;          // chosen from the hot-profile menu, not opened with "Открыть профиль"
        Band sweep, calib; // as the К5Т-18 window saved them
        Band shownSweep, shownCalib;
        std::string text;
    };
    const std::string head = "Частоты профиля вне диапазона прибора К5Т-04 10…4000 МГц:\n";
    const std::string wholly = "поле ввода \"Начальная, МГц\" 12000 МГц, поле ввода \"Конечная, МГц\" 18000 МГц — "
                               "оставлены значения окна ";
    const std::string whollyText = head + "\"Параметры синтезатора\": " + wholly + "1000…2000 МГц.\n" +
                                   "\"Частотный диапазон\": " + wholly + "500…1500 МГц.";
    const Case cases[] = {
        {"opened, wholly beyond", false, {12000, 18000}, {12000, 18000}, {1000, 2000}, {500, 1500}, whollyText},
        {"hot, wholly beyond", true, {12000, 18000}, {12000, 18000}, {1000, 2000}, {500, 1500}, whollyText},
        {"opened, partly beyond", false, {3000, 18000}, {2000, 15000}, {3000, 4000}, {2000, 4000},
         head + "\"Параметры синтезатора\": поле ввода \"Конечная, МГц\" 18000 МГц — значения ограничены "
                "диапазоном прибора: 3000…4000 МГц.\n"
                "\"Частотный диапазон\": поле ввода \"Конечная, МГц\" 15000 МГц — значения ограничены "
                "диапазоном прибора: 2000…4000 МГц."},
    };
    const test_support::TempFolder folder;
    const std::filesystem::path file = folder / "k5t18.xml";
    hotProfiles = folder / "hotprof.xml";
    THotProfilesList list{{{"К5Т-18", file.string(), 0}}, true};
    WriteHotProfiles(hotProfiles, list);
    for (const Case& c : cases) {
        SCOPED_TRACE(c.name);
        controller.reset();
        messages.shown.clear();
        SwitchModel(true);
        Open(SwrAndGfc);
        Type("edtMinFreq", std::to_string(c.sweep.start).c_str());
        Type("edtMaxFreq", std::to_string(c.sweep.stop).c_str());
        Type("edt_min_calib_freq", std::to_string(c.calib.start).c_str());
        Type("edt_max_calib_freq", std::to_string(c.calib.stop).c_str());
        ASSERT_EQ(Value("edtMaxFreq"), c.sweep.stop);
        messages.fileNames.push_back(file.string());
        Trigger("mi_save_profile");
        ASSERT_TRUE(std::filesystem::exists(file));

        controller.reset();
        SwitchModel(false);
        Open(SwrAndGfc);
        Type("edtMinFreq", "1000"); // the window's own ranges
        Type("edtMaxFreq", "2000");
        Type("edt_min_calib_freq", "500");
        Type("edt_max_calib_freq", "1500");
        ASSERT_TRUE(messages.shown.empty()) << Texts().front();
        if (c.hot) {
            auto* menu = Find<QMenu>("PopupMenuHotProfiles");
            ASSERT_EQ(menu->actions().size(), 3);
            menu->popup(form->mapToGlobal(QPoint(20, 20)));
            ASSERT_TRUE(test_support::WaitUntil([&] { return menu->isVisible(); }));
            QTest::mouseClick(menu, Qt::LeftButton, {}, menu->actionGeometry(menu->actions().at(2)).center());
        } else {
            messages.fileNames.push_back(file.string());
            Trigger("mi_open_profile");
        }
        ASSERT_EQ(Texts(), std::vector<std::string>{c.text});
        EXPECT_EQ(messages.shown[0].icon, components::Icon::Warning);
        EXPECT_EQ(Value("edtMinFreq"), c.shownSweep.start);
        EXPECT_EQ(Value("edtMaxFreq"), c.shownSweep.stop);
        EXPECT_EQ(Value("edt_cnt_freq"), (c.shownSweep.start + c.shownSweep.stop) / 2.0);
        EXPECT_EQ(Value("edt_delta_freq"), c.shownSweep.stop - c.shownSweep.start);
        EXPECT_EQ(Value("edt_min_calib_freq"), c.shownCalib.start);
        EXPECT_EQ(Value("edt_max_calib_freq"), c.shownCalib.stop);
        if (&c == &cases[0]) {
            EXPECT_TRUE(test_support::SaveScreenshot(main, "measurement_window_sg_k5t04_k5t18_profile"));
        }

        StartSweeping();
        const EmulatorPlan plan = Plan();
        EXPECT_EQ(plan.start, c.shownSweep.start);
        EXPECT_EQ(plan.stop, c.shownSweep.stop);
        EXPECT_EQ(plan.points, 501u);
        EXPECT_EQ(messages.shown.size(), 1u) << Told();
    }
}

// The dynamic window's one frequency from a К5Т-18 profile, beyond the К5Т-04: named in the box,
// and the window keeps its own, at which Start measures.
TEST_F(ModelRange, AK5T18DynamicProfileInAK5T04WindowKeepsTheWindowsFrequency)
{
    const test_support::TempFolder folder;
    const std::filesystem::path file = folder / "dynamic.xml";
    SwitchModel(true);
    Open(DynMeas);
    Type("edt_power_freq", "12000");
    messages.fileNames.push_back(file.string());
    Trigger("mi_save_profile");
    ASSERT_TRUE(std::filesystem::exists(file));

    controller.reset();
    SwitchModel(false);
    Open(DynMeas);
    Type("edt_power_freq", "1000");
    messages.fileNames.push_back(file.string());
    Trigger("mi_open_profile");
    ASSERT_EQ(Texts(), std::vector<std::string>{"Частоты профиля вне диапазона прибора К5Т-04 10…4000 МГц:\n"
                                                "\"Параметры синтезатора\": поле ввода \"Частота, МГц\" 12000 МГц — "
                                                "оставлено значение окна 1000 МГц."});
    EXPECT_EQ(Value("edt_power_freq"), 1000);
    Trigger("tbtStart");
    EXPECT_TRUE(test_support::WaitUntil([&] { return Plan().start == 1000 && Plan().points > 1; }, 20000))
        << Plan().start << " " << Plan().points;
    EXPECT_EQ(messages.shown.size(), 1u) << Told();
}

// Calibrations made in a К5Т-18 window, saved, and loaded with "Загрузить" on the left side of a
// К5Т-04 window: one within the К5Т-04's range is taken without a word; one partly beyond it is
// named with the band it still calibrates and is taken; one wholly beyond it, or meeting it at one
// frequency only, is named and not loaded, so "Левый" cannot be ticked for it and a calibration
// the side held stays with it.
// Start then sweeps within the К5Т-04's range without an instrument's error.
TEST_F(ModelRange, AK5T18CalibrationInAK5T04WindowIsNamedAndTakenForWhatItStillCalibrates)
{
    struct Band {
        int start, stop;
    };
    const Band bands[] = {{1000, 3000}, {2000, 6000}, {12000, 18000}, {4000, 18000}};
    const test_support::TempFolder folder;
    const auto file = [&](const Band& b) { return (folder / (std::to_string(b.start) + "_" + std::to_string(b.stop))).string(); };
    const auto range = [](const Band& b) {
        return std::to_string(b.start) + ",000МГц - " + std::to_string(b.stop) + ",000МГц;21-точек";
    };
    SwitchModel(true);
    Open(SwrAndGfc);
    ClickTab("tsCalibrate");
    for (const Band& b : bands) {
        Type("edt_min_calib_freq", std::to_string(b.start).c_str());
        Type("edt_max_calib_freq", std::to_string(b.stop).c_str());
        Type("edt_calib_points_num", "21");
        ASSERT_TRUE(Calibrate());
        ASSERT_EQ(Find<QLabel>("lb_left_chan_range")->text().toStdString(), range(b));
        messages.fileNames.push_back(file(b));
        QTest::mouseClick(Find<QPushButton>("btSaveCalib"), Qt::LeftButton);
        ASSERT_TRUE(std::filesystem::exists(file(b)));
    }

    struct Case {
        const char* name;
        const Band* held; // loaded on the side before, or none
        const Band& loaded;
        std::string text;   // the box at loading, or none
        const Band* shown;  // the calibration the side shows afterwards, or none
    };
    const std::string head = "Частоты калибровки вне диапазона прибора К5Т-04 10…4000 МГц:\nкалибровка ";
    const Case cases[] = {
        {"within", nullptr, bands[0], "", &bands[0]},
        {"partly beyond", nullptr, bands[1], head + "2000…6000 МГц — учитывается в полосе 2000…4000 МГц.", &bands[1]},
        {"wholly beyond", nullptr, bands[2], head + "12000…18000 МГц — не загружена.", nullptr},
        {"wholly beyond, over one held", &bands[0], bands[2], head + "12000…18000 МГц — не загружена.", &bands[0]},
        {"beyond but for its first frequency", nullptr, bands[3], head + "4000…18000 МГц — не загружена.", nullptr},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.name);
        controller.reset();
        SwitchModel(false);
        Open(SwrAndGfc);
        ClickTab("tsCalibrate");
        auto* left = Find<QCheckBox>("chbAccountLeftChanCalib");
        LoadLeftCalibration(c.held ? file(*c.held) : std::string(), file(c.loaded), c.text);
        EXPECT_EQ(left->isChecked(), c.shown != nullptr);
        EXPECT_EQ(left->isEnabled(), c.shown != nullptr);
        if (c.shown) {
            EXPECT_EQ(Find<QLabel>("lb_left_chan_range")->text().toStdString(), range(*c.shown));
        } else {
            EXPECT_EQ(Find<QLabel>("lbLeftFileNameAndPowerLevel")->text().toStdString(), "Некалиброванный");
        }
        EXPECT_TRUE(test_support::SaveScreenshot(main, std::string("measurement_window_sg_k5t04_k5t18_calibration_") +
                                                           std::to_string(&c - cases)));

        const EmulatorPlan plan = SweepsWithoutABox();
        EXPECT_GE(plan.start, 10);
        EXPECT_LE(plan.stop, 4000);
        EXPECT_EQ(left->isChecked(), c.shown != nullptr);
    }
}

// Power sweep calibrations made in a К5Т-18 window at one frequency each, saved, and loaded with
// "Загрузить" on the left side of a К5Т-04 window: one at a frequency within the К5Т-04's range is
// taken without a word; one beyond it is named and not loaded, so "Левый" cannot be ticked for it
// and a calibration the side held stays with it, ticked. Start then measures without a box.
TEST_F(ModelRange, AK5T18PowerSweepCalibrationBeyondAK5T04IsNamedAndNotLoaded)
{
    const int frequencies[] = {1000, 4000, 4001, 12000};
    const test_support::TempFolder folder;
    const auto file = [&](int frequency) { return (folder / std::to_string(frequency)).string(); };
    const auto left = [&] { return Find<QCheckBox>("chbAccountLeftChanCalib"); };
    // The state text of the side's calibration, whole even when its check box shows it cut.
    const auto state = [&] { return (left()->toolTip().isEmpty() ? left()->text() : left()->toolTip()).toStdString(); };
    const auto shows = [&](int frequency) { return state().rfind("Ч. " + std::to_string(frequency) + ",000 ", 0) == 0; };
    SwitchModel(true);
    Open(DynMeas);
    for (const int frequency : frequencies) {
        ClickTab("tsDeviceParams");
        Type("edt_power_freq", std::to_string(frequency).c_str());
        ClickTab("tsCalibrate");
        ASSERT_TRUE(Calibrate());
        ASSERT_TRUE(test_support::WaitUntil([&] { return shows(frequency); }, 5000)) << state();
        messages.fileNames.push_back(file(frequency));
        QTest::mouseClick(Find<QPushButton>("btSaveCalib"), Qt::LeftButton);
        ASSERT_TRUE(std::filesystem::exists(file(frequency)));
    }

    struct Case {
        const char* name;
        int held;   // the frequency of a calibration loaded on the side before, or 0
        int loaded;
        std::string text; // the box at loading, or none
        int shown;        // the frequency of the calibration the side holds afterwards, or 0
    };
    const std::string head = "Частоты калибровки вне диапазона прибора К5Т-04 10…4000 МГц:\nкалибровка ";
    const Case cases[] = {
        {"within", 0, 1000, "", 1000},
        {"at the top of the range", 0, 4000, "", 4000},
        {"just beyond", 0, 4001, head + "4001 МГц — не загружена.", 0},
        {"beyond", 0, 12000, head + "12000 МГц — не загружена.", 0},
        {"beyond, over one held", 1000, 12000, head + "12000 МГц — не загружена.", 1000},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.name);
        controller.reset();
        SwitchModel(false);
        Open(DynMeas);
        ClickTab("tsCalibrate");
        LoadLeftCalibration(c.held ? file(c.held) : std::string(), file(c.loaded), c.text);
        EXPECT_EQ(left()->isChecked(), c.shown != 0);
        EXPECT_EQ(left()->isEnabled(), c.shown != 0);
        if (c.shown) {
            EXPECT_TRUE(shows(c.shown)) << state();
        }
        EXPECT_TRUE(test_support::SaveScreenshot(main, std::string("measurement_window_dm_k5t04_k5t18_calibration_") +
                                                           std::to_string(&c - cases)));

        EXPECT_LE(SweepsWithoutABox().start, 4000);
        EXPECT_EQ(left()->isChecked(), c.shown != 0);
    }
}

namespace {

struct Band {
    int start, stop;
};

// The caption of "chb_power_calibration_enabled" for a power calibration over `band`, up to its level.
std::string PowerCalibrationCaption(const Band& band)
{
    return std::to_string(band.start) + " - " + std::to_string(band.stop) + "МГц; ";
}

} // namespace

class PowerCalibrationModelRange : public ModelRange {
protected:
    QCheckBox* Calibrated() { return Find<QCheckBox>("chb_power_calibration_enabled"); }
    bool Shows(const Band& band) { return Calibrated()->text().toStdString().starts_with(PowerCalibrationCaption(band)); }
    // Types the sweep's start and stop, over which a power calibration is made, in a window just opened.
    void TypeSweep(const Band& band)
    {
        ClickTab("tsDeviceParams");
        Type("edtMinFreq", std::to_string(band.start).c_str());
        Type("edtMaxFreq", std::to_string(band.stop).c_str());
        ASSERT_EQ(Value("edtMinFreq"), band.start);
        ASSERT_EQ(Value("edtMaxFreq"), band.stop);
        ClickTab("TabSheet1");
    }
    // Runs a power calibration with its "Старт" on the page "Опция 40" and waits for its end.
    bool CalibratePower()
    {
        QTest::mouseClick(Find<QPushButton>("bt_start_power_calibration"), Qt::LeftButton);
        return !Stopped() && test_support::WaitUntil([&] { return Stopped(); }, 30000);
    }
    // Where MakePowerCalibration saves a power calibration over `band` of the model chosen.
    static std::string PowerCalibrationFile(const test_support::TempFolder& folder, bool model18, const Band& band)
    {
        return (folder / ((model18 ? "18_" : "04_") + std::to_string(band.start) + "_" + std::to_string(band.stop)))
            .string();
    }
    // Makes a power calibration over `band` in a new window on the model chosen and saves it with
    // the page's "Сохранить" into `folder`. The file.
    std::string MakePowerCalibration(const test_support::TempFolder& folder, bool model18, const Band& band)
    {
        const std::string file = PowerCalibrationFile(folder, model18, band);
        controller.reset();
        SwitchModel(model18);
        Open(SwrAndGfc);
        TypeSweep(band);
        EXPECT_TRUE(CalibratePower());
        messages.fileNames.push_back(file);
        QTest::mouseClick(Find<QPushButton>("but_save_power_calib_data"), Qt::LeftButton);
        EXPECT_TRUE(std::filesystem::exists(file));
        return file;
    }
    // Loads a power calibration file with the page's "Загрузить".
    void LoadPowerCalibration(const std::string& file)
    {
        messages.fileNames.push_back(file);
        QTest::mouseClick(Find<QPushButton>("but_load_power_calib_data"), Qt::LeftButton);
    }
};

// Power calibrations made in a К5Т-18 window, saved, and loaded with their "Загрузить" in a К5Т-04
// window: one within the К5Т-04's range is taken without a word; one partly beyond it is named with
// the band it still calibrates and is taken, and Старт sweeps that band; one wholly beyond it is
// named and not loaded, and the window keeps the power calibration it held. Старт, with the power
// calibration ticked where the window holds one, sweeps without an instrument's error, the sweep
// narrowed to the power calibration's band told.
TEST_F(PowerCalibrationModelRange, AK5T18PowerCalibrationInAK5T04WindowIsNamedAndTakenForWhatItStillCalibrates)
{
    const Band bands[] = {{1000, 1020}, {3990, 4010}, {4200, 4220}};
    const test_support::TempFolder folder;
    const auto file = [&](const Band& b) { return (folder / (std::to_string(b.start) + "_" + std::to_string(b.stop))).string(); };
    for (const Band& b : bands) {
        controller.reset();
        SwitchModel(true);
        Open(SwrAndGfc);
        TypeSweep(b);
        ASSERT_TRUE(CalibratePower());
        ASSERT_TRUE(Shows(b)) << Calibrated()->text().toStdString();
        messages.fileNames.push_back(file(b));
        QTest::mouseClick(Find<QPushButton>("but_save_power_calib_data"), Qt::LeftButton);
        ASSERT_TRUE(std::filesystem::exists(file(b)));
    }
    ASSERT_TRUE(messages.shown.empty()) << Texts().front();

    struct Case {
        const char* name;
        const Band* held; // loaded before, or none
        const Band& loaded;
        std::string text;  // the box at loading, or none
        const Band* shown; // the power calibration the window holds afterwards, or none
        Band swept;
    };
    const std::string head = "Частоты калибровки по мощности вне диапазона прибора К5Т-04 10…4000 МГц:\n"
                             "калибровка по мощности ";
    const Case cases[] = {
        {"within", nullptr, bands[0], "", &bands[0], {1000, 1020}},
        {"partly beyond", nullptr, bands[1], head + "3990…4010 МГц — учитывается в полосе 3990…4000 МГц.", &bands[1],
         {3990, 4000}},
        {"wholly beyond", nullptr, bands[2], head + "4200…4220 МГц — не загружена.", nullptr, {10, 4000}},
        {"wholly beyond, over one held", &bands[0], bands[2], head + "4200…4220 МГц — не загружена.", &bands[0],
         {1000, 1020}},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.name);
        controller.reset();
        messages.shown.clear();
        SwitchModel(false);
        Open(SwrAndGfc);
        ClickTab("TabSheet1");
        if (c.held) {
            LoadPowerCalibration(file(*c.held));
            ASSERT_TRUE(messages.shown.empty()) << Texts().front();
        }
        LoadPowerCalibration(file(c.loaded));
        EXPECT_EQ(Texts(), c.text.empty() ? std::vector<std::string>{} : std::vector<std::string>{c.text});
        if (!messages.shown.empty()) {
            EXPECT_EQ(messages.shown[0].icon, components::Icon::Warning);
        }
        EXPECT_EQ(Calibrated()->isEnabled(), c.shown != nullptr);
        if (c.shown) {
            EXPECT_TRUE(Shows(*c.shown)) << Calibrated()->text().toStdString();
            Click("chb_power_calibration_enabled");
            EXPECT_TRUE(Calibrated()->isChecked());
        } else {
            EXPECT_EQ(Calibrated()->text().toStdString(), "Не калиброван");
        }
        EXPECT_TRUE(test_support::SaveScreenshot(main, std::string("measurement_window_sg_k5t04_k5t18_power_calibration_") +
                                                           std::to_string(&c - cases)));

        // Старт sweeps without an instrument's error; a power calibration ticked narrows the sweep,
        // which is told.
        messages.shown.clear();
        Trigger("tbtStart");
        ASSERT_TRUE(test_support::WaitUntil([&] { return Points(0) > 0; }, 20000));
        std::vector<std::string> narrowed;
        if (c.shown)
            narrowed.push_back("Калибровка по мощности " + std::to_string(c.shown->start) + "…" +
                               std::to_string(c.shown->stop) + " МГц покрывает лишь часть диапазона качания " +
                               "10…4000 МГц — качание сужено до " + std::to_string(c.swept.start) + "…" +
                               std::to_string(c.swept.stop) + " МГц.");
        EXPECT_EQ(Texts(), narrowed);
        const EmulatorPlan plan = Plan();
        EXPECT_EQ(plan.start, c.swept.start);
        EXPECT_EQ(plan.stop, c.swept.stop);
    }
}

// A power calibration's points go out in a field of 4 bytes of Hz: on a К5Т-18, one over a range
// reaching beyond 4294,967 МГц is refused at its "Старт" in one box naming that frequency, and the
// instrument gets nothing; one below it is made.
TEST_F(PowerCalibrationModelRange, APowerCalibrationBeyondItsFieldsFrequencyIsRefusedAtItsStart)
{
    struct Case {
        Band band;
        std::string text; // the refusal, or none
    };
    const Case cases[] = {
        {{4295, 4300}, "Калибровка по мощности выполняется на частотах не выше 4294,967 МГц, а задано 4295…4300 МГц."},
        {{12000, 12020},
         "Калибровка по мощности выполняется на частотах не выше 4294,967 МГц, а задано 12000…12020 МГц."},
        {{4200, 4220}, ""},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.band.start);
        controller.reset();
        messages.shown.clear();
        SwitchModel(true);
        Open(SwrAndGfc);
        TypeSweep(c.band);
        const EmulatorPlan before = Plan();
        if (c.text.empty()) {
            ASSERT_TRUE(CalibratePower());
            EXPECT_TRUE(Shows(c.band)) << Calibrated()->text().toStdString();
            EXPECT_TRUE(messages.shown.empty()) << Texts().front();
            continue;
        }
        QTest::mouseClick(Find<QPushButton>("bt_start_power_calibration"), Qt::LeftButton);
        ASSERT_EQ(Texts(), std::vector<std::string>{c.text});
        EXPECT_EQ(messages.shown[0].icon, components::Icon::Error);
        EXPECT_TRUE(Stopped());
        EXPECT_FALSE(Calibrated()->isEnabled());
        const EmulatorPlan after = Plan();
        EXPECT_EQ(after.start, before.start);
        EXPECT_EQ(after.stop, before.stop);
        EXPECT_EQ(after.points, before.points);
    }
}

// The highest frequency a power calibration's field takes, 4294,967295 МГц, as the stop of its
// sweep on a К5Т-18 window showing frequencies to the Hz: "Старт" makes the calibration.
TEST_F(PowerCalibrationModelRange, APowerCalibrationUpToItsFieldsHighestFrequencyIsMade)
{
    const test_support::TempFolder folder;
    const std::string profile = (folder / "hertz.xml").string();
    SwitchModel(true);
    Open(SwrAndGfc);
    messages.fileNames.push_back(profile);
    Trigger("mi_save_profile");
    std::string text = test_support::ReadFile(profile);
    const std::string decimals = "Name=\"frequency_fract\" Value=\"3\"";
    const std::size_t at = text.find(decimals);
    ASSERT_NE(at, std::string::npos) << text;
    text.replace(at, decimals.size(), "Name=\"frequency_fract\" Value=\"6\"");
    test_support::WriteFile(profile, text);
    messages.fileNames.push_back(profile);
    Trigger("mi_open_profile");
    ASSERT_TRUE(messages.shown.empty()) << Texts().front();

    ClickTab("tsDeviceParams");
    Type("edtMinFreq", "4290");
    Type("edtMaxFreq", "4294,967295");
    ASSERT_EQ(Value("edtMaxFreq"), 4294.967295);
    ClickTab("TabSheet1");
    ASSERT_TRUE(CalibratePower());
    EXPECT_TRUE(messages.shown.empty()) << Texts().front();
    EXPECT_TRUE(Calibrated()->isEnabled());
}

// A power calibration ticked over a sweep it calibrates none of, on either model, beside it or
// touching it at one end: one box names both bands before the instrument gets anything, whether
// the tick, a typed sweep or Старт meets it; the calibration is left unticked, the sweep's range
// stays as typed, and the next Старт sweeps it.
TEST_F(PowerCalibrationModelRange, APowerCalibrationBesideTheSweepIsToldAndUntickedWithNothingSent)
{
    struct Model {
        bool model18;
        Band sweep, beside, touching, over; // the power calibrations made beside the sweep and over its start
    };
    const Model models[] = {{false, {2000, 3000}, {1000, 1020}, {1000, 2000}, {2000, 2020}},
                            {true, {10, 1000}, {4200, 4220}, {1000, 1020}, {10, 30}}};
    const test_support::TempFolder folder;
    const auto file = [&](const Model& m, const Band& b) { return PowerCalibrationFile(folder, m.model18, b); };
    for (const Model& m : models)
        for (const Band& b : {m.beside, m.touching, m.over})
            MakePowerCalibration(folder, m.model18, b);
    ASSERT_TRUE(messages.shown.empty()) << Texts().front();

    enum class Met { Tick, TypedSweep, Start };
    struct Case {
        const Model& model;
        Met met;
        Band Model::*beside;
        const char* name;
    };
    const Case cases[] = {
        {models[0], Met::Tick, &Model::beside, "К5Т-04, ticked"},
        {models[0], Met::TypedSweep, &Model::beside, "К5Т-04, sweep typed"},
        {models[0], Met::Start, &Model::beside, "К5Т-04, Старт"},
        {models[0], Met::TypedSweep, &Model::touching, "К5Т-04, touching the start, sweep typed"},
        {models[0], Met::Start, &Model::touching, "К5Т-04, touching the start, Старт"},
        {models[1], Met::Tick, &Model::beside, "К5Т-18, ticked"},
        {models[1], Met::TypedSweep, &Model::beside, "К5Т-18, sweep typed"},
        {models[1], Met::Start, &Model::beside, "К5Т-18, Старт"},
        {models[1], Met::Tick, &Model::touching, "К5Т-18, touching the stop, ticked"},
        {models[1], Met::Start, &Model::touching, "К5Т-18, touching the stop, Старт"},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.name);
        const Model& m = c.model;
        const Band& beside = m.*c.beside;
        controller.reset();
        messages.shown.clear();
        SwitchModel(m.model18);
        Open(SwrAndGfc);
        if (c.met != Met::TypedSweep)
            TypeSweep(m.sweep);
        else
            ClickTab("TabSheet1");
        // Ticked while it calibrates some of the sweep: over its start, or over the window's whole range.
        LoadPowerCalibration(file(m, c.met == Met::Start ? m.over : beside));
        if (c.met != Met::Tick) {
            Click("chb_power_calibration_enabled");
            ASSERT_TRUE(Calibrated()->isChecked());
        }
        if (c.met == Met::Start)
            LoadPowerCalibration(file(m, beside));
        ASSERT_TRUE(messages.shown.empty()) << Texts().front();
        const EmulatorPlan before = Plan();
        const int served = ServedDuring([&] {
            if (c.met == Met::Tick)
                Click("chb_power_calibration_enabled");
            else if (c.met == Met::TypedSweep) { // the stop first: the sweep leaves the calibration at its start
                ClickTab("tsDeviceParams");
                Type("edtMaxFreq", std::to_string(m.sweep.stop).c_str());
                Type("edtMinFreq", std::to_string(m.sweep.start).c_str());
            } else
                Trigger("tbtStart");
        });
        EXPECT_EQ(served, 0);
        EXPECT_EQ(Texts(), std::vector<std::string>{"Калибровка по мощности " + std::to_string(beside.start) + "…" +
                                                    std::to_string(beside.stop) +
                                                    " МГц лежит вне диапазона качания " +
                                                    std::to_string(m.sweep.start) + "…" +
                                                    std::to_string(m.sweep.stop) + " МГц — не учитывается."});
        if (!messages.shown.empty()) {
            EXPECT_EQ(messages.shown[0].icon, components::Icon::Warning);
        }
        EXPECT_TRUE(Stopped());
        EXPECT_FALSE(Calibrated()->isChecked());
        EXPECT_EQ(Value("edtMinFreq"), m.sweep.start);
        EXPECT_EQ(Value("edtMaxFreq"), m.sweep.stop);
        const EmulatorPlan after = Plan();
        EXPECT_EQ(after.start, before.start);
        EXPECT_EQ(after.stop, before.stop);
        EXPECT_EQ(after.points, before.points);
        if (&c == &cases[0]) {
            EXPECT_TRUE(test_support::SaveScreenshot(main, "measurement_window_sg_power_calibration_beside_sweep"));
        }

        const EmulatorPlan swept = SweepsWithoutABox();
        EXPECT_EQ(swept.start, m.sweep.start);
        EXPECT_EQ(swept.stop, m.sweep.stop);
        EXPECT_EQ(swept.points, 501u);
    }
}

// A power calibration ticked over part of the sweep, on either model, by one step of the sweep or
// by 1 kHz: Старт, from the toolbar, F5 or the menu, names both bands and the sweep taken in one
// box, and the instrument sweeps that part, which the window then shows; the next Старт sweeps it
// again without a word.
TEST_F(PowerCalibrationModelRange, APowerCalibrationOverPartOfTheSweepIsToldAtStartWithTheSweepTaken)
{
    const Band calibrations04 = {1000, 1020}, calibrations18 = {2006, 2030};
    const test_support::TempFolder folder;
    const std::string file04 = MakePowerCalibration(folder, false, calibrations04);
    const std::string file18 = MakePowerCalibration(folder, true, calibrations18);
    ASSERT_TRUE(messages.shown.empty()) << Texts().front();

    enum class Way { Toolbar, F5, Menu };
    struct Case {
        bool model18;
        const char *start, *stop; // typed
        Way way;
        double takenStart, takenStop;
        std::string text;
    };
    const Case cases[] = {
        {false, "1019,999", "3000", Way::Toolbar, 1019.999, 1020,
         "Калибровка по мощности 1000…1020 МГц покрывает лишь часть диапазона качания 1019,999…3000 МГц — "
         "качание сужено до 1019,999…1020 МГц."},
        {false, "1016", "3016", Way::F5, 1016, 1020, // a step of 4 MHz
         "Калибровка по мощности 1000…1020 МГц покрывает лишь часть диапазона качания 1016…3016 МГц — "
         "качание сужено до 1016…1020 МГц."},
        {true, "10", "2010", Way::Menu, 2006, 2010, // a step of 4 MHz
         "Калибровка по мощности 2006…2030 МГц покрывает лишь часть диапазона качания 10…2010 МГц — "
         "качание сужено до 2006…2010 МГц."},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(std::string(c.start) + "…" + c.stop);
        controller.reset();
        messages.shown.clear();
        SwitchModel(c.model18);
        Open(SwrAndGfc);
        ClickTab("tsDeviceParams");
        Type("edtMaxFreq", c.stop);
        Type("edtMinFreq", c.start);
        ClickTab("TabSheet1");
        LoadPowerCalibration(c.model18 ? file18 : file04);
        Click("chb_power_calibration_enabled");
        ASSERT_TRUE(Calibrated()->isChecked());
        ASSERT_TRUE(messages.shown.empty()) << Texts().front();

        if (c.way == Way::Toolbar) {
            Trigger("tbtStart");
        } else if (c.way == Way::F5) {
            main.activateWindow(); // the menu's shortcut follows the focus
            ASSERT_TRUE(QTest::qWaitForWindowActive(&main));
            area->setActiveSubWindow(form_sub());
            QTest::keyClick(form, Qt::Key_F5);
        } else {
            Find<QAction>("mnuStart")->trigger();
        }
        ASSERT_TRUE(test_support::WaitUntil([&] { return Points(0) == 501; }, 20000));
        EXPECT_EQ(Texts(), std::vector<std::string>{c.text});
        if (!messages.shown.empty()) {
            EXPECT_EQ(messages.shown[0].icon, components::Icon::Warning);
        }
        const EmulatorPlan swept = Plan();
        EXPECT_NEAR(swept.start, c.takenStart, 1e-7);
        EXPECT_NEAR(swept.stop, c.takenStop, 1e-7);
        EXPECT_EQ(swept.points, 501u);
        EXPECT_TRUE(Calibrated()->isChecked());
        EXPECT_EQ(Value("edtMinFreq"), c.takenStart);
        EXPECT_EQ(Value("edtMaxFreq"), c.takenStop);
        if (&c == &cases[0]) {
            EXPECT_TRUE(test_support::SaveScreenshot(main, "measurement_window_sg_power_calibration_over_part"));
        }

        Trigger("tbtStop");
        ASSERT_TRUE(test_support::WaitUntil([&] { return Stopped(); }, 20000));
        Trigger("tbtStart");
        ASSERT_TRUE(ServesMore(2));
        EXPECT_EQ(messages.shown.size(), 1u) << Told();
        const EmulatorPlan again = Plan();
        EXPECT_NEAR(again.start, c.takenStart, 1e-7);
        EXPECT_NEAR(again.stop, c.takenStop, 1e-7);
    }
}

// A power calibration ticked over the sweep but beside the calibration's band, on either model:
// the calibration's "Старт" names both bands in one box before the instrument gets anything and
// unticks it; the band stays as typed, and the next "Старт" calibrates all of it.
TEST_F(PowerCalibrationModelRange, APowerCalibrationBesideTheCalibrationsBandIsToldAndUntickedWithNothingSent)
{
    struct Case {
        bool model18;
        Band range, beside, calibration; // the model's range, the power calibration, the calibration's band
        const char* name;
    };
    const Case cases[] = {{false, {10, 4000}, {1000, 1020}, {2000, 3000}, "К5Т-04"},
                          {true, {10, 20000}, {4200, 4220}, {10, 1000}, "К5Т-18"}};
    for (const Case& c : cases) {
        SCOPED_TRACE(c.name);
        controller.reset();
        messages.shown.clear();
        SwitchModel(c.model18);
        Open(SwrAndGfc);
        TypeSweep(c.beside);
        ASSERT_TRUE(CalibratePower());
        ClickTab("tsDeviceParams"); // the sweep over the model's range, which the power calibration meets
        Type("edtMinFreq", std::to_string(c.range.start).c_str());
        Type("edtMaxFreq", std::to_string(c.range.stop).c_str());
        ClickTab("TabSheet1");
        if (!Calibrated()->isChecked())
            Click("chb_power_calibration_enabled");
        ASSERT_TRUE(Calibrated()->isChecked());
        ClickTab("tsCalibrate");
        Type("edt_min_calib_freq", std::to_string(c.calibration.start).c_str());
        Type("edt_max_calib_freq", std::to_string(c.calibration.stop).c_str());
        ASSERT_TRUE(messages.shown.empty()) << Texts().front();

        std::vector<EmulatorPlan> sent;
        const int served = ServedDuring([&] {
            QTest::mouseClick(Find<QPushButton>("btSatrtCalib"), Qt::LeftButton);
            test_support::WaitUntil([&] { return Stopped(); }, 30000);
            sent.push_back(Plan());
        });
        EXPECT_EQ(served, 0) << "the instrument's last plan " << sent.back().start << "…" << sent.back().stop
                             << " МГц, " << sent.back().points << " points";
        EXPECT_EQ(Texts(), std::vector<std::string>{"Калибровка по мощности " + std::to_string(c.beside.start) + "…" +
                                                    std::to_string(c.beside.stop) +
                                                    " МГц лежит вне диапазона калибровки " +
                                                    std::to_string(c.calibration.start) + "…" +
                                                    std::to_string(c.calibration.stop) + " МГц — не учитывается."});
        EXPECT_TRUE(Stopped());
        EXPECT_FALSE(Calibrated()->isChecked());
        EXPECT_EQ(Value("edt_min_calib_freq"), c.calibration.start);
        EXPECT_EQ(Value("edt_max_calib_freq"), c.calibration.stop);
        if (&c == &cases[0]) {
            EXPECT_TRUE(test_support::SaveScreenshot(main, "measurement_window_sg_power_calibration_beside_band"));
        }

        messages.shown.clear();
        ASSERT_TRUE(Calibrate());
        const EmulatorPlan calibrated = Plan();
        EXPECT_EQ(calibrated.start, c.calibration.start);
        EXPECT_EQ(calibrated.stop, c.calibration.stop);
        EXPECT_EQ(calibrated.points, 501u);
        EXPECT_TRUE(messages.shown.empty()) << Texts().front();
    }
}

// The power meter and generator window on its real widgets against the emulator over loopback:
// keys, clicks and typing on the controls, found by their names.
#include <gtest/gtest.h>

#include <QAction>
#include <QApplication>
#include <QCheckBox>
#include <QElapsedTimer>
#include <QComboBox>
#include <QFocusEvent>
#include <QLabel>
#include <QLineEdit>
#include <QListWidget>
#include <QPointer>
#include <QPushButton>
#include <QTest>
#include <QToolBar>
#include <QTreeWidget>
#include <QWheelEvent>

#include <cmath>
#include <cstdlib>
#include <fstream>
#include <iterator>
#include <map>
#include <memory>

#include "app/K5TDevice.h"
#include "app/ModeWindow.h"
#include "app/OwedRfOffs.h"
#include "app/PowMesAndGenMode.h"
#include "components/qt/QtGuiInvoker.h"
#include "components/qt/QtMessageService.h"
#include "components/qt/ZlvSpinEdit.h"
#include "emulator/EmulatorThread.h"
#include "link/DevCommand.h"
#include "link/EthernetInterface.h"
#include "link/K5THardWare.h"
#include "support/EditView.h"
#include "support/Environment.h"
#include "support/HeldClock.h"
#include "support/LeaveEdit.h"
#include "support/LoopbackCable.h"
#include "support/ModalDialogs.h"
#include "support/QtTestSupport.h"
#include "support/ScriptedMessageService.h"
#include "support/SentRequests.h"
#include "windows/FreqSetFile.h"
#include "windows/PowerMeterTestSupport.h"
#include "windows/TfmPowMesAndGen.h"

using namespace power_meter_test;

namespace {

// A frequency plan as the program wrote it to the instrument.
struct FrequencyPlan {
    double startHz = 0, points = 0, stepHz = 0;
    bool operator==(const FrequencyPlan&) const = default;
};

void PrintTo(const FrequencyPlan& p, std::ostream* out)
{
    *out << "from " << p.startHz << " Hz, " << p.points << " points by " << p.stepHz << " Hz";
}

// The frequency plans among the requests the program sent, in order, and whether it asked for a
// sweep after the last of them.
struct PlansSent {
    std::vector<FrequencyPlan> plans;
    bool sweptLast = false;
};

PlansSent FrequencyPlansSent(const std::vector<std::uint8_t>& bytes)
{
    PlansSent sent;
    for (std::size_t at = 0; at + HEADER_SIZE <= bytes.size();) {
        const CommandHeader header = DecodeHeader(std::span<const std::uint8_t, HEADER_SIZE>(bytes.data() + at, HEADER_SIZE));
        const std::uint8_t* body = bytes.data() + at + HEADER_SIZE;
        at += HEADER_SIZE + header.Length;
        if (at > bytes.size())
            break;
        if (header.Command == XR_RUN)
            sent.sweptLast = !sent.plans.empty();
        if (header.Command != XR_SET || header.Length < 2 || (body[0] | body[1] << 8) != P_FREQUENCY)
            continue;
        const auto value = [&](int i) {
            return ReadFixedPoint(body + 2 + i * FormatSize(header.FlagB), FormatSize(header.FlagB),
                                  FormatFractional(header.FlagB));
        };
        sent.plans.push_back({value(0), value(1), value(2)});
        sent.sweptLast = false;
    }
    return sent;
}

// The emulator makes a core application when there is none: the widget application of this
// program has to come first.
class WidgetApplication : public ::testing::Environment {
public:
    void SetUp() override { test_support::Application(); }
};
const auto* const widgetApplication = ::testing::AddGlobalTestEnvironment(new WidgetApplication);

class TfmPowMesAndGenTest : public ::testing::Test {
protected:
    TfmPowMesAndGenTest()
        : tables(ShippedEmulatorTables()),
          detector(WriteEmulatorDetector(tables.detector, folder.path()))
    {
        SetModeWindowBuilder(DeviceMode::GenAndPm, BuildPowMesAndGenWindow);
    }
    ~TfmPowMesAndGenTest() override
    {
        if (device)
            device->CloseWindows();
        device.reset();
        SetModeWindowBuilder(DeviceMode::GenAndPm, {});
    }

    void StartEmulator(bool syncAllowed = false, std::uint16_t port = 0)
    {
        emu::EmulatorOptions options;
        options.syncAllowed = syncAllowed;
        options.clock = &clock;
        options.random = Quiet;
        emulator = std::make_unique<emu::EmulatorThread>(tables, options, port);
    }
    // Connects a device object to a new emulator and starts the mode "gp" on it.
    void Open(bool syncAllowed = false)
    {
        StartEmulator(syncAllowed);
        OpenOn(emulator->Port(), {2000, 500, 2000, 500});
    }
    // The same on an emulator switched to the model chosen, the window of any open before closed;
    // through `cable`, which records what the program sends, when asked.
    void OpenModel(bool model18, bool throughCable = false)
    {
        if (device)
            device->CloseWindows();
        device.reset();
        window = nullptr;
        messages.shown.clear();
        StartEmulator();
        emulator->Run([model18](emu::EmulatorServer& s) { s.SetModel18(model18); });
        cable = throughCable ? std::make_unique<test_support::LoopbackCable>(emulator->Port()) : nullptr;
        OpenOn(cable ? cable->Port() : emulator->Port(), {2000, 500, 2000, 500});
    }
    // Starts the mode "gp" on a device object whose link goes to `port` with these time limits.
    void OpenOn(std::uint16_t port, const EthernetInterface::Timeouts& timeouts)
    {
        const DetectorFiles files{detector.string(), detector.string(), detector.string()};
        device = std::make_unique<K5TDevice>(
            std::make_unique<EthernetInterface>("127.0.0.1", port, timeouts), nullptr, files, invoker);
        ASSERT_EQ(device->StartMode("gp", false, ""), 0);
        for (QWidget* widget : QApplication::topLevelWidgets())
            if (auto* form = qobject_cast<TfmPowMesAndGen*>(widget))
                window = form;
        ASSERT_NE(window, nullptr);
        window->resize(window->sizeHint());
        window->activateWindow();
        ASSERT_TRUE(QTest::qWaitForWindowActive(window));
    }

    template <class T>
    T* Find(const char* name)
    {
        T* control = window->findChild<T*>(QString::fromLatin1(name));
        EXPECT_NE(control, nullptr) << name;
        return control;
    }
    double Value(const char* name) { return Find<components::TZlvSpinEdit>(name)->GetValue(); }
    QString Text(const char* name) { return Find<QLineEdit>(name)->text(); }
    // Types a value into a spin edit and confirms it with Enter.
    void Type(const char* name, const QString& text)
    {
        auto* spin = Find<components::TZlvSpinEdit>(name);
        spin->setFocus();
        spin->selectAll();
        QTest::keyClicks(spin, text);
        QTest::keyClick(spin, Qt::Key_Return);
    }
    void Press(Qt::Key key) { QTest::keyClick(window, key); }
    bool Running() { return Find<QAction>("ActionStop")->isEnabled(); }
    // Stops with F5: true once the window shows stopped, the RF output switched off.
    bool Stop()
    {
        Press(Qt::Key_F5);
        return test_support::WaitUntil([&] { return !Running(); });
    }
    // A click on the node of the mode tree at `row` ("Сканирование по частоте" at 2).
    void ChooseMode(int row)
    {
        auto* tree = Find<QTreeWidget>("TreeViewMode");
        QTest::mouseClick(tree->viewport(), Qt::LeftButton, {}, tree->visualItemRect(tree->topLevelItem(row)).center());
    }
    // The frequency sweep chosen on the mode tree and started with F5; true once the window
    // shows the plan the instrument took.
    bool SweepByFrequency()
    {
        ChooseMode(2);
        Press(Qt::Key_F5);
        return Settled();
    }
    // True once the instrument sweeps what the window shows: from its start, as many points as
    // it shows, the last at most a step below its stop (the instrument keeps its frequencies in
    // Hz and sweeps whole steps). Edits typed earlier could meet the accepted values coming back.
    bool Settled()
    {
        return test_support::WaitUntil([&] {
            double start = 0, stop = 0;
            emulator->Run([&](emu::EmulatorServer& s) {
                start = s.Device().Instrument().StartFrequencyMHz();
                stop = s.Device().Instrument().StopFrequencyMHz();
            });
            const double shownStop = Value("edt_stop_freq");
            return std::abs(start - Value("edt_start_freq")) < 1e-6 && EmulatorPoints() == Value("edt_points_number") &&
                   stop <= shownStop + 1e-6 && shownStop - stop < Value("edt_step_freq") + 1e-6;
        });
    }
    // The plan the window sent last through `cable`, one more than the `before` sent earlier, once
    // it asked the instrument to sweep it (the window was shown the plan taken before that) and
    // the instrument sweeps what the window shows.
    FrequencyPlan SweptPlan(std::size_t before = 0)
    {
        PlansSent sent;
        EXPECT_TRUE(test_support::WaitUntil([&] {
            sent = FrequencyPlansSent(cable->Sent());
            return sent.plans.size() > before && sent.sweptLast;
        }));
        EXPECT_TRUE(Settled());
        return sent.plans.empty() ? FrequencyPlan{} : sent.plans.back();
    }
    std::size_t PlanCount() { return FrequencyPlansSent(cable->Sent()).plans.size(); }
    void ClickStart()
    {
        QTest::mouseClick(window->findChild<QToolBar*>()->widgetForAction(Find<QAction>("ActionStart")),
                          Qt::LeftButton);
    }
    std::uint32_t EmulatorPoints()
    {
        std::uint32_t points = 0;
        emulator->Run([&](emu::EmulatorServer& s) { points = s.Device().Instrument().Points(); });
        return points;
    }
    double EmulatorPower()
    {
        double power = 0;
        emulator->Run([&](emu::EmulatorServer& s) { power = s.Device().Instrument().StartPowerDbm(); });
        return power;
    }
    int EmulatorAveraging()
    {
        int averaging = 0;
        emulator->Run([&](emu::EmulatorServer& s) { averaging = s.Device().Instrument().Averaging(); });
        return averaging;
    }
    double EmulatorFrequency()
    {
        double frequency = 0;
        emulator->Run([&](emu::EmulatorServer& s) { frequency = s.Device().Instrument().StartFrequencyMHz(); });
        return frequency;
    }

    TempFolder folder;
    test_support::ScopedVariable dataFolder{"K5T_DATA_DIR", folder.path().string()};
    emu::EmulatorTables tables;
    test_support::HeldClock clock;
    std::filesystem::path detector;
    std::unique_ptr<emu::EmulatorThread> emulator;
    std::unique_ptr<test_support::LoopbackCable> cable;
    test_support::ScriptedMessageService messages;
    components::QtGuiInvoker invoker;
    std::unique_ptr<K5TDevice> device;
    TfmPowMesAndGen* window = nullptr;
};

// The window built as the program builds it, but with dialog services that note their use.
class PowMesAndGenBindings : public TfmPowMesAndGenTest, public ::testing::WithParamInterface<struct BindingCase> {
public:
    PowMesAndGenBindings()
    {
        SetModeWindowBuilder(DeviceMode::GenAndPm, [this](const ModeContext& context) { return Build(context); });
    }

    using TfmPowMesAndGenTest::Find;
    using TfmPowMesAndGenTest::Press;
    using TfmPowMesAndGenTest::Running;
    using TfmPowMesAndGenTest::Text;
    using TfmPowMesAndGenTest::Type;
    using TfmPowMesAndGenTest::Value;
    using TfmPowMesAndGenTest::folder;
    using TfmPowMesAndGenTest::messages;
    using TfmPowMesAndGenTest::window;

    PowMesAndGenLogic& Logic() { return window->Logic(); }
    void SetValue(const char* edit, double value) { Find<components::TZlvSpinEdit>(edit)->SetValue(value); }
    // Types into an edit of the frequency sweep, which only that mode enables.
    void TypeInSweepEdit(const char* edit, const QString& text)
    {
        Find<QWidget>(edit)->setEnabled(true);
        Type(edit, text);
    }
    void Click(const char* button) { QTest::mouseClick(Find<QPushButton>(button), Qt::LeftButton); }
    void ClickBox(const char* name)
    {
        auto* box = Find<QCheckBox>(name);
        QTest::mouseClick(box, Qt::LeftButton, {}, QPoint(8, box->height() / 2));
    }
    int PresetCount() { return Find<QTreeWidget>("ListViewPreset")->topLevelItemCount(); }

    std::vector<std::string> dialogsShown;

private:
    struct OwnedForm : ModeWindow {
        explicit OwnedForm(TfmPowMesAndGen* form) : form(form) {}
        ~OwnedForm() override { delete form.data(); }
        QPointer<TfmPowMesAndGen> form;
    };
    std::unique_ptr<ModeWindow> Build(const ModeContext& context)
    {
        const PowMesAndGenInstrument instrument{&context.hardware, &context.detectorA, &context.detectorB,
                                                &context.detectorR, context.info};
        PowMesAndGenServices services;
        using Dialog = std::function<void(QWidget*)> PowMesAndGenServices::*;
        const std::pair<const char*, Dialog> dialogs[] = {{"ActionCalibData", &PowMesAndGenServices::showDetectorDialog},
                                                          {"N4", &PowMesAndGenServices::showProgramSettings},
                                                          {"HelpDeviceInfoItem", &PowMesAndGenServices::showDeviceInfo},
                                                          {"HelpAboutItem", &PowMesAndGenServices::showAbout}};
        for (const auto& [command, dialog] : dialogs)
            services.*dialog = [this, shown = std::string(command)](QWidget*) { dialogsShown.push_back(shown); };
        auto* form = new TfmPowMesAndGen(instrument, context.address, services, context.invoker);
        form->show();
        return std::make_unique<OwnedForm>(form);
    }
};

// A binding of the window: the control, as the case's name, and what using it on the real
// control does. What a case needs besides its control is done through the logic, so that a
// case fails for its own binding only.
struct BindingCase {
    const char* control;
    void (*use)(PowMesAndGenBindings& t);
};

void PrintTo(const BindingCase& c, std::ostream* out) { *out << c.control; }

const BindingCase BindingCases[] = {
    // The window opens with 10 .. 4000 MHz, centre 2005, span 3990, step 100.
    {"edt_start_freq", [](PowMesAndGenBindings& t) {
         t.Type("edt_start_freq", "1000");
         EXPECT_EQ(t.Value("edt_cnt_freq"), 2500);
         EXPECT_EQ(t.Value("edt_delta_freq"), 3000);
     }},
    {"edt_stop_freq", [](PowMesAndGenBindings& t) {
         t.TypeInSweepEdit("edt_stop_freq", "3010");
         EXPECT_EQ(t.Value("edt_cnt_freq"), 1510);
     }},
    {"edt_step_freq", [](PowMesAndGenBindings& t) {
         t.TypeInSweepEdit("edt_step_freq", "10");
         EXPECT_EQ(t.Value("edt_points_number"), 400);
     }},
    {"edt_points_number", [](PowMesAndGenBindings& t) {
         t.TypeInSweepEdit("edt_points_number", "400");
         EXPECT_EQ(t.Value("edt_step_freq"), 10);
     }},
    {"edt_cnt_freq", [](PowMesAndGenBindings& t) { // a span that fits the К5Т-04 about the centre typed
         t.SetValue("edt_delta_freq", 1000);
         t.TypeInSweepEdit("edt_cnt_freq", "3000");
         EXPECT_EQ(t.Value("edt_start_freq"), 2500);
         EXPECT_EQ(t.Value("edt_stop_freq"), 3500);
     }},
    {"edt_delta_freq", [](PowMesAndGenBindings& t) {
         t.TypeInSweepEdit("edt_delta_freq", "1000");
         EXPECT_EQ(t.Value("edt_start_freq"), 1505);
         EXPECT_EQ(t.Value("edt_stop_freq"), 2505);
     }},
    {"edt_power_level", [](PowMesAndGenBindings& t) { // any spin edit's validation takes an undo snapshot
         t.Type("edt_power_level", "-3");
         EXPECT_EQ(t.Logic().UndoCount(), 2u);
         EXPECT_TRUE(t.Find<QAction>("Undo")->isEnabled());
     }},
    {"ActionStart", [](PowMesAndGenBindings& t) {
         t.Press(Qt::Key_F5);
         EXPECT_TRUE(t.Running());
         EXPECT_FALSE(t.Find<QWidget>("TreeViewMode")->isEnabled());
     }},
    {"ActionStop", [](PowMesAndGenBindings& t) {
         t.Logic().OnStart();
         t.Press(Qt::Key_F5);
         EXPECT_TRUE(test_support::WaitUntil([&] { return !t.Running(); }));
         EXPECT_TRUE(t.Find<QWidget>("TreeViewMode")->isEnabled());
     }},
    {"Undo", [](PowMesAndGenBindings& t) {
         t.SetValue("edt_power_level", -3);
         t.Logic().OnValidate();
         QTest::keyClick(t.window, Qt::Key_Z, Qt::ControlModifier);
         EXPECT_EQ(t.Value("edt_power_level"), -10);
     }},
    {"N2", [](PowMesAndGenBindings& t) {
         t.messages.fileNames.push_back((t.folder.path() / "saved.xml").string());
         QTest::keyClick(t.window, Qt::Key_S, Qt::ControlModifier);
         EXPECT_TRUE(std::filesystem::exists(t.folder.path() / "saved.xml"));
     }},
    {"N3", [](PowMesAndGenBindings& t) {
         const auto file = (t.folder.path() / "opened.xml").string();
         t.SetValue("edt_start_freq", 1500);
         t.messages.fileNames.push_back(file);
         t.Logic().OnSaveProfile();
         t.SetValue("edt_start_freq", 3000);
         t.messages.fileNames.push_back(file);
         QTest::keyClick(t.window, Qt::Key_O, Qt::ControlModifier);
         EXPECT_EQ(t.Value("edt_start_freq"), 1500);
     }},
    {"ActionIndicator", [](PowMesAndGenBindings& t) { // the thread measures
         t.Press(Qt::Key_F6);
         EXPECT_TRUE(test_support::WaitUntil([&] { return !t.Text("EditA").isEmpty(); }));
     }},
    {"ActionIndicator_shown_on_its_box", [](PowMesAndGenBindings& t) {
         t.Press(Qt::Key_F6);
         EXPECT_TRUE(t.Find<QCheckBox>("CheckBoxIndicator")->isChecked());
     }},
    {"CheckBoxIndicator", [](PowMesAndGenBindings& t) {
         t.ClickBox("CheckBoxIndicator");
         EXPECT_TRUE(t.Find<QAction>("ActionIndicator")->isChecked());
     }},
    {"CheckBoxIndFreq", [](PowMesAndGenBindings& t) {
         t.ClickBox("CheckBoxIndFreq");
         EXPECT_TRUE(t.Find<QWidget>("EditIndFreq")->isEnabled());
     }},
    {"ListBoxes", [](PowMesAndGenBindings& t) { // a double click on any unit list sets all three
         const char* lists[] = {"ListBoxA", "ListBoxB", "ListBoxR"};
         int row = 1;
         for (const char* list : lists) {
             auto* units = t.Find<QListWidget>(list);
             const QPoint at = units->visualItemRect(units->item(row)).center();
             QTest::mouseClick(units->viewport(), Qt::LeftButton, {}, at);
             QTest::mouseDClick(units->viewport(), Qt::LeftButton, {}, at);
             for (const char* each : lists)
                 EXPECT_EQ(t.Find<QListWidget>(each)->currentRow(), row) << list << " " << each;
             row = 1 - row;
         }
     }},
    {"BitBtnAdd", [](PowMesAndGenBindings& t) {
         t.Click("BitBtnAdd");
         EXPECT_EQ(t.PresetCount(), 1);
     }},
    {"BitBtnRemove", [](PowMesAndGenBindings& t) {
         t.Logic().OnAddPreset();
         t.Click("BitBtnRemove");
         EXPECT_EQ(t.PresetCount(), 0);
     }},
    {"BitBtnApply", [](PowMesAndGenBindings& t) {
         t.SetValue("edt_start_freq", 1500);
         t.Logic().OnAddPreset();
         t.SetValue("edt_start_freq", 3000);
         t.Click("BitBtnApply");
         EXPECT_EQ(t.Value("edt_start_freq"), 1500);
     }},
    {"ListViewPreset", [](PowMesAndGenBindings& t) {
         t.SetValue("edt_start_freq", 1500);
         t.Logic().OnAddPreset();
         t.SetValue("edt_start_freq", 3000);
         auto* list = t.Find<QTreeWidget>("ListViewPreset");
         const QPoint row = list->visualItemRect(list->topLevelItem(0)).center();
         QTest::mouseClick(list->viewport(), Qt::LeftButton, {}, row);
         QTest::mouseDClick(list->viewport(), Qt::LeftButton, {}, row);
         EXPECT_EQ(t.Value("edt_start_freq"), 1500);
     }},
    {"TreeViewMode", [](PowMesAndGenBindings& t) {
         auto* tree = t.Find<QTreeWidget>("TreeViewMode");
         QTest::mouseClick(tree->viewport(), Qt::LeftButton, {}, tree->visualItemRect(tree->topLevelItem(2)).center());
         EXPECT_TRUE(t.Find<QWidget>("edt_points_number")->isEnabled());
     }},
    {"ActionCalibData", [](PowMesAndGenBindings& t) {
         QTest::keyClick(t.window, Qt::Key_K, Qt::ControlModifier);
         EXPECT_EQ(t.dialogsShown, std::vector<std::string>{"ActionCalibData"});
     }},
    {"N4", [](PowMesAndGenBindings& t) {
         t.Find<QAction>("N4")->trigger(); // a menu item without a key
         EXPECT_EQ(t.dialogsShown, std::vector<std::string>{"N4"});
     }},
    {"HelpDeviceInfoItem", [](PowMesAndGenBindings& t) {
         QTest::keyClick(t.window, Qt::Key_I, Qt::ControlModifier);
         EXPECT_EQ(t.dialogsShown, std::vector<std::string>{"HelpDeviceInfoItem"});
     }},
    {"HelpAboutItem", [](PowMesAndGenBindings& t) {
         t.Find<QAction>("HelpAboutItem")->trigger();
         EXPECT_EQ(t.dialogsShown, std::vector<std::string>{"HelpAboutItem"});
     }},
};

TEST_P(PowMesAndGenBindings, TheControlRunsItsHandler)
{
    Open();
    GetParam().use(*this);
    EXPECT_EQ(messages.Texts(), std::vector<std::string>{});
}

INSTANTIATE_TEST_SUITE_P(EachControl, PowMesAndGenBindings, ::testing::ValuesIn(BindingCases),
                         [](const auto& info) { return std::string(info.param.control); });

TEST_F(TfmPowMesAndGenTest, OpensWithTheRangeOfTheInstrumentAndFourModes)
{
    Open();
    EXPECT_EQ(Value("edt_stop_freq"), 4000);
    EXPECT_EQ(Value("edt_cnt_freq"), 2005);
    EXPECT_EQ(Value("edt_delta_freq"), 3990);
    EXPECT_EQ(Value("edt_step_freq"), 100);
    EXPECT_EQ(Value("edt_points_number"), 40);
    EXPECT_EQ(Find<QTreeWidget>("TreeViewMode")->topLevelItemCount(), 4);
    EXPECT_TRUE(Find<QAction>("ActionStart")->isEnabled());
    EXPECT_FALSE(Running());
    EXPECT_EQ(window->windowTitle().toStdString(), "Синтезатор частот и индикатор мощности 127.0.0.1 (К5Т-04)");
}

// A frequency typed beyond the К5Т-04 while the generator sweeps is refused at its edit, naming
// the edit and the range, whether committed with Return or by leaving the edit; the edits keep
// their values and the instrument gets nothing: a start typed after it reaches the sweep with
// no box between.
TEST_F(TfmPowMesAndGenTest, AFrequencyBeyondTheK5T04IsRefusedAtItsEditAndNothingIsSent)
{
    struct Case {
        const char* edit;
        bool leave; // committed by leaving the edit, not with Return
        std::string text;
    };
    const std::string range04 = " МГц: диапазон прибора К5Т-04 10…4000 МГц.";
    const Case cases[] = {
        {"edt_start_freq", false, "Значение поля ввода \"Диапазон, МГц\" должно быть от 10 до 4000" + range04},
        {"edt_stop_freq", false, "Значение поля ввода \"Диапазон, МГц\" должно быть от 10 до 4000" + range04},
        {"edt_cnt_freq", false, "Значение поля ввода \"Центр, МГц\" должно быть от 10 до 4000" + range04},
        {"edt_delta_freq", false, "Значение поля ввода \"Полоса, МГц\" должно быть от 0 до 3990" + range04},
        {"edt_stop_freq", true, "Значение поля ввода \"Диапазон, МГц\" должно быть от 10 до 4000" + range04},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.edit + std::string(c.leave ? " left" : " Return"));
        OpenModel(false);
        ASSERT_TRUE(SweepByFrequency());
        const char* const frequencies[] = {"edt_start_freq", "edt_stop_freq", "edt_cnt_freq", "edt_delta_freq"};
        std::map<std::string, double> before;
        for (const char* name : frequencies)
            before[name] = Value(name);
        auto* edit = Find<components::TZlvSpinEdit>(c.edit);
        if (c.leave) {
            edit->setFocus();
            edit->selectAll();
            QTest::keyClicks(edit, "4001");
            QFocusEvent leave(QEvent::FocusOut, Qt::TabFocusReason);
            QApplication::sendEvent(edit, &leave);
            test_support::WaitUntil([&] { return !messages.shown.empty(); }, 2000);
        } else {
            Type(c.edit, "4001");
        }
        ASSERT_EQ(messages.Texts(), std::vector<std::string>{c.text});
        EXPECT_EQ(messages.shown[0].icon, components::Icon::Error);
        for (const char* name : frequencies)
            EXPECT_EQ(Value(name), before[name]) << name;

        Type("edt_start_freq", "20");
        EXPECT_TRUE(Settled());
        EXPECT_EQ(Value("edt_start_freq"), 20);
        EXPECT_EQ(messages.Texts(), std::vector<std::string>{c.text});
        EXPECT_TRUE(Running());
    }
    test_support::SaveScreenshot(*window, "power_meter_k5t04_refused");
}

// A К5Т-18 names its model in the title, opens with its range and takes 4001 MHz; a centre
// or span committed beyond its range narrows the span about the centre, and the sweep follows.
TEST_F(TfmPowMesAndGenTest, AK5T18WindowTakesItsRangeAndKeepsCentreAndSpanWithinIt)
{
    OpenModel(true);
    EXPECT_EQ(window->windowTitle().toStdString(), "Синтезатор частот и индикатор мощности 127.0.0.1 (К5Т-18)");
    EXPECT_EQ(Value("edt_stop_freq"), 20000);
    EXPECT_EQ(Value("edt_cnt_freq"), 10005);
    EXPECT_EQ(Value("edt_delta_freq"), 19990);
    ASSERT_TRUE(SweepByFrequency());

    Type("edt_start_freq", "4001");
    EXPECT_TRUE(Settled());
    EXPECT_EQ(Value("edt_start_freq"), 4001);

    // 4001 ± 7995 would start below 10 MHz: the span narrows to 2 × 3991.
    Type("edt_cnt_freq", "4001");
    EXPECT_EQ(Value("edt_delta_freq"), 7982);
    EXPECT_EQ(Value("edt_start_freq"), 10);
    EXPECT_EQ(Value("edt_stop_freq"), 7992);
    EXPECT_TRUE(Settled());
    // The instrument sweeps whole steps up to the stop typed, which stays.
    const double centre = Value("edt_cnt_freq");
    Type("edt_delta_freq", "10000");
    EXPECT_EQ(Value("edt_delta_freq"), 2 * (centre - 10));
    EXPECT_EQ(Value("edt_start_freq"), 10);
    EXPECT_EQ(Value("edt_stop_freq"), 2 * centre - 10);
    EXPECT_TRUE(Settled());
    EXPECT_TRUE(Running());
    EXPECT_EQ(messages.Texts(), std::vector<std::string>{});
    test_support::SaveScreenshot(*window, "power_meter_k5t18");
}

// Profiles and presets are shared by the windows of every model: a profile a К5Т-18 window
// saved opens in a К5Т-04 window clipped to its range with one box, centre, span and points
// following start and stop, and sweeps with no other box; a preset beyond the К5Т-04 is named
// and not applied.
TEST_F(TfmPowMesAndGenTest, AK5T18ProfileAndPresetMeetAK5T04WindowWithinItsRange)
{
    OpenModel(true);
    Type("edt_start_freq", "15000");
    QTest::mouseClick(Find<QPushButton>("BitBtnAdd"), Qt::LeftButton);
    Type("edt_start_freq", "1000");
    auto* tree = Find<QTreeWidget>("TreeViewMode");
    QTest::mouseClick(tree->viewport(), Qt::LeftButton, {}, tree->visualItemRect(tree->topLevelItem(2)).center());
    Type("edt_stop_freq", "15000");
    const auto profile = folder.path() / "k5t18.xml";
    messages.fileNames.push_back(profile.string());
    QTest::keyClick(window, Qt::Key_S, Qt::ControlModifier);
    ASSERT_TRUE(std::filesystem::exists(profile));

    OpenModel(false);
    messages.fileNames.push_back(profile.string());
    QTest::keyClick(window, Qt::Key_O, Qt::ControlModifier);
    tree = Find<QTreeWidget>("TreeViewMode");
    EXPECT_EQ(tree->currentItem(), tree->topLevelItem(2));
    const std::pair<const char*, double> held[] = {{"edt_start_freq", 1000}, {"edt_stop_freq", 4000},
                                                   {"edt_cnt_freq", 2500},   {"edt_delta_freq", 3000},
                                                   {"edt_points_number", 31}};
    for (const auto& [name, value] : held)
        EXPECT_EQ(Value(name), value) << name;
    const std::string clipped = "Частоты профиля вне диапазона прибора К5Т-04 10…4000 МГц:\n\"Параметры частоты\": "
                                "поле ввода \"Диапазон, МГц\" 15000 МГц — значения ограничены диапазоном прибора: "
                                "1000…4000 МГц.";
    EXPECT_EQ(messages.Texts(), std::vector<std::string>{clipped});
    Press(Qt::Key_F5);
    EXPECT_TRUE(Settled());
    EXPECT_EQ(EmulatorPoints(), 31u);
    EXPECT_EQ(messages.Texts(), std::vector<std::string>{clipped});

    ASSERT_TRUE(Stop());
    QTest::mouseClick(tree->viewport(), Qt::LeftButton, {}, tree->visualItemRect(tree->topLevelItem(0)).center());
    const double start = Value("edt_start_freq");
    auto* presets = Find<QTreeWidget>("ListViewPreset");
    ASSERT_EQ(presets->topLevelItemCount(), 1);
    QTest::mouseClick(presets->viewport(), Qt::LeftButton, {}, presets->visualItemRect(presets->topLevelItem(0)).center());
    QTest::mouseClick(Find<QPushButton>("BitBtnApply"), Qt::LeftButton);
    EXPECT_EQ(messages.Texts(), (std::vector<std::string>{clipped, "Частота предустановки 15000 МГц вне диапазона "
                                                                   "прибора К5Т-04 10…4000 МГц: оставлены частота и "
                                                                   "мощность окна."}));
    EXPECT_EQ(Value("edt_start_freq"), start);
}

// A profile a К5Т-18 window saved (Ctrl+S) opened in a К5Т-04 window (Ctrl+O): a range within the
// К5Т-04 is taken without a word; one reaching beyond it is clipped to it while a span remains,
// and one wholly beyond it leaves the window's own range; one box names the profile's values
// beyond and what the fields took. Centre, span and points follow, and F5 sweeps what they show.
TEST_F(TfmPowMesAndGenTest, AK5T18ProfileOnAK5T04IsFittedToItsRangeNamedAndSweptAsShown)
{
    struct Case {
        const char* name;
        const char *start, *stop; // typed in the К5Т-18 window
        double shownStart, shownStop, points;
        std::string text;
    };
    const std::string head = "Частоты профиля вне диапазона прибора К5Т-04 10…4000 МГц:\n"
                             "\"Параметры частоты\": поле ввода \"Диапазон, МГц\" ";
    const Case cases[] = {
        {"wholly beyond", "12000", "18000", 500, 1500, 11,
         head + "12000…18000 МГц — оставлены значения окна 500…1500 МГц."},
        {"partly beyond", "2000", "6000", 2000, 4000, 21,
         head + "6000 МГц — значения ограничены диапазоном прибора: 2000…4000 МГц."},
        {"within", "1000", "3000", 1000, 3000, 21, ""},
    };
    const auto profile = folder.path() / "k5t18.xml";
    for (const Case& c : cases) {
        SCOPED_TRACE(c.name);
        OpenModel(true);
        ChooseMode(2);
        Type("edt_start_freq", c.start);
        Type("edt_stop_freq", c.stop);
        messages.fileNames.push_back(profile.string());
        QTest::keyClick(window, Qt::Key_S, Qt::ControlModifier);
        ASSERT_TRUE(std::filesystem::exists(profile));

        OpenModel(false);
        ChooseMode(2);
        Type("edt_start_freq", "500");
        Type("edt_stop_freq", "1500");
        messages.fileNames.push_back(profile.string());
        QTest::keyClick(window, Qt::Key_O, Qt::ControlModifier);
        EXPECT_EQ(messages.Texts(), c.text.empty() ? std::vector<std::string>{} : std::vector<std::string>{c.text});
        if (!messages.shown.empty()) {
            EXPECT_EQ(messages.shown[0].icon, components::Icon::Warning);
            test_support::SaveScreenshot(*window, "power_meter_k5t18_profile_on_k5t04");
        }
        const std::pair<const char*, double> shown[] = {
            {"edt_start_freq", c.shownStart}, {"edt_stop_freq", c.shownStop},
            {"edt_cnt_freq", (c.shownStart + c.shownStop) / 2}, {"edt_delta_freq", c.shownStop - c.shownStart},
            {"edt_step_freq", 100}, {"edt_points_number", c.points}};
        for (const auto& [name, value] : shown)
            EXPECT_EQ(Value(name), value) << name;
        Press(Qt::Key_F5);
        ASSERT_TRUE(Running());
        EXPECT_TRUE(Settled());
        EXPECT_EQ(EmulatorPoints(), c.points);
        EXPECT_EQ(Value("edt_points_number"), c.points);
        EXPECT_EQ(messages.shown.size(), c.text.empty() ? 0u : 1u);
    }
}

// On a К5Т-04 the points shown are the points swept, whatever moved the range: a span typed moves
// start and stop about the centre, a centre left with Tab narrows the span to the model's edge, and
// F5 sweeps as many points as "Число точек" shows.
TEST_F(TfmPowMesAndGenTest, ThePointsShownAreThePointsSweptWhenCentreOrSpanMoveTheRange)
{
    struct Case {
        const char* edit;
        const char* text;
        test_support::Leave leave;
        double start, stop, points;
    };
    const Case cases[] = {
        {"edt_cnt_freq", "3900", test_support::Leave::Tab, 3800, 4000, 3},
        {"edt_delta_freq", "1000", test_support::Leave::Return, 1505, 2505, 11},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.edit);
        OpenModel(false);
        ChooseMode(2);
        test_support::TypeAndLeave(*Find<components::TZlvSpinEdit>(c.edit), c.text, c.leave,
                                   *Find<QWidget>("edt_points_number"));
        EXPECT_EQ(Value("edt_start_freq"), c.start);
        EXPECT_EQ(Value("edt_stop_freq"), c.stop);
        EXPECT_EQ(Value("edt_step_freq"), 100);
        EXPECT_EQ(Value("edt_points_number"), c.points);
        Press(Qt::Key_F5);
        ASSERT_TRUE(Running());
        EXPECT_TRUE(Settled());
        EXPECT_EQ(EmulatorPoints(), c.points);
        EXPECT_EQ(Value("edt_points_number"), c.points);
        EXPECT_EQ(messages.Texts(), std::vector<std::string>{});
    }
    test_support::SaveScreenshot(*window, "power_meter_points_follow_span");
}

// On a К5Т-04 the points typed in "Число точек" are the points swept, whether they divide the range
// or not, over a narrow range or the whole one: the step shown is one the instrument takes (whole
// Hz) that makes that count, and F5 sweeps it. A count no whole-Hz step makes over a narrow range
// shows, once committed, the count its step sweeps; so does a step typed.
TEST_F(TfmPowMesAndGenTest, ThePointsTypedAreThePointsSwept)
{
    struct Case {
        const char *start, *stop, *edit, *text;
        test_support::Leave leave;
        double step, swept;
    };
    const Case cases[] = {
        {"10", "110", "edt_points_number", "7", test_support::Leave::Return, 16.666666, 7},
        {"10", "4000", "edt_points_number", "1999", test_support::Leave::Tab, 1.996996, 1999},
        {"1000", "1100", "edt_points_number", "11", test_support::Leave::Return, 10, 11},
        {"10", "4000", "edt_points_number", "3001", test_support::Leave::Tab, 1.33, 3001},
        {"10", "11", "edt_points_number", "3001", test_support::Leave::Tab, 0.000333, 3004},
        {"10", "10.7", "edt_step_freq", "0.1", test_support::Leave::Return, 0.1, 8},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(std::string(c.start) + "…" + c.stop + ", " + c.edit + " " + c.text);
        OpenModel(false);
        ChooseMode(2);
        Type("edt_start_freq", c.start);
        Type("edt_stop_freq", c.stop);
        test_support::TypeAndLeave(*Find<components::TZlvSpinEdit>(c.edit), c.text, c.leave,
                                   *Find<QWidget>("edt_cnt_freq"));
        EXPECT_EQ(Value("edt_step_freq"), c.step);
        EXPECT_EQ(Value("edt_points_number"), c.swept);
        Press(Qt::Key_F5);
        ASSERT_TRUE(Running());
        EXPECT_TRUE(Settled());
        EXPECT_EQ(EmulatorPoints(), c.swept);
        EXPECT_EQ(Value("edt_points_number"), c.swept);
        EXPECT_EQ(Value("edt_step_freq"), c.step);
        EXPECT_EQ(messages.Texts(), std::vector<std::string>{});
    }
    test_support::SaveScreenshot(*window, "power_meter_points_typed");
}

// A step typed in "Шаг, МГц" that the instrument cannot take is refused at its field, once, naming
// the steps the field takes and why, and the field shows its step again: one that would sweep
// more points than the instrument takes (the smallest the range allows is taken), one larger
// than the model's plan can send (a К5Т-04's takes 4294,967295 MHz), and one larger than the
// window's own largest, 20000 MHz, which a К5Т-18's plan would hold. Any step between stays the
// user's through Старт and the instrument's answer, one as large as the span or larger, which
// sweeps one frequency, among them: Старт sends what the fields show, start, points and step, the
// fields keep showing it (the user's stop stays, the instrument's last point within it), and the
// next Старт sends the same.
TEST_F(TfmPowMesAndGenTest, AStepTheInstrumentCannotTakeIsRefusedAndEachStartSendsWhatIsShown)
{
    using test_support::Leave;
    struct Case {
        bool model18;
        const char* text;
        Leave leave;
        std::string refusal; // none for a step taken
        double step, points; // shown, then sent
    };
    const std::string steps04 = "Значение поля ввода \"Шаг, МГц\" должно быть от 0,797841 до 4294,967295 МГц: ";
    const std::string steps18 = "Значение поля ввода \"Шаг, МГц\" должно быть от 3,997201 до 20000 МГц: ";
    const std::string points04 = steps04 + "в диапазоне 10…4000 МГц не более 5001 точки.";
    const std::string points18 = steps18 + "в диапазоне 10…20000 МГц не более 5001 точки.";
    const std::string larger04 = steps04 + "больший шаг прибор К5Т-04 не принимает.";
    const std::string larger18 = steps18 + "в этом окне шаг не более 20000 МГц.";
    const Case cases[] = {
        {false, "0,5", Leave::Tab, points04, 100, 40},
        {false, "0,01", Leave::Return, points04, 100, 40},
        {false, "0,000001", Leave::Tab, points04, 100, 40},
        {false, "0,797841", Leave::Tab, "", 0.797841, 5001},
        {false, "5000", Leave::Tab, larger04, 100, 40},
        {false, "4294,967296", Leave::Return, larger04, 100, 40},
        {false, "4294,967295", Leave::Tab, "", 4294.967295, 1},
        {false, "4294", Leave::Tab, "", 4294, 1},
        {false, "3991", Leave::Tab, "", 3991, 1},
        {false, "3990", Leave::Tab, "", 3990, 2}, // the span exactly
        {true, "1", Leave::Tab, points18, 100, 200},
        {true, "3,997201", Leave::Return, "", 3.997201, 5001},
        {true, "20001", Leave::Tab, larger18, 100, 200},
        {true, "20000", Leave::Tab, "", 20000, 1},
        {true, "19991", Leave::Return, "", 19991, 1},
        {true, "19990", Leave::Tab, "", 19990, 2}, // the span exactly
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(std::string(c.model18 ? "К5Т-18 " : "К5Т-04 ") + c.text);
        OpenModel(c.model18, true);
        ChooseMode(2);
        const double stop = c.model18 ? 20000 : 4000;
        test_support::TypeAndLeave(*Find<components::TZlvSpinEdit>("edt_step_freq"), c.text, c.leave,
                                   *Find<QWidget>("edt_cnt_freq"));
        const std::size_t boxes = c.refusal.empty() ? 0 : 1;
        if (boxes != 0) {
            ASSERT_TRUE(test_support::WaitUntil([&] { return !messages.shown.empty(); }));
            EXPECT_EQ(messages.Texts(), std::vector<std::string>{c.refusal});
            EXPECT_EQ(messages.shown[0].icon, components::Icon::Error);
        }
        EXPECT_EQ(Value("edt_step_freq"), c.step);
        EXPECT_EQ(Value("edt_points_number"), c.points);

        const FrequencyPlan plan{10e6, c.points, std::round(c.step * 1e6)};
        const std::pair<const char*, double> shown[] = {{"edt_start_freq", 10}, {"edt_stop_freq", stop},
                                                        {"edt_step_freq", c.step}, {"edt_points_number", c.points}};
        for (const int start : {1, 2}) {
            SCOPED_TRACE(start == 1 ? "Старт" : "Стоп, Старт");
            if (start == 2) {
                ASSERT_TRUE(Stop());
            }
            const std::size_t before = PlanCount();
            ClickStart();
            ASSERT_TRUE(Running());
            EXPECT_EQ(SweptPlan(before), plan);
            for (const auto& [name, value] : shown)
                EXPECT_EQ(Value(name), value) << name;
        }
        EXPECT_EQ(messages.shown.size(), boxes);
        if (c.model18 && boxes != 0)
            test_support::SaveScreenshot(*window, "power_meter_step_refused");
    }
}

// A step being typed meets its bounds when it is committed, not when another field commits
// meanwhile (the wheel over the power field, the focus left in the step field): the refusal
// comes then, and the step shown before stays.
TEST_F(TfmPowMesAndGenTest, AStepBeingTypedIsRefusedWhenCommittedWhateverIsCommittedMeanwhile)
{
    OpenModel(false);
    ChooseMode(2);
    auto* step = Find<components::TZlvSpinEdit>("edt_step_freq");
    QTest::mouseClick(step, Qt::LeftButton);
    step->selectAll();
    QTest::keyClicks(step, "0,5");
    auto* power = Find<components::TZlvSpinEdit>("edt_power_level");
    QWheelEvent wheel(QPointF(5, 5), power->mapToGlobal(QPointF(5, 5)), QPoint(), QPoint(0, 120), Qt::NoButton,
                      Qt::NoModifier, Qt::NoScrollPhase, false);
    QApplication::sendEvent(power, &wheel);
    ASSERT_EQ(Value("edt_power_level"), -9.5);
    ASSERT_TRUE(step->hasFocus());
    EXPECT_EQ(Value("edt_step_freq"), 0.5);
    QTest::keyClick(step, Qt::Key_Tab);
    ASSERT_TRUE(test_support::WaitUntil([&] { return !messages.shown.empty(); }));
    EXPECT_EQ(messages.Texts(), std::vector<std::string>{"Значение поля ввода \"Шаг, МГц\" должно быть от 0,797841 до "
                                                         "4294,967295 МГц: в диапазоне 10…4000 МГц не более 5001 точки."});
    EXPECT_EQ(Value("edt_step_freq"), 100);
    EXPECT_EQ(Value("edt_points_number"), 40);
}

// A range widened under a small step, by a start typed or a preset, raises the step to the
// smallest the new range allows, as the points show, and Старт sends that.
TEST_F(TfmPowMesAndGenTest, ARangeWidenedUnderASmallStepRaisesItToTheSmallestAllowed)
{
    OpenModel(true, true);
    Type("edt_start_freq", "10");
    QTest::mouseClick(Find<QPushButton>("BitBtnAdd"), Qt::LeftButton);
    ChooseMode(2);
    Type("edt_start_freq", "15000");
    Type("edt_step_freq", "1");
    ASSERT_EQ(Value("edt_points_number"), 5001);
    test_support::TypeAndLeave(*Find<components::TZlvSpinEdit>("edt_start_freq"), "10000", test_support::Leave::Tab,
                               *Find<QWidget>("edt_cnt_freq"));
    EXPECT_EQ(Value("edt_step_freq"), 1.999601);
    EXPECT_EQ(Value("edt_points_number"), 5001);

    ChooseMode(0);
    auto* presets = Find<QTreeWidget>("ListViewPreset");
    QTest::mouseClick(presets->viewport(), Qt::LeftButton, {}, presets->visualItemRect(presets->topLevelItem(0)).center());
    QTest::mouseClick(Find<QPushButton>("BitBtnApply"), Qt::LeftButton);
    EXPECT_EQ(Value("edt_start_freq"), 10);
    EXPECT_EQ(Value("edt_step_freq"), 3.997201);
    EXPECT_EQ(Value("edt_points_number"), 5001);
    ChooseMode(2);
    Press(Qt::Key_F5);
    EXPECT_EQ(SweptPlan(), (FrequencyPlan{10e6, 5001, 3997201}));
    EXPECT_EQ(messages.Texts(), std::vector<std::string>{});
}

// Gives the spin edit `edit` the text `value` in a saved profile, as a hand or an older program
// may have written it.
void RewriteProfileItem(const std::filesystem::path& file, const std::string& edit, const std::string& value)
{
    std::string text;
    {
        std::ifstream in(file, std::ios::binary);
        text.assign(std::istreambuf_iterator<char>(in), {});
    }
    const std::size_t item = text.find("Name=\"" + edit + "\"");
    ASSERT_NE(item, std::string::npos) << edit << " in " << text;
    const std::size_t at = text.find("Text=\"", item) + 6;
    text.replace(at, text.find('"', at) - at, value);
    std::ofstream(file, std::ios::binary | std::ios::trunc) << text;
}

// A profile whose step is not the one its start, stop and points make (edited by hand, or kept
// by an older program) opens with its own step, the points following it, and Старт sends that.
TEST_F(TfmPowMesAndGenTest, AProfilesStepIsTakenWhateverItsPointsSay)
{
    OpenModel(false, true);
    ChooseMode(2);
    Type("edt_start_freq", "10");
    Type("edt_stop_freq", "110");
    Type("edt_points_number", "7");
    ASSERT_EQ(Value("edt_step_freq"), 16.666666);
    const auto file = folder.path() / "step.xml";
    messages.fileNames.push_back(file.string());
    QTest::keyClick(window, Qt::Key_S, Qt::ControlModifier);
    RewriteProfileItem(file, "edt_step_freq", "3");

    OpenModel(false, true);
    messages.fileNames.push_back(file.string());
    QTest::keyClick(window, Qt::Key_O, Qt::ControlModifier);
    const std::pair<const char*, double> shown[] = {
        {"edt_start_freq", 10}, {"edt_stop_freq", 110}, {"edt_step_freq", 3}, {"edt_points_number", 34}};
    for (const auto& [name, v] : shown)
        EXPECT_EQ(Value(name), v) << name;
    Press(Qt::Key_F5);
    ASSERT_TRUE(Running());
    EXPECT_EQ(SweptPlan(), (FrequencyPlan{10e6, 34, 3e6}));
    EXPECT_EQ(messages.Texts(), std::vector<std::string>{});
}

// A profile whose step the window cannot take over the range it opens with (edited by hand, or
// kept by an older program or a window of another model) opens with the step raised to the
// smallest or lowered to the largest, and the profile's one box names its step, the step taken
// and why, after what its range fit took, if anything; Старт sends what the fields show.
TEST_F(TfmPowMesAndGenTest, AProfilesStepBeyondTheStepsTakenIsToldInTheProfilesOneBox)
{
    struct Case {
        const char *start, *stop, *step; // in the profile
        double shownStart, shownStop, shownStep, points;
        std::string text;
    };
    const std::string step = "Шаг профиля вне допустимых значений:\n\"Параметры частоты\": поле ввода \"Шаг, МГц\" ";
    const std::string range = "Частоты профиля вне диапазона прибора К5Т-04 10…4000 МГц:\n\"Параметры частоты\": поле "
                              "ввода \"Диапазон, МГц\" 6000 МГц — значения ограничены диапазоном прибора: 2000…4000 МГц.";
    const Case cases[] = {
        {"10", "4000", "0,01", 10, 4000, 0.797841, 5001,
         step + "0,01 МГц — взят шаг 0,797841 МГц: в диапазоне 10…4000 МГц не более 5001 точки."},
        {"10", "4000", "5000", 10, 4000, 4294.967295, 1,
         step + "5000 МГц — взят шаг 4294,967295 МГц: больший шаг прибор К5Т-04 не принимает."},
        {"2000", "6000", "0,01", 2000, 4000, 0.399921, 5001,
         range + "\n" + step + "0,01 МГц — взят шаг 0,399921 МГц: в диапазоне 2000…4000 МГц не более 5001 точки."},
    };
    const auto file = folder.path() / "step.xml";
    for (const Case& c : cases) {
        SCOPED_TRACE(std::string(c.start) + "…" + c.stop + " by " + c.step);
        OpenModel(false, true);
        ChooseMode(2);
        messages.fileNames.push_back(file.string());
        QTest::keyClick(window, Qt::Key_S, Qt::ControlModifier);
        RewriteProfileItem(file, "edt_start_freq", c.start);
        RewriteProfileItem(file, "edt_stop_freq", c.stop);
        RewriteProfileItem(file, "edt_step_freq", c.step);

        OpenModel(false, true);
        messages.fileNames.push_back(file.string());
        QTest::keyClick(window, Qt::Key_O, Qt::ControlModifier);
        EXPECT_EQ(messages.Texts(), std::vector<std::string>{c.text});
        ASSERT_EQ(messages.shown.size(), 1u);
        EXPECT_EQ(messages.shown[0].icon, components::Icon::Warning);
        const std::pair<const char*, double> shown[] = {{"edt_start_freq", c.shownStart},
                                                        {"edt_stop_freq", c.shownStop},
                                                        {"edt_step_freq", c.shownStep},
                                                        {"edt_points_number", c.points}};
        for (const auto& [name, value] : shown)
            EXPECT_EQ(Value(name), value) << name;
        Press(Qt::Key_F5);
        ASSERT_TRUE(Running());
        EXPECT_EQ(SweptPlan(), (FrequencyPlan{c.shownStart * 1e6, c.points, std::round(c.shownStep * 1e6)}));
        EXPECT_EQ(messages.shown.size(), 1u);
    }
    test_support::SaveScreenshot(*window, "power_meter_profile_step_taken");
}

// The emulator comes back as the other model under an open window (its model switched with its
// own control, its connections dropped as a restart drops them): the window names both models,
// stops, and the instrument gets none of the window's plan, then or at the next start.
TEST_F(TfmPowMesAndGenTest, AnInstrumentOfAnotherModelAfterAReconnectIsNamedAndGetsNoPlan)
{
    for (const bool model18 : {false, true}) {
        SCOPED_TRACE(model18 ? "К5Т-18 window" : "К5Т-04 window");
        OpenModel(model18);
        ASSERT_TRUE(SweepByFrequency());
        emulator->Run([model18](emu::EmulatorServer& s) {
            s.SetModel18(!model18);
            s.DisconnectAll();
        });
        const std::string told = "Прибор определился как " + std::string(model18 ? "К5Т-04" : "К5Т-18") +
                                 ", а окно открыто для " + (model18 ? "К5Т-18" : "К5Т-04");
        for (std::size_t start = 1; start <= 2; ++start) {
            if (start == 2)
                Press(Qt::Key_F5);
            ASSERT_TRUE(test_support::WaitUntil([&] { return messages.shown.size() == start && !Running(); }));
            EXPECT_TRUE(messages.shown.back().text.starts_with(told)) << messages.shown.back().text;
            EXPECT_EQ(EmulatorPoints(), 1u); // the identification's one-point probes only
        }
    }
}

// On a К5Т-18 a centre typed for the frequency sweep is committed as Return commits it however the
// user leaves its edit: with Tab, with a click on another edit, or with F5 or a click on Старт,
// which leave the focus where it is. 18000 ± 9995 would reach beyond 20000 MHz, so the span
// narrows about the centre, and the instrument sweeps the range the four edits show.
TEST_F(TfmPowMesAndGenTest, ACentreLeftWithoutReturnIsCommittedAsReturnCommitsIt)
{
    using test_support::Leave;
    for (const auto& [leave, name] : test_support::LeaveWays) {
        SCOPED_TRACE(name);
        if (device)
            device->CloseWindows();
        device.reset();
        StartEmulator();
        emulator->Run([](emu::EmulatorServer& s) { s.SetModel18(true); });
        OpenOn(emulator->Port(), {2000, 500, 2000, 500});
        auto* tree = Find<QTreeWidget>("TreeViewMode");
        QTest::mouseClick(tree->viewport(), Qt::LeftButton, {},
                          tree->visualItemRect(tree->topLevelItem(2)).center());
        ASSERT_EQ(Value("edt_stop_freq"), 20000);
        auto* centre = Find<components::TZlvSpinEdit>("edt_cnt_freq");
        test_support::TypeAndLeave(*centre, "18000", leave, *Find<QWidget>("edt_points_number"));
        EXPECT_EQ(centre->hasFocus(), test_support::FocusStays(leave));
        if (leave == Leave::ClickOnStart)
            ClickStart();
        else
            Press(Qt::Key_F5);
        ASSERT_TRUE(Running());
        EXPECT_EQ(Value("edt_cnt_freq"), 18000);
        EXPECT_EQ(Value("edt_delta_freq"), 4000);
        EXPECT_EQ(Value("edt_start_freq"), 16000);
        EXPECT_EQ(Value("edt_stop_freq"), 20000);
        double start = 0, stop = 0;
        EXPECT_TRUE(test_support::WaitUntil([&] {
            emulator->Run([&](emu::EmulatorServer& s) {
                start = s.Device().Instrument().StartFrequencyMHz();
                stop = s.Device().Instrument().StopFrequencyMHz();
            });
            return start == 16000 && stop == 20000;
        })) << start << " … " << stop;
        EXPECT_EQ(messages.Texts(), std::vector<std::string>{});
    }
    EXPECT_TRUE(test_support::SaveScreenshot(*window, "power_meter_centre_left_k5t18"));
}

TEST_F(TfmPowMesAndGenTest, IndicatorShowsTheEmulatorsLevelsAndDoubleClickSwitchesToMilliwatts)
{
    Open();
    Type("edt_start_freq", "1000");
    Type("edt_power_level", "0");
    Press(Qt::Key_F6);
    ASSERT_TRUE(test_support::WaitUntil([&] { return !Text("EditR").isEmpty(); }));
    EXPECT_TRUE(Find<QCheckBox>("CheckBoxIndicator")->isChecked());
    // The generator is stopped: the emulator measures with its power as set.
    const double a = Text("EditA").toDouble();
    EXPECT_NEAR(a, EmulatorLevel(tables.reflection, 1000, 0), 0.05);
    EXPECT_NEAR(Text("EditB").toDouble(), EmulatorLevel(tables.transmission, 1000, 0), 0.05);
    EXPECT_EQ(Text("EditA").section('.', 1).size(), 2);
    test_support::SaveScreenshot(*window, "power_meter_indicator");

    auto* units = Find<QListWidget>("ListBoxB");
    const QRect mw = units->visualItemRect(units->item(1));
    QTest::mouseClick(units->viewport(), Qt::LeftButton, {}, mw.center());
    QTest::mouseDClick(units->viewport(), Qt::LeftButton, {}, mw.center());
    for (const char* list : {"ListBoxA", "ListBoxB", "ListBoxR"})
        EXPECT_EQ(Find<QListWidget>(list)->currentRow(), 1) << list;
    ASSERT_TRUE(test_support::WaitUntil([&] { return Text("EditA").section('.', 1).size() == 3; }));
    EXPECT_NEAR(Text("EditA").toDouble(), std::pow(10, a / 10), 0.01);

    // The generator started and stopped again: the indicator keeps measuring.
    Press(Qt::Key_F5);
    EXPECT_TRUE(Running());
    EXPECT_TRUE(Stop());
    Find<QLineEdit>("EditA")->clear();
    EXPECT_TRUE(test_support::WaitUntil([&] { return !Text("EditA").isEmpty(); }));

    // The correction frequency is typed once the synthesizer's is no longer used.
    auto* synthesizer = Find<QCheckBox>("CheckBoxIndFreq");
    QTest::mouseClick(synthesizer, Qt::LeftButton, {}, QPoint(8, synthesizer->height() / 2));
    EXPECT_FALSE(synthesizer->isChecked());
    EXPECT_TRUE(Find<QWidget>("EditIndFreq")->isEnabled());
}

TEST_F(TfmPowMesAndGenTest, SweepsStartAndStopWithF5AndEditsReachTheInstrumentAtOnce)
{
    Open();
    Type("edt_power_level", "15");
    auto* tree = Find<QTreeWidget>("TreeViewMode");
    for (int node : {2, 3, 1}) {
        SCOPED_TRACE(node);
        QTest::mouseClick(tree->viewport(), Qt::LeftButton, {},
                          tree->visualItemRect(tree->topLevelItem(node)).center());
        ASSERT_EQ(tree->currentItem(), tree->topLevelItem(node));
        Press(Qt::Key_F5);
        EXPECT_TRUE(Running());
        EXPECT_FALSE(tree->isEnabled());
        if (node == 2) { // the clamped power comes back into its edit
            ASSERT_TRUE(test_support::WaitUntil([&] { return Value("edt_power_level") == 10; }));
        } else if (node == 1) {
            EXPECT_TRUE(Find<QWidget>("GroupBoxAM")->isVisible());
            EXPECT_FALSE(Find<QWidget>("GroupBoxPower")->isVisible());
            test_support::SaveScreenshot(*window, "power_meter_am_running");
        }
        EXPECT_TRUE(Stop());
        EXPECT_TRUE(tree->isEnabled());
    }
    // The power sweep's answer may have rewritten the power: the fixed frequency starts from a
    // power typed anew, which the instrument clamps and the edit shows.
    Type("edt_power_level", "15");
    QTest::mouseClick(tree->viewport(), Qt::LeftButton, {},
                      tree->visualItemRect(tree->topLevelItem(0)).center());
    Press(Qt::Key_F5);
    ASSERT_TRUE(test_support::WaitUntil([&] { return EmulatorPower() == 10 && Value("edt_power_level") == 10; }));
    Type("edt_power_level", "-3");
    EXPECT_EQ(Value("edt_power_level"), -3);
    EXPECT_TRUE(test_support::WaitUntil([&] { return EmulatorPower() == -3; }));
    EXPECT_EQ(messages.Texts(), std::vector<std::string>{});
}

// ■ (F5) while the link drops the instrument's answers (TCP up, nothing comes back), on a link
// with the instrument's own answer time (100 s): the user is told within the end's short bound,
// once, that the output may still be on, naming the instrument and why in words; once the answers
// come through again, the RF-off's late answer settles it: nothing is sent again, and the user is
// told the output is off.
TEST_F(TfmPowMesAndGenTest,
       AStopTheSilentLinkKeptFromTheInstrumentIsToldAndItsRfOffSentOnceTheLinkIsBack)
{
    StartEmulator();
    cable = std::make_unique<test_support::LoopbackCable>(emulator->Port());
    OpenOn(cable->Port(), EthernetInterface::Timeouts{});
    Type("edt_power_level", "-3");
    ChooseMode(0);
    Press(Qt::Key_F5);
    ASSERT_TRUE(test_support::WaitUntil([&] { return EmulatorPower() == -3; }));
    cable->HoldAnswers(true);
    QElapsedTimer stopping;
    stopping.start();
    Press(Qt::Key_F5);
    ASSERT_TRUE(
        test_support::WaitUntil([&] { return !Running() && !messages.shown.empty(); }, 20000));
    EXPECT_LT(stopping.elapsed(), 4000);
    const std::vector<std::string> told = messages.Texts();
    ASSERT_EQ(told.size(), 1u);
    EXPECT_TRUE(told[0].starts_with("Выход СВЧ прибора 127.0.0.1:" + std::to_string(cable->Port()) +
                                    " может остаться включённым"))
        << told[0];
    EXPECT_NE(told[0].find("Вышло время ожидания ответа от прибора"), std::string::npos) << told[0];
    EXPECT_EQ(told[0].find("Неизвестная ошибка"), std::string::npos) << told[0];
    test_support::SaveScreenshot(*window, "power_meter_rf_off_owed");
    const std::size_t back = cable->Sent().size();
    cable->HoldAnswers(false);
    // The RF-off's answer, late, settles it: the user is told, and nothing is sent again.
    ASSERT_TRUE(test_support::WaitUntil([&] { return messages.Texts().size() >= 2; }, 20000));
    const std::string reached = messages.Texts()[1];
    EXPECT_TRUE(reached.starts_with("Выход СВЧ прибора 127.0.0.1:" + std::to_string(cable->Port()) +
                                    " выключен: команда выключения дошла до прибора."))
        << reached;
    test_support::SaveScreenshot(*window, "power_meter_rf_off_owed_reached");
    EXPECT_FALSE(test_support::RfOffSentSince(cable->Sent(), back));
    EXPECT_EQ(messages.Texts().size(), 2u);
}

// The window closed and its device ended while the link still drops the instrument's answers,
// with an RF-off owed: the window's end waits for the instrument no longer than the end's short
// bound (its own RF-off), the device's end not at all (its owed RF-off goes out on a thread of
// its own), and the program's end waits for that send's last try only: each of its waits the
// short bound, never the answer time.
TEST_F(TfmPowMesAndGenTest, TheEndsOfTheWindowAndTheDeviceNeverWaitOutASilentInstrument)
{
    StartEmulator();
    cable = std::make_unique<test_support::LoopbackCable>(emulator->Port());
    OpenOn(cable->Port(), EthernetInterface::Timeouts{});
    ChooseMode(0);
    Press(Qt::Key_F5);
    ASSERT_TRUE(test_support::WaitUntil(
        [&] { return Running() && EmulatorPower() == Value("edt_power_level"); }));
    cable->HoldAnswers(true);
    Press(Qt::Key_F5);
    ASSERT_TRUE(test_support::WaitUntil([&] { return !messages.shown.empty(); }, 20000));
    QElapsedTimer ending;
    ending.start();
    device->CloseWindows();
    window = nullptr;
    EXPECT_LT(ending.elapsed(), K5THardWare::EndingBound.count() + 1500);
    ending.restart();
    device.reset();
    EXPECT_LT(ending.elapsed(), 1000);
    ending.restart();
    EndOwedRfOffs();
    EXPECT_LT(ending.elapsed(), 10000); // the last try's waits, each the short bound
    EXPECT_EQ(messages.Texts().size(), 1u);
}

// The indicator on and off leaves the instrument at its slowest averaging; a generator sweep then
// goes at its own pace, and its stop reaches the instrument at once while the instrument still
// measures (its answer held): the RF output is switched off, and only then does the window show
// the generator stopped. Closing the window while it sweeps ends it as soon.
TEST_F(TfmPowMesAndGenTest, AGeneratorSweepStopsAtOnceWhateverTheIndicatorLeft)
{
    struct Case {
        const char* name;
        bool model18;
        int modeRow;
        bool close;
    };
    const Case cases[] = {
        {"K5T-18 frequency sweep stopped", true, 2, false},
        {"K5T-04 frequency sweep stopped", false, 2, false},
        {"K5T-04 power sweep stopped", false, 3, false},
        {"K5T-18 power sweep stopped", true, 3, false},
        {"K5T-18 frequency sweep closed", true, 2, true},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.name);
        OpenModel(c.model18, true);
        Press(Qt::Key_F6);
        ASSERT_TRUE(test_support::WaitUntil([&] { return !Text("EditA").isEmpty(); }));
        EXPECT_EQ(EmulatorAveraging(), emu::emulator::kMostAveraging);
        const std::size_t indicatorOff = cable->Sent().size();
        Press(Qt::Key_F6);
        // The indicator's last reading may still be on its way to the instrument; the RF output
        // is switched off after the instrument has answered on the connection that follows it.
        ASSERT_TRUE(test_support::WaitUntil(
            [&] { return test_support::RfOffSentSince(cable->Sent(), indicatorOff); }));
        ChooseMode(c.modeRow);
        clock.held = true;
        Press(Qt::Key_F5);
        ASSERT_TRUE(test_support::WaitUntil([&] { return clock.waiting.load(); }));
        EXPECT_EQ(EmulatorAveraging(), 3);
        const std::size_t before = cable->Sent().size();
        const auto stoppedWithRfOff = [&] { return test_support::RfOffSentSince(cable->Sent(), before); };
        if (c.close) {
            QElapsedTimer closing;
            closing.start();
            window->close();
            EXPECT_LT(closing.elapsed(), 3000);
            EXPECT_TRUE(stoppedWithRfOff());
        } else {
            Press(Qt::Key_F5);
            EXPECT_TRUE(Running()); // the RF output is still on
            ASSERT_TRUE(test_support::WaitUntil([&] { return !Running(); }, 3000));
            EXPECT_TRUE(stoppedWithRfOff());
        }
        EXPECT_TRUE(clock.waiting); // the answer is still held
        clock.held = false;
        EXPECT_EQ(messages.Texts(), std::vector<std::string>{});
    }
}

// ■ while the instrument, answering slowly, is still being set up for the generator's mode (the
// connection taken anew after the indicator's sweep given up, or the first one), or while it is
// still answering the power sweep's RF-on: the window shows stopping, and from the ■ on nothing
// switches the RF output on nor writes the power sweep's form, which sets it sweeping; it is
// switched off.
TEST_F(TfmPowMesAndGenTest, AStopDuringTheSetUpOfASlowInstrumentTurnsNoRfOutputOn)
{
    struct Case {
        const char* name;
        int modeRow;
        bool indicator;
        bool slowFromRfOn = false; // the instrument answers slowly from the RF-on, not from the start
    };
    const Case cases[] = {
        {"frequency sweep", 2, false},
        {"power sweep", 3, false},
        {"fixed frequency", 0, false},
        {"frequency sweep, the indicator on", 2, true},
        {"power sweep, the indicator on", 3, true},
        {"power sweep, slow from its RF-on", 3, false, true},
        {"power sweep, the indicator on, slow from its RF-on", 3, true, true},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.name);
        OpenModel(false, true);
        if (c.indicator) {
            Press(Qt::Key_F6);
            ASSERT_TRUE(test_support::WaitUntil([&] { return !Text("EditA").isEmpty(); }));
        }
        ChooseMode(c.modeRow);
        const std::size_t started = cable->Sent().size();
        const auto slowNow = [started](const std::vector<std::uint8_t>& sent) {
            return test_support::RfOnSentSince(sent, started);
        };
        if (c.slowFromRfOn)
            cable->HoldAnswersOnceSent(slowNow);
        else
            cable->HoldAnswers(true);
        Press(Qt::Key_F5);
        ASSERT_TRUE(test_support::WaitUntil([&] {
            const std::vector<std::uint8_t> sent = cable->Sent();
            return c.slowFromRfOn ? slowNow(sent) : sent.size() > started;
        }));
        const std::size_t stopped = cable->Sent().size();
        Press(Qt::Key_F5);
        cable->HoldAnswers(false);
        ASSERT_TRUE(test_support::WaitUntil([&] { return !Running(); }, 5000));
        EXPECT_TRUE(test_support::RfOffSentSince(cable->Sent(), stopped));
        EXPECT_FALSE(test_support::RfOnSentSince(cable->Sent(), stopped));
        EXPECT_FALSE(test_support::PowerSweepSentSince(cable->Sent(), stopped));
        EXPECT_EQ(messages.Texts(), std::vector<std::string>{});
    }
    test_support::SaveScreenshot(*window, "power_meter_stopped_in_set_up");
}

TEST_F(TfmPowMesAndGenTest, WaitingForTheSyncPulseShowsUntilStop)
{
    Open(true);
    auto* combo = Find<QComboBox>("ComboBoxSyncIn");
    combo->setCurrentIndex(1);
    Press(Qt::Key_F6);
    Press(Qt::Key_F5);
    auto* label = Find<QLabel>("LabelSyncro");
    ASSERT_TRUE(test_support::WaitUntil([&] { return label->isVisible(); }));
    test_support::SaveScreenshot(*window, "power_meter_sync_wait");
    EXPECT_FALSE(combo->isEnabled());
    Press(Qt::Key_F5);
    EXPECT_TRUE(test_support::WaitUntil([&] { return !label->isVisible(); }));
}

TEST_F(TfmPowMesAndGenTest, AnInstrumentErrorStopsTheWindowAndTheNextStartRunsAgain)
{
    Open();
    Press(Qt::Key_F6);
    Press(Qt::Key_F5);
    ASSERT_TRUE(test_support::WaitUntil([&] { return !Text("EditA").isEmpty(); }));
    emulator->Run([](emu::EmulatorServer& s) { s.InjectError(-32756); });
    ASSERT_TRUE(test_support::WaitUntil([&] { return !messages.shown.empty(); }));
    EXPECT_NE(messages.shown[0].text.find("Код ошибки: 0xFFFF800C (-32756)"), std::string::npos)
        << messages.shown[0].text;
    EXPECT_EQ(messages.shown[0].icon, components::Icon::Error);
    EXPECT_FALSE(Running());
    EXPECT_FALSE(Find<QCheckBox>("CheckBoxIndicator")->isChecked());
    EXPECT_FALSE(Find<QAction>("ActionIndicator")->isChecked());

    Find<QLineEdit>("EditA")->clear();
    Press(Qt::Key_F6);
    Press(Qt::Key_F5);
    EXPECT_TRUE(test_support::WaitUntil([&] { return !Text("EditA").isEmpty(); }));
    EXPECT_EQ(messages.shown.size(), 1u);
}

TEST_F(TfmPowMesAndGenTest, AVanishedEmulatorIsReportedAndANewOneOnItsPortMeasuresAgain)
{
    Open();
    const std::uint16_t port = emulator->Port();
    Press(Qt::Key_F6);
    ASSERT_TRUE(test_support::WaitUntil([&] { return !Text("EditA").isEmpty(); }));
    emulator.reset();
    ASSERT_TRUE(test_support::WaitUntil([&] { return !messages.shown.empty(); }, 10000));
    EXPECT_FALSE(Find<QCheckBox>("CheckBoxIndicator")->isChecked());
    EXPECT_FALSE(Running());

    StartEmulator(false, port);
    Find<QLineEdit>("EditA")->clear();
    Press(Qt::Key_F6);
    EXPECT_TRUE(test_support::WaitUntil([&] { return !Text("EditA").isEmpty(); }, 10000));

    // closing while the instrument keeps its answer ends within the link's time-outs
    clock.held = true;
    ASSERT_TRUE(test_support::WaitUntil([&] { return clock.waiting.load(); }));
    window->close();
    EXPECT_EQ(window->Logic().Thread(), nullptr);
    EXPECT_TRUE(clock.waiting); // the answer is still held
    clock.held = false;
}

// The instrument vanishes while the indicator reads it, leaving its connection closed: the
// window reports the lost connection within moments, in the words every window uses, and its
// indicator stops, instead of showing the last readings as live until the receive time-out
// (100 s, kept here) runs out; the readings of the lost instrument are cleared.
TEST_F(TfmPowMesAndGenTest, AnInstrumentKilledWhileTheIndicatorRunsIsReportedAtOnce)
{
    StartEmulator();
    test_support::LoopbackCable cable(emulator->Port());
    OpenOn(cable.Port(), EthernetInterface::Timeouts{});
    Press(Qt::Key_F6);
    ASSERT_TRUE(test_support::WaitUntil([&] { return !Text("EditA").isEmpty(); }));
    cable.Cut();
    ASSERT_TRUE(test_support::WaitUntil([&] { return !messages.shown.empty(); }, 5000));
    EXPECT_TRUE(cable.IsCut());
    EXPECT_EQ(messages.shown[0].icon, components::Icon::Error);
    EXPECT_TRUE(messages.shown[0].text.starts_with("Соединение с прибором разорвано\r\nКод ошибки: 0x"))
        << messages.shown[0].text;
    for (const char* reading : {"EditA", "EditB", "EditR"})
        EXPECT_EQ(Text(reading), "") << reading;
    test_support::SaveScreenshot(*window, "power_meter_instrument_lost");
    EXPECT_FALSE(Find<QCheckBox>("CheckBoxIndicator")->isChecked());
    EXPECT_FALSE(Find<QAction>("ActionIndicator")->isChecked());
    EXPECT_FALSE(Running());
}

TEST_F(TfmPowMesAndGenTest, PresetsAreAddedAppliedAndRemovedWithTheButtons)
{
    Open();
    Type("edt_start_freq", "1500");
    Type("edt_power_level", "-7");
    QTest::mouseClick(Find<QPushButton>("BitBtnAdd"), Qt::LeftButton);
    Type("edt_start_freq", "2500");
    QTest::mouseClick(Find<QPushButton>("BitBtnAdd"), Qt::LeftButton);
    auto* list = Find<QTreeWidget>("ListViewPreset");
    ASSERT_EQ(list->topLevelItemCount(), 2);
    EXPECT_EQ(list->topLevelItem(0)->text(0), "1500.000000");
    EXPECT_EQ(list->topLevelItem(0)->text(1), "-7.0");

    const QPoint first = list->visualItemRect(list->topLevelItem(0)).center();
    QTest::mouseClick(list->viewport(), Qt::LeftButton, {}, first);
    QTest::mouseDClick(list->viewport(), Qt::LeftButton, {}, first);
    EXPECT_EQ(Value("edt_start_freq"), 1500);
    QTest::mouseClick(Find<QPushButton>("BitBtnRemove"), Qt::LeftButton);
    EXPECT_EQ(list->topLevelItemCount(), 1);
    test_support::SaveScreenshot(*window, "power_meter_presets");
    window->close();
    EXPECT_TRUE(std::filesystem::exists(folder.path() / "FreqSet.dat"));
}

// The presets file kept by a К5Т-18 window, met by a К5Т-04 window: a preset within the model's
// range is applied without a word; one beyond it is named with the range and the window keeps its
// frequency and power, which Start sends.
TEST_F(TfmPowMesAndGenTest, APresetBeyondTheModelIsNamedAndTheWindowKeepsItsFrequency)
{
    ASSERT_TRUE(SaveFreqSet(folder.path() / "FreqSet.dat", {{12000, -5}, {1500, -7}}));
    Open();
    auto* list = Find<QTreeWidget>("ListViewPreset");
    ASSERT_EQ(list->topLevelItemCount(), 2);
    const auto apply = [&](int row) {
        QTest::mouseClick(list->viewport(), Qt::LeftButton, {}, list->visualItemRect(list->topLevelItem(row)).center());
        QTest::mouseClick(Find<QPushButton>("BitBtnApply"), Qt::LeftButton);
    };
    apply(1);
    EXPECT_EQ(Value("edt_start_freq"), 1500);
    EXPECT_EQ(Value("edt_power_level"), -7);
    EXPECT_TRUE(messages.shown.empty());

    apply(0);
    ASSERT_EQ(messages.Texts(), std::vector<std::string>{"Частота предустановки 12000 МГц вне диапазона прибора "
                                                         "К5Т-04 10…4000 МГц: оставлены частота и мощность окна."});
    EXPECT_EQ(messages.shown[0].icon, components::Icon::Warning);
    EXPECT_EQ(Value("edt_start_freq"), 1500);
    EXPECT_EQ(Value("edt_power_level"), -7);
    test_support::SaveScreenshot(*window, "power_meter_preset_beyond_model");
    Press(Qt::Key_F5);
    ASSERT_TRUE(Running());
    EXPECT_TRUE(test_support::WaitUntil([&] { return EmulatorFrequency() == 1500 && EmulatorPower() == -7; }));
    EXPECT_EQ(messages.shown.size(), 1u);
}

TEST_F(TfmPowMesAndGenTest, ProfilesAreSavedAndOpenedAndUndoGoesBack)
{
    Open();
    auto* tree = Find<QTreeWidget>("TreeViewMode");
    Type("edt_start_freq", "1500");
    QTest::mouseClick(tree->viewport(), Qt::LeftButton, {},
                      tree->visualItemRect(tree->topLevelItem(2)).center());
    const auto file = folder.path() / "sweep";
    messages.fileNames.push_back(file.string());
    Find<QAction>("N2")->trigger();
    ASSERT_TRUE(std::filesystem::exists(folder.path() / "sweep.xml"));

    Type("edt_start_freq", "2500");
    EXPECT_EQ(Value("edt_cnt_freq"), 3250);
    QTest::keyClick(window, Qt::Key_Z, Qt::ControlModifier);
    EXPECT_EQ(Value("edt_start_freq"), 1500);

    QTest::mouseClick(tree->viewport(), Qt::LeftButton, {},
                      tree->visualItemRect(tree->topLevelItem(0)).center());
    Type("edt_start_freq", "3000");
    messages.fileNames.push_back((folder.path() / "sweep.xml").string());
    Find<QAction>("N3")->trigger();
    EXPECT_EQ(Value("edt_start_freq"), 1500);
    EXPECT_EQ(tree->currentItem(), tree->topLevelItem(2));
    EXPECT_TRUE(Find<QWidget>("edt_points_number")->isEnabled());

    std::ofstream(folder.path() / "other.xml") << "<?xml version='1.0'?><Profile><Item Name=\"dyn_meas\"/></Profile>";
    messages.fileNames.push_back((folder.path() / "other.xml").string());
    Find<QAction>("N3")->trigger();
    EXPECT_EQ(messages.Texts(),
              std::vector<std::string>{"Во время загрузки профиля возникла следующая ошибка: "
                                       "Указанный файл не содержит профиль для окон данного типа"});
}

// On a К5Т-18 the frequency fields show the model's values whole: the window at its size at
// opening and at its smallest.
TEST_F(TfmPowMesAndGenTest, AK5T18sFrequencyFieldsShowTheirValuesWhole)
{
    OpenModel(true);
    auto* tree = Find<QTreeWidget>("TreeViewMode");
    QTest::mouseClick(tree->viewport(), Qt::LeftButton, {}, tree->visualItemRect(tree->topLevelItem(2)).center());
    const QString places = QChar(components::SystemDecimalSeparator()) + QStringLiteral("000000");
    const std::pair<const char*, QString> fields[] = {{"edt_start_freq", "10" + places},
                                                      {"edt_stop_freq", "20000" + places},
                                                      {"edt_cnt_freq", "10005" + places},
                                                      {"edt_delta_freq", "19990" + places}};
    for (const QSize size : {window->sizeHint(), window->minimumSizeHint()}) {
        SCOPED_TRACE(size.width());
        window->resize(size);
        for (const auto& [name, text] : fields) {
            auto* field = Find<QLineEdit>(name);
            EXPECT_EQ(field->text(), text) << name;
            EXPECT_TRUE(test_support::ShowsWholeText(*field)) << name << " in " << field->width() << " pixels";
        }
    }
    EXPECT_TRUE(test_support::SaveScreenshot(*window, "power_meter_k5t18_smallest"));
}

// An emptied frequency field, left with Tab or committed with Return, shows its value again at
// once with no box, and the other fields keep theirs.
TEST_F(TfmPowMesAndGenTest, AnEmptiedFieldShowsItsValueAgainAtOnce)
{
    const char* const frequencies[] = {"edt_start_freq", "edt_stop_freq", "edt_cnt_freq", "edt_delta_freq"};
    for (const auto& way : test_support::EmptyWays) {
        SCOPED_TRACE(way.name);
        OpenModel(false);
        auto* tree = Find<QTreeWidget>("TreeViewMode");
        QTest::mouseClick(tree->viewport(), Qt::LeftButton, {}, tree->visualItemRect(tree->topLevelItem(2)).center());
        std::map<std::string, QString> before;
        for (const char* name : frequencies)
            before[name] = Text(name);
        test_support::EmptyAndLeave(*Find<QLineEdit>("edt_stop_freq"), way.erase, way.leave);
        for (const char* name : frequencies)
            EXPECT_EQ(Text(name), before[name]) << name;
        EXPECT_EQ(messages.Texts(), std::vector<std::string>{});
    }
}

// A field's refusal box belongs to the field's window: a child of it, shown over it; closing the
// window closes the box.
TEST_F(TfmPowMesAndGenTest, ARefusalBoxGoesWithItsWindow)
{
    components::QtMessageService boxes;
    components::IMessageService* scripted = components::SetMessageService(&boxes);
    Open();
    auto* tree = Find<QTreeWidget>("TreeViewMode");
    QTest::mouseClick(tree->viewport(), Qt::LeftButton, {}, tree->visualItemRect(tree->topLevelItem(2)).center());
    auto* stop = Find<components::TZlvSpinEdit>("edt_stop_freq");
    bool shown = false;
    test_support::ModalDialogs dialogs({[&](QDialog& box) {
        shown = true;
        EXPECT_EQ(box.parentWidget(), window);
        EXPECT_TRUE(window->frameGeometry().contains(box.geometry().center()));
        test_support::SaveScreenshot(box, "power_meter_refusal_box");
        window->close();
        EXPECT_FALSE(box.isVisible());
    }});
    test_support::TypeAndLeave(*stop, "4001", test_support::Leave::Tab, *stop);
    EXPECT_TRUE(test_support::WaitUntil([&] { return dialogs.Done(); }));
    EXPECT_TRUE(shown);
    EXPECT_EQ(QApplication::activeModalWidget(), nullptr);
    components::SetMessageService(scripted);
}

} // namespace

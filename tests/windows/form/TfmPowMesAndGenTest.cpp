// The power meter and generator window on its real widgets against the emulator over loopback:
// keys, clicks and typing on the controls, found by their names.
#include <gtest/gtest.h>

#include <QAction>
#include <QApplication>
#include <QElapsedTimer>
#include <QCheckBox>
#include <QComboBox>
#include <QLabel>
#include <QLineEdit>
#include <QListWidget>
#include <QPushButton>
#include <QTest>
#include <QTreeWidget>

#include <cstdlib>
#include <fstream>
#include <memory>

#include "windows/PowerMeterTestSupport.h"
#include "components/qt/QtGuiInvoker.h"
#include "components/qt/ZlvSpinEdit.h"
#include "emulator/EmulatorThread.h"
#include "app/K5TDevice.h"
#include "link/EthernetInterface.h"
#include "support/LoopbackCable.h"
#include "support/QtTestSupport.h"
#include "support/ScriptedMessageService.h"
#include "app/PowMesAndGenMode.h"
#include "windows/TfmPowMesAndGen.h"


using namespace power_meter_test;

namespace {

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
        ::setenv("K5T_DATA_DIR", folder.path().c_str(), 1);
        SetModeWindowBuilder(DeviceMode::GenAndPm, BuildPowMesAndGenWindow);
    }
    ~TfmPowMesAndGenTest() override
    {
        if (device)
            device->CloseWindows();
        device.reset();
        SetModeWindowBuilder(DeviceMode::GenAndPm, {});
        ::unsetenv("K5T_DATA_DIR");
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
    double EmulatorPower()
    {
        double power = 0;
        emulator->Run([&](emu::EmulatorServer& s) { power = s.Device().Instrument().StartPowerDbm(); });
        return power;
    }

    TempFolder folder;
    emu::EmulatorTables tables;
    emu::InstantClock clock;
    std::filesystem::path detector;
    std::unique_ptr<emu::EmulatorThread> emulator;
    test_support::ScriptedMessageService messages;
    components::QtGuiInvoker invoker;
    std::unique_ptr<K5TDevice> device;
    TfmPowMesAndGen* window = nullptr;
};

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
    EXPECT_TRUE(window->windowTitle().endsWith("127.0.0.1"));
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
    Press(Qt::Key_F5);
    EXPECT_FALSE(Running());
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
        if (node != 1) { // the clamped power comes back into its edit
            ASSERT_TRUE(test_support::WaitUntil([&] { return Value("edt_power_level") == 10; }));
        } else {
            EXPECT_TRUE(Find<QWidget>("GroupBoxAM")->isVisible());
            EXPECT_FALSE(Find<QWidget>("GroupBoxPower")->isVisible());
            test_support::SaveScreenshot(*window, "power_meter_am_running");
        }
        Press(Qt::Key_F5);
        EXPECT_FALSE(Running());
        EXPECT_TRUE(tree->isEnabled());
    }
    QTest::mouseClick(tree->viewport(), Qt::LeftButton, {},
                      tree->visualItemRect(tree->topLevelItem(0)).center());
    Press(Qt::Key_F5);
    ASSERT_TRUE(test_support::WaitUntil([&] { return EmulatorPower() == 10; }));
    Type("edt_power_level", "-3");
    EXPECT_EQ(Value("edt_power_level"), -3);
    EXPECT_TRUE(test_support::WaitUntil([&] { return EmulatorPower() == -3; }));
    EXPECT_EQ(messages.Texts(), std::vector<std::string>{});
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

    emulator.reset(); // closing while it is gone ends within the link's time-outs
    QElapsedTimer closing;
    closing.start();
    window->close();
    EXPECT_EQ(window->Logic().Thread(), nullptr);
    EXPECT_LT(closing.elapsed(), 5000);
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

} // namespace

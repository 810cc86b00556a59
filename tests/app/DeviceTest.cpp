// The device object and the device manager against the emulator on loopback, with the
// selection dialog scripted and the boxes answered by the test.
#include "AppTestSupport.h"
#include "app/K5TDevice.h"
#include "app/K5TIniFile.h"
#include "app/TDeviceManager.h"
#include "app/Tfrm_select_detect_cahr.h"
#include "app/command_line_keys.h"
#include "components/qt/QtGuiInvoker.h"
#include "engine/CalculateData.h"
#include "link/EthernetInterface.h"
#include "link/GraphEvent.h"
#include "link/K5THardWare.h"
#include "platform/cp1251.h"
#include "platform/files.h"
#include "support/QtTestSupport.h"
#include "support/ScriptedMessageService.h"

#include <QLineEdit>
#include <QPushButton>
#include <QTest>

#include <gtest/gtest.h>

#include <thread>

using namespace app_test;
using test_support::WaitUntil;

namespace {

// Puts a builder into a mode's slot for one test.
class ScopedBuilder {
public:
    ScopedBuilder(DeviceMode mode, ModeWindowBuilder builder) : mode_(mode)
    {
        SetModeWindowBuilder(mode, std::move(builder));
    }
    ~ScopedBuilder() { SetModeWindowBuilder(mode_, {}); }

private:
    DeviceMode mode_;
};

// A mode window that counts the live ones.
struct CountedWindow : ModeWindow {
    explicit CountedWindow(int& live) : live_(live) { ++live_; }
    ~CountedWindow() override { --live_; }
    int& live_;
};

class DeviceFixture : public testing::Test {
protected:
    DeviceFixture() { test_support::Application(); }

    std::unique_ptr<K5TDevice> Connect(const DetectorFiles& files = {})
    {
        auto link = std::make_unique<EthernetInterface>("127.0.0.1", emulator.Port());
        EXPECT_TRUE(link->IsConnected());
        return std::make_unique<K5TDevice>(std::move(link), nullptr, files, invoker);
    }
    std::unique_ptr<TDeviceManager> Manager()
    {
        return std::make_unique<TDeviceManager>(
            invoker, [this] { return std::make_unique<ScriptedSelectDialog>(script, dialogLog); },
            posted.Poster());
    }
    command_line_keys Keys(const std::string& text)
    {
        command_line_keys keys;
        std::string rest = text;
        EXPECT_EQ(keys.parse(rest), 0);
        return keys;
    }
    bool LinkClosed()
    {
        return WaitUntil([&] { return emulator.ClientCount() == 0; });
    }

    TestFolders folders;
    Emulator emulator;
    components::QtGuiInvoker invoker;
    test_support::ScriptedMessageService boxes;
    PostedCalls posted;
    std::deque<DialogAnswer> script;
    std::vector<std::string> dialogLog;
};

TEST_F(DeviceFixture, IdentifiesTheInstrumentAndOffersTheThreeModes)
{
    auto device = Connect();
    EXPECT_EQ(device->GetDeviceInfo().model, MODEL_K5T_04);
    EXPECT_EQ(device->GetModes().size(), 3u);
    EXPECT_EQ(device->GetInterface()->GetPort(), emulator.Port());
    EXPECT_TRUE(device->ResetDevice());
    EXPECT_TRUE(boxes.shown.empty());
}

// The file as the user's editor left it (LF, an empty line for the default) is read and, the
// choice unchanged, left as it is; once the user chooses another characteristic, all three paths
// are written back (CR LF).
TEST_F(DeviceFixture, LoadsTheIniLinesAndWritesThemOnlyWhenTheChoiceChanged)
{
    WriteFile(folders.Detectors() / "calibr_a.txt", DetectorTable(1));
    const fs::path b = folders.Root() / "chars" / "b.txt";
    WriteFile(b, DetectorTable(2));
    const std::string ini = "calibr_a.txt\n" + b.string() + "\n\n";
    WriteFile(folders.Ini(), ini);
    {
        auto device = Connect();
        EXPECT_EQ(emulator.ClientCount(), 1);
        EXPECT_TRUE(boxes.shown.empty());
        EXPECT_EQ(device->DetectorDialog().findChild<QLineEdit*>("edit_path_b")->text().toStdString(), b.string());
    }
    EXPECT_EQ(ReadFile(folders.Ini()), ini);
    EXPECT_TRUE(LinkClosed());
    {
        auto device = Connect();
        boxes.fileNames = {(folders.Detectors() / "calibr_a.txt").string()};
        QTest::mouseClick(device->DetectorDialog().findChild<QPushButton*>("but_load_r"), Qt::LeftButton);
    }
    EXPECT_EQ(ReadFile(folders.Ini()), "calibr_a.txt\r\n" + b.string() + "\r\ncalibr_a.txt\r\n");
}

// A file named on the command line serves its input for this run: the line of k5t.ini for that
// input is not used, and the file keeps the user's choice.
TEST_F(DeviceFixture, ACommandLineFileServesItsInputAndTheOthersComeFromTheirLines)
{
    const fs::path b = folders.Root() / "b.txt";
    WriteFile(b, DetectorTable(3));
    WriteFile(folders.Detectors() / "a.txt", DetectorTable());
    WriteFile(folders.Detectors() / "r.txt", DetectorTable());
    const std::string ini = "a.txt\r\nnot-there.txt\r\nr.txt\r\n";
    WriteFile(folders.Ini(), ini);
    {
        auto device = Connect({std::nullopt, b.string(), std::nullopt});
        EXPECT_TRUE(boxes.shown.empty());
        EXPECT_EQ(device->DetectorDialog().findChild<QLineEdit*>("edit_path_b")->text().toStdString(), b.string());
        EXPECT_EQ(device->DetectorDialog().findChild<QLineEdit*>("edit_path_r")->text().toStdString(), "r.txt");
    }
    EXPECT_EQ(ReadFile(folders.Ini()), ini);
}

// A line that names no file there is (a name written in UTF-8, a drive not mounted): the input
// takes the default characteristic, the warning at start names the input, the file and the
// default, and the file keeps the user's line.
TEST_F(DeviceFixture, AnIniLineNamingNoFileIsReportedAndTheLineKept)
{
    WriteFile(folders.Detectors() / "calibr_a.txt", DetectorTable(1));
    const std::string utf8Name = "\xD0\xB4\xD0\xB5\xD1\x82.txt"; // "дет.txt" in UTF-8
    const std::string ini = "calibr_a.txt\r\nD:\\chars\\b.txt\r\n" + utf8Name + "\r\n";
    WriteFile(folders.Ini(), ini);
    int live = 0;
    ScopedBuilder builder(DeviceMode::SwrAndGfc, [&](const ModeContext&) { return std::make_unique<CountedWindow>(live); });
    {
        auto manager = Manager();
        manager->AddDeviceFromKeys(1, Keys("-a127.0.0.1:" + std::to_string(emulator.Port()) + "-msg"));
        ASSERT_EQ(boxes.shown.size(), 1u);
        const std::string& text = boxes.shown[0].text;
        EXPECT_EQ(boxes.shown[0].icon, components::Icon::Warning);
        EXPECT_NE(text.find(folders.Ini().string()), std::string::npos) << text;
        EXPECT_NE(text.find("вход B (строка 2) — файл «D:\\chars\\b.txt» не найден."), std::string::npos) << text;
        EXPECT_NE(text.find("вход R (строка 3) — файл «" + platform::Cp1251ToUtf8(utf8Name) + "» не найден."),
                  std::string::npos) << text;
        EXPECT_EQ(text.find("вход A"), std::string::npos) << text;
        EXPECT_NE(text.find("по умолчанию «calibr.txt»"), std::string::npos) << text;
        EXPECT_EQ(manager->DeviceCount(), 1u);
        EXPECT_EQ(live, 1);
    }
    EXPECT_EQ(ReadFile(folders.Ini()), ini);
}

TEST_F(DeviceFixture, WithoutTheIniFileNoDeviceAndTheLinkIsClosed)
{
    fs::remove(folders.Ini());
    auto manager = Manager();
    try {
        manager->ConnectDevice("127.0.0.1", emulator.Port(), {});
        FAIL();
    } catch (const std::runtime_error& error) {
        EXPECT_EQ(std::string(error.what()), "Не удалось открыть файл конфигурации. Файл «"
                                                 + folders.Ini().string() + "»: нет такого файла или папки.");
    }
    EXPECT_TRUE(LinkClosed());
    EXPECT_FALSE(fs::exists(folders.Ini()));
}

TEST_F(DeviceFixture, AnInstrumentErrorIsShownAndResetAnswersFalseFromThenOn)
{
    auto device = Connect();
    emulator.Run([](emu::EmulatorServer& server) { server.InjectError(XR_PLD_ERROR); });
    int mode = 2;
    EXPECT_LT(device->Hardware().SetMode(&mode), 0);
    EXPECT_EQ(boxes.Texts(), std::vector<std::string>{"Ошибка в работе прибора"});
    EXPECT_EQ(boxes.shown[0].icon, components::Icon::Error);
    EXPECT_FALSE(device->ResetDevice());
    EXPECT_FALSE(device->ResetDevice()); // the flag stays
}

TEST_F(DeviceFixture, AResetTheInstrumentRefusesIsNoSuccess)
{
    auto device = Connect();
    emulator.Run([](emu::EmulatorServer& server) { server.InjectError(XR_CRITICAL_ERROR); });
    EXPECT_FALSE(device->ResetDevice());
}

// Records the thread each box is shown on.
class ThreadRecordingBoxes : public test_support::ScriptedMessageService {
public:
    components::Answer Show(const components::MessageRequest& request) override
    {
        threads.push_back(std::this_thread::get_id());
        return ScriptedMessageService::Show(request);
    }
    std::vector<std::thread::id> threads;
};

TEST_F(DeviceFixture, AnEventFromAWorkerThreadIsShownOnTheGuiThread)
{
    auto device = Connect();
    ThreadRecordingBoxes recording;
    std::atomic<bool> done{false};
    std::thread worker([&] {
        device->ProcessEvent(NewHardwareError(nullptr, "Ошибка во время обработки данных", nullptr));
        done = true;
        invoker.wake();
    });
    invoker.serveUntil([&] { return done.load(); });
    worker.join();
    ASSERT_EQ(recording.threads.size(), 1u);
    EXPECT_EQ(recording.threads[0], std::this_thread::get_id());
    EXPECT_EQ(recording.Texts(), std::vector<std::string>{"Ошибка во время обработки данных"});
    EXPECT_FALSE(device->ResetDevice());
}

TEST_F(DeviceFixture, AModeWithoutItsWindowIsNotBuiltYetAndAnUnknownTextIsRefused)
{
    auto device = Connect();
    const std::vector<std::pair<std::string, std::string>> cases{
        {"SG", "не известный режим"},
        {"sg", "Режим «Модуль КП и КО» пока не реализован"},
        {"gen_and_pm", "Режим «Синтез. частот и индикатор мощности» пока не реализован"},
        {"dm", "Режим «Динамические характеристики» пока не реализован"},
        {"va04", "Режим «Поверка K5T-04» пока не реализован"},
        {"Поверка K5T-18", "Режим «Поверка K5T-18» пока не реализован"},
    };
    for (const auto& [mode, text] : cases) {
        try {
            device->StartMode(mode, false, {});
            ADD_FAILURE() << mode;
        } catch (const std::runtime_error& error) {
            EXPECT_EQ(error.what(), text);
        }
    }
    EXPECT_FALSE(device->HasModeWindow());
}

TEST_F(DeviceFixture, ABuilderGetsTheDevicesObjectsAndAFailingOneLeavesNothing)
{
    int live = 0;
    std::optional<ModeContext> seen;
    auto device = Connect();
    {
        ScopedBuilder builder(DeviceMode::GenAndPm, [&](const ModeContext& context) {
            seen.emplace(context);
            return std::make_unique<CountedWindow>(live);
        });
        EXPECT_EQ(device->StartMode("gp", true, "/tmp/p.xml"), 0);
    }
    ASSERT_TRUE(seen);
    EXPECT_EQ(seen->mode, DeviceMode::GenAndPm);
    EXPECT_EQ(&seen->device, device.get());
    EXPECT_EQ(&seen->hardware, &device->Hardware());
    EXPECT_EQ(seen->address, "127.0.0.1");
    EXPECT_EQ(seen->info.model, MODEL_K5T_04);
    EXPECT_TRUE(seen->profileGiven);
    EXPECT_EQ(seen->profilePath, "/tmp/p.xml");
    EXPECT_EQ(live, 1);
    device->CloseWindows();
    EXPECT_EQ(live, 0);

    ScopedBuilder failing(DeviceMode::DynMeas, [&](const ModeContext&) -> std::unique_ptr<ModeWindow> {
        auto partial = std::make_unique<CountedWindow>(live);
        throw std::runtime_error("Не удалось создать окно");
    });
    EXPECT_THROW(device->StartMode("dm", false, {}), std::runtime_error);
    EXPECT_EQ(live, 0);
    EXPECT_FALSE(device->HasModeWindow());
}

TEST_F(DeviceFixture, AnUnreachableGroupIsShownByNumberAndTheNextGroupStarts)
{
    int live = 0;
    ScopedBuilder builder(DeviceMode::SwrAndGfc, [&](const ModeContext&) { return std::make_unique<CountedWindow>(live); });
    auto manager = Manager();
    // A closed loopback port, then the emulator.
    std::uint16_t closedPort = 0;
    {
        Emulator other;
        closedPort = other.Port();
    }
    manager->AddDeviceFromKeys(1, Keys("-a127.0.0.1:" + std::to_string(closedPort) + "-msg"));
    manager->AddDeviceFromKeys(2, Keys("-a127.0.0.1:70000-msg"));
    manager->AddDeviceFromKeys(3, Keys("-a127.0.0.1:" + std::to_string(emulator.Port()) + "-msg"));
    const std::string failed = "Не удалось подключиться к устройству по указанному адресу";
    EXPECT_EQ(boxes.Texts(),
              (std::vector<std::string>{
                  "При активации окна связанного с группой параметров номер 1 произошла следующая ошибка: " + failed,
                  "При активации окна связанного с группой параметров номер 2 произошла следующая ошибка: " + failed}));
    EXPECT_EQ(manager->DeviceCount(), 1u);
    EXPECT_EQ(live, 1);
    // every spelling of the address the link connects to names the instrument; another address,
    // another port or a name that resolves to none names another
    for (const char* same : {"127.0.0.1", "127.000.000.001", "127.1", "localhost"})
        EXPECT_NE(manager->FindDevice(same, emulator.Port()), nullptr) << same;
    for (const char* other : {"127.0.0.2", "no-such-instrument.invalid"})
        EXPECT_EQ(manager->FindDevice(other, emulator.Port()), nullptr) << other;
    EXPECT_EQ(manager->FindDevice("127.0.0.1", emulator.Port() + 1), nullptr);
}

// A second group naming an instrument that already has its window, in the same words or as the
// name of its address, is refused as "Файл → Новый" refuses it, before any connection: two
// windows' requests would interleave on one instrument.
TEST_F(DeviceFixture, ASecondGroupOnAnInstrumentInUseIsRefusedAsTheDialogRefusesIt)
{
    int live = 0;
    ScopedBuilder builder(DeviceMode::SwrAndGfc, [&](const ModeContext&) {
        return std::make_unique<CountedWindow>(live);
    });
    for (const char* second : {"127.0.0.1", "localhost"}) {
        SCOPED_TRACE(second);
        boxes.shown.clear();
        auto manager = Manager();
        const std::string port = ":" + std::to_string(emulator.Port());
        manager->AddDeviceFromKeys(1, Keys("-a127.0.0.1" + port + "-msg"));
        manager->AddDeviceFromKeys(2, Keys("-a" + std::string(second) + port + "-msg"));
        EXPECT_EQ(boxes.Texts(),
                  std::vector<std::string>{"При активации окна связанного с группой параметров номер 2 "
                                           "произошла следующая ошибка: Этот прибор уже используется"});
        EXPECT_EQ(manager->DeviceCount(), 1u);
        EXPECT_EQ(live, 1);
        EXPECT_EQ(emulator.ClientCount(), 1);
        manager.reset();
        EXPECT_TRUE(LinkClosed());
    }
}

TEST_F(DeviceFixture, AGroupWhoseModeIsNotBuiltLeavesNoDeviceAndClosesItsLink)
{
    auto manager = Manager();
    manager->AddDeviceFromKeys(1, Keys("-a127.0.0.1:" + std::to_string(emulator.Port()) + "-mva18"));
    EXPECT_EQ(boxes.Texts(), std::vector<std::string>{"При активации окна связанного с группой параметров номер 1 "
                                                      "произошла следующая ошибка: Режим «Поверка K5T-18» пока не реализован"});
    EXPECT_EQ(manager->DeviceCount(), 0u);
    EXPECT_TRUE(LinkClosed());
    EXPECT_EQ(ReadFile(folders.Ini()), "calibr.txt\r\ncalibr.txt\r\ncalibr.txt\r\n");
}

TEST_F(DeviceFixture, TheDialogLoopConnectsOffersModesAndCancelClosesTheLink)
{
    int live = 0;
    ScopedBuilder builder(DeviceMode::SwrAndGfc, [&](const ModeContext&) { return std::make_unique<CountedWindow>(live); });
    auto manager = Manager();
    const int port = emulator.Port();
    script = {{true, "127.0.0.1", port, ""}, {false, "", port, ""}, {true, "127.0.0.1", port, ""}, {true, "", port, "Модуль КП и КО"}};
    manager->AddDeviceInteractive();
    EXPECT_EQ(dialogLog, (std::vector<std::string>{"modes 3", "SelectMode К5Т-04", "SelectDevice ", "modes 3",
                                                    "SelectMode К5Т-04"}));
    EXPECT_EQ(manager->DeviceCount(), 1u);
    EXPECT_EQ(live, 1);
    EXPECT_TRUE(WaitUntil([&] { return emulator.ClientCount() == 1; })); // the cancelled link is gone

    // The same address and port again: refused, and the command ends.
    dialogLog.clear();
    script = {{true, "127.0.0.1", port, ""}, {true, "127.0.0.1", port + 1, ""}};
    manager->AddDeviceInteractive();
    EXPECT_EQ(boxes.Texts(), std::vector<std::string>{"Этот прибор уже используется"});
    EXPECT_TRUE(dialogLog.empty());
    EXPECT_EQ(script.size(), 1u);
}

TEST_F(DeviceFixture, AConnectionFailureShowsItsErrorAndTheDialogComesBack)
{
    auto manager = Manager();
    script = {{true, "127.0.0.1", 1, ""}};
    manager->AddDeviceInteractive();
    EXPECT_EQ(boxes.Texts(), std::vector<std::string>{"Не удалось подключиться к устройству по указанному адресу"});
    EXPECT_EQ(manager->DeviceCount(), 0u);
}

TEST_F(DeviceFixture, AModeStartErrorLeavesTheLoopWithTheDeviceDeletedAndTheListKept)
{
    auto manager = Manager();
    script = {{true, "127.0.0.1", emulator.Port(), "", "10.0.0.9"}, {true, "", 0, "Модуль КП и КО"}};
    EXPECT_THROW(manager->AddDeviceInteractive(), std::runtime_error);
    EXPECT_EQ(manager->DeviceCount(), 0u);
    EXPECT_TRUE(LinkClosed());
    EXPECT_EQ(manager->Addresses(), std::vector<std::string>{"10.0.0.9"});
}

TEST_F(DeviceFixture, ReleaseRemovesTheDeviceOnlyAfterTheCallersHandlingReturned)
{
    int live = 0;
    ScopedBuilder builder(DeviceMode::SwrAndGfc, [&](const ModeContext&) { return std::make_unique<CountedWindow>(live); });
    auto manager = Manager();
    manager->AddDeviceFromKeys(1, Keys("-a127.0.0.1:" + std::to_string(emulator.Port()) + "-msg"));
    ASSERT_EQ(manager->DeviceCount(), 1u);
    auto* device = static_cast<K5TDevice*>(manager->FindDevice("127.0.0.1", emulator.Port()));
    WriteFile(folders.Ini(), "stale\r\n");
    device->ReleaseDevice();
    EXPECT_EQ(manager->DeviceCount(), 1u);
    EXPECT_EQ(live, 1);
    posted.RunAll();
    EXPECT_EQ(manager->DeviceCount(), 0u);
    EXPECT_EQ(live, 0);
    EXPECT_TRUE(LinkClosed());
    manager->RemoveDevice(device); // no longer in the list: nothing happens
    EXPECT_EQ(manager->DeviceCount(), 0u);
    // The characteristics were not changed: k5t.ini is not written, at the removal or after.
    EXPECT_EQ(ReadFile(folders.Ini()), "stale\r\n");
    EXPECT_TRUE(boxes.shown.empty());
}

TEST_F(DeviceFixture, AReleaseQueuedPastTheManagersEndDoesNothing)
{
    int live = 0;
    ScopedBuilder builder(DeviceMode::SwrAndGfc, [&](const ModeContext&) { return std::make_unique<CountedWindow>(live); });
    auto manager = Manager();
    manager->AddDeviceFromKeys(1, Keys("-a127.0.0.1:" + std::to_string(emulator.Port()) + "-msg"));
    static_cast<K5TDevice*>(manager->FindDevice("127.0.0.1", emulator.Port()))->ReleaseDevice();
    manager.reset();
    EXPECT_EQ(live, 0);
    const std::string list = ReadFile(folders.List());
    const std::string ini = ReadFile(folders.Ini());
    posted.RunAll();
    EXPECT_EQ(posted.Count(), 0u);
    EXPECT_EQ(live, 0);
    EXPECT_TRUE(boxes.shown.empty());
    EXPECT_EQ(ReadFile(folders.List()), list);
    EXPECT_EQ(ReadFile(folders.Ini()), ini);
}

TEST_F(DeviceFixture, TheManagerClosesEveryDeviceThenSavesTheList)
{
    int live = 0;
    ScopedBuilder builder(DeviceMode::SwrAndGfc, [&](const ModeContext&) { return std::make_unique<CountedWindow>(live); });
    WriteFile(folders.List(), "10.0.0.1\n");
    auto manager = Manager();
    EXPECT_EQ(manager->Addresses(), std::vector<std::string>{"10.0.0.1"});
    Emulator other;
    manager->AddDeviceFromKeys(1, Keys("-a127.0.0.1:" + std::to_string(emulator.Port()) + "-msg"));
    manager->AddDeviceFromKeys(2, Keys("-a127.0.0.1:" + std::to_string(other.Port()) + "-msg"));
    EXPECT_EQ(manager->DeviceCount(), 2u);
    script = {{true, "127.0.0.1", emulator.Port(), ""}};
    manager->AddDeviceInteractive(); // refused, but the list goes through the dialog
    manager.reset();
    EXPECT_EQ(live, 0);
    EXPECT_TRUE(LinkClosed());
    EXPECT_EQ(ReadFile(folders.List()), "10.0.0.1\r\n");
}

} // namespace

// A device list that cannot be read (random bytes, a file saved as UTF-16, one far too large)
// is reported when the program starts and left as it is at the end, unless the user has
// changed the list meanwhile.
TEST_F(DeviceFixture, AnUnreadableDeviceListIsReportedAndKeptUnlessTheUserChangesTheList)
{
    struct Case {
        const char* name;
        std::string bytes;
    } const cases[] = {
        {"random bytes", std::string("\x9e\x01\xf3\x98\x00\x7f\xc4\x11\r\n\x98\x98", 12)},
        {"UTF-16", std::string("\xff\xfe" "1\0" "0\0" ".\0" "0\0" "\r\0\n\0", 14)},
        {"far too large", std::string(platform::kLargestSettingsFile + 1, '1')},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.name);
        WriteFile(folders.List(), c.bytes);
        boxes.shown.clear();
        {
            auto manager = Manager();
            EXPECT_TRUE(manager->Addresses().empty());
            ASSERT_EQ(boxes.shown.size(), 1u);
            EXPECT_NE(boxes.shown[0].text.find("Не удалось прочитать список приборов"), std::string::npos);
            EXPECT_NE(boxes.shown[0].text.find(folders.List().string()), std::string::npos) << boxes.shown[0].text;
            EXPECT_EQ(boxes.shown[0].icon, components::Icon::Warning);
            script = {{false}}; // the dialog opened and cancelled: the list is unchanged
            manager->AddDeviceInteractive();
        }
        EXPECT_TRUE(ReadFile(folders.List()) == c.bytes) << "the file was rewritten";
        {
            auto manager = Manager();
            script = {{false, "", 8888, "", "10.0.0.9"}};
            manager->AddDeviceInteractive();
        }
        EXPECT_EQ(ReadFile(folders.List()), "10.0.0.9\r\n");
    }
}

// A device list the data folder lacks (its starting file could not be copied, the disk being
// full) is not written empty at the end, so that the next start copies it; a list the user
// makes is written.
TEST_F(DeviceFixture, AMissingDeviceListIsNotWrittenEmptyUnlessTheUserMakesOne)
{
    fs::remove(folders.List());
    {
        auto manager = Manager();
        EXPECT_TRUE(manager->Addresses().empty());
        script = {{false}}; // the dialog opened and cancelled: the list is unchanged
        manager->AddDeviceInteractive();
    }
    EXPECT_FALSE(fs::exists(folders.List()));
    {
        auto manager = Manager();
        script = {{false, "", 8888, "", "10.0.0.9"}};
        manager->AddDeviceInteractive();
    }
    EXPECT_EQ(ReadFile(folders.List()), "10.0.0.9\r\n");
}

// A byte of k5t.ini that Windows-1251 has no character for: its line names no file, so the
// input takes the default characteristic and the mode starts, with a warning that names the
// input. The file is kept as it is until the user chooses another characteristic.
TEST_F(DeviceFixture, AnIniLineThatIsNoWindows1251TextIsReportedAndKeptUnlessTheChoiceChanges)
{
    int live = 0;
    ScopedBuilder builder(DeviceMode::SwrAndGfc, [&](const ModeContext&) { return std::make_unique<CountedWindow>(live); });
    WriteFile(folders.Detectors() / "calibr_a.txt", DetectorTable(1));
    const std::string ini = "calibr_a.txt\r\nchars\\b\x98.txt\r\n\r\n";
    WriteFile(folders.Ini(), ini);
    {
        auto manager = Manager();
        manager->AddDeviceFromKeys(1, Keys("-a127.0.0.1:" + std::to_string(emulator.Port()) + "-msg"));
        ASSERT_EQ(boxes.shown.size(), 1u);
        const std::string& text = boxes.shown[0].text;
        EXPECT_NE(text.find(folders.Ini().string()), std::string::npos) << text;
        EXPECT_NE(text.find("вход B (строка 2)"), std::string::npos) << text;
        EXPECT_EQ(text.find("вход A"), std::string::npos) << text;
        EXPECT_EQ(boxes.shown[0].icon, components::Icon::Warning);
        EXPECT_EQ(manager->DeviceCount(), 1u);
        EXPECT_EQ(live, 1);
    }
    EXPECT_TRUE(ReadFile(folders.Ini()) == ini) << "the file was rewritten";

    // The user picks another characteristic for input R: the file takes the new choice.
    boxes.shown.clear();
    {
        auto device = Connect();
        ASSERT_EQ(boxes.shown.size(), 1u);
        boxes.fileNames = {(folders.Detectors() / "calibr_a.txt").string()};
        QTest::mouseClick(device->DetectorDialog().findChild<QPushButton*>("but_load_r"), Qt::LeftButton);
    }
    EXPECT_EQ(ReadFile(folders.Ini()), "calibr_a.txt\r\ncalibr.txt\r\ncalibr_a.txt\r\n");
}


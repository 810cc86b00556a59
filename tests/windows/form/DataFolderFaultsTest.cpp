// Meltra's main window over a data folder that cannot be used, as the program starts it: the
// fault told once in its box, then the key group "sg" against the emulator on loopback. What
// only repeats the fault at the start and at the end is logged; a window that cannot open, and
// a user's action that fails, are told on screen with their reason.
#include "app/AppTestSupport.h"
#include "app/DataFolderNotices.h"
#include "app/MeasurementModeWindows.h"
#include "app/TDeviceManager.h"
#include "app/TMainForm.h"
#include "platform/files.h"
#include "platform/paths.h"
#include "support/ModalDialogs.h"
#include "support/QtTestSupport.h"
#include "support/ScriptedMessageService.h"
#include "windows/TfrmChartForm.h"

#include <QAction>
#include <QDialog>
#include <QLineEdit>
#include <QMdiArea>
#include <QMdiSubWindow>
#include <QPushButton>
#include <QTest>

#include <gtest/gtest.h>

#include <functional>
#include <optional>

using namespace app_test;
using test_support::WaitUntil;

namespace {

class DataFolderFaults : public testing::Test {
protected:
    DataFolderFaults()
    {
        test_support::Application();
        windows::RegisterMeasurementWindows();
    }
    ~DataFolderFaults() override { SetModeWindowBuilder(DeviceMode::SwrAndGfc, {}); }

    // The main window with the key group "sg" on its command line, shown.
    std::unique_ptr<TMainForm> Launch()
    {
        auto main = std::make_unique<TMainForm>(
            std::vector<std::string>{"-a127.0.0.1:" + std::to_string(emulator.Port()) + "-msg"});
        main->SetEndProgram([] {});
        main->resize(1200, 800);
        main->show();
        return main;
    }

    Emulator emulator;
    test_support::ScriptedMessageService boxes;
};

// A data folder that cannot be used and holds no k5t.ini (a file in its place, or a read-only
// empty folder): after the fault's one box the measurement window cannot open (its detector
// paths live in the folder), and a second box says so, naming the file and the reason; the
// settings not read at the start nor written at the end are only logged.
TEST_F(DataFolderFaults, AWindowThatCannotOpenSaysWhy)
{
    struct Case {
        const char* name;
        std::function<std::optional<test_support::ReadOnlyBind>(const fs::path&)> make;
        const char* reason; // why k5t.ini cannot be read
    } const cases[] = {
        {"file",
         [](const fs::path& data) {
             WriteFile(data, "a file where the data folder should be");
             return std::optional<test_support::ReadOnlyBind>();
         },
         "на месте папки лежит файл"},
        {"read-only empty",
         [](const fs::path& data) { return std::make_optional<test_support::ReadOnlyBind>(data); },
         "нет такого файла или папки"},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.name);
        boxes.shown.clear();
        const test_support::TempFolder root;
        const fs::path data = root.path() / "data";
        const auto readOnly = c.make(data);
        if (readOnly && !readOnly->ReadOnly())
            GTEST_SKIP() << readOnly->Why();
        const test_support::ScopedVariable dataFolder("K5T_DATA_DIR", data.string());
        const test_support::ScopedVariable shared("K5T_SHARED_DIR", (root.path() / "shared").string());
        std::string fault;
        ASSERT_FALSE(platform::UseUserDataDir(&fault));
        {
            const DataFolderNotices notices(platform::DataDir(), fault);
            auto main = Launch();
            ASSERT_TRUE(WaitUntil([&] { return boxes.shown.size() >= 2; }, 20000))
                << ::testing::PrintToString(boxes.Texts());
            EXPECT_EQ(boxes.Texts()[0], fault);
            const std::string told = boxes.Texts()[1];
            EXPECT_TRUE(told.starts_with("При активации окна связанного с группой параметров номер 1 произошла "
                                         "следующая ошибка: Не удалось открыть файл конфигурации."))
                << told;
            EXPECT_NE(told.find("«" + (data / "k5t.ini").string() + "»: " + c.reason), std::string::npos) << told;
            EXPECT_EQ(main->MdiArea().subWindowList().size(), 0);
            EXPECT_EQ(main->DeviceManager().DeviceCount(), 0u);
            EXPECT_TRUE(test_support::SaveScreenshot(*main, "data_folder_window_refused"));
        }
        EXPECT_EQ(boxes.shown.size(), 2u) << ::testing::PrintToString(boxes.Texts());
    }
}

// A read-only data folder that holds every file: the measurement window opens; a detector
// characteristic picked through "Изменить" takes effect for this run, and the box says at once
// that the choice was not saved, naming k5t.ini and the reason.
TEST_F(DataFolderFaults, ADetectorPickThatCannotBeSavedIsToldAtThePick)
{
    TestFolders folders;
    std::string copyFault;
    ASSERT_TRUE(platform::CopyMissingFiles(fs::path(K5T_SOURCE_DIR) / "app/Data", folders.Data(), &copyFault))
        << copyFault;
    WriteFile(folders.Detectors() / "pick.txt", DetectorTable(5));
    const std::string ini = ReadFile(folders.Ini());
    const test_support::ReadOnlyBind readOnly(folders.Data());
    if (!readOnly.ReadOnly())
        GTEST_SKIP() << readOnly.Why();
    std::string fault;
    ASSERT_FALSE(platform::UseUserDataDir(&fault));
    const DataFolderNotices notices(platform::DataDir(), fault);
    auto main = Launch();
    ASSERT_TRUE(WaitUntil([&] { return main->DeviceManager().DeviceCount() == 1u; }, 20000))
        << ::testing::PrintToString(boxes.Texts());
    ASSERT_EQ(main->MdiArea().subWindowList().size(), 1);
    auto* form = qobject_cast<windows::TfrmChartForm*>(main->MdiArea().subWindowList().at(0)->widget());
    ASSERT_NE(form, nullptr);
    EXPECT_EQ(boxes.Texts(), std::vector<std::string>{fault});

    boxes.fileNames = {(folders.Detectors() / "pick.txt").string()};
    QString shownPath;
    test_support::WithModalDialog([&] { form->findChild<QAction*>("mi_load_detector_calib_data")->trigger(); },
                                  [&](QDialog& dialog) {
                                      QTest::mouseClick(dialog.findChild<QPushButton*>("but_load_a"), Qt::LeftButton);
                                      shownPath = dialog.findChild<QLineEdit*>("edit_path_a")->text();
                                      EXPECT_TRUE(test_support::SaveScreenshot(dialog, "detector_pick_not_saved"));
                                      QTest::mouseClick(dialog.findChild<QPushButton*>("but_close"), Qt::LeftButton);
                                  });
    EXPECT_EQ(shownPath, QStringLiteral("pick.txt"));
    ASSERT_EQ(boxes.shown.size(), 2u) << ::testing::PrintToString(boxes.Texts());
    const std::string told = boxes.Texts()[1];
    EXPECT_TRUE(told.starts_with("Выбор детекторных характеристик не сохранён: ")) << told;
    EXPECT_NE(told.find(folders.Ini().string()), std::string::npos) << told;
    EXPECT_NE(told.find("файловая система доступна только для чтения"), std::string::npos) << told;
    EXPECT_EQ(ReadFile(folders.Ini()), ini);
}

} // namespace

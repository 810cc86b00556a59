// The device-information dialog, the about box and the data files the build puts beside the
// program.
#include "app/DeviceInfoTexts.h"
#include "documents/HotProfiles.h"
#include "app/ProgramSettings.h"
#include "app/TAboutBox.h"
#include "app/TfrmDeviceInfo.h"

#include "support/Files.h"
#include "support/QtTestSupport.h"

#include <QDesktopServices>
#include <QLabel>
#include <QTableWidget>
#include <QTest>
#include <QUrl>
#include <gtest/gtest.h>

using test_support::TempFolder;

namespace {

// Labels and their order are compared in full here; the other tests pick rows by index and depend
// on this order.
TEST(DeviceInfo, RowsOfAnInstrumentWithNothingKnown)
{
    sDeviceInfo info;
    // A model number without a known name gives "Не определен" and not an empty row. The frequency
    // range still appears, since it needs only the upper limit.
    info.model = 7;
    info.upperFrequency = 20000;
    const auto rows = DeviceInfoRows(info, "127.0.0.1:8888");
    const std::vector<std::pair<std::string, std::string>> expected = {
        {"IP Адрес прибора", "127.0.0.1:8888"},
        {"Тип прибора", "Не определен"},
        {"Диапазон частот", "10-20000 МГц"},
        {"Дата изготовления", "Неизвестно"},
        {"Дата прошивки ПО", "Неизвестно"},
        {"Дата прошивки ПЛИС", "Неизвестно"},
        {"Амплитудная модуляция", "Нет"},
        {"Индикация температуры", "Нет"},
        {"Инд. состояния кн. СВЧ", "Нет"},
        {"Внутренний синхрогенератор", "Нет"},
    };
    EXPECT_EQ(rows, expected);
}

TEST(DeviceInfo, DatesAndFeatures)
{
    // Dates are day numbers counted from 30 December 1899, so 1 is the next day. The fraction is
    // the time of day: 46000.75 gives the same date as 46000.
    sDeviceInfo info;
    info.manufactureDate = 40073; // 2009-09-17
    info.dspDate = 1;             // 1899-12-31
    info.fpgaDate = 46000.75;     // a time of day does not count
    info.temperature = 1;
    info.generatorSync = 1;
    const auto rows = DeviceInfoRows(info, "");
    // The day has no leading zero and the month name is in the genitive case.
    EXPECT_EQ(rows[3].second, "17 сентября 2009 г.");
    EXPECT_EQ(rows[4].second, "31 декабря 1899 г.");
    EXPECT_EQ(rows[5].second, "9 декабря 2025 г.");
    EXPECT_EQ(rows[7].second, "Есть");
    EXPECT_EQ(rows[9].second, "Есть");
    // The feature left unset stays "Нет", so setting two features does not spill over to their
    // neighbour.
    EXPECT_EQ(rows[6].second, "Нет");
}

TEST(DeviceInfo, TheDialogListsTheRows)
{
    // The application object has to exist before the first widget is made.
    test_support::Application();
    sDeviceInfo info;
    info.model = MODEL_K5T_18;
    info.upperFrequency = 20000;
    info.manufactureDate = 40073;
    info.rfButton = 1;
    TfrmDeviceInfo dialog(nullptr, info, "192.168.0.10:8888");
    auto* list = dialog.findChild<QTableWidget*>("InfoList");
    ASSERT_NE(list, nullptr);
    EXPECT_EQ(list->rowCount(), 10);
    EXPECT_EQ(list->horizontalHeaderItem(0)->text(), "Свойство");
    // Column 0 holds the label and column 1 the value, in the row order of DeviceInfoRows.
    EXPECT_EQ(list->item(1, 1)->text(), "К5Т-18");
    EXPECT_EQ(list->item(2, 1)->text(), "10-20000 МГц");
    EXPECT_EQ(dialog.windowTitle(), "Информация о приборе");
    dialog.show();
    test_support::SaveScreenshot(dialog, "device_info");
}

// Receives the addresses the desktop would open.
class UrlRecorder : public QObject {
    Q_OBJECT
public slots:
    // Qt calls this by its name through the meta-object, so it must remain a slot with this
    // spelling and a single QUrl argument. The moc include at the end of the file belongs to it.
    void Open(const QUrl& url) { urls.push_back(url); }

public:
    std::vector<QUrl> urls;
};

TEST(AboutBox, ShowsTheProgramAndFadesInEachTime)
{
    test_support::Application();
    TAboutBox about;
    EXPECT_EQ(about.findChild<QLabel*>("ProductName")->text().toStdString(),
              "Программа управления серией приборов измерения модуля коэффициента передачи и отражения K5T");
    EXPECT_EQ(about.findChild<QLabel*>("Version")->text(), "Версия " K5T_PROJECT_VERSION);
    EXPECT_TRUE(about.findChild<QLabel*>("LabelDate")->text().startsWith("Дата: "));
    EXPECT_TRUE(about.findChild<QLabel*>("LabelDate")->text().endsWith(" г."));
    // The second round shows that closing resets the fade: it begins at 0 again and not at the
    // final value.
    for (int showing = 0; showing < 2; ++showing) {
        EXPECT_EQ(about.BlendValue(), 0);
        about.show();
        // Collects the distinct values seen while polling. Some steps may be missed, so only their
        // being multiples of 10 is checked and not the full series.
        std::vector<int> steps;
        test_support::WaitUntil([&] {
            if (steps.empty() || steps.back() != about.BlendValue())
                steps.push_back(about.BlendValue());
            return about.BlendValue() >= 210;
        });
        EXPECT_EQ(about.BlendValue(), 210);
        // The blend value is out of 255, so 210 means an opacity of about 0.82; the tolerance
        // allows for rounding by the platform.
        EXPECT_NEAR(about.windowOpacity(), 210 / 255.0, 0.01);
        for (int value : steps)
            EXPECT_EQ(value % 10, 0);
        if (showing == 0)
            test_support::SaveScreenshot(about, "about_box");
        // A click on an ordinary label closes the box, which also prepares the next round.
        QTest::mouseClick(about.findChild<QLabel*>("Copyright"), Qt::LeftButton);
        EXPECT_FALSE(about.isVisible());
    }
}

TEST(AboutBox, TheWebAddressOpensOurSiteAndKeepsTheBoxOpen)
{
    test_support::Application();
    UrlRecorder recorder;
    // While this handler is set, https addresses go to the recorder and no browser is opened.
    QDesktopServices::setUrlHandler("https", &recorder, "Open");
    TAboutBox about;
    about.show();
    auto* web = about.findChild<QLabel*>("LabelWeb");
    // Enter and Leave are sent by hand so that the highlighting does not depend on where the real
    // pointer is.
    QEvent enter(QEvent::Enter);
    QApplication::sendEvent(web, &enter);
    EXPECT_TRUE(web->font().underline());
    EXPECT_EQ(web->palette().color(QPalette::WindowText), QColor(0, 0, 255));
    QTest::mouseClick(web, Qt::LeftButton);
    QEvent leave(QEvent::Leave);
    QApplication::sendEvent(web, &leave);
    EXPECT_EQ(web->palette().color(QPalette::WindowText), QColor(0, 0, 128));
    // The recorder is a local object, so it must be unregistered before it goes out of scope.
    QDesktopServices::unsetUrlHandler("https");
    ASSERT_EQ(recorder.urls.size(), 1u);
    EXPECT_EQ(recorder.urls[0], QUrl(TAboutBox::WebAddress));
    EXPECT_TRUE(about.isVisible());
}

TEST(DataFiles, TheShippedFilesAreWhatTheProgramWrites)
{
    TempFolder folder;
    WriteProgramSettings(folder / "settings.xml", {}, {});
    // The files are compared byte for byte, so a change to a default value or to the layout
    // requires the same change in the shipped file.
    EXPECT_EQ(test_support::ReadFile(K5T_SOURCE_DIR "/app/Data/settings.xml"), test_support::ReadFile(folder / "settings.xml"));
    THotProfilesList empty{{}, true};
    WriteHotProfiles(folder / "hotprof.xml", empty);
    EXPECT_EQ(test_support::ReadFile(K5T_SOURCE_DIR "/app/Data/hotprof.xml"), test_support::ReadFile(folder / "hotprof.xml"));
}

TEST(DataFiles, TheBuildAddsMissingFilesAndKeepsTheUsers)
{
    // This part looks at the result of the build itself, so it needs a finished build directory.
    EXPECT_TRUE(std::filesystem::is_directory(K5T_BINARY_DIR "/app/Data/Profiles"));
    for (const char* name : {"k5t.ini", "IP_List.prn", "settings.xml", "hotprof.xml", "RelationPreset.xml", "Report.dat",
                             "verif_aut/devices.dat"})
        EXPECT_TRUE(std::filesystem::exists(std::string(K5T_BINARY_DIR "/app/Data/") + name)) << name;

    TempFolder folder;
    // One file is present and the other is not, so the loop below takes both paths of the script.
    test_support::WriteFile(folder / "settings.xml", "the user's");
    for (const char* name : {"settings.xml", "hotprof.xml"}) {
        // CMake needs the -D definitions before -P; given after it, they would not be set for the
        // script.
        const std::string command = std::string(K5T_CMAKE_COMMAND) + " -DFILES=" K5T_SOURCE_DIR "/app/Data/"
                                    + name + " -DDESTINATION=" + folder.path().string()
                                    + " -P " K5T_SOURCE_DIR "/cmake/CopyIfMissing.cmake";
        // The script must succeed in both cases: finding the user's file already there is not an
        // error.
        ASSERT_EQ(std::system(command.c_str()), 0);
    }
    EXPECT_EQ(test_support::ReadFile(folder / "settings.xml"), "the user's");
    EXPECT_EQ(test_support::ReadFile(folder / "hotprof.xml"), test_support::ReadFile(K5T_SOURCE_DIR "/app/Data/hotprof.xml"));
}

} // namespace

#include "InfoDialogsTest.moc"

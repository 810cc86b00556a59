// Every file a user relies on, saved while the disk is full: the save says it failed, the old
// file stays as it was and no temporary file is left beside it.
#include "app/DeviceList.h"
#include "app/ProgramSettings.h"
#include "components/core/HtmlReport.h"
#include "components/core/MarkerFakes.h"
#include "components/core/MarkerSetFile.h"
#include "documents/profile.h"
#include "engine/CalibData.h"
#include "link/ResultCodes.h"
#include "support/Files.h"

#include <gtest/gtest.h>

#include <functional>
#include <iterator>

namespace {

namespace fs = std::filesystem;

// A save of the kind into the path; true when it said that it failed.
using Save = std::function<bool(const fs::path&)>;

// Only std::runtime_error counts as a reported failure. Another exception type passes through and
// fails the test instead of being taken for a proper save error.
template <class Call>
bool Throws(Call call)
{
    try {
        call();
    } catch (const std::runtime_error&) {
        return true;
    }
    return false;
}

bool SaveProfile(const fs::path& path)
{
    profile p;
    // The document is loaded outside Throws, so a parsing error cannot be mistaken for a failed
    // save.
    p.load_from_string("<?xml version='1.0' encoding='windows-1251'?><Profile>\n\t<Item Name=\"окно\"/></Profile>");
    return Throws([&] { p.save_to_file(path); });
}

bool SaveSettings(const fs::path& path)
{
    ProgramSettingsValues values;
    values.saveSettingsOnExit = true;
    return Throws([&] { WriteProgramSettings(path, values, MainFormPosition{}); });
}

// A failure needs both a false result and an error text. A refusal without a text returns false
// here and so breaks the full-disk expectation.
bool SaveList(const fs::path& path)
{
    std::string error;
    return !SaveDeviceList(path, {"10.0.0.1", "analyzer-2"}, &error) && !error.empty();
}

// This save reports by result code, and ERR_FILE_OPEN is the one code accepted as the full-disk
// failure.
bool SaveCalibration(const fs::path& path)
{
    CalibData calibration;
    calibration.start = 10;
    calibration.stop = 4000;
    calibration.points = 3;
    calibration.averaging = 2;
    calibration.input = 1;
    calibration.date = "01.02.2024";
    calibration.time = "9:30:00";
    // The argument repeats the value of points above, so change the two together.
    calibration.Create(3);
    return calibration.SaveToFile(path) == ERR_FILE_OPEN;
}

bool SaveMarkers(const fs::path& path)
{
    test_markers::MarkerSet markers;
    return Throws([&] { components::SaveMarkerSet(*markers.set, path); });
}

bool SaveReport(const fs::path& path)
{
    std::vector<std::string> messages;
    components::HtmlReportExport report;
    // The folder holds nothing but the old report, so this template does not exist. The later
    // successful save shows that the export works without it.
    report.templatePath = path.parent_path() / "no_template.dat";
    // The picture is reported as saved but no file is written, which keeps the count of files in
    // the folder at one.
    report.savePicture = [](const fs::path&) { return true; };
    report.showMessage = [&](const std::string& text) { messages.push_back(text); };
    // The last message is looked at only after a failed export, and it relies on that failure
    // having been shown to the user.
    return !components::ExportHtmlReport(path, report) && messages.back() == "Ошибка при сохранении";
}

TEST(FailedSaves, TheOldFileStaysWhenTheDiskIsFull)
{
    // A new kind of file needs a function of type Save and a row here; the loop treats all rows
    // alike.
    const struct {
        const char* kind;
        const char* file;
        Save save;
    } cases[] = {
        {"profile", "profile.xml", SaveProfile},
        {"settings", "settings.xml", SaveSettings},
        {"device list", "IP_List.prn", SaveList},
        {"calibration", "through.txt", SaveCalibration},
        {"marker file", "set.mrk", SaveMarkers},
        {"report", "report.html", SaveReport},
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(c.kind);
        test_support::TempFolder folder;
        const std::string old = "старый файл\r\n";
        const fs::path path = folder.Write(c.file, old);
        {
            // The disk is full only inside this block. It has to end before the checks below,
            // because the second save needs room again.
            test_support::FullDisk full;
            EXPECT_TRUE(c.save(path));
        }
        EXPECT_EQ(test_support::ReadFile(path), old);
        // One entry is the old file itself; a temporary file left behind would make the distance
        // 2.
        EXPECT_EQ(std::distance(fs::directory_iterator(folder.path()), fs::directory_iterator()), 1);
        // With room on the disk the same save succeeds.
        EXPECT_FALSE(c.save(path));
        // The changed content proves that the second save really wrote, and that the first one
        // failed because of the disk and not because of its data.
        EXPECT_NE(test_support::ReadFile(path), old);
    }
}

} // namespace

// The device list and the detector characteristic paths as files.
#include "AppTestSupport.h"
#include "app/DeviceList.h"
#include "app/K5TIniFile.h"
#include "engine/CalculateData.h"

#include <gtest/gtest.h>

#include <functional>

using namespace app_test;

TEST(DeviceListFile, Cp1251WithCrLfByteExactAndReadBack)
{
    TestFolders folders;
    const std::vector<std::string> list{"192.168.0.5", "192.168.000.005", "анализатор-1"};
    ASSERT_TRUE(SaveDeviceList(folders.List(), list));
    // Strings are UTF-8 in memory and Windows-1251 in the file, so the ten letters of "анализатор"
    // take ten bytes here. The last entry also gets a line end.
    EXPECT_EQ(ReadFile(folders.List()),
              "192.168.0.5\r\n192.168.000.005\r\n\xE0\xED\xE0\xEB\xE8\xE7\xE0\xF2\xEE\xF0-1\r\n");
    EXPECT_EQ(LoadDeviceList(folders.List()), list);
    EXPECT_EQ(DeviceListPath(), folders.List());
}

TEST(DeviceListFile, LfLinesAreReadAndAMissingFileIsAnEmptyList)
{
    TestFolders folders;
    // The second address has no line end after it and must still be read as an entry.
    WriteFile(folders.List(), "10.0.0.1\n10.0.0.2");
    EXPECT_EQ(LoadDeviceList(folders.List()), (std::vector<std::string>{"10.0.0.1", "10.0.0.2"}));
    EXPECT_TRUE(LoadDeviceList(folders.Data() / "none.prn").empty());
}

TEST(DeviceListFile, ALoneCrEndsALineAndAMissingFileIsNoError)
{
    TestFolders folders;
    std::string error;
    // Three kinds of ending give exactly three entries: the CR LF pair counts as one end, and the
    // closing CR does not add an empty fourth entry.
    WriteFile(folders.List(), "10.0.0.1\r10.0.0.2\r\n10.0.0.3\r");
    EXPECT_EQ(LoadDeviceList(folders.List(), &error), (std::vector<std::string>{"10.0.0.1", "10.0.0.2", "10.0.0.3"}));
    EXPECT_TRUE(LoadDeviceList(folders.Data() / "none.prn", &error).empty());
    // The text is checked after both loads, so it also shows that the successful one left it
    // empty.
    EXPECT_EQ(error, "");
}

// The new text cannot be converted, and the old list must survive that: the failure may not come
// after the file has been emptied.
TEST(DeviceListFile, ASaveThatCannotWriteKeepsTheOldFile)
{
    TestFolders folders;
    WriteFile(folders.List(), "10.0.0.1\r\n");
    std::string error;
    EXPECT_FALSE(SaveDeviceList(folders.List(), {"host \xF0\x9F\x98\x80"}, &error)); // no cp1251 byte
    EXPECT_FALSE(error.empty());
    EXPECT_EQ(ReadFile(folders.List()), "10.0.0.1\r\n");
}

TEST(K5TIni, WholeLinesInEitherLineEndAndMissingLinesEmpty)
{
    TestFolders folders;
    // A name this long guards against a limit on line length that would cut it or push its rest
    // into the next line.
    const std::string longName(300, 'x');
    WriteFile(folders.Ini(), "a.txt\n" + longName + "\r\n\xE4\xE5\xF2.txt");
    EXPECT_EQ(ReadDetectorPath(folders.Ini(), 0), "a.txt");
    EXPECT_EQ(ReadDetectorPath(folders.Ini(), 1), longName);
    EXPECT_EQ(ReadDetectorPath(folders.Ini(), 2), "дет.txt");
    // Lines are counted from 0, so index 3 is past the three lines. That gives an empty path, not
    // an error.
    EXPECT_EQ(ReadDetectorPath(folders.Ini(), 3), "");
    WriteFile(folders.Ini(), "a.txt\r\nb\x98.txt\r\n");
    // A line that cannot be decoded gives nullopt, which callers can tell from the empty string of
    // a missing line.
    EXPECT_EQ(ReadDetectorPath(folders.Ini(), 1), std::nullopt); // no Windows-1251 text
}

// The configuration error names the file and why it could not be read.
TEST(K5TIni, AFileThatCannotBeReadIsTheConfigurationErrorThatNamesIt)
{
    // Each make spoils the ini path in its own way. fs::remove does not throw when the path is
    // absent, so the folder can be created whether or not a file was there.
    struct Case {
        std::function<void(const fs::path&)> make;
        std::string reason;
    } cases[] = {
        {[](const fs::path& ini) { fs::remove(ini); }, "нет такого файла или папки"},
        {[](const fs::path& ini) { fs::remove(ini), fs::create_directory(ini); }, "это папка, а не файл"},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.reason);
        TestFolders folders;
        c.make(folders.Ini());
        try {
            ReadDetectorPath(folders.Ini(), 0);
            // Reached only if nothing was thrown. FAIL returns from the test, so the remaining
            // cases are then skipped.
            FAIL();
        } catch (const std::runtime_error& error) {
            EXPECT_EQ(std::string(error.what()), "Не удалось открыть файл конфигурации. Файл «"
                                                     + folders.Ini().string() + "»: " + c.reason + ".");
        }
    }
}

// A bare name is looked up in the detectors folder and a full path is taken as it is, but both
// only if the file exists. Otherwise the default path is returned, as for an empty name.
TEST(K5TIni, ChoosesTheFolderFileAPathOrTheDefault)
{
    TestFolders folders;
    WriteFile(folders.Detectors() / "calibr_a.txt", DetectorTable());
    WriteFile(folders.Root() / "chars" / "b.txt", DetectorTable());
    const fs::path fallback = DefaultDetectorPath();
    EXPECT_EQ(fallback, folders.Detectors() / "calibr.txt");
    EXPECT_EQ(ChooseDetectorPath("calibr_a.txt"), folders.Detectors() / "calibr_a.txt");
    EXPECT_EQ(ChooseDetectorPath((folders.Root() / "chars" / "b.txt").string()), folders.Root() / "chars" / "b.txt");
    EXPECT_EQ(ChooseDetectorPath("missing.txt"), fallback);
    // A path with a drive letter names no file here, and its last part is not searched for
    // elsewhere.
    EXPECT_EQ(ChooseDetectorPath("D:\\chars\\b.txt"), fallback);
    EXPECT_EQ(ChooseDetectorPath(""), fallback);
}

TEST(K5TIni, WritesNamesInTheFolderShortAndOtherPathsWholeWithCrLf)
{
    TestFolders folders;
    const fs::path folder = folders.Detectors();
    // A folder whose name merely begins like the detectors folder is another folder.
    const fs::path lookalike = folder.string() + "-old/c.txt";
    // Only the first path lies in the detectors folder and is cut to its name. Comparing mere text
    // prefixes would wrongly shorten the third one too.
    ASSERT_TRUE(SaveDetectorPaths(folders.Ini(), {folder / "calibr_a.txt", "/opt/дет/b.txt", lookalike}));
    EXPECT_EQ(ReadFile(folders.Ini()),
              "calibr_a.txt\r\n/opt/\xE4\xE5\xF2/b.txt\r\n" + lookalike.string() + "\r\n");
}

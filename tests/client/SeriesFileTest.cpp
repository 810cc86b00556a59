// Series files: the exact bytes written, the readers' separators and blanks, long files, bad
// numbers and files that cannot be opened.
#include "ClientFixtures.h"
#include "client/SeriesFile.h"

#include <gtest/gtest.h>

using namespace client;
using client_test::TempFolder;
using test_support::ReadFile;
using test_support::WriteFile;

namespace {

TEST(SeriesFileTest, PointsAreWrittenWithPointsWhateverTheSeparator)
{
    TempFolder folder;
    Series series;
    series.Add(1, 0.5);
    series.Add(2, -1);
    // The view's separator changes between the passes, yet both must give the same bytes: a point
    // in the numbers, a tab between the columns, CRLF after each point. The name "curve" has no
    // extension, so the file appears as curve.prn.
    for (const char separator : {',', '.'}) {
        ControlModel view;
        view.separator = separator;
        ASSERT_TRUE(SaveSeriesToPrn(view, (folder.path() / "curve").string(), series));
        EXPECT_EQ(ReadFile(folder.path() / "curve.prn"), "1\t0.5\r\n2\t-1\r\n");
    }
    ControlModel view;
    // A name that already has an extension is kept as given, and a series without points still
    // makes a file, of zero length.
    ASSERT_TRUE(SaveSeriesToPrn(view, (folder.path() / "curve.txt").string(), Series{}));
    EXPECT_EQ(ReadFile(folder.path() / "curve.txt"), "");
    // The dot in the folder name "/a.b" is not taken for an extension, so .prn is still added.
    EXPECT_EQ(SeriesFileName("/a.b/curve"), "/a.b/curve.prn");
}

TEST(SeriesFileTest, ReadersTakeEitherSeparatorAndAnyBlanks)
{
    const std::vector<double> x{1, 2, 3};
    const std::vector<double> y{0.5, -1.25, 1e-5};
    // The last two texts mix the separators, leave out the final line end, hold an empty line, or
    // put all six numbers on one line. Points are therefore paired by the order of the numbers: "1
    // 0.5 2 -1.25" gives (1, 0.5) and (2, -1.25).
    for (const std::string text : {"1\t0.5\r\n2\t-1.25\r\n3\t1E-5\r\n", "1\t0,5\r\n2\t-1,25\r\n3\t1E-5\r\n",
                                   "1    0.5\n2   -1,25\n\n  3 1e-5", "1 0.5 2 -1.25 3 0.00001\n"}) {
        Series series;
        EXPECT_EQ(ParseSeriesText(text, series, nullptr), SeriesLoad::Complete) << text;
        EXPECT_EQ(series.x, x) << text;
        EXPECT_EQ(series.y, y) << text;
    }
}

TEST(SeriesFileTest, ALongFileIsReadWhole)
{
    TempFolder folder;
    std::string text;
    for (int i = 0; i < 3000; ++i)
        text += std::to_string(i) + "\t" + std::to_string(i) + ".25\r\n";
    WriteFile(folder.path() / "long.prn", text);
    ControlModel view;
    Series series;
    ASSERT_EQ(LoadSeriesFromPrn(view, (folder.path() / "long").string(), series), SeriesLoad::Complete);
    ASSERT_EQ(series.Count(), 3000u);
    // Quarters are exact in binary, so the last value can be compared without a tolerance.
    EXPECT_EQ(series.y[2999], 2999.25);
}

TEST(SeriesFileTest, ATextThatIsNotANumberStopsTheReadingAndSaysSo)
{
    TempFolder folder;
    WriteFile(folder.path() / "bad.prn", "1\t2\r\n3\t4\r\nx\ty\r\n5\t6\r\n");
    ControlModel view;
    Series series;
    EXPECT_EQ(LoadSeriesFromPrn(view, (folder.path() / "bad.prn").string(), series), SeriesLoad::Incomplete);
    EXPECT_EQ(series.y, (std::vector<double>{2, 4}));
    EXPECT_EQ(view.errors, std::vector<std::string>{"В строке 3 файла " + (folder.path() / "bad.prn").string() +
                                                    " не число: «x\ty»; взяты точки выше этой строки"});
    std::string bad;
    std::size_t line = 0;
    // "1-2" is refused as one piece of text instead of being split into 1 and -2. The line number
    // counts from 1.
    EXPECT_EQ(ParseSeriesText("1\t2\r\n1-2\t3", series, &bad, &line), SeriesLoad::Incomplete);
    EXPECT_EQ(bad, "1-2");
    EXPECT_EQ(line, 2u);
}

TEST(SeriesFileTest, AFileThatCannotBeOpenedShowsBothBoxes)
{
    TempFolder folder;
    ControlModel view;
    Series series;
    // The point is there to show that a failed load empties the series instead of leaving the old
    // contents.
    series.Add(1, 1);
    // The folder "none" is not created, so opening fails for reading and for writing alike; the
    // load and the save each add one system error and one message.
    const std::string missing = (folder.path() / "none" / "a.prn").string();
    EXPECT_EQ(LoadSeriesFromPrn(view, missing, series), SeriesLoad::Failed);
    EXPECT_EQ(series.Count(), 0u);
    EXPECT_FALSE(SaveSeriesToPrn(view, missing, series));
    ASSERT_EQ(view.systemErrors.size(), 2u);
    EXPECT_NE(view.systemErrors[0], 0);
    EXPECT_EQ(view.messages, (std::vector<std::string>{"Не удалось открыть файл: " + missing, "Не удалось открыть файл: " + missing}));
}

TEST(SeriesFileTest, AFailedSaveKeepsTheOldFile)
{
    TempFolder folder;
    const auto file = folder.path() / "keep.prn";
    WriteFile(file, "1\t1\r\n");
    ControlModel view;
    Series series;
    series.Add(2, 2);
    {
        // The inner block ends the life of this object before the old file and the folder are
        // looked at.
        test_support::FullDisk full;
        EXPECT_FALSE(SaveSeriesToPrn(view, file.string(), series));
    }
    EXPECT_EQ(view.messages, std::vector<std::string>{"Не удалось открыть файл: " + file.string()});
    EXPECT_EQ(ReadFile(file), "1\t1\r\n");
    // One entry in the folder means that the failed save left no temporary file beside keep.prn.
    EXPECT_EQ(std::distance(std::filesystem::directory_iterator(folder.path()), std::filesystem::directory_iterator()), 1);
}

} // namespace

#include "engine/CalculateData.h"
#include "link/ResultCodes.h"
#include "platform/files.h"
#include "support/Environment.h"

#include "EngineTestSupport.h"

#include <gtest/gtest.h>

#include <algorithm>
#include <cmath>
#include <span>
#include <vector>
#include <sstream>
#include <stdexcept>

namespace {

// Two columns (100 and 200 MHz), level rows for codes 1, 2^(1/16), 2^(2/16) and 2^(3/16).
const char* const kTable = "100\t200\n"
                           "-50\t-52\n"
                           "-49\t-51\n"
                           "-48\t-50\n"
                           "-46\t-48\n";

double Code(double row) { return std::exp2(row / 16); }

class DetectorFile : public ::testing::Test {
protected:
    std::filesystem::path Write(const std::string& name, const std::string& text)
    {
        EXPECT_TRUE(platform::SaveFileAtomically(dir / name, text));
        return dir / name;
    }

    engine_test::TempFolder dir;
};

TEST_F(DetectorFile, CodeToPowerReadsRowsColumnsAndEdges)
{
    CalculateData detector(Write("d.txt", kTable));
    struct Case {
        double code, frequency, level;
    } cases[] = {
        {1, 100, -50},
        {0, 100, -50}, // codes below 1 read as 1
        {-7, 200, -52},
        {std::nan(""), 100, -50},
        {Code(2), 100, -48},
        {Code(3), 200, -48}, // the last row
        {Code(2.5), 100, -47},
        {Code(2), 150, -49},   // halfway between the columns
        {Code(1), 125, -49.5},
        {Code(2), 50, -48},    // below the first column: the first column
        {Code(2), 900, -50},   // above the last: the last one
        {Code(5), 100, -42},   // far above the last row: the last two rows run on
        {Code(5), 200, -44},
    };
    for (const Case& c : cases)
        EXPECT_NEAR(detector.CodeToPower(c.code, c.frequency), c.level, 1e-9)
            << c.code << " @ " << c.frequency;
}

// A batch reads exactly as conversions one by one, whichever way the frequencies go from point
// to point (up and down, onto columns, outside the table, NaN) and whatever the codes beside each
// other (below 1, powers of 2, rows and between them, beyond the last row, too large for the
// quick logarithm, no number), also after the table is reloaded with other columns or one row.
TEST_F(DetectorFile, BatchReadsAsSingleConversions)
{
    CalculateData detector(Write("d.txt", kTable));
    std::vector<double> codes, frequencies;
    for (double code : {0.0, -7.0, std::nan(""), 1.0, Code(1), Code(2.5), Code(5)})
        for (double frequency : {125.0, 50.0, 100.0, 150.0, 200.0, 900.0, std::nan(""), 250.0, 175.0, 110.0})
            for (double step : {0.0, 12.5}) {
                codes.push_back(code);
                frequencies.push_back(frequency + step);
            }
    // A sweep across the columns and past them, its codes changing from point to point.
    const double sweepCodes[] = {Code(0.5), 0.5,  2.0,       Code(2.999), Code(3),  Code(1.25), 0x1p1001,
                                 Code(40),  3.0,  -0.0,      INFINITY,    Code(17), 0x1p1000,   std::nan(""),
                                 1e-300,    1.0,  Code(0.1), 0x1.0000000000001p0};
    for (std::size_t i = 0; i < 97; ++i) {
        codes.push_back(sweepCodes[i % std::size(sweepCodes)]);
        frequencies.push_back(40.0 + 2.5 * static_cast<double>(i));
    }
    const std::vector<double> stepped = frequencies;
    std::vector<double> levels(codes.size());
    auto expectSame = [&] {
        detector.CodesToPowers(codes, frequencies, levels);
        for (std::size_t i = 0; i < codes.size(); ++i) {
            const double single = detector.CodeToPower(codes[i], frequencies[i]);
            EXPECT_TRUE(levels[i] == single || (std::isnan(levels[i]) && std::isnan(single)))
                << codes[i] << " @ " << frequencies[i] << ": " << levels[i] << " against " << single;
        }
    };
    expectSame();
    std::rotate(frequencies.begin(), frequencies.begin() + 3, frequencies.end());
    expectSame();
    std::sort(frequencies.begin(), frequencies.end());
    expectSame();
    ASSERT_EQ(detector.LoadDetectorTable(Write("e.txt", "120\t160\t180\n-40\t-41\t-45\n-30\t-33\t-36\n"), false), 0);
    expectSame();
    // Three quarters of the way from the 120 MHz column (-35) to the 160 MHz one (-37).
    double level = 0;
    detector.CodesToPowers(std::vector{Code(0.5)}, std::vector{150.0}, std::span(&level, 1));
    EXPECT_NEAR(level, -36.5, 1e-12);
    // Columns that do not ascend: 175 MHz lies between 100 and 200 MHz, though also between 150
    // and 300 MHz, where the point before it lay.
    ASSERT_EQ(detector.LoadDetectorTable(Write("f.txt", "100\t200\t150\t300\n-40\t-41\t-45\t-47\n-30\t-33\t-36\t-38\n"),
                                         false),
              0);
    expectSame();
    frequencies = stepped;
    expectSame();
    ASSERT_EQ(detector.LoadDetectorTable(Write("g.txt", "100\t200\n-40\t-41\n"), false), 0);
    expectSame();
}

TEST_F(DetectorFile, PowerToCodeClampsAndInvertsCodeToPower)
{
    CalculateData detector(Write("d.txt", kTable));
    struct Case {
        double level, frequency, code;
    } cases[] = {
        {-48, 100, Code(2)},     {-60, 100, 1},           {-10, 200, Code(3)},
        {-48, 50, Code(2)},      {-48, 900, Code(3)},     {-47, 100, (Code(2) + Code(3)) / 2},
        {-50, 150, (Code(2) + 1) / 2},
    };
    for (const Case& c : cases)
        EXPECT_NEAR(detector.PowerToCode(c.level, c.frequency), c.code, 1e-9)
            << c.level << " @ " << c.frequency;
    for (double f : {100.0, 200.0})
        for (double row = 0; row <= 3; row += 0.25) {
            const double level = detector.CodeToPower(Code(row), f);
            EXPECT_NEAR(detector.PowerToCode(level, f), Code(row), Code(row) * 5e-4) << row; // linear in code against linear in its logarithm
        }
}

TEST_F(DetectorFile, ReadsCrLfEmptyLinesAnySeparatorsAndLastLineWithoutBreak)
{
    const std::string texts[] = {
        "100\t200\r\n-50\t-52\r\n\r\n-49\t-51\r\n-48\t-50\r\n-46\t-48",
        "f=100 MHz, 200\n\n-50 -52\n-49,-51\n  -48|-50\n[-46]-48\n", // every other character separates
        "1e2 2e+2\n-5e1 -5.2E1\n-49 -51\n-48 -50\n-46 -48\n",
    };
    for (const std::string& text : texts) {
        CalculateData detector(Write("d.txt", text));
        EXPECT_EQ(detector.FirstDetectorFreq(), 100) << text;
        EXPECT_EQ(detector.LastDetectorFreq(), 200);
        EXPECT_NEAR(detector.CodeToPower(Code(3), 150), -47, 1e-9) << text;
    }
}

TEST_F(DetectorFile, RefusesWhatIsNoTableAndKeepsTheOldOne)
{
    const auto good = Write("good.txt", kTable);
    CalculateData detector(good);
    std::vector<std::string> shown;
    CalculateData::SetMessageHandler([&](const std::string& text) { shown.push_back(text); });

    struct Case {
        std::string text;
        int code;
    } cases[] = {
        {"100 200\n", ERR_DETECTOR_FILE},              // only the frequency row
        {"100 200\n-50 -52\n-49\n", ERR_DETECTOR_FILE}, // rows of different lengths
        {"100 200\n-50 -52 \n", ERR_DETECTOR_FILE},     // a space after the last number
        {"100 200\n-50 -52\t\n", ERR_DETECTOR_FILE},
        {"100 200\n  \n-50 -52\n", ERR_DETECTOR_FILE},  // separators without a number
        {"100 200\n-50 -5-2\n", ERR_DETECTOR_FILE},     // a number text that does not convert
        {"100 200\n-50 1e999\n", ERR_DETECTOR_FILE},
        {"", ERR_DETECTOR_FILE},
    };
    for (const Case& c : cases) {
        shown.clear();
        EXPECT_EQ(detector.LoadDetectorTable(Write("bad.txt", c.text), true), c.code) << c.text;
        EXPECT_EQ(shown, std::vector<std::string>{"Не удалось открыть файл с детекторной характеристикой."});
        EXPECT_EQ(detector.GetDetectorPath(), good);
        EXPECT_NEAR(detector.CodeToPower(Code(2), 150), -49, 1e-9);
    }
    shown.clear();
    EXPECT_EQ(detector.LoadDetectorTable(dir / "missing.txt", false), ERR_FILE_OPEN);
    EXPECT_TRUE(shown.empty());
    CalculateData::SetMessageHandler(nullptr);

    try {
        CalculateData broken(Write("bad.txt", "100\n"));
        ADD_FAILURE();
    } catch (const std::runtime_error& e) {
        EXPECT_STREQ(e.what(), "Ошибка при загрузке калибровочных данных детектора");
    }
}

TEST_F(DetectorFile, ReloadReplacesTableAndPath)
{
    CalculateData detector(Write("a.txt", kTable));
    const auto other = Write("b.txt", "10 20 30\n-70 -71 -72\n-60 -61 -62\n");
    ASSERT_EQ(detector.LoadDetectorTable(other, true), 0);
    EXPECT_EQ(detector.GetDetectorPath(), other);
    EXPECT_EQ(detector.FirstDetectorFreq(), 10);
    EXPECT_EQ(detector.LastDetectorFreq(), 30);
    EXPECT_NEAR(detector.CodeToPower(Code(0.5), 25), -66.5, 1e-9);
}

TEST_F(DetectorFile, OneLevelRowReadsThatRow)
{
    CalculateData detector(Write("d.txt", "100 200\n-50 -52\n"));
    EXPECT_EQ(detector.CodeToPower(1, 100), -50);
    EXPECT_EQ(detector.CodeToPower(1000, 200), -52);
}

TEST(detectors_base, PicksTheCharacteristicByInputCode)
{
    engine_test::TempFolder dir;
    ASSERT_TRUE(platform::SaveFileAtomically(dir / "d.txt", kTable));
    CalculateData a(dir / "d.txt"), b(dir / "d.txt"), r(dir / "d.txt");
    detectors_base detectors(&a, &b, &r);
    EXPECT_EQ(detectors.GetDetector(1), &a);
    EXPECT_EQ(detectors.GetDetector(4), &a);
    EXPECT_EQ(detectors.GetDetector(2), &b);
    EXPECT_EQ(detectors.GetDetector(5), &b);
    EXPECT_EQ(detectors.GetDetector(3), &r);
    for (int code : {0, 6, 255}) {
        try {
            detectors.GetDetector(static_cast<std::uint8_t>(code));
            ADD_FAILURE();
        } catch (const std::runtime_error& e) {
            EXPECT_EQ(std::string(e.what()), "Не корректный идентификатор канала: " + std::to_string(code));
        }
    }
}

TEST(DetectorsFolder, IsMadeAndGetsTheShippedCharacteristic)
{
    engine_test::TempFolder dir;
    test_support::ScopedVariable shared("K5T_SHARED_DIR", dir.path().string());
    const auto folder = dir / "Zelvar Shared" / "Detectors";
    EXPECT_EQ(DetectorsFolder(), folder);
    EXPECT_TRUE(std::filesystem::is_directory(folder));

    const auto path = DefaultDetectorPath();
    EXPECT_EQ(path, folder / "calibr.txt");
    EXPECT_EQ(platform::ReadWholeFile(path).value(), kDefaultDetectorTable);
    ASSERT_TRUE(platform::SaveFileAtomically(path, kTable)); // a user's own file stays
    EXPECT_EQ(DefaultDetectorPath(), path);
    EXPECT_EQ(platform::ReadWholeFile(path).value(), kTable);
}

} // namespace

namespace {

// The shipped characteristic reads the emulator's detector codes back as the levels the emulator
// turned into them, at every frequency: its table is the emulator's table ("Calibr.prn", code
// exponent 16·log2(code) against level) sampled at whole exponents.
TEST(DefaultDetector, MatchesTheEmulatorsDetectorTable)
{
    const std::filesystem::path source = K5T_SOURCE_DIR;
    EXPECT_EQ(platform::ReadWholeFile(source / "engine/Data/calibr.txt").value(), kDefaultDetectorTable);
    engine_test::TempFolder dir;
    ASSERT_TRUE(platform::SaveFileAtomically(dir / "calibr.txt", kDefaultDetectorTable));
    CalculateData detector(dir / "calibr.txt");
    EXPECT_EQ(detector.FirstDetectorFreq(), 10);
    EXPECT_EQ(detector.LastDetectorFreq(), 20000);

    std::istringstream emulatorTable(platform::ReadWholeFile(source / "emulator/Data/Calibr.prn").value());
    int rows = 0;
    for (double exponent, level; emulatorTable >> exponent >> level; ++rows) {
        const double code = std::exp2(exponent / 16);
        for (double f : {10.0, 777.0, 4000.0, 18000.0}) {
            EXPECT_NEAR(detector.CodeToPower(code, f), level, 0.01) << exponent << " @ " << f;
            EXPECT_NEAR(detector.PowerToCode(level, f), code, code * 2e-3) << level << " @ " << f;
        }
    }
    EXPECT_GT(rows, 50);
}

} // namespace

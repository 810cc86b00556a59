/*
 * Tests the data side of the emulator: reading the point and detector tables, interpolating
 * between points, and turning levels into detector codes. Point tables go through
 * LoadApproximationPoints into a swr_gfc_approximator, which multiplies the interpolated value by
 * 1.5 and adds the output power. CalculateData reads exponent and level pairs and maps a level to
 * a code. The two loaders have different rules for separators and incomplete last lines, so their
 * cases are not interchangeable. The last test applies the same code to the shipped tables.
 */
#include "EmulatorFixtures.h"
#include "emulator/CalculateData.h"
#include "emulator/swr_gfc_approximator.h"

#include <gtest/gtest.h>

#include <cmath>
#include <limits>

using namespace emu;
using namespace emu_test;

TEST(PointTable, ReadsPairsRegardlessOfLineBreaks)
{
    struct Case {
        const char* text;
        approximation_data points;
    } cases[] = {
        {"10 0\n20 1\n", {{10, 0}, {20, 1}}},
        {"10\t0\r\n20 1 \n\n  ", {{10, 0}, {20, 1}}},
        {"10 0 20\n1 30", {{10, 0}, {20, 1}}}, // an x without its y ends the table
        {"+1.5e1 -2.25E-1\n", {{15, -0.225}}},
        {"", {}},
    };
    TempFolder dir;
    for (const auto& c : cases) {
        // Starts with a stale point to show that loading replaces the old contents, even when the
        // file is empty.
        approximation_data points{{99, 99}};
        std::string message;
        // An empty file counts as a successful load with no points, unlike the detector table,
        // which refuses one.
        ASSERT_TRUE(LoadApproximationPoints(dir.Write("t.dat", c.text), points, message)) << c.text;
        ASSERT_EQ(points.size(), c.points.size()) << c.text;
        for (size_t i = 0; i < points.size(); ++i) {
            EXPECT_DOUBLE_EQ(points[i].x, c.points[i].x) << c.text;
            EXPECT_DOUBLE_EQ(points[i].y, c.points[i].y) << c.text;
        }
    }
}

TEST(PointTable, RefusesTextThatIsNotANumberAndMissingFiles)
{
    TempFolder dir;
    // The decimal comma is refused here although the detector table accepts it. Spellings that
    // number parsers often take, such as nan, inf and hexadecimal, are refused too, as is 1e999,
    // which overflows a double.
    for (const char* text : {"10 0\n20 x\n", "10 1,5\n", "10 nan\n", "10 inf\n", "0x10 1\n", "1e999 1\n"}) {
        approximation_data points;
        std::string message;
        EXPECT_FALSE(LoadApproximationPoints(dir.Write("t.dat", text), points, message)) << text;
        EXPECT_EQ(message, "Не удалось прочитать данные из файла");
        // In the first text the pair 10 0 is valid, yet it is not handed out once a later number
        // fails.
        EXPECT_TRUE(points.empty()) << text;
    }
    approximation_data points;
    std::string message;
    EXPECT_FALSE(LoadApproximationPoints(dir.path() / "missing.dat", points, message));
    EXPECT_EQ(message, "Не удалось прочитать данные из файла");
}

namespace {

// A straight line, y = (x - 10) / 10, so expected values between points can be worked out by hand.
const approximation_data kRamp{{10, 0}, {20, 1}, {30, 2}, {40, 3}};

} // namespace

TEST(Approximator, InterpolatesOnTheTableAndAddsTheSlope)
{
    swr_gfc_approximator approximator(kRamp, ConstantRandom());
    // At 20 MHz the weights are 0, 1, 0, 0: every sample's level is 1.5 × 1 + 0 dBm.
    EXPECT_DOUBLE_EQ(approximator.InterpolatedValue(20), 1.0);
    EXPECT_NEAR(approximator.CubicConvolutionValue(20, 0, 1, false), 1.5, 1e-6);
    // The slope term adds 0.245 to the level at 20 MHz.
    EXPECT_NEAR(approximator.CubicConvolutionValue(20, 0, 1, true), 1.5 + 0.245, 1e-6);
    // Between points the ramp stays a ramp, and the output power adds to the level.
    EXPECT_NEAR(approximator.InterpolatedValue(25), 1.5, 1e-12);
    // The ramp gives 1.5 at 25 MHz, so the level is 1.5 × 1.5 - 3 = -0.75 dBm. The constant random
    // source makes the samples equal, so averaging over n = 2 does not shift the result.
    EXPECT_NEAR(approximator.CubicConvolutionValue(25, -3, 2, false), 1.5 * 1.5 - 3, 1e-6);
}

TEST(Approximator, UsesTheNearestTableValueWhereTheKernelFails)
{
    swr_gfc_approximator approximator(kRamp, ConstantRandom());
    // One step below the table the four weights sum to 0.
    EXPECT_DOUBLE_EQ(approximator.InterpolatedValue(0), 0.0);
    EXPECT_NEAR(approximator.CubicConvolutionValue(0, 0, 1, false), 0.0, 1e-6);
    // NaN falls back to the first table value, while huge finite arguments take the value at the
    // nearer end: 3 above and 0 below.
    EXPECT_DOUBLE_EQ(approximator.InterpolatedValue(std::numeric_limits<double>::quiet_NaN()), 0.0);
    EXPECT_DOUBLE_EQ(approximator.InterpolatedValue(1e300), 3.0);
    EXPECT_DOUBLE_EQ(approximator.InterpolatedValue(-1e300), 0.0);
    // Far beyond the table, yet finite: the end value.
    EXPECT_TRUE(std::isfinite(approximator.CubicConvolutionValue(1e9, 0, 1, true)));

    // Two points at the same x leave a table step of zero, which must not turn into a division
    // that yields NaN or infinity.
    swr_gfc_approximator flat({{10, 1}, {10, 2}}, ConstantRandom());
    EXPECT_TRUE(std::isfinite(flat.InterpolatedValue(10)));
}

TEST(Approximator, HoldsLowLevelsAtTheFloor)
{
    swr_gfc_approximator approximator({{10, -100}, {20, -100}}, ConstantRandom());
    // The table asks for 1.5 × -100 = -150 dBm, far below the floor, so the result settles at -49.
    EXPECT_NEAR(approximator.CubicConvolutionValue(10, 0, 1, false), -49.0, 1e-3);
}

TEST(Approximator, AveragesTwoToTheNSamplesAndReducesTheNoise)
{
    int draws = 0;
    // Alternates between the two ends of the random range while counting; one draw is made per
    // sample, so n = 3 gives 2^3 = 8.
    swr_gfc_approximator counted(kRamp, [&draws] {
        ++draws;
        return draws % 2 ? 0 : 32767;
    });
    counted.CubicConvolutionValue(20, -40, 3, false);
    EXPECT_EQ(draws, 8);

    // Near the floor the noise dominates a single sample; the mean of many is close to the level.
    swr_gfc_approximator noisy({{10, -30}, {20, -30}}, DefaultRandomSource());
    double spreadOne = 0;
    double spreadMany = 0;
    for (int i = 0; i < 50; ++i) {
        // The true level is 1.5 × -30 = -45, so adding 45 leaves the error. n = 0 takes one sample
        // and n = 10 takes 1024, and the largest error over 50 tries is kept for both.
        spreadOne = std::max(spreadOne, std::abs(noisy.CubicConvolutionValue(10, 0, 0, false) + 45));
        spreadMany = std::max(spreadMany, std::abs(noisy.CubicConvolutionValue(10, 0, 10, false) + 45));
    }
    // Compares the two spreads with each other instead of with fixed limits, as the noise here is
    // random.
    EXPECT_GT(spreadOne, spreadMany);
}

// The first column holds exponents and the second levels. Comma or point is decided per number, so
// both may appear in one line, and a row counts only when a line feed ends it.
TEST(DetectorTable, ReadsEachNumbersSeparatorOnItsOwn)
{
    struct Case {
        const char* text;
        std::vector<double> exponents;
        std::vector<double> levels;
    } cases[] = {
        {"100 -30,5\n200 -10.25\n", {100, 200}, {-30.5, -10.25}},
        {"1,5 2.5\n", {1.5}, {2.5}},
        {"1.5 2,5\r\n", {1.5}, {2.5}},
        {"100 1\n200 2", {100}, {1}}, // no line feed after the last line: not read
        {"  \n100\t1\n\n", {100}, {1}},
    };
    TempFolder dir;
    for (const auto& c : cases) {
        CalculateData table;
        std::string message;
        ASSERT_EQ(table.LoadCalibrationTable(dir.Write("Calibr.prn", c.text), message), 0)
            << c.text << message;
        EXPECT_EQ(table.Exponents(), c.exponents) << c.text;
        EXPECT_EQ(table.Levels(), c.levels) << c.text;
    }
}

TEST(DetectorTable, ReportsWhatIsWrong)
{
    struct Case {
        const char* text;
        const char* message;
    } cases[] = {
        {"100 abc\n", "'' is not a valid floating point value"},
        {"1,5,6 2\n", "'1,5,6' is not a valid floating point value"},
        {"1.5,6 2\n", "'1.5,6' is not a valid floating point value"},
        {"", "В файле с калибровочными данными нет ни одной строки данных"},
        {"100 1", "В файле с калибровочными данными нет ни одной строки данных"},
    };
    TempFolder dir;
    for (const auto& c : cases) {
        CalculateData table;
        std::string message;
        EXPECT_EQ(table.LoadCalibrationTable(dir.Write("Calibr.prn", c.text), message), -1) << c.text;
        EXPECT_EQ(message, c.message) << c.text;
        // A failed load leaves no rows behind.
        EXPECT_TRUE(table.Levels().empty());
    }
    CalculateData table;
    std::string message;
    // A file that cannot be opened has its own message, distinct from that of a file without rows.
    EXPECT_EQ(table.LoadCalibrationTable(dir.path() / "absent.prn", message), -1);
    EXPECT_EQ(message, "Не удалось открыть файл с калибровочными данными");
}

TEST(DetectorTable, AddsPrnToANameWithoutADot)
{
    TempFolder dir;
    dir.Write("Calibr.prn", "16 0\n");
    CalculateData table;
    std::string message;
    // The name is passed without an extension, and success shows that Calibr.prn was opened.
    EXPECT_EQ(table.LoadCalibrationTable(dir.path() / "Calibr", message), 0) << message;
    EXPECT_EQ(table.Levels().size(), 1u);
}

TEST(DetectorTable, TurnsLevelsIntoCodes)
{
    TempFolder dir;
    CalculateData table;
    std::string message;
    // The code is 2^(exponent / 16), so these rows stand for the codes 2, 4 and 16.
    ASSERT_EQ(table.LoadCalibrationTable(dir.Write("c.prn", "16 -30\n32 -10\n64 0\n"), message), 0);
    const double nan = std::numeric_limits<double>::quiet_NaN();
    // Between rows the exponent is interpolated, not the code: -20 lies halfway from -30 to -10,
    // giving (16 + 32) / 2 = 24 and 2^1.5, about 2.83, where averaging the codes would give 3.
    struct Case {
        double level;
        double code;
    } cases[] = {
        {-100, 2},             // below the table: the first row
        {nan, 2},              // NaN counts as below the table
        {-30, 2},              // exactly a row
        {-10, 4},              // exactly a middle row
        {-20, std::exp2(1.5)}, // halfway: exponent 24
        {0, 16},               // exactly the highest level
        {50, 16},              // above the table: the last row
        {std::numeric_limits<double>::infinity(), 16},
    };
    for (const auto& c : cases)
        EXPECT_DOUBLE_EQ(table.LevelToCode(c.level), c.code) << c.level;
}

TEST(ShippedTables, LoadAndCoverTheModelsRange)
{
    const EmulatorTables tables = ShippedEmulatorTables();
    // Fatal, because front() and back() below need a table that is not empty.
    ASSERT_GE(tables.reflection.size(), 2u);
    EXPECT_LE(tables.reflection.front().x, 10.0);
    // Table frequencies are in MHz, so 10 to 20000 matches the 1e7 to 2e10 Hz range of the larger
    // model.
    EXPECT_GE(tables.reflection.back().x, 20000.0);
    EXPECT_LE(tables.transmission.front().x, 10.0);
    EXPECT_GE(tables.transmission.back().x, 20000.0);
    // Reflection about −20 dB, transmission a few dB of loss rising with frequency.
    swr_gfc_approximator reflection(tables.reflection, ConstantRandom());
    swr_gfc_approximator transmission(tables.transmission, ConstantRandom());
    for (double f : {10.0, 1000.0, 4000.0, 12000.0, 20000.0}) {
        // The factor 1.5 is the one CubicConvolutionValue applies, so the comparison is made in dB
        // of level and not in raw table units.
        EXPECT_NEAR(1.5 * reflection.InterpolatedValue(f), -20, 3) << f;
        EXPECT_LT(1.5 * transmission.InterpolatedValue(f), 0) << f;
        EXPECT_GT(1.5 * transmission.InterpolatedValue(f), -6) << f;
    }
    EXPECT_LT(transmission.InterpolatedValue(20000), transmission.InterpolatedValue(10));
    // The detector table spans every level the approximators give (−49 up to +10 dBm and more).
    EXPECT_LE(tables.detector.Levels().front(), -49);
    // LevelToCode holds levels outside the table at the end rows, so a table that is too short
    // would flatten the codes without reporting an error.
    EXPECT_GE(tables.detector.Levels().back(), 12);
}

#include "components/core/SParamMatrix.h"

#include <gtest/gtest.h>

#include <cmath>
#include <complex>
#include <regex>

#include "support/Files.h"
#include "components/core/TextHelpers.h"

using test_support::TempFolder;

namespace {

using Complex = std::complex<double>;

Complex S(const SParamMatrix& m, unsigned pair, unsigned point)
{
    return {m.GetSMatrixValue(2 * pair + 1, point), m.GetSMatrixValue(2 * pair + 2, point)};
}

void ExpectNear(Complex actual, Complex expected, const char* what)
{
    EXPECT_NEAR(actual.real(), expected.real(), 1e-12) << what;
    EXPECT_NEAR(actual.imag(), expected.imag(), 1e-12) << what;
}

class TwoPortFile : public ::testing::Test {
protected:
    TempFolder folder;
    const std::string file = folder / "dut.s2p";

    SParamMatrix LoadText(const std::string& text, int expected = 0)
    {
        test_support::WriteFile(file, text);
        SParamMatrix m;
        EXPECT_EQ(m.Load(file.c_str()), expected) << text;
        return m;
    }
};

TEST_F(TwoPortFile, ReadsMagnitudeAndAngle)
{
    SParamMatrix m = LoadText("! comment\n#  GHz\tS MA R 50\n1 0.5 90 1 0 1 180 0.5 -90\n");
    ASSERT_EQ(m.GetMatrixColCount(), 9u);
    ASSERT_EQ(m.GetMatrixRowCount(), 1u);
    EXPECT_EQ(m.GetSMatrixValue(0, 0), 1e9);
    ExpectNear(S(m, 0, 0), {0, 0.5}, "S11");
    ExpectNear(S(m, 1, 0), {1, 0}, "S21");
    ExpectNear(S(m, 2, 0), {-1, 0}, "S12");
    ExpectNear(S(m, 3, 0), {0, -0.5}, "S22");
}

TEST_F(TwoPortFile, UnitAndFormatWords)
{
    const std::string row = "2 0.5 90 1 0 1 180 -6 -90\n";
    struct Case {
        const char* options;
        double frequency;
        Complex s11, s22;
    } const cases[] = {
        {"# MHZ S RI R 50", 2e6, {0.5, 90}, {-6, -90}},
        {"# hz s ri r 50", 2, {0.5, 90}, {-6, -90}},
        {"# KHz S RI R 50", 2e3, {0.5, 90}, {-6, -90}},
        {"# THz S RI R 50", 2e12, {0.5, 90}, {-6, -90}},
        {"# Hz S ma R 50", 2, {0, 0.5}, {0, 6}},
        {"# Hz S dB R 50", 2, {0, std::pow(10, 0.025)}, {0, -std::pow(10, -0.3)}},
        {"# GHz", 2e9, {0, 0.5}, {0, 6}},   // a left-out format is magnitude and angle
        // the words may stand in any order and be left out
        {"# GHz DB", 2e9, {0, std::pow(10, 0.025)}, {0, -std::pow(10, -0.3)}},
        {"# MHz RI", 2e6, {0.5, 90}, {-6, -90}},
        {"# RI R 75 S kHz", 2e3, {0.5, 90}, {-6, -90}},
        {"#Hz S DB", 2, {0, std::pow(10, 0.025)}, {0, -std::pow(10, -0.3)}},
        {"# S RI", 2e9, {0.5, 90}, {-6, -90}},  // a left-out unit is GHz
        {"#", 2e9, {0, 0.5}, {0, 6}},           // a bare option line: GHz, MA
        {"# ! all defaults", 2e9, {0, 0.5}, {0, 6}},
        {"!no option line", 2, {0.5, 90}, {-6, -90}},
    };
    for (const Case& c : cases) {
        SParamMatrix m = LoadText(std::string(c.options) + "\n" + row);
        EXPECT_EQ(m.GetSMatrixValue(0, 0), c.frequency) << c.options;
        ExpectNear(S(m, 0, 0), c.s11, c.options);
        ExpectNear(S(m, 3, 0), c.s22, c.options);
    }
}

TEST_F(TwoPortFile, TheParameterOfTheOptionLine)
{
    const std::string row = "1 2 3 4 5 6 7 8 9\n";
    struct Case {
        const char* options;
        std::optional<std::string> parameter;
    } const cases[] = {
        {"# GHz S DB", "S"}, {"# GHz DB", "S"}, {"# y MA", "Y"}, {"# Z", "Z"}, {"! no option line", std::nullopt},
    };
    for (const Case& c : cases)
        EXPECT_EQ(LoadText(std::string(c.options) + "\n" + row).Parameter(), c.parameter) << c.options;
}

TEST_F(TwoPortFile, RejectedFilesChangeNothing)
{
    const std::string good = "# Hz S RI R 50\n1 2 3 4 5 6 7 8 9\n";
    const char* bad[] = {
        "# Hertz S RI R 50\n1 2 3 4 5 6 7 8 9\n",
        "# GHz S XY R 50\n1 2 3 4 5 6 7 8 9\n",
        "[Version] 2.0\n# Hz S RI R 50\n[Number of Ports] 2\n1 2 3 4 5 6 7 8 9\n",
        "! Touchstone 2\n[version] 2.0\n# Hz S RI R 50\n1 2 3 4 5 6 7 8 9\n",
        "1 2 3 4 5 6 7 8 9\n1 2 3 4 5 6 7\n",
        // a two-port row holds nine values
        "# Hz S MA R 50\n5 2 90\n",
        "1 2 3 4 5 6 7 8 9 10\n",
        // frequencies decrease
        "# Hz S RI R 50\n2 2 3 4 5 6 7 8 9\n1 2 3 4 5 6 7 8 9\n",
        "! comments\n! only\n",
        "",
        // values that are no finite number once the option line is applied
        "# GHz S DB R 50\n1 2 3 4 5 6 7 8 9\n2 1e308 0 0 0 0 0 0 0\n",
        "# THz S RI R 50\n1e300 2 3 4 5 6 7 8 9\n",
    };
    for (const char* text : bad) {
        SParamMatrix m = LoadText(good);
        test_support::WriteFile(file, text);
        EXPECT_EQ(m.Load(file.c_str()), -1) << text;
        ASSERT_EQ(m.GetMatrixRowCount(), 1u) << text;
        EXPECT_EQ(m.GetSMatrixValue(0, 0), 1) << text;
        EXPECT_EQ(m.GetSMatrixValue(8, 0), 9) << text;
    }
    SParamMatrix m;
    EXPECT_EQ(m.Load((folder / "missing.s2p").c_str()), -1);
}

// The first option line counts and a later one, even one with a word Touchstone does not know,
// is ignored.
TEST_F(TwoPortFile, ReadsCrLfAndTheFirstOptionLineCounts)
{
    SParamMatrix m = LoadText("# MHz S RI R 50\r\n# GHz S DB R 50\r\n1 2 3 4 5 6 7 8 9\r\n# Hertz\r\n2 2 3 4 5 6 7 8 9 ! note\r\n");
    ASSERT_EQ(m.GetMatrixRowCount(), 2u);
    EXPECT_EQ(m.GetSMatrixValue(0, 1), 2e6);
    EXPECT_EQ(m.GetSMatrixValue(8, 1), 9);
}

TEST_F(TwoPortFile, EqualFrequenciesAndZeroHertzAreRead)
{
    SParamMatrix m = LoadText("# Hz S RI R 50\n0 2 3 4 5 6 7 8 9\n0 2 3 4 5 6 7 8 9\n5 2 3 4 5 6 7 8 9\n");
    ASSERT_EQ(m.GetMatrixRowCount(), 3u);
    EXPECT_EQ(m.GetSMatrixValue(0, 1), 0);
    EXPECT_EQ(m.GetSMatrixValue(0, 2), 5);
}

// A file beyond the limit is refused unread: the text says so.
TEST_F(TwoPortFile, AFileLargerThanTheLimitIsRefused)
{
    test_support::WriteFile(file, "# Hz S RI R 50\n" + std::string(kLargestTouchstoneFile, '!'));
    SParamMatrix m;
    EXPECT_EQ(m.Load(file.c_str()), -1);
    EXPECT_EQ(m.ErrorText(), "файл больше допустимых 16 МБ");
}

TEST_F(TwoPortFile, ALoneCarriageReturnEndsALine)
{
    SParamMatrix m = LoadText("! made on an old Mac\r# MHz S RI R 50\r1 2 3 4 5 6 7 8 9\r2 2 3 4 5 6 7 8 9");
    ASSERT_EQ(m.GetMatrixRowCount(), 2u);
    EXPECT_EQ(m.GetSMatrixValue(0, 1), 2e6);
    EXPECT_EQ(m.GetSMatrixValue(8, 1), 9);
}

TEST_F(TwoPortFile, SavesDecibelsAndDegrees)
{
    SParamMatrix m;
    m.SetSMatrixSize(9, 2);
    const double point0[] = {1e9, 0, 0, -1, 0, 0, 1, 0.5, 0.5};
    const double point1[] = {2.5e9, 0.1, 0, 1, 0, 0, -1, 0, -0.25};
    for (unsigned col = 0; col < 9; ++col) {
        m.SetSMatrixValue(point0[col], col, 0);
        m.SetSMatrixValue(point1[col], col, 1);
    }
    ASSERT_EQ(m.Save(file.c_str()), 1);
    const std::string text = test_support::ReadFile(file);
    const std::regex expected(
        "! Zelvar Co\\. Ltd\\.\n"
        "! \\d\\d\\.\\d\\d\\.\\d{4}\t\\d\\d:\\d\\d:\\d\\d\n"
        "! Frequency\tS11\tS21\tS12\tS22\n"
        "# Hz S dB R 50\n"
        "1000000000 \t-200 \t0 \t0 \t180 \t0 \t90 \t-3\\.01029995664 \t45 \t\n"
        "2500000000 \t-20 \t0 \t0 \t0 \t0 \t-90 \t-12\\.04119982656 \t-90 \t\n");
    EXPECT_TRUE(std::regex_match(text, expected)) << text;
}

TEST_F(TwoPortFile, SavedFileLoadsBackTheSameValues)
{
    SParamMatrix m;
    m.SetSMatrixSize(9, 3);
    for (unsigned point = 0; point < 3; ++point) {
        m.SetSMatrixValue(1e6 * (point + 1), 0, point);
        for (unsigned col = 1; col < 9; ++col)
            m.SetSMatrixValue(col <= 2 ? 0.0 : std::sin(col * 1.7 + point), col, point);
    }
    ASSERT_EQ(m.Save(file.c_str()), 1);
    SParamMatrix back(file.c_str());
    ASSERT_EQ(back.GetMatrixRowCount(), 3u);
    for (unsigned point = 0; point < 3; ++point) {
        EXPECT_EQ(back.GetSMatrixValue(0, point), m.GetSMatrixValue(0, point));
        // A zero comes back as a magnitude of 1e-10.
        EXPECT_NEAR(std::abs(S(back, 0, point)), 1e-10, 1e-22);
        for (unsigned pair = 1; pair < 4; ++pair)
            ExpectNear(S(back, pair, point), S(m, pair, point), "pair");
    }
}

TEST_F(TwoPortFile, AppendsTheTypeWhenTheFileNameHasNoPoint)
{
    std::filesystem::create_directory(folder.path() / "dir.v2");
    SParamMatrix m;
    m.SetSMatrixSize(9, 1);
    struct Case {
        const char* name;
        const char* written;
    } const cases[] = {{"result", "result.s2p"}, {"result.txt", "result.txt"}, {"dir.v2/result", "dir.v2/result.s2p"}};
    for (const Case& c : cases) {
        ASSERT_EQ(m.Save((folder / c.name).c_str()), 1) << c.name;
        EXPECT_TRUE(std::filesystem::exists(folder / c.written)) << c.name;
    }
}

TEST_F(TwoPortFile, FailedSaveIsReported)
{
    SParamMatrix m;
    EXPECT_EQ(m.Save((folder / "no/such/folder/x.s2p").c_str()), 0);
}

// A value the loader would refuse is not saved: the old file stays.
TEST_F(TwoPortFile, ValuesThatAreNoNumbersAreNotSaved)
{
    for (const unsigned col : {0u, 1u, 8u}) {
        for (const double bad : {std::nan(""), HUGE_VAL}) {
            SParamMatrix m;
            m.SetSMatrixSize(9, 2);
            m.SetSMatrixValue(1e9, 0, 0);
            m.SetSMatrixValue(2e9, 0, 1);
            m.SetSMatrixValue(bad, col, 1);
            test_support::WriteFile(file, "old");
            EXPECT_EQ(m.Save(file.c_str()), 0) << col << " " << bad;
            EXPECT_EQ(test_support::ReadFile(file), "old") << col << " " << bad;
        }
    }
}

TEST(SParamMatrix, SizeAndValueAccess)
{
    SParamMatrix m;
    EXPECT_EQ(m.GetMatrixColCount(), 9u);
    EXPECT_FALSE(m.CheckMatrixSize());
    m.SetSMatrixSize(3, 2);
    m.SetSMatrixValue(7, 2, 1);
    m.SetSMatrixValue(8, 3, 0);   // out of range: nothing happens
    m.SetSMatrixValue(8, 0, 2);
    m.SetSMatrixSize(4, 3);
    EXPECT_TRUE(m.CheckMatrixSize());
    EXPECT_EQ(m.GetSMatrixValue(2, 1), 7);
    EXPECT_EQ(m.GetSMatrixValue(3, 2), 0);
    m.ResizeVector(1, 5);
    EXPECT_EQ(m.GetVectorSize(1), 5u);
    m.GetVector(1)[4] = 3;
    EXPECT_EQ(m.GetSMatrixValue(1, 4), 3);
    m.SetSMatrixSize(0, 0);
    EXPECT_EQ(m.GetMatrixRowCount(), 0u);
    EXPECT_FALSE(m.CheckMatrixSize());
}

} // namespace

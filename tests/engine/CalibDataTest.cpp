/*
 * Pins down the text format, the range checks and the resampling of calibration sets. Small
 * helpers build a set on a fixed header, which then goes through a save and a load or through a
 * visitor that fills a target sweep from a source set. Files live in a scratch folder made by the
 * test, and the tests that compare written numbers run under a locale with a decimal comma.
 * Refusal tests mostly change one thing in a good set or text, so a failure points at one rule,
 * and they check that the earlier content survives.
 */
#include "engine/CalibData.h"
#include "engine/CalibDataVisitor.h"
#include "link/ResultCodes.h"
#include "platform/files.h"

#include "EngineTestSupport.h"

#include <gtest/gtest.h>

#include <filesystem>
#include <stdexcept>
#include <vector>

using engine_test::Target;

namespace {

// The date has no leading zeros, so a saved file that shows 05.03.2024 proves that saving rewrites
// the date, while the hour 9 stays a single digit.
void Fill(CalibData& set, double start, double stop, const std::vector<double>& values)
{
    set.start = start;
    set.stop = stop;
    set.points = static_cast<std::uint32_t>(values.size());
    set.power = -5;
    set.averaging = 4;
    set.input = 1;
    set.mode = 1;
    set.date = "5.3.2024";
    set.time = "9:07:05";
    // Create throws while a set still holds values, so they are released first and Fill also works
    // on a set that is already filled.
    set.ReleaseValues();
    set.Create(set.points);
    std::copy(values.begin(), values.end(), set.Values().begin());
}

CalibData Set(double start, double stop, const std::vector<double>& values)
{
    CalibData set;
    Fill(set, start, stop, values);
    return set;
}

std::vector<double> Values(const CalibData& set) { return {set.Values().begin(), set.Values().end()}; }

const char* const kThreePoints = "100\n1000\n3\n-5\n4\n1\n1\n05.03.2024\n9:07:05\n1.5\n-0.123457\n1e-07\n";

TEST(CalibData, WritesTheFileByteForByte)
{
    engine_test::TempFolder dir;
    engine_test::CommaLocale comma;
    // Values are written with six significant digits: -0.123456789 becomes -0.123457.
    CalibData set = Set(100, 1000, {1.5, -0.123456789, 1e-7});
    ASSERT_EQ(set.SaveToFile(dir / "set.txt"), 0);
    EXPECT_EQ(platform::ReadWholeFile(dir / "set.txt").value(), kThreePoints);
}

TEST(CalibData, RoundTripKeepsHeaderAndSixDigits)
{
    engine_test::TempFolder dir;
    engine_test::CommaLocale comma;
    // The header values used here lie on the edge of what loading accepts: start 10, stop 20000,
    // power 10, averaging 10, input 5 and mode 3. Rounding to six digits is relative, so 1234567.8
    // comes back as 1234570, 2.2 too high.
    CalibData set = Set(10, 20000, {1.23456789, -42, 0.000123456789, 1234567.8});
    set.power = 10;
    set.averaging = 10;
    set.input = 5;
    set.mode = 3;
    set.date = "2024-12-31";
    set.time = "23:59";
    ASSERT_EQ(set.SaveToFile(dir / "set.txt"), 0);
    CalibData back;
    ASSERT_EQ(back.LoadFromFile(dir / "set.txt"), 0);
    EXPECT_EQ(back.start, 10);
    EXPECT_EQ(back.stop, 20000);
    EXPECT_EQ(back.points, 4u);
    EXPECT_EQ(back.Count(), 4u);
    EXPECT_EQ(back.power, 10);
    EXPECT_EQ(back.averaging, 10u);
    EXPECT_EQ(back.input, 5);
    EXPECT_EQ(back.mode, 3);
    EXPECT_EQ(back.date, "31.12.2024");
    EXPECT_EQ(back.time, "23:59:00");
    EXPECT_EQ(Values(back), (std::vector<double>{1.23457, -42, 0.000123457, 1.23457e6}));
}

TEST(CalibData, ReadsCrLfAndLastLineWithoutBreakAndOtherDateForms)
{
    // Blanks separate items as well as line breaks do. Dates with slashes are read day first, so
    // 5/3/24 is 5 March, and the year 24 becomes 2024. A time without seconds gets 00, and 09 and
    // 9 give the same hour.
    struct Case {
        std::string text;
        const char* date;
        const char* time;
    } cases[] = {
        {kThreePoints, "05.03.2024", "9:07:05"},
        {"100\r\n1000\r\n3\r\n-5\r\n4\r\n1\r\n1\r\n05.03.2024\r\n09:07:05\r\n1.5\r\n-0.123457\r\n1e-07\r\n",
         "05.03.2024", "9:07:05"},
        {"100\n1000\n3\n-5\n4\n1\n1\n5/3/24\n9.07\n1.5\n-0.123457\n1e-07", "05.03.2024", "9:07:00"},
        {"100 1000 3 -5 4 1 1 2024-03-05 9:7:5 1.5 -0.123457 +1e-07 \n\n", "05.03.2024", "9:07:05"},
    };
    for (const Case& c : cases) {
        CalibData set;
        ASSERT_EQ(set.LoadFromText(c.text), 0) << c.text;
        EXPECT_EQ(set.date, c.date);
        EXPECT_EQ(set.time, c.time);
        EXPECT_EQ(Values(set), (std::vector<double>{1.5, -0.123457, 1e-07}));
    }
}

TEST(CalibData, RefusesWrongContentAndKeepsTheSet)
{
    // Returns kThreePoints with one line replaced, counting lines from 1. The loop collects a line
    // when it finds its break, so the text must end with one or its last line would be lost.
    auto with = [](int line, const std::string& replacement) {
        std::vector<std::string> lines;
        std::string text = kThreePoints, out;
        for (std::size_t a = 0, b; (b = text.find('\n', a)) != std::string::npos; a = b + 1)
            lines.push_back(text.substr(a, b - a));
        lines[line - 1] = replacement;
        for (const auto& l : lines)
            out += l + "\n";
        return out;
    };
    // Together with the accepted cases these fix the limits: start from 10, stop up to 20000 and
    // not below start, averaging from 2 to 10, input 1 to 5, mode 0 to 3. The point count must
    // equal the number of values, so both 4 and 2 fail for three values. 1e999 does not fit in a
    // double, and -3 must not wrap round to a large unsigned averaging.
    const std::string refused[] = {
        with(1, "9.99"),    with(2, "20000.5"), with(1, "1001"),     with(4, "11"),
        with(4, "-11"),     with(5, "1"),       with(5, "11"),       with(7, "4"),
        with(7, "-1"),      with(6, "0"),       with(6, "6"),        with(3, "0"),
        with(3, "4"),       with(3, "2"),       with(8, "31.02.2024"), with(9, "24:00:00"),
        with(8, "05.03.2024.1"), with(9, std::string(40, '1')), with(10, "1,5"), with(12, "nan"),
        with(1, "1e999"),   with(5, "-3"),      "",                  "100\n1000\n3\n",
    };
    for (const std::string& text : refused) {
        // The set starts with content unlike the text's, so a loader that stored fields before it
        // had checked the whole text would show here.
        CalibData set = Set(200, 300, {7, 8});
        EXPECT_EQ(set.LoadFromText(text), ERR_CALIBRATION_FILE) << text;
        EXPECT_EQ(set.start, 200);
        EXPECT_EQ(set.points, 2u);
        EXPECT_EQ(set.date, "5.3.2024");
        EXPECT_EQ(Values(set), (std::vector<double>{7, 8}));
    }
    CalibData equalEnds;
    EXPECT_EQ(equalEnds.LoadFromText(with(1, "1000")), 0); // start equal to stop
}

TEST(CalibData, MissingFilesAndRefusedSetsAreReportedAndNothingIsWritten)
{
    engine_test::TempFolder dir;
    CalibData set;
    EXPECT_EQ(set.LoadFromFile(dir / "none.txt"), ERR_FILE_OPEN);

    ASSERT_TRUE(platform::SaveFileAtomically(dir / "old.txt", "old"));
    // Each call starts from a fresh valid set, so the one change made to it is what causes the
    // refusal. The check comes before the file is touched: the old content must still be there.
    auto refusedSave = [&](auto change) {
        CalibData bad = Set(100, 1000, {1, 2, 3});
        change(bad);
        EXPECT_EQ(bad.SaveToFile(dir / "old.txt"), ERR_CALIBRATION_FILE);
        EXPECT_EQ(platform::ReadWholeFile(dir / "old.txt").value(), "old");
    };
    refusedSave([](CalibData& s) { s.stop = 20000.5; });
    refusedSave([](CalibData& s) { s.averaging = 1; });
    refusedSave([](CalibData& s) { s.averaging = 11; });
    refusedSave([](CalibData& s) { s.date = "32.01.2024"; });
    refusedSave([](CalibData& s) { s.time = ""; });
    // Three values are held, so the count in the header would contradict the lines that follow it.
    refusedSave([](CalibData& s) { s.points = 4; });
    refusedSave([](CalibData& s) { s.ReleaseValues(); });
    refusedSave([](CalibData& s) { s.Values()[1] = std::numeric_limits<double>::infinity(); });

    CalibData good = Set(100, 1000, {1, 2, 3});
    EXPECT_EQ(good.SaveToFile(dir / "missing" / "set.txt"), ERR_FILE_OPEN);
    // The one entry is old.txt: failed saves leave no temporary file behind, and the missing
    // folder is not created.
    EXPECT_EQ(std::distance(std::filesystem::directory_iterator(dir.path()), {}), 1);
}

TEST(CalibData, CreateReleaseAndTakeFrom)
{
    CalibData set = Set(100, 200, {1, 2});
    try {
        // Replacing values takes an explicit release first; Create does not drop the old ones
        // silently.
        set.Create(3);
        ADD_FAILURE();
    } catch (const std::runtime_error& e) {
        EXPECT_STREQ(e.what(), "Debug:Error Data!=NULL.uTCalibrationData::CalibData::Create");
    }
    CalibData other;
    other.TakeFrom(set);
    EXPECT_EQ(Values(other), (std::vector<double>{1, 2}));
    EXPECT_EQ(other.date, "5.3.2024");
    EXPECT_EQ(other.stop, 200);
    EXPECT_FALSE(set.HasValues());
    EXPECT_EQ(set.Count(), 2u); // the count stays with the emptied set
    EXPECT_TRUE(set.Values().empty());
    // This would throw if TakeFrom had left the values in the source, so it shows that an emptied
    // set can be filled again.
    set.Create(1);
    other.ReleaseValues();
    EXPECT_EQ(other.Count(), 2u);
    EXPECT_TRUE(other.Values().empty());
}

TEST(CalibData, ModeNamesAndConditionMatching)
{
    EXPECT_EQ(CalibModeName(0), "Мощность");
    EXPECT_EQ(CalibModeName(1), "Модуль КП");
    EXPECT_EQ(CalibModeName(2), "Модуль КО");
    EXPECT_EQ(CalibModeName(3), "КСВ");
    EXPECT_EQ(CalibModeName(4), "");
    // Modes 2 and 3 count as the same condition in either order, while 0 and 1 stay apart. Input
    // and power must be equal as well. An unknown mode matches nothing, not even itself, as the
    // last case shows.
    struct Case {
        int modeA, inputA;
        double powerA;
        int modeB, inputB;
        double powerB;
        bool match;
    } cases[] = {
        {2, 1, -5, 3, 1, -5, true}, {3, 1, -5, 2, 1, -5, true}, {0, 1, -5, 1, 1, -5, false},
        {1, 1, -5, 1, 1, -5, true}, {1, 1, -5, 1, 2, -5, false}, {2, 1, -5, 2, 1, -4, false},
        {4, 1, -5, 4, 1, -5, false},
    };
    for (const Case& c : cases)
        EXPECT_EQ(CalibConditionsMatch(c.modeA, c.inputA, c.powerA, c.modeB, c.inputB, c.powerB), c.match)
            << c.modeA << " " << c.modeB;
}

TEST(CalibDataLinearVisitor, ResamplesOntoTheTargetPoints)
{
    std::vector<double> line;
    for (int i = 0; i < 10; ++i)
        line.push_back(i);
    // Ten points from 100 to 1000 give a step of 100, so the value at frequency f is f / 100 - 1.
    CalibData source = Set(100, 1000, line);
    CalibDataLinearVisitor visitor;

    // Nineteen points halve the step to 50, so point i gets i * 0.5. The target keeps its own
    // range and count, and its power and date end up as the source's.
    CalibData target = Target(100, 1000, 19);
    EXPECT_EQ(visitor.Visit(source, target), 19);
    EXPECT_DOUBLE_EQ(target.Values()[9], 4.5); // 550 MHz lies halfway between 500 and 600
    for (int i = 0; i < 19; ++i)
        EXPECT_NEAR(target.Values()[i], i * 0.5, 1e-12);
    EXPECT_EQ(target.start, 100);
    EXPECT_EQ(target.points, 19u);
    EXPECT_EQ(target.power, -5);
    EXPECT_EQ(target.date, "5.3.2024");

    CalibData same = Target(100, 1000, 10);
    visitor.Visit(source, same);
    // On an identical grid the values must come through exactly, without interpolation error.
    EXPECT_EQ(Values(same), line);

    CalibData wider = Target(50, 1100, 22); // 50 MHz steps, starting below the set
    visitor.Visit(source, wider);
    EXPECT_EQ(wider.Values()[0], 0);
    EXPECT_EQ(wider.Values()[1], 0);
    EXPECT_DOUBLE_EQ(wider.Values()[2], 0.5);
    // Point 21 lies at 1100, beyond the set, and gets the last value, 9; nothing is extrapolated
    // to 10.
    EXPECT_EQ(wider.Values()[21], 9);

    // Neither set has a usable step: one has equal ends, the other a single point. The first value
    // then fills the whole target instead of a division by zero.
    for (CalibData flat : {Set(500, 500, {3, 4}), Set(100, 1000, {3})}) {
        CalibData t = Target(100, 1000, 5);
        visitor.Visit(flat, t);
        EXPECT_EQ(Values(t), std::vector<double>(5, 3));
    }
}

TEST(work_points_only_visitor, FitsTheTargetToTheSetGrid)
{
    std::vector<double> line;
    for (int i = 0; i < 10; ++i)
        line.push_back(10 + i);
    CalibData source = Set(100, 1000, line);
    work_points_only_visitor visitor;

    // Here the target gives up its own grid. Both ends move down to a point of the set, 150 to 100
    // and 1050 to 1000, and the count grows from 7 to the 10 points between them.
    CalibData target = Target(150, 1050, 7);
    EXPECT_EQ(visitor.Visit(source, target), 10);
    EXPECT_EQ(target.start, 100);
    EXPECT_EQ(target.stop, 1000);
    EXPECT_EQ(target.points, 10u);
    EXPECT_EQ(Values(target), line);
    EXPECT_EQ(target.mode, 1);

    // The range 300 to 1500 in steps of 100 has 13 points. Point 7 is 1000, the last one in the
    // set, and point 8 is 1100. The linear visitor would hold 19 there.
    CalibData part = Target(300, 1500, 3); // stop beyond the set: 0 there
    visitor.Visit(source, part);
    EXPECT_EQ(part.points, 13u);
    EXPECT_EQ(part.Values()[0], 12);
    EXPECT_EQ(part.Values()[7], 19);
    EXPECT_EQ(part.Values()[8], 0);

    // With no overlap the target keeps its count and its header, and its values become 0.
    CalibData above = Target(2000, 3000, 11);
    above.power = 7;
    above.mode = 2;
    above.date = "x";
    visitor.Visit(source, above);
    EXPECT_EQ(above.points, 11u);
    EXPECT_EQ(Values(above), std::vector<double>(11, 0));
    EXPECT_EQ(above.power, 7);
    EXPECT_EQ(above.mode, 2);
    EXPECT_EQ(above.date, "x");

    // A set with a single frequency has no grid to fit to, so the target keeps its 4 points and
    // they take the one value.
    CalibData one = Target(100, 1000, 4);
    visitor.Visit(Set(500, 500, {6}), one);
    EXPECT_EQ(Values(one), std::vector<double>(4, 6));
}

// The instrument steps by whole Hz: a sweep of n points from start to stop gets the step cut to
// Hz and ends below the stop a calibration records. Sweeping that range again keeps every
// point of the calibration, its values in place, whether the set holds the recorded stop (as
// the calibrator and older files have it) or the one the instrument accepted; a stop a point
// short of the top stays short.
TEST(work_points_only_visitor, KeepsTheTopPointOfAStepCutToWholeHz)
{
    struct Case {
        double start, stop;
        int points;
    };
    // Cutting the step leaves the sweep 21, 7, 0, 0 and 100 Hz below the stop. In the first case
    // 3990000000 Hz over 49 steps gives 81428571 Hz, which ends at 3999.999979 MHz.
    const Case cases[] = {{10, 4000, 50}, {10, 18000, 50}, {10, 4000, 501}, {100, 3100, 7},
                          {0.3, 2000.0001, 1001}};
    for (const Case& c : cases) {
        SCOPED_TRACE(c.points);
        // Adding 0.5 rounds to the nearest Hz; the cast alone would drop a whole Hz when the
        // product falls just under an integer.
        const auto startHz = static_cast<std::int64_t>(c.start * 1e6 + 0.5);
        const auto stepHz = (static_cast<std::int64_t>(c.stop * 1e6 + 0.5) - startHz) / (c.points - 1);
        const double accepted = (startHz + stepHz * (c.points - 1)) * 1e-6;
        std::vector<double> line;
        for (int i = 0; i < c.points; ++i)
            line.push_back(i);
        for (const double recorded : {c.stop, accepted}) {
            const CalibData source = Set(c.start, recorded, line);
            CalibData target = Target(c.start, accepted, static_cast<std::uint32_t>(c.points));
            EXPECT_EQ(work_points_only_visitor().Visit(source, target), c.points) << recorded;
            EXPECT_EQ(target.stop, accepted);
            EXPECT_EQ(Values(target), line);
            // One full step below the top. Whatever tolerance keeps the top point must not lift
            // this stop to it, so one point fewer is expected.
            const double short_stop = (startHz + stepHz * (c.points - 2)) * 1e-6;
            CalibData shorter = Target(c.start, short_stop, static_cast<std::uint32_t>(c.points - 1));
            EXPECT_EQ(work_points_only_visitor().Visit(source, shorter), c.points - 1) << recorded;
        }
    }
}

} // namespace

// The window's plain parts: coupling of the frequency edits, the presets file and the undo list.
#include <gtest/gtest.h>

#include <cmath>
#include <fstream>
#include <string>
#include <optional>
#include <stdexcept>

#include "PowerMeterTestSupport.h"
#include "documents/profile.h"
#include "windows/FreqSetFile.h"
#include "windows/FrequencyCoupling.h"
#include "windows/UndoSnapshots.h"

using namespace power_meter_test;

namespace {

TEST(FrequencyCoupling, RangeGivesCentreSpanAndWholePoints)
{
    struct Case {
        double start, stop, step;
        double centre, span, points;
    };
    for (const auto& c : {Case{10, 4000, 100, 2005, 3990, 40}, Case{100, 200, 10, 150, 100, 11},
                          Case{100, 200, 30, 150, 100, 4}, Case{300, 100, 10, 200, -200, 1},
                          Case{100, 100, 10, 100, 0, 1}}) {
        const auto e = CoupleToRange({c.start, c.stop, 0, 0, c.step, 7});
        ASSERT_TRUE(e) << c.start << " " << c.stop;
        EXPECT_DOUBLE_EQ(e->centre, c.centre);
        EXPECT_DOUBLE_EQ(e->span, c.span);
        EXPECT_DOUBLE_EQ(e->points, c.points);
        EXPECT_DOUBLE_EQ(e->start, c.start);
        EXPECT_DOUBLE_EQ(e->step, c.step);
    }
}

TEST(FrequencyCoupling, FailedArithmeticLeavesTheEditsAlone)
{
    EXPECT_FALSE(CoupleToRange({10, 4000, 0, 0, 0, 40}));                // zero step
    EXPECT_FALSE(CoupleToRange({10, 4000, 0, 0, 1e-300, 40}));           // no whole Hz
    EXPECT_FALSE(CoupleToPoints({10, 4000, 2005, 3990, 100, 1}));        // one point keeps the step
    EXPECT_FALSE(CoupleToCentre({0, 0, 1.7e308, 1e308, 1, 1}));          // not finite
    EXPECT_FALSE(CoupleToRange({0, std::nan(""), 0, 0, 1, 1}));
}

// A sweep holds MostPoints points at most: a step that would give more over the range gives way
// to the smallest of whole Hz that gives no more, whether the range or the step moved; one at or
// above it stays. The smallest reads as its text does.
TEST(FrequencyCoupling, AStepOfMorePointsThanASweepHoldsGivesWayToTheSmallestThatHoldsThem)
{
    struct Case {
        double start, stop, step;
        double taken, points;
    };
    for (const Case& c : {Case{10, 4000, 0.5, 0.797841, 5001}, Case{10, 4000, 0.000001, 0.797841, 5001},
                          Case{10, 20000, 1, 3.997201, 5001}, Case{10, 4000, 0.797841, 0.797841, 5001},
                          Case{10, 4000, 0.79784, 0.797841, 5001}, Case{10, 4000, 0.798, 0.798, 5001},
                          Case{10, 10.005, 0.000001, 0.000001, 5001}, Case{10, 10.005001, 0.000001, 0.000002, 2501}}) {
        SCOPED_TRACE(std::to_string(c.start) + "…" + std::to_string(c.stop) + ", " + std::to_string(c.step));
        const auto range = CoupleToRange({c.start, c.stop, 0, 0, c.step, 1});
        ASSERT_TRUE(range);
        EXPECT_EQ(range->step, c.taken);
        EXPECT_EQ(range->points, c.points);
        const auto centre = CoupleToCentre({0, 0, (c.start + c.stop) / 2, c.stop - c.start, c.step, 1});
        ASSERT_TRUE(centre);
        EXPECT_EQ(centre->points, c.points);
    }
    EXPECT_EQ(SmallestStep(10, 4000), 0.797841);
    EXPECT_EQ(SmallestStep(10, 20000), 3.997201);
    EXPECT_EQ(SmallestStep(100, 100), 0.000001);
    EXPECT_EQ(SmallestStep(300, 100), 0.000001);
}

TEST(FrequencyCoupling, PointsSpreadTheStepAndCentreSpanMoveTheEnds)
{
    const auto points = CoupleToPoints({100, 200, 150, 100, 1, 11});
    ASSERT_TRUE(points);
    EXPECT_DOUBLE_EQ(points->step, 10);
    const auto centre = CoupleToCentre({0, 0, 1000, 200, 1, 1});
    ASSERT_TRUE(centre);
    EXPECT_DOUBLE_EQ(centre->start, 900);
    EXPECT_DOUBLE_EQ(centre->stop, 1100);
    EXPECT_DOUBLE_EQ(centre->points, 201); // the points the range holds at its step
}

// The instrument sweeps (stop − start) / step + 1 points, each in whole Hz, truncated: the points
// typed give a step of whole Hz that makes them, whether they divide the range or not, over a
// narrow range or the whole of a К5Т-18; the points shown for a step are the points it sweeps.
TEST(FrequencyCoupling, PointsAreCountedAsTheInstrumentCountsThem)
{
    const auto hz = [](double mhz) { return std::llround(mhz * 1e6); };
    struct Case {
        double start, stop, points, step;
    };
    for (const Case& c : {Case{10, 110, 7, 16.666666}, Case{10, 4000, 1999, 1.996996}, Case{10, 4000, 40, 102.307692},
                          Case{1000, 1100, 11, 10}, Case{10, 20000, 5001, 3.998}, Case{10, 20000, 4999, 3.999599},
                          Case{10, 11, 5001, 0.0002}, Case{10, 10.7, 8, 0.1}, Case{10, 10.000005, 6, 0.000001}}) {
        SCOPED_TRACE(std::to_string(c.start) + "…" + std::to_string(c.stop) + ", " + std::to_string(c.points));
        const auto typed = CoupleToPoints({c.start, c.stop, 0, 0, 100, c.points});
        ASSERT_TRUE(typed);
        EXPECT_EQ(hz(typed->step), hz(c.step));
        EXPECT_EQ((hz(c.stop) - hz(c.start)) / hz(typed->step) + 1, c.points);
        const auto shown = CoupleToRange({c.start, c.stop, 0, 0, c.step, 1});
        ASSERT_TRUE(shown);
        EXPECT_EQ(shown->points, c.points);
    }
    // No step of whole Hz makes 3001 points over 1 MHz: the step makes the nearest count above.
    const auto narrow = CoupleToPoints({10, 11, 0, 0, 100, 3001});
    ASSERT_TRUE(narrow);
    EXPECT_EQ(hz(narrow->step), 333);
    EXPECT_EQ(CoupleToRange(*narrow)->points, 3004);
}

TEST(FreqSetFile, LineOfElevenDigitsInFieldsOfFifteen)
{
    const std::string line = FreqSetLine({1000, -10});
    EXPECT_EQ(line, std::string(11, ' ') + "1000" + " " + std::string(12, ' ') + "-10" + "\r\n");
    EXPECT_EQ(line.size(), 33u);
    EXPECT_EQ(FreqSetLine({1234.56789012345, 0.5}),
              std::string(3, ' ') + "1234.5678901" + " " + std::string(12, ' ') + "0.5\r\n");
}

TEST(FreqSetFile, ReadingAcceptsBothSeparatorsAndStopsAtTheFirstBadPair)
{
    struct Case {
        std::string text;
        std::vector<FreqPreset> presets;
    };
    const std::vector<Case> cases{
        {"   1000 -10\r\n  2000.5\t5", {{1000, -10}, {2000.5, 5}}}, // last pair without a break
        {"1000,25 -7,5\n", {{1000.25, -7.5}}},                      // the Windows program's files
        {"1000 -10\n2000 x\n3000 1\n", {{1000, -10}}},
        {"1000 -10\n2000", {{1000, -10}}},
        {"", {}},
    };
    for (const auto& c : cases) {
        const auto presets = ParseFreqSet(c.text);
        ASSERT_EQ(presets.size(), c.presets.size()) << c.text;
        for (std::size_t i = 0; i < presets.size(); ++i) {
            EXPECT_DOUBLE_EQ(presets[i].frequency, c.presets[i].frequency) << c.text;
            EXPECT_DOUBLE_EQ(presets[i].power, c.presets[i].power) << c.text;
        }
    }
}

TEST(FreqSetFile, SavedFileReadsBackAndAMissingOneIsEmpty)
{
    TempFolder folder;
    const auto path = folder.path() / "FreqSet.dat";
    EXPECT_TRUE(LoadFreqSet(path).empty());
    ASSERT_TRUE(SaveFreqSet(path, {{1000, -10}, {2500.125, 3.5}}));
    const auto presets = LoadFreqSet(path);
    ASSERT_EQ(presets.size(), 2u);
    EXPECT_DOUBLE_EQ(presets[1].frequency, 2500.125);
    EXPECT_DOUBLE_EQ(presets[1].power, 3.5);
    EXPECT_FALSE(SaveFreqSet(folder.path() / "missing" / "FreqSet.dat", presets));
}

TEST(UndoSnapshots, SixAtMostAndNoEqualNeighbours)
{
    UndoSnapshots undo;
    std::vector<std::string> restored;
    const auto restore = [&restored](const std::string& text) { restored.push_back(text); };
    undo.Take("1");
    EXPECT_FALSE(undo.CanUndo());
    EXPECT_FALSE(undo.Undo(restore)); // one snapshot: nothing to go back to
    EXPECT_EQ(undo.Texts().size(), 1u);
    undo.Take("1");
    EXPECT_EQ(undo.Texts().size(), 1u);
    for (const char* text : {"2", "3", "4", "5", "6", "7"})
        undo.Take(text);
    EXPECT_EQ(undo.Texts(), (std::vector<std::string>{"2", "3", "4", "5", "6", "7"})); // the seventh pushed the first out
    for (int i = 0; i < 5; ++i)
        EXPECT_TRUE(undo.Undo(restore));
    EXPECT_EQ(restored, (std::vector<std::string>{"6", "5", "4", "3", "2"}));
    EXPECT_FALSE(undo.Undo(restore));
}

TEST(UndoSnapshots, AFaultOfTheProgramWhileRestoringIsNoStateThatDoesNotLoad)
{
    UndoSnapshots undo;
    for (const char* text : {"1", "2"})
        undo.Take(text);
    EXPECT_THROW(undo.Undo([](const std::string&) { throw std::logic_error("no control"); }), std::logic_error);
    EXPECT_EQ(undo.Texts(), (std::vector<std::string>{"1", "2"}));
    // As the profile passes a client's fault on: in its words, but not as its failure.
    EXPECT_THROW(undo.Undo([](const std::string&) { throw std::runtime_error("Ошибка в модуле x"); }),
                 std::runtime_error);
    EXPECT_EQ(undo.Texts(), (std::vector<std::string>{"1", "2"}));
}

TEST(UndoSnapshots, AnUnchangedStateInAFullListStillDropsTheOldest)
{
    UndoSnapshots undo;
    for (const char* text : {"1", "2", "3", "4", "5", "6"})
        undo.Take(text);
    undo.Take("6");
    EXPECT_EQ(undo.Texts(), (std::vector<std::string>{"2", "3", "4", "5", "6"}));
}

TEST(UndoSnapshots, AStateThatDoesNotRestoreIsDroppedAndTheNewestComesBack)
{
    UndoSnapshots undo;
    for (const char* text : {"1", "2", "3"})
        undo.Take(text);
    std::vector<std::string> restored;
    EXPECT_TRUE(undo.Undo([&restored](const std::string& text) {
        restored.push_back(text);
        if (text == "2")
            throw ns_profile::failure("refused");
    }));
    EXPECT_EQ(restored, (std::vector<std::string>{"2", "3"}));
    EXPECT_EQ(undo.Texts(), (std::vector<std::string>{"1", "3"}));
}

} // namespace

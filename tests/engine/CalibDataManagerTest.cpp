/*
 * Checks the manager that keeps one calibration set for the left side and one for the right. A set
 * comes in from a measured run or from a file, shows up in the side's state, and can then be saved
 * or applied to a target set. In GetSideState false means left and true means right. The tests
 * also cover what must stay untouched when a load or an apply fails.
 */
#include "engine/CalibDataManager.h"
#include "platform/files.h"

#include "EngineTestSupport.h"

#include <gtest/gtest.h>

using engine_test::Target;

namespace {

CalibData FilledSet(double start, double stop, std::vector<double> values)
{
    CalibData set;
    set.start = start;
    set.stop = stop;
    // The count follows from the values, so the header and the array cannot disagree.
    set.points = static_cast<std::uint32_t>(values.size());
    set.power = 3;
    set.averaging = 5;
    set.input = 2;
    set.mode = 2;
    set.date = "01.02.2023";
    set.time = "10:11:12";
    // The array has to be created before the copy, which writes straight into it.
    set.Create(set.points);
    std::copy(values.begin(), values.end(), set.Values().begin());
    return set;
}

TEST(CalibDataManager, NewManagerHasNamesAndNothingToSaveOrApply)
{
    engine_test::TempFolder dir;
    CalibDataManager manager;
    EXPECT_EQ(manager.GetSideState(false).name, "Калиб_Л");
    EXPECT_EQ(manager.GetSideState(true).name, "Калиб_П");
    EXPECT_FALSE(manager.GetSideState(false).hasValues);
    EXPECT_FALSE(manager.GetSideState(true).hasValues);
    EXPECT_FALSE(manager.SaveLeft(dir / "l.txt"));
    EXPECT_FALSE(manager.SaveRight(dir / "r.txt"));
    EXPECT_TRUE(std::filesystem::is_empty(dir.path()));
    CalibData target = Target(100, 200, 2);
    // A marker value: applying a side without a set must report false and leave the target alone.
    target.Values()[0] = 42;
    EXPECT_FALSE(manager.ApplyRightCalib(target, true));
    EXPECT_EQ(target.Values()[0], 42);
}

TEST(CalibDataManager, StoredSetIsTakenOverSavedAndNamedAfterTheFile)
{
    engine_test::TempFolder dir;
    CalibDataManager manager;
    CalibData run = FilledSet(100, 300, {1, 2, 3});
    EXPECT_TRUE(manager.SetLeftCalib(run));
    // Storing moves the values out of the caller's set, so a run cannot be stored twice or read
    // afterwards.
    EXPECT_FALSE(run.HasValues());

    CalibSideState left = manager.GetSideState(false);
    EXPECT_TRUE(left.hasValues);
    EXPECT_EQ(left.power, 3);
    EXPECT_EQ(left.mode, 2);
    EXPECT_EQ(left.input, 2);
    EXPECT_EQ(left.start, 100);
    EXPECT_EQ(left.stop, 300);
    EXPECT_EQ(left.points, 3u);
    EXPECT_EQ(manager.GetMeasMode(false), 2);
    EXPECT_EQ(manager.GetInputChannel(false), 2);
    EXPECT_EQ(manager.GetPowerLevel(false), 3.0);

    ASSERT_TRUE(manager.SaveLeft(dir / "through_18GHz.txt"));
    // The name ends at the first dot and holds at most ten characters: "through_18GHz" is cut to
    // "through_18". The Cyrillic case below shows that characters are counted, not bytes.
    EXPECT_EQ(manager.GetSideState(false).name, "through_18");
    EXPECT_EQ(platform::ReadWholeFile(dir / "through_18GHz.txt").value(),
              "100\n300\n3\n3\n5\n2\n2\n01.02.2023\n10:11:12\n1\n2\n3\n");

    struct Case {
        const char* file;
        const char* name;
    } cases[] = {{"ab.cd.ef", "ab"}, {"abcdefghijkl", "abcdefghij"}, {"калибровка_01.txt", "калибровка"}};
    for (const Case& c : cases) {
        ASSERT_TRUE(std::filesystem::copy_file(dir / "through_18GHz.txt", dir / c.file));
        ASSERT_TRUE(manager.LoadRight(dir / c.file));
        EXPECT_EQ(manager.GetSideState(true).name, c.name);
    }
}

TEST(CalibDataManager, FailedLoadKeepsTheSideAsItWas)
{
    engine_test::TempFolder dir;
    CalibDataManager manager;
    CalibData run = FilledSet(100, 300, {1, 2, 3});
    manager.SetRightCalib(run);
    ASSERT_TRUE(manager.SaveRight(dir / "good.txt"));
    // The text stops after the date, so the time and the values are missing.
    ASSERT_TRUE(platform::SaveFileAtomically(dir / "bad.txt", "100\n300\n3\n3\n5\n2\n2\n01.02.2023\n"));

    EXPECT_FALSE(manager.LoadRight(dir / "bad.txt"));
    EXPECT_FALSE(manager.LoadRight(dir / "missing.txt"));
    EXPECT_FALSE(manager.LoadLeft(dir / "bad.txt"));
    EXPECT_EQ(manager.GetSideState(true).name, "good");
    EXPECT_EQ(manager.GetSideState(false).name, "Калиб_Л");
    EXPECT_FALSE(manager.SaveLeft(dir / "left.txt")); // the left side is still not valid
    CalibData target = Target(100, 300, 3);
    // The right side still applies the set stored before the failed loads.
    ASSERT_TRUE(manager.ApplyRightCalib(target, true));
    EXPECT_EQ(target.Values()[2], 3);
}

TEST(CalibDataManager, ApplyChoosesTheVisitorByTheInterpolationFlag)
{
    CalibDataManager manager;
    // Ten points from 100 to 1000 in steps of 100, so the value at 100 is 0 and the value at 1000
    // is 9.
    CalibData run = FilledSet(100, 1000, {0, 1, 2, 3, 4, 5, 6, 7, 8, 9});
    manager.SetLeftCalib(run);

    CalibData linear = Target(150, 1050, 10);
    ASSERT_TRUE(manager.ApplyLeftCalib(linear, true));
    EXPECT_EQ(linear.start, 150);
    // 150 lies halfway between the points with 0 and 1. The target's last point, 1050, is past the
    // set and takes its last value, 9.
    EXPECT_DOUBLE_EQ(linear.Values()[0], 0.5);
    EXPECT_EQ(linear.Values()[9], 9);
    EXPECT_EQ(linear.mode, 2);

    CalibData exact = Target(150, 1050, 10);
    ASSERT_TRUE(manager.ApplyLeftCalib(exact, false));
    // Without interpolation the target takes over the set's own range and values instead of
    // keeping its grid.
    EXPECT_EQ(exact.start, 100);
    EXPECT_EQ(exact.stop, 1000);
    EXPECT_EQ(exact.Values()[0], 0);
    EXPECT_EQ(exact.Values()[9], 9);
}

TEST(CalibDataManager, DestructionEmptiesTheStateList)
{
    // The state is declared outside the block because the manager's destructor still empties its
    // list, so it must outlive the manager.
    CalibDataManagerState state;
    state.sets.push_back(std::make_unique<CalibData>());
    {
        CalibDataManager manager;
        manager.SetState(&state);
    }
    EXPECT_TRUE(state.sets.empty());
}

} // namespace

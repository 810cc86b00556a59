#include "engine/Filter.h"
#include "engine/FilterData.h"
#include "link/ResultCodes.h"

#include <gtest/gtest.h>

#include <stdexcept>

TEST(FilterData, NewDataHasTwoEmptyChannels)
{
    FilterData data;
    for (int ch = 0; ch < 2; ++ch) {
        DataChannel& c = data.Channel(ch);
        EXPECT_EQ(c.GetPortionSize(), 0);
        EXPECT_EQ(c.GetMSize(), 0);
        EXPECT_EQ(c.GetStartIndex(), 0);
        EXPECT_FALSE(c.GetXValuesWanted());
        EXPECT_FALSE(c.IsSweepComplete());
        EXPECT_FALSE(c.HasXValues());
        EXPECT_TRUE(c.Caption.GetText().empty());
        EXPECT_FALSE(c.Note.IsChanged());
    }
}

TEST(DataChannel, PortionAndXValuesComeAndGoTogetherWholeSweepStays)
{
    FilterData data;
    DataChannel& c = data.Channel(1);
    ASSERT_EQ(c.AllocWholeSweep(401), RESULT_OK);
    ASSERT_EQ(c.AllocPortion(50), RESULT_OK);
    EXPECT_FALSE(c.TakeNewXArray());
    ASSERT_EQ(c.AllocXValues(), RESULT_OK);
    EXPECT_EQ(c.XValues().size(), 50u);
    EXPECT_TRUE(c.TakeNewXArray());
    EXPECT_FALSE(c.TakeNewXArray()); // once only
    c.AveragingMemory2()[400] = 1.5;

    Filter("sink").ReleaseData(&data); // the chain's end of a pass
    EXPECT_EQ(c.GetPortionSize(), 0);
    EXPECT_FALSE(c.HasXValues());
    EXPECT_EQ(c.GetMSize(), 401);
    EXPECT_EQ(c.AveragingMemory2()[400], 1.5);

    c.FreeWholeSweep();
    EXPECT_EQ(c.GetMSize(), 0);
}

TEST(DataChannel, AllocationThatCannotSucceedKeepsTheOldArray)
{
    DataChannel c;
    ASSERT_EQ(c.AllocPortion(10), RESULT_OK);
    ASSERT_EQ(c.AllocWholeSweep(20), RESULT_OK);
    EXPECT_EQ(c.AllocPortion(-1), ERR_CHANNEL_MEMORY);
    EXPECT_EQ(c.AllocWholeSweep(-5), ERR_CHANNEL_MEMORY);
    EXPECT_EQ(c.GetPortionSize(), 10);
    EXPECT_EQ(c.GetMSize(), 20);
    EXPECT_EQ(c.AveragingMemory2().size(), 20u);
}

// The portions of a 5001-point sweep are 833, 1251 and 313 points long; an array first made
// for a short one and handed round keeps its place through the longest.
TEST(DataChannel, APortionArrayMadeWithRoomKeepsItsPlaceThroughLongerPortions)
{
    DataChannel c;
    ASSERT_EQ(c.AllocPortion(313, 1666), RESULT_OK);
    const double* place = c.Portion().data();
    c.Portion()[0] = 2.5;
    ASSERT_EQ(c.AllocPortion(1251, 1666), RESULT_OK);
    EXPECT_EQ(c.Portion().data(), place);
    EXPECT_EQ(c.GetPortionSize(), 1251);
    EXPECT_EQ(c.Portion()[0], 2.5); // sized without writing: the filter writes every value
    ASSERT_EQ(c.AllocPortion(1700, 1666), RESULT_OK); // more than the room: grows
    EXPECT_EQ(c.GetPortionSize(), 1700);
}

// After a 5001-point sweep (room for 5000 points) a 201-point one gets arrays of its own size;
// arrays within four times the room wanted keep their place (the smoothing filter lengthens a
// sweep's last portion within that).
TEST(DataChannel, ArraysOfALongerSweepAreMadeAnewForAShorterOne)
{
    DataChannel c;
    ASSERT_EQ(c.AllocPortion(1250, 5000), RESULT_OK);
    ASSERT_EQ(c.AllocXValues(), RESULT_OK);
    const double* longer = c.Portion().data();
    const double* longerX = c.XValues().data();
    c.FreePortion();
    ASSERT_EQ(c.AllocPortion(1000, 1250), RESULT_OK); // four times the room wanted: kept
    EXPECT_EQ(c.Portion().data(), longer);
    c.FreePortion();
    ASSERT_EQ(c.AllocPortion(201, 201), RESULT_OK);
    ASSERT_EQ(c.AllocXValues(), RESULT_OK);
    EXPECT_NE(c.Portion().data(), longer);
    EXPECT_NE(c.XValues().data(), longerX);
    const double* shorter = c.Portion().data();
    const double* shorterX = c.XValues().data();
    c.FreePortion();
    ASSERT_EQ(c.AllocPortion(150, 201), RESULT_OK);
    ASSERT_EQ(c.AllocXValues(), RESULT_OK);
    EXPECT_EQ(c.Portion().data(), shorter);
    EXPECT_EQ(c.XValues().data(), shorterX);
    ASSERT_EQ(c.AllocPortion(90), RESULT_OK); // no room given: any room large enough is kept
    EXPECT_EQ(c.Portion().data(), shorter);
}

TEST(DataChannel, ResetStartsAtZeroWantingXValues)
{
    FilterData data;
    data.Channel(0).SetStartIndex(200);
    data.ResetAllChannels();
    for (int ch = 0; ch < 2; ++ch) {
        EXPECT_EQ(data.Channel(ch).GetStartIndex(), 0);
        EXPECT_TRUE(data.Channel(ch).GetXValuesWanted());
    }
}

TEST(StringWithIndicatorOfChanging, SettingMarksChanged)
{
    StringWithIndicatorOfChanging s;
    s.SetText("Модуль КП, дБ");
    EXPECT_EQ(s.GetText(), "Модуль КП, дБ");
    EXPECT_TRUE(s.TakeChanged());
    EXPECT_FALSE(s.TakeChanged());
}

TEST(InputChanFromText, MapsExactTextsAndRefusesOthers)
{
    struct Case {
        const char* text;
        int code;
    } cases[] = {{"A", 1}, {"B", 2}, {"R", 3}, {"A/R", 4}, {"B/R", 5}};
    for (const auto& c : cases)
        EXPECT_EQ(InputChanFromText(c.text), c.code) << c.text;
    for (const char* bad : {"a", "", "A/B", " A", "R/A"}) {
        try {
            InputChanFromText(bad);
            ADD_FAILURE() << bad;
        } catch (const std::runtime_error& e) {
            EXPECT_STREQ(e.what(), "Не верный текстовый идентификатор входного канала");
        }
    }
}

#include "engine/NewK5T4000Base.h"

#include <gtest/gtest.h>

#include <algorithm>
#include <fstream>
#include <regex>

#include "ChainTestSupport.h"
#include "engine/CalibDataManager.h"
#include "engine/ErrorCodeText.h"
#include "engine/LevelConversion.h"
#include "link/ResultCodes.h"
#include "platform/Exception.h"
#include "support/Poll.h"

using namespace chain_test;

namespace {

class MeasurementFilter : public FilterBench {
protected:
    MeasurementFilter()
        : filter("K5TDeviceFilter", &link.hardware, &detector, &detector, &detector, &frequencyCalibs,
                 &attenuatorCalibs)
    {
        Attach(filter);
        Fill(filter, {{"PointsNumber", 11}, {"MinFreq", 100.0}, {"MaxFreq", 200.0},
                      {"AverageValue", 1}, {"PowerLevel", -5.0}, {"LeftInputChan", 1},
                      {"LeftChanMeasMode", 0}, {"RightInputChan", 4}, {"RightChanMeasMode", 1},
                      {"LeftUnits", 2}, {"RightUnits", 2}, {"use_left_channel", true},
                      {"use_right_channel", true}, {"LeftFrameAverageValue", 1},
                      {"RightFrameAverageValue", 1}});
        // A at -10 dBm, B at -22 dBm, R at -34 dBm on every sweep
        link.instrument.SetCodes([](int, int) {
            return std::array<double, 3>{TestDetectorCode(-10), TestDetectorCode(-22),
                                         TestDetectorCode(-34)};
        });
    }

    int Apply(const std::vector<std::pair<std::string, platform::Variant>>& values = {})
    {
        return FilterBench::Apply(filter, values);
    }
    int Pass() { return FilterBench::Pass(filter); }

    CalibDataManager frequencyCalibs;
    CalibDataManager attenuatorCalibs;
    NewK5T4000Base filter;
};

TEST_F(MeasurementFilter, HasTheThirtySixParametersModeStartingAtTwo)
{
    const ParamsList params = filter.GetParams();
    ASSERT_EQ(params.size(), 36u);
    EXPECT_EQ(params.front()->GetName(), "PointsNumber");
    EXPECT_EQ(params.back()->GetName(), "acc_rht_att_clb");
    NewK5T4000Base fresh("K5TDeviceFilter", &link.hardware, &detector, &detector, &detector,
                         &frequencyCalibs, &attenuatorCalibs);
    EXPECT_EQ(Value(fresh, "Mode"), platform::Variant(2));
    EXPECT_EQ(Value(fresh, "Delay"), platform::Variant(0));
}

TEST_F(MeasurementFilter, ApplySettingsProgramsTheInstrumentInOrder)
{
    Fill(filter, {{"sync_out_duration", 7}, {"use_ramp_gen", true}});
    ASSERT_EQ(filter.ApplySettings(filter.GetParams()), 0);
    EXPECT_EQ(link.instrument.RequestNames(),
              (std::vector<std::string>{"SET 3", "SET 0", "SET 23", "SET 4", "SET 12", "SET 17",
                                        "SET 9", "SET 8", "SET 7"}));
    const auto requests = link.instrument.Requests();
    EXPECT_EQ(requests[0].Value(0), 2);                 // measurement mode
    EXPECT_EQ(requests[1].Value(0), 100e6);             // start, Hz
    EXPECT_EQ(requests[1].Value(1), 11);                // points
    EXPECT_EQ(requests[1].Value(2), 10e6);              // step, Hz
    EXPECT_EQ(requests[2].Value(0), 0xFFFF & ~0x10);    // left A, right A/R: B off
    EXPECT_EQ(requests[4].Value(1), -5.0);              // output level
    EXPECT_EQ(requests[6].Value(2), 4095 / 11);         // ramp divided by the points
    EXPECT_EQ(requests[7].Value(2), 7);                 // sync output duration
    EXPECT_EQ(Value(filter, "PointsNumber"), platform::Variant(11));
    EXPECT_EQ(filter.GetPortionSize(), 11u);
}

TEST_F(MeasurementFilter, AThousandAndOnePointsComeInTwoPortions)
{
    ASSERT_EQ(Apply({{"PointsNumber", 1001}, {"MinFreq", 10.0}, {"MaxFreq", 1010.0}}), 0);
    EXPECT_EQ(filter.GetPortionSize(), 1001u);
    struct Expected {
        int start;
        int size;
        bool x;
        bool complete;
    } passes[] = {{0, 500, true, false}, {500, 501, true, true}, {0, 500, false, false},
                  {500, 501, false, true}};
    for (const auto& expected : passes) {
        ASSERT_EQ(Pass(), 0);
        const DataChannel& left = data.Channel(0);
        EXPECT_EQ(left.GetStartIndex(), expected.start);
        EXPECT_EQ(left.GetPortionSize(), expected.size);
        EXPECT_EQ(data.Channel(0).HasXValues(), expected.x);
        EXPECT_EQ(left.IsSweepComplete(), expected.complete);
        if (expected.x) {
            EXPECT_DOUBLE_EQ(data.Channel(1).XValues()[0], 10.0 + expected.start);
        }
    }
    // The first pass programs its portion and starts it; every pass then resets, programs the
    // next portion and starts it before converting.
    const auto requests = link.instrument.Requests();
    std::vector<double> programmed;
    for (const auto& r : requests)
        if (r.IsSet(P_FREQUENCY))
            programmed.push_back(r.Value(1));
    EXPECT_EQ(programmed, (std::vector<double>{500, 501, 500, 501, 500}));
    EXPECT_EQ(link.instrument.RequestNames()[0], "SET 0");
    EXPECT_EQ(link.instrument.RequestNames()[1], "RUN");
    EXPECT_EQ(link.instrument.RequestNames()[2], "RESET");
}

TEST_F(MeasurementFilter, ConvertsCodesPerChannelWithReferenceLevels)
{
    ASSERT_EQ(Apply({{"ReferenceLevelR", 4.0}}), 0);
    ASSERT_EQ(Pass(), 0);
    for (double v : Portion(0))
        EXPECT_NEAR(v, -10.0, 1e-3); // power on A
    for (double v : Portion(1))
        EXPECT_NEAR(v, -10.0 + 34.0 - 4.0, 1e-3); // A/R minus the reference level
    EXPECT_EQ(data.Channel(0).Caption.GetText(), "Мощность, дБм");
    EXPECT_EQ(data.Channel(1).Caption.GetText(),
              "Модуль коэффициента передачи (КП), дБ  (Некалиброванный)");
}

// Every point reads as the detector reads its codes at its frequency, in both portions of a
// sweep: the power channel its code A, the ratio channel A over R less its reference level; with
// a fixed frequency set, at that frequency. The portions' arrays held a longer portion's other
// values before: every value and x value of each portion is its own.
TEST_F(MeasurementFilter, EachPointReadsAsTheDetectorReadsItsCodesAtItsFrequency)
{
    for (auto& channel : data.Channels) {
        ASSERT_EQ(channel->AllocPortion(2000), 0);
        ASSERT_EQ(channel->AllocXValues(), 0);
        std::fill(channel->Portion().begin(), channel->Portion().end(), 1e300);
        std::fill(channel->XValues().begin(), channel->XValues().end(), -1e300);
        channel->FreePortion();
    }
    // Levels that bend with the code and differ between the 10, 400 and 1010 MHz columns.
    const auto table = folder.path() / "bent.txt";
    {
        std::ofstream out(table);
        out << "10 400 1010\n";
        for (int row = 0; row <= 200; ++row)
            out << -70 + 0.4 * row << ' ' << -71 + 0.35 * row + 1e-4 * row * row << ' '
                << -75 + 0.3 * row + 3e-4 * row * row << '\n';
    }
    ASSERT_EQ(detector.LoadDetectorTable(table, false), 0);
    link.instrument.SetCodes([](int run, int point) {
        return std::array<double, 3>{100.0 + 7 * point + run, 50.0 + 3 * point, 20.0 + point};
    });
    ASSERT_EQ(Apply({{"PointsNumber", 1001}, {"MinFreq", 10.0}, {"MaxFreq", 1010.0}, {"ReferenceLevelR", 4.0}}),
              0);
    for (int run = 0; run < 2; ++run) {
        ASSERT_EQ(Pass(), 0);
        const auto frequencies = data.Channel(0).XValues();
        const std::vector<double> power = Portion(0), ratio = Portion(1);
        ASSERT_EQ(power.size(), run == 0 ? 500u : 501u);
        ASSERT_EQ(frequencies.size(), power.size());
        for (std::size_t i = 0; i < power.size(); ++i) {
            const double f = frequencies[i];
            EXPECT_DOUBLE_EQ(f, 10.0 + 500 * run + static_cast<double>(i)) << run << ", " << i;
            EXPECT_EQ(data.Channel(1).XValues()[i], f) << run << ", " << i;
            const double a = detector.CodeToPower(100.0 + 7 * static_cast<double>(i) + run, f);
            const double r = detector.CodeToPower(20.0 + static_cast<double>(i), f);
            EXPECT_EQ(power[i], a) << run << ", " << i;
            EXPECT_EQ(ratio[i], a - r - 4.0) << run << ", " << i;
        }
    }
    // With a fixed frequency set, the detectors read every point there.
    link.instrument.SetCodes([](int, int point) {
        return std::array<double, 3>{100.0 + 7 * point, 50.0 + 3 * point, 20.0 + point};
    });
    ASSERT_EQ(Apply({{"UseFixedFrequency", true}, {"FixedFrequency", 250.0}}), 0);
    ASSERT_EQ(Pass(), 0);
    const std::vector<double> power = Portion(0), ratio = Portion(1);
    ASSERT_EQ(power.size(), 500u);
    for (std::size_t i = 0; i < power.size(); ++i) {
        const double a = detector.CodeToPower(100.0 + 7 * static_cast<double>(i), 250.0);
        const double r = detector.CodeToPower(20.0 + static_cast<double>(i), 250.0);
        EXPECT_EQ(power[i], a) << i;
        EXPECT_EQ(ratio[i], a - r - 4.0) << i;
    }
}

TEST_F(MeasurementFilter, VswrAndLinearUnits)
{
    link.instrument.SetCodes([](int, int point) {
        const double ratio = point < 5 ? -6.0206 : 0.5;
        return std::array<double, 3>{TestDetectorCode(-20 + ratio), 1, TestDetectorCode(-20)};
    });
    ASSERT_EQ(Apply({{"LeftInputChan", 4}, {"LeftChanMeasMode", 3}, {"RightChanMeasMode", 2},
                     {"RightUnits", 3}}),
              0);
    ASSERT_EQ(Pass(), 0);
    const auto vswr = Portion(0);
    const auto linear = Portion(1);
    EXPECT_NEAR(vswr[0], 3.0, 1e-3);
    EXPECT_EQ(vswr[10], 13.0); // a reflection above 0 dB
    EXPECT_NEAR(linear[0], DbToLinear(-6.0206), 1e-4);
    EXPECT_EQ(data.Channel(0).Caption.GetText(), "КСВН (Некалиброванный)");
    EXPECT_EQ(data.Channel(1).Note.GetText(), "раз");
}

TEST_F(MeasurementFilter, FrameAveragingOverSweeps)
{
    // Sweep n reads A at code 1024 * n.
    link.instrument.SetCodes([](int run, int) {
        return std::array<double, 3>{1024.0 * (run + 1), 1, 1};
    });
    ASSERT_EQ(Apply({{"LeftFrameAverageValue", 2}}), 0);
    std::vector<double> codes;
    for (int sweep = 0; sweep < 4; ++sweep) {
        ASSERT_EQ(Pass(), 0);
        codes.push_back(std::exp2((Portion(0)[0] + 70.0) / 6.0));
    }
    // 1024; (1024 + 2048) / 2; then half of the way towards each new sweep
    const double expected[] = {1024, 1536, (1536 + 3072) / 2.0, (2304 + 4096) / 2.0};
    for (int i = 0; i < 4; ++i)
        EXPECT_NEAR(codes[i], expected[i], 0.05) << i;
}

// A portion is passed on while the instrument answers the start of the next run; when it
// refuses that start, the next pass fails with its code and delivers nothing, and a new set-up
// averages afresh from the codes it reads.
// Between portions the reset, the next portion's plan and its start go out together: the plan
// goes out before the reset is answered and the start before the plan is, so the instrument goes
// on to the run without waiting for the reader to wake. A sweep of one portion sends the reset
// and the start so.
TEST_F(MeasurementFilter, TheNextPortionsPlanAndStartGoOutBehindTheReset)
{
    const std::string plan = "SET " + std::to_string(P_FREQUENCY);
    struct Case {
        int points;
        std::vector<std::string> perPass; // each reset and plan, and what came in before its reply
    };
    const Case cases[] = {
        {1001, {"RESET behind " + plan, plan + " behind RUN"}},
        {201, {"RESET behind RUN"}},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.points);
        ASSERT_EQ(Apply({{"PointsNumber", c.points}, {"MinFreq", 10.0}, {"MaxFreq", 1010.0}}), 0);
        ASSERT_EQ(Pass(), 0); // the set-up's own exchanges wait for their replies
        // The run this pass sent last, behind the reset, is taken in before the count starts:
        // on a busy machine the instrument may come to it only after the pass has returned.
        ASSERT_TRUE(test_support::PollUntil([&] {
            const auto requests = link.instrument.Requests();
            return !requests.empty() && requests.back().IsRun();
        }));
        link.instrument.HoldReplies();
        link.instrument.ClearRequests();
        for (int pass = 0; pass < 3; ++pass)
            ASSERT_EQ(Pass(), 0);
        link.instrument.HoldReplies(false);
        // The last run is taken in after the request in front of it is recorded.
        const std::size_t sent = 3 * (c.perPass.size() + 1);
        ASSERT_TRUE(test_support::PollUntil([&] { return link.instrument.Requests().size() == sent; }));
        const auto requests = link.instrument.Requests();
        const auto names = link.instrument.RequestNames();
        std::vector<std::string> seen, expected;
        for (std::size_t i = 0; i + 1 < requests.size(); ++i)
            if (!requests[i].IsRun())
                seen.push_back(names[i] + (requests[i].followedBeforeReply ? " behind " : " alone, then ") +
                               names[i + 1]);
        for (int pass = 0; pass < 3; ++pass)
            expected.insert(expected.end(), c.perPass.begin(), c.perPass.end());
        EXPECT_EQ(seen, expected);
    }
}

TEST_F(MeasurementFilter, ARefusedStartOfTheNextRunFailsTheNextPassAndTheRestartAveragesAfresh)
{
    link.instrument.SetCodes([](int run, int) {
        return std::array<double, 3>{1024.0 * (run + 1), 1, 1};
    });
    int runs = 0;
    link.instrument.SetScript([&](const InstrumentRequest& r) -> std::optional<InstrumentReply> {
        if (r.IsRun() && runs++ == 1)
            return InstrumentReply{static_cast<std::int16_t>(0x8003), 0, {}};
        return std::nullopt;
    });
    ASSERT_EQ(Apply({{"LeftFrameAverageValue", 4}}), 0);
    ASSERT_EQ(Pass(), 0);
    EXPECT_NEAR(std::exp2((Portion(0)[0] + 70.0) / 6.0), 1024, 0.05);
    EXPECT_EQ(Pass(), -32765);
    EXPECT_EQ(data.Channel(0).GetPortionSize(), 0);
    EXPECT_EQ(recorder.Names(graph_event::TypeError, graph_event::KindMessage).size(), 1u);

    ASSERT_EQ(Apply({{"LeftFrameAverageValue", 4}}), 0);
    ASSERT_EQ(Pass(), 0);
    // the codes of the second sweep measured, as read: not averaged with the first one's
    EXPECT_NEAR(std::exp2((Portion(0)[0] + 70.0) / 6.0), 2048, 0.05);
}

TEST_F(MeasurementFilter, FrequencyCalibrationIsSubtractedWhenItMatches)
{
    CalibData calib;
    calib.Create(11);
    for (int i = 0; i < 11; ++i)
        calib.Values()[i] = i;
    calib.start = 100;
    calib.stop = 200;
    calib.points = 11;
    calib.power = -5;
    calib.averaging = 1;
    calib.input = 1;
    calib.mode = 0;
    frequencyCalibs.SetLeftCalib(calib);
    ASSERT_EQ(Apply({{"AccountLeftChanCalib", true}, {"UseCalibInterpolation", true},
                     {"AccountRightChanCalib", true}}),
              0);
    ASSERT_EQ(Pass(), 0);
    const auto values = Portion(0);
    for (int i = 0; i < 11; ++i)
        EXPECT_NEAR(values[i], -10.0 - i, 1e-3);
    // The right side holds nothing: nothing is subtracted and it does not count as calibrated.
    for (double v : Portion(1))
        EXPECT_NEAR(v, 24.0, 1e-3);
    EXPECT_EQ(data.Channel(1).Caption.GetText(),
              "Модуль коэффициента передачи (КП), дБ (Некалиброванный)");
}

TEST_F(MeasurementFilter, CalibMatchesSettings)
{
    ASSERT_EQ(Apply({{"LeftChanMeasMode", 2}, {"RightChanMeasMode", 1}}), 0);
    struct Case {
        int mode, power, averaging;
        int channel;
        bool matches;
    } cases[] = {
        {2, -5, 1, 0, true},  {3, -5, 1, 0, true},  // reflection and VSWR serve each other
        {1, -5, 1, 1, true},  {0, -5, 1, 1, false}, // power does not serve transmission
        {2, -4, 1, 0, false}, {2, -5, 2, 0, false}, {2, -5, 1, 1, false},
    };
    for (const auto& c : cases) {
        CalibData target;
        target.mode = static_cast<std::int8_t>(c.mode);
        target.power = c.power;
        target.averaging = static_cast<std::uint32_t>(c.averaging);
        EXPECT_EQ(filter.CalibMatchesSettings(target, c.channel), c.matches)
            << c.mode << " " << c.power << " " << c.averaging << " " << c.channel;
    }
}

TEST_F(MeasurementFilter, InstrumentErrorIsReportedWithItsCodeAndPlace)
{
    link.instrument.SetScript([](const InstrumentRequest& r) -> std::optional<InstrumentReply> {
        if (r.IsSet(P_AVERAGING))
            return InstrumentReply{static_cast<std::int16_t>(0x8003), 0, r.body};
        return std::nullopt;
    });
    EXPECT_EQ(Apply(), -32765);
    const auto errors = recorder.Names(graph_event::TypeError, graph_event::KindMessage);
    ASSERT_EQ(errors.size(), 1u);
    const std::string expected = ErrorCodeText(-32765) + "\r\nКод ошибки: 0xFFFF8003 (-32765)\r\n Файл \"uK5TFilters\" строка ";
    EXPECT_EQ(errors[0].substr(0, expected.size()), expected);
    EXPECT_TRUE(std::regex_match(errors[0].substr(expected.size()), std::regex("[0-9]+")));
}

// A sweep's reply of fewer or more points than the plan (the instrument swept another window's
// plan) is refused, and its box says what came back: a shorter one its length against the plan's,
// a longer one, which the reply's buffer does not take, that it is longer.
TEST_F(MeasurementFilter, ASweepReplyOfTheWrongLengthIsRefusedSayingWhatCameBack)
{
    const auto bytes = [](unsigned points) {
        return std::to_string(points * SWEEP_POINT_SIZE + SWEEP_STATUS_SIZE);
    };
    struct Case {
        unsigned points; // 11 programmed
        int code;
        std::string text;
    };
    const Case cases[] = {
        {10, ERR_BYTES_MISSING,
         "Ответ прибора короче ожидаемого: " + bytes(10) + " байт вместо " + bytes(11)},
        {12, ERR_REPLY_TOO_LONG, "Ответ прибора длиннее ожидаемого"},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.points);
        recorder.events.clear();
        ASSERT_EQ(Apply(), 0);
        link.instrument.SetScript(
            [&](const InstrumentRequest& r) -> std::optional<InstrumentReply> {
                if (r.IsRun())
                    return link.instrument.SweepReply(c.points, RUN_FORMAT_FRACTIONAL);
                return std::nullopt;
            });
        EXPECT_EQ(Pass(), c.code);
        const auto errors = recorder.Names(graph_event::TypeError, graph_event::KindMessage);
        ASSERT_EQ(errors.size(), 1u);
        const std::string expected = c.text + "\r\nКод ошибки: ";
        EXPECT_EQ(errors[0].substr(0, expected.size()), expected);
        link.instrument.SetScript(nullptr);
    }
}

TEST_F(MeasurementFilter, OnePointSweepHasStepZero)
{
    ASSERT_EQ(Apply({{"PointsNumber", 1}, {"MinFreq", 150.0}, {"MaxFreq", 150.0}}), 0);
    ASSERT_EQ(Pass(), 0);
    ASSERT_EQ(Portion(0).size(), 1u);
    EXPECT_NEAR(Portion(0)[0], -10.0, 1e-3);
    EXPECT_DOUBLE_EQ(data.Channel(0).XValues()[0], 150.0);
    const auto requests = link.instrument.Requests();
    ASSERT_TRUE(requests[0].IsSet(P_FREQUENCY));
    EXPECT_EQ(requests[0].Value(2), 0); // step
}

TEST_F(MeasurementFilter, PowerCalibrationWithoutContainerIsRefused)
{
    calib_data_container* none = nullptr;
    filter.SetPowerCalibData(&none);
    Fill(filter, {{"use_power_calib", true}});
    try {
        filter.ApplySettings(filter.GetParams());
        FAIL() << "no exception";
    } catch (const platform::Exception& e) {
        EXPECT_STREQ(e.what(), "bad power_calib data");
    }
}

TEST_F(MeasurementFilter, PowerCalibrationSetsTheLevelsAndMovesTheStartInside)
{
    auto calib = std::make_unique<calib_data_container>(100);
    power_calibration_conditions conditions;
    conditions.start = 105;
    conditions.stop = 205;
    conditions.step = 1;
    conditions.power = -10;
    conditions.averaging = 2;
    conditions.input = 1;
    calib->set_conditions(conditions);
    for (int i = 0; i < 100; ++i)
        calib->elements()[i].value = -20.0 + i * 0.1;
    calib_data_container* slot = calib.get();
    filter.SetPowerCalibData(&slot);
    Fill(filter, {{"use_power_calib", true}});
    ASSERT_EQ(filter.ApplySettings(filter.GetParams()), 0);
    // one sweep step (10 MHz) up from the requested start, and the points follow
    EXPECT_EQ(Value(filter, "MinFreq"), platform::Variant(110.0));
    EXPECT_EQ(Value(filter, "PointsNumber"), platform::Variant(10));
    std::vector<double> list;
    for (const auto& r : link.instrument.Requests())
        if (r.IsSet(P_RF_OUT_LIST))
            for (int i = 0; i < r.header.FlagA; ++i)
                list.push_back(r.Value(i));
    ASSERT_EQ(list.size(), 10u);
    EXPECT_NEAR(list[0], -19.5, 0.01);
    EXPECT_NEAR(list[9], -10.5, 0.01); // 200 MHz lies at entry 95
}

} // namespace

/*
 * Drives the two calibration device filters over a loopback link to a scripted instrument and
 * checks the levels, events and stored conditions they produce. A fixture attaches its filter and
 * scripts the instrument's readings, Apply sets the parameters, and repeated calls of Pass move
 * the run on until the filter returns something other than 0. The expected end is -1, after a
 * notification that names how the run finished. Expected levels follow from the test detector,
 * where a code c reads -70 + 6 * log2(c) dBm.
 */
#include <gtest/gtest.h>

#include "ChainTestSupport.h"
#include "engine/K5T4000Calibrator.h"
#include "engine/K5T4000_power_calibration_filer.h"
#include "engine/MeasurementTexts.h"

using namespace chain_test;

namespace {

// --- Frequency calibration ------------------------------------------------------------------------

class FrequencyCalibration : public FilterBench {
protected:
    // The reading depends on the instrument's run count alone, not on the frequency, so a whole
    // step reads one flat level.
    FrequencyCalibration() : filter("K5T4000CalibFilter", &link.hardware, detectors)
    {
        Attach(filter);
        // Each portion is run five times; the runs of the first step read A at -10 dBm, the
        // runs after them at -20 dBm.
        link.instrument.SetCodes([this](int run, int) {
            const double level = run < firstStepRuns ? -10.0 : -20.0;
            return std::array<double, 3>{TestDetectorCode(level), 1, TestDetectorCode(-40)};
        });
    }

    // The defaults give a 10 MHz grid, 100 to 200 MHz in 11 points. Input 1 reads detector A and
    // input 4 the difference A - R.
    int Apply(int mode, int points = 11, double min = 100.0, double max = 200.0, int input = 1)
    {
        // This Apply hides the base class's one, so the call has to be qualified.
        return FilterBench::Apply(filter, {{"PointsNumber", points}, {"MinFreq", min},
                                           {"MaxFreq", max}, {"AverageValue", 1},
                                           {"PowerLevel", -5.0}, {"InputChan", input},
                                           {"ChanMeasMode", mode}});
    }
    // Passes until the run ends; the progress after each pass.
    std::vector<double> Run(int& result)
    {
        std::vector<double> progress;
        // The bound keeps a filter that never finishes from hanging the test; result then stays 0
        // and the caller's check for -1 fails.
        for (int pass = 0; pass < 100; ++pass) {
            result = Pass(filter);
            if (result != 0)
                break;
            // The first value of channel 0 is the progress in percent. It must be copied here,
            // because the next Pass frees the portions. The pass that ends the run adds no entry.
            progress.push_back(Portion(0)[0]);
        }
        return progress;
    }
    std::vector<double> Values() const
    {
        // The member is const inside this const method, hence the cast.
        const auto values = const_cast<K5T4000Calibrator&>(filter).GetCalibData()[0]->Values();
        return {values.begin(), values.end()};
    }

    // Read anew at every run, so a test can change it after construction; 1000 keeps the level at
    // -10 dBm to the end of the run.
    int firstStepRuns = 5;
    K5T4000Calibrator filter;
};

TEST_F(FrequencyCalibration, ThroughCalibrationInTwoPortions)
{
    firstStepRuns = 1000;
    ASSERT_EQ(Apply(1, 1001, 10.0, 1010.0), 0);
    int result = 0;
    const auto progress = Run(result);
    EXPECT_EQ(result, -1);
    ASSERT_EQ(progress.size(), 2u);
    // The first pass covers 500 of the 1001 points, about 49.95 percent, and the second the other
    // 501.
    EXPECT_NEAR(progress[0], 100.0 * 500 / 1001, 1e-9);
    EXPECT_NEAR(progress[1], 100.0, 1e-9);
    EXPECT_EQ(recorder.Names(graph_event::TypeControl, graph_event::KindNotification),
              std::vector<std::string>{"CalibrationFinished"});
    EXPECT_TRUE(recorder.Names(graph_event::TypeInformation, graph_event::KindQuestion).empty());
    const auto values = Values();
    ASSERT_EQ(values.size(), 1001u);
    // -10 dBm is code 2^(60/6) = 1024, a whole number, so integer codes lose nothing and the
    // tolerance can be tight.
    for (double v : values)
        EXPECT_NEAR(v, -10.0, 1e-3);
    const CalibData& set = *filter.GetCalibData()[0];
    EXPECT_EQ(set.start, 10.0);
    EXPECT_EQ(set.stop, 1010.0);
    EXPECT_EQ(set.points, 1001u);
    EXPECT_EQ(set.power, -5);
    EXPECT_EQ(set.mode, 1);
    EXPECT_FALSE(set.date.empty());
}

TEST_F(FrequencyCalibration, ReflectionStepsAreAskedForAndAveraged)
{
    struct Case {
        std::deque<int> answers;
        const char* finished;
        // Levels are averaged in dBm after the detector's conversion: (-10 - 20) / 2 = -15.
        // Averaging the codes 1024 and 322.5 would give about -13.6 instead. A step answered No is
        // left out of the average.
        double value; // -10 dBm open, -20 dBm short
    } cases[] = {
        {{graph_event::AnswerYes, graph_event::AnswerYes}, "CalibrationFinished", -15.0},
        {{graph_event::AnswerNo, graph_event::AnswerYes}, "CalibrationFinished", -20.0},
        {{graph_event::AnswerYes, graph_event::AnswerNo}, "CalibrationFinished", -10.0},
        {{graph_event::AnswerNo, graph_event::AnswerNo}, "calibration_passed", 0.0},
    };
    for (const auto& c : cases) {
        recorder.events.clear();
        recorder.answers = c.answers;
        // The level is chosen by this count, so it has to start from 0 in each case.
        recorder.questions = 0;
        // the open load reads -10 dBm, the short circuit -20 dBm
        link.instrument.SetCodes([this](int, int) {
            // The count is 1 after the first question, the open load, and 2 after the second, even
            // when the first was answered No.
            const double level = recorder.questions == 1 ? -10.0 : -20.0;
            return std::array<double, 3>{TestDetectorCode(level), 1, 1};
        });
        K5T4000Calibrator calibrator("K5T4000CalibFilter", &link.hardware, detectors);
        Attach(calibrator);
        ASSERT_EQ(FilterBench::Apply(calibrator, {{"PointsNumber", 11}, {"MinFreq", 100.0},
                                                  {"MaxFreq", 200.0}, {"AverageValue", 1},
                                                  {"InputChan", 1}, {"ChanMeasMode", 2}}),
                  0);
        int result = 0;
        for (int pass = 0; pass < 10 && result == 0; ++pass)
            result = Pass(calibrator);
        EXPECT_EQ(result, -1);
        EXPECT_EQ(recorder.Names(graph_event::TypeInformation, graph_event::KindQuestion),
                  (std::vector<std::string>{CalibrationLoadQuestion(1), CalibrationLoadQuestion(2)}));
        EXPECT_EQ(recorder.Names(graph_event::TypeControl, graph_event::KindNotification),
                  std::vector<std::string>{c.finished});
        // With both steps refused there is nothing to average, so only the event is checked.
        if (std::string(c.finished) == "CalibrationFinished") {
            for (double v : calibrator.GetCalibData()[0]->Values())
                EXPECT_NEAR(v, c.value, 0.02); // integer codes
        }
    }
}

TEST_F(FrequencyCalibration, RatioInputTakesAMinusR)
{
    firstStepRuns = 1000;
    ASSERT_EQ(Apply(1, 11, 100.0, 200.0, 4), 0);
    int result = 0;
    Run(result);
    // R reads -40 dBm, code 32, so A - R is -10 - (-40) = 30 dB.
    for (double v : Values())
        EXPECT_NEAR(v, -10.0 + 40.0, 1e-3);
}

TEST_F(FrequencyCalibration, HighAveragingWithFewPointsStillMeasures)
{
    firstStepRuns = 1000;
    ASSERT_EQ(FilterBench::Apply(filter, {{"PointsNumber", 20}, {"MinFreq", 100.0},
                                          {"MaxFreq", 290.0}, {"AverageValue", 14},
                                          {"InputChan", 1}, {"ChanMeasMode", 0}}),
              0);
    int result = 0;
    const auto progress = Run(result);
    EXPECT_EQ(result, -1);
    // The pass that ends the run comes after these 20 and is not counted here.
    EXPECT_EQ(progress.size(), 20u); // one point a pass
    for (double v : Values())
        EXPECT_NEAR(v, -10.0, 1e-3);
}

// --- Power calibration ----------------------------------------------------------------------------

class PowerCalibration : public FilterBench {
protected:
    PowerCalibration() : filter("K5T4000_power_calibration", &link.hardware, detectors)
    {
        Attach(filter);
        // The instrument finds the level -(f / 10) dBm at f MHz, at `lag` MHz below the
        // frequency asked for.
        link.instrument.SetScript([this](const InstrumentRequest& r) -> std::optional<InstrumentReply> {
            if (!r.IsSet(P_POWER_CALIBR))
                return std::nullopt;
            // One entry for each point asked for, so the size of the list also tells how many
            // points were measured.
            codes.push_back(r.Value(1));
            InstrumentReply reply{0, 0, r.body};
            // The request carries hertz, and lag is in megahertz.
            const double hz = r.Value(0) - lag * 1e6;
            WriteFixedPoint(hz, reply.body.data() + 2, 4, 0);
            // The level goes out as a signed 16-bit number in 1/256 dB: 15 MHz gives -1.5 dBm,
            // which is -384. The cast to unsigned below leaves the upper half of the four-byte
            // field zero.
            const auto level = static_cast<std::int16_t>(std::lround(-hz / 1e7 * 256));
            WriteFixedPoint(static_cast<std::uint16_t>(level), reply.body.data() + 10, 4, 0);
            return reply;
        });
    }
    int Apply(int average)
    {
        return FilterBench::Apply(filter, {{"MinFreq", 10.0}, {"MaxFreq", 20.0},
                                           {"AverageValue", average}, {"PowerLevel", -16.0},
                                           {"InputChan", 2}});
    }
    int RunToEnd(int& passes)
    {
        int result = 0;
        // Unlike Run, this counts the finishing pass too.
        for (passes = 0; passes < 100 && result == 0; ++passes)
            result = Pass(filter);
        return result;
    }

    double lag = 0.0;
    std::vector<double> codes;
    K5T4000_power_calibration_filer filter;
};

TEST_F(PowerCalibration, MeasuresEveryMegahertzAndHandsOverTheContainer)
{
    ASSERT_EQ(Apply(1), 0);
    EXPECT_EQ(Value(filter, "AverageValue"), platform::Variant(2)); // clamped to 2..10
    int passes = 0;
    EXPECT_EQ(RunToEnd(passes), -1);
    EXPECT_EQ(passes, 2); // all ten points in one pass, the finished event in the next
    EXPECT_EQ(recorder.Names(graph_event::TypeControl, graph_event::KindNotification),
              std::vector<std::string>{"power_calibration_finished"});
    ASSERT_EQ(codes.size(), 10u);
    // -16 dBm is code 2^(54/6) = 512.
    EXPECT_EQ(codes[0], std::trunc(TestDetectorCode(-16.0)));
    const auto calib = filter.TakeCalibContainer();
    ASSERT_TRUE(calib);
    // The container is handed over once; a second call gives an empty result.
    EXPECT_FALSE(filter.TakeCalibContainer());
    ASSERT_EQ(calib->elements().size(), 10u);
    // The points are 10 to 19 MHz; the range's end, 20 MHz, is not measured. The tolerance is one
    // step of the reply's level.
    for (int k = 0; k < 10; ++k)
        EXPECT_NEAR(calib->elements()[k].value, -(10.0 + k) / 10.0, 1.0 / 256) << k;
    const auto& conditions = *calib->get_conditions();
    EXPECT_EQ(conditions.start, 10.0);
    EXPECT_EQ(conditions.stop, 20.0);
    EXPECT_EQ(conditions.step, 1.0);
    EXPECT_EQ(conditions.power, -16.0);
    EXPECT_EQ(conditions.averaging, 2);
    EXPECT_EQ(conditions.input, 2);
    // The table reads back through the lookup the device filters use.
    const auto levels = InterpolatePowerCalib(*calib, 10.0, 19.0, 10);
    // Ten points from 10 to 19 MHz fall on the measured ones, so the values must match exactly.
    for (int k = 0; k < 10; ++k)
        EXPECT_EQ(levels[k], calib->elements()[k].value);
}

TEST_F(PowerCalibration, HighAveragingTakesOnePointAPassAndFinishes)
{
    ASSERT_EQ(Apply(12), 0);
    EXPECT_EQ(Value(filter, "AverageValue"), platform::Variant(10));
    int passes = 0;
    EXPECT_EQ(RunToEnd(passes), -1);
    // Ten passes of one point each and one more for the finished event.
    EXPECT_EQ(passes, 11);
    EXPECT_EQ(codes.size(), 10u);
}

TEST_F(PowerCalibration, FinishesWithItsEventWhenTheInstrumentLagsBehind)
{
    lag = 0.5; // the frequency never reaches the range's end with the last point
    ASSERT_EQ(Apply(2), 0);
    int passes = 0;
    EXPECT_EQ(RunToEnd(passes), -1);
    EXPECT_EQ(recorder.Names(graph_event::TypeControl, graph_event::KindNotification),
              std::vector<std::string>{"power_calibration_finished"});
    // The last point, asked for at 19 MHz, is reported at 18.5, yet no extra point is requested.
    EXPECT_EQ(codes.size(), 10u);
}

} // namespace

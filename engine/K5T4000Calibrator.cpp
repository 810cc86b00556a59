/*
 * Records a frequency calibration portion by portion, driven by repeated GetData calls.
 * ApplySettings has to run first: it programs the instrument, settles the points, the portion size
 * and the number of steps, and empties the result. A GetData pass then measures one portion, after
 * asking for a load where one is due, or ends a step; the start index of channel 0 carries the
 * position from pass to pass. `step`, `skipped` and `result` link the two steps of a reflection
 * run, the second averaging its levels into those of the first. The last pass stamps the result
 * with its conditions.
 */
#include "engine/K5T4000Calibrator.h"

#include <cmath>

#include "engine/DateTimeText.h"
#include "engine/FilterData.h"
#include "engine/MeasurementTexts.h"
#include "engine/K5T4000_power_calibration_filer.h"
#include "engine/SweepPortions.h"
#include "link/DevCommand.h"
#include "link/ResultCodes.h"
#include "platform/Exception.h"

namespace {
constexpr double NoOutputLevel = -127.0;
constexpr int RunsPerPortion = 5; // the instrument settles over the first runs; the last counts
} // namespace

K5T4000Calibrator::K5T4000Calibrator(std::string name, K5THardWare* hardware,
                                     const detectors_base& detectors)
    : InstrumentFilter(std::move(name), hardware,
                       {"PointsNumber", "MaxFreq", "MinFreq", "use_power_calib", "AverageValue",
                        "PowerLevel", "Mode", "Delay", "InputChan", "ChanMeasMode",
                        "CalibratinPointsRange"}),
      detectors_base(detectors)
{
}

// --- Set-up -------------------------------------------------------------------------------------

int K5T4000Calibrator::ApplySettings(const ParamsList&)
{
    input = static_cast<std::uint8_t>(IntParam("InputChan"));
    selected = GetDetector(input);
    mode = static_cast<std::uint8_t>(IntParam("ChanMeasMode"));
    stepCount = mode == 2 || mode == 3 ? 2 : 1;
    // Makes the first GetData pass ask for the load before it measures; a run of one step starts
    // at once.
    promptPending = stepCount == 2;
    step = 1;
    skipped = 0;
    IntParam("CalibratinPointsRange");
    // Read before ProgramRange, which branches on it.
    usePowerCalib = BoolParam("use_power_calib");
    instrumentMode = IntParam("Mode");
    K5T_TRY(hardware->SetMode(&instrumentMode));
    if (const int failed = ProgramRange())
        return failed;

    averaging = IntParam("AverageValue");
    K5T_TRY(hardware->SetAveragingAndInputs(&averaging, false, true, true, true));
    SetParam("AverageValue", averaging);
    outputLevel = DoubleParam("PowerLevel");
    outputMode = 1;
    K5T_TRY(hardware->SetOutputPower(&outputMode, &outputLevel));
    SetParam("PowerLevel", outputLevel);

    restart = true;
    // Waits for the final point count and averaging, both of which the calls above may have
    // adjusted.
    portionSize = FrequencyPortionSize(static_cast<unsigned>(points), averaging);
    result.ReleaseValues();
    result.Create(static_cast<std::uint32_t>(points));
    progress = 0.0;
    return 0;
}

// Snaps the range to the instrument's frequency grid and finds the points on that grid.
int K5T4000Calibrator::ProgramRange()
{
    // Each end is programmed alone as a sweep of one point, and `end` comes back as the frequency
    // the instrument can set.
    double ends[2] = {DoubleParam("MinFreq"), DoubleParam("MaxFreq")};
    for (double& end : ends) {
        double stop = end;
        int one = 1;
        K5T_TRY(hardware->SetFrequencySweep(&stop, &end, &one));
    }
    double min = ends[0];
    double max = ends[1];
    const int requested = IntParam("PointsNumber");
    // Programs just the first two points to learn the step the instrument really makes: 10 to 100
    // with 91 points asks for 10 and 11.
    double stop = requested > 1 ? min + (max - min) / (requested - 1) : min;
    double start = min;
    int two = 2;
    K5T_TRY(hardware->SetFrequencySweep(&stop, &start, &two));
    const double step = stop - start;
    // Adding 1.5 before truncating rounds the number of gaps and counts the closing point: 90 / 1
    // + 1.5 = 91.5 gives 91. A zero step cannot be divided by, so the count is then 2.
    int count = step != 0.0 ? static_cast<int>(std::trunc((max - min) / step + 1.5)) : 2;
    if (usePowerCalib) {
        if (const int failed = ProgramPowerCalibRange(min, max, count, step))
            return failed;
    }
    minFreq = min;
    maxFreq = max;
    points = std::max(count, 1);
    SetParam("MinFreq", minFreq);
    SetParam("MaxFreq", maxFreq);
    SetParam("PointsNumber", points);
    return 0;
}

// Keeps the range inside the power calibration: an end outside it moves one grid step inwards
// from the requested value.
int K5T4000Calibrator::ProgramPowerCalibRange(double& min, double& max, int& count, double step)
{
    // PowerCalib throws when the conditions are absent, so the pointer can be dereferenced without
    // a check.
    const power_calibration_conditions& calib = *PowerCalib().get_conditions();
    if (calib.start > min)
        min = DoubleParam("MinFreq") + step;
    if (max > calib.stop)
        max = DoubleParam("MaxFreq") - step;
    // The step stays and the count follows the moved ends: with a step of 1, 10 to 110 cut to 10
    // to 109 gives 99 + 1.5, so 100 points.
    if (step != 0.0)
        count = std::max(static_cast<int>(std::trunc((max - min) / step + 1.5)), 1);
    K5T_TRY(hardware->SetFrequencySweep(&max, &min, &count));
    int outMode = 1;
    double level = NoOutputLevel;
    K5T_TRY(hardware->SetOutputPower(&outMode, &level));
    return 0;
}

const calib_data_container& K5T4000Calibrator::PowerCalib() const
{
    // The slot points to the owner's pointer, so a container replaced there is seen at the next
    // call. All three levels are checked before anything is dereferenced.
    if (!powerCalibSlot || !*powerCalibSlot || !(*powerCalibSlot)->get_conditions())
        throw platform::Exception("bad power_calib data");
    return **powerCalibSlot;
}

// --- Passes -------------------------------------------------------------------------------------

int K5T4000Calibrator::GetData(FilterData& data)
{
    DataChannel& progressChannel = data.Channel(0);
    K5T_TRY(progressChannel.AllocPortion(1));
    // The first pass after set-up gives the progress channel its one x value, the end of the
    // scale, and puts the position at the first point.
    if (restart) {
        K5T_TRY(progressChannel.AllocXValues());
        progressChannel.XValues()[0] = ProgressMaximum;
        progressChannel.SetStartIndex(0);
        restart = false;
    }
    const unsigned first = static_cast<unsigned>(progressChannel.GetStartIndex());
    unsigned count = PortionPoints(static_cast<unsigned>(points), first, portionSize);
    if (promptPending) {
        // Cleared before asking, so the question comes once per step.
        promptPending = false;
        if (!AskForLoad(data))
            count = 0;
    }
    // A count of zero ends the step; a declined load forces it, so that nothing is measured for
    // that step.
    if (count > 0)
        return MeasurePortion(data, first, count);
    return FinishStep(data);
}

// Asks for the load of the current step; a declined step is skipped.
bool K5T4000Calibrator::AskForLoad(FilterData& data)
{
    if (Ask(CalibrationLoadQuestion(step)))
        return true;
    ++skipped;
    if (step == 1) {
        // Step 2 adds its levels to the stored values, so a declined first step has to leave zeros
        // behind.
        for (double& value : result.Values())
            value = 0.0;
        progress = ProgressMaximum / 2;
        data.Channel(0).Portion()[0] = progress;
    }
    return false;
}

int K5T4000Calibrator::MeasurePortion(FilterData& data, unsigned first, unsigned count)
{
    const double gridStep = GridStep();
    double start = minFreq + first * gridStep;
    // A portion of 50 points from index 100, with a minimum of 10 and a grid step of 1, runs from
    // 110 to 159.
    double stop = start + (count - 1.0) * gridStep;
    int programmed = static_cast<int>(count);
    // The instrument gets copies because the call may write back; `start` stays on the calculated
    // grid for the conversion of the points.
    double from = start;
    double to = stop;
    K5T_TRY(hardware->SetFrequencySweep(&to, &from, &programmed));
    if (usePowerCalib) {
        const std::vector<double> levels = InterpolatePowerCalib(PowerCalib(), start, stop, count);
        K5T_TRY(hardware->SetOutputPowerList(levels));
    }
    replyBuffer.assign(static_cast<std::size_t>(count) * SWEEP_POINT_SIZE + SWEEP_STATUS_SIZE, 0);
    int length = 0;
    std::uint8_t format = 0;
    for (int run = 0; run < RunsPerPortion; ++run)
        K5T_TRY(hardware->RunMeasurement(replyBuffer, length, &format));
    const int expected = static_cast<int>(count) * SWEEP_POINT_SIZE + SWEEP_STATUS_SIZE;
    // Checked before any point is decoded, so a reply of the wrong length leaves the result and
    // the position untouched.
    if (length != expected)
        return FailReplyLength(length, expected, __LINE__);

    const auto values = result.Values();
    unsigned index = first;
    for (unsigned j = 0; j < count && index < values.size(); ++j, ++index) {
        const double level = PointLevel(replyBuffer.data(), static_cast<int>(j), format,
                                        start + j * gridStep);
        // With both steps measured, 0.4 and -0.2 give (0.4 - 0.2) / 2 = 0.1. If step 1 was
        // declined the stored value is 0 and the divisor 1, so -0.2 stands alone.
        values[index] = step == 1 ? level : (values[index] + level) / (2 - skipped);
    }
    // The position moves only after the portion is stored, so a pass that failed earlier leaves it
    // where it was.
    data.Channel(0).SetStartIndex(static_cast<int>(index));
    // 50 points out of 200 in a run of two steps add 100 * 50 / 200 / 2 = 12.5.
    progress += static_cast<double>(ProgressMaximum) * count / points / stepCount;
    data.Channel(0).Portion()[0] = progress;
    return 0;
}

// Level of one point on the chosen input; a ratio input takes its input's level minus R's.
double K5T4000Calibrator::PointLevel(const std::uint8_t* body, int point, std::uint8_t format,
                                     double frequency) const
{
    switch (input) {
    case 1: case 2: case 3:
        return selected->CodeToPower(SweepCode(body, point, input - 1, format), frequency);
    case 4: case 5:
        // Levels in dB are subtracted to form the ratio: -10 against 5 on R gives -15. The R code
        // is the third in each point, index 2.
        return selected->CodeToPower(SweepCode(body, point, input - 4, format), frequency) -
               GetDetector(3)->CodeToPower(SweepCode(body, point, 2, format), frequency);
    default:
        return 0.0;
    }
}

// The step is over: the next step starts, or the run ends.
int K5T4000Calibrator::FinishStep(FilterData& data)
{
    DataChannel& progressChannel = data.Channel(0);
    // Rewinds to the first point and leaves the question to the next pass; the values of step 1
    // stay in `result` for the averaging.
    if (step < stepCount) {
        ++step;
        progressChannel.SetStartIndex(0);
        promptPending = true;
        progressChannel.Portion()[0] = progress;
        return 0;
    }
    // One measured step is enough for a result. When each step was declined, the conditions are
    // not stamped and the other event goes out.
    if (skipped < stepCount) {
        result.date = engine::CurrentDateText();
        result.time = engine::CurrentTimeText();
        // The fraction is dropped towards zero, so -7.5 is recorded as -7.
        result.power = static_cast<std::int32_t>(std::trunc(outputLevel));
        result.averaging = static_cast<std::uint32_t>(averaging);
        result.start = minFreq;
        result.stop = maxFreq;
        result.points = static_cast<std::uint32_t>(points);
        result.input = static_cast<std::int8_t>(input);
        result.mode = static_cast<std::int8_t>(mode);
        Notify("CalibrationFinished");
    } else {
        Notify("calibration_passed");
    }
    progressChannel.FreePortion();
    return FILTER_PASS_DONE;
}

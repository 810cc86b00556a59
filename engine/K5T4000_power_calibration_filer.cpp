/*
 * Builds a table of output levels, one for each frequency step, that make the chosen detector read
 * a wanted level, and later reads such a table back for a sweep. ApplySettings programs the
 * instrument, sizes the container and resets the position. Each GetData pass then calls
 * MeasurePoint for a group of points, and the pass after the last point announces the end. Entry i
 * belongs to the start frequency plus i steps; InterpolatePowerCalib relies on that order when it
 * hands the values on with the start and step of the conditions.
 */
#include "engine/K5T4000_power_calibration_filer.h"

#include <algorithm>
#include <cmath>

#include "engine/FilterData.h"
#include "engine/PowerCalibLookup.h"
#include "platform/Exception.h"
#include "engine/SweepPortions.h"

namespace {
constexpr double StartingLevel = -127.0; // dBm, where every pass starts its search
constexpr int MeasureMode = 2;
} // namespace

K5T4000_power_calibration_filer::K5T4000_power_calibration_filer(std::string name,
                                                                 K5THardWare* hardware,
                                                                 const detectors_base& detectors)
    : InstrumentFilter(std::move(name), hardware,
                       {"MaxFreq", "MinFreq", "AverageValue", "PowerLevel", "InputChan"}),
      detectors_base(detectors)
{
}

int K5T4000_power_calibration_filer::ApplySettings(const ParamsList&)
{
    int mode = MeasureMode;
    K5T_TRY(hardware->SetMode(&mode));

    // An exponent outside 2 to 10 is pulled to the nearer limit: 0 becomes 2 and 12 becomes 10.
    int exponent = std::clamp(IntParam("AverageValue"), 2, 10);
    const auto input = static_cast<std::uint8_t>(IntParam("InputChan"));
    selected = GetDetector(input);
    // Switches on just the input being calibrated; a number outside 1 to 3 switches on none.
    K5T_TRY(hardware->SetAveragingAndInputs(&exponent, true, input == 1, input == 2, input == 3));
    SetParam("AverageValue", exponent);
    conditions.averaging = exponent;

    double min = DoubleParam("MinFreq");
    double max = DoubleParam("MaxFreq");
    int two = 2;
    K5T_TRY(hardware->SetFrequencySweep(&max, &min, &two));
    SetParam("MinFreq", min);
    SetParam("MaxFreq", max);
    conditions.start = min;
    conditions.stop = max;
    conditions.step = FrequencyStep;
    conditions.input = static_cast<std::int8_t>(input);
    // The end frequency itself gets no point when it lies on the grid: 10 to 20 gives 10 points,
    // 10 to 19. An empty or reversed range gives 0, and the first pass then ends the run.
    count = static_cast<unsigned>(std::max(std::ceil((max - min) / FrequencyStep), 0.0));
    wantedLevel = DoubleParam("PowerLevel");
    conditions.power = wantedLevel;
    pointsPerPass = PowerCalibPointsPerPass(count, exponent);

    container = std::make_unique<calib_data_container>(count);
    container->set_conditions(conditions);
    // With 10 points and 4 per pass a full pass adds 40.
    progressIncrement = count > 0 ? 100.0 / count * pointsPerPass : 100.0;
    progress = 0.0;
    frequency = min;
    maxFreq = max;
    pointsDone = 0;
    level = StartingLevel;

    int outputMode = 1;
    double off = StartingLevel;
    K5T_TRY(hardware->SetOutputPower(&outputMode, &off));
    return 0;
}

// One pass: up to the points per pass, each starting its search at the level found before; the
// first pass after the last point raises the finished event.
int K5T4000_power_calibration_filer::GetData(FilterData& data)
{
    DataChannel& progressChannel = data.Channel(0);
    K5T_TRY(progressChannel.AllocPortion(1));
    // The container is also gone once TakeCalibContainer has moved it out, and a further pass then
    // ends here instead of writing through a null pointer.
    if (!container || pointsDone >= count) {
        Notify("power_calibration_finished");
        progressChannel.FreePortion();
        return FILTER_PASS_DONE;
    }
    // `level` is both the start of the search and its answer, so resetting it here limits the
    // carry-over from point to point to a single pass.
    level = StartingLevel;
    for (unsigned i = 0; i < pointsPerPass && pointsDone < count; ++i) {
        if (const int failed = MeasurePoint())
            return failed;
        // True after the last point, since the frequency has already moved on by one step. The
        // progress goes to 0 here, and the next pass ends the run.
        if (frequency >= maxFreq) {
            progressChannel.Portion()[0] = 0.0;
            return 0;
        }
    }
    progress += progressIncrement;
    progressChannel.Portion()[0] = progress;
    return 0;
}

int K5T4000_power_calibration_filer::MeasurePoint()
{
    // The wanted level becomes a detector code at this very frequency, because the conversion
    // depends on it; the instrument is given the code as a whole number.
    int code = static_cast<int>(std::trunc(selected->PowerToCode(wantedLevel, frequency)));
    K5T_TRY(hardware->SetPowerCalibrationPoint(&frequency, &code, &level));
    frequency += FrequencyStep;
    // The index is the number of points done so far, which ties the entry to its frequency.
    container->elements()[pointsDone].value = level;
    ++pointsDone;
    return 0;
}

std::vector<double> InterpolatePowerCalib(const calib_data_container& calib, double from, double to,
                                          unsigned count)
{
    const power_calibration_conditions* conditions = calib.get_conditions();
    if (!conditions)
        throw platform::Exception("bad power_calib data");
    std::vector<double> levels;
    levels.reserve(calib.elements().size());
    for (const auto& element : calib.elements())
        levels.push_back(element.value);
    return InterpolatePowerCalib(levels, conditions->start, conditions->step, from, to, count);
}

/*
 * Records a calibration over several passes. ApplySettings programs the instrument, keeps the
 * resulting conditions and sets the starting flag; it has to run before GetData, whose first pass
 * creates the container because of that flag. Each GetData call then measures one portion of
 * levels, appends it to the container and advances pointsDone. The last pass adds the conditions
 * and sends the notification, after which get_calib_data hands the container over.
 */
#include "engine/dyn_meas_calib_filter.h"

#include <algorithm>
#include <cmath>
#include <stdexcept>

#include "engine/FilterData.h"
#include "engine/SweepPortions.h"
#include "link/DevCommand.h"
#include "link/ResultCodes.h"

namespace {
constexpr double GeneratorLevel = -15.0;
constexpr int MeasureMode = 2;
constexpr double ProgressScale = 100.0;
} // namespace

dyn_meas_calib_filter::dyn_meas_calib_filter(std::string name, K5THardWare* hardware,
                                             CalculateData* a, CalculateData* b, CalculateData* r)
    : InstrumentFilter(std::move(name), hardware,
                       {"PowerStep", "MaxPower", "MinPower", "Freq", "AverageValue",
                        "UseAdaptiveAverage", "InputChan", "FixedFrequency", "UseFixedFrequency"}),
      detectors_base(a, b, r)
{
}

// Moves the container out, so a second call throws until a new calibration has started. Take it
// only after the finished notification, because GetData appends to it until then.
std::unique_ptr<dyn_meas_calib_data_cont> dyn_meas_calib_filter::get_calib_data()
{
    if (!container)
        throw std::runtime_error(
            "dyn_meas_calib_filter::get_calib_data. Критическая ошибка: calib_data == NULL");
    return std::move(container);
}

int dyn_meas_calib_filter::ApplySettings(const ParamsList&)
{
    input = static_cast<std::uint8_t>(IntParam("InputChan"));
    selected = GetDetector(input);
    // Only the inputs A, B and R have a code of their own in a sweep point.
    if (input < 1 || input > 3)
        throw std::runtime_error("Не корректный идентификатор канала: " + std::to_string(input));
    int mode = MeasureMode;
    K5T_TRY(hardware->SetMode(&mode));

    double frequency = DoubleParam("Freq");
    double stop = frequency;
    int one = 1;
    // The instrument calls take pointers, and the variables are read again afterwards: what they
    // hold after the call goes into the parameters and the conditions.
    K5T_TRY(hardware->SetFrequencySweep(&stop, &frequency, &one));
    SetParam("Freq", frequency);

    const bool useFixedFrequency = BoolParam("UseFixedFrequency");
    // The fixed frequency replaces the measuring frequency in the detector's conversion, so it is
    // kept within the range that the selected detector covers.
    const double fixedFrequency = std::clamp(DoubleParam("FixedFrequency"),
                                             selected->FirstDetectorFreq(), selected->LastDetectorFreq());
    SetParam("FixedFrequency", fixedFrequency);

    double min = DoubleParam("MinPower");
    double max = DoubleParam("MaxPower");
    double step = DoubleParam("PowerStep");
    K5T_TRY(hardware->SetPowerSweep(&min, &max, &step));
    SetParam("MinPower", min);
    SetParam("MaxPower", max);
    SetParam("PowerStep", step);
    // Adding 1.5 before truncating rounds to the nearest number of steps and counts the first
    // level: -20 to 0 in steps of 0.1 gives 201 points even if the quotient comes out slightly
    // below 200. A reversed range still gives one point.
    points = step != 0.0 ? static_cast<unsigned>(std::max(std::trunc((max - min) / step + 1.5), 1.0)) : 1u;

    const bool adaptive = BoolParam("UseAdaptiveAverage");
    int exponent = IntParam("AverageValue");
    K5T_TRY(hardware->SetAveragingAndInputs(&exponent, adaptive, input == 1, input == 2, input == 3));
    SetParam("AverageValue", exponent);

    int outputMode = 1;
    double level = GeneratorLevel;
    K5T_TRY(hardware->SetOutputPower(&outputMode, &level));

    conditions.input = static_cast<std::int8_t>(input);
    conditions.min_power = min;
    conditions.max_power = max;
    conditions.power_step = step;
    conditions.frequency = frequency;
    conditions.averaging = static_cast<std::uint32_t>(exponent);
    conditions.adaptive_averaging = adaptive;
    conditions.fixed_frequency = fixedFrequency;
    conditions.use_fixed_frequency = useFixedFrequency;

    // Restarts the calibration: the next GetData makes a new container, and one that was not taken
    // by then is replaced.
    starting = true;
    pointsDone = 0;
    portionSize = PowerSweepPortionSize(points, exponent);
    return 0;
}

int dyn_meas_calib_filter::GetData(FilterData& data)
{
    // A finished calibration stays finished: the instrument and the container are left alone.
    if (!starting && pointsDone >= points)
        return FILTER_PASS_DONE;
    DataChannel& progress = data.Channel(0);
    K5T_TRY(progress.AllocPortion(1));
    if (starting) {
        K5T_TRY(progress.AllocXValues());
        progress.XValues()[0] = ProgressScale;
        progress.SetStartIndex(0);
        starting = false;
        container = std::make_unique<dyn_meas_calib_data_cont>(0);
    }
    // Keeps the unsigned subtraction below from wrapping around.
    if (pointsDone > points)
        throw std::runtime_error("dyn_meas_calib_filter::GetData. Критическая ошибка: "
                                 "flt_intr_params.pn_done > hw_params_user_change.pn");

    const unsigned count = std::min(points - pointsDone, portionSize);
    double first = conditions.min_power + pointsDone * conditions.power_step;
    // The last level is inclusive here. From -20 in steps of 0.5, with 10 points done and a
    // portion of 5, this pass runs from -15 to -13.
    double last = first + (count - 1.0) * conditions.power_step;
    double step = conditions.power_step;
    K5T_TRY(hardware->SetPowerSweep(&first, &last, &step));
    replyBuffer.assign(static_cast<std::size_t>(count + 1) * SWEEP_POINT_SIZE + SWEEP_STATUS_SIZE, 0);
    int length = 0;
    std::uint8_t format = 0;
    // Both runs write to the same buffer, so only the reply of the second one is converted.
    for (int run = 0; run < 2; ++run)
        K5T_TRY(hardware->RunMeasurement(replyBuffer, length, &format));
    K5T_TRY(hardware->SendResetCommand());
    // Checked before anything is stored: after a short reply neither the container nor pointsDone
    // has moved, and another pass would measure the same levels again.
    if (SweepPointCount(length) < static_cast<int>(count))
        return FailReplyLength(length, static_cast<int>(replyBuffer.size()), __LINE__);

    const double at = conditions.use_fixed_frequency ? conditions.fixed_frequency : conditions.frequency;
    for (unsigned i = 0; i < count; ++i)
        container->add_element(dyn_meas_calib_data_cont::element(
            selected->CodeToPower(SweepCode(replyBuffer.data(), static_cast<int>(i), input - 1, format), at)));
    // The number of container elements and pointsDone advance together, which keeps element i at
    // the level min_power + i * power_step.
    pointsDone += count;
    if (const int failed = ReportExtInfo())
        return failed;

    if (pointsDone >= points) {
        // The final pass delivers no progress value, so its portion is released. The conditions go
        // in before the notification, so that a receiver finds the container complete.
        progress.FreePortion();
        container->set_conditions(conditions);
        Notify("dyn_meas_calib_finished");
        return FILTER_PASS_DONE;
    }
    // 50 of 200 points done reports 25 on the axis that ends at 100.
    progress.Portion()[0] = static_cast<double>(pointsDone) / points * ProgressScale;
    return 0;
}

// The temperatures and the RF button, for instruments that have them.
int dyn_meas_calib_filter::ReportExtInfo()
{
    sDeviceInfo info;
    hardware->GetInfo(info);
    if (info.temperature)
        K5T_TRY(hardware->ReadTemperature(&extInfo.temperature1, &extInfo.temperature2));
    if (info.rfButton) {
        bool on = false;
        K5T_TRY(hardware->ReadRfButton(&on));
        extInfo.rfButtonOn = on ? 1 : 0;
    }
    // The notification carries the address of a member, which stays valid after this call, and a
    // later reading overwrites it. Values that the instrument does not offer keep their initial 0.
    if (info.temperature || info.rfButton)
        Notify("UpdateExtInfo", &extInfo);
    return 0;
}

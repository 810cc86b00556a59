/*
 * Measures level against generator level on two channels and reads the sweep in portions.
 * ApplySettings settles the sweep, the calibration curves and the first portion; each GetData pass
 * then delivers one portion through ReadPortion and ConvertPortion. The instrument works one
 * portion ahead: nextPortion holds the limits of the run in progress, becomes currentPortion when
 * its reply is to be read, and is replaced just before the following run starts. The setUp flag
 * marks the first pass, which must start a run itself before there is a reply to read.
 */
#include "engine/dyn_meas_filter.h"

#include <cmath>
#include <stdexcept>

#include "engine/FilterData.h"
#include "engine/SweepPortions.h"
#include "link/DevCommand.h"
#include "link/MathHelpers.h"
#include "link/ResultCodes.h"

namespace {
constexpr double GeneratorLevel = -15.0; // dBm while the power sweep is programmed
constexpr const char* LevelCaption = "Мощность на выходе ИУ, дБм";
constexpr const char* LevelUnits = "дБм";

PowerSweep SweepOf(const dyn_meas_calib_conditions& calib)
{
    return {calib.min_power, calib.max_power, calib.power_step};
}
} // namespace

std::atomic<unsigned> dyn_meas_filter::syncWaitDots{0};

dyn_meas_filter::dyn_meas_filter(std::string name, K5THardWare* hardware, CalculateData* a,
                                 CalculateData* b, CalculateData* r)
    : InstrumentFilter(std::move(name), hardware,
                       {"PowerStep", "MaxPower", "MinPower", "Freq", "AverageValue",
                        "UseAdaptiveAverage", "LeftFrameAverageValue", "RightFrameAverageValue",
                        "RightInputChan", "LeftInputChan", "sync_in_state", "sync_in_inversion",
                        "sync_out_state", "sync_out_inversion", "sync_out_duration", "use_ramp_gen",
                        "use_ext_ref_gen", "UseFixedFrequency", "FixedFrequency", "use_left_clb",
                        "use_right_clb", "use_clb_approx", "sbtr_clb", "Mode"}),
      detectors_base(a, b, r),
      syncWait(syncWaitDots)
{
}

void dyn_meas_filter::SetCalib(Channel& channel, dyn_meas_calib_data_cont* calib)
{
    // The channel takes ownership. Resetting a smart pointer to the object it already holds would
    // delete that object, so the same pointer is left alone. A new calibration takes effect with
    // the next ApplySettings, which rebuilds the curve that the passes use.
    if (channel.calib.get() != calib)
        channel.calib.reset(calib);
}

// --- Set-up -------------------------------------------------------------------------------------

int dyn_meas_filter::ApplySettings(const ParamsList&)
{
    useFixedFrequency = BoolParam("UseFixedFrequency");
    fixedFrequency = DoubleParam("FixedFrequency");
    channels[0].input = static_cast<std::uint8_t>(IntParam("LeftInputChan"));
    channels[1].input = static_cast<std::uint8_t>(IntParam("RightInputChan"));
    int mode = IntParam("Mode");
    K5T_TRY(hardware->SetMode(&mode));

    double start = DoubleParam("Freq");
    double stop = start;
    int one = 1;
    K5T_TRY(hardware->SetFrequencySweep(&stop, &start, &one));
    frequency = start;
    SetParam("Freq", frequency);

    sweep = {DoubleParam("MinPower"), DoubleParam("MaxPower"), DoubleParam("PowerStep")};
    K5T_TRY(hardware->SetPowerSweep(&sweep.min, &sweep.max, &sweep.step));

    // A calibration counts as used only when it is both requested and present, so the code below
    // may dereference it wherever useCalib is set.
    channels[0].useCalib = BoolParam("use_left_clb") && channels[0].calib;
    channels[1].useCalib = BoolParam("use_right_clb") && channels[1].calib;
    approximate = BoolParam("use_clb_approx");
    subtract = BoolParam("sbtr_clb");
    if (channels[0].useCalib && channels[1].useCalib) {
        if (const int failed = check_swp_prms_hw_valid(*channels[1].calib->get_conditions()))
            return failed;
    }
    // With approximation the requested levels stay as they are and BuildCurve interpolates. The
    // fitting may change the sweep or switch both calibrations off, so it has to come before the
    // point count, the curves and the write-back of the parameters.
    if (!approximate)
        FitSweepToCalibs();
    points = sweep.step != 0.0
                 ? static_cast<unsigned>(std::max(std::trunc((sweep.max - sweep.min) / sweep.step + 1.5), 1.0))
                 : 1u;
    // Each curve gets one value per sweep point, so it depends on the final sweep and point count.
    for (Channel& channel : channels)
        if (channel.useCalib)
            BuildCurve(channel);
    // Writes back what is really in use: a flag turns false when its calibration is absent or when
    // the two share no grid.
    SetParam("use_left_clb", channels[0].useCalib);
    SetParam("use_right_clb", channels[1].useCalib);
    SetParam("MinPower", sweep.min);
    SetParam("MaxPower", sweep.max);
    SetParam("PowerStep", sweep.step);
    return ProgramAveragingAndSync();
}

// The right calibration's sweep must be one the instrument takes as it stands.
int dyn_meas_filter::check_swp_prms_hw_valid(const dyn_meas_calib_conditions& calib)
{
    PowerSweep accepted = SweepOf(calib);
    // This leaves the calibration's sweep programmed in the instrument. The measurement does not
    // rely on that setting, because the first pass programs its own portion before it starts a
    // run.
    K5T_TRY(hardware->SetPowerSweep(&accepted.min, &accepted.max, &accepted.step));
    // The comparison is exact on purpose of the check: even a slight adjustment of a limit or the
    // step by the call counts as a mismatch.
    if (accepted.min != calib.min_power || accepted.max != calib.max_power ||
        accepted.step != calib.power_step)
        throw std::runtime_error(
            "dyn_meas_filter::check_swp_prms_hw_valid. Критическая ошибка: калибровочные данные не валидны");
    return 0;
}

// Without approximation the sweep moves onto the levels the calibrations were measured at.
void dyn_meas_filter::FitSweepToCalibs()
{
    Channel& left = channels[0];
    Channel& right = channels[1];
    if (left.useCalib && right.useCalib) {
        const auto grid = CommonCalibGrid(SweepOf(*left.calib->get_conditions()),
                                          SweepOf(*right.calib->get_conditions()));
        if (!grid) {
            // Without a shared grid neither calibration is applied, and the sweep stays as
            // requested.
            left.useCalib = right.useCalib = false;
            return;
        }
        sweep = FitSweepToGrid(sweep, *grid);
    } else if (left.useCalib || right.useCalib) {
        const Channel& used = left.useCalib ? left : right;
        sweep = FitSweepToGrid(sweep, SweepOf(*used.calib->get_conditions()));
    }
}

// The calibration at every sweep level, linear between its own levels and its end values beyond.
void dyn_meas_filter::BuildCurve(Channel& channel) const
{
    const dyn_meas_calib_conditions& calib = *channel.calib->get_conditions();
    const auto& elements = channel.calib->elements();
    // Zeros keep the curve as long as the sweep even for a calibration without elements;
    // subtracting it then changes nothing.
    channel.curve.assign(points, 0.0);
    if (elements.empty())
        return;
    std::vector<double> levels(elements.size());
    for (std::size_t i = 0; i < levels.size(); ++i)
        levels[i] = calib.min_power + static_cast<double>(i) * calib.power_step;
    for (unsigned k = 0; k < points; ++k) {
        const double level = sweep.min + k * sweep.step;
        int lower = 0, upper = 0;
        find_nearest_val_indexes(levels, level, lower, upper, true);
        // Equal indexes mean that a single element supplies the value, and interpolating would
        // divide by a zero interval. Between elements at -20 and -18, a sweep level of -19 takes
        // the mean of the two.
        channel.curve[k] = lower == upper
                               ? elements[lower].value
                               : LinearInterpolation(levels[lower], elements[lower].value,
                                                     levels[upper], elements[upper].value, level);
    }
}

int dyn_meas_filter::ProgramAveragingAndSync()
{
    const bool adaptive = BoolParam("UseAdaptiveAverage");
    int exponent = IntParam("AverageValue");
    bool a = false, b = false, r = false;
    for (const Channel& channel : channels)
        EnableInputs(channel.input, a, b, r);
    // The flags are gathered over both channels first, so that one run serves both sides.
    K5T_TRY(hardware->SetAveragingAndInputs(&exponent, adaptive, a, b, r));
    SetParam("AverageValue", exponent);

    int outputMode = 1;
    double level = GeneratorLevel;
    K5T_TRY(hardware->SetOutputPower(&outputMode, &level));

    int inState = IntParam("sync_in_state");
    if (const int result = WriteSyncSettings(static_cast<int>(points), inState); result != 0)
        return result;
    syncInActive = inState != 0;
    syncWait.Reset();

    portionSize = PowerSweepPortionSize(points, exponent);
    SetPortion(0);
    // When one portion covers the whole sweep, the limits never change and ReadPortion need not
    // program them again between runs.
    portionMode = nextPortion.count < points;
    setUp = true;
    return 0;
}

void dyn_meas_filter::SetPortion(unsigned start)
{
    nextPortion.count = PortionPoints(points, start, portionSize);
    nextPortion.first = sweep.min + start * sweep.step;
    // The end lies one step past the last point used. From -20 in steps of 1, a portion of 5
    // points starting at point 10 runs from -10 to -5: six levels, of which the first five are
    // converted.
    nextPortion.last = nextPortion.first + nextPortion.count * sweep.step;
}

// --- Passes -------------------------------------------------------------------------------------

int dyn_meas_filter::GetData(FilterData& data)
{
    DataChannel& left = data.Channel(0);
    DataChannel& right = data.Channel(1);
    if (setUp) {
        left.SetStartIndex(0);
        right.SetStartIndex(0);
        runCounter = 0;
        portionStart = 0;
        previousCount = 0;
        left.SetXValuesWanted(true);
    }
    // The position moves only with a portion delivered: a pass that waits for the sync signal
    // or fails leaves it, so that the next pass reads the same portion.
    unsigned start = portionStart + previousCount;
    // With 300 points, a last portion of 100 at 200 brings the sum to 300, and the next sweep
    // begins at 0.
    if (start >= points)
        start = 0;
    // The whole-sweep arrays are replaced only when the number of points has changed. Both
    // channels are always sized together, so the right one stands for both.
    if (right.GetMSize() != static_cast<int>(points)) {
        for (DataChannel* channel : {&left, &right}) {
            channel->FreeWholeSweep();
            K5T_TRY(channel->AllocWholeSweep(static_cast<int>(points)));
        }
    }
    // The run to be read was started with these limits. ReadPortion moves nextPortion on only
    // after a successful read, so a pass that waits finds the same limits next time.
    currentPortion = nextPortion;
    // The X values accompany the portions of the first sweep. runCounter is 0 at its first portion
    // and 1 for the rest; the return to start 0 with runCounter at 1 is the second sweep, which
    // goes without them.
    const bool sendX = left.GetXValuesWanted() && !(runCounter == 1 && start == 0);
    for (DataChannel* channel : {&left, &right}) {
        K5T_TRY(channel->AllocPortion(static_cast<int>(currentPortion.count),
                                      static_cast<int>(PortionRoom(points, portionSize))));
        if (sendX)
            K5T_TRY(channel->AllocXValues());
        if (setUp) {
            channel->Caption.SetText(LevelCaption);
            channel->Note.SetText(LevelUnits);
        }
    }
    // A wait for the sync signal also ends here with a non-zero result, and the portions allocated
    // above hold no data yet, so they are given back.
    if (const int result = ReadPortion(start)) {
        data.FreeAllPortions();
        return result;
    }
    ConvertPortion(data, start, sendX);

    setUp = false;
    // Moves the position only now that the portion is converted; the next pass adds the two values
    // to find its start.
    portionStart = start;
    previousCount = currentPortion.count;
    if (runCounter == 2 || (runCounter == 1 && start == 0))
        left.SetXValuesWanted(false);
    if (start == 0 && runCounter < 2)
        ++runCounter;
    const bool complete = start + currentPortion.count >= points;
    for (DataChannel* channel : {&left, &right}) {
        channel->SetStartIndex(static_cast<int>(start));
        channel->SetSweepComplete(complete);
    }
    return 0;
}

// Reads the portion the instrument measured and starts the next one at once.
int dyn_meas_filter::ReadPortion(unsigned start)
{
    // Only the first pass finds no run in progress. Later ones read the run that the pass before
    // them started.
    if (setUp) {
        double first = currentPortion.first;
        double last = currentPortion.last;
        double step = sweep.step;
        K5T_TRY(hardware->SetPowerSweep(&first, &last, &step));
        K5T_TRY(hardware->StartRun(RUN_FORMAT_INTEGER));
    }
    // A portion of c points makes the instrument step through c + 1 levels.
    replyBuffer.assign((static_cast<std::size_t>(currentPortion.count) + 1) * SWEEP_POINT_SIZE +
                           SWEEP_STATUS_SIZE, 0);
    int length = 0;
    std::uint8_t format = 0;
    if (const int read = ReadStartedRun(replyBuffer, length, format, syncWait, syncInActive)) {
        // The run has already been started, so the next pass must go straight to reading. With the
        // flag still set it would program the portion and start the run a second time.
        setUp = false;
        return read;
    }
    K5T_TRY(hardware->SendResetCommand());
    if (portionMode) {
        // Replaces nextPortion only; the conversion of the reply just read still uses
        // currentPortion.
        SetPortion(::NextPortionStart(start, currentPortion.count, points));
        double first = nextPortion.first;
        double last = nextPortion.last;
        double step = sweep.step;
        K5T_TRY(hardware->SetPowerSweep(&first, &last, &step));
    }
    // Starting the next run before the conversion lets the instrument measure while this portion
    // is processed.
    K5T_TRY(hardware->StartRun(RUN_FORMAT_INTEGER));
    if (SweepPointCount(length) < static_cast<int>(currentPortion.count))
        return FailReplyLength(length, static_cast<int>(replyBuffer.size()), __LINE__);
    // Kept with the reply because PointLevel needs the format to extract the codes.
    replyFormat = format;
    return 0;
}

void dyn_meas_filter::ConvertPortion(FilterData& data, unsigned start, bool sendX)
{
    const double at = useFixedFrequency ? fixedFrequency : frequency;
    double level = currentPortion.first;
    for (unsigned i = 0; i < currentPortion.count; ++i) {
        for (int side = 0; side < 2; ++side) {
            const Channel& channel = channels[side];
            DataChannel& target = data.Channel(side);
            double value = PointLevel(channel.input, static_cast<int>(i), at);
            // A calibration is used in one of two ways. With subtraction, a measured -3 against a
            // calibrated -13 is delivered as 10 over the programmed level. Without it, the value
            // stays -3 and the calibrated -13 becomes its X value.
            if (channel.useCalib && subtract)
                value -= channel.curve.at(start + i);
            target.Portion()[i] = value;
            if (sendX)
                target.XValues()[i] =
                    channel.useCalib && !subtract ? channel.curve.at(start + i) : level;
        }
        // The programmed level advances once per point, after both channels have used it.
        level += sweep.step;
    }
}

// The level of one point on an input; a ratio input takes its input's level minus R's.
double dyn_meas_filter::PointLevel(std::uint8_t input, int point, double at) const
{
    // Each sweep point holds the codes of A, B and R at positions 0, 1 and 2. Input 4 is therefore
    // position 0 minus position 2, and input 5 is position 1 minus position 2; subtracting levels
    // in dB corresponds to dividing the powers. Other input numbers give a flat 0.
    const std::uint8_t* body = replyBuffer.data();
    switch (input) {
    case 1: case 2: case 3:
        return GetDetector(input)->CodeToPower(SweepCode(body, point, input - 1, replyFormat), at);
    case 4: case 5:
        return GetDetector(input)->CodeToPower(SweepCode(body, point, input - 4, replyFormat), at) -
               GetDetector(3)->CodeToPower(SweepCode(body, point, 2, replyFormat), at);
    default:
        return 0.0;
    }
}

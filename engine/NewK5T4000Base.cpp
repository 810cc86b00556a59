/*
 * Runs the continuous two-channel sweep: programs the instrument from the parameters, then
 * delivers one converted portion per GetData pass. ApplySettings settles the sweep, averaging,
 * level, calibrations and sync, and plans the first portion. GetData takes that plan as the
 * current one; ReadPortion fetches its reply, plans and starts the next portion, and has
 * ConvertPortion turn the codes into display values meanwhile. `restart` marks the first pass
 * after set-up, and `portionStart` with `pointsDone` holds the position. Calibration and averaging
 * values are indexed by sweep point, so each portion works on its own part of them.
 */
#include "engine/NewK5T4000Base.h"

#include <algorithm>
#include <cmath>

#include "engine/CalibDataManager.h"
#include "engine/FilterData.h"
#include "engine/LevelConversion.h"
#include "engine/MeasurementTexts.h"
#include "engine/K5T4000_power_calibration_filer.h"
#include "engine/SweepPortions.h"
#include "link/DevCommand.h"
#include "link/ResultCodes.h"
#include "platform/Exception.h"

namespace {

// The unit named in error reports.
constexpr const char* SourceUnit = "uK5TFilters";
// The output level while a power calibration's list sets the levels.
constexpr double NoOutputLevel = -127.0;
constexpr std::uint8_t UnitsLinear = 3;
constexpr std::uint8_t ModeVswr = 3;

bool IsReflection(int mode) { return mode == 2 || mode == 3; }

bool SameGrid(const CalibData& first, const CalibData& second)
{
    // The frequencies are compared exactly, so grids that differ by a rounding error count as
    // different.
    return first.start == second.start && first.stop == second.stop && first.points == second.points;
}

// Subtracts values from the levels, value `start` from the first: a calibration's values from
// the levels of the points from sweep index `start` on. Points beyond the values keep their
// levels (they subtract 0).
void Subtract(std::span<double> levels, std::span<const double> values, std::size_t start)
{
    // The comparison comes before the subtraction, which is unsigned and would wrap round. With
    // 120 values, 50 levels and start 100, 20 levels are corrected; an empty span corrects none.
    const std::size_t covered = values.size() > start ? std::min(levels.size(), values.size() - start) : 0;
    for (std::size_t i = 0; i < covered; ++i)
        levels[i] -= values[start + i];
}

// The frame average of one code: ((n - 1) * memory + code) / n, kept in the memory; the
// average of one frame is its code, without the division.
double Average(double& memory, double code, double frames)
{
    // With n = 4, a memory of 100 and a code of 120 the result is (300 + 120) / 4 = 105. One frame
    // overwrites the memory, so whatever an earlier measurement left there has no effect.
    memory = frames == 1.0 ? code : ((frames - 1.0) * memory + code) / frames;
    return memory;
}

} // namespace

// One counter for all filters of this class; each passes it to its own sync wait.
std::atomic<unsigned> NewK5T4000Base::syncWaitDots{0};

NewK5T4000Base::NewK5T4000Base(std::string name, K5THardWare* hardware, CalculateData* a,
                               CalculateData* b, CalculateData* r, CalibDataManager* frequencyCalibs,
                               CalibDataManager* attenuatorCalibs)
    : InstrumentFilter(std::move(name), hardware,
                       {"PointsNumber",          "MaxFreq",
                        "MinFreq",               "AverageValue",
                        "UseAdaptiveAverage",    "LeftFrameAverageValue",
                        "RightFrameAverageValue", "PowerLevel",
                        "ReferenceLevelL",       "ReferenceLevelR",
                        "Mode",                  "Delay",
                        "Filter",                "RightInputChan",
                        "LeftInputChan",         "RightChanMeasMode",
                        "LeftChanMeasMode",      "AccountRightChanCalib",
                        "AccountLeftChanCalib",  "UseCalibInterpolation",
                        "sync_in_state",         "sync_in_inversion",
                        "sync_out_state",        "sync_out_inversion",
                        "sync_out_duration",     "use_ramp_gen",
                        "use_ext_ref_gen",       "use_power_calib",
                        "use_right_channel",     "use_left_channel",
                        "UseFixedFrequency",     "FixedFrequency",
                        "LeftUnits",             "RightUnits",
                        "acc_lft_att_clb",       "acc_rht_att_clb"}),
      detectors_base(a, b, r),
      frequencyCalibs(frequencyCalibs),
      attenuatorCalibs(attenuatorCalibs),
      syncWait(syncWaitDots)
{
}

int NewK5T4000Base::Fail(int code, int line)
{
    return Report(code, line, CodeText(code));
}

int NewK5T4000Base::Report(int code, int line, const std::string& message)
{
    // Keeps the code, raises the message and hands the code back, so that a caller can report and
    // return in one statement.
    errorCode = code;
    Raise(NewMessageEvent(this, DeviceErrorText(message, code, SourceUnit, line), true, nullptr));
    return code;
}

// --- Set-up -------------------------------------------------------------------------------------

int NewK5T4000Base::ApplySettings(const ParamsList&)
{
    // The order matters. The sweep fixes the range and points from which the level list is made;
    // the averaging and output level have to be known before the calibrations are compared with
    // them; and fitting to a calibration may still change the range, so the sync settings, portion
    // size and frequency step come last.
    ReadChannelSettings();
    instrumentMode = IntParam("Mode");
    K5T_TRY(hardware->SetMode(&instrumentMode));
    if (const int result = ProgramSweep())
        return result;
    if (const int result = ProgramAveraging())
        return result;
    if (const int result = ProgramOutputLevel())
        return result;
    ApplyCalibrations();
    ApplyAttenuatorCalib();
    if (const int result = ProgramSync())
        return result;

    restart = true;
    portionSize = FrequencyPortionSize(points, averaging);
    // A single point has no gap to divide by, so its step is 0.
    frequencyStep = points > 1 ? (maxFreq - minFreq) / (points - 1) : 0.0;
    // Needs the portion size and frequency step set just above.
    SetPortion(0);
    return 0;
}

void NewK5T4000Base::ReadChannelSettings()
{
    Channel& left = channels[0];
    Channel& right = channels[1];
    left.frameLimit = CountParam("LeftFrameAverageValue");
    right.frameLimit = CountParam("RightFrameAverageValue");
    left.input = static_cast<std::uint8_t>(IntParam("LeftInputChan"));
    right.input = static_cast<std::uint8_t>(IntParam("RightInputChan"));
    left.mode = static_cast<std::uint8_t>(IntParam("LeftChanMeasMode"));
    right.mode = static_cast<std::uint8_t>(IntParam("RightChanMeasMode"));
    left.accountCalib = BoolParam("AccountLeftChanCalib");
    right.accountCalib = BoolParam("AccountRightChanCalib");
    useInterpolation = BoolParam("UseCalibInterpolation");
    useFixedFrequency = BoolParam("UseFixedFrequency");
    fixedFrequency = DoubleParam("FixedFrequency");
    left.units = static_cast<std::uint8_t>(IntParam("LeftUnits"));
    right.units = static_cast<std::uint8_t>(IntParam("RightUnits"));
}

int NewK5T4000Base::ProgramSweep()
{
    double min = DoubleParam("MinFreq");
    double max = DoubleParam("MaxFreq");
    int count = static_cast<int>(CountParam("PointsNumber"));
    K5T_TRY(hardware->SetFrequencySweep(&max, &min, &count));
    // Runs after the first programming, because it compares the ends as the instrument adjusted
    // them with those of the power calibration.
    if (BoolParam("use_power_calib")) {
        if (const int result = ProgramPowerCalibSweep(min, max, count))
            return result;
    }
    // The parameters take the adjusted values, since the calibration targets are later prepared
    // from them.
    SetParam("MinFreq", min);
    SetParam("MaxFreq", max);
    SetParam("PointsNumber", count);
    minFreq = min;
    maxFreq = max;
    points = static_cast<unsigned>(std::max(count, 1));
    return 0;
}

// Keeps the sweep inside the power calibration: an end outside it moves one sweep step inwards
// from the requested value.
int NewK5T4000Base::ProgramPowerCalibSweep(double& min, double& max, int& count)
{
    const power_calibration_conditions& calib = *PowerCalib().get_conditions();
    // Two points or more are needed for a step; with one point it is 0, the ends stay at the
    // requested values and the count is kept.
    const double step = count > 1 ? (max - min) / (count - 1) : 0.0;
    if (calib.start > min)
        min = DoubleParam("MinFreq") + step;
    if (max > calib.stop)
        max = DoubleParam("MaxFreq") - step;
    // Rounds the number of gaps and adds the closing point: 10 to 110 in steps of 1, with the
    // upper end moved to 109, gives 99 + 1.5 and so 100 points.
    if (step > 0.0)
        count = std::max(static_cast<int>(std::trunc((max - min) / step + 1.5)), 1);
    K5T_TRY(hardware->SetFrequencySweep(&max, &min, &count));
    int mode = outputMode;
    double level = NoOutputLevel;
    K5T_TRY(hardware->SetOutputPower(&mode, &level));
    return 0;
}

int NewK5T4000Base::ProgramAveraging()
{
    const bool adaptive = BoolParam("UseAdaptiveAverage");
    int exponent = IntParam("AverageValue");
    // Both channels add to the same three flags, so an input is switched on if either channel in
    // use needs it; a channel not in use asks for nothing.
    bool a = false, b = false, r = false;
    if (BoolParam("use_left_channel"))
        EnableInputs(channels[0].input, a, b, r);
    if (BoolParam("use_right_channel"))
        EnableInputs(channels[1].input, a, b, r);
    K5T_TRY(hardware->SetAveragingAndInputs(&exponent, adaptive, a, b, r));
    SetParam("AverageValue", exponent);
    averaging = exponent;
    return 0;
}

int NewK5T4000Base::ProgramOutputLevel()
{
    outputMode = 1;
    int mode = outputMode;
    if (BoolParam("use_power_calib")) {
        const calib_data_container& calib = PowerCalib();
        // The fixed level goes to its lowest setting before the list, which holds one level per
        // sweep point, takes over.
        double level = NoOutputLevel;
        K5T_TRY(hardware->SetOutputPower(&mode, &level));
        const std::vector<double> levels = InterpolatePowerCalib(calib, minFreq, maxFreq, points);
        K5T_TRY(hardware->SetOutputPowerList(levels));
        return 0;
    }
    double level = DoubleParam("PowerLevel");
    K5T_TRY(hardware->SetOutputPower(&mode, &level));
    SetParam("PowerLevel", level);
    outputLevel = level;
    return 0;
}

const calib_data_container& NewK5T4000Base::PowerCalib() const
{
    // Once this has passed, callers may dereference the conditions without a check of their own.
    // The slot is looked up anew at each call, so a replaced container is picked up.
    if (!powerCalibSlot || !*powerCalibSlot || !(*powerCalibSlot)->get_conditions())
        throw platform::Exception("bad power_calib data");
    return **powerCalibSlot;
}

void NewK5T4000Base::ApplyCalibrations()
{
    Channel& left = channels[0];
    Channel& right = channels[1];
    // A side whose calibration is not accounted for is neither prepared nor filled. Otherwise the
    // target first gets the current range, and the manager then fills it.
    left.calibFilled = left.accountCalib &&
                       frequencyCalibs->ApplyLeftCalib(*CheckLeftCalibRange(), useInterpolation);
    right.calibFilled = right.accountCalib &&
                        frequencyCalibs->ApplyRightCalib(*CheckRightCalibRange(), useInterpolation);
    // Without interpolation the sweep has to lie on the calibration's own grid, and one sweep
    // cannot follow two grids. The left calibration wins, and the right one is dropped with a
    // message.
    if (!useInterpolation && left.accountCalib && right.accountCalib &&
        !SameGrid(left.calib, right.calib)) {
        Raise(NewGraphEvent(this, graph_event::TypeInformation, graph_event::KindNotification,
                            IncompatibleCalibrationsMessage(), nullptr));
        right.accountCalib = false;
    }
    if (!useInterpolation) {
        // One fit serves both sides, because at this point two accounted calibrations have the
        // same grid.
        if (left.accountCalib)
            FitSweepToCalib(left.calib);
        else if (right.accountCalib)
            FitSweepToCalib(right.calib);
    }
    for (int side = 0; side < 2; ++side) {
        Channel& channel = channels[side];
        // Worked out after the fit and after the right side may have been dropped; it steers the
        // caption, not the subtraction.
        if (channel.accountCalib)
            channel.calibMatches = channel.calibFilled && CalibMatchesSettings(channel.calib, side);
    }
}

void NewK5T4000Base::ApplyAttenuatorCalib()
{
    const char* keys[2] = {"acc_lft_att_clb", "acc_rht_att_clb"};
    for (int side = 0; side < 2; ++side) {
        Channel& channel = channels[side];
        channel.accountAttenuator = BoolParam(keys[side]);
        if (!channel.accountAttenuator)
            continue;
        // Prepared after the frequency calibrations, so the target takes the range and points that
        // a fit may have changed.
        CalibData* target = PrepareTarget(channel.attenuator, channel);
        if (attenuatorCalibs) {
            // Interpolation is always on here, whatever UseCalibInterpolation says, so the sweep
            // need not be fitted to the attenuator's grid.
            if (side == 0)
                attenuatorCalibs->ApplyLeftCalib(*target, true);
            else
                attenuatorCalibs->ApplyRightCalib(*target, true);
        }
    }
}

int NewK5T4000Base::ProgramSync()
{
    int inState = IntParam("sync_in_state");
    syncWait.Reset();
    // The wait form is hidden only when sync input goes from on to off; the old state is therefore
    // tested before it is replaced below.
    if (syncInActive && inState == 0)
        Raise(NewGraphEvent(this, graph_event::TypeControl, graph_event::KindHideSyncWait, "",
                            nullptr));
    syncInActive = inState != 0;
    return WriteSyncSettings(static_cast<int>(points), inState);
}

bool NewK5T4000Base::FitSweepToCalib(const CalibData& target)
{
    bool changed = false;
    // The target started out with these same parameters, so a difference means that filling it
    // changed its range. Nothing is written when they agree.
    if (target.start != DoubleParam("MinFreq")) {
        SetParam("MinFreq", target.start);
        changed = true;
    }
    if (target.stop != DoubleParam("MaxFreq")) {
        SetParam("MaxFreq", target.stop);
        changed = true;
    }
    if (target.points != CountParam("PointsNumber")) {
        SetParam("PointsNumber", static_cast<int>(target.points));
        changed = true;
    }
    // Read back from the parameters whether or not they changed, so the members and the parameters
    // cannot drift apart.
    minFreq = DoubleParam("MinFreq");
    maxFreq = DoubleParam("MaxFreq");
    points = CountParam("PointsNumber");
    return changed;
}

bool NewK5T4000Base::CalibMatchesSettings(const CalibData& target, int channel) const
{
    const int mode = channels[channel].mode;
    // A reflection calibration serves VSWR and the other way round, as both come from the same
    // measured levels; other modes have to be equal. Power and averaging are compared exactly.
    const bool modeMatches =
        IsReflection(target.mode) ? IsReflection(mode) : (target.mode == mode && target.mode >= 0);
    return modeMatches && static_cast<double>(target.power) == outputLevel &&
           static_cast<long long>(target.averaging) == averaging;
}

CalibData* NewK5T4000Base::PrepareTarget(CalibData& target, const Channel& channel)
{
    const unsigned count = CountParam("PointsNumber");
    // The old values go before new ones are made for the current number of points. The target
    // stays with its channel; the returned pointer only lends it.
    target.ReleaseValues();
    target.Create(count);
    target.start = DoubleParam("MinFreq");
    target.stop = DoubleParam("MaxFreq");
    target.points = count;
    target.input = static_cast<std::int8_t>(channel.input);
    target.mode = static_cast<std::int8_t>(channel.mode);
    return &target;
}

CalibData* NewK5T4000Base::CheckLeftCalibRange() { return PrepareTarget(channels[0].calib, channels[0]); }
CalibData* NewK5T4000Base::CheckRightCalibRange() { return PrepareTarget(channels[1].calib, channels[1]); }

void NewK5T4000Base::UseLeftCalib(bool use) { UseCalib(0, use); }
void NewK5T4000Base::UseRightCalib(bool use) { UseCalib(1, use); }

void NewK5T4000Base::UseCalib(int side, bool use)
{
    Channel& channel = channels[side];
    if (use)
        channel.calibMatches = channel.calibFilled && CalibMatchesSettings(channel.calib, side);
    // This can switch the calibration off but not on: a side that is not accounted for stays so
    // until the settings are read again.
    if (channel.accountCalib)
        channel.accountCalib = use;
}

// --- Portions -----------------------------------------------------------------------------------

void NewK5T4000Base::SetPortion(unsigned start)
{
    nextPlan.points = PortionPoints(points, start, portionSize);
    // A portion as long as the sweep needs no new frequencies for the next run, and ReadPortion
    // then takes the shorter command.
    nextPlan.portioned = nextPlan.points != points;
    nextPlan.step = frequencyStep;
    nextPlan.start = minFreq + start * frequencyStep;
    // With a minimum of 10 and a step of 2, 300 points from index 300 run from 610 to 610 + 299 *
    // 2 = 1208.
    nextPlan.stop = nextPlan.start + (static_cast<double>(nextPlan.points) - 1.0) * frequencyStep;
}

unsigned NewK5T4000Base::NextPortionStart(unsigned start, unsigned count) const
{
    // The leading colons pick the free function; without them the method would call itself.
    return ::NextPortionStart(start, count, points);
}

// --- Reading and conversion ---------------------------------------------------------------------

int NewK5T4000Base::GetData(FilterData& data)
{
    DataChannel& left = data.Channel(0);
    DataChannel& right = data.Channel(1);
    if (restart) {
        data.ResetAllChannels();
        sweepsBegun = 0;
        pointsDone = 0;
        portionStart = 0;
    }
    // The position moves only with a portion delivered: a pass that waits for the sync signal
    // or fails leaves it, so that the next pass reads the same portion.
    unsigned start = portionStart + pointsDone;
    if (start >= points)
        start = 0;
    // Averaging begins anew with the first sweep after set-up, where a count of 1 makes Average
    // overwrite its memory.
    if (restart && start == 0)
        channels[0].frameCount = channels[1].frameCount = 1.0;
    // The loop sizes the right channel last, so its size stands for both.
    if (right.GetMSize() != static_cast<int>(points)) {
        for (DataChannel* channel : {&left, &right}) {
            channel->FreeWholeSweep();
            K5T_TRY(channel->AllocWholeSweep(static_cast<int>(points)));
        }
    }
    // The plan being read was made by the previous pass or by set-up. The copy lets ReadPortion
    // plan ahead while this portion is still being converted.
    currentPlan = nextPlan;
    // Frequencies go out during the first sweep. Its first portion sees sweepsBegun 0 and its
    // later ones 1 with a start above 0; the second sweep opens with 1 and start 0, which sends
    // none and below withdraws the request.
    const bool sendX = left.GetXValuesWanted() && (sweepsBegun != 1 || start != 0);
    for (DataChannel* channel : {&left, &right}) {
        K5T_TRY(channel->AllocPortion(static_cast<int>(currentPlan.points),
                                      static_cast<int>(PortionRoom(points, portionSize))));
        if (sendX)
            K5T_TRY(channel->AllocXValues());
    }
    // Has to come before the reading, because the conversion looks at the units text set here.
    if (restart) {
        SetChannelTexts(left, channels[0]);
        SetChannelTexts(right, channels[1]);
    }
    // On failure the portions are given back, so no half-filled one goes down the chain, and the
    // position below is not moved.
    if (const int result = ReadPortion(data, start, sendX)) {
        data.FreeAllPortions();
        return result;
    }

    const bool complete = start + currentPlan.points >= points;
    for (int side = 0; side < 2; ++side) {
        data.Channel(side).SetSweepComplete(complete);
        Channel& channel = channels[side];
        // The count rises once per complete sweep, so all portions of a sweep use the same weight.
        // With a limit of 4 the sweeps use 1, 2, 3, 4, 4 and so on; a limit of 0 or 1 means no
        // averaging.
        if (complete && channel.frameCount < channel.frameLimit)
            channel.frameCount += 1.0;
    }
    restart = false;
    portionStart = start;
    pointsDone = currentPlan.points;
    if (sweepsBegun == 2 || (sweepsBegun == 1 && start == 0))
        left.SetXValuesWanted(false);
    if (start == 0 && sweepsBegun < 2)
        ++sweepsBegun;
    left.SetStartIndex(static_cast<int>(start));
    right.SetStartIndex(static_cast<int>(start));
    return 0;
}

// Reads the portion the instrument measured and starts the next one at once, so that the
// instrument measures while this one is converted and passed on down the chain: the answer to
// the start is read with the next portion. The reset, the next portion's plan and its start go
// out together, and the portion is converted while their replies are on their way: the
// instrument goes on to the run without waiting for this thread to take the replies, and the
// thread finds them in when it has converted instead of sleeping until they come (a busy machine
// may wake it late). The first pass after set-up programs and starts its portion first.
int NewK5T4000Base::ReadPortion(FilterData& data, unsigned start, bool sendX)
{
    if (restart) {
        // Copies, because the call may write back adjusted values, while the conversion goes on
        // using the plan's own.
        double stop = currentPlan.stop;
        double first = currentPlan.start;
        int count = static_cast<int>(currentPlan.points);
        K5T_TRY(hardware->SetFrequencySweep(&stop, &first, &count));
        K5T_TRY(hardware->StartRun(RUN_FORMAT_FRACTIONAL));
    }
    // Sized for the whole sweep, which is enough for any portion; `length` tells how much of it
    // the reply filled.
    replyBuffer.resize(static_cast<std::size_t>(points) * SWEEP_POINT_SIZE + SWEEP_STATUS_SIZE);
    int length = 0;
    if (const int read = ReadStartedRun(replyBuffer, length, replyFormat, syncWait, syncInActive)) {
        // The run has been programmed and started by now, so the next pass must only read it. With
        // `restart` still set it would start a second one.
        restart = false;
        return read;
    }
    const int expected = static_cast<int>(currentPlan.points) * SWEEP_POINT_SIZE + SWEEP_STATUS_SIZE;
    // One reference, so that the call held for the exchange needs no memory of its own.
    const auto convertPortion = [&] {
        // A reply of the wrong length is not decoded, but the next run is still started; the error
        // is reported after the exchange.
        if (length == expected)
            ConvertPortion(data, currentPlan, replyBuffer, replyFormat, start, sendX);
    };
    const auto convert = [&convertPortion] { convertPortion(); };
    if (currentPlan.portioned) {
        // Changes nextPlan only; the conversion running during the exchange reads currentPlan.
        SetPortion(NextPortionStart(start, currentPlan.points));
        double stop = nextPlan.stop;
        double first = nextPlan.start;
        int count = static_cast<int>(nextPlan.points);
        K5T_TRY(hardware->ResetSetFrequencySweepAndSendRun(&stop, &first, &count, replyFormat, convert));
    } else {
        K5T_TRY(hardware->ResetAndSendRun(replyFormat, convert));
    }
    if (length != expected)
        return FailReplyLength(length, expected, __LINE__);
    return 0;
}

void NewK5T4000Base::ConvertPortion(FilterData& data, const PortionPlan& plan,
                                    std::span<const std::uint8_t> reply, std::uint8_t format,
                                    unsigned start, bool sendX)
{
    DataChannel* targets[2] = {&data.Channel(0), &data.Channel(1)};
    const std::size_t sweepSize = static_cast<std::size_t>(targets[0]->GetMSize());
    const ChannelPass passes[2] = {PreparePass(0), PreparePass(1)};
    // The smallest of all the buffers involved, so neither the reply, the portions nor the
    // whole-sweep memory is overrun. A start beyond the sweep gives 0 instead of an unsigned wrap.
    const std::size_t count = std::min({static_cast<std::size_t>(plan.points),
                                        reply.size() / SWEEP_POINT_SIZE, targets[0]->Portion().size(),
                                        targets[1]->Portion().size(),
                                        sweepSize > start ? sweepSize - start : std::size_t{0}});
    // The points' frequencies, stepped as the instrument steps them; the detectors read a fixed
    // frequency instead when one is set.
    scratch.frequencies.resize(count);
    double frequency = plan.start;
    for (double& f : scratch.frequencies) {
        f = frequency;
        frequency += plan.step;
    }
    if (useFixedFrequency)
        scratch.fixedFrequencies.assign(count, fixedFrequency);
    // Affects the detector conversion alone; the x values below still carry the sweep's real
    // frequencies.
    const std::span<const double> at = useFixedFrequency ? scratch.fixedFrequencies : scratch.frequencies;
    for (int side = 0; side < 2; ++side) {
        ConvertSide(passes[side], *targets[side], reply.first(count * SWEEP_POINT_SIZE), format, start, at);
        if (sendX)
            std::copy(scratch.frequencies.begin(), scratch.frequencies.end(), targets[side]->XValues().begin());
    }
}

// One channel's points, step by step over the whole portion: the frame averages of the codes,
// the detectors' levels at the frequencies `at`, then the calibrations and the units.
void NewK5T4000Base::ConvertSide(const ChannelPass& pass, DataChannel& target,
                                 std::span<const std::uint8_t> reply, std::uint8_t format, unsigned start,
                                 std::span<const double> at)
{
    const std::size_t count = at.size();
    const std::span<double> levels = target.Portion().first(count);
    if (pass.main) {
        // The averages of the raw codes are written into the portion, which the next call converts
        // to levels in place.
        AverageCodes(target.AveragingMemory1(), reply, pass.code, format, start, pass.frames, levels);
        pass.main->CodesToPowers(levels, at, levels);
    } else {
        std::fill(levels.begin(), levels.end(), 0.0); // an input without conversion reads as 0 dB
    }
    if (pass.reference) {
        scratch.referenceLevels.resize(count);
        // The reference detector's codes, index 2 in each point, have their own averaging memory,
        // so the two averages do not mix. The ratio is then a difference in dB.
        AverageCodes(target.AveragingMemory2(), reply, 2, format, start, pass.frames, scratch.referenceLevels);
        pass.reference->CodesToPowers(scratch.referenceLevels, at, scratch.referenceLevels);
        Subtract(levels, scratch.referenceLevels, 0);
    }
    // `start` shifts into the calibration, which covers the whole sweep, while the levels begin at
    // the portion. A pass without calibration has an empty span and is left alone.
    Subtract(levels, pass.calib, start);
    Subtract(levels, pass.attenuator, start);
    // Nothing more to subtract or convert leaves the levels as they are (x - 0 is x).
    if (!pass.vswr && !pass.linear && pass.referenceLevel == 0.0 && !std::signbit(pass.referenceLevel))
        return;
    for (double& level : levels) {
        // The reference level comes off before the linear conversion, so it is a shift in dB: -26
        // with a reference of -20 gives -6 dB, a ratio of about 0.5.
        const double value = (pass.vswr ? DbToVswr(level) : level) - pass.referenceLevel;
        level = pass.linear ? DbToLinear(value) : value;
    }
}

// The frame averages of one detector's codes in the reply into `codes`, kept in the sweep's
// memory from index `start` on.
void NewK5T4000Base::AverageCodes(std::span<double> memory, std::span<const std::uint8_t> reply, int detector,
                                  std::uint8_t format, unsigned start, double frames, std::span<double> codes)
{
    // `codes` and the reply count from the portion's start, the memory from the sweep's. The
    // caller has to keep start + codes.size() within the memory, as ConvertPortion does with its
    // count.
    for (std::size_t i = 0; i < codes.size(); ++i)
        codes[i] = Average(memory[start + i], SweepCode(reply.data(), static_cast<int>(i), detector, format), frames);
}

NewK5T4000Base::ChannelPass NewK5T4000Base::PreparePass(int side)
{
    Channel& channel = channels[side];
    ChannelPass pass;
    // Any other input leaves both detectors unset, and ConvertSide fills the channel with 0.
    if (channel.input >= 1 && channel.input <= 5) {
        pass.main = GetDetector(channel.input);
        // Gives the place of the code within a point: inputs 1 to 3 use 0 to 2, while the ratio
        // inputs 4 and 5 use 0 and 1, with the reference read apart.
        pass.code = channel.input == 4 ? 0 : channel.input == 5 ? 1 : channel.input - 1;
        if (channel.input >= 4)
            pass.reference = GetDetector(3);
    }
    if (channel.accountCalib)
        pass.calib = channel.calib.Values();
    if (channel.accountAttenuator)
        pass.attenuator = channel.attenuator.Values();
    pass.frames = std::max(std::trunc(channel.frameCount), 1.0);
    pass.vswr = channel.mode == ModeVswr;
    // Relies on the text stored by SetChannelTexts. Power is excluded by its mode, and VSWR by its
    // empty units.
    pass.linear = channel.mode != 0 && channel.unitsText == LinearUnitsText;
    // Looked up for each portion, so a changed reference level takes effect without a new set-up.
    pass.referenceLevel = DoubleParam(side == 0 ? "ReferenceLevelL" : "ReferenceLevelR");
    return pass;
}

void NewK5T4000Base::SetChannelTexts(DataChannel& target, Channel& channel)
{
    // Starts from the present caption because ChannelCaption leaves it as it is for a mode it does
    // not know.
    std::string caption = target.Caption.GetText();
    std::string units = channel.units == UnitsLinear ? LinearUnitsText : DbUnitsText;
    ChannelCaption(channel.mode, channel.accountCalib, channel.calibMatches, caption, units);
    target.Caption.SetText(caption);
    target.Note.SetText(units);
    // Kept because PreparePass decides on the linear conversion by this text, not by the units
    // parameter.
    channel.unitsText = units;
}

// Conversion of one 5001-point sweep reply (codes to calibrated dB, two ratio channels, frame
// averaging on) by the measurement device filter, against a plain loop doing the same
// arithmetic with the same detector characteristic. Counter "ratio": filter time / plain loop
// time (aim: within 1.5).
#include <benchmark/benchmark.h>

#include <array>
#include <cstring>
#include <filesystem>
#include <fstream>
#include <vector>

#include "engine/CalibDataManager.h"
#include "engine/FilterData.h"
#include "engine/NewK5T4000Base.h"
#include "link/CommandExchanger.h"
#include "link/EthernetInterface.h"
#include "bench/Seconds.h"
#include "bench/SilentManager.h"
#include "tests/chain/RecordingInstrument.h"

namespace {

constexpr unsigned Points = 5001;
constexpr double MinFreq = 10.0;
constexpr double MaxFreq = 4010.0;
constexpr int FrameLimit = 4;

// Writes a line of four frequencies, then 321 rows with levels rising by 0.375 from -70 to 50. The
// columns differ by fixed offsets (the first row is -70, -70.5, -71, -72), so the result depends
// on frequency as well as code. The stream closes on return, before the caller can open the file.
std::filesystem::path WriteDetector()
{
    const auto path = std::filesystem::temp_directory_path() / "k5t_bench_conversion_detector.txt";
    std::ofstream out(path);
    out << "10 2000 4000 20000\n";
    for (int row = 0; row <= 320; ++row) {
        const double level = -70.0 + 0.375 * row;
        out << level << ' ' << level - 0.5 << ' ' << level - 1.0 << ' ' << level - 2.0 << '\n';
    }
    return path;
}

// Codes A, B and R of point i, varying over the sweep.
std::array<double, 3> Codes(int, int i)
{
    // The different periods keep the three codes from repeating together within the sweep. Point
    // 1000, for example, has 1003, 3009 and 19983.
    return {1000.0 + i % 997, 3000.0 + i % 991, 20000.0 - i % 983};
}

// Both sides take their corrections from here, 0 to 0.099 in a pattern of 100 points, so they
// subtract the same values.
double CalibValue(unsigned i) { return 0.001 * static_cast<double>(i % 100); }

// Start, stop and point count equal those of the sweep, so the calibration points coincide with
// the measured ones. The callers pass the same input and mode numbers that the settings below give
// the channels.
CalibData Calibration(int input, int mode)
{
    CalibData calib;
    calib.Create(Points);
    for (unsigned i = 0; i < Points; ++i)
        calib.Values()[i] = CalibValue(i);
    calib.start = MinFreq;
    calib.stop = MaxFreq;
    calib.points = Points;
    calib.averaging = 1;
    calib.input = static_cast<std::int8_t>(input);
    calib.mode = static_cast<std::int8_t>(mode);
    return calib;
}

// Copying the bytes avoids reading an integer through a pointer that may be unaligned for it.
std::int32_t ReadCode(const std::uint8_t* p)
{
    std::uint32_t v = 0;
    std::memcpy(&v, p, 4);
    return static_cast<std::int32_t>(v); // the benchmark runs on little-endian hosts
}

void FilterConversionAgainstPlainLoop(benchmark::State& state)
{
    // The hardware is given a pointer to the exchanger, and the filter pointers to the hardware,
    // detector and calibrations. Locals are destroyed in reverse order, so this order of
    // declaration lets the users go before what they point to.
    RecordingInstrument instrument;
    instrument.SetCodes(Codes);
    CommandExchanger exchanger(std::make_unique<EthernetInterface>("127.0.0.1", instrument.Port()));
    K5THardWare hardware(&exchanger);
    CalculateData detector(WriteDetector());
    CalibDataManager calibs, attenuators;
    CalibData left = Calibration(4, 1), right = Calibration(5, 2);
    calibs.SetLeftCalib(left);
    calibs.SetRightCalib(right);
    NewK5T4000Base filter("K5TDeviceFilter", &hardware, &detector, &detector, &detector, &calibs,
                          &attenuators);
    SilentManager manager;
    filter.SetManager(&manager);
    filter.AttachHardware();
    const ParamsList params = filter.GetParams();
    for (auto [name, value] : std::vector<std::pair<const char*, platform::Variant>>{
             {"PointsNumber", static_cast<int>(Points)}, {"MinFreq", MinFreq}, {"MaxFreq", MaxFreq},
             {"AverageValue", 1}, {"PowerLevel", 0.0}, {"LeftInputChan", 4}, {"LeftChanMeasMode", 1},
             {"RightInputChan", 5}, {"RightChanMeasMode", 2}, {"LeftUnits", 2}, {"RightUnits", 2},
             {"use_left_channel", true}, {"use_right_channel", true},
             {"LeftFrameAverageValue", FrameLimit}, {"RightFrameAverageValue", FrameLimit},
             {"AccountLeftChanCalib", true}, {"AccountRightChanCalib", true},
             {"UseCalibInterpolation", true}})
        SetParamByName(params, name, value);
    if (filter.ApplySettings(params) != 0) {
        state.SkipWithError("set-up failed");
        return;
    }
    // whole sweeps until the frame averaging runs at its limit
    FilterData data;
    // A pass may bring just a part of a sweep, so the count rises by one only on a pass that
    // completes it; passes go on until four sweeps are whole.
    for (int sweeps = 0; sweeps < FrameLimit;) {
        data.FreeAllPortions();
        if (filter.GetData(data) != 0) {
            state.SkipWithError("a pass failed");
            return;
        }
        sweeps += data.Channel(0).IsSweepComplete();
    }
    // The timed loop calls ConvertPortion directly, without GetData, so each channel gets room for
    // a whole sweep here, once and outside the timing.
    data.FreeAllPortions();
    for (int side = 0; side < 2; ++side)
        data.Channel(side).AllocPortion(static_cast<int>(Points));

    // One reply body, built before the loop, feeds both sides in every iteration.
    const InstrumentReply run = instrument.SweepReply(static_cast<int>(Points), RUN_FORMAT_FRACTIONAL);
    const std::vector<std::uint8_t>& reply = run.body;
    const double step = (MaxFreq - MinFreq) / (Points - 1);
    // The plan takes the whole sweep as a single portion, with a step of 4000 / 5000 = 0.8.
    const NewK5T4000Base::PortionPlan plan{MinFreq, MaxFreq, Points, false, step};

    // the plain loop: the same averaging, detector look-ups and calibration per point
    std::vector<double> memories[4], calib[2], out[2];
    for (auto& m : memories)
        m.assign(Points, 1000.0);
    for (int side = 0; side < 2; ++side) {
        for (unsigned i = 0; i < Points; ++i)
            calib[side].push_back(CalibValue(i));
        out[side].resize(Points);
    }
    const double frames = FrameLimit;
    // Moves the memory a quarter of the way to the new code and keeps it for the next iteration:
    // 1000 with a code of 2000 becomes (3 * 1000 + 2000) / 4 = 1250.
    const auto average = [frames](double& memory, double code) {
        memory = ((frames - 1.0) * memory + code) / frames;
        return memory;
    };

    double filterTime = 0, plainTime = 0;
    for (auto _ : state) {
        filterTime += Seconds([&] {
            filter.ConvertPortion(data, plan, reply, RUN_FORMAT_FRACTIONAL, 0, false);
            benchmark::DoNotOptimize(data.Channel(1).Portion().data());
        });
        plainTime += Seconds([&] {
            double f = MinFreq;
            for (unsigned i = 0; i < Points; ++i) {
                const std::uint8_t* point = reply.data() + SWEEP_POINT_SIZE * i;
                // Codes come as 32-bit integers in units of 1/256, so a raw 256000 is 1000.0.
                // Within a point A is at byte 0, B at 4 and R at 8.
                const double a = ReadCode(point) / 256.0;
                const double b = ReadCode(point + 4) / 256.0;
                const double r = ReadCode(point + 8) / 256.0;
                // Averaging works on the codes, before the detector look-up. The look-ups give
                // logarithmic levels, so subtracting R's level forms the ratio and the calibration
                // is a plain subtraction too.
                out[0][i] = detector.CodeToPower(average(memories[0][i], a), f) -
                            detector.CodeToPower(average(memories[1][i], r), f) - calib[0][i];
                out[1][i] = detector.CodeToPower(average(memories[2][i], b), f) -
                            detector.CodeToPower(average(memories[3][i], r), f) - calib[1][i];
                // Adding the step keeps the frequency in line with the point index; skipping it
                // for a point would shift the look-ups of all later ones.
                f += step;
            }
            benchmark::DoNotOptimize(out[1].data());
        });
    }
    state.counters["ratio"] = plainTime > 0 ? filterTime / plainTime : 0;
    // Divided by the filter's own seconds, because the benchmark's time also includes the plain
    // loop.
    state.counters["portions/s"] = benchmark::Counter(static_cast<double>(state.iterations()) / filterTime);
}
BENCHMARK(FilterConversionAgainstPlainLoop)->Unit(benchmark::kMicrosecond);

} // namespace

BENCHMARK_MAIN();

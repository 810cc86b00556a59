#pragma once
// The measurement device filter at the head of a frequency-sweep chain ("K5TDeviceFilter"). It
// programs the instrument from 36 named parameters, then on every pass reads the portion of the
// sweep the instrument measured, starts the next one at once and converts the codes it read
// into a level per display channel (left: channel 0, right: channel 1): averaged over sweeps,
// minus the frequency calibration, the attenuator correction and the reference level, in dB, as
// a linear ratio or as VSWR.
#include <atomic>
#include <cstdint>
#include <memory>
#include <span>
#include <string>
#include <vector>

#include "engine/CalculateData.h"
#include "engine/CalibData.h"
#include "engine/DataContainer.h"
#include "engine/DeviceFilterWithCalib.h"
#include "engine/InstrumentFilter.h"
#include "engine/SyncWaitIndicator.h"

class CalibDataManager;
class DataChannel;

class NewK5T4000Base : public InstrumentFilter<DeviceFilterWithCalib>, public detectors_base {
public:
    NewK5T4000Base(std::string name, K5THardWare* hardware, CalculateData* a, CalculateData* b,
                   CalculateData* r, CalibDataManager* frequencyCalibs,
                   CalibDataManager* attenuatorCalibs);

    int GetData(FilterData& data) override;
    int ApplySettings(const ParamsList& list) override;
    void UseLeftCalib(bool use) override;
    void UseRightCalib(bool use) override;
    CalibData* CheckLeftCalibRange() override;
    CalibData* CheckRightCalibRange() override;
    void SetPowerCalibData(calib_data_container** slot) override { powerCalibSlot = slot; }

    CalibDataManager* GetCalibDataManager() const { return frequencyCalibs; }

    // Whether a calibration suits a channel's settings: the same mode (reflection and VSWR serve
    // each other), the filter's output level and averaging exponent.
    bool CalibMatchesSettings(const CalibData& target, int channel) const;

    // One portion of the sweep: where it lies and how many points it holds.
    struct PortionPlan {
        double start = 0.0;
        double stop = 0.0;
        unsigned points = 0;
        bool portioned = false;
        double step = 0.0;
    };
    // The plan of the portion that starts at point `start` becomes the next one.
    void SetPortion(unsigned start);
    unsigned NextPortionStart(unsigned start, unsigned points) const;
    const PortionPlan& NextPlan() const { return nextPlan; }
    unsigned GetPortionSize() const { return portionSize; }

    // The conversion step of a pass: the codes of a sweep reply in `format` for the points of
    // `plan`, which lie at sweep index `start` on, become both channels' portion values
    // (frame-averaged, calibrated, in the channels' units) and, with `sendX`, x values. The
    // channels' portions and whole-sweep memories are allocated by the caller; points beyond the
    // whole sweep, the portions or the reply are left out.
    void ConvertPortion(FilterData& data, const PortionPlan& plan, std::span<const std::uint8_t> reply,
                        std::uint8_t format, unsigned start, bool sendX);

private:
    void UseCalib(int side, bool use);

    struct Channel {
        std::uint8_t input = 0;
        std::uint8_t mode = 0;
        std::uint8_t units = 0;
        bool accountCalib = false;
        bool accountAttenuator = false;
        bool calibMatches = false;
        bool calibFilled = false;
        unsigned frameLimit = 100;
        double frameCount = 1.0;
        CalibData calib;
        CalibData attenuator;
        std::string unitsText;
    };
    // What the conversion of one channel's points needs, fixed for a whole portion.
    struct ChannelPass {
        CalculateData* main = nullptr;      // detector of the main input; none: reads 0 dB
        CalculateData* reference = nullptr; // detector R of a ratio input
        int code = 0;                       // the main input's code in a point: 0 A, 1 B, 2 R
        std::span<const double> calib;      // empty when not accounted
        std::span<const double> attenuator; // empty when not accounted
        double frames = 1.0;
        bool vswr = false;
        bool linear = false;
        double referenceLevel = 0.0;
    };

    int Fail(int code, int line) override;
    int Report(int code, int line, const std::string& message) override;
    void ReadChannelSettings();
    int ProgramSweep();
    int ProgramPowerCalibSweep(double& min, double& max, int& count);
    int ProgramAveraging();
    int ProgramOutputLevel();
    void ApplyCalibrations();
    void ApplyAttenuatorCalib();
    int ProgramSync();
    bool FitSweepToCalib(const CalibData& target);
    const calib_data_container& PowerCalib() const;
    CalibData* PrepareTarget(CalibData& target, const Channel& channel);

    int ReadPortion(FilterData& data, unsigned start, bool sendX);
    ChannelPass PreparePass(int side);
    void ConvertSide(const ChannelPass& pass, DataChannel& target, std::span<const std::uint8_t> reply,
                     std::uint8_t format, unsigned start, std::span<const double> at);
    static void AverageCodes(std::span<double> memory, std::span<const std::uint8_t> reply, int detector,
                             std::uint8_t format, unsigned start, double frames, std::span<double> codes);
    void SetChannelTexts(DataChannel& target, Channel& channel);

    CalibDataManager* frequencyCalibs;
    CalibDataManager* attenuatorCalibs;
    calib_data_container** powerCalibSlot = nullptr;
    Channel channels[2];
    // The conversion's working arrays, one portion long, kept from portion to portion.
    struct ConversionScratch {
        std::vector<double> frequencies;      // the points' frequencies
        std::vector<double> fixedFrequencies; // the fixed frequency, for each point, when one is set
        std::vector<double> referenceLevels;  // detector R's levels
    } scratch;

    double minFreq = 0.0;
    double maxFreq = 0.0;
    unsigned points = 1;
    int averaging = 0;
    double outputLevel = 0.0;
    int instrumentMode = 2;
    int outputMode = 1;
    double frequencyStep = 0.0;
    bool useInterpolation = false;
    bool useFixedFrequency = false;
    double fixedFrequency = 0.0;

    bool syncInActive = false;
    SyncWaitIndicator syncWait;
    static std::atomic<unsigned> syncWaitDots;

    bool restart = true;
    unsigned portionSize = 1;
    unsigned portionStart = 0; // where the last delivered portion starts in the sweep
    unsigned pointsDone = 0;   // its points
    int sweepsBegun = 0;
    PortionPlan currentPlan;
    PortionPlan nextPlan;
    std::vector<std::uint8_t> replyBuffer;
    std::uint8_t replyFormat = 0;
};

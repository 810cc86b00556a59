#pragma once
// The instrument as the rest of the program sees it: typed writes and reads of its parameters in
// the caller's units, the identification of the model and its features, and sweep runs.
//
// Results: 0 success; negative = the instrument's error status (also sent to the manager as a
// hardware-error event); positive = a link or exchange code (link/ResultCodes.h). The setters
// are in-out: the caller's values go out and the values the instrument accepted come back in the
// same variables; on a negative result the variables keep the caller's values.
//
// Not thread-safe: one thread at a time (identification on the GUI thread, sweeps on the
// measurement's worker thread), but for WakeRunWait.
#include "link/DevCommand.h"
#include "link/EndOfWork.h"
#include "link/EventProcessor.h"
#include "link/HardWareParametr.h"
#include "link/sDeviceInfo.h"
#include "platform/winsock_errors.h"

#include <chrono>
#include <cstdint>
#include <functional>
#include <optional>
#include <span>
#include <string>

class CommandExchanger;

class K5THardWare : public EventProcessor {
public:
    // Makes itself the exchanger's manager and its connection check (every new connection
    // after the identification is identified again). The exchanger is not owned; it calls back,
    // so it must not exchange once this object is gone.
    explicit K5THardWare(CommandExchanger* exchanger);
    ~K5THardWare() override;
    K5THardWare(const K5THardWare&) = delete;
    K5THardWare& operator=(const K5THardWare&) = delete;

    int WriteParam(HardWareParametr& parameter);
    int ReadParam(HardWareParametr& parameter);
    int SendResetCommand();
    // The reply's status (signed); a negative one is sent to the manager as a hardware error.
    int CheckReply(const DevCommand& packet);
    std::string GetAddressText() const;
    // The instrument as the user's messages name it: its address and port.
    std::string InstrumentText() const;
    double GetUpperLimit() const { return 4000.0; }
    double GetLowerLimit() const { return 10.0; }

    // Sweep plan. The frequencies go out in the 6-byte form for every model whose upper frequency
    // needs it (-18, -40 and other), in the 4-byte form otherwise.
    int SetFrequencySweep(double* stopMHz, double* startMHz, int* points);
    // SendResetCommand and SetFrequencySweep as one batch: the plan goes out behind the reset
    // without waiting for its reply (one round trip between the portions of a sweep).
    int ResetAndSetFrequencySweep(double* stopMHz, double* startMHz, int* points);
    // Points = (stop − start) / step + 1 in whole Hz, truncated (one point for a step of 0 Hz).
    int SetFrequencySweepByStep(double* startMHz, double* stopMHz, double* stepMHz);
    // A frequency in MHz as every write sends it: whole Hz, rounded half up.
    static std::int64_t ToHz(double mhz);
    // The largest start, step (Hz) or count a plan of the model goes out with: what the frequency
    // field of its form holds.
    static std::int64_t LargestPlanValue(std::uint8_t model);
    // Refuses with ERR_FREQUENCY_RANGE, sending nothing, a plan whose values the frequency
    // field cannot hold or whose top lies beyond the identified model's upper frequency.
    int WriteFrequencies(std::int64_t* startHz, std::int64_t* stepHz, std::int64_t* points);

    // Averaging exponent clamped to 1..14; the inputs that are off and adaptive averaging go
    // into the configuration bits.
    int SetAveragingAndInputs(int* exponent, bool adaptive, bool inputA, bool inputB, bool inputR);
    int SetPointDwell(int* first, int* dwellMs);
    int SetAmplitudeModulation(int* on, double* level1, std::int16_t* time1, double* level2,
                               std::int16_t* time2)
    {
        return WriteAmplitudeModulation(on, level1, time1, level2, time2);
    }
    // A level its 16 bits cannot hold (dBm × 256) is refused with ERR_INVALID_ARGUMENT.
    int WriteAmplitudeModulation(int* on, double* level1, std::int16_t* time1, double* level2,
                                 std::int16_t* time2);
    int SetMode(int* mode)
    {
        return WriteMode(mode);
    }
    int WriteMode(int* mode);
    int SetOutputPower(int* outputMode, double* powerDbm)
    {
        return WriteOutputPower(outputMode, powerDbm);
    }
    // An RF-off that does not reach the instrument (the link lost) while its output may be on
    // (switched on, or sent on and not known off since; so too before the first write) is owed
    // from then on, until a write of the output reaches it: a new sweep's, or SwitchOwedRfOff's.
    int WriteOutputPower(int* outputMode, double* powerDbm);
    // The end of work's rules (link/EndOfWork.h): what an end exchanges is bounded by the
    // instrument's silence, the end's RF-off goes out first, and one that does not reach the
    // instrument stays owed until an answer settles it.
    bool RfOffOwed() const { return end.Owed(); }
    int Ending(const std::function<int()>& exchanges) { return end.Bounded(exchanges); }
    // What every end of work sends: the RF output off at `levelDbm`, after the writes of
    // `before` (the end's other settings) when given. 0, or the first failure.
    int SwitchRfOffAtEnd(double levelDbm = 0.0, const std::function<int()>& before = {})
    {
        return end.SwitchRfOff(levelDbm, before);
    }
    // The owner's last chance at an owed RF-off at its end (the window closed, the program's
    // end), bounded as an end is; 0 when none is owed.
    int SwitchOwedRfOff() { return end.SwitchOwedRfOff(); }
    // The idle owner's try at an owed RF-off, at the answer time, given up for the exchange stop.
    int RetryOwedRfOff() { return end.RetryOwedRfOff(); }
    static constexpr std::chrono::milliseconds OwedRfOffPause = EndOfWork::RetryPause;
    // The bound of each wait of an end: the instrument's answer time serves the measurement's own
    // exchanges, never an end.
    static constexpr std::chrono::milliseconds EndingBound = EndOfWork::AnswerBound;
    // Power sweep from start by step; stop comes back as the last level of the accepted plan.
    int SetPowerSweep(double* startDbm, double* stopDbm, double* stepDb);
    int WritePowerSweep(double* startDbm, int* points, double* stepDb);
    int SetPowerCalibrationPoint(double* frequencyMHz, int* code, double* levelDbm)
    {
        return WritePowerCalibrationPoint(frequencyMHz, code, levelDbm);
    }
    // The frequency as in WriteFrequencies (ERR_FREQUENCY_RANGE), the level as in
    // WriteAmplitudeModulation (ERR_INVALID_ARGUMENT).
    int WritePowerCalibrationPoint(double* frequencyMHz, int* code, double* levelDbm);
    // At most MaxPowerListSize powers; a longer list is refused with ERR_INVALID_ARGUMENT.
    int SetOutputPowerList(std::span<const double> powersDbm);
    int SetSyncIn(int* mode, bool* invert);
    // Without the generator synchronisation feature, generator and pass-through go out (and come
    // back) off.
    int WriteSyncIn(int* mode, bool* invert, bool* generator, bool* passThrough);
    int SetSyncOut(int* mode, bool* invert, int* duration);
    // A divisor below 1 is refused with ERR_INVALID_ARGUMENT.
    int SetSyncOut2(bool* use, int divisor);
    int SetExtRefGen(bool* on);
    int SetGenSync(double* value1, double* value2)
    {
        return WriteGenSync(value1, value2);
    }
    int WriteGenSync(double* value1, double* value2);
    int ReadTemperature(double* temperature1, double* temperature2);
    int ReadRfButton(bool* on);

    // Identification: reset, dates, model by the frequencies the instrument accepts, optional
    // features. Link errors do not stop it. A date text that is not a date throws.
    int ConnectAndIdentify();
    int ReadDates();
    void GetInfo(sDeviceInfo& info) const;
    // The model a new connection reached when it was refused with ERR_MODEL_CHANGED, because
    // the identification found another; MODEL_UNKNOWN before any.
    std::uint8_t FoundModel() const { return foundModel; }

    // One complete sweep into the caller's buffer, which must hold 12 bytes per point plus 2;
    // a longer reply fails with ERR_REPLY_TOO_LONG. ERR_WAITING_SYNC while the instrument waits
    // for its synchronisation signal (call again).
    int RunMeasurement(std::span<std::uint8_t> buffer, int& length, std::uint8_t* format);
    // Sends XR_RUN (points × 256 when format is RUN_FORMAT_FRACTIONAL) and reads only the reply
    // header; the data are read by get_data.
    int StartRun(std::uint8_t format);
    // StartRun without waiting for the reply header, so that the caller can work while the
    // instrument answers: get_data reads the header first (its failures are get_data's).
    int SendRun(std::uint8_t format);
    // SendResetCommand, or ResetAndSetFrequencySweep with the plan given, and SendRun in one
    // send: the instrument goes from the reset and the plan to the run without waiting for the
    // reader to take their replies. `meanwhile` (the caller's work) runs while they are on their
    // way; then they are read. When they fail the run, its reply is dropped with the
    // connection, as though it had not been started.
    int ResetAndSendRun(std::uint8_t format, const std::function<void()>& meanwhile = {});
    int ResetSetFrequencySweepAndSendRun(double* stopMHz, double* startMHz, int* points, std::uint8_t format,
                                         const std::function<void()>& meanwhile = {});
    // The data of the started run (after its reply header, for a run sent by SendRun); on
    // ERR_WAITING_SYNC call again with the same buffer and its contents. Throws
    // std::runtime_error without a started run.
    int get_data(std::span<std::uint8_t> buffer, int& length, std::uint8_t* format);
    // Drops a started run's unread reply by closing the connection (kept while it awaits the late
    // answer of an end's RF-off and carries no run); always 0.
    int AbortRun();

    // The stop of the thread that runs the sweeps, set and called on that thread (empty: none).
    // While it says so, a run is not sent (WSAEINTR, nothing goes out) and a wait for a run's
    // reply gives up with WSAEINTR, the reply dropped with the connection: the instrument takes
    // the next request at once, whatever the run's averaging and points.
    void SetRunStop(std::function<bool()> stop) { runStop = std::move(stop); }
    // Has a wait for a reply look at the stops at once; safe from any thread.
    void WakeRunWait();
    // The stop of whatever the worker exchanges (empty: none), set and called on the worker's
    // thread: while it says so, the wait for any reply (a parameter's, a reset's, a new
    // connection's check) gives up with WSAEINTR, the reply dropped with the connection. The
    // ending RF-off is not given up for it.
    void SetExchangeStop(std::function<bool()> stop) { exchangeStop = std::move(stop); }
    // Whether a result is that of a run given up, or not sent, for the stop: no failure.
    static bool GivenUpForTheStop(int result) { return result == WSAEINTR; }

    static constexpr int MaxPowerListSize = (DevCommand::DefaultCapacity - 2) / 2;

private:
    friend class EndOfWork;
    // The late answer to the RF-off an end left awaited, taken as its write's own answer.
    int TakeLateRfOffReply();
    int Exchange(std::uint16_t command, HardWareParametr& parameter);
    int ExchangeBehindReset(DevCommand& packet);
    // The batch's exchange, with the run of runBehind started behind it when one is set.
    int ExchangeBatch(std::span<DevCommand* const> batch);
    // Drops the run sent behind a batch when the batch's result fails it.
    int KeepRunBehind(int result);
    int CheckSweepStatus(const DevCommand& packet);
    void ReportHardwareError(const char* text);
    int Probe(const std::function<int()>& probe, bool& feature);
    int Identify();
    int IdentifyModel();
    struct FrequencyPlan {
        std::int64_t startHz;
        std::int64_t stepHz;
        std::int64_t points;
    };
    int ProbeModel(std::uint8_t& found, std::uint32_t& upper);
    int WriteOwnPlan(const ParameterLayout& layout, FrequencyPlan& plan);
    int CheckModel();
    int ExchangeIn(DevCommand& packet, std::uint16_t command, HardWareParametr& parameter, bool behindReset);
    int WriteFrequencyPlan(std::int64_t* startHz, std::int64_t* stepHz, std::int64_t* points,
                           std::int64_t upperHz);
    std::int64_t ModelUpperHz() const;
    void AbortPendingRun();
    int FinishStartRun();
    bool RunStopped() const { return runStop && runStop(); }
    // What the exchanger's waits look at: the exchange stop, and the run stop while a run's
    // reply is awaited; nothing while the end's RF-off goes out.
    bool WaitGivenUp() const;
    // The run's reply read with its wait given up on the stop.
    class RunWait;

    CommandExchanger* exchanger;
    std::uint8_t model = MODEL_UNKNOWN;
    double manufactureDate = 0;
    double fpgaDate = 0;
    double dspDate = 0;
    bool hasAmplitudeModulation = false;
    bool hasRfButton = false;
    bool hasTemperature = false;
    bool hasGenSync = false;
    std::uint32_t upperFrequency = 0;
    std::uint8_t foundModel = MODEL_UNKNOWN;
    bool identifying = false;
    std::optional<FrequencyPlan> lastPlan; // the plan the instrument holds, as it took it
    bool syncInUsed = false;
    EndOfWork end{*this, *exchanger};
    bool outputMayBeOn = true; // until an RF-off is answered; again once an RF-on goes out
    // Whether the output may be on, recorded for the program's last resort (link/LiveOutputs.h).
    void OutputMayBeOn(bool mayBeOn);
    // Before a write that may switch the output on.
    void SwitchingOutputOn();
    // The bookkeeping of a write of the output that had `result`.
    void OutputWritten(bool off, int result);
    bool f_run_sent = false;
    bool resetFirst = false; // the next parameter exchange goes out behind a reset
    // A run to start behind the next batch: its format, and the caller's work meanwhile.
    struct RunBehind {
        std::uint8_t format;
        const std::function<void()>* meanwhile;
    };
    std::optional<RunBehind> runBehind;
    std::function<bool()> runStop;
    std::function<bool()> exchangeStop;
    bool awaitingRun = false; // a run's reply is awaited
    const std::function<bool()> waitStop{[this] { return WaitGivenUp(); }};
    bool runHeaderPending = false; // the run was sent and its reply header is still to read
    CommandHeader runHeader; // the started run's reply header

    // The packets of the requests, kept from one exchange to the next so that a steady sweep
    // allocates nothing: a parameter's, a reset's (sent alone or ahead of the parameter's) and a
    // run's, which then takes the run's reply header.
    DevCommand parameterPacket;
    DevCommand resetPacket;
    DevCommand runPacket;

    HardWareParametr pAm;
    HardWareParametr pFrequency;
    HardWareParametr pFrequencyWide;
    HardWareParametr pAveraging;
    HardWareParametr pInterval;
    HardWareParametr pMode;
    HardWareParametr pRfOut;
    HardWareParametr pSyncOut;
    HardWareParametr pSyncIn;
    HardWareParametr pConfig;
    HardWareParametr pSyncOut2;
    HardWareParametr pExtRefGen;
    HardWareParametr pRfOutSweep;
    HardWareParametr pPowerCalibr;
    HardWareParametr pTemperature;
    HardWareParametr pRfButton;
    HardWareParametr pDates;
    HardWareParametr pGenSync;
};

#include "link/K5THardWare.h"

#include "link/CommandExchanger.h"
#include "link/GraphEvent.h"
#include "link/LiveOutputs.h"
#include "link/ResultCodes.h"
#include "platform/common_lib.h"
#include "platform/cp1251.h"

#include <algorithm>
#include <chrono>
#include <cmath>
#include <stdexcept>
#include <string_view>
#include <thread>
#include <utility>

namespace {

constexpr char kInstrumentError[] = "Ошибка в работе прибора";
constexpr char kSweepError[] = "Ошибка во время обработки данных";

// Dates of a DSP program before this one (2006-01-11) leave the later optional probes out.
constexpr double kFirstDspWithExtendedProbes = 38728;

constexpr std::int64_t kProbe4GHz = 4001000000;
constexpr std::int64_t kUpper4GHz = 4000000000;
constexpr std::int64_t kProbe100GHz = 100000000000;
constexpr std::int64_t kUpper20GHz = 20000000000;
constexpr std::int64_t kUpper40GHz = 40000000000;

// A new request in the packet, whatever it held: command and signature; everything else starts
// at 0 (no body).
void Address(DevCommand& packet, std::uint16_t command)
{
    packet.Clear();
    packet.header.Command = command;
    packet.header.Signature = PACKET_SIGNATURE;
}

// The start of a run: points × 256 in the fractional format, whole codes otherwise.
void AddressRun(DevCommand& packet, std::uint8_t format)
{
    Address(packet, XR_RUN);
    packet.header.FlagB = format == RUN_FORMAT_FRACTIONAL ? RUN_FORMAT_FRACTIONAL : RUN_FORMAT_INTEGER;
}

HardWareParametr Image(const ParameterLayout& layout)
{
    return HardWareParametr(static_cast<std::int16_t>(layout.id), layout.count, layout.size,
                            layout.fractional);
}

// A double truncated to a 64-bit integer, held at the type's limits (NaN becomes 0).
std::int64_t TruncToInt64(double v)
{
    if (!(v == v))
        return 0;
    if (v >= 0x1p63)
        return INT64_MAX;
    if (v < -0x1p63)
        return INT64_MIN;
    return static_cast<std::int64_t>(v);
}

int TruncToInt(double v)
{
    return static_cast<int>(std::clamp<std::int64_t>(TruncToInt64(v), INT32_MIN, INT32_MAX));
}

// A level in dBm × 256, truncated, as 16 bits of two's complement.
std::uint16_t LevelBits(double dbm)
{
    return static_cast<std::uint16_t>(TruncToInt64(dbm * 256));
}

// Whether a level scaled to its 16 bits of two's complement fits them (NaN does not).
bool FitsInt16(double scaled)
{
    return scaled >= INT16_MIN && scaled <= INT16_MAX;
}

// Whether an output level goes out whole in the level form of P_RF_OUT and P_RF_OUT_LIST
// (dBm × 256, rounded, in 16 bits of two's complement). A level beyond it is refused with
// ERR_INVALID_ARGUMENT and nothing is sent: its low bytes would set another level.
bool FitsLevel(double dbm)
{
    return FitsInt16(std::round(dbm * 256));
}

// The same for the levels packed by LevelBits (amplitude modulation, power calibration points).
bool FitsLevelBits(double dbm)
{
    return FitsInt16(std::trunc(dbm * 256));
}

// Whether the model's plans go out in the 6-byte form of P_FREQUENCY.
bool WidePlan(std::uint8_t model)
{
    return model == MODEL_K5T_18 || model == MODEL_K5T_40 || model == MODEL_OTHER;
}

// The largest value an unsigned field of `size` bytes (at most 6) holds.
std::int64_t LargestInField(int size)
{
    return (std::int64_t{1} << (8 * size)) - 1;
}

// Whether a value goes out whole in an unsigned field of `size` bytes.
bool FitsField(std::int64_t value, int size)
{
    return value >= 0 && value <= LargestInField(size);
}

const ParameterLayout& PlanLayout(std::uint8_t model)
{
    return WidePlan(model) ? L_FREQUENCY_WIDE : L_FREQUENCY;
}

// Whether the top of a plan, start + step × (points − 1), lies at or below upperHz; the values
// fit their fields (not negative), and the product is never formed.
bool TopAtMost(std::int64_t startHz, std::int64_t stepHz, std::int64_t points, std::int64_t upperHz)
{
    if (startHz > upperHz)
        return false;
    return points < 2 || stepHz <= (upperHz - startHz) / (points - 1);
}

double LevelFromBits(std::uint32_t bits)
{
    return static_cast<std::int16_t>(static_cast<std::uint16_t>(bits)) / 256.0;
}

std::uint32_t ValueBits(const HardWareParametr& p, int index)
{
    return static_cast<std::uint32_t>(TruncToInt64(p.GetValue(index)));
}

// A negative start or stop becomes 0; a stop below the start is raised to it.
void ClampSweep(double& start, double& stop)
{
    start = std::max(start, 0.0);
    stop = std::max({stop, start, 0.0});
}

// The date written after `label` in the instrument's text; 0 without the label. Both are
// Windows-1251.
double DateAfter(const std::string& text, std::string_view label)
{
    const std::size_t at = text.find(label);
    if (at == std::string::npos)
        return 0;
    return common_lib::ParseBuildDate(text.substr(at + label.size()).c_str());
}

// Detaches an event processor's manager for the lifetime of the guard.
class ManagerDetached {
public:
    ManagerDetached(IEventProcessor& processor, IEventProcessor* manager)
        : processor(processor), manager(manager)
    {
        processor.SetManager(nullptr);
    }
    ~ManagerDetached() { processor.SetManager(manager); }
    ManagerDetached(const ManagerDetached&) = delete;
    ManagerDetached& operator=(const ManagerDetached&) = delete;

private:
    IEventProcessor& processor;
    IEventProcessor* manager;
};

} // namespace

std::int64_t K5THardWare::ToHz(double mhz)
{
    return TruncToInt64(mhz * 1e6 + 0.5);
}

K5THardWare::K5THardWare(CommandExchanger* exchanger)
    : exchanger(exchanger),
      pAm(Image(L_AM)),
      pFrequency(Image(L_FREQUENCY)),
      pFrequencyWide(Image(L_FREQUENCY_WIDE)),
      pAveraging(Image(L_AVERAGING)),
      pInterval(Image(L_INTERVAL)),
      pMode(Image(L_MODE)),
      pRfOut(Image(L_RF_OUT)),
      pSyncOut(Image(L_SYNC_OUT)),
      pSyncIn(Image(L_SYNC_IN)),
      pConfig(Image(L_CONFIG)),
      pSyncOut2(Image(L_SYNC_OUT2)),
      pExtRefGen(Image(L_EXT_REF_GEN)),
      pRfOutSweep(Image(L_RF_OUT_SWEEP)),
      pPowerCalibr(Image(L_POWER_CALIBR)),
      pTemperature(Image(L_TEMPERATURE)),
      pRfButton(Image(L_RF_BUTTON)),
      pDates(Image(L_DATES)),
      pGenSync(Image(L_GEN_SYNC))
{
    exchanger->SetManager(this);
    exchanger->SetConnectionCheck([this] { return CheckModel(); });
    exchanger->SetWaitStop(&waitStop);
    OutputMayBeOn(true);
}

K5THardWare::~K5THardWare()
{
    live_outputs::Forget(this);
}

void K5THardWare::OutputMayBeOn(bool mayBeOn)
{
    outputMayBeOn = mayBeOn;
    live_outputs::Record(this, exchanger->GetAddress(), exchanger->GetPort(), mayBeOn);
}

void K5THardWare::SwitchingOutputOn()
{
    live_outputs::SwitchingOn(exchanger->GetAddress(), exchanger->GetPort());
    OutputMayBeOn(true);
}

bool K5THardWare::WaitGivenUp() const
{
    if (end.Ending())
        return false;
    return (exchangeStop && exchangeStop()) || (awaitingRun && RunStopped());
}

// --- Generic access ---------------------------------------------------------------------------

int K5THardWare::WriteParam(HardWareParametr& parameter)
{
    return Exchange(XR_SET, parameter);
}

int K5THardWare::ReadParam(HardWareParametr& parameter)
{
    return Exchange(XR_GET, parameter);
}

int K5THardWare::Exchange(std::uint16_t command, HardWareParametr& parameter)
{
    AbortPendingRun();
    return ExchangeIn(parameterPacket, command, parameter, resetFirst);
}

int K5THardWare::ExchangeIn(DevCommand& packet, std::uint16_t command, HardWareParametr& parameter,
                            bool behindReset)
{
    Address(packet, command);
    packet.header.FlagA = parameter.GetCount();
    packet.header.FlagB = parameter.GetFormat();
    packet.AppendBody(parameter.Body());
    if (const int result = behindReset ? ExchangeBehindReset(packet) : exchanger->Exchange(&packet))
        return result;
    if (const int status = CheckReply(packet); status < 0)
        return status;
    // Only the bytes that arrived are read; a short reply leaves the rest as sent.
    const int arrived = std::min<int>(packet.header.Length, parameter.BodySize());
    parameter.ParseBody({packet.Body(), static_cast<std::size_t>(arrived)});
    return RESULT_OK;
}

// A reset and the packet go out before either reply is read; a reset the instrument did not
// accept fails the exchange with its status, as SendResetCommand does.
int K5THardWare::ExchangeBehindReset(DevCommand& packet)
{
    Address(resetPacket, XR_RESET);
    DevCommand* const batch[] = {&resetPacket, &packet};
    if (const int result = ExchangeBatch(batch))
        return result;
    return CheckReply(resetPacket);
}

int K5THardWare::ExchangeBatch(std::span<DevCommand* const> batch)
{
    const std::optional<RunBehind> behind = std::exchange(runBehind, std::nullopt);
    if (!behind)
        return exchanger->Exchange(batch);
    if (RunStopped())
        return WSAEINTR;
    AddressRun(runPacket, behind->format);
    if (const int result = exchanger->Exchange(batch, &runPacket, *behind->meanwhile))
        return result; // the run went with the connection, if it went out at all
    f_run_sent = true; // its reply is owed from now on
    runHeaderPending = true;
    return RESULT_OK;
}

int K5THardWare::KeepRunBehind(int result)
{
    runBehind.reset();
    if (result != RESULT_OK)
        AbortPendingRun();
    return result;
}

int K5THardWare::ResetAndSendRun(std::uint8_t format, const std::function<void()>& meanwhile)
{
    AbortPendingRun();
    Address(resetPacket, XR_RESET);
    DevCommand* const batch[] = {&resetPacket};
    runBehind = RunBehind{format, &meanwhile};
    const int result = ExchangeBatch(batch);
    return KeepRunBehind(result != RESULT_OK ? result : CheckReply(resetPacket));
}

int K5THardWare::ResetSetFrequencySweepAndSendRun(double* stopMHz, double* startMHz, int* points,
                                                 std::uint8_t format, const std::function<void()>& meanwhile)
{
    runBehind = RunBehind{format, &meanwhile}; // taken by the plan's exchange, behind the reset
    return KeepRunBehind(ResetAndSetFrequencySweep(stopMHz, startMHz, points));
}

int K5THardWare::SendResetCommand()
{
    AbortPendingRun();
    Address(resetPacket, XR_RESET);
    if (const int result = exchanger->Exchange(&resetPacket))
        return result;
    return CheckReply(resetPacket);
}

int K5THardWare::CheckReply(const DevCommand& packet)
{
    const int status = packet.header.Status;
    if (status < 0)
        ReportHardwareError(kInstrumentError);
    return status;
}

void K5THardWare::ReportHardwareError(const char* text)
{
    if (IEventProcessor* manager = GetManager())
        manager->ProcessEvent(NewHardwareError(this, text, nullptr));
}

std::string K5THardWare::GetAddressText() const
{
    return exchanger->GetAddress();
}

std::string K5THardWare::InstrumentText() const
{
    return exchanger->GetAddress() + ":" + std::to_string(exchanger->GetPort());
}

// The identified model's upper frequency in Hz; no limit before the identification.
std::int64_t K5THardWare::ModelUpperHz() const
{
    return model == MODEL_UNKNOWN ? INT64_MAX : std::int64_t{upperFrequency} * 1000000;
}

// --- Sweep plan ---------------------------------------------------------------------------------

// Frequencies go out in Hz: a plan whose values its P_FREQUENCY field cannot hold, or whose top
// lies beyond the identified model's upper frequency, is refused with ERR_FREQUENCY_RANGE and
// nothing is sent (the field's low bytes would set another frequency).
int K5THardWare::WriteFrequencies(std::int64_t* startHz, std::int64_t* stepHz, std::int64_t* points)
{
    const int result = WriteFrequencyPlan(startHz, stepHz, points, ModelUpperHz());
    if (result == RESULT_OK)
        lastPlan = FrequencyPlan{*startHz, *stepHz, *points};
    return result;
}

// The identification probes beyond the provisional model's range: their limit is the field's.
int K5THardWare::WriteFrequencyPlan(std::int64_t* startHz, std::int64_t* stepHz, std::int64_t* points,
                                    std::int64_t upperHz)
{
    HardWareParametr& p = WidePlan(model) ? pFrequencyWide : pFrequency;
    const int size = p.GetSize();
    if (!FitsField(*startHz, size) || !FitsField(*stepHz, size) || !FitsField(*points, size) ||
        !TopAtMost(*startHz, *stepHz, *points, upperHz))
        return ERR_FREQUENCY_RANGE;
    p.SetValue(0, static_cast<double>(*startHz));
    p.SetValue(1, static_cast<double>(*points));
    p.SetValue(2, static_cast<double>(*stepHz));
    const int result = WriteParam(p);
    if (result < 0)
        return result;
    *startHz = TruncToInt64(p.GetValue(0));
    *points = TruncToInt64(p.GetValue(1));
    *stepHz = TruncToInt64(p.GetValue(2));
    return result;
}

std::int64_t K5THardWare::LargestPlanValue(std::uint8_t model)
{
    return LargestInField(PlanLayout(model).size);
}

int K5THardWare::SetFrequencySweep(double* stopMHz, double* startMHz, int* points)
{
    ClampSweep(*startMHz, *stopMHz);
    std::int64_t startHz = ToHz(*startMHz);
    const std::int64_t stopHz = ToHz(*stopMHz);
    std::int64_t stepHz = *points >= 2 ? (stopHz - startHz) / (*points - 1) : 0;
    std::int64_t count = *points;
    const int result = WriteFrequencies(&startHz, &stepHz, &count);
    if (result < 0)
        return result;
    *points = static_cast<int>(count);
    *startMHz = startHz * 1e-6;
    *stopMHz = (startHz + stepHz * (count - 1)) * 1e-6;
    return result;
}

int K5THardWare::ResetAndSetFrequencySweep(double* stopMHz, double* startMHz, int* points)
{
    resetFirst = true; // taken by the plan's exchange
    const int result = SetFrequencySweep(stopMHz, startMHz, points);
    resetFirst = false;
    return result;
}

int K5THardWare::SetFrequencySweepByStep(double* startMHz, double* stopMHz, double* stepMHz)
{
    ClampSweep(*startMHz, *stopMHz);
    std::int64_t startHz = ToHz(*startMHz);
    const std::int64_t stopHz = ToHz(*stopMHz);
    std::int64_t stepHz = ToHz(*stepMHz);
    // A step that rounds to 0 Hz is no step: one point.
    std::int64_t count = stepHz != 0 ? (stopHz - startHz) / stepHz + 1 : 1;
    const int result = WriteFrequencies(&startHz, &stepHz, &count);
    if (result < 0)
        return result;
    *stepMHz = stepHz * 1e-6;
    *startMHz = startHz * 1e-6;
    *stopMHz = (startHz + (count - 1) * stepHz) * 1e-6;
    return result;
}

// --- Averaging, inputs, dwell, modulation -------------------------------------------------------

int K5THardWare::SetAveragingAndInputs(int* exponent, bool adaptive, bool inputA, bool inputB,
                                       bool inputR)
{
    std::uint16_t config = 0xFFFF;
    if (adaptive)
        config &= ~config_bits::nA_AVER;
    if (!inputA)
        config &= ~config_bits::ENABLE_A;
    if (!inputB)
        config &= ~config_bits::ENABLE_B;
    if (!inputR)
        config &= ~config_bits::ENABLE_R;
    pConfig.SetValue(0, config);
    const int configResult = WriteParam(pConfig);
    if (configResult < 0)
        return configResult;
    pAveraging.SetValue(0, std::clamp(*exponent, 1, 14));
    const int result = WriteParam(pAveraging);
    if (result < 0)
        return result;
    *exponent = TruncToInt(pAveraging.GetValue(0));
    return configResult != RESULT_OK ? configResult : result;
}

int K5THardWare::SetPointDwell(int* first, int* dwellMs)
{
    pInterval.SetValue(0, 0);
    pInterval.SetValue(1, static_cast<double>(*dwellMs) * 1000);
    const int result = WriteParam(pInterval);
    if (result < 0)
        return result;
    *dwellMs = static_cast<int>(TruncToInt64(pInterval.GetValue(1)) / 1000);
    *first = 0;
    return result;
}

int K5THardWare::WriteAmplitudeModulation(int* on, double* level1, std::int16_t* time1,
                                          double* level2, std::int16_t* time2)
{
    const auto pack = [](double level, std::int16_t time) {
        return static_cast<std::uint32_t>(static_cast<std::uint16_t>(time)) << 16 | LevelBits(level);
    };
    if (!FitsLevelBits(*level1) || !FitsLevelBits(*level2))
        return ERR_INVALID_ARGUMENT;
    const std::uint32_t packed1 = pack(*level1, *time1);
    const std::uint32_t packed2 = pack(*level2, *time2);
    pAm.SetValue(0, *on);
    pAm.SetValue(1, packed1);
    pAm.SetValue(2, packed2);
    const int result = WriteParam(pAm);
    if (result < 0)
        return result;
    *on = static_cast<int>(ValueBits(pAm, 0));
    *level1 = LevelFromBits(packed1);
    *level2 = LevelFromBits(packed2);
    return result;
}

// --- Mode and output power ----------------------------------------------------------------------

int K5THardWare::WriteMode(int* mode)
{
    pMode.SetValue(0, *mode);
    const int result = WriteParam(pMode);
    if (result < 0)
        return result;
    *mode = TruncToInt(pMode.GetValue(0));
    return result;
}

int K5THardWare::WriteOutputPower(int* outputMode, double* powerDbm)
{
    if (!FitsLevel(*powerDbm))
        return ERR_INVALID_ARGUMENT;
    pRfOut.SetValue(0, *outputMode);
    pRfOut.SetValue(1, *powerDbm);
    const bool off = *outputMode == 0;
    if (!off)
        SwitchingOutputOn();
    const int result = WriteParam(pRfOut);
    OutputWritten(off, result);
    if (result < 0)
        return result;
    *outputMode = TruncToInt(pRfOut.GetValue(0));
    *powerDbm = pRfOut.GetValue(1);
    return result;
}

void K5THardWare::OutputWritten(bool off, int result)
{
    end.OutputWritten(off, outputMayBeOn, result);
    if (off && result == RESULT_OK)
        OutputMayBeOn(false);
}

int K5THardWare::TakeLateRfOffReply()
{
    int result = exchanger->TakeLateReply(&parameterPacket);
    if (result == RESULT_OK)
        result = CheckReply(parameterPacket);
    OutputWritten(true, result);
    return result;
}

int K5THardWare::SetPowerSweep(double* startDbm, double* stopDbm, double* stepDb)
{
    int points = *stepDb > 0 ? TruncToInt(std::ceil((*stopDbm - *startDbm) / *stepDb - 0.5) + 1) : 1;
    const int result = WritePowerSweep(startDbm, &points, stepDb);
    *stopDbm = (points - 1) * *stepDb + *startDbm;
    return result;
}

int K5THardWare::WritePowerSweep(double* startDbm, int* points, double* stepDb)
{
    SwitchingOutputOn();
    pRfOutSweep.SetValue(0, 1);
    pRfOutSweep.SetValue(1, *startDbm);
    pRfOutSweep.SetValue(2, *points);
    pRfOutSweep.SetValue(3, *stepDb);
    const int result = WriteParam(pRfOutSweep);
    if (result < 0)
        return result;
    *startDbm = pRfOutSweep.GetValue(1);
    *points = TruncToInt(pRfOutSweep.GetValue(2));
    *stepDb = pRfOutSweep.GetValue(3);
    return result;
}

int K5THardWare::WritePowerCalibrationPoint(double* frequencyMHz, int* code, double* levelDbm)
{
    const std::int64_t hz = ToHz(*frequencyMHz);
    if (!FitsField(hz, pPowerCalibr.GetSize()) || hz > ModelUpperHz())
        return ERR_FREQUENCY_RANGE;
    if (!FitsLevelBits(*levelDbm))
        return ERR_INVALID_ARGUMENT;
    pPowerCalibr.SetValue(0, static_cast<double>(hz));
    pPowerCalibr.SetValue(1, *code);
    pPowerCalibr.SetValue(2, LevelBits(*levelDbm));
    const int result = WriteParam(pPowerCalibr);
    if (result < 0)
        return result;
    *frequencyMHz = pPowerCalibr.GetValue(0) * 1e-6;
    *code = static_cast<int>(ValueBits(pPowerCalibr, 1));
    *levelDbm = LevelFromBits(ValueBits(pPowerCalibr, 2));
    return result;
}

int K5THardWare::SetOutputPowerList(std::span<const double> powersDbm)
{
    if (powersDbm.size() > static_cast<std::size_t>(MaxPowerListSize) ||
        !std::all_of(powersDbm.begin(), powersDbm.end(), FitsLevel))
        return ERR_INVALID_ARGUMENT;
    SwitchingOutputOn();
    HardWareParametr list = Image(RfOutListLayout(static_cast<int>(powersDbm.size())));
    for (std::size_t i = 0; i < powersDbm.size(); ++i)
        list.SetValue(static_cast<int>(i), powersDbm[i]);
    return WriteParam(list);
}

// --- Synchronisation, reference, generator synchronisation --------------------------------------

int K5THardWare::SetSyncIn(int* mode, bool* invert)
{
    bool generator = false;
    bool passThrough = false;
    return WriteSyncIn(mode, invert, &generator, &passThrough);
}

int K5THardWare::WriteSyncIn(int* mode, bool* invert, bool* generator, bool* passThrough)
{
    if (!hasGenSync) {
        *generator = false;
        *passThrough = false;
    }
    int flags = 0;
    if (*invert)
        flags |= sync_in_flags::INVERT;
    if (*generator)
        flags |= sync_in_flags::GENERATOR;
    if (*passThrough)
        flags |= sync_in_flags::PASS_THROUGH;
    pSyncIn.SetValue(0, *mode);
    pSyncIn.SetValue(1, flags);
    const int result = WriteParam(pSyncIn);
    if (result < 0)
        return result;
    *mode = TruncToInt(pSyncIn.GetValue(0));
    *invert = pSyncIn.GetValue(1) != 0;
    if (result == RESULT_OK)
        syncInUsed = *mode != 0;
    return result;
}

int K5THardWare::SetSyncOut(int* mode, bool* invert, int* duration)
{
    pSyncOut.SetValue(0, *mode);
    pSyncOut.SetValue(1, *invert ? 1 : 0);
    pSyncOut.SetValue(2, *duration);
    const int result = WriteParam(pSyncOut);
    if (result < 0)
        return result;
    *mode = TruncToInt(pSyncOut.GetValue(0));
    *invert = pSyncOut.GetValue(1) != 0;
    *duration = TruncToInt(pSyncOut.GetValue(2));
    return result;
}

int K5THardWare::SetSyncOut2(bool* use, int divisor)
{
    if (divisor < 1)
        return ERR_INVALID_ARGUMENT;
    pSyncOut2.SetValue(0, *use ? 1 : 0);
    pSyncOut2.SetValue(1, 0);
    pSyncOut2.SetValue(2, 4095 / divisor);
    const int result = WriteParam(pSyncOut2);
    if (result < 0)
        return result;
    *use = pSyncOut2.GetValue(0) != 0;
    return result;
}

int K5THardWare::SetExtRefGen(bool* on)
{
    pExtRefGen.SetValue(0, *on ? 1 : 0);
    const int result = WriteParam(pExtRefGen);
    if (result < 0)
        return result;
    *on = pExtRefGen.GetValue(0) != 0;
    return result;
}

int K5THardWare::WriteGenSync(double* value1, double* value2)
{
    pGenSync.SetValue(0, *value1 * 1000);
    pGenSync.SetValue(1, *value2 * 1000);
    const int result = WriteParam(pGenSync);
    if (result < 0)
        return result;
    *value1 = pGenSync.GetValue(0) / 1000;
    *value2 = pGenSync.GetValue(1) / 1000;
    return result;
}

// --- Readings -----------------------------------------------------------------------------------

int K5THardWare::ReadTemperature(double* temperature1, double* temperature2)
{
    const int result = ReadParam(pTemperature);
    if (result < 0)
        return result;
    *temperature1 = pTemperature.GetValue(0);
    *temperature2 = pTemperature.GetValue(1);
    return result;
}

int K5THardWare::ReadRfButton(bool* on)
{
    const int result = ReadParam(pRfButton);
    if (result < 0)
        return result;
    *on = pRfButton.GetValue(0) != 0;
    return result;
}

// --- Identification -----------------------------------------------------------------------------

int K5THardWare::ConnectAndIdentify()
{
    // A connection made while identifying belongs to the identification (which may throw).
    struct Identifying {
        bool& flag;
        explicit Identifying(bool& flag) : flag(flag) { flag = true; }
        ~Identifying() { flag = false; }
    } identifyingNow(identifying);
    return Identify();
}

int K5THardWare::Identify()
{
    AbortPendingRun();
    model = MODEL_UNKNOWN;
    lastPlan.reset();
    hasAmplitudeModulation = hasRfButton = hasTemperature = hasGenSync = false;
    if (const int result = SendResetCommand(); result < 0)
        return result;
    if (const int result = ReadDates(); result < 0)
        return result;
    if (const int result = IdentifyModel(); result < 0)
        return result;
    const auto amplitudeModulation = [this] {
        int on = 0;
        double level1 = -10, level2 = -10;
        std::int16_t time1 = 10, time2 = 10;
        return SetAmplitudeModulation(&on, &level1, &time1, &level2, &time2);
    };
    const auto temperature = [this] {
        double t1 = 0, t2 = 0;
        return ReadTemperature(&t1, &t2);
    };
    const auto rfButton = [this] {
        bool on = false;
        return ReadRfButton(&on);
    };
    const auto genSync = [this] {
        double v1 = 100, v2 = 100;
        return SetGenSync(&v1, &v2);
    };
    if (const int result = Probe(amplitudeModulation, hasAmplitudeModulation); result < 0)
        return result;
    if (const int result = Probe(temperature, hasTemperature); result < 0)
        return result;
    if (dspDate < kFirstDspWithExtendedProbes)
        return RESULT_OK;
    if (const int result = Probe(rfButton, hasRfButton); result < 0)
        return result;
    if (const int result = Probe(genSync, hasGenSync); result < 0)
        return result;
    return RESULT_OK;
}

int K5THardWare::IdentifyModel()
{
    return ProbeModel(model, upperFrequency);
}

// The model by the highest frequency the instrument accepts: a 4.001 GHz start clamped to
// 4 GHz is a -04; otherwise a 100 GHz start, in the 6-byte form, tells -18 (20 GHz), -40
// (40 GHz) and others apart. The probes go out in packets of their own and leave the
// instrument's plan at the last probe's; a failed probe leaves the model and frequency as they
// were.
int K5THardWare::ProbeModel(std::uint8_t& found, std::uint32_t& upper)
{
    FrequencyPlan probe{kProbe4GHz, 0, 1};
    if (const int result = WriteOwnPlan(L_FREQUENCY, probe))
        return result;
    if (probe.startHz == kUpper4GHz) {
        found = MODEL_K5T_04;
        upper = 4000;
        return RESULT_OK;
    }
    probe = {kProbe100GHz, 0, 1};
    if (const int result = WriteOwnPlan(L_FREQUENCY_WIDE, probe))
        return result;
    if (probe.startHz == kUpper20GHz) {
        found = MODEL_K5T_18;
        upper = 20000;
    } else if (probe.startHz == kUpper40GHz) {
        found = MODEL_K5T_40;
        upper = 40000;
    } else {
        found = MODEL_OTHER;
        upper = static_cast<std::uint32_t>(probe.startHz / 1000000);
    }
    return RESULT_OK;
}

// P_FREQUENCY in the layout given, from an image and a packet of its own, so that the object's
// packets and images stay as they are: a connection's check runs inside another exchange.
int K5THardWare::WriteOwnPlan(const ParameterLayout& layout, FrequencyPlan& plan)
{
    HardWareParametr image = Image(layout);
    image.SetValue(0, static_cast<double>(plan.startHz));
    image.SetValue(1, static_cast<double>(plan.points));
    image.SetValue(2, static_cast<double>(plan.stepHz));
    DevCommand packet;
    if (const int result = ExchangeIn(packet, XR_SET, image, false))
        return result;
    plan = {TruncToInt64(image.GetValue(0)), TruncToInt64(image.GetValue(2)), TruncToInt64(image.GetValue(1))};
    return RESULT_OK;
}

// A new connection may reach another instrument at the same address: it is identified again
// before anything is sent on it. The same model gets back the plan written last (the probes
// changed it); another model is refused, and kept for the message.
int K5THardWare::CheckModel()
{
    if (model == MODEL_UNKNOWN || identifying)
        return RESULT_OK;
    std::uint8_t found = MODEL_UNKNOWN;
    std::uint32_t upper = 0;
    if (const int result = ProbeModel(found, upper))
        return result;
    if (found != model || upper != upperFrequency) {
        foundModel = found;
        return ERR_MODEL_CHANGED;
    }
    if (!lastPlan)
        return RESULT_OK;
    FrequencyPlan plan = *lastPlan;
    return WriteOwnPlan(PlanLayout(model), plan);
}

// An optional probe runs without the manager, so that a refusal raises no event. A feature is
// there only when its probe was answered without error; a link error leaves it out and the
// identification goes on; a refused probe is followed by a reset, whose failure ends the
// identification.
int K5THardWare::Probe(const std::function<int()>& probe, bool& feature)
{
    int result;
    {
        ManagerDetached detached(*this, GetManager());
        result = probe();
    }
    feature = result == RESULT_OK;
    if (result >= 0)
        return RESULT_OK;
    const int reset = SendResetCommand();
    return reset < 0 ? reset : RESULT_OK;
}

int K5THardWare::ReadDates()
{
    int result;
    {
        ManagerDetached detached(*this, GetManager());
        result = ReadParam(pDates);
    }
    if (result == XR_UNKNOWN_COMMAND || result == XR_UNKNOWN_PARAMETER) {
        manufactureDate = fpgaDate = dspDate = 0;
        return SendResetCommand();
    }
    if (result < 0)
        return result;
    // The labels are found and the dates read in the instrument's own Windows-1251 text, whose
    // bytes need not all be characters.
    static const std::string manufactured = platform::Utf8ToCp1251("Изготовлен ");
    static const std::string dsp = platform::Utf8ToCp1251("Программа DSP от ");
    static const std::string fpga = platform::Utf8ToCp1251("Прошивка ПЛИС от ");
    const std::span<const std::uint8_t> body = pDates.Body();
    std::string_view raw(reinterpret_cast<const char*>(body.data()) + 2, body.size() - 2);
    const std::string text(raw.substr(0, raw.find('\0')));
    manufactureDate = DateAfter(text, manufactured);
    dspDate = DateAfter(text, dsp);
    fpgaDate = DateAfter(text, fpga);
    if (!text.empty() && text[0] >= '0' && text[0] <= '9')
        manufactureDate = common_lib::ParseBuildDate(text.c_str());
    return result;
}

void K5THardWare::GetInfo(sDeviceInfo& info) const
{
    info.model = model;
    info.manufactureDate = manufactureDate;
    info.fpgaDate = fpgaDate;
    info.dspDate = dspDate;
    info.amplitudeModulation = hasAmplitudeModulation;
    info.rfButton = hasRfButton;
    info.temperature = hasTemperature;
    info.generatorSync = hasGenSync;
    info.upperFrequency = upperFrequency;
}

// --- Sweep runs ---------------------------------------------------------------------------------

class K5THardWare::RunWait {
public:
    explicit RunWait(K5THardWare& owner) : awaiting(owner.awaitingRun) { awaiting = true; }
    ~RunWait() { awaiting = false; }
    RunWait(const RunWait&) = delete;
    RunWait& operator=(const RunWait&) = delete;

private:
    bool& awaiting;
};

void K5THardWare::WakeRunWait()
{
    exchanger->WakeWaits();
}

int K5THardWare::CheckSweepStatus(const DevCommand& packet)
{
    const int status = packet.SweepStatus();
    if (status < 0)
        ReportHardwareError(kSweepError);
    return status;
}

int K5THardWare::RunMeasurement(std::span<std::uint8_t> buffer, int& length, std::uint8_t* format)
{
    if (RunStopped())
        return WSAEINTR;
    AbortPendingRun();
    DevCommand packet(buffer.data(), static_cast<int>(buffer.size()));
    Address(packet, XR_RUN); // integer points are asked for, whatever the caller's format
    const RunWait wait(*this);
    const int result = syncInUsed ? exchanger->ExchangeAsync(&packet) : exchanger->Exchange(&packet);
    if (result == ERR_REPLY_INCOMPLETE)
        return ERR_WAITING_SYNC;
    if (result != RESULT_OK)
        return result;
    if (const int status = CheckReply(packet))
        return status;
    if (format)
        *format = packet.header.FlagB;
    length = packet.header.Length;
    if (const int status = CheckSweepStatus(packet); status < 0)
        return status;
    f_run_sent = false;
    return RESULT_OK;
}

int K5THardWare::StartRun(std::uint8_t format)
{
    if (const int result = SendRun(format))
        return result;
    return FinishStartRun();
}

int K5THardWare::SendRun(std::uint8_t format)
{
    if (RunStopped())
        return WSAEINTR;
    AbortPendingRun();
    AddressRun(runPacket, format);
    if (const int result = exchanger->SendStreamRequest(&runPacket))
        return result;
    f_run_sent = true; // its reply is owed from now on
    runHeaderPending = true;
    return RESULT_OK;
}

int K5THardWare::FinishStartRun()
{
    runHeaderPending = false;
    const RunWait wait(*this);
    if (const int result = exchanger->ReadStreamHeader(&runPacket)) {
        f_run_sent = false; // the exchanger dropped the connection with the reply
        return result;
    }
    if (const int status = CheckReply(runPacket)) {
        AbortRun(); // its body is not read: drop it with the connection
        return status;
    }
    runHeader = runPacket.header;
    return RESULT_OK;
}

int K5THardWare::get_data(std::span<std::uint8_t> buffer, int& length, std::uint8_t* format)
{
    if (!f_run_sent)
        throw std::runtime_error("K5THardWare::get_data.  if( !f_run_sent ) ");
    if (runHeaderPending)
        if (const int result = FinishStartRun())
            return result;
    DevCommand packet(buffer.data(), static_cast<int>(buffer.size()));
    packet.header = runHeader;
    const RunWait wait(*this);
    const int result = syncInUsed ? exchanger->PollStreamRest(&packet) : exchanger->ReadStreamRest(&packet);
    if (result == ERR_REPLY_INCOMPLETE)
        return ERR_WAITING_SYNC;
    if (result != RESULT_OK)
        return result;
    length = packet.header.Length;
    if (const int status = CheckSweepStatus(packet); status < 0)
        return status;
    if (format)
        *format = runHeader.FlagB;
    f_run_sent = false;
    return RESULT_OK;
}

int K5THardWare::AbortRun()
{
    // A connection that awaits the late answer of an end's RF-off carries no run: it is kept for
    // that answer.
    if (!f_run_sent && exchanger->LateReplyOwed())
        return RESULT_OK;
    exchanger->CloseTransport();
    std::this_thread::sleep_for(std::chrono::milliseconds(20));
    f_run_sent = false;
    runHeaderPending = false;
    return RESULT_OK;
}

void K5THardWare::AbortPendingRun()
{
    if (f_run_sent)
        AbortRun();
}

#include "windows/TPowerMeterThread.h"

#include "engine/CalculateData.h"
#include "engine/MeasurementTexts.h"
#include "link/DevCommand.h"
#include "link/GraphEvent.h"
#include "link/K5THardWare.h"
#include "link/ResultCodes.h"
#include "platform/EventLog.h"
#include "platform/common_lib.h"

#include <cmath>
#include <filesystem>
#include <limits>
#include <stdexcept>
#include <utility>

namespace {

const std::string FailureText = "Исключительная ситуация со следующим сообщением: ";
// What the user reads of a fault of the program; the log keeps the technical text.
const char* const StoppedByFaultText = "Работа индикатора мощности остановлена из-за сбоя в программе. "
                                       "Её можно запустить снова; подробности записаны в журнал программы.";
const std::string ReportFailedText = "Поток индикатора мощности не смог сообщить о сбое: ";

// Room for the longest sweep answer the thread reads: 12 bytes a point plus the status.
constexpr std::size_t BufferSize = 280000;

// Averaging exponents of a frequency sweep and of the single-point modes. Generating only, the
// instrument sweeps at the frequency sweep's averaging, whatever an indicator left before.
constexpr int SweepAveraging = 3;
constexpr int PointAveraging = 13;

// Instrument modes written to P_MODE.
constexpr int InstrumentGenerator = 1;
constexpr int InstrumentMeasure = 2;

// The value cut toward zero; a value that is not finite or does not fit throws.
template <class Int>
Int WholePart(double value)
{
    const double whole = std::trunc(value);
    if (!std::isfinite(whole) || whole < std::numeric_limits<Int>::min() ||
        whole > std::numeric_limits<Int>::max())
        throw std::range_error("value out of range");
    return static_cast<Int>(whole);
}

} // namespace

double AverageInput(std::span<const std::uint8_t> body, int length, int input, bool inDbm,
                    const CalculateData& characteristic, const PointFrequencies& frequencies)
{
    if (input < 0 || input > 2 || length < 0)
        return 0;
    const std::size_t bytes = std::min(static_cast<std::size_t>(length), body.size());
    if (bytes < SWEEP_STATUS_SIZE)
        return 0;
    const int points = static_cast<int>((bytes - SWEEP_STATUS_SIZE) / SWEEP_POINT_SIZE);
    if (points == 0)
        return 0;
    double sum = 0;
    for (int i = 0; i < points; ++i) {
        const double code = SweepCode(body.data(), i, input, RUN_FORMAT_INTEGER);
        sum += characteristic.CodeToPower(code, frequencies.At(i));
    }
    const double mean = sum / points;
    return inDbm ? mean : std::pow(10.0, mean / 10);
}

std::string PowerMeterErrorText(const std::string& message, int code, std::string_view file, int line)
{
    return message + "\r\nКод ошибки: 0x" + common_lib::IntToHexText(code) + " (" +
           std::to_string(code) + ")\r\n\r\n Исходный файл \"" +
           std::filesystem::path(file).filename().string() + "\", Строка " + std::to_string(line);
}

TPowerMeterThread::TPowerMeterThread(IPowerMeterView& window, K5THardWare* hardware,
                                     CalculateData* a, CalculateData* b, CalculateData* r,
                                     platform::IGuiInvoker& invoker)
    : Thread(invoker, "power meter"), window(window), hardware(hardware),
      characteristics{a, b, r}, buffer(BufferSize)
{
    hardware->SetManager(this);
    Resume();
}

TPowerMeterThread::~TPowerMeterThread()
{
    PostRequest(PowerMeterStopped, false, true);
    Finish();
    hardware->SetManager(nullptr);
}

void TPowerMeterThread::SetMode(int mode)
{
    {
        std::lock_guard lock(requestMutex);
        requested.mode = mode;
        changed = true;
    }
    Interrupt();
}

void TPowerMeterThread::SetIndicator(bool on)
{
    {
        std::lock_guard lock(requestMutex);
        requested.indicator = on;
        changed = true;
    }
    Interrupt();
}

void TPowerMeterThread::PostRequest(int mode, bool indicator, bool exit)
{
    {
        std::lock_guard lock(requestMutex);
        requested = {mode, indicator, exit};
        changed = true;
    }
    Interrupt();
}

void TPowerMeterThread::RepostCurrent()
{
    {
        std::lock_guard lock(requestMutex);
        changed = true;
    }
    Interrupt();
}

bool TPowerMeterThread::RunInterrupted() const
{
    std::lock_guard lock(requestMutex);
    return changed || requested.exit;
}

void TPowerMeterThread::WakeWaits()
{
    hardware->WakeRunWait();
}

void TPowerMeterThread::ProcessEvent(GraphEvent* event)
{
    delete event;
}

void TPowerMeterThread::SetManager(IEventProcessor* receiver)
{
    std::lock_guard lock(requestMutex);
    manager = receiver;
}

TPowerMeterThread::Request TPowerMeterThread::TakeRequest()
{
    std::lock_guard lock(requestMutex);
    current = requested;
    current.exit = current.exit || Terminated();
    changed = false;
    return current;
}

bool TPowerMeterThread::Changed() const
{
    std::lock_guard lock(requestMutex);
    return changed;
}

bool TPowerMeterThread::ExitRequested() const
{
    std::lock_guard lock(requestMutex);
    return requested.exit || Terminated();
}

void TPowerMeterThread::Park()
{
    for (;;) {
        // The wake count is taken before the request is looked at, so a request posted between
        // the look and the sleep still wakes the thread.
        const unsigned seen = WakeCount();
        if (Changed() || ExitRequested())
            return;
        if (!hardware->RfOffOwed())
            SleepUntilWoken(seen);
        else if (!SleepUntilWokenFor(seen, K5THardWare::OwedRfOffPause) && !Changed() && !ExitRequested())
            RetryOwedRfOff();
    }
}

// Parked with the RF-off of an earlier end owed (the link was lost, the instrument slow): its
// late answer settles it, or it goes out again once the instrument answers, waiting for it as a
// measurement does; the next request gives the try up at once. A write of the output since (the
// user's next mode) settled it. The user told it had not reached the instrument is told it has.
void TPowerMeterThread::RetryOwedRfOff()
{
    if (hardware->RetryOwedRfOff() != 0 || hardware->RfOffOwed())
        return;
    LogEvent(RfOffSentAgainText(hardware->InstrumentText()).c_str(), false);
    if (std::exchange(rfOffTold, false))
        Deliver(NewMessageEvent(this, RfOffReachedText(hardware->InstrumentText()), false, nullptr));
}

void TPowerMeterThread::Execute()
{
    // A request gives up whatever the step waits for: the sweep, or any other answer.
    hardware->SetRunStop([this] { return RunGivenUp(); });
    hardware->SetExchangeStop([this] { return RunGivenUp(); });
    for (;;) {
        try {
            if (TakeRequest().exit)
                break;
            if (RunStep() != 0 && !RecoverFromError())
                break;
        } catch (...) {
            // The instrument's failures come as result codes: this is a fault of the program
            // (a synchronised call among them). The window shows it and the thread waits for
            // the next request, unless the window cannot be told.
            if (!ReportFailure())
                break;
        }
    }
}

void TPowerMeterThread::AtEnd()
{
    hardware->SetRunStop({});
    hardware->SetExchangeStop({});
    SwitchRfOff();
}

bool TPowerMeterThread::ReportFailure()
{
    const std::string text = FailureText + platform::CurrentExceptionText();
    // The window is told first: the log may be slow to take the text.
    bool reported = true;
    try {
        ReportError(StoppedByFaultText);
    } catch (...) {
        reported = false;
        LogEvent((ReportFailedText + platform::CurrentExceptionText()).c_str(), false);
    }
    LogEvent(text.c_str(), false);
    return reported;
}

bool TPowerMeterThread::RecoverFromError()
{
    while (lastError != 0) {
        Park();
        if (ExitRequested())
            return false;
        lastError = 0;
        // Looked for with the request pending: not given up for it, but bounded as an end is.
        Check(hardware->Ending([this] { return hardware->SendResetCommand(); }));
    }
    return true;
}

// The thread's end: an RF-off that does not reach the instrument stays owed for the device's
// end, and goes to the log, not into a box: the window is closing.
void TPowerMeterThread::SwitchRfOff()
{
    if (const int result = hardware->SwitchRfOffAtEnd())
        LogEvent(RfOffNotSentText(hardware->InstrumentText(), result).c_str(), false);
}

// The set-up of a slow instrument outlasts a request: the RF output goes on only while the
// request being set up is the newest. Once another has come (■, the window closed) the step is
// given up (WSAEINTR, no failure) and the next step runs that one.
int TPowerMeterThread::SwitchRfOn()
{
    if (RunGivenUp())
        return WSAEINTR;
    int on = 1;
    return Check(hardware->SetOutputPower(&on, &power));
}

int TPowerMeterThread::RunStep()
{
    return current.indicator ? Measure() : Generate();
}

// Indicator on: the instrument measures, with the generator in the requested mode or with the
// RF output off.
int TPowerMeterThread::Measure()
{
    GatherSettings();
    if (const int r = current.mode == PowerMeterStopped ? StopGeneratorKeepingPower(InstrumentMeasure)
                                                        : ProgramSweep(InstrumentMeasure))
        return r;
    if (current.mode == PowerMeterStopped)
        ReportGeneratorStopped();
    ShowSettings();
    return RunSweeps(true);
}

// Indicator off: the instrument only generates.
int TPowerMeterThread::Generate()
{
    if (current.mode == PowerMeterStopped) {
        if (const int r = StopGeneratorKeepingPower(InstrumentGenerator))
            return r;
        hardware->AbortRun();
        ReportGeneratorStopped();
        Park();
        return 0;
    }
    GatherSettings();
    if (const int r = ProgramSweep(InstrumentGenerator))
        return r;
    ShowSettings();
    if (current.mode == PowerMeterFixedFrequency) {
        Park();
        return 0;
    }
    return RunSweeps(false);
}

// The requested generator mode (1, 2 or 3) for measuring or for generating only; the two differ
// in the order of the writes and in the averaging: a frequency sweep's for generating only, so
// that the sweep's pace is its own.
int TPowerMeterThread::ProgramSweep(int instrumentMode)
{
    int mode = instrumentMode;
    if (const int r = Check(hardware->SetMode(&mode)))
        return r;
    const bool measuring = instrumentMode == InstrumentMeasure;
    int averaging = !measuring || current.mode == PowerMeterFrequencySweep ? SweepAveraging : PointAveraging;
    if (const int r = Check(hardware->SetAveragingAndInputs(&averaging, false, true, true, true)))
        return r;
    if (measuring) {
        if (const int r = ProgramAmplitudeModulation())
            return r;
        if (const int r = ProgramSynchronisation())
            return r;
    } else {
        if (const int r = ProgramSynchronisation())
            return r;
        if (const int r = ProgramAmplitudeModulation())
            return r;
        if (const int r = SwitchRfOn())
            return r;
    }
    if (current.mode == PowerMeterFrequencySweep) {
        if (const int r = SweepByStep())
            return r;
    } else if (const int r = ProgramSinglePoint()) {
        return r;
    }
    if (measuring)
        if (const int r = SwitchRfOn())
            return r;
    // The sweep's form sets the RF output sweeping: like the RF-on it goes out only while the
    // request being set up is the newest.
    if (current.mode == PowerMeterPowerSweep)
        return RunGivenUp() ? WSAEINTR : Check(hardware->SetPowerSweep(&power, &stopPower, &powerStep));
    return 0;
}

int TPowerMeterThread::ProgramSynchronisation()
{
    int first = 0;
    if (const int r = Check(hardware->SetSyncOut(&syncOutMode, &syncOutInvert, &syncOutDuration)))
        return r;
    if (const int r = Check(hardware->SetSyncIn(&syncInMode, &syncInInvert)))
        return r;
    if (const int r = Check(hardware->SetPointDwell(&first, &dwell)))
        return r;
    return Check(hardware->SetExtRefGen(&externalReference));
}

// Written only to an instrument that has amplitude modulation; off, it goes out neutral.
int TPowerMeterThread::ProgramAmplitudeModulation()
{
    sDeviceInfo info;
    hardware->GetInfo(info);
    if (!info.amplitudeModulation)
        return 0;
    if (amOn)
        return Check(hardware->SetAmplitudeModulation(&amOn, &amLevel1, &amTime1, &amLevel2, &amTime2));
    int off = 0;
    double level1 = 0.0, level2 = 0.0;
    std::int16_t time1 = 1, time2 = 1;
    return Check(hardware->SetAmplitudeModulation(&off, &level1, &time1, &level2, &time2));
}

// The instrument sweeps whole steps from the start up to the window's stop, its last point at
// most a step below it: the stop and the step stay the user's. The answer is held against what
// was sent: a stop it ends short of by a step sent or more (a count it cut) is shown, and so is
// its step, but for a sweep of one frequency, whose step (1 Hz) is none of the user's.
int TPowerMeterThread::SweepByStep()
{
    const double sentStop = stop;
    const double sentStep = step;
    if (const int r = Check(hardware->SetFrequencySweepByStep(&start, &stop, &step)))
        return r;
    if (stop == start)
        step = sentStep;
    if (stop <= sentStop && sentStop - stop < sentStep)
        stop = sentStop;
    return 0;
}

// One point at the start frequency; the window's stop frequency stays as it is.
int TPowerMeterThread::ProgramSinglePoint()
{
    double pointStop = start;
    int points = 1;
    return Check(hardware->SetFrequencySweep(&pointStop, &start, &points));
}

// The generator stopped (RF output off) in the given instrument mode, as every end switches the
// output off: within the short bound, the RF-off sent whatever the mode's writes gave, and the
// user told when it did not reach the instrument. The power the window shows stays the user's.
int TPowerMeterThread::StopGeneratorKeepingPower(int instrumentMode)
{
    const int result =
        hardware->SwitchRfOffAtEnd(power, [&] { return ProgramStoppedGenerator(instrumentMode); });
    if (result == 0 || !hardware->RfOffOwed())
        return Check(result);
    lastError = result;
    rfOffTold = true;
    ReportError(RfOffNotSentText(hardware->InstrumentText(), result));
    return result;
}

int TPowerMeterThread::ProgramStoppedGenerator(int instrumentMode)
{
    int mode = instrumentMode;
    if (const int r = hardware->SetMode(&mode))
        return r;
    if (instrumentMode != InstrumentMeasure)
        return 0;
    int averaging = PointAveraging;
    if (const int r = hardware->SetAveragingAndInputs(&averaging, false, true, true, true))
        return r;
    double pointStop = start;
    int points = 1;
    return hardware->SetFrequencySweep(&pointStop, &start, &points);
}

int TPowerMeterThread::RunSweeps(bool evaluate)
{
    for (;;) {
        if (Changed())
            return EndRounds();
        int length = 0;
        std::uint8_t format = RUN_FORMAT_INTEGER;
        const int result = hardware->RunMeasurement(buffer, length, &format);
        if (K5THardWare::GivenUpForTheStop(result)) // for the request
            return EndRounds();
        if (result == ERR_WAITING_SYNC) {
            ShowSyncWait(true);
            continue;
        }
        ShowSyncWait(false);
        if (result != 0)
            return Check(result);
        if (evaluate) {
            Synchronize([&] { inDbm = window.ReadUnitChoices(); });
            // Only a frequency sweep steps the frequency from point to point.
            const PointFrequencies frequencies{
                start, current.mode == PowerMeterFrequencySweep ? step : 0.0,
                useSynthesizerFrequency, correctionFrequency};
            for (int input = 0; input < 3; ++input)
                readings[input] = AverageInput(buffer, length, input, inDbm[input],
                                               *characteristics[input], frequencies);
            Synchronize([&] { window.ShowReadings(readings, inDbm); });
        }
    }
}

// A request ends the rounds: a run waiting for its synchronisation pulse is abandoned and the
// synchronisation input switched off before the next step.
int TPowerMeterThread::EndRounds()
{
    ShowSyncWait(false);
    if (syncInMode == 0)
        return 0;
    hardware->AbortRun();
    int off = 0;
    // Ended for the request: not given up for it, but bounded as an end is.
    return Check(hardware->Ending([&] { return hardware->SetSyncIn(&off, &syncInInvert); }));
}

void TPowerMeterThread::GatherSettings()
{
    PowerMeterControls c;
    Synchronize([&] {
        inDbm = window.ReadUnitChoices();
        c = window.ReadControls();
    });
    try {
        amOn = c.modeIndex == 1 ? 1 : 0;
        amLevel1 = c.amLevel1;
        amTime1 = WholePart<std::int16_t>(c.amInterval1 * 10);
        amLevel2 = c.amLevel2;
        amTime2 = WholePart<std::int16_t>(c.amInterval2 * 10);
        start = c.start;
        stop = c.stop;
        step = c.step;
        power = c.power;
        stopPower = c.stopPower;
        powerStep = c.powerStep;
        syncOutDuration = WholePart<int>(c.syncOutDuration);
        dwell = WholePart<int>(c.dwell);
        useSynthesizerFrequency = c.useSynthesizerFrequency;
        correctionFrequency = c.correctionFrequency;
    } catch (const std::range_error&) {
        // A value the settings cannot hold: it and the values after it keep what they were.
    }
    syncOutMode = c.syncOutMode;
    syncInMode = c.syncInMode;
    syncInInvert = c.syncInInvert;
    syncOutInvert = c.syncOutInvert;
    externalReference = c.externalReference;
}

void TPowerMeterThread::ShowSettings()
{
    PowerMeterControls accepted;
    accepted.amLevel1 = amLevel1;
    accepted.amInterval1 = amTime1 * 0.1;
    accepted.amLevel2 = amLevel2;
    accepted.amInterval2 = amTime2 * 0.1;
    accepted.start = start;
    accepted.stop = stop;
    accepted.step = step;
    accepted.power = power;
    accepted.stopPower = stopPower;
    accepted.powerStep = powerStep;
    accepted.dwell = dwell;
    accepted.correctionFrequency = correctionFrequency;
    Synchronize([&] { window.ShowAccepted(accepted); });
}

void TPowerMeterThread::ReportGeneratorStopped()
{
    Deliver(NewGraphEvent(this, graph_event::TypeControl, graph_event::KindGeneratorStopped, "", nullptr));
}

void TPowerMeterThread::ShowSyncWait(bool waitingNow)
{
    if (waitingNow == waiting)
        return;
    waiting = waitingNow;
    Synchronize([&] { window.ShowSyncWait(waitingNow); });
}

int TPowerMeterThread::Check(int result, const char* file, int line)
{
    // A step given up for the newest request is no failure: the next step runs that one.
    if (result != 0 && !K5THardWare::GivenUpForTheStop(result)) {
        lastError = result;
        sDeviceInfo info;
        hardware->GetInfo(info);
        ReportError(PowerMeterErrorText(InstrumentCodeText(result, info, hardware->FoundModel()), result,
                                        file, line));
    }
    return result;
}

// The window shows the thread stopped with the indicator off, so the request becomes that too:
// the next request then starts from what the window shows.
void TPowerMeterThread::ReportError(const std::string& text)
{
    {
        std::lock_guard lock(requestMutex);
        requested.mode = current.mode = PowerMeterStopped;
        requested.indicator = current.indicator = false;
        changed = false;
    }
    Deliver(NewGraphEvent(this, graph_event::TypeControl, graph_event::KindPowerMeterStopped, "",
                          nullptr));
    Deliver(NewMessageEvent(this, text, true, nullptr));
}

void TPowerMeterThread::Deliver(GraphEvent* event)
{
    IEventProcessor* receiver;
    {
        std::lock_guard lock(requestMutex);
        receiver = manager;
    }
    if (!receiver) {
        delete event;
        return;
    }
    Synchronize([&] { receiver->ProcessEvent(event); });
}

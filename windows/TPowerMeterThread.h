#pragma once
// The worker of the power meter and generator window. It programs the instrument for the
// requested generator mode and, with the indicator on, runs sweeps over and over and turns the
// detector codes of inputs A, B and R into mean powers for the window.
//
// Requests (mode, indicator, exit) come from the GUI thread and end the step in progress; the
// thread takes the newest request at the start of each step. A step that has nothing more to do
// (generator stopped, fixed frequency without the indicator) parks until the next request. A
// failed step is reported (a stopped event, then an error event with the text of
// PowerMeterErrorText) and leaves the thread parked in an error state; the next request resets
// the instrument and, once that succeeds, runs the newest request. The exit request switches the
// RF output off and ends the thread. A request gives up whatever the step waits for at once (the
// sweep being read, whatever its averaging and points, or any other answer). Stopping the
// generator and the end switch the output off as every end does (K5THardWare::SwitchRfOffAtEnd):
// within its short bound; an RF-off that did not reach the instrument is told (the end's goes to
// the log) and, while the thread is parked, sent again until it does. Once the generator is
// stopped (RF output off) the window is told (KindGeneratorStopped).
//
// Threads: the request calls are for the GUI thread; the window's controls are read and written
// only through IPowerMeterView inside synchronised calls, and events reach the manager the same
// way, so the GUI thread must keep serving the invoker (Finish and WaitFor do). The instrument
// object and the characteristics are borrowed and must outlive the thread.
#include "link/EventProcessor.h"
#include "platform/Thread.h"

#include <array>
#include <cstdint>
#include <mutex>
#include <span>
#include <string>
#include <string_view>
#include <vector>

class CalculateData;
class K5THardWare;

// Generator modes of a request.
enum PowerMeterMode : std::uint8_t {
    PowerMeterStopped = 0,
    PowerMeterFrequencySweep = 1,
    PowerMeterPowerSweep = 2,
    PowerMeterFixedFrequency = 3,
};

// The window's controls as the thread reads them (units of the controls: MHz, dBm, ms, µs) and
// the accepted values it shows back.
struct PowerMeterControls {
    int modeIndex = 0; // the state index of the selected mode node (1: amplitude modulation)
    double amLevel1 = 0, amInterval1 = 0, amLevel2 = 0, amInterval2 = 0;
    double start = 0, stop = 0, step = 0;
    double power = 0, stopPower = 0, powerStep = 0;
    double syncOutDuration = 0;
    double dwell = 0;
    bool useSynthesizerFrequency = true;
    double correctionFrequency = 0;
    int syncOutMode = 0, syncInMode = 0;
    bool syncInInvert = false, syncOutInvert = false, externalReference = false;
};

// The window as its thread sees it. Every call runs on the GUI thread.
class IPowerMeterView {
public:
    virtual ~IPowerMeterView() = default;
    virtual PowerMeterControls ReadControls() = 0;
    // Writes back what the instrument accepted: AM levels and intervals, start, stop and step
    // frequency, power, stop power, power step, dwell and correction frequency.
    virtual void ShowAccepted(const PowerMeterControls& accepted) = 0;
    virtual void ShowSyncWait(bool waiting) = 0;
    // Per input A, B, R: its unit list shows dBm.
    virtual std::array<bool, 3> ReadUnitChoices() = 0;
    // The readings in the units they were computed in (per input: dBm, else mW).
    virtual void ShowReadings(const std::array<double, 3>& readings,
                              const std::array<bool, 3>& inDbm) = 0;
};

// The frequency (MHz) each point of a sweep answer was measured at, for the detector correction.
struct PointFrequencies {
    double start = 0, step = 0;
    bool useSynthesizer = true; // else every point is corrected at `correction`
    double correction = 0;
    double At(int point) const { return useSynthesizer ? start + point * step : correction; }
};

// Mean power of one input (0 A, 1 B, 2 R) over the points of a sweep answer body of `length`
// bytes (12 bytes a point, then a 2-byte status): the mean of the points in dBm, in mW when
// `inDbm` is false. 0 for an input outside 0..2 or an answer without points. A length beyond the
// buffer counts only the bytes the buffer holds.
double AverageInput(std::span<const std::uint8_t> body, int length, int input, bool inDbm,
                    const CalculateData& characteristic, const PointFrequencies& frequencies);

// The error text of a failed step: the code's message (InstrumentCodeText), the code in
// hexadecimal and decimal and the place of the step (the file's name without folders, the line).
std::string PowerMeterErrorText(const std::string& message, int code, std::string_view file, int line);

class TPowerMeterThread final : public platform::Thread, public IEventProcessor {
public:
    // Starts running at once: the first step sets the generator mode with the RF output off and
    // parks. Makes itself the receiver of the instrument object's events.
    TPowerMeterThread(IPowerMeterView& window, K5THardWare* hardware, CalculateData* a,
                      CalculateData* b, CalculateData* r, platform::IGuiInvoker& invoker);
    // Posts the exit request and waits for the end, serving the synchronised calls.
    ~TPowerMeterThread() override;

    void SetMode(int mode);
    void SetIndicator(bool on);
    void PostRequest(int mode, bool indicator, bool exit);
    // The current step ends and the next one re-reads the window, running the newest request
    // (a request still pending is kept, not replaced by the one being run).
    void RepostCurrent();

    // Events of the instrument object are dropped: the thread reports the result codes itself.
    void ProcessEvent(GraphEvent* event) override;
    // The receiver of the thread's own events (the window); set before the first request.
    void SetManager(IEventProcessor* receiver) override;
    IEventProcessor* GetProcessor() override { return this; }

protected:
    void Execute() override;
    // A request gives up the sweep being read.
    bool RunInterrupted() const override;
    void WakeWaits() override;
    // The RF output off, whatever ended the thread.
    void AtEnd() override;

private:
    struct Request {
        int mode = PowerMeterStopped;
        bool indicator = false;
        bool exit = false;
    };

    // The newest request becomes the current one; changed is cleared.
    Request TakeRequest();
    bool Changed() const;
    bool ExitRequested() const;
    // Sleeps until a request arrives (one posted before the call counts).
    void Park();
    // Waits for a request, then resets the instrument until that succeeds: false when the exit
    // was requested meanwhile.
    bool RecoverFromError();
    void SwitchRfOff();
    void RetryOwedRfOff();
    int SwitchRfOn();
    void ReportGeneratorStopped();

    int RunStep();
    int Measure();
    int Generate();
    int ProgramSweep(int instrumentMode);
    int ProgramSynchronisation();
    int ProgramAmplitudeModulation();
    int SweepByStep();
    int ProgramSinglePoint();
    int StopGeneratorKeepingPower(int instrumentMode);
    int ProgramStoppedGenerator(int instrumentMode);
    // Rounds of sweeps until a request arrives; `evaluate` shows the inputs' mean powers.
    int RunSweeps(bool evaluate);
    int EndRounds();

    void GatherSettings();
    void ShowSettings();
    void ShowSyncWait(bool waitingNow);

    // 0 passes; any other result is the failure of the step at the caller's file and line,
    // reported. The defaults take the place of the call (GCC and clang alike).
    int Check(int result, const char* file = __builtin_FILE(), int line = __builtin_LINE());
    // The stopped event, then the error text: the window shows the thread stopped.
    void ReportError(const std::string& text);
    // Inside a catch block: logs the exception and reports it as an error; false when the
    // report failed as well (logged too).
    bool ReportFailure();
    void Deliver(GraphEvent* event);

    IPowerMeterView& window;
    K5THardWare* const hardware;
    const std::array<CalculateData*, 3> characteristics;
    IEventProcessor* manager = nullptr;

    mutable std::mutex requestMutex;
    Request requested;    // guarded by requestMutex
    bool changed = false; // guarded by requestMutex
    Request current;      // the worker's copy

    // The worker's settings: the instrument writes the accepted values back into them.
    int amOn = 0;
    double amLevel1 = 0, amLevel2 = 0;
    std::int16_t amTime1 = 1, amTime2 = 1; // units of 0.1 ms
    double start = 0, stop = 0, step = 0;
    double power = 0, stopPower = 0, powerStep = 0;
    int syncOutDuration = 0;
    int dwell = 0; // ms
    bool useSynthesizerFrequency = true;
    double correctionFrequency = 0;
    int syncOutMode = 0, syncInMode = 0;
    bool syncInInvert = false, syncOutInvert = false, externalReference = false;

    int lastError = 0;
    bool rfOffTold = false; // the user was told the RF-off did not reach the instrument
    bool waiting = false;
    std::array<double, 3> readings{};
    std::array<bool, 3> inDbm{true, true, true};
    std::vector<std::uint8_t> buffer; // the body of the last sweep answer
};

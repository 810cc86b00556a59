#pragma once
// What the device filters that drive a K5THardWare share: the borrowed instrument object, the
// owned parameter list read and written by name, the result of the last instrument call, the
// text of the last event the instrument object sent, and the plain instrument operations of a
// device filter. `Base` is DeviceFilter or DeviceFilterWithCalib.
#include <cstdint>
#include <initializer_list>
#include <span>
#include <string>

#include "engine/Filter.h"
#include "engine/MeasurementTexts.h"
#include "engine/SyncWaitIndicator.h"
#include "engine/ParamsListOwner.h"
#include "link/GraphEvent.h"
#include "link/K5THardWare.h"
#include "link/ResultCodes.h"

// Returns the failing step's code from the calling member function after reporting it through
// the filter's Fail (code, source line); a step given up on the thread's stop is not reported.
#define K5T_TRY(call)                                                                              \
    do {                                                                                           \
        if (const int result_ = (call); result_ != 0)                                              \
            return this->FailUnlessStopped(result_, __LINE__);                                     \
    } while (0)

// Adds the inputs A, B and R that an input code uses (1 A, 2 B, 3 R, 4 A and R, 5 B and R).
inline void EnableInputs(std::uint8_t input, bool& a, bool& b, bool& r)
{
    a = a || input == 1 || input == 4;
    b = b || input == 2 || input == 5;
    r = r || input == 3 || input == 4 || input == 5;
}

template <class Base>
class InstrumentFilter : public Base {
public:
    ParamsList GetParams() override { return params; }
    void AttachHardware() override { hardware->SetManager(this->GetProcessor()); }
    // Sent by the worker at its start: given up for its stop, as the measurement's exchanges are.
    int ResetHardware() override { return hardware->SendResetCommand(); }
    int SwitchRfOff() override { return hardware->SwitchRfOffAtEnd(); }
    bool RfOffOwed() const override { return hardware->RfOffOwed(); }
    int RetryOwedRfOff() override { return hardware->RetryOwedRfOff(); }
    std::string InstrumentName() const override { return hardware->InstrumentText(); }
    int StopHardware() override { return hardware->AbortRun(); }
    void SetRunStop(std::function<bool()> stop) override
    {
        hardware->SetExchangeStop(stop);
        hardware->SetRunStop(std::move(stop));
    }
    void WakeRunWait() override { hardware->WakeRunWait(); }
    // Events of the instrument object: their text is kept for the next error report.
    void ProcessEvent(GraphEvent* event) override
    {
        instrumentMessage = event->GetEventName();
        delete event;
    }

    K5THardWare* GetHardware() const { return hardware; }

protected:
    // Parameters named by `keys`, in that order, each an integer 0 except "Mode" with 2.
    InstrumentFilter(std::string name, K5THardWare* hardware, std::initializer_list<const char*> keys)
        : Base(std::move(name)), hardware(hardware)
    {
        for (const char* key : keys)
            params.push_back(new Parametr(key, std::string(key) == "Mode" ? 2 : 0));
    }

    int IntParam(const std::string& key) { return owner.GetValue(key).ToInt(); }
    // A count: below 1 taken as 1.
    unsigned CountParam(const std::string& key)
    {
        const int value = IntParam(key);
        return value < 1 ? 1u : static_cast<unsigned>(value);
    }
    double DoubleParam(const std::string& key) { return owner.GetValue(key).ToDouble(); }
    bool BoolParam(const std::string& key) { return owner.GetValue(key).ToBool(); }
    void SetParam(const std::string& key, const platform::Variant& value) { owner.SetValue(key, value); }

    // Reports a failing instrument call: the message the instrument gave for it (the result
    // code's own when it gave none) and the code. The message serves this failure only.
    virtual int Fail(int code, int line)
    {
        return Report(code, line, instrumentMessage.empty() ? CodeText(code) : instrumentMessage);
    }
    // Reports a failure of the step at `line` in `message`, with the code.
    virtual int Report(int code, int /*line*/, const std::string& message)
    {
        errorCode = code;
        Raise(NewMessageEvent(this, InstrumentErrorText(message, code), true, nullptr));
        instrumentMessage.clear();
        return code;
    }
    // A sweep's reply of `length` bytes where its plan asks `expected` (another window's plan,
    // a reply cut short): reported with what came back.
    int FailReplyLength(int length, int expected, int line)
    {
        return Report(length < expected ? ERR_BYTES_MISSING : ERR_REPLY_TOO_LONG, line,
                      ReplyLengthText(length, expected));
    }
    // Fail, but for a step given up on the thread's stop, which is no failure.
    int FailUnlessStopped(int code, int line)
    {
        return K5THardWare::GivenUpForTheStop(code) ? code : Fail(code, line);
    }
    // The code's message with what the instrument's identification tells of it.
    std::string CodeText(int code) const
    {
        sDeviceInfo info;
        hardware->GetInfo(info);
        return InstrumentCodeText(code, info, hardware->FoundModel());
    }
    void Notify(const std::string& name, void* data = nullptr) { Raise(NewNotification(this, name, data)); }

    // Writes the reference generator choice and the synchronisation outputs and input from the
    // filter's keys (the input state is the caller's and comes back as the instrument took it);
    // the pulse duration the instrument accepted goes back into its key.
    int WriteSyncSettings(int points, int& inState)
    {
        bool externalReference = BoolParam("use_ext_ref_gen");
        bool ramp = BoolParam("use_ramp_gen");
        int outState = IntParam("sync_out_state");
        bool outInversion = BoolParam("sync_out_inversion");
        int duration = IntParam("sync_out_duration");
        bool inInversion = BoolParam("sync_in_inversion");
        K5T_TRY(hardware->SetExtRefGen(&externalReference));
        K5T_TRY(hardware->SetSyncOut2(&ramp, points));
        K5T_TRY(hardware->SetSyncOut(&outState, &outInversion, &duration));
        K5T_TRY(hardware->SetSyncIn(&inState, &inInversion));
        SetParam("sync_out_duration", duration);
        return 0;
    }

    // Reads the data of the started run. While the instrument waits for its sync signal the
    // wait form is shown when due and the result is FILTER_WAITING_SYNC; once the data are in,
    // a shown form is hidden again.
    int ReadStartedRun(std::span<std::uint8_t> buffer, int& length, std::uint8_t& format,
                       SyncWaitIndicator& wait, bool syncInActive)
    {
        const int read = hardware->get_data(buffer, length, &format);
        if (read == ERR_WAITING_SYNC && syncInActive) {
            if (auto text = wait.Poll(hardware->GetAddressText()))
                Raise(NewGraphEvent(this, graph_event::TypeControl, graph_event::KindShowSyncWait,
                                    *text, nullptr));
            return FILTER_WAITING_SYNC;
        }
        if (read != 0)
            return FailUnlessStopped(read, __LINE__);
        if (wait.IsWaiting()) {
            Raise(NewGraphEvent(this, graph_event::TypeControl, graph_event::KindHideSyncWait, "",
                                nullptr));
            wait.Reset();
        }
        return 0;
    }

    // Hands an event to the manager (the worker thread).
    void Raise(GraphEvent* event) { EventProcessor::ProcessEvent(event); }
    // Asks the manager a question; true when it was answered Yes.
    bool Ask(const std::string& question)
    {
        GraphEvent* event = NewQuestionEvent(this, question, nullptr);
        Raise(event);
        const int* answer = static_cast<int*>(event->GetEventData());
        const bool yes = answer && *answer == graph_event::AnswerYes;
        delete answer;
        delete event;
        return yes;
    }

    K5THardWare* hardware;
    ParamsList params;
    ParamsListOwner owner{&params};
    int errorCode = 0;
    std::string instrumentMessage;
};

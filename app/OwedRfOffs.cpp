#include "app/OwedRfOffs.h"

#include "engine/ErrorCodeText.h"
#include "engine/MeasurementTexts.h"
#include "link/CommandExchanger.h"
#include "link/EthernetInterface.h"
#include "link/K5THardWare.h"
#include "link/LiveOutputs.h"
#include "platform/EventLog.h"

#include <condition_variable>
#include <list>
#include <mutex>
#include <thread>

namespace {

void Log(const std::string& text)
{
    LogEvent(text.c_str(), false);
}

// One owed RF-off and the thread that tries it. The thread alone uses the link and the
// instrument object; the others only ask it to stop.
class OwedRfOff {
public:
    OwedRfOff(std::unique_ptr<CommandExchanger> exchanger, std::unique_ptr<K5THardWare> hardware)
        : exchanger_(std::move(exchanger)), hardware_(std::move(hardware)),
          address_(EthernetInterface::InstrumentAddress(exchanger_->GetAddress())),
          port_(exchanger_->GetPort()), instrument_(hardware_->InstrumentText())
    {
        hardware_->SetExchangeStop([this] { return Stopping(); });
        thread_ = std::thread([this] { Run(); });
    }
    ~OwedRfOff()
    {
        Stop(Why::ProgramEnds);
        Finish();
        hardware_.reset(); // the exchanger calls back into it: it goes first
    }
    OwedRfOff(const OwedRfOff&) = delete;
    OwedRfOff& operator=(const OwedRfOff&) = delete;

    enum class Why { None, TakenBack, ProgramEnds };
    // The tries end: the one under way is given up, and at the program's end one last try, as an
    // end, goes out.
    void Stop(Why why)
    {
        {
            std::lock_guard lock(mutex_);
            if (why_ == Why::None)
                why_ = why;
        }
        woken_.notify_all();
        hardware_->WakeRunWait();
    }
    // Waits for the thread's end.
    void Finish()
    {
        if (thread_.joinable())
            thread_.join();
    }
    bool At(const std::string& address, int port) const { return port == port_ && address == address_; }
    // After the thread's end: whether it is still owed, and to which instrument.
    bool StillOwed() const { return owed_; }
    const std::string& Instrument() const { return instrument_; }

private:
    bool Stopping() const
    {
        std::lock_guard lock(mutex_);
        return why_ != Why::None;
    }
    // Sleeps a pause between tries: false once stopped.
    bool Pause()
    {
        std::unique_lock lock(mutex_);
        return !woken_.wait_for(lock, K5THardWare::OwedRfOffPause, [this] { return why_ != Why::None; });
    }
    void Run()
    {
        int result = hardware_->SwitchOwedRfOff();
        while (hardware_->RfOffOwed() && Pause())
            result = hardware_->RetryOwedRfOff();
        Why why;
        {
            std::lock_guard lock(mutex_);
            why = why_;
        }
        if (why == Why::ProgramEnds && hardware_->RfOffOwed())
            result = hardware_->SwitchOwedRfOff();
        owed_ = why != Why::TakenBack && hardware_->RfOffOwed();
        if (!owed_ && why != Why::TakenBack)
            Log(RfOffSentAgainText(instrument_));
        else if (owed_)
            Log("Выход СВЧ прибора " + instrument_ + " не выключен: " + ErrorCodeText(result) +
                " (код " + std::to_string(result) + ")");
    }

    std::unique_ptr<CommandExchanger> exchanger_;
    std::unique_ptr<K5THardWare> hardware_;
    const std::string address_;
    const int port_;
    const std::string instrument_;
    mutable std::mutex mutex_;
    std::condition_variable woken_;
    Why why_ = Why::None;
    bool owed_ = true;
    std::thread thread_;
};

// The RF-offs still being tried.
class Owed {
public:
    Owed() { live_outputs::SetSwitchingOnHook(&TakeBackAt); }
    ~Owed()
    {
        live_outputs::SetSwitchingOnHook(nullptr);
        End();
    }

    void Add(std::unique_ptr<CommandExchanger> exchanger, std::unique_ptr<K5THardWare> hardware)
    {
        std::lock_guard lock(mutex_);
        tries_.push_back(std::make_unique<OwedRfOff>(std::move(exchanger), std::move(hardware)));
    }
    std::vector<std::string> End()
    {
        std::list<std::unique_ptr<OwedRfOff>> ending;
        {
            std::lock_guard lock(mutex_);
            ending.swap(tries_);
        }
        for (const auto& owed : ending)
            owed->Stop(OwedRfOff::Why::ProgramEnds);
        std::vector<std::string> stillOwed;
        for (const auto& owed : ending) {
            owed->Finish(); // its last try done
            if (owed->StillOwed())
                stillOwed.push_back(owed->Instrument());
        }
        return stillOwed;
    }
    // An RF-on at address:port (the tries' own instrument objects only ever switch it off): the
    // RF-offs owed there are taken back, the tries under way given up, before the RF-on goes out.
    void TakeBack(const std::string& address, int port)
    {
        std::list<std::unique_ptr<OwedRfOff>> taken;
        {
            std::lock_guard lock(mutex_);
            if (tries_.empty())
                return;
            const std::string instrument = EthernetInterface::InstrumentAddress(address);
            for (auto it = tries_.begin(); it != tries_.end();) {
                const bool there = (*it)->At(instrument, port);
                auto next = std::next(it);
                if (there)
                    taken.splice(taken.end(), tries_, it);
                it = next;
            }
        }
        for (const auto& owed : taken)
            owed->Stop(OwedRfOff::Why::TakenBack);
    } // the tries taken back have ended

private:
    static void TakeBackAt(const std::string& address, int port);

    std::mutex mutex_;
    std::list<std::unique_ptr<OwedRfOff>> tries_;
};

Owed& Tried()
{
    static Owed owed;
    return owed;
}

void Owed::TakeBackAt(const std::string& address, int port)
{
    Tried().TakeBack(address, port);
}

} // namespace

void SendOwedRfOff(std::unique_ptr<CommandExchanger> exchanger,
                   std::unique_ptr<K5THardWare> hardware)
{
    Tried().Add(std::move(exchanger), std::move(hardware));
}

std::vector<std::string> EndOwedRfOffs()
{
    return Tried().End();
}

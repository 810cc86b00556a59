#include "app/OwedRfOffs.h"

#include "engine/ErrorCodeText.h"
#include "link/CommandExchanger.h"
#include "link/K5THardWare.h"
#include "platform/EventLog.h"

#include <mutex>
#include <string>
#include <thread>
#include <vector>

namespace {

// The sends under way; joined by WaitForOwedRfOffs, and at the latest when the program's
// statics go.
class Sends {
public:
    ~Sends() { WaitAll(); }
    void Add(std::thread send)
    {
        std::lock_guard lock(mutex);
        threads.push_back(std::move(send));
    }
    void WaitAll()
    {
        std::vector<std::thread> taken;
        {
            std::lock_guard lock(mutex);
            taken.swap(threads);
        }
        for (std::thread& send : taken)
            send.join();
    }

private:
    std::mutex mutex;
    std::vector<std::thread> threads;
};

Sends& UnderWay()
{
    static Sends sends;
    return sends;
}

void Send(CommandExchanger& exchanger, K5THardWare& hardware)
{
    if (const int result = hardware.SwitchOwedRfOff())
        LogEvent(("Выход СВЧ прибора " + exchanger.GetAddress() + " не выключен: " +
                  ErrorCodeText(result) + " (код " + std::to_string(result) + ")")
                     .c_str(),
                 false);
}

} // namespace

void SendOwedRfOff(std::unique_ptr<CommandExchanger> exchanger,
                   std::unique_ptr<K5THardWare> hardware)
{
    UnderWay().Add(
        std::thread([exchanger = std::move(exchanger), hardware = std::move(hardware)]() mutable {
            Send(*exchanger, *hardware);
            hardware.reset(); // the exchanger calls back into it: it goes first
            exchanger.reset();
        }));
}

void WaitForOwedRfOffs()
{
    UnderWay().WaitAll();
}

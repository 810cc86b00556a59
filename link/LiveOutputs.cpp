#include "link/LiveOutputs.h"

#include "link/CommandExchanger.h"
#include "link/EthernetInterface.h"
#include "link/K5THardWare.h"

#include <atomic>
#include <cstdlib>
#include <map>
#include <memory>
#include <mutex>
#include <vector>

namespace live_outputs {

namespace {

struct Output {
    std::string address;
    int port = 0;
    bool mayBeOn = false;
};

struct Outputs {
    std::mutex mutex;
    std::map<const void*, Output> byOwner;
};

Outputs& Recorded()
{
    static Outputs outputs;
    return outputs;
}

// The RF-off on a connection of its own, by an instrument object of its own (not identified: no
// model check), with the end's bounds.
bool SwitchOff(const Output& output)
{
    EthernetInterface::Timeouts bounds;
    bounds.receive = bounds.send = static_cast<int>(K5THardWare::EndingBound.count());
    CommandExchanger exchanger(
        std::make_unique<EthernetInterface>(output.address, output.port, bounds));
    K5THardWare hardware(&exchanger);
    return hardware.SwitchRfOffAtEnd() == 0;
}

} // namespace

void Record(const void* owner, const std::string& address, int port, bool mayBeOn)
{
    Outputs& outputs = Recorded();
    std::lock_guard lock(outputs.mutex);
    outputs.byOwner[owner] = {address, port, mayBeOn};
}

void Forget(const void* owner)
{
    Outputs& outputs = Recorded();
    std::lock_guard lock(outputs.mutex);
    outputs.byOwner.erase(owner);
}

namespace {

std::atomic<SwitchingOnHook> switchingOnHook{nullptr};

} // namespace

void SwitchingOn(const std::string& address, int port)
{
    if (const SwitchingOnHook hook = switchingOnHook.load())
        hook(address, port);
}

void SetSwitchingOnHook(SwitchingOnHook hook)
{
    switchingOnHook = hook;
}

int SwitchLiveOutputsOff()
{
    std::vector<Output> live;
    {
        Outputs& outputs = Recorded();
        std::lock_guard lock(outputs.mutex);
        for (const auto& [owner, output] : outputs.byOwner)
            if (output.mayBeOn)
                live.push_back(output);
    }
    int reached = 0;
    for (const Output& output : live)
        reached += SwitchOff(output) ? 1 : 0;
    return reached;
}

void SwitchOffAtProcessEnd()
{
    Recorded(); // made before the hook is registered: it is gone only after the hook has run
    std::atexit([] { SwitchLiveOutputsOff(); });
}

} // namespace live_outputs

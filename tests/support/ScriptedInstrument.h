#pragma once
// A scripted instrument for the tests of the programs' links: a server on a loopback socket that takes the link's
// connections, checks each request byte for byte against its script and answers as each step
// says: whole, split into delayed parts, not at all, then keeping, closing or resetting the
// connection.
#include "link/DevCommand.h"
#include "link/EthernetInterface.h"

#include <atomic>
#include <chrono>
#include <cstdint>
#include <memory>
#include <mutex>
#include <string>
#include <thread>
#include <vector>

namespace scripted {

using Bytes = std::vector<std::uint8_t>;

// Part of a reply, sent after a pause; with a gate, not before the test opens it too (or the
// instrument finishes), as an answer that comes only after what the test waits for.
struct Chunk {
    Bytes bytes;
    std::chrono::milliseconds delay{0};
    const std::atomic<bool>* gate = nullptr;
};

// What happens to the connection once a step's reply is out.
enum class After { Keep, Close, Reset };

struct Step {
    Bytes request;            // the exact bytes the link must send
    std::vector<Chunk> reply; // sent in order
    After after = After::Keep;
};

// A step answered at once.
Step Answer(Bytes request, Bytes reply, After after = After::Keep);

// A request frame as the exchanger sends it: sealed (status 0x8000, an odd body padded by one
// zero byte) and numbered.
Bytes Request(std::uint16_t command, std::uint32_t id, std::uint8_t flagA, std::uint8_t flagB,
              const Bytes& body = {});
// A reply frame echoing the request's command, counts and number.
Bytes Reply(std::uint16_t command, std::uint32_t id, std::int16_t status, std::uint8_t flagA,
            std::uint8_t flagB, const Bytes& body = {});
// Any frame: the header as given, with Length taken from the body unless `length` is given.
Bytes Frame(CommandHeader header, const Bytes& body, int length = -1);

// Little-endian bytes of an integer.
Bytes Le(std::uint64_t value, int size);
Bytes operator+(Bytes a, const Bytes& b);

class ScriptedInstrument {
public:
    explicit ScriptedInstrument(std::vector<Step> script);
    ~ScriptedInstrument();
    ScriptedInstrument(const ScriptedInstrument&) = delete;
    ScriptedInstrument& operator=(const ScriptedInstrument&) = delete;

    int Port() const { return port; }
    // Waits for the script to end and then for anything more the link sends; returns what went
    // wrong (a request that differs, one that never came, bytes after the script), empty when
    // the link sent exactly what the script expects.
    std::vector<std::string> Finish();
    // Connections accepted so far, those made after the script included (once Finish has
    // returned after the whole script, every one the link made).
    int Connections() const { return connections.load(); }
    // Steps of the script done so far: the request received, the reply sent and the connection
    // kept, closed or reset as the step says.
    std::size_t StepsDone() const { return stepsDone.load(); }

private:
    void Run();
    bool ReadRequest(std::size_t index, const Bytes& expected);
    bool Accept();
    void SendReply(const Step& step);
    void EndConnection(After after);
    void CheckNothingMore();
    void CountLateConnections();
    void Fail(std::string what);

    std::vector<Step> script;
    int listener = -1;
    int client = -1;
    std::vector<int> late; // connections made after the script, never read
    std::uint16_t port = 0;
    std::atomic<int> connections{0};
    std::atomic<std::size_t> stepsDone{0};
    std::atomic<bool> finishing{false};
    std::mutex mutex;
    std::vector<std::string> failures;
    std::thread thread;
};

// Time limits short enough for tests: 2 s for a header, 200 ms for a quick receive.
inline EthernetInterface::Timeouts FastTimeouts()
{
    EthernetInterface::Timeouts t;
    t.receive = 2000;
    t.receiveQuick = 200;
    t.send = 2000;
    t.connect = 500;
    return t;
}

// A transport of the link connected to the instrument.
inline std::unique_ptr<EthernetInterface> ConnectTo(const ScriptedInstrument& instrument)
{
    return std::make_unique<EthernetInterface>("127.0.0.1", instrument.Port(), FastTimeouts());
}

} // namespace scripted

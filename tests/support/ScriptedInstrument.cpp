#include "ScriptedInstrument.h"
#include "LoopbackListener.h"

#include <arpa/inet.h>
#include <cstdio>
#include <netinet/in.h>
#include <poll.h>
#include <stdexcept>
#include <sys/socket.h>
#include <unistd.h>

namespace scripted {

namespace {

using Clock = std::chrono::steady_clock;
using namespace std::chrono_literals;

// How long the instrument waits for a request (and for a connection to bring it).
constexpr auto kRequestWait = 15s;

std::string Hex(const Bytes& bytes, std::size_t size)
{
    std::string out;
    char digits[4];
    for (std::size_t i = 0; i < size && i < bytes.size(); ++i) {
        std::snprintf(digits, sizeof digits, "%02X ", bytes[i]);
        out += digits;
    }
    if (size > 64)
        out = out.substr(0, 64 * 3) + "...";
    return out;
}

// Waits in short slices so that a finishing test is not held up by a step that never comes.
bool WaitReadable(int fd, Clock::time_point deadline, const std::atomic<bool>& finishing)
{
    while (true) {
        pollfd p{fd, POLLIN, 0};
        const bool lastLook = finishing.load() || Clock::now() >= deadline;
        if (poll(&p, 1, lastLook ? 0 : 20) == 1)
            return true;
        if (lastLook)
            return false;
    }
}

} // namespace

Bytes Le(std::uint64_t value, int size)
{
    Bytes out;
    for (int i = 0; i < size; ++i)
        out.push_back(static_cast<std::uint8_t>(value >> (8 * i)));
    return out;
}

Bytes operator+(Bytes a, const Bytes& b)
{
    a.insert(a.end(), b.begin(), b.end());
    return a;
}

Bytes Frame(CommandHeader header, const Bytes& body, int length)
{
    header.Length = static_cast<std::uint16_t>(length < 0 ? body.size() : length);
    const HeaderBytes h = EncodeHeader(header);
    return Bytes(h.begin(), h.end()) + body;
}

namespace {

Bytes Packet(std::uint16_t command, std::uint32_t id, std::int16_t status, std::uint8_t flagA,
             std::uint8_t flagB, const Bytes& body)
{
    CommandHeader h;
    h.Signature = PACKET_SIGNATURE;
    h.Command = command;
    h.Status = status;
    h.FlagA = flagA;
    h.FlagB = flagB;
    h.Id = id;
    return Frame(h, body);
}

} // namespace

Bytes Request(std::uint16_t command, std::uint32_t id, std::uint8_t flagA, std::uint8_t flagB,
              const Bytes& body)
{
    Bytes padded = body;
    if (padded.size() % 2 != 0)
        padded.push_back(0);
    return Packet(command, id, XR_CRITICAL_ERROR, flagA, flagB, padded);
}

Bytes Reply(std::uint16_t command, std::uint32_t id, std::int16_t status, std::uint8_t flagA,
            std::uint8_t flagB, const Bytes& body)
{
    return Packet(command, id, status, flagA, flagB, body);
}

Step Answer(Bytes request, Bytes reply, After after)
{
    return Step{std::move(request), {Chunk{std::move(reply)}}, after};
}

ScriptedInstrument::ScriptedInstrument(std::vector<Step> steps) : script(std::move(steps))
{
    listener = test_support::ListenOnLoopback(port, "scripted instrument");
    thread = std::thread([this] { Run(); });
}

ScriptedInstrument::~ScriptedInstrument()
{
    finishing = true;
    if (thread.joinable())
        thread.join();
    for (const int fd : late)
        close(fd);
    if (client >= 0)
        close(client);
    close(listener);
}

std::vector<std::string> ScriptedInstrument::Finish()
{
    finishing = true;
    if (thread.joinable())
        thread.join();
    std::lock_guard lock(mutex);
    return failures;
}

void ScriptedInstrument::Fail(std::string what)
{
    std::lock_guard lock(mutex);
    failures.push_back(std::move(what));
}

// A link that strays from the script loses its connection, so that a wait of its own without a
// time limit ends too.
void ScriptedInstrument::Run()
{
    for (std::size_t i = 0; i < script.size(); ++i) {
        if (!ReadRequest(i, script[i].request)) {
            EndConnection(After::Close);
            return;
        }
        SendReply(script[i]);
        EndConnection(script[i].after);
        ++stepsDone;
    }
    CheckNothingMore();
}

bool ScriptedInstrument::Accept()
{
    if (client >= 0)
        close(client);
    client = -1;
    if (!WaitReadable(listener, Clock::now() + kRequestWait, finishing))
        return false;
    client = accept(listener, nullptr, nullptr);
    if (client >= 0)
        ++connections;
    return client >= 0;
}

// Reads the step's request; a connection that the link closed before sending anything is
// replaced by its next one.
bool ScriptedInstrument::ReadRequest(std::size_t index, const Bytes& expected)
{
    Bytes got(expected.size());
    std::size_t done = 0;
    const auto deadline = Clock::now() + kRequestWait;
    while (done < expected.size()) {
        if (client < 0 && !Accept())
            break;
        if (!WaitReadable(client, deadline, finishing))
            break;
        const ssize_t n = recv(client, got.data() + done, expected.size() - done, 0);
        if (n > 0) {
            done += static_cast<std::size_t>(n);
        } else if (done == 0) {
            close(client);
            client = -1;
        } else {
            break;
        }
    }
    if (done < expected.size()) {
        Fail("step " + std::to_string(index) + ": request not received; got " + Hex(got, done) +
             "expected " + Hex(expected, expected.size()));
        return false;
    }
    if (got != expected) {
        Fail("step " + std::to_string(index) + ": request differs\n  got      " +
             Hex(got, got.size()) + "\n  expected " + Hex(expected, expected.size()));
        return false;
    }
    return true;
}

void ScriptedInstrument::SendReply(const Step& step)
{
    for (const Chunk& chunk : step.reply) {
        std::this_thread::sleep_for(chunk.delay);
        while (chunk.gate && !chunk.gate->load() && !finishing)
            std::this_thread::sleep_for(5ms);
        // A link that gave up may have closed the connection: late bytes are then lost.
        if (client >= 0 && !chunk.bytes.empty())
            send(client, chunk.bytes.data(), chunk.bytes.size(), MSG_NOSIGNAL);
    }
}

void ScriptedInstrument::EndConnection(After after)
{
    if (after == After::Keep || client < 0)
        return;
    if (after == After::Reset) {
        const linger abort{1, 0};
        setsockopt(client, SOL_SOCKET, SO_LINGER, &abort, sizeof abort);
    }
    close(client);
    client = -1;
}

// After the script only silence (or a closed connection) is right on the connection held.
void ScriptedInstrument::CheckNothingMore()
{
    while (!finishing) {
        CountLateConnections();
        if (client < 0) {
            std::this_thread::sleep_for(20ms);
            continue;
        }
        if (!WaitReadable(client, Clock::now() + 20ms, finishing))
            continue;
        std::uint8_t byte = 0;
        const ssize_t n = recv(client, &byte, 1, 0);
        if (n > 0) {
            Fail("bytes after the end of the script");
            EndConnection(After::Close);
            return;
        }
        close(client);
        client = -1;
    }
    CountLateConnections();
}

// Takes the connections made after the script so that they are counted; they are left unread, as
// an instrument busy with its old connection would leave them.
void ScriptedInstrument::CountLateConnections()
{
    pollfd p{listener, POLLIN, 0};
    while (poll(&p, 1, 0) == 1) {
        const int fd = accept(listener, nullptr, nullptr);
        if (fd < 0)
            return;
        ++connections;
        late.push_back(fd);
    }
}

} // namespace scripted

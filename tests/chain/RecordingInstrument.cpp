/*
 * A background thread takes one connection at a time, reads a header and its body, records them as
 * a request and sends back one reply unless silenced. The reply comes from the test's script or,
 * without one, from defaults that follow the parameters set so far. Recording and answering happen
 * under one mutex, which the test's thread also takes to change the script or codes and to read
 * the record. Socket waits before and between reads are cut into 50 ms polls so that the
 * destructor's stop flag is noticed.
 */
#include "RecordingInstrument.h"

#include <arpa/inet.h>
#include <netinet/in.h>
#include <poll.h>
#include <sys/socket.h>
#include <unistd.h>

#include <cmath>
#include <stdexcept>

namespace {

// True only when all `size` bytes have arrived; a size of 0 succeeds without touching the socket,
// which is how a request without a body passes. Stopping, a closed peer and a receive error all
// give false.
bool ReadExactly(int fd, std::uint8_t* data, std::size_t size, const std::atomic<bool>& stopping)
{
    std::size_t done = 0;
    while (done < size) {
        pollfd p{fd, POLLIN, 0};
        if (stopping)
            return false;
        if (::poll(&p, 1, 50) <= 0)
            continue;
        const ssize_t n = ::recv(fd, data + done, size - done, 0);
        if (n <= 0)
            return false;
        done += static_cast<std::size_t>(n);
    }
    return true;
}

void WriteAll(int fd, const std::vector<std::uint8_t>& bytes)
{
    std::size_t done = 0;
    while (done < bytes.size()) {
        // send may take only part of the data, hence the loop. MSG_NOSIGNAL turns a write to a
        // closed connection into an error instead of a SIGPIPE that would end the test process.
        const ssize_t n = ::send(fd, bytes.data() + done, bytes.size() - done, MSG_NOSIGNAL);
        if (n <= 0)
            return;
        done += static_cast<std::size_t>(n);
    }
}

} // namespace

int InstrumentRequest::ParamId() const
{
    // The low byte comes first: a body starting 34 12 (hex) gives 0x1234. The -1 for a short body
    // equals no 16-bit identifier.
    return body.size() >= 2 ? body[0] | body[1] << 8 : -1;
}

double InstrumentRequest::Value(int i) const
{
    const int size = FormatSize(header.FlagB);
    // Values follow the two-byte identifier, so with 4-byte values number 1 starts at byte 6.
    // FlagA is the count and FlagB the format.
    const std::size_t offset = 2 + static_cast<std::size_t>(i) * size;
    if (size == 0 || i >= header.FlagA || offset + size > body.size())
        throw std::out_of_range("no such value in the request");
    return ReadFixedPoint(body.data() + offset, size, FormatFractional(header.FlagB));
}

bool InstrumentRequest::IsSet(int paramId) const
{
    return header.Command == XR_SET && ParamId() == paramId;
}

RecordingInstrument::RecordingInstrument()
{
    listener = ::socket(AF_INET, SOCK_STREAM, 0);
    sockaddr_in address{};
    address.sin_family = AF_INET;
    address.sin_addr.s_addr = htonl(INADDR_LOOPBACK);
    socklen_t length = sizeof address;
    // The address has port 0, so bind picks a free port and getsockname reads back which one.
    if (::bind(listener, reinterpret_cast<sockaddr*>(&address), sizeof address) != 0 ||
        ::listen(listener, 4) != 0 ||
        ::getsockname(listener, reinterpret_cast<sockaddr*>(&address), &length) != 0)
        throw std::runtime_error("scripted instrument cannot listen");
    port = ntohs(address.sin_port);
    codes = [](int, int) { return std::array<double, 3>{1000, 1000, 1000}; };
    // Started last, because the thread uses the listener and the codes at once.
    server = std::thread([this] { Serve(); });
}

RecordingInstrument::~RecordingInstrument()
{
    stopping = true;
    // The listener is closed only after the join, since the thread still polls it until then.
    server.join();
    ::close(listener);
}

void RecordingInstrument::SetCodes(Codes c)
{
    std::lock_guard lock(mutex);
    codes = std::move(c);
}

void RecordingInstrument::SetScript(Script s)
{
    std::lock_guard lock(mutex);
    script = std::move(s);
}

std::vector<InstrumentRequest> RecordingInstrument::Requests() const
{
    std::lock_guard lock(mutex);
    return requests;
}

void RecordingInstrument::ClearRequests()
{
    std::lock_guard lock(mutex);
    requests.clear();
}

std::vector<std::string> RecordingInstrument::RequestNames() const
{
    std::vector<std::string> names;
    for (const auto& r : Requests()) {
        switch (r.header.Command) {
        case XR_SET: names.push_back("SET " + std::to_string(r.ParamId())); break;
        case XR_GET: names.push_back("GET " + std::to_string(r.ParamId())); break;
        case XR_RESET: names.push_back("RESET"); break;
        case XR_RUN: names.push_back("RUN"); break;
        default: names.push_back("CMD " + std::to_string(r.header.Command)); break;
        }
    }
    return names;
}

void RecordingInstrument::Serve()
{
    while (!stopping) {
        pollfd p{listener, POLLIN, 0};
        if (::poll(&p, 1, 50) <= 0)
            continue;
        const int connection = ::accept(listener, nullptr, nullptr);
        if (connection < 0)
            continue;
        // Other clients stay in the listen queue until this connection ends.
        while (ServeConnection(connection)) {
        }
        ::close(connection);
    }
}

bool RecordingInstrument::ServeConnection(int connection)
{
    HeaderBytes headerBytes;
    if (!ReadExactly(connection, headerBytes.data(), headerBytes.size(), stopping))
        return false;
    InstrumentRequest request;
    request.header = DecodeHeader(headerBytes);
    request.body.resize(request.header.Length);
    if (!ReadExactly(connection, request.body.data(), request.body.size(), stopping))
        return false;
    if (holdReplies && !request.IsRun()) {
        // This only waits for the next bytes and leaves them for the next call to read.
        pollfd next{connection, POLLIN, 0};
        request.followedBeforeReply = ::poll(&next, 1, 1000) > 0;
    }

    InstrumentReply reply;
    {
        std::lock_guard lock(mutex);
        requests.push_back(request);
        if (silent)
            return true;
        // The script runs with the mutex held, so calling Requests or SetScript from it would
        // deadlock. SweepReply takes no lock and can be used there.
        std::optional<InstrumentReply> scripted = script ? script(request) : std::nullopt;
        reply = scripted ? *scripted : DefaultReply(request);
    }
    // The reply echoes the request's command and flags; a run's FlagB is replaced because it names
    // the format of the sweep data. Length has 16 bits, which limits a body to 65535 bytes.
    CommandHeader header = request.header;
    header.Signature = PACKET_SIGNATURE;
    header.Status = reply.status;
    header.Length = static_cast<std::uint16_t>(reply.body.size());
    if (request.IsRun())
        header.FlagB = reply.flagB;
    const HeaderBytes encoded = EncodeHeader(header);
    std::vector<std::uint8_t> bytes(encoded.begin(), encoded.end());
    bytes.insert(bytes.end(), reply.body.begin(), reply.body.end());
    WriteAll(connection, bytes);
    return true;
}

InstrumentReply RecordingInstrument::DefaultReply(const InstrumentRequest& request)
{
    // The point count is remembered from these settings because a run request is answered from it
    // later.
    if (request.IsSet(P_FREQUENCY))
        sweepPoints = static_cast<int>(request.Value(1));
    if (request.IsSet(P_RF_OUT) && request.header.FlagA == 4)
        sweepPoints = static_cast<int>(std::lround(request.Value(2)));
    if (request.IsRun()) {
        const std::uint8_t format =
            request.header.FlagB == RUN_FORMAT_FRACTIONAL ? RUN_FORMAT_FRACTIONAL : RUN_FORMAT_INTEGER;
        return SweepReply(sweepPoints, format);
    }
    InstrumentReply reply;
    if (request.header.Command == XR_SET || request.header.Command == XR_GET)
        reply.body = request.body;
    return reply;
}

InstrumentReply RecordingInstrument::SweepReply(int points, std::uint8_t format,
                                               std::int16_t sweepStatus)
{
    InstrumentReply reply;
    reply.flagB = format;
    reply.body.resize(static_cast<std::size_t>(points) * SWEEP_POINT_SIZE + SWEEP_STATUS_SIZE);
    const int fractional = format == RUN_FORMAT_FRACTIONAL ? 1 : 0;
    // Sweeps built by a script advance this number too, while a scripted run answer made without
    // SweepReply does not.
    const int run = runs++;
    for (int i = 0; i < points; ++i) {
        const auto c = codes(run, i);
        for (int d = 0; d < 3; ++d)
            WriteFixedPoint(c[d], reply.body.data() + i * SWEEP_POINT_SIZE + 4 * d, 4, fractional);
    }
    // The status takes the last two bytes, low byte first: -2 is stored as FE FF.
    reply.body[reply.body.size() - 2] = static_cast<std::uint8_t>(sweepStatus & 0xFF);
    reply.body[reply.body.size() - 1] = static_cast<std::uint8_t>((sweepStatus >> 8) & 0xFF);
    return reply;
}

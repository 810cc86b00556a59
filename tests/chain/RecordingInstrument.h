#pragma once
// A recording instrument for tests: a TCP server on a free loopback port that records every
// request and answers it like a well-behaved instrument (parameters echoed, resets accepted,
// sweeps of the programmed length), unless the test's script answers a request itself.
#include <array>
#include <atomic>
#include <cstdint>
#include <functional>
#include <mutex>
#include <optional>
#include <string>
#include <thread>
#include <vector>

#include "link/DevCommand.h"

struct InstrumentRequest {
    CommandHeader header;
    std::vector<std::uint8_t> body;

    // Parameter identifier of an XR_SET or XR_GET body.
    int ParamId() const;
    // Value i of a parameter body, in the layout the request announces.
    double Value(int i) const;
    bool IsSet(int paramId) const;
    // (With replies held) the next request came in before this one was answered.
    bool followedBeforeReply = false;
    bool IsRun() const { return header.Command == XR_RUN; }
    bool IsReset() const { return header.Command == XR_RESET; }
};

struct InstrumentReply {
    std::int16_t status = 0;
    std::uint8_t flagB = 0;
    std::vector<std::uint8_t> body;
};

class RecordingInstrument {
public:
    // Detector codes A, B and R of point i of the sweep answering the run-th XR_RUN (from 0).
    using Codes = std::function<std::array<double, 3>(int run, int point)>;
    // A reply of the test's own for a request, or none for the default answer.
    using Script = std::function<std::optional<InstrumentReply>(const InstrumentRequest&)>;

    RecordingInstrument();
    ~RecordingInstrument();
    RecordingInstrument(const RecordingInstrument&) = delete;
    RecordingInstrument& operator=(const RecordingInstrument&) = delete;

    int Port() const { return port; }
    void SetCodes(Codes codes);
    void SetScript(Script script);
    // Holds the reply to each request but a run until the next request comes in (a second at
    // most), so that a request sent behind another without waiting for its reply shows as
    // followedBeforeReply; HoldReplies(false) answers at once again.
    void HoldReplies(bool hold = true) { holdReplies = hold; }
    // While silent, the instrument takes and records every request and answers none, keeping
    // the connection: an instrument whose firmware hangs with TCP up, or a link that drops its
    // packets. Silence(false) answers the next requests again.
    void Silence(bool silent = true) { this->silent = silent; }

    std::vector<InstrumentRequest> Requests() const;
    void ClearRequests();
    // "SET <id>", "GET <id>", "RESET" or "RUN" for every request so far.
    std::vector<std::string> RequestNames() const;

    // A sweep reply of `points` points in `format` with the given status.
    InstrumentReply SweepReply(int points, std::uint8_t format, std::int16_t sweepStatus = 0);

private:
    void Serve();
    bool ServeConnection(int connection);
    InstrumentReply DefaultReply(const InstrumentRequest& request);

    int listener = -1;
    int port = 0;
    std::atomic<bool> stopping{false};
    std::atomic<bool> holdReplies{false};
    std::atomic<bool> silent{false};
    mutable std::mutex mutex;
    Codes codes;
    Script script;
    std::vector<InstrumentRequest> requests;
    int sweepPoints = 1;
    int runs = 0;
    std::thread server;
};

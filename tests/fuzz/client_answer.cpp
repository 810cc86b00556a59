// Fuzz entry point: arbitrary bytes as the instrument's answer stream of the service tool,
// through reassembly, display, sweep chart and answer dispatch. The first byte picks the
// pieces' size and the signed display.
#include "client/ClientUnit.h"
#include "client/ControlModel.h"
#include "tests/fuzz/FuzzFile.h"

#include <algorithm>
#include <cstddef>
#include <cstdint>
#include <cstdlib>
#include <filesystem>
#include <span>

namespace {

// A connection that takes every byte sent and brings none.
class NoSocket : public client::IClientSocket {
public:
    void Open(const std::string&, const std::string&, int) override {}
    void Close() override {}
    void Reopen(int) override {}
    void ReadAfter(int) override {}
    bool IsConnected() const override { return true; }
    std::size_t BytesAvailable() override { return 0; }
    std::size_t Receive(std::span<std::uint8_t>) override { return 0; }
    void Send(std::span<const std::uint8_t>) override {}
    void Pump(int) override {}
    bool Terminating() const override { return true; }
};

} // namespace

extern "C" int LLVMFuzzerTestOneInput(const std::uint8_t* data, std::size_t size)
{
    if (size == 0)
        return 0;
    // Regulation curves and frequency lists are written under a folder of this run's own.
    static const std::filesystem::path& folder = FuzzFolder();
    static const bool prepared = [] {
        setenv("K5T_DATA_DIR", folder.c_str(), 1);
        return true;
    }();
    (void)prepared;
    client::ControlModel view;
    view.SetText("edFileNamePrefix", (folder / "curve").string());
    view.SetChecked("cbSignedFigers", data[0] & 0x80);
    view.saveNames.push_back((folder / "list.prn").string());
    NoSocket socket;
    client::ClientUnit unit(view, socket);
    const std::size_t piece = 1 + (data[0] & 0x7F);
    std::span<const std::uint8_t> stream(data + 1, size - 1);
    // The tool takes only answers to its requests: each packet of the stream is asked for first.
    for (std::size_t at = 0; at + HEADER_SIZE <= stream.size();) {
        HeaderBytes bytes;
        std::copy_n(stream.begin() + static_cast<std::ptrdiff_t>(at), HEADER_SIZE, bytes.begin());
        CommandHeader request = DecodeHeader(bytes);
        const std::size_t body = at + HEADER_SIZE;
        const bool parameter = (request.Command == XR_GET || request.Command == XR_SET) && body + 2 <= stream.size();
        request.Signature = PACKET_SIGNATURE;
        request.Length = parameter ? 2 : 0;
        unit.Exchange().WriteData(EncodeHeader(request));
        if (parameter)
            unit.Exchange().WriteData(stream.subspan(body, 2));
        at = body + DecodeHeader(bytes).Length;
    }
    while (!stream.empty()) {
        const std::size_t n = std::min(piece, stream.size());
        try {
            unit.Exchange().OnReadData(stream.first(n));
        } catch (const std::runtime_error&) {
            // A file the dispatch could not write: the tool shows the message and goes on.
        }
        stream = stream.subspan(n);
    }
    return 0;
}

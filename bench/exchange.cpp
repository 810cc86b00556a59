// One request/reply exchange over loopback through EthernetInterface against the same exchange
// over a bare blocking socket. Both send the request in one call (the link its header and body
// with one sendmsg, the bare socket one write of the joined bytes) and read the reply the same
// way, from the same kind of peer; the two run alternately so that both meet the same machine
// load. Both sockets send without delay (TCP_NODELAY), as the link does.
// Counter "ratio" = fastest EthernetInterface exchange / fastest bare socket exchange (aim: at
// most 1.5); "mean_ratio" compares the means.
#include "link/DevCommand.h"
#include "link/EthernetInterface.h"
#include "loopback_instrument.h"

#include <benchmark/benchmark.h>

#include <vector>

namespace {

using namespace bench;

// A request as the exchanger sends it: header, then body.
struct Request {
    HeaderBytes header;
    std::vector<uint8_t> body;
};

Request MakeRequest()
{
    DevCommand p;
    p.header.Command = XR_SET;
    p.header.FlagA = L_RF_OUT.FlagA();
    p.header.FlagB = L_RF_OUT.FlagB();
    p.AppendBody(std::vector<uint8_t>{0x0C, 0x00, 0x00, 0x01, 0x80, 0xF5});
    p.Seal();
    return {EncodeHeader(p.header), std::vector<uint8_t>(p.Body(), p.Body() + p.header.Length)};
}

bool ExchangeThroughInterface(EthernetInterface& link, const Request& r, std::vector<uint8_t>& reply)
{
    const std::span<const uint8_t> parts[] = {r.header, r.body};
    if (link.SendParts(parts) != 0)
        return false;
    int len = HEADER_SIZE;
    if (link.Receive(reply.data(), len) != 0)
        return false;
    const CommandHeader h = DecodeHeader(std::span<const uint8_t, HEADER_SIZE>(reply.data(), HEADER_SIZE));
    len = h.Length;
    return link.ReceiveQuick(reply.data() + HEADER_SIZE, len) == 0;
}

// Argument: reply body bytes (6: a parameter reply; 4814: a 401-point sweep).
void BM_Exchange(benchmark::State& state)
{
    const int replyBody = static_cast<int>(state.range(0));
    LoopbackInstrument instrument(replyBody);
    EthernetInterface link("127.0.0.1", instrument.Port());
    const int bare = ConnectBare(instrument.Port());
    const Request request = MakeRequest();
    const std::vector<uint8_t> joined = Joined(request.header, request.body);
    std::vector<uint8_t> reply(HEADER_SIZE + replyBody);
    if (!link.IsConnected() || bare < 0) {
        state.SkipWithError("no loopback connection");
        return;
    }

    CompareAlternately(
        state, [&] { return ExchangeThroughBareSocket(bare, joined, reply); },
        [&] { return ExchangeThroughInterface(link, request, reply); });
    close(bare);
    link.Close();
}

} // namespace

BENCHMARK(BM_Exchange)->Arg(6)->Arg(4814)->UseManualTime()->Unit(benchmark::kMicrosecond);

BENCHMARK_MAIN();

// Exchanges through CommandExchanger (over EthernetInterface) against the bare loopback ping-pong
// of the same bytes over a blocking socket, each request in one write: an XR_SET of an output
// power and an XR_RUN whose reply holds 5001 points. The two run alternately against the same
// kind of peer, so that both meet the same machine load. Counter "ratio" = fastest exchanger
// exchange / fastest bare socket exchange; "mean_ratio" compares the means.
#include "link/CommandExchanger.h"
#include "link/DevCommand.h"
#include "link/EthernetInterface.h"
#include "loopback_instrument.h"

#include <benchmark/benchmark.h>

#include <functional>
#include <memory>
#include <vector>

namespace {

using namespace bench;

constexpr int kSetReplyBody = 6;
constexpr int kRunReplyBody = 5001 * 12 + 2;

// Fills a packet as the instrument object does before each exchange.
void BuildSet(DevCommand& p)
{
    p.TakeBody(p.FillCount());
    p.header = CommandHeader{};
    p.header.Command = XR_SET;
    p.header.Signature = PACKET_SIGNATURE;
    p.header.FlagA = L_RF_OUT.FlagA();
    p.header.FlagB = L_RF_OUT.FlagB();
    p.AppendBody(std::vector<uint8_t>{0x0C, 0x00, 0x00, 0x01, 0x80, 0xF5});
}

void BuildRun(DevCommand& p)
{
    p.header = CommandHeader{};
    p.header.Command = XR_RUN;
    p.header.Signature = PACKET_SIGNATURE;
}

void Compare(benchmark::State& state, int replyBody, const std::function<void(DevCommand&)>& build)
{
    LoopbackInstrument instrument(replyBody);
    auto transport = std::make_unique<EthernetInterface>("127.0.0.1", instrument.Port());
    if (!transport->IsConnected()) {
        state.SkipWithError("no loopback connection");
        return;
    }
    CommandExchanger exchanger(std::move(transport));
    const int bare = ConnectBare(instrument.Port());

    std::vector<uint8_t> buffer(replyBody);
    DevCommand packet(buffer.data(), static_cast<int>(buffer.size()));
    // The bare side sends the same bytes the exchanger sends.
    DevCommand sealed(replyBody < DevCommand::DefaultCapacity ? DevCommand::DefaultCapacity : replyBody);
    build(sealed);
    sealed.Seal();
    const std::vector<uint8_t> request =
        Joined(EncodeHeader(sealed.header), {sealed.Body(), sealed.header.Length});
    std::vector<uint8_t> reply(HEADER_SIZE + replyBody);

    CompareAlternately(
        state, [&] { return ExchangeThroughBareSocket(bare, request, reply); },
        [&] {
            build(packet);
            return exchanger.Exchange(&packet) == 0 && packet.header.Length == replyBody;
        });
    close(bare);
}

void BM_ExchangerSet(benchmark::State& state)
{
    Compare(state, kSetReplyBody, BuildSet);
}

void BM_ExchangerRun5001(benchmark::State& state)
{
    Compare(state, kRunReplyBody, BuildRun);
}

} // namespace

BENCHMARK(BM_ExchangerSet)->UseManualTime()->Unit(benchmark::kMicrosecond);
BENCHMARK(BM_ExchangerRun5001)->UseManualTime()->Unit(benchmark::kMicrosecond);

BENCHMARK_MAIN();

// The service tool's text codecs: a 65 535-byte answer body shown as memo lines and read back
// into bytes, and a series file of 100 000 lines read, each against a plain loop of
// std::to_chars / std::from_chars over the same numbers. Counter "ratio": our time / the
// reference's time.
#include "bench/Seconds.h"
#include "client/ControlModel.h"
#include "client/PacketDisplay.h"
#include "client/SeriesFile.h"
#include "platform/files.h"

#include <benchmark/benchmark.h>

#include <charconv>
#include <cstdint>
#include <filesystem>
#include <string>
#include <unistd.h>
#include <vector>

namespace {

// Since 37 is odd, the stored bytes run through all 256 values in every 256 positions: i = 7 gives
// 270, kept as 14. The first two bytes are then overwritten, so the first little-endian 16-bit
// value is 24.
std::vector<std::uint8_t> Body()
{
    std::vector<std::uint8_t> body(65535);
    for (std::size_t i = 0; i < body.size(); ++i)
        body[i] = static_cast<std::uint8_t>(i * 37 + 11);
    body[0] = 24;
    body[1] = 0;
    return body;
}

// The same job with plain integers: each 16-bit value to decimal text and back.
std::size_t PlainBodyText(const std::vector<std::uint8_t>& body, std::vector<std::uint8_t>& out)
{
    std::vector<std::string> lines;
    char text[32];
    // The size is odd, so the condition leaves the last byte out: 32767 values are converted and
    // 65534 is returned.
    for (std::size_t at = 0; at + 2 <= body.size(); at += 2) {
        // The shift binds before the "or": bytes 85 and 122 at offsets 2 and 3 give 85 + 122 * 256
        // = 31317. to_chars writes no terminating zero, hence the line is built from a pointer
        // range.
        const auto end = std::to_chars(text, text + sizeof text, body[at] | body[at + 1] << 8).ptr;
        lines.emplace_back(text, end);
    }
    std::size_t count = 0;
    for (const std::string& line : lines) {
        unsigned value = 0;
        std::from_chars(line.data(), line.data() + line.size(), value);
        // Nothing grows `out` here; the caller must give it at least the size of the body.
        out[count++] = static_cast<std::uint8_t>(value);
        out[count++] = static_cast<std::uint8_t>(value >> 8);
    }
    return count;
}

void BodyToTextAndBack(benchmark::State& state)
{
    const auto body = Body();
    std::vector<std::uint8_t> out(body.size());
    double ours = 0;
    double reference = 0;
    // Without manual timing the reported time covers both jobs; the counter is what separates
    // them, as a ratio of the sums over all iterations.
    for (auto _ : state) {
        ours += Seconds([&] {
            const auto lines = client::BodyLines(body, 0x20, XR_GET, false, ',');
            benchmark::DoNotOptimize(client::DecodeCommandBody(lines, out, 65535, 0x20, XR_GET, ',', nullptr));
        });
        reference += Seconds([&] { benchmark::DoNotOptimize(PlainBodyText(body, out)); });
    }
    state.counters["ratio"] = ours / reference;
}

// An unreadable file counts as empty text, which skips the loop and returns 0.
std::size_t PlainRead(const std::filesystem::path& path)
{
    const std::string text = platform::ReadWholeFile(path).value_or(std::string());
    std::vector<double> x;
    std::vector<double> y;
    const char* p = text.data();
    const char* end = p + text.size();
    while (p < end) {
        double a = 0;
        double b = 0;
        // The steps of 1 and 2 pass one separator and a two-character line end. from_chars skips
        // no leading blanks, so with another layout it would stop at once and leave the value 0.
        p = std::from_chars(p, end, a).ptr + 1;
        p = std::from_chars(p, end, b).ptr + 2;
        x.push_back(a);
        y.push_back(b);
    }
    return y.size();
}

void LoadSeries(benchmark::State& state)
{
    const auto path = std::filesystem::temp_directory_path() / ("k5t_bench_series_" + std::to_string(::getpid()) + ".prn");
    client::Series series;
    for (int i = 0; i < 100000; ++i)
        series.Add(i, -20.0 + i * 0.00125);
    platform::SaveFileAtomically(path, client::SeriesText(series));
    client::ControlModel view;
    double ours = 0;
    double reference = 0;
    for (auto _ : state) {
        // A new series per iteration keeps points from piling up across loads; its release falls
        // outside the timed call.
        client::Series loaded;
        ours += Seconds([&] { benchmark::DoNotOptimize(client::LoadSeriesFromPrn(view, path.string(), loaded)); });
        reference += Seconds([&] { benchmark::DoNotOptimize(PlainRead(path)); });
    }
    std::filesystem::remove(path);
    state.counters["ratio"] = ours / reference;
}

} // namespace

BENCHMARK(BodyToTextAndBack)->Unit(benchmark::kMillisecond);
BENCHMARK(LoadSeries)->Unit(benchmark::kMillisecond);

BENCHMARK_MAIN();

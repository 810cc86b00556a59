// Parses arbitrary bytes as the body of a parameter reply into the image of every parameter the
// instrument object uses (and a power list), as a short, exact or long reply would arrive. The
// values that arrived must read back byte for byte; the others must keep what was sent.
#include "link/DevCommand.h"
#include "link/HardWareParametr.h"

#include <algorithm>
#include <cstddef>
#include <cstdint>
#include <cstdlib>
#include <span>
#include <vector>

namespace {

void Check(bool condition)
{
    if (!condition)
        std::abort();
}

void ParseInto(const ParameterLayout& layout, std::span<const uint8_t> body)
{
    HardWareParametr p(static_cast<int16_t>(layout.id), layout.count, layout.size, layout.fractional);
    for (int i = 0; i < layout.count; ++i)
        p.SetValue(i, i + 1);
    const std::vector<uint8_t> sent = p.BuildBody();
    p.ParseBody(body);
    const std::vector<uint8_t> image = p.BuildBody();
    Check(static_cast<int>(image.size()) == p.BodySize());
    const size_t arrivedValues = body.size() < 2 ? 0 : (body.size() - 2) / layout.size;
    for (int i = 0; i < layout.count; ++i) {
        const size_t at = 2 + static_cast<size_t>(i) * layout.size;
        const auto from = static_cast<size_t>(i) < arrivedValues ? body.subspan(at, layout.size)
                                                                  : std::span<const uint8_t>(sent).subspan(at, layout.size);
        Check(std::equal(from.begin(), from.end(), image.begin() + static_cast<std::ptrdiff_t>(at)));
        p.GetValue(i);
    }
}

} // namespace

extern "C" int LLVMFuzzerTestOneInput(const uint8_t* data, size_t size)
{
    const std::span<const uint8_t> body(data, size);
    for (const ParameterLayout& layout :
         {L_FREQUENCY, L_FREQUENCY_WIDE, L_MODE, L_AVERAGING, L_INTERVAL, L_TEMPERATURE, L_SYNC_IN,
          L_SYNC_OUT, L_SYNC_OUT2, L_RF_OUT, L_RF_OUT_SWEEP, L_DATES, L_EXT_REF_GEN, L_CONFIG,
          L_POWER_CALIBR, L_AM, L_RF_BUTTON, L_GEN_SYNC, RfOutListLayout(300)})
        ParseInto(layout, body);
    return 0;
}

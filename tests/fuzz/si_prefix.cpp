// Typed value texts through the SI-prefix reader and the number readers. A value read must
// write back to a text that reads again.
#include "components/core/UnitConvert.h"
#include "platform/float_format.h"

#include <cmath>
#include <cstddef>
#include <cstdint>
#include <cstdlib>
#include <string_view>

extern "C" int LLVMFuzzerTestOneInput(const uint8_t* data, size_t size)
{
    const std::string_view text(reinterpret_cast<const char*>(data), size);
    for (std::string_view units : {"Гц", "", "dB"}) {
        const double value = StringToValue(text, units, 6);
        if (!std::isnan(value)) {
            const double back = StringToValue(ValueToString(value, units, -12, 0, false, ','), units, 0);
            if (std::isnan(back))
                std::abort();
        }
    }
    DigitCount(text);
    for (char separator : {',', '.'}) {
        if (auto number = platform::StrToFloat(text, separator))
            platform::FloatToStrF(*number, platform::TFloatFormat::ffGeneral, 15, 0, separator);
    }
    return 0;
}

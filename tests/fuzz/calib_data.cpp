// Fuzz entry point of the calibration-set file reader: any input is refused or read into a set
// whose text reads back to the same text.
#include "engine/CalibData.h"

#include <cstdint>
#include <cstdlib>
#include <string_view>

extern "C" int LLVMFuzzerTestOneInput(const uint8_t* data, size_t size)
{
    CalibData set;
    if (set.LoadFromText(std::string_view(reinterpret_cast<const char*>(data), size)) != 0)
        return 0;
    auto text = set.ToText();
    CalibData back;
    if (!text || back.LoadFromText(*text) != 0 || back.ToText() != text)
        std::abort();
    return 0;
}

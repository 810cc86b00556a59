// Outside marker set documents read into the ten markers of a chart with two titled traces,
// then written out and read again. Nothing may crash, leak or read outside the document.
#include "components/core/MarkerSetFile.h"
#include "tests/components/core/MarkerFakes.h"

#include <cstddef>
#include <cstdint>
#include <stdexcept>
#include <string>

extern "C" int LLVMFuzzerTestOneInput(const uint8_t* data, size_t size)
{
    static test_markers::MarkerSet chart;
    const std::string text(reinterpret_cast<const char*>(data), size);
    try {
        components::ReadMarksFromXMLText(*chart.set, text);
        components::ReadMarksFromXMLText(*chart.set, components::WriteMarksToXMLText(*chart.set));
    } catch (const std::runtime_error&) {
    }
    return 0;
}

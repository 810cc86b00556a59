// Fuzz entry point of the data-container text reader: any input is either refused with an
// exception or read into a container whose text reads back to the same text.
#include "engine/DataContainer.h"

#include <cstdint>
#include <cstdlib>
#include <sstream>
#include <stdexcept>
#include <string>

namespace {

template <class Container>
void ReadAndRoundTrip(const std::string& text)
{
    std::istringstream in(text);
    Container container(0);
    try {
        container.read(in);
    } catch (const std::runtime_error&) {
        return;
    }
    std::ostringstream first;
    first << container;
    std::istringstream again(first.str());
    Container back(again);
    std::ostringstream second;
    second << back;
    if (first.str() != second.str())
        std::abort();
}

} // namespace

extern "C" int LLVMFuzzerTestOneInput(const uint8_t* data, size_t size)
{
    const std::string text(reinterpret_cast<const char*>(data), size);
    ReadAndRoundTrip<calib_data_container>(text);
    ReadAndRoundTrip<dyn_meas_calib_data_cont>(text);
    ReadAndRoundTrip<data_container<double, freq_calibration_conditions>>(text);
    return 0;
}

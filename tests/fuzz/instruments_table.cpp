// Fuzz entry point of the instruments table reader: any input is refused with its error or
// read into a table that writes itself whole.
#include "verification/report_table.h"

#include <cstdint>
#include <sstream>
#include <stdexcept>
#include <string>

extern "C" int LLVMFuzzerTestOneInput(const uint8_t* data, size_t size)
{
    std::istringstream in(std::string(reinterpret_cast<const char*>(data), size));
    ns_report::report_table table;
    try {
        table.read(in);
    } catch (const std::runtime_error&) {
        return 0;
    }
    if (table.row_count() > 0) {
        std::ostringstream out;
        table.write(out);
    }
    return 0;
}

// Fuzz entry point of the reference-load table reader: any input is refused or read into a
// load whose value is found at any frequency without reading outside it.
#include "FuzzFile.h"
#include "verification/freq_dep_load.h"

#include <cstdint>
#include <limits>
#include <vector>

extern "C" int LLVMFuzzerTestOneInput(const uint8_t* data, size_t size)
{
    const char* path = WriteFuzzFile(data, size);
    std::vector<verification_automation::freq_dep_load_point> points;
    if (verification_automation::read_load_table(path, points) != 0)
        return 0;
    verification_automation::freq_dep_load load(path, "fuzz");
    const double first = load.frequencies().front();
    const double last = load.frequencies().back();
    for (double f : {first - 1, first, (first + last) / 2, last, last + 1,
                     std::numeric_limits<double>::max()})
        load.value_at(f);
    return 0;
}

// Fuzz entry point of the detector characteristic reader: any input is refused or read into a
// table that converts codes and levels without reading outside it.
#include "engine/CalculateData.h"

#include <cstdint>
#include <filesystem>
#include <fstream>
#include <stdexcept>
#include <memory>
#include <string>
#include <string_view>
#include <unistd.h>

namespace {

const std::filesystem::path& InputPath()
{
    static const auto path = std::filesystem::temp_directory_path() /
                             ("k5t_fuzz_detector_table_" + std::to_string(::getpid()) + ".txt");
    return path;
}

} // namespace

extern "C" int LLVMFuzzerTestOneInput(const uint8_t* data, size_t size)
{
    // A characteristic keeps every table it loaded until it goes, so each input gets its own.
    std::ofstream(InputPath(), std::ios::binary).write(reinterpret_cast<const char*>(data),
                                                      static_cast<std::streamsize>(size));
    std::unique_ptr<CalculateData> loaded;
    try {
        loaded = std::make_unique<CalculateData>(InputPath());
    } catch (const std::runtime_error&) {
    }
    std::filesystem::remove(InputPath());
    if (!loaded)
        return 0;
    CalculateData& detector = *loaded;
    for (double frequency : {detector.FirstDetectorFreq() - 1, detector.FirstDetectorFreq(),
                             (detector.FirstDetectorFreq() + detector.LastDetectorFreq()) / 2,
                             detector.LastDetectorFreq() + 1})
        for (double code : {0.0, 1.0, 1000.0, 1e12}) {
            const double level = detector.CodeToPower(code, frequency);
            try {
                detector.PowerToCode(level, frequency);
            } catch (const std::invalid_argument&) {
                // a level that compares with nothing (NaN) has no code
            }
        }
    return 0;
}

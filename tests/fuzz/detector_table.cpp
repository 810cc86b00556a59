// Fuzz entry point of the detector characteristic reader: any input is refused or read into a
// table that converts codes and levels without reading outside it.
#include "engine/CalculateData.h"
#include "platform/files.h"

#include <cstdint>
#include <filesystem>
#include <stdexcept>
#include <string_view>

namespace {

CalculateData& Detector()
{
    static CalculateData* detector = [] {
        const auto path = std::filesystem::temp_directory_path() / "k5t_fuzz_detector_table.txt";
        platform::SaveFileAtomically(path, kDefaultDetectorTable);
        return new CalculateData(path);
    }();
    return *detector;
}

} // namespace

extern "C" int LLVMFuzzerTestOneInput(const uint8_t* data, size_t size)
{
    CalculateData& detector = Detector();
    const std::string_view text(reinterpret_cast<const char*>(data), size);
    if (detector.LoadDetectorText(text, "fuzz", false) != 0)
        return 0;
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

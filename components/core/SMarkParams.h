#pragma once
// The adjustable state of one chart marker, as the marker dialog, the marker files and the
// verification read and write it, with the marker's modes and line numbers.
//
// Lines of a marker: 0 the argument, 1 … 18 the traces (a trace number is a titled chart
// series' index plus one; 0 is no trace), 19 the difference of two traces.
#include <array>
#include <cstdint>

namespace components {

enum TMarkAction : std::uint8_t {
    maFree = 0,    // stays where it is put
    maMinimum = 1,
    maMaximum = 2,
    maFixed = 3,   // seeks the level `divergence`
};

inline constexpr int MarkerArgumentLine = 0;
inline constexpr int MarkerDifferenceLine = 19;
inline constexpr int MarkerLineCount = 20;
inline constexpr int MarkerMaxTrace = 18;

// Search directions (`direction`); 0, the default, searches as "right".
inline constexpr std::uint8_t MarkerDirectionLeft = 1;
inline constexpr std::uint8_t MarkerDirectionRight = 2;

struct SMarkParams {
    std::int32_t linkTrace = 0;   // trace read; 0 none
    std::int32_t deltaTrace = 0;  // second trace of the difference mode; 0 none
    double divergence = 0;        // maFixed: the level; maMinimum/maMaximum: offset from the extremum
    double position = 0;          // the argument
    double posMin = 0;            // search range (the set's argument limits by default)
    double posMax = 0;
    bool active = false;
    bool shown = false;           // GetParams: not hidden by the set; SetParams ignores it
    bool deltaMeasure = false;    // works on linkTrace − deltaTrace
    bool showStatInfo = false;    // value lines show statistics, frame 200 pixels wide
    std::int32_t framePos = 0;    // top of the label frame, chart pixels
    std::uint8_t direction = 0;
    TMarkAction action = maFree;
    std::int32_t freqFraction = 3;  // decimals of the argument line
    std::int32_t valueFraction = 2; // decimals of the value lines
    std::array<bool, 21> lines{true, true, true, false, false, false, false, false, false, false, false,
                               false, false, false, false, false, false, false, false, true, true};
    bool parked = true;           // line and knob stand just left of the plot
    bool tracking = true;         // search at every update; off: one search, then maFree
    bool extremeMode = false;     // autosearch

    bool operator==(const SMarkParams&) const = default;
};

} // namespace components

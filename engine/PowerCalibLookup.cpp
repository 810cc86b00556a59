/*
 * Turns a calibration table into one level per sweep point: the arguments are checked first, then
 * each frequency is looked up on its own.
 */
#include "engine/PowerCalibLookup.h"

#include <cmath>

#include "link/MathHelpers.h"
#include "platform/Exception.h"

std::vector<double> InterpolatePowerCalib(const std::vector<double>& levels, double start,
                                          double step, double from, double to, unsigned count)
{
    if (levels.empty() || !(step > 0.0) || count == 0)
        throw platform::Exception("bad power_calib data");
    const double spacing = count > 1 ? (to - from) / (count - 1) : 0.0;
    const double last = static_cast<double>(levels.size() - 1);
    std::vector<double> result(count);
    for (unsigned k = 0; k < count; ++k) {
        const double f = from + k * spacing;
        const double h = std::floor((f - start) / step);
        // Written as a negation so that a NaN position also takes the first entry and never
        // reaches the cast. With start 100, step 10 and three entries, 115 gives h = 1 and lands
        // halfway between entries 1 and 2.
        if (!(h >= 0.0))
            result[k] = levels.front();
        else if (h >= last)
            result[k] = levels.back();
        else {
            const auto i = static_cast<std::size_t>(h);
            result[k] = LinearInterpolation(start + step * h, levels[i], start + step * (h + 1),
                                            levels[i + 1], f);
        }
    }
    return result;
}


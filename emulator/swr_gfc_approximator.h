#pragma once
// The reflection and transmission channels' approximator: cubic convolution over an equally
// spaced point table, detector noise, averaging in the linear domain and the model -04 slope.
#include "emulator/approximator_base.h"

namespace emu {

class swr_gfc_approximator : public approximator_base {
public:
    // The table needs at least 2 points with ascending, equally spaced x (the spacing of the
    // first two is used for the whole table).
    swr_gfc_approximator(const approximation_data& points, RandomSource random);

    double CubicConvolutionValue(double frequencyMHz, double powerDbm, int averaging,
                                 bool slope) override;

    // The noiseless interpolated table value at f (the exponent of the channel's linear value).
    double InterpolatedValue(double frequencyMHz) const;

private:
    RandomSource random_;
};

} // namespace emu

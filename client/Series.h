#pragma once
// The points of a chart series: x and y in parallel, as the calibration chart and the series
// files hold them.
#include <cstddef>
#include <vector>

namespace client {

struct Series {
    std::vector<double> x;
    std::vector<double> y;

    std::size_t Count() const { return y.size(); }
    void Clear()
    {
        x.clear();
        y.clear();
    }
    void Add(double px, double py)
    {
        x.push_back(px);
        y.push_back(py);
    }
};

} // namespace client

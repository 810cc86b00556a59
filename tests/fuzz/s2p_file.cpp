// Fuzz entry point: the Touchstone reader; a read that succeeds gives both traces the same
// number of points, and a failed one leaves them as they were.
#include <cstdint>
#include <cstdlib>
#include <vector>

#include "documents/S2PFile.h"
#include "tests/fuzz/FuzzFile.h"

namespace {

class Trace : public IS2PTrace {
public:
    std::string Title() const override { return "t"; }
    int Count() const override { return static_cast<int>(points.size()); }
    double X(int i) const override { return points[static_cast<size_t>(i)].first; }
    double Y(int i) const override { return points[static_cast<size_t>(i)].second; }
    void Clear() override { points.clear(); }
    void Add(double x, double y) override { points.emplace_back(x, y); }
    Trace() { points.emplace_back(1, 1); }
    std::vector<std::pair<double, double>> points;
};

} // namespace

extern "C" int LLVMFuzzerTestOneInput(const uint8_t* data, size_t size)
{
    const char* file = WriteFuzzFile(data, size);
    Trace s11, s21;
    const int result = ReadS2P(s11, s21, file);
    if (s11.Count() != s21.Count() || (result != 0 && s11.Count() != 1))
        std::abort();
    return 0;
}

#pragma once
// Smoothing filter: a centred moving average of 2K + 1 points over both display channels,
// the window cut at both ends of the sweep. Portions of a sweep are collected; each point is
// output once its K right-hand neighbours have arrived (or the sweep is complete), and only
// the history needed for the left-hand neighbours is kept, so the result does not depend on
// how the sweep was split into portions. K = 0 passes each portion on in its own arrays.
#include "engine/Filter.h"
#include "engine/ParamsListOwner.h"

#include <array>
#include <vector>

class DataChannel;

class CFilterSplain : public Filter {
public:
    explicit CFilterSplain(std::string name);

    int Receive(FilterData& data) override;
    // 0 with the points that can be output now, or -3 when there are none yet.
    int GetData(FilterData& data) override;
    // K = "SmoothingLeft" (negative taken as 0); "SmoothingRight" has no effect.
    int ApplySettings(const ParamsList& params) override;
    ParamsList GetParams() override { return params; }

private:
    // One channel's collected points: values[first..] are the sweep's points from index
    // heldStart on; the ones before `first` are no longer needed and are dropped in bulk.
    struct Collected {
        std::vector<double> values;
        std::vector<double> x;         // aligned with values while every portion carried x values
        std::vector<double> sums{0.0}; // sums[i]: the sweep's running sum before values[i]
        std::size_t first = 0;

        int Held() const { return static_cast<int>(values.size() - first); }
        bool XAligned() const { return x.size() == values.size(); }
        void Drop(int count);
    };

    void Restart();
    static void Collect(DataChannel& channel, Collected& into, int count);
    static int PassThrough(FilterData& data);
    int Output(DataChannel& channel, Collected& from, int first, int end) const;
    void Trim(int end);

    std::array<Collected, 2> collected;
    int K = 0;
    int outputPosition = 0; // points of the current sweep already handed on
    int heldStart = 0;      // sweep index of the first collected point
    bool sweepComplete = false;
    bool xValuesWanted = false;
    ParamsList params;
    ParamsListOwner owner{&params};
};

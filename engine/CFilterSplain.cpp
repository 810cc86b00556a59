#include "engine/CFilterSplain.h"

#include "engine/FilterData.h"
#include "link/ResultCodes.h"
#include "platform/Exception.h"

#include <algorithm>

CFilterSplain::CFilterSplain(std::string name) : Filter(std::move(name))
{
    params.push_back(new Parametr("SmoothingLeft", 0));
    params.push_back(new Parametr("SmoothingRight", 0));
}

int CFilterSplain::ApplySettings(const ParamsList& list)
{
    Parametr* left = FindParam(list, "SmoothingLeft");
    K = left ? std::max(0, left->GetParamValue().ToInt()) : 0;
    Restart();
    return FILTER_GO_ON;
}

void CFilterSplain::Restart()
{
    outputPosition = 0;
    heldStart = 0;
    for (Collected& c : collected) {
        c.values.clear();
        c.x.clear();
        c.sums.assign(1, 0.0);
        c.first = 0;
    }
}

int CFilterSplain::Receive(FilterData& data)
{
    DataChannel& left = data.Channel(0);
    int count = left.GetPortionSize();
    if (data.Channel(1).GetPortionSize() < count)
        throw platform::Exception("Debug: channel portions of different sizes. "
                                  "uFilterSplain::CFilterSplain::Receive");
    if (K == 0)
        return FILTER_GO_ON; // the portions go on as they came (GetData)
    if (left.GetXValuesWanted() && left.GetStartIndex() == 0)
        Restart(); // a new sweep with new x values
    sweepComplete = left.IsSweepComplete();
    xValuesWanted = left.GetXValuesWanted();
    for (int ch = 0; ch < 2; ++ch)
        Collect(data.Channel(ch), collected[ch], count);
    return FILTER_GO_ON;
}

void CFilterSplain::Collect(DataChannel& channel, Collected& into, int count)
{
    auto values = channel.Portion().first(count);
    if (into.XAligned() && channel.HasXValues()) {
        auto x = channel.XValues().first(count);
        into.x.insert(into.x.end(), x.begin(), x.end());
    } else {
        into.x.clear(); // x values no longer line up with the values
    }
    into.values.insert(into.values.end(), values.begin(), values.end());
    std::size_t at = into.sums.size();
    into.sums.resize(at + values.size());
    for (double v : values) {
        into.sums[at] = into.sums[at - 1] + v;
        ++at;
    }
}

int CFilterSplain::GetData(FilterData& data)
{
    if (K == 0)
        return PassThrough(data);
    int n = collected[0].Held();
    int first = outputPosition - heldStart; // collected points already output
    int end = sweepComplete ? n : n - K;
    int count = end - first;
    data.FreeAllPortions();
    int result = FILTER_WAITING_SYNC;
    if (count > 0) {
        result = FILTER_GO_ON;
        for (int ch = 0; ch < 2 && result == FILTER_GO_ON; ++ch)
            result = Output(data.Channel(ch), collected[ch], first, end);
        outputPosition += count;
    }
    if (sweepComplete)
        Restart();
    else if (count > 0)
        Trim(end);
    return result;
}

// Without smoothing each portion goes on in its own arrays, as the device filter made it, both
// channels with channel 0's x-values-wanted flag; an empty one ends the pass.
int CFilterSplain::PassThrough(FilterData& data)
{
    DataChannel& left = data.Channel(0);
    if (left.GetPortionSize() == 0) {
        data.FreeAllPortions();
        return FILTER_WAITING_SYNC;
    }
    data.Channel(1).SetXValuesWanted(left.GetXValuesWanted());
    return FILTER_GO_ON;
}

// Writes the means of the collected points [first, end) into the channel's new portion.
int CFilterSplain::Output(DataChannel& channel, Collected& from, int first, int end) const
{
    int count = end - first;
    if (int r = channel.AllocPortion(count); r != RESULT_OK)
        return r;
    bool withX = xValuesWanted && from.XAligned();
    if (withX)
        if (int r = channel.AllocXValues(); r != RESULT_OK)
            return r;
    channel.SetXValuesWanted(xValuesWanted);
    channel.SetStartIndex(outputPosition);

    // The running sums make each mean O(1), so a sweep costs O(N) however it is split.
    auto out = channel.Portion();
    int n = from.Held();
    const double* sums = from.sums.data() + from.first;
    for (int i = first, j = 0; i < end; ++i, ++j) {
        int lo = std::max(0, i - K);
        int hi = std::min(n - 1, i + K);
        out[j] = (sums[hi + 1] - sums[lo]) / (hi - lo + 1);
    }
    if (withX)
        std::copy_n(from.x.begin() + from.first + first, count, channel.XValues().begin());
    return RESULT_OK;
}

// Keeps the points not yet output and the K before them.
void CFilterSplain::Trim(int end)
{
    int drop = std::max(0, end - K);
    for (Collected& c : collected)
        c.Drop(drop);
    heldStart += drop;
}

// Moves the held points down only once the dropped ones outnumber them, so that dropping
// costs O(1) per point however the sweep is split.
void CFilterSplain::Collected::Drop(int count)
{
    first += count;
    if (first * 2 <= values.size())
        return;
    if (XAligned())
        x.erase(x.begin(), x.begin() + first);
    else
        x.clear();
    values.erase(values.begin(), values.begin() + first);
    sums.erase(sums.begin(), sums.begin() + first);
    first = 0;
}

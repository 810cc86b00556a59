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
    }
}

int CFilterSplain::Receive(FilterData& data)
{
    DataChannel& left = data.Channel(0);
    if (left.GetXValuesWanted() && left.GetStartIndex() == 0)
        Restart(); // a new sweep with new x values
    sweepComplete = left.IsSweepComplete();
    xValuesWanted = left.GetXValuesWanted();
    int count = left.GetPortionSize();
    for (int ch = 0; ch < 2; ++ch)
        Collect(data.Channel(ch), collected[ch], count);
    return FILTER_GO_ON;
}

void CFilterSplain::Collect(DataChannel& channel, Collected& into, int count)
{
    if (channel.GetPortionSize() < count)
        throw platform::Exception("Debug: channel portions of different sizes. "
                                  "uFilterSplain::CFilterSplain::Receive");
    auto values = channel.Portion().first(count);
    if (into.x.size() == into.values.size() && channel.HasXValues()) {
        auto x = channel.XValues().first(count);
        into.x.insert(into.x.end(), x.begin(), x.end());
    } else {
        into.x.clear(); // x values no longer line up with the values
    }
    into.values.insert(into.values.end(), values.begin(), values.end());
}

int CFilterSplain::GetData(FilterData& data)
{
    int n = static_cast<int>(collected[0].values.size());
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

// Writes the means of the collected points [first, end) into the channel's new portion.
int CFilterSplain::Output(DataChannel& channel, Collected& from, int first, int end) const
{
    int count = end - first;
    if (int r = channel.AllocPortion(count); r != RESULT_OK)
        return r;
    bool withX = xValuesWanted && from.x.size() == from.values.size();
    if (withX)
        if (int r = channel.AllocXValues(); r != RESULT_OK)
            return r;
    channel.SetXValuesWanted(xValuesWanted);
    channel.SetStartIndex(outputPosition);

    // Running sums make each mean O(1): sums[i] is the sum of the first i values.
    const std::vector<double>& v = from.values;
    int n = static_cast<int>(v.size());
    std::vector<double> sums(n + 1, 0.0);
    for (int i = 0; i < n; ++i)
        sums[i + 1] = sums[i] + v[i];
    auto out = channel.Portion();
    for (int i = first, j = 0; i < end; ++i, ++j) {
        int lo = std::max(0, i - K);
        int hi = std::min(n - 1, i + K);
        out[j] = (sums[hi + 1] - sums[lo]) / (hi - lo + 1);
        if (withX)
            channel.XValues()[j] = from.x[i];
    }
    return RESULT_OK;
}

// Keeps the points not yet output and the K before them.
void CFilterSplain::Trim(int end)
{
    int drop = std::max(0, end - K);
    for (Collected& c : collected) {
        if (c.x.size() == c.values.size())
            c.x.erase(c.x.begin(), c.x.begin() + drop);
        else
            c.x.clear();
        c.values.erase(c.values.begin(), c.values.begin() + drop);
    }
    heldStart += drop;
}

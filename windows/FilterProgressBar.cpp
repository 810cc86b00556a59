#include "windows/FilterProgressBar.h"

#include "engine/FilterData.h"

#include <cmath>
#include <limits>

namespace windows {

namespace {

// Truncated toward zero; a value an int cannot hold gives nothing.
bool Truncate(double v, int& out)
{
    if (!std::isfinite(v) || v <= std::numeric_limits<int>::min() - 1.0 ||
        v >= std::numeric_limits<int>::max() + 1.0)
        return false;
    out = static_cast<int>(v);
    return true;
}

} // namespace

FilterProgressBar::FilterProgressBar(std::string name, IProgressBar& bar)
    : Filter(std::move(name)), bar(bar), savedMaximum(bar.Maximum()), savedPosition(bar.Position())
{
}

FilterProgressBar::~FilterProgressBar()
{
    bar.SetMaximum(savedMaximum);
    bar.SetPosition(savedPosition);
}

int FilterProgressBar::Receive(FilterData& data)
{
    DataChannel& channel = data.Channel(0);
    int value = 0;
    if (channel.TakeNewXArray() && !channel.XValues().empty() && Truncate(channel.XValues()[0], value))
        bar.SetMaximum(value);
    if (!channel.Portion().empty() && Truncate(channel.Portion()[0], value))
        bar.SetPosition(value);
    return 0;
}

} // namespace windows

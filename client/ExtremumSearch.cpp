#include "client/ExtremumSearch.h"

#include <algorithm>
#include <utility>

namespace client {

ExtremumSearch::ExtremumSearch(std::span<const double> y, double tolerance) : y_(y), tolerance_(tolerance)
{
}

bool ExtremumSearch::Beyond(double a, double b, ExtremumKind kind) const
{
    return kind == ExtremumKind::Minimum ? a < b - tolerance_ : a > b + tolerance_;
}

void ExtremumSearch::Advance(int c)
{
    if (c < pushed_) {
        falling_.clear();
        rising_.clear();
        pushed_ = 0;
    }
    for (; pushed_ < c; ++pushed_) {
        const double v = y_[pushed_];
        while (!falling_.empty() && y_[falling_.back()] <= v)
            falling_.pop_back();
        falling_.push_back(pushed_);
        while (!rising_.empty() && y_[rising_.back()] >= v)
            rising_.pop_back();
        rising_.push_back(pushed_);
    }
}

// The nearest n < c with y[n] outside y[c] ± tolerance, or −1.
int ExtremumSearch::LastOutside(int c)
{
    const double high = y_[c] + tolerance_;
    const double low = y_[c] - tolerance_;
    // Mostly a point just before is already outside; the stacks serve long flat stretches.
    constexpr int kNearby = 4;
    int n = c - 1;
    for (; n >= 0 && n >= c - kNearby; --n)
        if (y_[n] > high || y_[n] < low)
            return n;
    if (n < 0)
        return -1;
    Advance(c);
    // Along the falling stack y decreases, so the entries above `high` form its beginning;
    // likewise the entries below `low` on the rising stack.
    const auto above = std::partition_point(falling_.begin(), falling_.end(), [&](int i) { return y_[i] > high; });
    const auto below = std::partition_point(rising_.begin(), rising_.end(), [&](int i) { return y_[i] < low; });
    n = -1;
    if (above != falling_.begin())
        n = std::max(n, *(above - 1));
    if (below != rising_.begin())
        n = std::max(n, *(below - 1));
    return n;
}

// True when the trace comes to c from the side away from the extremum sought (or is flat
// within the tolerance all the way back).
bool ExtremumSearch::OnApproach(int c, ExtremumKind kind)
{
    const int n = LastOutside(c);
    return n < 0 || !Beyond(y_[n], y_[c], kind);
}

// A candidate after a refused one is refused too, without its look-back, when it lies no nearer
// the extremum than the refused one and no point between them lies far from it on the other
// side: the refused candidate's nearest far point is then also its nearest far point's side.
// `between` takes in the point before c.
bool ExtremumSearch::RefusedLikeBefore(int c, int refused, double& between, bool minimum) const
{
    if (c - 1 > refused)
        between = minimum ? std::max(between, y_[c - 1]) : std::min(between, y_[c - 1]);
    if (minimum)
        return y_[c] >= y_[refused] && !(between > y_[c] + tolerance_);
    return y_[c] <= y_[refused] && !(between < y_[c] - tolerance_);
}

int ExtremumSearch::FindNext(int start, ExtremumKind kind)
{
    const int count = static_cast<int>(y_.size());
    if (start + 1 >= count)
        return count;
    int c = start;
    if (start >= 0)
        while (c + 1 < count && y_[c + 1] >= y_[start] - tolerance_ && y_[c + 1] <= y_[start] + tolerance_)
            ++c;
    const bool minimum = kind == ExtremumKind::Minimum;
    // The last candidate refused by its look-back (its nearest far point lies toward the
    // extremum sought), and the farthest-from-the-extremum value of the points after it.
    int refused = -1;
    double between = 0;
    while (true) {
        ++c;
        if (c >= count)
            return count;
        if (refused >= 0 && RefusedLikeBefore(c, refused, between, minimum))
            continue;
        if (!OnApproach(c, kind)) {
            refused = c;
            between = y_[c];
            continue;
        }
        refused = -1;
        int k = c + 1;
        for (; k < count; ++k) {
            if (Beyond(y_[c], y_[k], kind))
                return c;
            if (Beyond(y_[k], y_[c], kind))
                break;
            if (kind == ExtremumKind::Minimum ? y_[k] < y_[c] : y_[k] > y_[c])
                c = k;
        }
        if (k >= count)
            return c;
        // k lies beyond the candidate: it is the next candidate.
        c = k - 1;
    }
}

int FindNextExtremum(std::span<const double> y, double tolerance, int start, ExtremumKind kind)
{
    return ExtremumSearch(y, tolerance).FindNext(start, kind);
}

namespace {

// The eight most extreme of the kind, most extreme first.
std::array<int, kExtremumCount> Collect(std::span<const double> y, double tolerance, ExtremumKind kind)
{
    const int count = static_cast<int>(y.size());
    const auto before = [&](int a, int b) { return kind == ExtremumKind::Minimum ? y[a] < y[b] : y[a] > y[b]; };
    ExtremumSearch search(y, tolerance);
    std::array<int, kExtremumCount> found{};
    int p = -1;
    for (int& entry : found)
        p = entry = search.FindNext(p, kind);
    for (int i = 0; i < kExtremumCount; ++i)
        for (int j = i + 1; j < kExtremumCount; ++j)
            if (found[i] < count && found[j] < count && before(found[j], found[i]))
                std::swap(found[i], found[j]);
    while ((p = search.FindNext(p, kind)) < count) {
        for (int d = 0; d < kExtremumCount; ++d) {
            if (before(p, found[d])) {
                std::move_backward(found.begin() + d, found.end() - 1, found.end());
                found[d] = p;
                break;
            }
        }
    }
    return found;
}

} // namespace

ExtremumLists FindExtrema(std::span<const double> y, double tolerance)
{
    return {Collect(y, tolerance, ExtremumKind::Minimum), Collect(y, tolerance, ExtremumKind::Maximum)};
}

} // namespace client

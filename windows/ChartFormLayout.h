#pragma once
// The measurement window's form as data: its spin edits with their defaults and ranges, and
// the pages of the parameter page control with the groups that lie directly on them. The Qt
// form builds itself from these tables; the run-state rules enable pages and groups by them.
#include <span>

namespace windows {

struct SpinEditSpec {
    const char* name;
    double value;
    double min; // min == max: no limit
    double max;
    double step;
    int decimals;
};

struct PageSpec {
    const char* name;
    const char* caption;
    std::span<const char* const> groups;
};

std::span<const SpinEditSpec> SpinEdits();
std::span<const PageSpec> Pages();

// The controls whose state a profile (and so an undo snapshot) keeps, in their order.
std::span<const char* const> RegisteredControlNames();

// The spin edits whose validation announces a parameter change.
std::span<const char* const> ParamSpinEdits();

} // namespace windows

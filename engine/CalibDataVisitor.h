#pragma once
// The two ways of resampling a calibration set onto another sweep. The target describes the
// sweep (start, stop, points); afterwards it holds one calibration value per point and the set's
// power, averaging, input, mode, date and time.
#include "engine/CalibData.h"

class CalibDataVisitor {
public:
    virtual ~CalibDataVisitor() = default;
    // Returns the target's points.
    virtual int Visit(const CalibData& source, CalibData& target) const = 0;
};

// Linear interpolation of the set at each of the target's points (the target's values must be
// allocated). Points outside the set take its edge values; a set of one point, or whose start
// equals its stop, gives its first value everywhere.
class CalibDataLinearVisitor : public CalibDataVisitor {
public:
    int Visit(const CalibData& source, CalibData& target) const override;
};

// Fits the target's ends and points to the set's own grid and copies the values where the target
// meets the set; points outside the set take 0. A set of one point, or whose start equals its
// stop, gives its first value at each of the target's points.
class work_points_only_visitor : public CalibDataVisitor {
public:
    int Visit(const CalibData& source, CalibData& target) const override;
};

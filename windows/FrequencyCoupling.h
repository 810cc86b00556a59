#pragma once
// The coupling of the generator window's frequency edits: start, stop, centre, span, step and
// number of points describe one range, and an edit of one group rewrites the others. Every
// function returns the complete set to show, or nothing when the arithmetic fails (a zero step,
// a single point or a result that is not finite), in which
// case the edits stay as they are.
#include <optional>

struct FrequencyEdits {
    double start = 0, stop = 0; // MHz
    double centre = 0, span = 0;
    double step = 0;
    double points = 1;
};

// The most points a sweep holds.
inline constexpr int MostPoints = 5001;

// The smallest step, in MHz of whole Hz, that sweeps start…stop in at most MostPoints points
// (1 Hz for a range of no width).
double SmallestStep(double start, double stop);

// Start, stop or step changed: centre, span and the points follow. The points are those the
// instrument sweeps: the whole part of (stop − start) / step + 1, each taken in whole Hz as it
// takes them, at least 1. A step that would give more than MostPoints gives way to the smallest
// that does not. Start above stop gives a negative span.
std::optional<FrequencyEdits> CoupleToRange(FrequencyEdits edits);
// The points changed: the step spreads them over the range, in whole Hz and never above the
// range / (points − 1), so that the instrument sweeps that count. Over a range too narrow for
// any whole-Hz step to make the count, the step sweeps the nearest count above it.
std::optional<FrequencyEdits> CoupleToPoints(FrequencyEdits edits);
// Centre or span changed: start and stop follow, and the points as for a range.
std::optional<FrequencyEdits> CoupleToCentre(FrequencyEdits edits);

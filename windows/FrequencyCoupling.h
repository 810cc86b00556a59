#pragma once
// The coupling of the generator window's frequency edits: start, stop, centre, span, step and
// number of points describe one range, and an edit of one group rewrites the others. Every
// function returns the complete set to show, or nothing when the arithmetic fails (a zero step,
// a single point, a result that is not finite or a point count that does not fit), in which
// case the edits stay as they are.
#include <optional>

struct FrequencyEdits {
    double start = 0, stop = 0; // MHz
    double centre = 0, span = 0;
    double step = 0;
    double points = 1;
};

// Start, stop or step changed: centre, span and the points (whole part of span / step + 1, at
// least 1) follow. Start above stop gives a negative span.
std::optional<FrequencyEdits> CoupleToRange(FrequencyEdits edits);
// The points changed: the step spreads them over the range.
std::optional<FrequencyEdits> CoupleToPoints(FrequencyEdits edits);
// Centre or span changed: start and stop follow, and the points as for a range.
std::optional<FrequencyEdits> CoupleToCentre(FrequencyEdits edits);

#pragma once
// The parameter record of a relation marker and its `relation` element, shared by the marker
// set documents and the relation preset file. The texts hold at most 299 characters (longer
// ones are cut where they enter the record); the expression is "(а.арг-б.арг)^2^0.5" (the
// distance of the two markers) by default.
#include "components/core/XmlDocument.h"

#include <array>
#include <cstdint>
#include <string>

namespace components {

inline constexpr std::size_t RelationTextMax = 299;

struct SRelationParams {
    std::int32_t markerA = 0; // marker indexes 0 … 9
    std::int32_t markerB = 0;
    bool active = false;
    bool fromDocument = false; // read from a document; kept for the record only
    bool statistics = false;   // the print text holds a statistics tag
    std::int32_t framePos = 0; // the bar's top, chart pixels
    std::string expression = "(а.арг-б.арг)^2^0.5";
    std::string print;       // label template; empty: the bare value
    std::string description; // the name, also of a preset
    bool lock = false;       // the markers keep their distance
    double bandwidth = 0.0;  // B − A kept while locked

    bool operator==(const SRelationParams&) const = default;
};

// The text cut to RelationTextMax characters (UTF-8 sequences kept whole).
std::string CutRelationText(const std::string& text);

// Appends a `relation` element; `markerA`/`markerB` attributes unless withoutMarkers.
void WriteRelationNode(xmlNode* parent, const SRelationParams& params, bool withoutMarkers);
// The record of a `relation` element, missing fields at their defaults (texts "Undefined",
// bandwidth 1.0, framePos 110); the marker attributes name ids, translated to the first index
// of `ids` holding them (−1 for none). `active` and `fromDocument` are set.
SRelationParams ReadRelationNode(xmlNode* node, const std::array<int, 10>& ids);

} // namespace components

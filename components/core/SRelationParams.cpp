/*
 * Moves relation records between `SRelationParams` and their XML element. Writing puts the marker
 * fields out as they stand, while reading takes the attributes as ids and looks them up in the
 * caller's array, so the numbers come back unchanged only where each id equals its index. Texts
 * are cut on reading, not on writing.
 */
#include "components/core/SRelationParams.h"

#include "components/core/XmlHelpers.h"
#include "components/core/XmlTypedReaders.h"

#include <algorithm>

namespace components {

namespace {

// Duplicates resolve to the lowest index: with ids 5, 7, 7, … the id 7 gives 1.
int MarkerIndex(int id, const std::array<int, 10>& ids)
{
    const auto found = std::find(ids.begin(), ids.end(), id);
    return found == ids.end() ? -1 : static_cast<int>(found - ids.begin());
}

} // namespace

std::string CutRelationText(const std::string& text)
{
    std::size_t bytes = 0;
    for (std::size_t characters = 0; bytes < text.size() && characters < RelationTextMax;
         ++characters) {
        // The lead byte counts as the character and the 10xxxxxx bytes behind it are taken along,
        // so the cut cannot split a sequence: "аб" is four bytes but two characters.
        ++bytes;
        while (bytes < text.size() && (static_cast<unsigned char>(text[bytes]) & 0xC0) == 0x80)
            ++bytes;
    }
    return text.substr(0, bytes);
}

void WriteRelationNode(xmlNode* parent, const SRelationParams& params, bool withoutMarkers)
{
    xmlNode* relation = add_child_element(parent, "relation");
    if (!withoutMarkers) {
        set_attrib_int(relation, "markerA", params.markerA);
        set_attrib_int(relation, "markerB", params.markerB);
    }
    set_attrib_int(add_child_element(relation, "framePos"), "value", params.framePos);
    set_attrib_string(add_child_element(relation, "description"), "value", params.description);
    set_attrib_string(add_child_element(relation, "expression"), "value", params.expression);
    set_attrib_string(add_child_element(relation, "print"), "value", params.print);
    xmlNode* bandwidth = add_child_element(relation, "bandwidth");
    set_attrib_bool(bandwidth, "lock", params.lock);
    set_attrib_double(bandwidth, "value", params.bandwidth);
}

SRelationParams ReadRelationNode(xmlNode* node, const std::array<int, 10>& ids)
{
    SRelationParams p;
    // An absent attribute reads as -10 and takes the same search, ending as -1 unless `ids` itself
    // holds -10.
    p.markerA = MarkerIndex(GetXmlInt(node, "@markerA", -10), ids);
    p.markerB = MarkerIndex(GetXmlInt(node, "@markerB", -10), ids);
    p.expression = CutRelationText(GetXmlString(node, "expression/@value", "Undefined"));
    p.print = CutRelationText(GetXmlString(node, "print/@value", "Undefined"));
    p.description = CutRelationText(GetXmlString(node, "description/@value", "Undefined"));
    p.lock = GetXmlBool(node, "bandwidth/@lock", false);
    p.bandwidth = GetXmlFloat(node, "bandwidth/@value", 1.0);
    p.framePos = GetXmlInt(node, "framePos/@value", 110);
    // `statistics` keeps its default of false here, whatever the print text holds.
    p.active = true;
    p.fromDocument = true;
    return p;
}

} // namespace components

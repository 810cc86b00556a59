#pragma once
// Marker sets in XML: the marker template file (".mrk", root `markerPreset`), the `markerList`
// and `relationList` elements below a caller's node, and the snapshot text that keeps the
// markers across a change of the chart's series. Traces are stored by their series titles, so
// a set fits any chart whose series carry the same titles; every shown trace line is written.
//
// Reading fills marker i from the i-th `marker` element (at most ten), each field taking its
// default when missing or unreadable; a title no trace bears reads as no trace. Files and texts
// go through XmlDocument only (no network, no entities). GUI thread only.
#include "components/core/CMarkersManager.h"
#include "components/core/XmlDocument.h"

#include <filesystem>
#include <string>

namespace components {

// The `marker` element of marker `index` with its record, appended to `list`.
void WriteMarkerNode(xmlNode* list, int index, const SMarkParams& params,
                     const CMarkersManager& set);
// The record of a `marker` element; `id` gets its `id` attribute (17 when missing).
SMarkParams ReadMarkerNode(xmlNode* element, const CMarkersManager& set, int& id);

// Writes the file atomically; throws std::runtime_error (the old file kept) when it fails.
void SaveMarkerSet(CMarkersManager& set, const std::filesystem::path& fileName);
// Resets every marker, then reads the file; throws std::runtime_error "Ошибка загрузки XML"
// (the markers left reset) when it does not load.
void LoadMarkerSet(CMarkersManager& set, const std::filesystem::path& fileName);
// Adds `markerList` and `relationList` below the node.
void WriteMarksToXMLNode(CMarkersManager& set, xmlNode* node);
// Reads `markerList` and `relationList` below the node; markers it does not fill are kept.
void ReadMarksFromXMLNode(CMarkersManager& set, xmlNode* node);
// The snapshot: a whole marker set document as text.
std::string WriteMarksToXMLText(CMarkersManager& set);
// Resets every marker, then reads a snapshot; throws std::runtime_error "Ошибка загрузки XML"
// when it does not parse.
void ReadMarksFromXMLText(CMarkersManager& set, const std::string& text);

} // namespace components

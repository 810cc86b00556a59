/*
 * Converts a marker set to XML and back. Writing goes through the markers and then the active
 * relations; reading fills the markers first, because the ids it collects are what the relations
 * are resolved with. Files and snapshot texts share ReadSetDocument, which resets the set before
 * opening the document, while the node functions work below a caller's node without a reset. Trace
 * indexes are turned into titles on writing and looked up again on reading, so the chart's series
 * must be in place before a set is read.
 */
#include "components/core/MarkerSetFile.h"

#include "components/core/XmlHelpers.h"
#include "components/core/XmlTypedReaders.h"
#include "platform/EventLog.h"

#include <algorithm>
#include <array>
#include <stdexcept>
#include <string_view>
#include <vector>

namespace components {

namespace {

// Serves both as the log text and as the message of the exception the caller gets.
constexpr std::string_view LoadError = "Ошибка загрузки XML";
// Indexed by the value of TMarkAction, and ActionByName casts the index back, so the order must
// follow the enumerator values. The words are stored in files; changing one makes older sets read
// as free.
constexpr std::array<std::string_view, 4> ActionNames{"free", "minimum", "maximum", "fixed"};
// The highest line written: the traces; the difference line is never stored.
constexpr int LastStoredLine = MarkerMaxTrace;

std::string_view ActionName(TMarkAction action)
{
    // A value outside the table is written as "free" instead of reading past its end.
    return action < ActionNames.size() ? ActionNames[action] : ActionNames[maFree];
}

TMarkAction ActionByName(std::string_view name)
{
    for (std::size_t i = 0; i < ActionNames.size(); ++i)
        if (ActionNames[i] == name)
            return static_cast<TMarkAction>(i);
    return maFree;
}

void WriteLines(xmlNode* marker, const SMarkParams& params, const CMarker& first)
{
    xmlNode* list = add_child_element(marker, "lineList");
    for (int line = 0; line <= LastStoredLine; ++line) {
        const std::string title = first.GetSeriesTitle(line);
        // A trace without a title could not be found again on reading, and an empty title there
        // selects the argument line's fraction, so such a trace is left out. The argument line is
        // exempt from the title test.
        if (!params.lines[line] || (line != MarkerArgumentLine && title.empty()))
            continue;
        xmlNode* element = add_child_element(list, "line");
        set_attrib_string(element, "sourceTrace", title);
        // The record has one fraction for the argument and one for all traces, so each trace line
        // repeats the same number.
        set_attrib_int(element, "fraction",
                       line == MarkerArgumentLine ? params.freqFraction : params.valueFraction);
    }
}

void ReadLines(xmlNode* marker, const CMarkersManager& set, SMarkParams& params)
{
    // Only lines named in the element are shown, so the flags start cleared.
    params.lines.fill(false);
    // The two queries tell the argument line from the trace lines by whether sourceTrace is empty.
    // Without a match the fractions are 3 and 2.
    params.freqFraction = GetXmlInt(marker, "lineList/line[@sourceTrace='']/@fraction", 3);
    params.valueFraction = GetXmlInt(marker, "lineList/line[@sourceTrace!='']/@fraction", 2);
    xmlNode* list = select_single_node(marker, "lineList");
    for (xmlNode* line = list ? list->children : nullptr; line; line = line->next) {
        // Indented documents have text nodes between the elements; these and elements of other
        // names are passed over.
        if (line->type != XML_ELEMENT_NODE ||
            std::string_view(reinterpret_cast<const char*>(line->name)) != "line")
            continue;
        // A missing attribute reads as "undefined" and not as an empty title, which would mean the
        // argument line to the queries above. A negative result means no such trace, and the line
        // is ignored.
        const int trace = set.FindTraceByTitle(GetXmlString(line, "@sourceTrace", "undefined"));
        if (trace >= 0)
            params.lines[trace] = true;
    }
}

// The trace a stored title names; 0 for none.
int TraceByTitle(const CMarkersManager& set, const std::string& title)
{
    return std::max(0, set.FindTraceByTitle(title));
}

std::vector<xmlNode*> Children(xmlNode* parent, std::string_view name, std::size_t most)
{
    // A null parent gives an empty result, so a missing list reads like an empty one. `most`
    // bounds the result, which lets callers use the position as a marker or relation index.
    std::vector<xmlNode*> found;
    for (xmlNode* child = parent ? parent->children : nullptr; child && found.size() < most;
         child = child->next)
        if (child->type == XML_ELEMENT_NODE && name == reinterpret_cast<const char*>(child->name))
            found.push_back(child);
    return found;
}

// Marker i from the i-th `marker` element of the list; the elements' ids, −1 past the last.
std::array<int, CMarkersManager::count> ReadMarkerList(CMarkersManager& set, xmlNode* markerList)
{
    std::array<int, CMarkersManager::count> ids;
    ids.fill(-1);
    const std::vector<xmlNode*> elements = Children(markerList, "marker", CMarkersManager::count);
    for (std::size_t i = 0; i < elements.size(); ++i) {
        // ReadMarkerNode puts the element's id into ids[i]. Place and id may differ: a second
        // element with id 7 fills marker 1, and ids[1] becomes 7 for the relations.
        const SMarkParams params = ReadMarkerNode(elements[i], set, ids[i]);
        CMarker& marker = set.Marker(static_cast<int>(i));
        marker.SetParams(params);
        marker.SetOnFreq(params.position, true);
    }
    return ids;
}

// Relation marker r from the r-th `relation` element whose markers are both found; an element
// naming an unknown marker uses up its relation marker all the same.
void ReadRelationList(CMarkersManager& set, xmlNode* relationList,
                      const std::array<int, CMarkersManager::count>& ids)
{
    // Limited to the relations the set has, so r is a valid index below.
    const std::vector<xmlNode*> elements =
        Children(relationList, "relation", static_cast<std::size_t>(set.RelationCount()));
    for (std::size_t r = 0; r < elements.size(); ++r) {
        const SRelationParams params = ReadRelationNode(elements[r], ids);
        // Must be tested before the markers are fetched, since a negative value is no marker
        // index. The relation at this place is neither bound nor changed.
        if (params.markerA < 0 || params.markerB < 0)
            continue;
        // The relation gets its two markers first, then its record.
        set.BindRelation(static_cast<int>(r), set.Marker(params.markerA),
                         set.Marker(params.markerB));
        set.Relation(static_cast<int>(r)).SetParams(params);
    }
}

void WriteMarkerList(CMarkersManager& set, xmlNode* markerList)
{
    // Inactive markers are written as well: reading goes by position, and a gap would move the
    // later markers up.
    for (int i = 0; i < CMarkersManager::count; ++i)
        WriteMarkerNode(markerList, i, set.Marker(i).GetParams(), set);
}

void WriteRelationList(CMarkersManager& set, xmlNode* relationList)
{
    for (int r = 0; r < set.RelationCount(); ++r) {
        const SRelationParams params = set.Relation(r).GetParams();
        // Inactive relations leave no gap, so the places can change: if only relation 3 is active,
        // it is read back as relation 0.
        if (params.active)
            WriteRelationNode(relationList, params, false);
    }
}

// Resets the markers, then reads the document `open` gives, or refuses one it cannot give.
template <class Open> void ReadSetDocument(CMarkersManager& set, Open&& open)
{
    // Done before opening, so a document that fails to load still leaves the markers reset.
    set.ResetAll();
    XmlDocument document;
    try {
        // Only the opening is inside the try block; an exception thrown while the nodes are read
        // passes on unchanged.
        document = open();
    } catch (const std::runtime_error&) {
        // Has to run inside the handler, while the exception is current. The caller gets only the
        // general message, so the log is where the cause can be found.
        platform::LogCurrentException(std::string(LoadError));
        throw std::runtime_error(std::string(LoadError));
    }
    ReadMarksFromXMLNode(set, select_single_node(document.node(), "markerPreset"));
}

XmlDocument NewSetDocument()
{
    // Both lists exist from the start because WriteMarksToXMLText looks them up and does not
    // create them.
    return XmlDocument::Parse(
        "<?xml version='1.0' encoding='windows-1251'?><markerPreset title=\"\"><markerList/>"
        "<relationList/></markerPreset>");
}

} // namespace

void WriteMarkerNode(xmlNode* list, int index, const SMarkParams& params,
                     const CMarkersManager& set)
{
    // Marker 0 supplies the series titles for the records of all markers.
    const CMarker& first = set.Marker(0);
    xmlNode* marker = add_child_element(list, "marker");
    // The id is the marker's index at the time of writing.
    set_attrib_int(marker, "id", index);
    set_attrib_bool(marker, "enabled", params.active);
    set_attrib_bool(add_child_element(marker, "parked"), "value", params.parked);
    set_attrib_bool(add_child_element(marker, "extremeMode"), "value", params.extremeMode);
    set_attrib_bool(add_child_element(marker, "tracking"), "value", params.tracking);
    set_attrib_bool(add_child_element(marker, "showStatInfo"), "value", params.showStatInfo);
    set_attrib_int(add_child_element(marker, "framePos"), "value", params.framePos);
    set_attrib_double(add_child_element(marker, "position"), "value", params.position);
    xmlNode* action = add_child_element(marker, "action");
    set_attrib_string(action, "value", ActionName(params.action));
    xmlNode* limits = add_child_element(action, "posLimits");
    set_attrib_double(limits, "min", params.posMin);
    set_attrib_double(limits, "max", params.posMax);
    xmlNode* divergence = add_child_element(action, "divergence");
    set_attrib_double(divergence, "value", params.divergence);
    // Any direction other than right is written as left, and the reader likewise takes any word
    // but "right" as left.
    set_attrib_string(divergence, "direction",
                      params.direction == MarkerDirectionRight ? "right" : "left");
    set_attrib_string(add_child_element(action, "linkTrace"), "value",
                      first.GetSeriesTitle(params.linkTrace));
    xmlNode* delta = add_child_element(action, "deltaMeasure");
    set_attrib_bool(delta, "enabled", params.deltaMeasure);
    set_attrib_string(delta, "linkTrace", first.GetSeriesTitle(params.deltaTrace));
    WriteLines(marker, params, first);
}

SMarkParams ReadMarkerNode(xmlNode* element, const CMarkersManager& set, int& id)
{
    SMarkParams p;
    // The default 17 lies outside the ids 0 to 9 that the writer gives ten markers, so an element
    // without an id cannot be mistaken for one of them.
    id = GetXmlInt(element, "@id", 17);
    p.active = GetXmlBool(element, "@enabled", false);
    // `shown` is not stored by WriteMarkerNode; it follows the enabled flag.
    p.shown = p.active;
    p.parked = GetXmlBool(element, "parked/@value", false);
    p.extremeMode = GetXmlBool(element, "extremeMode/@value", false);
    p.tracking = GetXmlBool(element, "tracking/@value", true);
    p.showStatInfo = GetXmlBool(element, "showStatInfo/@value", false);
    p.framePos = GetXmlInt(element, "framePos/@value", 100);
    p.position = GetXmlFloat(element, "position/@value", 0);
    p.action = ActionByName(GetXmlString(element, "action/@value", "free"));
    p.posMin = GetXmlFloat(element, "action/posLimits/@min", 0);
    p.posMax = GetXmlFloat(element, "action/posLimits/@max", 20000);
    p.divergence = GetXmlFloat(element, "action/divergence/@value", 0);
    p.direction = GetXmlString(element, "action/divergence/@direction", "left") == "right"
                      ? MarkerDirectionRight
                      : MarkerDirectionLeft;
    // An unknown or missing title gives index 0, so the record does not carry a negative trace
    // index.
    p.linkTrace = TraceByTitle(set, GetXmlString(element, "action/linkTrace/@value", ""));
    p.deltaMeasure = GetXmlBool(element, "action/deltaMeasure/@enabled", false);
    p.deltaTrace = TraceByTitle(set, GetXmlString(element, "action/deltaMeasure/@linkTrace", ""));
    ReadLines(element, set, p);
    return p;
}

void SaveMarkerSet(CMarkersManager& set, const std::filesystem::path& fileName)
{
    XmlDocument document;
    xmlNode* preset = append_child(document.node(), create_element(document.doc(), "markerPreset"));
    // The whole tree is built in memory before Save is reached, so an exception while building it
    // leaves the file untouched.
    WriteMarksToXMLNode(set, preset);
    format_xml_node(preset, "", "\t");
    document.Save(fileName);
}

void LoadMarkerSet(CMarkersManager& set, const std::filesystem::path& fileName)
{
    // Opening is passed as a function so that ReadSetDocument can reset the set first and handle a
    // failure itself.
    ReadSetDocument(set, [&] { return XmlDocument::Load(fileName); });
}

void WriteMarksToXMLNode(CMarkersManager& set, xmlNode* node)
{
    WriteMarkerList(set, add_child_element(node, "markerList"));
    xmlNode* relationList = add_child_element(node, "relationList");
    WriteRelationList(set, relationList);
    // Only the relations are indented here; the layout of markerList is left to the caller, as
    // SaveMarkerSet does by formatting the whole preset.
    format_xml_node(relationList, "", "\t");
}

void ReadMarksFromXMLNode(CMarkersManager& set, xmlNode* node)
{
    // The markers must be read before the relations, which need the ids. Markers beyond the
    // elements found keep their state, as nothing is reset here.
    const auto ids = ReadMarkerList(set, select_single_node(node, "markerList"));
    ReadRelationList(set, select_single_node(node, "relationList"), ids);
}

std::string WriteMarksToXMLText(CMarkersManager& set)
{
    XmlDocument document = NewSetDocument();
    // Fills the lists of the prepared document; WriteMarksToXMLNode would add a second pair.
    WriteMarkerList(set, select_single_node(document.node(), "markerPreset/markerList"));
    WriteRelationList(set, select_single_node(document.node(), "markerPreset/relationList"));
    format_xml_node(document.root(), "", "\t");
    return document.SaveToBytes();
}

void ReadMarksFromXMLText(CMarkersManager& set, const std::string& text)
{
    // The lambda refers to the caller's text, which is enough because it runs before this call
    // returns.
    ReadSetDocument(set, [&] { return XmlDocument::Parse(text); });
}

} // namespace components

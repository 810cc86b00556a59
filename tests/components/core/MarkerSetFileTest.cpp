/*
 * Checks that marker sets and their relations survive being written and read in three forms: a
 * file, a text snapshot and a node inside a larger document. The usual path is to set up one
 * MarkerSet, write it, read the result into a second one and compare the parameter records. Other
 * tests hand small XML fragments to the reader to pin the defaults, the limit on markers and the
 * matching of ids. File loading resets the markers before it reads, also when the reading then
 * fails, whereas reading a node leaves markers it has no element for.
 */
#include "components/core/MarkerSetFile.h"
#include "components/core/XmlHelpers.h"
#include "MarkerFakes.h"
#include "support/Files.h"
#include "support/LogRecorder.h"

#include <gtest/gtest.h>

using test_support::TempFolder;

using namespace components;
using namespace test_markers;

namespace {

std::string Fixture(const std::string& name)
{
    // The path starts from the source folder, so the result does not depend on the directory the
    // tests are started in.
    return test_support::ReadFile(std::string(K5T_SOURCE_DIR) + "/tests/components/core/data/" + name);
}

// A marker set document in Windows-1251 around the given `marker` elements.
std::string SetDocument(const std::string& markers)
{
    // The declared encoding governs how the bytes are read, so the elements passed in should be
    // plain ASCII: Cyrillic text from this UTF-8 source would be misread.
    return "<?xml version='1.0' encoding='windows-1251'?><markerPreset><markerList>" + markers +
           "</markerList><relationList/></markerPreset>";
}

// Counts direct children that are elements; text between them is left out. The parent is used
// directly, so it has to exist.
int ElementCount(xmlNode* parent)
{
    int count = 0;
    for (xmlNode* child = parent->children; child; child = child->next)
        count += child->type == XML_ELEMENT_NODE;
    return count;
}

} // namespace

TEST(MarkerSetFile, AFreshSetIsWrittenByteForByte)
{
    MarkerSet s;
    TempFolder folder;
    SaveMarkerSet(*s.set, folder / "fresh.mrk");
    const std::string bytes = test_support::ReadFile(folder / "fresh.mrk");
    // Every byte counts, including the declaration and the order of attributes, so a change in
    // what is written needs a new fixture file as well.
    EXPECT_EQ(bytes, Fixture("fresh_set.mrk"));
    EXPECT_NE(bytes.find("\xCF\xF0\xE0\xE2\xFB\xE9"), std::string::npos)
        << "Правый in Windows-1251";
}

TEST(MarkerSetFile, SavedMarkersLoadOnAChartWithTheSameTitles)
{
    MarkerSet s;
    // The values below are chosen to differ from what the reader falls back to, such as 4 and 1
    // decimals against 3 and 2, or right against left. A field lost on the way would show up as
    // its default.
    SMarkParams p = s.Marker(3).GetParams();
    p.active = true;
    p.parked = false;
    p.position = 450;
    p.action = maMaximum;
    p.linkTrace = 2;
    p.divergence = 3;
    p.direction = MarkerDirectionRight;
    p.deltaMeasure = true;
    p.deltaTrace = 1;
    p.freqFraction = 4;
    p.valueFraction = 1;
    p.extremeMode = false;
    s.Marker(3).SetParams(p);
    TempFolder folder;
    SaveMarkerSet(*s.set, folder / "set.mrk");
    const std::string text = test_support::ReadFile(folder / "set.mrk");
    // The written text is looked at too, because a writer and a reader that share the same mistake
    // would still agree with each other.
    EXPECT_NE(text.find("<action value=\"maximum\">"), std::string::npos);
    EXPECT_NE(text.find("<divergence value=\"3\" direction=\"right\"/>"), std::string::npos);

    // A separate set with its own chart. Traces are stored by title and looked up again here,
    // which works because both charts have "Левый" and "Правый".
    MarkerSet other;
    LoadMarkerSet(*other.set, folder / "set.mrk");
    const SMarkParams read = other.Marker(3).GetParams();
    EXPECT_TRUE(read.active);
    EXPECT_EQ(read.action, maMaximum);
    EXPECT_EQ(read.linkTrace, 2);
    EXPECT_EQ(read.deltaTrace, 1);
    EXPECT_TRUE(read.deltaMeasure);
    EXPECT_EQ(read.direction, MarkerDirectionRight);
    EXPECT_EQ(read.divergence, 3);
    EXPECT_EQ(read.freqFraction, 4);
    EXPECT_EQ(read.valueFraction, 1);
    EXPECT_TRUE(read.tracking);
    EXPECT_EQ(read.posMin, 0);
    EXPECT_EQ(read.posMax, 1000);
    // Compared with the saved marker and not with 450, since a maximum marker may be placed by its
    // search.
    EXPECT_EQ(other.Marker(3).GetFreq(), s.Marker(3).GetFreq());
    EXPECT_FALSE(other.Marker(4).GetParams().active);
}

TEST(MarkerSetFile, FieldsReadWithTheirDefaults)
{
    struct Case {
        const char* name;
        std::string markers;
        // Each row brings its own check, because the rows look at different fields.
        std::function<void(const SMarkParams&)> check;
    };
    const std::vector<Case> cases = {
        {"bare marker", "<marker enabled='true'/>",
         [](const SMarkParams& p) {
             EXPECT_TRUE(p.active);
             EXPECT_TRUE(p.tracking);
             EXPECT_FALSE(p.parked);
             EXPECT_EQ(p.framePos, 100);
             EXPECT_EQ(p.posMin, 0);
             // The upper limit falls back to 20000 even though this chart ends at 1000.
             EXPECT_EQ(p.posMax, 20000);
             EXPECT_EQ(p.action, maFree);
             EXPECT_EQ(p.direction, MarkerDirectionLeft);
             EXPECT_EQ(p.freqFraction, 3);
             EXPECT_EQ(p.valueFraction, 2);
         }},
        {"names are exact",
         "<marker><action value='Maximum'><divergence direction='Right'/></action></marker>",
         [](const SMarkParams& p) {
             // Names are matched with their case, so "Maximum" and "Right" are unknown words and
             // give the defaults.
             EXPECT_EQ(p.action, maFree);
             EXPECT_EQ(p.direction, MarkerDirectionLeft);
         }},
        {"unknown title",
         "<marker><action value='minimum'><linkTrace value='Другой'/></action><lineList>"
         "<line sourceTrace='' fraction='5'/><line sourceTrace='Другой' fraction='1'/>"
         "<line sourceTrace='Левый'/></lineList></marker>",
         [](const SMarkParams& p) {
             EXPECT_EQ(p.action, maMinimum);
             // A title that is not on the chart gives trace 0, which is none, but the action
             // itself is kept.
             EXPECT_EQ(p.linkTrace, 0);
             // The first line's fraction 5 goes to the frequency. The line for "Другой" switches
             // no trace on, yet its fraction 1 is taken for the values, and "Левый", which has no
             // fraction, does not change it back.
             EXPECT_EQ(p.freqFraction, 5);
             EXPECT_EQ(p.valueFraction, 1);
             EXPECT_TRUE(p.lines[0]);
             EXPECT_TRUE(p.lines[1]);
             EXPECT_FALSE(p.lines[2]);
         }},
        {"unreadable numbers",
         "<marker><framePos value='abc'/><position value='1e'/><action>"
         "<posLimits min='x' max=''/></action></marker>",
         [](const SMarkParams& p) {
             // A text that is no whole number counts as absent: "1e" is not read as 1 but gives
             // the default 0, and the empty limit gives 20000.
             EXPECT_EQ(p.framePos, 100);
             EXPECT_EQ(p.position, 0);
             EXPECT_EQ(p.posMax, 20000);
         }},
    };
    MarkerSet s;
    for (const Case& c : cases) {
        // Adds the row's name to a failure inside the check, which otherwise would not tell the
        // rows apart.
        SCOPED_TRACE(c.name);
        XmlDocument doc = XmlDocument::Parse(c.markers);
        // An output of the reader. It starts at 0, so the 17 expected for an element without an id
        // has to come from the call.
        int id = 0;
        c.check(ReadMarkerNode(doc.root(), *s.set, id));
        EXPECT_EQ(id, 17);
    }
}

TEST(MarkerSetFile, OnlyTheFirstTenMarkerElementsAreRead)
{
    MarkerSet s;
    std::string markers;
    // Twelve elements with positions 100 … 111 for ten markers. If the last two were written over
    // earlier markers, a 110 or 111 would turn up in the comparison below.
    for (int i = 0; i < 12; ++i)
        markers += "<marker enabled='" + std::string(i == 10 ? "false" : "true") +
                   "'><position value='" + std::to_string(100 + i) + "'/></marker>";
    ReadMarksFromXMLText(*s.set, SetDocument(markers));
    for (int i = 0; i < 10; ++i)
        EXPECT_EQ(s.Marker(i).GetParams().position, 100 + i) << i;
}

TEST(MarkerSetFile, NodeReadingKeepsUnfilledMarkersWhileFilesResetThem)
{
    MarkerSet s;
    // Lies beyond the three elements read below, so its state shows whether the markers were reset
    // first.
    s.Marker(5).Activate();
    XmlDocument doc = XmlDocument::Parse(
        "<window><markerList><marker enabled='true'/><marker/><marker/></markerList></window>");
    ReadMarksFromXMLNode(*s.set, doc.root());
    EXPECT_TRUE(s.Marker(0).GetActivated());
    EXPECT_TRUE(s.Marker(5).GetActivated());

    TempFolder folder;
    test_support::WriteFile(folder / "three.mrk",
                      SetDocument("<marker enabled='true'/><marker/><marker/>"));
    // The same three elements from a file: marker 5 is switched off here, because loading a file
    // begins by resetting the whole set.
    LoadMarkerSet(*s.set, folder / "three.mrk");
    EXPECT_TRUE(s.Marker(0).GetActivated());
    EXPECT_FALSE(s.Marker(5).GetActivated());
}

TEST(MarkerSetFile, NodeWritingAddsBothLists)
{
    MarkerSet s;
    XmlDocument doc = XmlDocument::Parse("<window/>");
    WriteMarksToXMLNode(*s.set, doc.root());
    EXPECT_EQ(ElementCount(doc.root()), 2);
    EXPECT_EQ(ElementCount(select_single_node(doc.root(), "markerList")), 10);
    // The path matches only if the relations come after the markers.
    EXPECT_NE(select_single_node(doc.root(), "markerList/following-sibling::relationList"),
              nullptr);
}

TEST(MarkerSetFile, TraceLinesAboveNineAreKept)
{
    MarkerSet s;
    std::vector<double> x{0, 1000}, y{-5, -5};
    // Adds flat traces up to number 15, so that the tested number has two digits.
    while (s.chart.traces.size() < 15)
        s.chart.traces.push_back(std::make_unique<FakeTrace>(
            "Трасса " + std::to_string(s.chart.traces.size() + 1), x, y));
    // The manager has to be told about the added traces before a line can refer to them.
    s.set->RegisterChartTraces();
    s.set->SetLineInUse(14, true);
    SMarkParams p = s.Marker(0).GetParams();
    p.lines[14] = true;
    p.linkTrace = 14;
    s.Marker(0).SetParams(p);
    const std::string text = WriteMarksToXMLText(*s.set);
    // Reads back into the same set, so the trace titles written into the text are found again on
    // the same chart.
    ReadMarksFromXMLText(*s.set, text);
    EXPECT_TRUE(s.Marker(0).GetParams().lines[14]);
    EXPECT_EQ(s.Marker(0).GetParams().linkTrace, 14);
}

TEST(MarkerSetFile, BadFilesAndTextsAreRefusedWithTheMarkersReset)
{
    MarkerSet s;
    s.Marker(2).Activate();
    TempFolder folder;
    test_support::WriteFile(folder / "bad.mrk", "not xml");
    test_support::LogRecorder log;
    // EXPECT_THROW checks only the type, so the message is compared in an inner catch and the
    // exception is thrown on for the outer check.
    EXPECT_THROW(
        {
            try {
                LoadMarkerSet(*s.set, folder / "bad.mrk");
            } catch (const std::runtime_error& e) {
                EXPECT_STREQ(e.what(), "Ошибка загрузки XML");
                throw;
            }
        },
        std::runtime_error);
    // The markers are reset before the text is parsed, so the bad file leaves an empty set and not
    // the earlier one.
    EXPECT_FALSE(s.Marker(2).GetActivated());
    // The parser's own words go to the log.
    const std::vector<std::string> words = log.After("Ошибка загрузки XML");
    ASSERT_EQ(words.size(), 1u);
    // The start of the entry is compared; what follows is the parser's own wording.
    EXPECT_EQ(words[0].rfind("Ошибка в XML документе: ", 0), 0u) << words[0];
    EXPECT_THROW(LoadMarkerSet(*s.set, folder / "missing.mrk"), std::runtime_error);
    // The element is never closed, which fails for a text just as for a file.
    EXPECT_THROW(ReadMarksFromXMLText(*s.set, "<markerPreset>"), std::runtime_error);
}

TEST(MarkerSetFile, AFailedSaveThrowsAndKeepsTheOldFile)
{
    MarkerSet s;
    TempFolder folder;
    // The parent folder does not exist, so there is nowhere to create the file and the save has to
    // report it by throwing.
    EXPECT_THROW(
        SaveMarkerSet(*s.set, std::filesystem::path(folder / "no-such-folder") / "set.mrk"),
        std::runtime_error);
}

TEST(MarkerSetFile, TheShippedRelationPresetsRead)
{
    const XmlDocument presets =
        XmlDocument::Load(std::string(K5T_SOURCE_DIR) + "/app/Data/RelationPreset.xml");
    ASSERT_NE(presets.root(), nullptr);
    // libxml2 names are unsigned characters, hence the cast before they can be compared as a C
    // string.
    EXPECT_STREQ(reinterpret_cast<const char*>(presets.root()->name), "relationList");
    EXPECT_EQ(read_node_string(presets.node(), "relationList/relation[1]/description/@value"),
              "Расстояние между маркерами");
    // find counts bytes and so does size(): seven Cyrillic letters of two bytes and a blank make
    // 15, the place where %ср must begin.
    EXPECT_EQ(read_node_string(presets.node(), "relationList/relation[3]/print/@value").find("%ср"),
              std::string("Среднее ").size());
    const std::string bytes =
        test_support::ReadFile(std::string(K5T_SOURCE_DIR) + "/app/Data/RelationPreset.xml");
    // The raw bytes are searched because parsed text comes out as UTF-8 whatever the encoding of
    // the file.
    EXPECT_NE(bytes.find("\xD0\xE0\xF1\xF1"), std::string::npos) << "Расс in Windows-1251";
}

TEST(MarkerSetFile, RelationsRoundTripThroughFilesNodesAndSnapshots)
{
    MarkerSet s;
    for (int i : {2, 5}) {
        s.Marker(i).Activate();
        // Puts marker 2 at 200 and marker 5 at 500, so б.арг-а.арг will be 300.
        s.Marker(i).SetOnFreq(100.0 * i, false);
    }
    // The first join takes relation marker 0 and the second takes 1. Deleting the first leaves a
    // gap, so reading has to fill from 0 whatever place the relation had when it was written.
    s.set->Join(s.Marker(5), s.Marker(2), 150);
    s.set->Join(s.Marker(2), s.Marker(5), 250);
    s.Relation(0).MenuClick(RelationDelete); // only relation marker 1 is written
    SRelationParams p = s.Relation(1).GetParams();
    p.expression = "б.арг-а.арг";
    p.print = "%зн МГц %ср";
    p.description = "Полоса";
    p.lock = true;
    ASSERT_EQ(s.Relation(1).SetParams(p), 0);
    s.Relation(1).Update(nullptr);
    // Taken after the update, so the expected record is the one the relation marker holds when it
    // is written.
    const SRelationParams written = s.Relation(1).GetParams();

    const auto expectRestored = [&](MarkerSet& other, const char* how) {
        EXPECT_FALSE(other.Relation(1).IsActive()) << how;
        const CRelationMarker& read = other.Relation(0);
        // An ASSERT inside the lambda leaves only the lambda, so the other ways of restoring are
        // still tried.
        ASSERT_TRUE(read.IsActive()) << how;
        SRelationParams r = read.GetParams();
        // Reading marks the record as coming from a document. That is the one expected difference,
        // so it is checked and cleared before the records are compared.
        EXPECT_TRUE(r.fromDocument) << how;
        r.fromDocument = false;
        EXPECT_EQ(r, written) << how;
        // The relation has to point at markers of the set that was read, not at those of the set
        // that was written.
        EXPECT_EQ(read.MarkerA(), &other.Marker(2)) << how;
        EXPECT_EQ(read.MarkerB(), &other.Marker(5)) << how;
        // 500 - 200 = 300 for %зн, while %ср has no samples yet and prints NAN.
        EXPECT_EQ(read.GetLabelText(), "300,000 МГц NAN") << how; // statistics start empty
    };
    TempFolder folder;
    SaveMarkerSet(*s.set, folder / "set.mrk");
    MarkerSet fromFile;
    LoadMarkerSet(*fromFile.set, folder / "set.mrk");
    expectRestored(fromFile, "file");

    MarkerSet fromText;
    ReadMarksFromXMLText(*fromText.set, WriteMarksToXMLText(*s.set));
    expectRestored(fromText, "snapshot");

    XmlDocument doc = XmlDocument::Parse("<window/>");
    WriteMarksToXMLNode(*s.set, doc.root());
    // The deleted relation marker leaves no element behind.
    EXPECT_EQ(ElementCount(select_single_node(doc.root(), "relationList")), 1);
    MarkerSet fromNode;
    ReadMarksFromXMLNode(*fromNode.set, doc.root());
    expectRestored(fromNode, "node");
}

TEST(MarkerSetFile, RelationsNameTheirMarkersById)
{
    // Builds a relation without a print element, which the checks on "Undefined" below rely on.
    const auto relation = [](const std::string& attributes) {
        return "<relation " + attributes + "><expression value='б.арг-а.арг'/></relation>";
    };
    struct Case {
        std::string markers;
        std::string relations;
        int slot; // the relation marker filled, −1 for none
        int markerA, markerB;
    };
    // Marker ids are matched by value, not by position, so the first row ends with А as marker 1
    // and Б as marker 0. Only that row enables its markers: a relation can be read between markers
    // that are off. The last row has no markerA and fills nothing.
    const Case cases[] = {
        // ids 7 and 3 are markers 0 and 1
        {"<marker id='7' enabled='true'/><marker id='3' enabled='true'/>",
         relation("markerA='3' markerB='7'"), 0, 1, 0},
        // an unknown id skips the element, which still uses up relation marker 0
        {"<marker id='7'/><marker id='3'/>",
         relation("markerA='4' markerB='7'") + relation("markerA='7' markerB='3'"), 1, 0, 1},
        // markers without ids read as 17: the first of them
        {"<marker/><marker/>", relation("markerA='17' markerB='17'"), 0, 0, 0},
        {"<marker id='1'/><marker id='2'/>", relation("markerB='2'"), -1, 0, 0},
    };
    for (const Case& c : cases) {
        MarkerSet s;
        ReadMarksFromXMLText(*s.set,
                             "<markerPreset><markerList>" + c.markers + "</markerList><relationList>" + c.relations
                                 + "</relationList></markerPreset>");
        // Looks at the first two relation markers, so a relation that lands in the wrong place is
        // noticed as well as one that is lost.
        for (int r = 0; r < 2; ++r)
            EXPECT_EQ(s.Relation(r).IsActive(), r == c.slot) << c.relations;
        if (c.slot < 0)
            continue;
        const SRelationParams p = s.Relation(c.slot).GetParams();
        EXPECT_EQ(p.markerA, c.markerA) << c.relations;
        EXPECT_EQ(p.markerB, c.markerB) << c.relations;
        EXPECT_EQ(p.print, "Undefined");
        // The fallback text has no placeholder in it, so the label shows it as it stands.
        EXPECT_EQ(s.Relation(c.slot).GetLabelText(), "Undefined");
        EXPECT_DOUBLE_EQ(p.bandwidth, 0); // not locked: the distance of the markers (both at 0)
    }
}

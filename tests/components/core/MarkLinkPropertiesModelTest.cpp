/*
 * Runs the model behind a relation marker's properties dialog against a real preset file in a
 * temporary folder. The Dialog fixture writes the file, names it to the model, joins markers 0 and
 * 1 and opens relation marker 0 in the model. A test then edits expressionText and name and calls
 * Accept, Cancel, Add, Load or Delete. Outcomes are read back where they matter: in the model's
 * list and selection, in the relation marker's record and label, and in the file as it lies on
 * disk.
 */
#include "components/core/MarkLinkPropertiesModel.h"
#include "components/core/XmlHelpers.h"
#include "MarkerFakes.h"
#include "support/Files.h"
#include "support/LogRecorder.h"

#include <gtest/gtest.h>

using test_support::TempFolder;

using namespace components;
using namespace test_markers;

namespace {

// A preset file (UTF-8 here) with presets of the given names, expressions "e<i>", prints "p<i>".
std::string PresetFile(const std::vector<std::string>& names)
{
    std::string text = "<relationList>";
    for (std::size_t i = 0; i < names.size(); ++i)
        text += "<relation><framePos value='100'/><description value='" + names[i]
                + "'/><expression value='e" + std::to_string(i) + "'/><print value='p"
                + std::to_string(i) + "'/><bandwidth lock='false' value='0'/></relation>";
    return text + "</relationList>";
}

// Takes the names from the disk and not from the model, so a list that was changed without a save
// shows up as a difference. Text between the elements is passed over by the node type check, and
// the file needs a root element because its children are walked directly.
std::vector<std::string> NamesInFile(const std::string& file)
{
    std::vector<std::string> names;
    const XmlDocument document = XmlDocument::Load(file);
    for (xmlNode* n = document.root()->children; n; n = n->next)
        if (n->type == XML_ELEMENT_NODE)
            names.push_back(ReadRelationNode(n, {}).description);
    return names;
}

// Members are initialised in declaration order, so folder has to stay above file, whose path is
// built from it. The model comes last and is therefore destroyed before the marker set it was
// opened on.
struct Dialog {
    MarkerSet s;
    TempFolder folder;
    std::string file = folder / "RelationPreset.xml";
    MarkLinkPropertiesModel model;

    explicit Dialog(const std::vector<std::string>& names)
    {
        // The file has to exist before it is named: naming a missing one gives -1 and lists
        // nothing new.
        test_support::WriteFile(file, PresetFile(names));
        EXPECT_EQ(model.SetPresetFileName(file), 0);
        s.Marker(0).Activate();
        // Marker 0 stays at 0, where activation leaves it, and marker 1 goes to 300, so
        // б.арг-а.арг is 300 in the label checks.
        s.Marker(1).Activate();
        s.Marker(1).SetOnFreq(300, false);
        // The 200 becomes the relation's frame position; a preset added from this dialog carries
        // it as framePos.
        s.set->Join(s.Marker(0), s.Marker(1), 200);
        model.Open(s.Relation(0));
    }
};

} // namespace

// Blanks and tabs are trimmed around both halves, and later bars belong to the print text:
// "а.арг|%зн | %ср" gives "а.арг" and "%зн | %ср". A lone bar gives two empty halves.
TEST(MarkLinkPropertiesModel, TheEditTextSplitsAtTheFirstBar)
{
    const struct {
        const char* text;
        const char* expression;
        const char* print;
    } cases[] = {
        {" а.арг \t", "а.арг", ""},
        {"а.арг | %зн МГц ", "а.арг", "%зн МГц"},
        {"а.арг|%зн | %ср", "а.арг", "%зн | %ср"},
        {"|", "", ""},
    };
    for (const auto& c : cases) {
        const auto [expression, print] = SplitRelationText(c.text);
        EXPECT_EQ(expression, c.expression) << c.text;
        EXPECT_EQ(print, c.print) << c.text;
    }
    SRelationParams p;
    // Without a print text the join leaves out the bar too, so an expression alone reads the same
    // before and after a split.
    EXPECT_EQ(JoinRelationText(p), "(а.арг-б.арг)^2^0.5");
    p.print = "%зн";
    EXPECT_EQ(JoinRelationText(p), "(а.арг-б.арг)^2^0.5 | %зн");
}

TEST(MarkLinkPropertiesModel, OkAppliesTheTextAndARefusedExpressionKeepsTheDialogOpen)
{
    Dialog d({});
    d.model.expressionText = "б.арг-а.арг+1 | %зн МГц";
    bool parsed = false;
    // Two results come back: the flag tells whether the expression parsed, and the optional holds
    // the applied record.
    const auto applied = d.model.Accept(parsed);
    ASSERT_TRUE(parsed && applied);
    EXPECT_EQ(applied->print, "%зн МГц");
    // 300 - 0 + 1 = 301, which %зн prints with three decimals and the comma the marker set was
    // made with.
    EXPECT_EQ(d.s.Relation(0).GetLabelText(), "301,000 МГц");

    // Opening again makes the accepted record the one that a later Cancel returns to.
    d.model.Open(d.s.Relation(0));
    EXPECT_EQ(d.model.expressionText, "б.арг-а.арг+1 | %зн МГц");
    // The expression ends in an operator, so it does not parse: no record is returned, and the
    // model stays usable for the next edit and for Cancel.
    d.model.expressionText = "б.арг-";
    EXPECT_FALSE(d.model.Accept(parsed).has_value());
    EXPECT_FALSE(parsed);
    d.model.expressionText = "1 | x"; // changed again, then cancelled
    d.model.Cancel();
    EXPECT_EQ(d.s.Relation(0).GetParams().expression, "б.арг-а.арг+1");
    EXPECT_EQ(d.s.Relation(0).GetLabelText(), "301,000 МГц");
}

// Whole records are compared, so the lock and the frame position must come back as well as the
// texts that were edited.
TEST(MarkLinkPropertiesModel, CancelRestoresTheRecordExactly)
{
    Dialog d({});
    SRelationParams p = d.s.Relation(0).GetParams();
    p.lock = true;
    p.description = "Полоса";
    p.print = "%ср";
    p.framePos = 250;
    ASSERT_EQ(d.s.Relation(0).SetParams(p), 0);
    // The record is read back instead of reusing p, so the comparison starts from what the
    // relation marker really holds after SetParams.
    const SRelationParams before = d.s.Relation(0).GetParams();
    d.model.Open(d.s.Relation(0));
    EXPECT_EQ(d.model.expressionText, "(а.арг-б.арг)^2^0.5 | %ср");
    d.model.expressionText = "а.арг+ | %мин";
    // Starts as true so that the false checked below has to come from Accept.
    bool parsed = true;
    d.model.Accept(parsed);
    ASSERT_FALSE(parsed);
    d.model.name = "Другое";
    d.model.Cancel();
    EXPECT_EQ(d.s.Relation(0).GetParams(), before);
}

TEST(MarkLinkPropertiesModel, OnlyTheFirstTenPresetsAreListedAndAnAddedOneIsAppended)
{
    std::vector<std::string> names;
    for (int i = 1; i <= 12; ++i)
        names.push_back("Набор " + std::to_string(i));
    Dialog d(names);
    // Twelve presets are in the file and ten are listed, so "Набор 11" and "Набор 12" exist on
    // disk only.
    ASSERT_EQ(d.model.PresetList().size(), 10u);
    EXPECT_EQ(d.model.PresetList()[9], "Набор 10");
    d.model.name = "Новый";
    d.model.expressionText = "б.арг | %зн";
    EXPECT_EQ(d.model.Add(), PresetResult::Done);
    // The list grows from 10 to 11 while the file grows from 12 to 13: the new preset is entry 10
    // in the list but element 12 in the file. A list index therefore can't serve as a position in
    // the file.
    EXPECT_EQ(d.model.PresetList().size(), 11u);
    EXPECT_EQ(d.model.Selected(), 10);
    const auto inFile = NamesInFile(d.file);
    ASSERT_EQ(inFile.size(), 13u);
    EXPECT_EQ(inFile[12], "Новый");
    const XmlDocument document = XmlDocument::Load(d.file);
    // XPath counts from 1, so relation[13] is the element found above as inFile[12].
    xmlNode* added = select_single_node(document.node(), "relationList/relation[13]");
    EXPECT_EQ(read_node_string(added, "print/@value"), "%зн");
    EXPECT_EQ(read_node_string(added, "framePos/@value"), "200");
    // A preset names no markers, unlike a relation saved with a marker set.
    EXPECT_EQ(select_single_node(added, "@markerA"), nullptr);
    const std::string bytes = test_support::ReadFile(d.file);
    // The fixture wrote UTF-8 without a declaration, so both the declaration and the encoding come
    // from the save. Raw bytes are checked because a parsed document would hide the encoding;
    // rfind with position 0 tests only the start.
    EXPECT_EQ(bytes.rfind("<?xml version='1.0' encoding='windows-1251'?>", 0), 0u);
    EXPECT_NE(bytes.find("\xCD\xEE\xE2\xFB\xE9"), std::string::npos) << "Новый in Windows-1251";
}

// The selection moves to the deleted index minus one: 2 becomes 1, and 0 becomes -1, which means
// nothing is selected. With -1 to begin with, Delete leaves list and file as they are.
TEST(MarkLinkPropertiesModel, DeletingSelectsTheEntryBefore)
{
    const struct {
        int selected;
        int after;
        std::vector<std::string> left;
    } cases[] = {{0, -1, {"Б", "В"}}, {2, 1, {"А", "Б"}}, {-1, -1, {"А", "Б", "В"}}};
    for (const auto& c : cases) {
        // A new dialog for each row, since a deletion rewrites the preset file.
        Dialog d({"А", "Б", "В"});
        d.model.Select(c.selected);
        d.model.Delete();
        EXPECT_EQ(d.model.Selected(), c.after) << c.selected;
        EXPECT_EQ(d.model.PresetList(), c.left) << c.selected;
        EXPECT_EQ(NamesInFile(d.file), c.left) << c.selected;
    }
}

TEST(MarkLinkPropertiesModel, EqualNamesActOnTheFirstInTheFile)
{
    Dialog d({"А", "Б"});
    d.model.name = "А";
    d.model.expressionText = "б.арг";
    ASSERT_EQ(d.model.Add(), PresetResult::Done);
    EXPECT_EQ(d.model.PresetList(), (std::vector<std::string>{"А", "Б", "А"}));
    // Entry 2 is the added "А" with "б.арг", yet Load brings "e0 | p0" from the first "А": presets
    // are looked up in the file by name and not by list index.
    d.model.Select(2);
    d.model.Load();
    EXPECT_EQ(d.model.expressionText, "e0 | p0");
    EXPECT_EQ(d.model.name, "А");
    // The list drops the selected entry 2 and keeps "А", "Б", while the file loses its first "А"
    // and keeps "Б" and the added "А". That is why relation[2] holds "б.арг" afterwards.
    d.model.Delete();
    EXPECT_EQ(d.model.PresetList(), (std::vector<std::string>{"А", "Б"}));
    EXPECT_EQ(d.model.Selected(), 1);
    const XmlDocument document = XmlDocument::Load(d.file);
    EXPECT_EQ(read_node_string(document.node(), "relationList/relation[2]/expression/@value"),
              "б.арг");
}

TEST(MarkLinkPropertiesModel, LoadingAPresetFillsTheEditsOnly)
{
    Dialog d({"А", "Б"});
    // A preset without a print text, and a name an XPath would choke on.
    test_support::WriteFile(d.file, "<relationList><relation><description value=\"x' or '1'='1\"/>"
                              "<expression value='м1.арг'/></relation></relationList>");
    // Naming the file again makes the model list its new content.
    ASSERT_EQ(d.model.SetPresetFileName(d.file), 0);
    d.model.Select(0);
    EXPECT_EQ(d.model.Load(), PresetResult::Done);
    // An absent print element reads as the word "Undefined", which then stands behind the bar like
    // any other print text.
    EXPECT_EQ(d.model.expressionText, "м1.арг | Undefined");
    EXPECT_EQ(d.model.name, "x' or '1'='1");
    // The relation marker keeps its own expression; Load fills the edits, and applying them is
    // left to Accept.
    EXPECT_EQ(d.s.Relation(0).GetParams().expression, "(а.арг-б.арг)^2^0.5");
}

TEST(MarkLinkPropertiesModel, FilesThatCannotBeUsedChangeNothing)
{
    Dialog d({"А"});
    MarkLinkPropertiesModel fresh;
    fresh.name = "Б";
    EXPECT_EQ(fresh.Add(), PresetResult::Ignored); // no file named yet

    // The call fails with -1 and the earlier list stays, but Add is then ignored.
    EXPECT_EQ(d.model.SetPresetFileName(d.folder / "missing.xml"), -1);
    EXPECT_EQ(d.model.PresetList(), std::vector<std::string>{"А"});
    d.model.name = "Б";
    EXPECT_EQ(d.model.Add(), PresetResult::Ignored); // never creates the file
    EXPECT_FALSE(std::filesystem::exists(d.folder / "missing.xml"));

    test_support::WriteFile(d.file, "<presets/>"); // no "relationList" root
    // Another root element does not stop the file from being named; it is Add that turns it down,
    // leaving the bytes as they were.
    ASSERT_EQ(d.model.SetPresetFileName(d.file), 0);
    EXPECT_EQ(d.model.Add(), PresetResult::Ignored);
    EXPECT_EQ(test_support::ReadFile(d.file), "<presets/>");
}

TEST(MarkLinkPropertiesModel, AFailedSaveKeepsTheListAndTheFile)
{
    Dialog d({});
    // The atomic save's temporary name outgrows the longest name a folder takes.
    const std::string file = d.folder / (std::string(246, 'p') + ".xml");
    // The name has 246 + 4 = 250 characters, which this plain write still manages; only the longer
    // temporary name used while saving does not fit.
    test_support::WriteFile(file, PresetFile({"А", "Б"}));
    ASSERT_EQ(d.model.SetPresetFileName(file), 0);
    d.model.name = "В";
    test_support::LogRecorder log;
    EXPECT_EQ(d.model.Add(), PresetResult::SaveFailed);
    ASSERT_EQ(log.After("Не удалось сохранить файл связей маркеров " + file).size(), 1u);
    EXPECT_NE(log.After("Не удалось сохранить файл связей маркеров " + file)[0].find(file), std::string::npos);
    d.model.Select(1);
    // Neither the entry nor the selection is given up when the save fails, so list and file still
    // agree.
    EXPECT_EQ(d.model.Delete(), PresetResult::SaveFailed);
    EXPECT_EQ(d.model.PresetList(), (std::vector<std::string>{"А", "Б"}));
    EXPECT_EQ(d.model.Selected(), 1);
    // Equality with the text first written, still without a declaration, shows that the file was
    // not rewritten even with the same presets.
    EXPECT_EQ(test_support::ReadFile(file), PresetFile({"А", "Б"}));
}

/*
 * Exercises relation markers, the bars with a label that join two markers of a set, against fake
 * faces and fake traces. Each test builds its own MarkerSet, so no state passes from one to the
 * next. Joined places and joins markers 0 and 1; SetExpression, menu clicks, mouse calls or marker
 * moves then change the relation. The outcome is read from the label text, the parameters and the
 * positions in the fake face. A moved marker shifts the bar at once, but its label text may have
 * to wait for an update.
 */
#include "MarkerFakes.h"

#include <gtest/gtest.h>

using namespace components;
using namespace test_markers;

namespace {

// Markers 0 and 1 active at the given arguments, joined by relation marker 0 at height 200.
CRelationMarker& Joined(MarkerSet& s, double a = 100, double b = 300)
{
    // Needs a fresh set: Join takes the first free relation marker, and only then is that number
    // 0, the one returned.
    s.Marker(0).Activate();
    s.Marker(1).Activate();
    s.Marker(0).SetOnFreq(a, false);
    s.Marker(1).SetOnFreq(b, false);
    s.set->Join(s.Marker(0), s.Marker(1), 200);
    return s.Relation(0);
}

// Changes expression and print text together and keeps the other parameters. Leaving out print
// clears an earlier print text, so the label is the plain value again. Returns what SetParams
// returns: 0 when accepted, -1 when the expression does not parse.
int SetExpression(CRelationMarker& relation, const std::string& expression,
                  const std::string& print = "")
{
    SRelationParams p = relation.GetParams();
    p.expression = expression;
    p.print = print;
    return relation.SetParams(p);
}

} // namespace

TEST(CRelationMarker, JoiningTwoMarkersShowsTheirDistanceOnABarBetweenThem)
{
    // The label takes its decimal separator from the set, so both are tried.
    for (char separator : {',', '.'}) {
        MarkerSet s(separator);
        CRelationMarker& relation = Joined(s);
        EXPECT_TRUE(relation.IsActive());
        EXPECT_TRUE(relation.IsShown());
        EXPECT_EQ(relation.GetLabelText(), std::string("200") + separator + "000");
        const SRelationParams p = relation.GetParams();
        EXPECT_EQ(p.markerA, 0);
        EXPECT_EQ(p.markerB, 1);
        EXPECT_EQ(p.framePos, 200);
        const FakeRelationFace& face = s.RelationFace(0);
        EXPECT_TRUE(face.bar.visible && face.label.visible);
        // With 600 pixels for 1000 MHz and the plot starting at pixel 50, the lines stand at 110
        // and 230 and the bar is 120 wide.
        EXPECT_EQ(face.bar.left, s.Face(0).line.left);
        EXPECT_EQ(face.bar.width, s.Face(1).line.left - s.Face(0).line.left);
        EXPECT_EQ(face.label.left, face.bar.left + face.bar.width / 2 - face.label.width / 2);
        // The label sits above the bar, with 2 pixels between its lower edge and the bar's height
        // of 200.
        EXPECT_EQ(face.label.top, 200 - face.label.height - 2);
        EXPECT_TRUE(s.Marker(0).HasConnectors() && s.Marker(1).HasConnectors());
    }
}

TEST(CRelationMarker, TheLabelFollowsEitherMarker)
{
    MarkerSet s;
    CRelationMarker& relation = Joined(s);
    // B goes from 300 to 400, so the distance to A at 100 becomes 300 without a call of Update.
    s.Marker(1).Move(60, 0, false); // 60 pixels: 100 MHz
    EXPECT_EQ(relation.GetLabelText(), "300,000");
    EXPECT_EQ(s.RelationFace(0).bar.width, s.Face(1).line.left - s.Face(0).line.left);
    s.Marker(0).SetOnFreq(500, false); // now right of B; the text follows at the next update
    // The bar starts at whichever line is further left. With A at 500 and B at 400 that is B's, so
    // the width never turns negative.
    EXPECT_EQ(s.RelationFace(0).bar.left, s.Face(1).line.left);
    s.set->Update();
    EXPECT_EQ(relation.GetLabelText(), "100,000");
    EXPECT_EQ(s.RelationFace(0).bar.left, s.Face(1).line.left);
}

TEST(CRelationMarker, EqualArgumentsGiveABarOfWidthZeroWithTheLabelCentredOnTheLine)
{
    MarkerSet s;
    Joined(s, 250, 250);
    const FakeRelationFace& face = s.RelationFace(0);
    EXPECT_EQ(face.bar.width, 0);
    EXPECT_EQ(face.label.left, s.Face(0).line.left - face.label.width / 2);
    EXPECT_EQ(s.Relation(0).GetLabelText(), "0,000");
}

TEST(CRelationMarker, JoinsTakeTheFirstFreeRelationMarkerUntilAllTenAreInUse)
{
    MarkerSet s;
    Joined(s);
    for (int i = 1; i < 10; ++i) {
        // Joined already holds relation 0, so these nine joins fill 1 to 9. The markers are passed
        // in reverse order to show that markerA is the first argument, not the lower number.
        s.set->Join(s.Marker(1), s.Marker(0), 100);
        EXPECT_TRUE(s.Relation(i).IsActive());
        EXPECT_EQ(s.Relation(i).GetParams().markerA, 1);
    }
    int joins = 0;
    s.set->onJoin = [&](CMarker&, CMarker&, int) { ++joins; };
    const SRelationParams before = s.Relation(0).GetParams();
    // With all ten in use the join changes no relation, here checked on number 0, yet onJoin is
    // still called.
    s.set->Join(s.Marker(0), s.Marker(1), 300);
    EXPECT_EQ(s.Relation(0).GetParams(), before);
    EXPECT_EQ(joins, 1);
    s.Relation(4).MenuClick(RelationDelete);
    // Deleting number 4 makes it the only free one, so the next join must land there and not at
    // the end.
    s.set->Join(s.Marker(0), s.Marker(1), 300);
    EXPECT_EQ(s.Relation(4).GetParams().framePos, 300);
}

TEST(CRelationMarker, ExpressionsOverArgumentsTracesAndMarkerNumbers)
{
    MarkerSet s;
    // Titles with blanks, brackets, minus signs and dots, one the prefix of another.
    const std::vector<double> x{0, 1000};
    s.chart.traces.push_back(std::make_unique<FakeTrace>("К.П (1-2)", x, std::vector<double>{5, 5}));
    s.chart.traces.push_back(
        std::make_unique<FakeTrace>("К.П (1-2) копия", x, std::vector<double>{0, 1000}));
    // Traces added to the chart become variables only through this call. It works before the join
    // as well as after it, as the second call below shows for the long title.
    s.set->RegisterChartTraces();
    CRelationMarker& relation = Joined(s);
    s.Marker(2).Activate();
    s.Marker(2).SetOnFreq(700, false);
    const std::string longTitle(120, 'z');
    s.chart.traces.push_back(std::make_unique<FakeTrace>(longTitle, x, std::vector<double>{7, 7}));
    s.set->RegisterChartTraces();
    std::string longExpression = "(а.арг-б.арг)";
    // Adding zeros makes the expression at least 150 bytes long without changing its value of 100
    // - 300 = -200.
    while (longExpression.size() < 150)
        longExpression += "+0.000";
    // A letter names the relation's own marker, а for A and б for B, while м and a number name any
    // marker of the set. The copy trace has y = x, so at 300 it gives 300, and less the constant 5
    // that is 295. Powers group from the left: 2^3^2 is 8^2 = 64, not 2^9, and the first case is
    // the root of (-200)^2.
    const struct {
        std::string expression;
        std::string label;
    } cases[] = {
        {"(а.арг-б.арг)^2^0.5", "200,000"},
        {"б.Правый-а.Правый", "2,000"}, // the ramp 0 … 10 at 300 and 100
        {"б.Левый", "-20,000"},          // the valley's bottom at 300
        {"м2.арг-м0.арг", "600,000"},
        {"б.К.П (1-2) копия-а.К.П (1-2)", "295,000"},
        {"м1.К.П (1-2) копия", "300,000"},
        {"2^3^2", "64,000"},
        {longExpression, "-200,000"},
        {"а." + longTitle + "*2", "14,000"},
    };
    for (const auto& c : cases) {
        ASSERT_EQ(SetExpression(relation, c.expression), 0) << c.expression;
        // SetParams alone refreshes the label; no Update is needed in between.
        EXPECT_EQ(relation.GetLabelText(), c.label) << c.expression;
    }
}

TEST(CRelationMarker, ARetitledTracesVariablesFollowItsNewTitleWhileTheOldOnesKeepTheirValue)
{
    MarkerSet s;
    CRelationMarker& relation = Joined(s);
    ASSERT_EQ(SetExpression(relation, "б.Правый"), 0);
    EXPECT_EQ(relation.GetLabelText(), "3,000"); // the ramp 0 … 10 at 300
    FakeTrace& ramp = *s.chart.traces[1];
    ramp.title = "Новый";
    // Raising the ramp by 5 makes it 8 at 300. That tells the new variable from the old one, which
    // stays at 3.
    for (double& y : ramp.y)
        y += 5;
    s.set->RegisterChartTraces();
    // The old name must still parse, or expressions written before the renaming would be refused.
    // Its value is frozen: 8 - 3 = 5.
    ASSERT_EQ(SetExpression(relation, "б.Новый-б.Правый"), 0);
    EXPECT_EQ(relation.GetLabelText(), "5,000");
    ASSERT_EQ(SetExpression(relation, "м1.Новый"), 0);
    EXPECT_EQ(relation.GetLabelText(), "8,000");
}

TEST(CRelationMarker, AnExpressionThatDoesNotParseChangesNothing)
{
    MarkerSet s;
    CRelationMarker& relation = Joined(s);
    // Height and print text are valid and only the expression is broken, so the checks below show
    // that SetParams takes over all of the parameters or none.
    SRelationParams p = relation.GetParams();
    p.expression = "а.арг+";
    p.print = "%зн";
    p.framePos = 300;
    EXPECT_EQ(relation.SetParams(p), -1);
    EXPECT_EQ(relation.GetParams().expression, "(а.арг-б.арг)^2^0.5");
    EXPECT_EQ(relation.GetParams().framePos, 200);
    // The update shows that the old expression is still the one being evaluated, not merely the
    // one being reported.
    relation.Update(nullptr);
    EXPECT_EQ(relation.GetLabelText(), "200,000");
}

TEST(CRelationMarker, PrintTextsAndStatistics)
{
    // %зн is the current value and leaves statistics off; %ср, %выб, %мин, %макс and %ско switch
    // them on. Text without a placeholder replaces the value. Only updates add samples: after none
    // %мин is NAN, and after five %выб is 5, so neither the join nor SetParams counts. The
    // deviation %ско needs two samples.
    const struct {
        std::string print;
        int updates;
        std::string label;
        bool statistics;
    } cases[] = {
        {"", 3, "200,000", false},
        {"без меток", 1, "без меток", false},
        {"%зн МГц, %зн", 5, "200,000 МГц, 200,000", false},
        {"%ср %выб", 5, "200,000 5,000", true},
        {"%мин/%макс", 2, "200,000/200,000", true},
        {"%ско", 1, "NAN", true},
        {"%ско", 2, "0,000", true},
        {"%мин", 0, "NAN", true},
    };
    for (const auto& c : cases) {
        MarkerSet s;
        CRelationMarker& relation = Joined(s);
        ASSERT_EQ(SetExpression(relation, "б.арг-а.арг", c.print), 0);
        EXPECT_EQ(relation.GetParams().statistics, c.statistics) << c.print;
        for (int i = 0; i < c.updates; ++i)
            relation.Update(nullptr);
        EXPECT_EQ(relation.GetLabelText(), c.label) << c.print;
    }
}

TEST(CRelationMarker, AResetEmptiesTheStatistics)
{
    MarkerSet s;
    CRelationMarker& relation = Joined(s);
    ASSERT_EQ(SetExpression(relation, "б.арг-а.арг", "%выб %мин"), 0);
    for (int i = 0; i < 3; ++i)
        s.set->Update();
    EXPECT_EQ(relation.GetLabelText(), "3,000 200,000");
    s.set->ResetStatistics();
    // The reset also rewrites the label at once. The count falls to 0, and a minimum of no samples
    // is NAN.
    EXPECT_EQ(relation.GetLabelText(), "0,000 NAN");
}

TEST(CRelationMarker, ALockedRelationKeepsTheDistanceBothWays)
{
    MarkerSet s;
    CRelationMarker& relation = Joined(s);
    // The menu item toggles the lock. Locking fixes the current distance, 300 - 100 = 200, as the
    // bandwidth.
    relation.MenuClick(RelationLock);
    EXPECT_TRUE(relation.GetParams().lock);
    EXPECT_DOUBLE_EQ(relation.GetParams().bandwidth, 200);
    s.Marker(0).SetOnFreq(150, false);
    EXPECT_DOUBLE_EQ(s.Marker(1).GetFreq(), 350);
    // The lock works from B to A too: 500 - 200 = 300. The push must not come back from the
    // partner, or the two markers would keep moving each other.
    s.Marker(1).SetOnFreq(500, false);
    EXPECT_DOUBLE_EQ(s.Marker(0).GetFreq(), 300);
    EXPECT_EQ(relation.GetLabelText(), "200,000");
    relation.MenuClick(RelationLock);
    // Unlocked, A stays at 300 and the bandwidth follows the real distance, 700 - 300 = 400.
    s.Marker(1).SetOnFreq(700, false);
    EXPECT_DOUBLE_EQ(s.Marker(0).GetFreq(), 300);
    EXPECT_DOUBLE_EQ(relation.GetParams().bandwidth, 400);
}

TEST(CRelationMarker, ALockedRelationLetsItsMarkersMoveOnlyWhenBothMay)
{
    MarkerSet s;
    CRelationMarker& relation = Joined(s);
    // A marker that searches for a minimum takes its place from the trace and so cannot be moved
    // by hand.
    SMarkParams searching = s.Marker(1).GetParams();
    searching.action = maMinimum;
    searching.linkTrace = 1;
    s.Marker(1).SetParams(searching);
    EXPECT_TRUE(relation.CanMove());
    EXPECT_TRUE(s.Marker(0).Moveable());
    // The lock ties A to B, so A loses its freedom although its own parameters are unchanged.
    relation.MenuClick(RelationLock);
    EXPECT_FALSE(relation.CanMove());
    EXPECT_FALSE(s.Marker(0).Moveable());
    // Reset clears the lock as well as hiding the relation; deleting through the menu keeps it.
    relation.Reset();
    EXPECT_FALSE(relation.GetParams().lock);
    EXPECT_FALSE(relation.IsShown());
}

TEST(CRelationMarker, DraggingTheBarMovesBothMarkersUpToThePlotEdge)
{
    MarkerSet s; // plot 50 … 650 for 0 … 1000
    CRelationMarker& relation = Joined(s);
    const FakeRelationFace& face = s.RelationFace(0);
    // Mouse positions count from the bar itself, which moves along. Each move is therefore x minus
    // the 5 where the bar was grabbed, not a distance from the first position.
    relation.OnMouseDown(MarkerButton::Left, 5, 0);
    relation.OnMouseMove(35, 20, true); // 30 pixels right, 20 down
    // 30 pixels at 0.6 pixels per MHz are 50 MHz, added to both arguments.
    EXPECT_DOUBLE_EQ(s.Marker(0).GetFreq(), 150);
    EXPECT_DOUBLE_EQ(s.Marker(1).GetFreq(), 350);
    EXPECT_EQ(face.bar.top, 220);
    relation.OnMouseMove(5 + 1000, 20, true);
    EXPECT_EQ(face.bar.left + face.bar.width, 650);
    EXPECT_EQ(s.Face(1).line.left, 650);
    // The move is cut for both markers together, so A stops at 800 when B reaches 1000 and the
    // distance survives.
    EXPECT_NEAR(s.Marker(1).GetFreq() - s.Marker(0).GetFreq(), 200, 1e-9);
    relation.OnMouseMove(5 + 40, 20, true); // at the edge: no further
    EXPECT_EQ(s.Face(1).line.left, 650);
    relation.OnMouseMove(5 - 2000, 20, true);
    EXPECT_EQ(face.bar.left, 50);
    EXPECT_NEAR(s.Marker(0).GetFreq(), 0, 1e-9);
    // The label stays inside the plot, there free of the frames.
    for (int i : {0, 1})
        s.Marker(i).Move(0, 200, true);
    relation.OnMouseMove(5, -1000, true);
    // The bar stops one label height below the plot's top at 20, which leaves room for the label
    // above it.
    EXPECT_EQ(face.bar.top, 20 + relation.GetHeight());
}

TEST(CRelationMarker, TheMenuLocksDeletesAndOpensTheDialog)
{
    MarkerSet s;
    CRelationMarker& relation = Joined(s);
    int dialogs = 0;
    // Adds 1 only if the callback is handed this very relation, not a copy or another one.
    s.set->onRelationProperties = [&](CRelationMarker& r) { dialogs += &r == &relation; };
    relation.OnMouseDown(MarkerButton::Right, 0, 0);
    const auto& menu = s.RelationFace(0).menu;
    ASSERT_EQ(menu.size(), 3u);
    EXPECT_EQ(menu[0].caption, "Свойства...");
    EXPECT_EQ(menu[1].caption, "Закрепить");
    EXPECT_FALSE(menu[1].checked);
    EXPECT_EQ(menu[2].caption, "Удалить");
    relation.MenuClick(menu[1].tag);
    // The check mark is set when the menu is built, so a second right click is needed to see it.
    relation.OnMouseDown(MarkerButton::Right, 0, 0);
    EXPECT_TRUE(s.RelationFace(0).menu[1].checked);
    relation.MenuClick(menu[0].tag);
    EXPECT_EQ(dialogs, 1);
    relation.MenuClick(menu[2].tag);
    EXPECT_FALSE(relation.IsActive());
    EXPECT_FALSE(s.RelationFace(0).bar.visible || s.RelationFace(0).label.visible);
    // Deleting only switches the relation off; its parameters stay until it is used again.
    EXPECT_TRUE(relation.GetParams().lock);
}

TEST(CRelationMarker, AMarkerOutOfSightHidesTheRelation)
{
    MarkerSet s;
    CRelationMarker& relation = Joined(s);
    s.Marker(1).Deactivate();
    EXPECT_FALSE(relation.IsShown());
    // The relation is hidden but still in use, so no other join can take it and it comes back with
    // its marker.
    EXPECT_TRUE(relation.IsActive());
    s.Marker(1).Activate();
    EXPECT_TRUE(relation.IsShown());
    EXPECT_TRUE(s.RelationFace(0).label.visible);
}

TEST(CRelationMarker, WithoutAnInterpreterEachRelationSaysSoOnceAndShowsZero)
{
    // The factory returns null, which stands for an interpreter that cannot be created. Each of
    // the ten relations then warns once while the set is built.
    MarkerSet s(',', [] { return std::unique_ptr<IExpressionInterpreter>(); });
    ASSERT_EQ(s.warnings.size(), 10u);
    EXPECT_EQ(s.warnings[0], "Класс \"ZelvarInterpreter.Interpreter\" не зарегестрирован. \n "
                             "Необходимо переустановить программное обеспечение.");
    EXPECT_EQ(s.Relation(0).DeclareVariable("а.x"), -1);
    EXPECT_EQ(s.Relation(0).SetParams(SRelationParams{}), -1);
    s.Relation(0).Activate();
    s.Relation(0).UpdateText(true);
    EXPECT_EQ(s.Relation(0).GetLabelText(), "0,000");
}

TEST(CRelationMarker, AReusedRelationMarkerLetsItsFormerMarkersGo)
{
    MarkerSet s;
    CRelationMarker& relation = Joined(s);
    // Lock A to a searching B first, so that A is held by this relation before it is given up.
    relation.MenuClick(RelationLock);
    SMarkParams searching = s.Marker(1).GetParams();
    searching.action = maMinimum;
    searching.linkTrace = 1;
    s.Marker(1).SetParams(searching);
    ASSERT_FALSE(s.Marker(0).Moveable());
    relation.MenuClick(RelationDelete);
    for (int i : {2, 3})
        s.Marker(i).Activate();
    s.set->Join(s.Marker(2), s.Marker(3), 100);
    // Makes sure the same relation marker was reused; otherwise the checks below would say nothing
    // about letting go.
    ASSERT_EQ(relation.MarkerA(), &s.Marker(2));
    EXPECT_FALSE(s.Marker(0).HasConnectors());
    EXPECT_TRUE(s.Marker(0).Moveable());
    EXPECT_TRUE(s.Marker(2).HasConnectors() && s.Marker(3).HasConnectors());
}

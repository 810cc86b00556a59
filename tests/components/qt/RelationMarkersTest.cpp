/*
 * Drives markers and the relations between them on a real chart, mostly through the mouse, keys,
 * menus and dialogs a user would use. Each test builds a RelationChart, usually joins two markers
 * by dropping one's icon on the other's line, and then compares the relation's parameters with the
 * widgets drawn for it. Markers move in chart units while widgets sit in pixels, so several checks
 * follow a replot that brings the two together. Dialog tests run their steps in a callback while
 * the modal dialog is open and check the marker, relation or preset file after it closes.
 */
#include "components/core/XmlHelpers.h"
#include "components/qt/ChartMarkers.h"
#include "components/qt/MarkLinkProps.h"
#include "components/qt/MarkProps.h"
#include "components/qt/QtRelationFace.h"
#include "platform/float_format.h"
#include "support/ScriptedMessageService.h"
#include "support/WidgetEvents.h"
#include "ZlvChartFixture.h"

#include <QComboBox>
#include <QGroupBox>
#include <QLabel>
#include <QLineEdit>
#include <QListWidget>
#include <QLocale>
#include <QPushButton>
#include <QTemporaryDir>
#include <QTreeWidget>

#include <gtest/gtest.h>

#include <filesystem>
#include <optional>
#include <fstream>

using namespace components;
using namespace test_widgets;

namespace {

// The chart control with its markers enabled ("," pinned), markers 0 and 1 at 100 and 300 MHz.
struct RelationChart : test_charts::Chart {
    // The separator is pinned so that expected label texts do not hang on the system's locale.
    // Markers 0 and 1 end up 200 apart, which is where the "200,000" of the later tests comes
    // from. The last replot lays the widgets out before a test reads positions from them.
    RelationChart()
    {
        Markers().SetDecimalSeparator(',');
        Markers().SetEnabled(true);
        chart.replot();
        for (int i : {0, 1}) {
            Set().Marker(i).Activate();
            Set().Marker(i).SetOnFreq(i == 0 ? 100 : 300, false);
        }
        chart.replot();
    }
    TMarkersManager& Markers() { return *chart.GetMarkers(); }
    CMarkersManager& Set() { return *Markers().GetMarksManager(); }
    ChartMarkers& Parts() { return *Markers().GetChartMarkers(); }
    // The line's x is in the chart widget's own coordinates, the same ones the bar, label and knob
    // geometries use, so tests compare them directly.
    int LineX(int marker) { return Set().Marker(marker).GetLeft(); }
    QLabel* RelationLabel(int i) { return chart.findChild<QLabel*>(QString("RelationLabel%1").arg(i)); }
    QWidget* Knob(int i) { return chart.findChild<QWidget*>(QString("MarkerKnob%1").arg(i)); }
    QWidget* Frame(int i) { return chart.findChild<QWidget*>(QString("MarkerFrame%1").arg(i)); }
    // A new sweep range: the traces and the bottom axis span it.
    void Sweep(double from, double to)
    {
        for (int g = 0; g < chart.graphCount(); ++g) {
            QVector<double> x, y;
            // Gives 101 evenly spaced points: for 0 to 500, i = 50 lands on 250. Each trace is
            // flat, graph 0 at -20 and graph 1 at -21.
            for (int i = 0; i <= 100; ++i)
                x << from + (to - from) * i / 100, y << -20 - g;
            chart.graph(g)->setData(x, y);
        }
        // The axis is set apart from the data, so both have to be given the same range; the replot
        // then moves the markers' widgets.
        chart.SetMinMaxBottom(from, to);
        chart.replot();
    }
    PlotRect R() { return Parts().View().ChartRect(); }

    // Drags marker a's frame icon onto marker b's line at the height (none: the icon's own).
    void Join(int a, int b, std::optional<int> y = 250)
    {
        // The icon has to be visible before it can be dragged. A failed assertion here leaves only
        // this helper, and the test goes on to its own checks.
        QWidget* icon = chart.findChild<QWidget*>(QString("MarkerIcon%1").arg(a));
        ASSERT_TRUE(icon && icon->isVisible());
        // Mouse events carry positions local to the icon, while the target line is known in chart
        // coordinates, hence the mapping.
        const QPoint to =
            icon->mapFrom(&chart, QPoint(LineX(b), y.value_or(icon->geometry().center().y())));
        // The move event reports the left button as held, and the release reports no button left
        // down, as in a real drag.
        test_widgets::Send(icon, QEvent::MouseButtonPress, {4, 4}, Qt::LeftButton, Qt::LeftButton);
        test_widgets::Send(icon, QEvent::MouseMove, to, Qt::NoButton, Qt::LeftButton);
        test_widgets::Send(icon, QEvent::MouseButtonRelease, to, Qt::LeftButton, Qt::NoButton);
    }
    // Runs `act` on the menu of relation marker 0's label.
    void WithRelationMenu(const std::function<void(QMenu&)>& act)
    {
        WithPopupMenu([&] { Click(RelationLabel(0), Qt::RightButton); }, act);
    }
};

// A missing child is reported under its name without stopping the test, and the null pointer goes
// back to the caller.
template <class T> T* Find(QWidget& parent, const char* name)
{
    T* child = parent.findChild<T*>(name);
    EXPECT_NE(child, nullptr) << name;
    return child;
}

// Types the text key by key (Cyrillic letters included) into the focused widget.
void Type(QWidget* widget, const QString& text)
{
    widget->setFocus();
    for (const QChar ch : text) {
        // The key code is 0 and the character travels as the event's text, which is what a line
        // edit inserts. That lets letters without a key constant of their own be typed too.
        QKeyEvent press(QEvent::KeyPress, 0, Qt::NoModifier, QString(ch));
        QKeyEvent release(QEvent::KeyRelease, 0, Qt::NoModifier, QString(ch));
        QApplication::sendEvent(widget, &press);
        QApplication::sendEvent(widget, &release);
    }
}

// Empties the field with a Delete over the whole selection and then types, so the field's handlers
// see each stage. Retyping "450" passes through "", "4" and "45" before the full number.
void Retype(QLineEdit* edit, const QString& text)
{
    edit->setFocus();
    edit->selectAll();
    QTest::keyClick(edit, Qt::Key_Delete);
    Type(edit, text);
}

void ClickButton(QDialog& dialog, const char* name)
{
    QTest::mouseClick(Find<QPushButton>(dialog, name), Qt::LeftButton);
}

// Clicks a top-level item when the leaf is empty, otherwise the child with that text under the
// given head. The head is needed because a leaf text can repeat: "Максимум" stands under both
// "Уровень" and "Разность уровней".
void ClickTreeItem(QTreeWidget* tree, const QString& head, const QString& leaf)
{
    for (QTreeWidgetItemIterator it(tree); *it; ++it) {
        QTreeWidgetItem* item = *it;
        const bool isHead = !item->parent();
        if ((isHead && leaf.isEmpty() && item->text(0) == head)
            || (!isHead && item->parent()->text(0) == head && item->text(0) == leaf)) {
            // visualItemRect gives viewport coordinates, so the click goes to the viewport and not
            // to the tree itself.
            QTest::mouseClick(tree->viewport(), Qt::LeftButton, {},
                              tree->visualItemRect(item).center());
            return;
        }
    }
    // Reached only when no item matched; the failure names the head and leaf looked for.
    ADD_FAILURE() << head.toStdString() << "/" << leaf.toStdString();
}

std::string SourceFile(const char* path)
{
    return std::string(K5T_SOURCE_DIR) + "/" + path;
}

} // namespace

// Joins two markers by drag and drop, then moves one of them and expects the bar, the label and
// the report entry to agree with the new distance.
TEST(RelationMarkers, DroppingAFrameIconOnAMarkerJoinsThemAndTheLabelFollows)
{
    RelationChart c;
    c.Join(0, 1);
    CRelationMarker& relation = c.Set().Relation(0);
    ASSERT_TRUE(relation.IsActive());
    EXPECT_EQ(relation.MarkerA(), &c.Set().Marker(0));
    EXPECT_EQ(relation.MarkerB(), &c.Set().Marker(1));
    QLabel* label = c.RelationLabel(0);
    ASSERT_NE(label, nullptr);
    EXPECT_TRUE(label->isVisible());
    // 300 - 100 = 200, shown with three decimals and the pinned comma.
    EXPECT_EQ(label->text(), "200,000");
    ShapeWidget* bar = c.Parts().RelationFace(0).BarWidget();
    EXPECT_TRUE(bar->isVisible());
    EXPECT_EQ(bar->x(), c.LineX(0));
    EXPECT_EQ(bar->width(), c.LineX(1) - c.LineX(0));
    // The label is centred on the bar, and the bar runs exactly from one marker's line to the
    // other's.
    EXPECT_EQ(label->x() + label->width() / 2, bar->x() + bar->width() / 2);
    EXPECT_EQ(c.Markers().ReportRelations().size(), 1u);

    // Marker 1 dragged by its knob: the bar and, at the chart's next redraw, the value follow.
    QWidget* knob = c.chart.findChild<QWidget*>("MarkerKnob1");
    Drag(knob, 90, 0);
    c.chart.replot();
    const double distance = c.Set().Marker(1).GetFreq() - 100;
    EXPECT_GT(distance, 250);
    // A drag by 90 pixels ends on no round frequency, so the expected text is formatted from the
    // marker's actual position.
    EXPECT_EQ(label->text().toStdString(),
              platform::FloatToStrF(distance, platform::TFloatFormat::ffFixed, 15, 3, ','));
    EXPECT_EQ(bar->width(), c.LineX(1) - c.LineX(0));
    EXPECT_EQ(label->x() + label->width() / 2, bar->x() + bar->width() / 2);
    const std::vector<ReportRelation> report = c.Markers().ReportRelations();
    ASSERT_EQ(report.size(), 1u);
    EXPECT_EQ(report[0].markerA, 0);
    EXPECT_EQ(report[0].markerB, 1);
    EXPECT_EQ(report[0].label, label->text().toStdString());
    test_support::SaveScreenshot(c.chart, "relation_marker");
}

// A drag of the label shifts the pair as a whole: the distance stays near 200 while both
// frequencies change, and vertical movement changes only the height of the relation.
TEST(RelationMarkers, DraggingTheLabelMovesBothMarkersUpToThePlotEdge)
{
    RelationChart c;
    c.Join(0, 1);
    QLabel* label = c.RelationLabel(0);
    const int top = c.Set().Relation(0).GetTop();
    Drag(label, 60, 20);
    // The drag works in whole pixels, so the distance is held to within 3 units instead of
    // exactly.
    EXPECT_NEAR(c.Set().Marker(1).GetFreq() - c.Set().Marker(0).GetFreq(), 200, 3);
    EXPECT_GT(c.Set().Marker(0).GetFreq(), 150);
    EXPECT_EQ(c.Set().Relation(0).GetTop(), top + 20);
    // Far more than the plot's width: marker 1, the right one of the pair, stops at the right
    // edge, and marker 0 must stop with it to keep the distance.
    Drag(label, 2000, 0);
    EXPECT_EQ(c.LineX(1), c.R().right);
    EXPECT_NEAR(c.Set().Marker(1).GetFreq() - c.Set().Marker(0).GetFreq(), 200, 3);
    // The same to the left, where marker 0 arrives first and stops at the left edge, frequency 0.
    Drag(label, -3000, 0);
    EXPECT_EQ(c.LineX(0), c.R().left);
    EXPECT_NEAR(c.Set().Marker(0).GetFreq(), 0, 1e-9);
}

TEST(RelationMarkers, TheMenuLocksDeletesAndOpensTheDialog)
{
    RelationChart c;
    c.Join(0, 1);
    // The lock starts unchecked; triggering the item has to reach the relation's parameters, which
    // are read after the menu is gone.
    c.WithRelationMenu([](QMenu& menu) {
        ASSERT_EQ(menu.actions().size(), 3);
        EXPECT_EQ(menu.actions()[0]->text(), "Свойства...");
        EXPECT_FALSE(Item(menu, "Закрепить")->isChecked());
        Item(menu, "Закрепить")->trigger();
    });
    EXPECT_TRUE(c.Set().Relation(0).GetParams().lock);
    // Locked: moving marker 0 takes marker 1 along.
    c.Set().Marker(0).SetOnFreq(150, false);
    // The locked distance is 200, so marker 0 at 150 puts marker 1 at 350.
    EXPECT_DOUBLE_EQ(c.Set().Marker(1).GetFreq(), 350);

    bool opened = false;
    // The dialog opens from inside the menu's callback, so the menu step is the action that raises
    // it and the second callback closes it again.
    WithModalDialog(
        [&] { c.WithRelationMenu([](QMenu& menu) {
                  EXPECT_TRUE(Item(menu, "Закрепить")->isChecked());
                  Item(menu, "Свойства...")->trigger();
              }); },
        [&](QDialog& dialog) {
            // Stays false if no dialog came up or another one did, which the check after the
            // callback then catches.
            opened = dialog.objectName() == "TMarkLinkProperties";
            EXPECT_EQ(dialog.windowTitle(), "Свойства связного маркера");
            ClickButton(dialog, "BitBtn1");
        });
    EXPECT_TRUE(opened);

    // Deleting makes the relation inactive and hides its label. The label widget itself lives on,
    // so it can still be looked up by name.
    c.WithRelationMenu([](QMenu& menu) { Item(menu, "Удалить")->trigger(); });
    EXPECT_FALSE(c.Set().Relation(0).IsActive());
    EXPECT_FALSE(c.RelationLabel(0)->isVisible());
    EXPECT_TRUE(c.Markers().ReportRelations().empty());
}

// Three outcomes in one run: OK applies a valid expression, OK on a broken one raises a box and
// leaves the dialog open, and Escape then drops the broken text.
TEST(RelationMarkers, TheDialogAppliesOnOkAnswersParseErrorsAndRestoresOnCancel)
{
    RelationChart c;
    // Takes the place of the real message boxes, so the parse error is recorded and does not wait
    // for a user.
    test_support::ScriptedMessageService messages;
    c.Join(0, 1);
    CRelationMarker& relation = c.Set().Relation(0);
    TMarkLinkProperties& dialog = c.Parts().LinkDialog();
    WithModalDialog([&] { dialog.ShowModal(relation); },
                    [&](QDialog& d) {
                        auto* edit = Find<QLineEdit>(d, "EditExpression");
                        // The powers apply from left to right: (100 - 300)^2 = 40000, and
                        // 40000^0.5 = 200. The result is a distance without a sign, whichever
                        // marker comes first.
                        EXPECT_EQ(edit->text(), "(а.арг-б.арг)^2^0.5");
                        // The part before the bar is computed and the part after it is the text to
                        // show, with %зн replaced by the value: 300 - 100 gives "200,000 МГц".
                        Retype(edit, "б.арг-а.арг | %зн МГц");
                        ClickButton(d, "BitBtnOK");
                    });
    EXPECT_EQ(c.RelationLabel(0)->text(), "200,000 МГц");
    const SRelationParams applied = relation.GetParams();

    WithModalDialog([&] { dialog.ShowModal(relation); },
                    [&](QDialog& d) {
                        auto* edit = Find<QLineEdit>(d, "EditExpression");
                        EXPECT_EQ(edit->text(), "б.арг-а.арг | %зн МГц");
                        // The expression ends in an operator with nothing after it, so it cannot
                        // be parsed.
                        Retype(edit, "б.арг- | x");
                        ClickButton(d, "BitBtnOK");
                        EXPECT_TRUE(d.isVisible());
                        EXPECT_EQ(edit->text(), "б.арг- | x");
                        // The dialog is still open after the refused OK and has to be closed here
                        // for ShowModal to return.
                        QTest::keyClick(&d, Qt::Key_Escape);
                    });
    ASSERT_EQ(messages.shown.size(), 1u);
    EXPECT_EQ(messages.shown[0].text, "Ошибка при синтаксическом разборе выражения");
    EXPECT_EQ(messages.shown[0].caption, "Ошибка");
    EXPECT_EQ(messages.shown[0].icon, Icon::Warning);
    // The comparison is with the parameters applied by the first OK, not with the defaults, so the
    // cancel must go back to the last accepted state.
    EXPECT_EQ(relation.GetParams(), applied);
    EXPECT_EQ(c.RelationLabel(0)->text(), "200,000 МГц");
}

// Edits to the preset list go to the file at once, whereas the expression loaded from a preset
// touches the relation only on OK. The dialog is closed with its cancel button to show the two
// apart.
TEST(RelationMarkers, PresetsAreAddedDeletedAndLoadedInTheirFile)
{
    RelationChart c;
    test_support::ScriptedMessageService messages;
    QTemporaryDir folder;
    const std::string file = folder.filePath("RelationPreset.xml").toStdString();
    // The test adds and deletes presets, so it works on a copy in a temporary folder and leaves
    // the source tree's file as it was.
    std::filesystem::copy_file(SourceFile("app/Data/RelationPreset.xml"), file);
    EXPECT_EQ(c.Markers().SetLinkMarkPresetFileName(file + ".missing"), -1);
    EXPECT_EQ(c.Markers().SetLinkMarkPresetFileName(file), 0);
    c.Join(0, 1);
    WithModalDialog([&] { c.Parts().LinkDialog().ShowModal(c.Set().Relation(0)); },
                    [&](QDialog& d) {
                        auto* list = Find<QListWidget>(d, "PresetList");
                        ASSERT_EQ(list->count(), 3);
                        EXPECT_EQ(list->item(0)->text(), "Расстояние между маркерами");
                        Type(Find<QLineEdit>(d, "EditName"), "Сумма");
                        Retype(Find<QLineEdit>(d, "EditExpression"), "а.арг+б.арг | %зн");
                        ClickButton(d, "BitBtnAdd");
                        ASSERT_EQ(list->count(), 4);
                        // A new preset goes to the end and becomes the current row, here row 3 of
                        // four.
                        EXPECT_EQ(list->currentRow(), 3);
                        list->setCurrentRow(0);
                        ClickButton(d, "BitBtnDelete");
                        EXPECT_EQ(list->count(), 3);
                        // After a deletion no row is current, so the next step has to click one
                        // first.
                        EXPECT_EQ(list->currentRow(), -1);
                        const QPoint first = list->visualItemRect(list->item(0)).center();
                        QTest::mouseClick(list->viewport(), Qt::LeftButton, {}, first);
                        QTest::mouseDClick(list->viewport(), Qt::LeftButton, {}, first);
                        // The double click loads the preset into both fields: what was the second
                        // preset is now first, its predecessor having been deleted.
                        EXPECT_EQ(Find<QLineEdit>(d, "EditExpression")->text(),
                                  "б.Память1-а.Память1 | Разность %зн дБ");
                        EXPECT_EQ(Find<QLineEdit>(d, "EditName")->text(),
                                  "Разность Память1 в маркерах");
                        test_support::SaveScreenshot(d, "relation_dialog");
                        ClickButton(d, "BitBtn1");
                    });
    EXPECT_TRUE(messages.shown.empty());
    // The path indices count from 1: relation[1] is the first preset left and relation[3] the
    // added one. The file is read from disk, so this proves the saving and not just the list.
    const XmlDocument presets = XmlDocument::Load(file);
    EXPECT_EQ(read_node_string(presets.node(), "relationList/relation[3]/description/@value"),
              "Сумма");
    EXPECT_EQ(read_node_string(presets.node(), "relationList/relation[1]/description/@value"),
              "Разность Память1 в маркерах");
    EXPECT_EQ(c.Set().Relation(0).GetParams().expression, "(а.арг-б.арг)^2^0.5");

    // A save that fails keeps the list and says so.
    const std::string unsaveable = folder.filePath(QString(246, 'p') + ".xml").toStdString();
    // The name has 246 + 4 = 250 characters. It is short enough for the copy and the load to
    // succeed, yet saving the list under it is expected to fail.
    std::filesystem::copy_file(file, unsaveable);
    ASSERT_EQ(c.Markers().SetLinkMarkPresetFileName(unsaveable), 0);
    WithModalDialog([&] { c.Parts().LinkDialog().ShowModal(c.Set().Relation(0)); },
                    [&](QDialog& d) {
                        ClickButton(d, "BitBtnAdd");
                        EXPECT_EQ(Find<QListWidget>(d, "PresetList")->count(), 3);
                        ClickButton(d, "BitBtn1");
                    });
    ASSERT_EQ(messages.shown.size(), 1u);
    EXPECT_EQ(messages.shown[0].text, "Ошибка при сохранении файла");
}

// Edits in the marker dialog act on the marker while the dialog is open, and the visible group
// boxes change with the chosen mode. OK then leaves the marker in the last state.
TEST(RelationMarkers, TheMarkerDialogActsAtOnceAndOkKeepsIt)
{
    RelationChart c;
    CMarker& marker = c.Set().Marker(0);
    WithModalDialog(
        [&] {
            WithPopupMenu([&] { Click(c.chart.findChild<QWidget*>("MarkerKnob0"), Qt::RightButton); },
                          [](QMenu& menu) { Item(menu, "Свойства...")->trigger(); });
        },
        [&](QDialog& d) {
            EXPECT_EQ(d.windowTitle(), "Свойства маркера");
            auto* tree = Find<QTreeWidget>(d, "TreeViewMode");
            // The marker was placed by frequency only, so the dialog starts in the free mode,
            // which has a frequency field and no link group.
            EXPECT_EQ(tree->selectedItems().front()->text(0), "Свободное положение");
            EXPECT_TRUE(Find<QGroupBox>(d, "GroupBoxFreq")->isVisible());
            EXPECT_FALSE(Find<QGroupBox>(d, "GroupBoxLink")->isVisible());
            // Heads are neither selected nor collapsed.
            ClickTreeItem(tree, "Уровень", "");
            QTest::mouseDClick(tree->viewport(), Qt::LeftButton, {},
                               tree->visualItemRect(tree->topLevelItem(1)).center());
            EXPECT_EQ(tree->selectedItems().front()->text(0), "Свободное положение");
            EXPECT_TRUE(tree->topLevelItem(1)->isExpanded());

            Retype(Find<QLineEdit>(d, "EditFrequency"), "450");
            // Checked before OK is pressed, as the change must already have reached the marker.
            EXPECT_DOUBLE_EQ(marker.GetFreq(), 450);
            ClickTreeItem(tree, "Уровень", "Минимум");
            EXPECT_FALSE(Find<QGroupBox>(d, "GroupBoxFreq")->isVisible());
            EXPECT_TRUE(Find<QGroupBox>(d, "GroupBoxDelta")->isVisible());
            EXPECT_FALSE(Find<QComboBox>(d, "ComboBoxSeries2")->isVisible());
            auto* channel = Find<QComboBox>(d, "ComboBoxSeries1");
            ASSERT_EQ(channel->count(), 2);
            EXPECT_FALSE(channel->itemIcon(1).isNull()); // the trace's tinted swatch
            EXPECT_EQ(channel->currentIndex(), -1); // no trace yet
            channel->setFocus();
            // From index -1 the first Down selects entry 0 and the second entry 1, "Правый".
            QTest::keyClick(channel, Qt::Key_Down);
            QTest::keyClick(channel, Qt::Key_Down);
            EXPECT_EQ(channel->currentText(), "Правый");
            Retype(Find<QLineEdit>(d, "EditDeltaP"), "-3");
            EXPECT_EQ(Find<QLabel>(d, "EditDeltaPUnits")->text(), "дБ");
            test_support::SaveScreenshot(d, "marker_dialog");
            ClickButton(d, "BitBtnOK");
        });
    const SMarkParams p = marker.GetParams();
    EXPECT_EQ(p.action, maMinimum);
    EXPECT_FALSE(p.deltaMeasure);
    EXPECT_EQ(p.linkTrace, 2);
    // The field was given -3 and the parameter holds 3: the sign is not kept for this mode.
    // Likewise the second channel is stored as linkTrace 2, not as its index 1.
    EXPECT_EQ(p.divergence, 3);
}

// Piles up changes of several kinds, a frequency, a mode, an alignment and a digit count, so the
// cancel has to restore the whole parameter set and not only the field edited last.
TEST(RelationMarkers, CancellingTheMarkerDialogRestoresTheMarkerExactly)
{
    RelationChart c;
    CMarker& marker = c.Set().Marker(1);
    const SMarkParams before = marker.GetParams();
    const double freq = marker.GetFreq();
    WithModalDialog([&] { c.Parts().MarkDialog().ShowModal(marker); },
                    [&](QDialog& d) {
                        Retype(Find<QLineEdit>(d, "EditFrequency"), "700");
                        // Shows that the marker really moved, without which the restored values
                        // below would prove nothing.
                        EXPECT_DOUBLE_EQ(marker.GetFreq(), 700);
                        auto* tree = Find<QTreeWidget>(d, "TreeViewMode");
                        ClickTreeItem(tree, "Разность уровней", "Максимум");
                        EXPECT_TRUE(Find<QComboBox>(d, "ComboBoxSeries2")->isVisible());
                        EXPECT_FALSE(Find<QGroupBox>(d, "GroupBoxDelta")->isVisible());
                        QTest::mouseClick(Find<QWidget>(d, "RadioButtonDeltaAlignRight"),
                                          Qt::LeftButton);
                        Retype(Find<QLineEdit>(d, "CSpinEditFracDim1"), "5");
                        QTest::keyClick(&d, Qt::Key_Escape);
                    });
    EXPECT_EQ(marker.GetParams(), before);
    EXPECT_DOUBLE_EQ(marker.GetFreq(), freq);
}

// The marker dialog opened from the marker's menu, as the user opens it: "Отмена" puts the marker
// back as the dialog found it and "OK" keeps the change, a frequency typed or a mode chosen.
TEST(RelationMarkers, TheMarkerDialogsCancelPutsTheMarkerBackAndOkKeepsTheChange)
{
    struct Case {
        const char* name;
        const char* button;
        bool mode; // a mode chosen, else a frequency typed
        bool kept;
    } const cases[] = {
        {"Отмена after a frequency", "BitBtn1", false, false},
        {"Отмена after a mode", "BitBtn1", true, false},
        {"OK after a frequency", "BitBtnOK", false, true},
        {"OK after a mode", "BitBtnOK", true, true},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.name);
        // Each case gets its own chart, so a change kept by one case is not the starting point of
        // the next.
        RelationChart chart;
        CMarker& marker = chart.Set().Marker(1);
        const SMarkParams before = marker.GetParams();
        const double freq = marker.GetFreq();
        WithModalDialog(
            [&] {
                WithPopupMenu([&] { Click(chart.Knob(1), Qt::RightButton); },
                              [](QMenu& menu) { Item(menu, "Свойства...")->trigger(); });
            },
            [&](QDialog& d) {
                if (c.mode) { // a level mode takes a trace to search
                    ClickTreeItem(Find<QTreeWidget>(d, "TreeViewMode"), "Уровень", "Максимум");
                    auto* channel = Find<QComboBox>(d, "ComboBoxSeries1");
                    channel->setFocus();
                    QTest::keyClick(channel, Qt::Key_Down);
                    QTest::keyClick(channel, Qt::Key_Down);
                    ASSERT_EQ(channel->currentText(), "Правый");
                } else {
                    Retype(Find<QLineEdit>(d, "EditFrequency"), "450");
                }
                // The loop variable is a reference into the array, so comparing addresses picks
                // out the first case and the picture is saved once.
                if (&c == &cases[0])
                    test_support::SaveScreenshot(d, "marker_dialog_frequency_typed");
                ClickButton(d, c.button);
            });
        if (!c.kept) {
            EXPECT_EQ(marker.GetParams(), before);
            EXPECT_DOUBLE_EQ(marker.GetFreq(), freq);
        } else if (c.mode) {
            // The mode and the trace are both read back, since "Правый" is the second entry and
            // has to arrive as linkTrace 2.
            EXPECT_EQ(marker.GetParams().action, maMaximum);
            EXPECT_EQ(marker.GetParams().linkTrace, 2);
        } else {
            EXPECT_DOUBLE_EQ(marker.GetFreq(), 450);
            EXPECT_EQ(marker.GetParams().action, maFree);
        }
    }
}

// A separator or a sign with no digit is no frequency: typed into the dialog's field key by key,
// it leaves the marker where it was instead of moving it to 0.
TEST(RelationMarkers, AFrequencyWithoutADigitLeavesTheMarkerWhereItWas)
{
    RelationChart c;
    CMarker& marker = c.Set().Marker(1);
    const double freq = marker.GetFreq();
    WithModalDialog([&] { c.Parts().MarkDialog().ShowModal(marker); },
                    [&](QDialog& d) {
                        // The texts use the system locale's decimal separator, not the comma
                        // pinned for the chart's labels. With a comma they are ",", "-,", ",e5"
                        // and "+,E-1".
                        const QString point = QLocale::system().decimalPoint();
                        for (const QString& text : {point, "-" + point, point + "e5", "+" + point + "E-1"}) {
                            Retype(Find<QLineEdit>(d, "EditFrequency"), text);
                            EXPECT_DOUBLE_EQ(marker.GetFreq(), freq) << text.toStdString();
                        }
                        // Closed with OK on purpose: a cancel would put the old frequency back and
                        // hide a marker that had moved.
                        ClickButton(d, "BitBtnOK");
                    });
    EXPECT_DOUBLE_EQ(marker.GetFreq(), freq);
}

// Saves one chart's set and loads it into a second chart on which nothing was joined, so the
// relation there can come only from the file.
TEST(RelationMarkers, SavedRelationsLoadOnASecondChartWithTheSameTitles)
{
    RelationChart first;
    first.Join(0, 1);
    SRelationParams p = first.Set().Relation(0).GetParams();
    // The expression stays at its default and only the text to show changes, which gives "200,000
    // МГц" on both charts.
    p.print = "%зн МГц";
    p.lock = true;
    ASSERT_EQ(first.Set().Relation(0).SetParams(p), 0);
    QTemporaryDir folder;
    const std::string file = folder.filePath("set.mrk").toStdString();
    ASSERT_EQ(first.Markers().SaveToFile(file), 0);

    RelationChart second;
    ASSERT_EQ(second.Markers().LoadFromFile(file), 0);
    SRelationParams read = second.Set().Relation(0).GetParams();
    // Cleared on the loaded copy so that the comparison covers the other fields and not where the
    // parameters came from.
    read.fromDocument = false;
    EXPECT_EQ(read, first.Set().Relation(0).GetParams());
    EXPECT_EQ(second.RelationLabel(0)->text(), "200,000 МГц");

    // Across a change of the chart's graphs the relation is kept.
    test_charts::AddGraph(second.chart, "Третий", second.chart.yAxis, Qt::green, {0, 1000},
                          {-30, -30});
    // Tells the markers that the set of graphs has changed; the relation and its label must come
    // through that update.
    second.Markers().SeriesUpdate();
    EXPECT_TRUE(second.Set().Relation(0).IsActive());
    EXPECT_EQ(second.RelationLabel(0)->text(), "200,000 МГц");
    EXPECT_EQ(second.Markers().ResetStatistics(), 10);
}

// Visibility follows the sweep range: a marker that falls outside hides its own widgets and the
// relations it takes part in, and they return with the range, without being joined anew.
TEST(RelationMarkers, AMarkerOutsideANewSweepRangeHidesItsKnobAndOnlyItsRelations)
{
    RelationChart c;
    c.Set().Marker(2).Activate();
    c.Set().Marker(2).SetOnFreq(800, false);
    c.chart.replot();
    // Relation 0 joins markers 0 and 1, and relation 1 joins markers 1 and 2. Marker 1 is shared,
    // so hiding relation 1 must not take relation 0 with it.
    c.Join(0, 1);
    c.Join(1, 2);
    ASSERT_TRUE(c.Set().Relation(1).IsActive());
    ASSERT_TRUE(c.RelationLabel(1)->isVisible());

    // Marker 2 at 800 is now out of range, while 100 and 300 stay inside.
    c.Sweep(0, 500);
    EXPECT_FALSE(c.Knob(2)->isVisible());
    EXPECT_FALSE(c.Frame(2)->isVisible());
    EXPECT_FALSE(c.RelationLabel(1)->isVisible());
    for (int i : {0, 1}) {
        EXPECT_TRUE(c.Knob(i)->isVisible()) << i;
        // The knob's centre must sit on the line at its new x, since the same frequency lies
        // elsewhere in the halved range.
        EXPECT_EQ(c.Knob(i)->x() + c.Knob(i)->width() / 2, c.LineX(i)) << i;
    }
    EXPECT_TRUE(c.RelationLabel(0)->isVisible());
    EXPECT_TRUE(c.Parts().RelationFace(0).BarWidget()->isVisible());
    // A relation that is not drawn is also left out of the report.
    EXPECT_EQ(c.Markers().ReportRelations().size(), 1u);
    test_support::SaveScreenshot(c.chart, "markers_after_range_change");

    c.Sweep(0, 1000);
    EXPECT_TRUE(c.Knob(2)->isVisible());
    EXPECT_EQ(c.Knob(2)->x() + c.Knob(2)->width() / 2, c.LineX(2));
    EXPECT_TRUE(c.Frame(2)->isVisible());
    EXPECT_TRUE(c.RelationLabel(0)->isVisible());
    EXPECT_TRUE(c.RelationLabel(1)->isVisible());
    // An inactive marker outside the range keeps no knob either; a parked one keeps its own.
    c.Set().Marker(2).Deactivate();
    c.Sweep(0, 500);
    EXPECT_FALSE(c.Knob(2)->isVisible());
    EXPECT_TRUE(c.Knob(5)->isVisible());
    // Marker 5 was never activated; its knob waits to the left of the plot, where a change of
    // range does not affect it.
    EXPECT_LT(c.Knob(5)->geometry().right(), c.R().left);
}

// Checks the layout three times, after the join, after a frame is moved and after the bar is
// dragged, each time starting from a position where the bar would cross a frame.
TEST(RelationMarkers, TheBarAndItsLabelStayClearOfTheMarkersFrames)
{
    RelationChart c;
    // Marker 1 near the right edge: its frame hangs to the left, over the bar's span.
    c.Set().Marker(1).SetOnFreq(950, false);
    c.chart.replot();
    // A precondition of the test: only a frame hanging to the left reaches over the span between
    // the two markers.
    ASSERT_TRUE(c.Set().Marker(1).Frame().LeftSide());
    // The user drags the icon straight across: the bar would run at the frames' height.
    c.Join(0, 1, std::nullopt);
    ASSERT_TRUE(c.Set().Relation(0).IsActive());
    QWidget* bar = c.Parts().RelationFace(0).BarWidget();
    QLabel* label = c.RelationLabel(0);
    // Both frames are tested against the bar and the label. The last two checks keep the pair
    // within the plot's height, so stepping aside may not push it out at the top or bottom.
    const auto clear = [&](const char* when) {
        ASSERT_TRUE(bar->isVisible()) << when;
        EXPECT_GT(bar->width(), 0) << when;
        for (int i : {0, 1}) {
            EXPECT_FALSE(bar->geometry().intersects(c.Frame(i)->geometry())) << when << " " << i;
            EXPECT_FALSE(label->geometry().intersects(c.Frame(i)->geometry())) << when << " " << i;
        }
        const PlotRect r = c.R();
        EXPECT_GE(label->y(), r.top) << when;
        EXPECT_LE(bar->y(), r.bottom) << when;
    };
    clear("joined");
    test_support::SaveScreenshot(c.chart, "relation_clear_of_frames");
    // A frame dragged down onto the bar: the bar keeps clear at the next redraw.
    const int dy = bar->y() - c.Frame(0)->y();
    // dy is the gap from the frame's top to the bar, so the drag would put the frame's top edge
    // right on the bar.
    Drag(c.chart.findChild<QWidget*>("MarkerLabel0_0"), 0, dy);
    c.chart.replot();
    clear("frame moved");
    // The bar dragged up into the frames goes clear of them again.
    Drag(label, 0, c.Frame(1)->y() - label->y() + 10);
    // The drag aimed the label 10 pixels below the top of frame 1, inside the frame. No replot is
    // asked for here, so the drag itself has to end in a clear place.
    clear("bar dragged");
}

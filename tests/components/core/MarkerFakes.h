/*
 * Replaces the window side of the markers so that their logic can run without a window. The fake
 * faces keep what was last set through their interfaces in public fields, which a test reads or
 * presets directly, and FakeChart turns arguments into pixels by a linear rule. MarkerSet joins
 * the parts: it fills the chart, builds a CMarkersManager whose callbacks create the faces and
 * remember them, and registers the traces last.
 */
#pragma once
// A chart and marker faces over plain numbers, for the marker logic's tests: the plot spans
// pixels 50 … 650 for the arguments of the bottom axis, traces are vectors.
#include "components/core/CMarkersManager.h"
#include "components/core/MarkerFace.h"
#include "tests/support/FakeTrace.h"

#include <cmath>
#include <memory>
#include <string>
#include <vector>

namespace test_markers {

using namespace components;
using test_support::FakeTrace;

// The base is inherited virtually so that a class such as FakeKnob can share one IRMObject between
// this class and its face interface, with the overrides here serving both.
class FakeObject : public virtual IRMObject {
public:
    int GetLeft() const override { return left; }
    int GetTop() const override { return top; }
    // The comparison runs before the assignment, so sets counts real changes only: from 0, setting
    // 50 twice adds 1. SetTop feeds the same counter, while width and height are not counted.
    void SetLeft(int value) override { sets += value != left, left = value; }
    void SetTop(int value) override { sets += value != top, top = value; }
    int GetWidth() const override { return width; }
    void SetWidth(int value) override { width = value; }
    int GetHeight() const override { return height; }
    void SetHeight(int value) override { height = value; }
    void Hide() override { visible = false; }
    bool IsVisible() const override { return visible; }
    void Show() override { visible = true; }
    void BringToFront() override {}

    int left = 0, top = 0, width = 10, height = 15, sets = 0;
    bool visible = false;
};

class FakeKnob : public FakeObject, public IMarkerKnob {
public:
    void SetColor(TColor value) override { color = value; }
    void TakeFocus() override { focused = true; }
    TColor color = clNavy;
    bool focused = false;
};

class FakeLabel : public FakeObject, public IMarkerLabel {
public:
    void SetText(const std::string& value) override { text = value; }
    void SetColor(TColor value) override { color = value; }
    std::string text;
    TColor color = 0;
};

class FakeIcon : public FakeObject, public IMarkerIcon {
public:
    void SetPicture(const MarkerIconPicture& value) override { picture = value; }
    MarkerIconPicture picture;
};

class FakeLink : public FakeObject, public ILinkLine {
public:
    void SetStyle(bool isSolid, TColor value) override { solid = isSolid, color = value; }
    bool solid = false;
    TColor color = 0;
};

class FakeEditor : public FakeObject, public IMarkerEditor {
public:
    void SetText(const std::string& value) override { text = value; }
    std::string Text() const override { return text; }
    void SetError(bool value) override { error = value; }
    void TakeFocus() override { focused = true; }
    // Nothing here clears focused, so hiding the editor is what ends its focus; shown again, it
    // has the focus without another TakeFocus.
    bool HasFocus() const override { return focused && visible; }
    std::string text;
    bool error = false, focused = false;
};

// The references handed out point to members, so they are valid for as long as the face itself
// lives.
class FakeFace : public IMarkerFace {
public:
    IRMObject& Line() override { return line; }
    IMarkerKnob& Knob() override { return knob; }
    IRMObject& Frame() override { return frame; }
    // The index has to lie in 0 … MarkerLineCount - 1, as it goes straight into the array.
    IMarkerLabel& Label(int i) override { return labels[i]; }
    IMarkerIcon& Icon() override { return icon; }
    IRMObject& RangeBar() override { return rangeBar; }
    ILinkLine& LinkLine() override { return link; }
    IMarkerEditor& Editor() override { return editor; }
    // The axis is dropped. RemoveExtrema clears only the flag, so extrema still holds the last
    // value afterwards and shownExtrema tells whether it is on show.
    void ShowExtrema(const TraceExtrema& value, VertAxis) override { extrema = value, shownExtrema = true; }
    void RemoveExtrema() override { shownExtrema = false; }
    // Horizontal moves add up over the calls; vertical ones are ignored.
    void MoveCursor(int dx, int) override { cursorMoved += dx; }
    // The items are kept instead of shown, so a test can look at the menu without a user choosing
    // from it.
    void PopupMenu(const std::vector<MarkerMenuItem>& value) override { menu = value; }

    FakeObject line, frame, rangeBar;
    FakeKnob knob;
    FakeLabel labels[MarkerLineCount];
    FakeIcon icon;
    FakeLink link;
    FakeEditor editor;
    TraceExtrema extrema;
    bool shownExtrema = false;
    int cursorMoved = 0;
    std::vector<MarkerMenuItem> menu;
};

class FakeRelationFace : public IRelationFace {
public:
    IRMObject& Bar() override { return bar; }
    IMarkerLabel& Label() override { return label; }
    void PopupMenu(const std::vector<MarkerMenuItem>& value) override { menu = value; }

    FakeObject bar;
    FakeLabel label;
    std::vector<MarkerMenuItem> menu;
};

class FakeChart : public IChartView {
public:
    PlotRect ChartRect() const override { return {50, 20, 650, 420}; }
    int Width() const override { return 700; }
    int Height() const override { return 460; }
    double BottomMinimum() const override { return minimum; }
    double BottomMaximum() const override { return maximum; }
    std::string BottomTitle() const override { return "Частота, МГц"; }
    int BottomPixel(double argument) const override
    {
        // With the range 0 … 1000 the argument 450 gives 50 + 270 = 320. The result is rounded to
        // the nearest pixel, and maximum has to differ from minimum.
        return 50 + static_cast<int>(std::lround((argument - minimum) / (maximum - minimum) * 600));
    }
    double BottomValue(int pixel) const override
    {
        // The inverse of BottomPixel up to that rounding: one pixel is 1000 / 600, about 1.67, so
        // 301 goes to pixel 231 and comes back as about 301.67.
        return minimum + (pixel - 50) * (maximum - minimum) / 600;
    }
    int SeriesCount() const override { return static_cast<int>(traces.size()); }
    const ITraceView* Series(int index) const override
    {
        // An index outside the traces gives null and not an error.
        return index >= 0 && index < SeriesCount() ? traces[index].get() : nullptr;
    }

    // A test may change the range to imitate a zoom; the plot rectangle stays the same.
    double minimum = 0;
    double maximum = 1000;
    std::vector<std::unique_ptr<FakeTrace>> traces;
};

// A chart 0 … 1000 with "Левый" (a valley of −20 at 300, 10 at 0) and "Правый" (a ramp 0 … 10), and a
// marker set whose faces (of markers and relation markers) are kept for inspection.
struct MarkerSet {
    FakeChart chart;
    // Plain pointers for looking at the faces: ownership goes to the manager with the returned
    // unique_ptr, so they are valid only while set lives.
    std::vector<FakeFace*> faces;
    std::vector<FakeRelationFace*> relationFaces;
    std::vector<std::string> warnings;
    // Declared last and so destroyed first, while the chart and the vectors its callbacks write to
    // still exist.
    std::unique_ptr<CMarkersManager> set;

    explicit MarkerSet(char separator = ',',
                       InterpreterFactory makeInterpreter = MakeMuParserInterpreter)
    {
        std::vector<double> x, left, right;
        // 21 points, 50 apart. The left trace starts at 300 / 10 - 20 = 10, falls to -20 at i = 6
        // and climbs to 50 at i = 20.
        for (int i = 0; i <= 20; ++i) {
            x.push_back(50.0 * i);
            left.push_back(std::fabs(50.0 * i - 300) / 10 - 20);
            right.push_back(i * 0.5);
        }
        chart.traces.push_back(std::make_unique<FakeTrace>("Левый", x, left, 0x0000FF));
        chart.traces.push_back(std::make_unique<FakeTrace>("Правый", x, right, 0x00FF00));
        // The callbacks capture this, so a MarkerSet has to stay where it was built; moving it
        // would leave them pointing at the old object.
        set = std::make_unique<CMarkersManager>(
            chart, 0, 1000,
            [this](CMarker&) {
                auto face = std::make_unique<FakeFace>();
                // Inserting at the front turns the descending order of creation round, so that
                // faces[i] belongs to marker i.
                faces.insert(faces.begin(), face.get()); // created from 9 down to 0
                return face;
            },
            separator,
            RelationSetup{[this](CRelationMarker&) {
                 auto face = std::make_unique<FakeRelationFace>();
                 // Relation faces are added at the end, so their index follows the order in which
                 // they are created.
                 relationFaces.push_back(face.get());
                 return face;
             },
             std::move(makeInterpreter),
             [this](const std::string& text) { warnings.push_back(text); }});
        // Both traces are in the chart by now. A test that adds more has to register again.
        set->RegisterChartTraces();
    }
    CMarker& Marker(int i) { return set->Marker(i); }
    FakeFace& Face(int i) { return *faces[i]; }
    CRelationMarker& Relation(int i) { return set->Relation(i); }
    FakeRelationFace& RelationFace(int i) { return *relationFaces[i]; }
};

} // namespace test_markers

#pragma once
// The label frame of a chart marker: the frame's rectangle hanging to the right or the left of
// the marker's line, its value labels (LineList: one per marker line, each the line's value
// text followed by its units text) with their statistics, and the mode icon in its lower right
// corner. It drives the face's frame, labels and icon; the marker (CMarker) fills the texts.
#include "components/core/MarkStatistics.h"
#include "components/core/MarkerFace.h"
#include "components/core/SMarkParams.h"

#include <array>
#include <optional>
#include <string>

namespace components {

// "12,50" for (12.5, 2 digits): fixed notation with precision 10 and the separator given.
std::string FormatMarkerValue(double value, int digits, char decimalSeparator);
// "min/mean/max/rms" of a line's statistics (rms 0 below two samples).
std::string StatisticsText(const MarkStatistics& statistics, int digits, char decimalSeparator);

class LineList {
public:
    explicit LineList(IMarkerFace& face) : face_(face) {}

    // On: every line gets statistics (reset when it had them); off: none.
    void SetStatistics(bool on);
    bool HasStatistics() const { return statistics_.has_value(); }
    MarkStatistics* Statistics(int line);

    bool Visible(int line) const { return face_.Label(line).IsVisible(); }
    void ShowLine(int line);   // visible and shown
    void HideLine(int line);   // hidden and not shown
    void ToggleLine(int line);
    void MarkInUse(int line);  // statistics of the line reset
    void MarkNotInUse(int line); // label hidden
    bool InUse(int line) const { return inUse_[line]; }
    bool Shown(int line) const { return shown_[line]; }
    // Every argument, difference or trace line shown again, made visible where in use.
    void ShowAll();
    // Every line in use and shown made visible.
    void ShowUsed();
    void HideAll();
    void SetShownFlags(const std::array<bool, 21>& shown);
    std::array<bool, 21> ShownFlags() const { return shown_; }

    void SetSeries(int line, const ITraceView* series) { series_[line] = series; }
    const ITraceView* Series(int line) const;
    // The line has something to lay out: the argument line, the difference line or a trace.
    bool HasContent(int line) const;
    // The line's value and units texts; its label shows them together.
    void Set(int line, std::string value, std::string units);
    const std::string& Value(int line) const { return value_[line]; }
    const std::string& Units(int line) const { return units_[line]; }
    int VisibleCount() const;

    // Places the visible labels one under another inside the frame, in their traces' colours,
    // and gives the frame its height; returns the width the widest visible label needs.
    int Layout(IRMObject& frame);

private:
    IMarkerFace& face_;
    std::array<bool, 21> inUse_{};
    std::array<bool, 21> shown_{};
    std::array<std::string, 21> units_;
    std::array<std::string, 21> value_;
    std::array<const ITraceView*, MarkerLineCount> series_{};
    std::optional<std::array<MarkStatistics, MarkerLineCount>> statistics_;
};

// The frame: rectangle, labels and icon move, show and stack together.
class MarkerFrame {
public:
    explicit MarkerFrame(IMarkerFace& face);

    IRMObject& Shape() { return face_.Frame(); }
    LineList& Lines() { return lines_; }
    const LineList& Lines() const { return lines_; }
    int Left() const { return face_.Frame().GetLeft(); }
    int Top() const { return face_.Frame().GetTop(); }
    int Width() const { return face_.Frame().GetWidth(); }
    int Height() const { return face_.Frame().GetHeight(); }
    int Right() const { return Left() + Width(); }
    int Bottom() const { return Top() + Height(); }
    bool IsVisible() const { return face_.Frame().IsVisible(); }
    // True while the frame hangs to the left of the line.
    bool LeftSide() const { return leftSide_; }

    // The frame's width: 80 pixels, 200 with statistics, wider when a label needs it.
    void SetBaseWidth(int width);
    void MoveBy(int dx, int dy);
    void Hide();
    void Show();
    void BringToFront();
    // Lays the labels out and puts the icon into the lower right corner.
    void Layout();
    // The frame goes to the other side of the line (by its width − 1); the signed shift.
    int Flip();

private:
    IMarkerFace& face_;
    LineList lines_;
    bool leftSide_ = false;
    int baseWidth_ = 80;
};

} // namespace components

/*
 * Keeps a marker's frame, value labels and icon placed and shown as one group. For each line
 * LineList stores whether it is in use and whether it is to be shown, while actual visibility
 * lives in the label, so hiding the frame loses no choice. MarkerFrame::Layout asks
 * LineList::Layout for the width the visible labels need, sizes the frame and then pins the icon
 * to its corner. Labels must therefore have their text and visibility before the layout runs.
 */
#include "components/core/MarkerFrame.h"

#include "platform/float_format.h"

#include <algorithm>

namespace components {

namespace {
constexpr int LabelMargin = 5;
constexpr int LabelGap = 3;
constexpr int IconSize = 16;
} // namespace

std::string FormatMarkerValue(double value, int digits, char decimalSeparator)
{
    return platform::FloatToStrF(value, platform::TFloatFormat::ffFixed, 10, digits,
                                 decimalSeparator);
}

std::string StatisticsText(const MarkStatistics& statistics, int digits, char decimalSeparator)
{
    const auto format = [&](double v) { return FormatMarkerValue(v, digits, decimalSeparator); };
    return format(statistics.Min()) + "/" + format(statistics.Mean()) + "/"
           + format(statistics.Max()) + "/" + format(statistics.RmsDeviation());
}

void LineList::SetStatistics(bool on)
{
    // Emplacing again destroys the old array and builds a new one, so pointers got from Statistics
    // must not be kept across this call.
    if (on)
        statistics_.emplace();
    else
        statistics_.reset();
}

MarkStatistics* LineList::Statistics(int line)
{
    // Null while statistics are off, so callers test the pointer as MarkInUse does.
    return statistics_ ? &(*statistics_)[line] : nullptr;
}

void LineList::ShowLine(int line)
{
    shown_[line] = true;
    face_.Label(line).Show();
}

void LineList::HideLine(int line)
{
    shown_[line] = false;
    face_.Label(line).Hide();
}

void LineList::ToggleLine(int line)
{
    // The label's visibility decides, not shown_: a shown line that HideAll has hidden is made
    // visible again.
    if (Visible(line))
        HideLine(line);
    else
        ShowLine(line);
}

void LineList::MarkInUse(int line)
{
    if (MarkStatistics* statistics = Statistics(line))
        statistics->Reset();
    inUse_[line] = true;
}

void LineList::MarkNotInUse(int line)
{
    // shown_ stays as it was, so the line returns with ShowUsed once it is in use again.
    face_.Label(line).Hide();
    inUse_[line] = false;
}

void LineList::ShowAll()
{
    for (int line = 0; line < MarkerLineCount; ++line) {
        if (!HasContent(line))
            continue;
        // Set for lines not in use too; they appear when ShowUsed runs after MarkInUse.
        shown_[line] = true;
        if (inUse_[line])
            face_.Label(line).Show();
    }
}

void LineList::ShowUsed()
{
    for (int line = 0; line < MarkerLineCount; ++line)
        if (inUse_[line] && shown_[line])
            face_.Label(line).Show();
}

void LineList::HideAll()
{
    for (int line = 0; line < MarkerLineCount; ++line)
        face_.Label(line).Hide();
}

void LineList::SetShownFlags(const std::array<bool, 21>& shown)
{
    shown_ = shown;
    // This only hides. Lines newly flagged as shown wait for ShowUsed.
    for (int line = 0; line < MarkerLineCount; ++line)
        if (!shown_[line])
            face_.Label(line).Hide();
}

const ITraceView* LineList::Series(int line) const
{
    return line >= 0 && line < MarkerLineCount ? series_[line] : nullptr;
}

bool LineList::HasContent(int line) const
{
    return line == MarkerArgumentLine || line == MarkerDifferenceLine || series_[line];
}

void LineList::Set(int line, std::string value, std::string units)
{
    value_[line] = std::move(value);
    units_[line] = std::move(units);
    // Reads the members because the parameters have been moved from. The label's width may change,
    // which the frame follows only at its next Layout.
    face_.Label(line).SetText(value_[line] + units_[line]);
}

int LineList::VisibleCount() const
{
    int count = 0;
    for (int line = 0; line < MarkerLineCount; ++line)
        count += Visible(line) ? 1 : 0;
    return count;
}

int LineList::Layout(IRMObject& frame)
{
    const int height = face_.Label(0).GetHeight();
    int row = 0;
    int widest = 0;
    for (int line = 0; line < MarkerLineCount; ++line) {
        if (!(inUse_[line] || HasContent(line)) || !Visible(line))
            continue;
        IMarkerLabel& label = face_.Label(line);
        if (series_[line] && line != MarkerDifferenceLine)
            label.SetColor(series_[line]->Color());
        label.SetLeft(frame.GetLeft() + LabelMargin);
        // With labels 13 high, three rows start 3, 19 and 35 below the frame's top, and the frame
        // becomes 4 * 3 + 3 * 13 = 51 high.
        label.SetTop(frame.GetTop() + (row + 1) * LabelGap + row * height);
        widest = std::max(widest, label.GetWidth());
        ++row;
    }
    frame.SetHeight((row + 1) * LabelGap + row * height);
    return LabelMargin + widest + IconSize + 4;
}

MarkerFrame::MarkerFrame(IMarkerFace& face) : face_(face), lines_(face)
{
    face_.Icon().SetWidth(IconSize);
    face_.Icon().SetHeight(IconSize);
}

void MarkerFrame::MoveBy(int dx, int dy)
{
    face_.Frame().MoveBy(dx, dy);
    Layout();
}

void MarkerFrame::Hide()
{
    face_.Frame().Hide();
    lines_.HideAll();
    face_.Icon().Hide();
}

void MarkerFrame::Show()
{
    face_.Frame().Show();
    // Labels are shown before Layout, which skips invisible ones.
    lines_.ShowUsed();
    Layout();
    face_.Icon().Show();
}

void MarkerFrame::BringToFront()
{
    // The frame goes first so that it does not end up covering its labels and icon.
    face_.Frame().BringToFront();
    for (int line = 0; line < MarkerLineCount; ++line)
        face_.Label(line).BringToFront();
    face_.Icon().BringToFront();
}

void MarkerFrame::SetBaseWidth(int width)
{
    baseWidth_ = width;
    Layout();
}

void MarkerFrame::Layout()
{
    const int width = std::max(baseWidth_, lines_.Layout(face_.Frame()));
    // SetLeft comes before SetWidth because Right() still needs the old width: a left frame at
    // 100, 80 wide, growing to 85 moves to 95 and still ends at 180. The labels are then placed
    // again from the new left edge.
    if (width != Width()) {
        // A left frame keeps its right edge at the line.
        if (leftSide_)
            face_.Frame().SetLeft(Right() - width);
        face_.Frame().SetWidth(width);
        lines_.Layout(face_.Frame());
    }
    face_.Icon().SetLeft(Left() + Width() - IconSize - 2);
    face_.Icon().SetTop(Top() + Height() - IconSize - 2);
}

int MarkerFrame::Flip()
{
    // A frame 80 wide at 100 moves by -79 to 21, so its last pixel column is again 100.
    const int shift = leftSide_ ? Width() - 1 : -(Width() - 1);
    // Switched before MoveBy, whose Layout uses the side to choose the edge it keeps.
    leftSide_ = !leftSide_;
    MoveBy(shift, 0);
    return shift;
}

} // namespace components

/*
 * Keeps one marker's argument, parameter record and pixel geometry in step. A changed record
 * usually enters through SetParams, which switches activation and then runs Update. Update drops
 * unusable traces, runs the search that sets current_, refreshes the texts and calls Repaint,
 * which decides visibility before Draw turns the argument into pixels. Dragging runs the other
 * way: Move shifts the pixels first and ConvertPosToFreq reads the argument back from the line. A
 * mouse press and release bracket an autosearch, whose result goes back in through SetParams as an
 * ordinary search.
 */
#include "components/core/CMarker.h"

#include "components/core/CMarkersManager.h"
#include "components/core/CommonLibrary.h"
#include "components/core/SpinEditText.h"

#include <algorithm>
#include <cmath>
#include <stdexcept>

namespace components {

namespace {

constexpr int KnobSize = 20;
constexpr int FrameWidth = 80;
constexpr int StatisticsFrameWidth = 200;
// Slack for Repaint's range test, so that rounding at an axis end does not hide the marker: on an
// axis ending at 100, an argument of 100.00000000005 still counts as inside.
constexpr double RangeTolerance = 1e-10;
const std::string NoValueText = "n/a";

// Units as a line shows them, after a space; appended, since GCC 12 reports a false overlap
// (-Wrestrict) for a literal put in front of a temporary string.
std::string Spaced(const std::string& units)
{
    std::string text(1, ' ');
    text += units;
    return text;
}

} // namespace

// The factory gets this marker before face_, frame_ and the fields declared after them are
// initialised, so it may keep the reference but must not call methods that use them. frame_ is
// built on *face_, so face_ must stay declared before it.
CMarker::CMarker(CMarkersManager& manager, const IChartView& chart, std::string name,
                 const MarkerFaceFactory& makeFace)
    : manager_(manager),
      chart_(chart),
      params_(manager.Defaults()),
      name_(std::move(name)),
      face_(makeFace(*this)),
      frame_(*face_)
{
    face_->Line().SetWidth(1);
    face_->Knob().SetWidth(KnobSize);
    face_->Knob().SetHeight(KnobSize);
    face_->Frame().SetWidth(FrameWidth);
    face_->Frame().SetHeight(40);
    for (IRMObject* bar : {static_cast<IRMObject*>(&face_->RangeBar()),
                           static_cast<IRMObject*>(&face_->LinkLine())}) {
        bar->SetHeight(2);
        bar->SetWidth(1);
    }
    face_->Editor().SetHeight(15);
    face_->Editor().Hide();
    face_->Knob().Show();
    // Comes last because it moves and repaints the parts, and Draw computes positions from the
    // knob and frame sizes set above.
    SetParams(params_);
}

// The stored record lags behind the live state, so activation, the set's hiding flag, the frame's
// height on the chart and the line flags are read fresh. A caller can thus change one field and
// hand the copy to SetParams without undoing a drag or a click.
SMarkParams CMarker::GetParams() const
{
    SMarkParams p = params_;
    p.active = activated_;
    p.shown = !hiddenBySet_;
    p.framePos = face_->Frame().GetTop();
    p.lines = frame_.Lines().ShownFlags();
    return p;
}

void CMarker::SetParams(const SMarkParams& params)
{
    // The old record can say inactive while activated_ is true, because Activate and Deactivate
    // change the flag and not the record.
    const bool wasActive = params_.active;
    params_ = params;
    if (!TraceUsable(params_.linkTrace))
        params_.linkTrace = 0;
    LineList& lines = frame_.Lines();
    lines.SetShownFlags(params_.lines);
    // A position given from outside counts as found, which ends the hidden state left by a failed
    // search.
    current_ = params_.position;
    found_ = true;
    lines.SetStatistics(params_.showStatInfo);
    frame_.SetBaseWidth(params_.showStatInfo ? StatisticsFrameWidth : FrameWidth);
    if (params_.active && !activated_)
        Activate();
    else if (!params_.active && activated_)
        Deactivate();
    // framePos is an absolute top while MoveBy takes a step: a frame at 50 with framePos 120 moves
    // down by 70.
    frame_.MoveBy(0, params_.framePos - frame_.Top());
    // Covers a marker activated by a click, whose old record still said inactive. As activated_ is
    // already true, this call keeps current_ unless the marker is parked.
    if (!wasActive && params_.active)
        Activate();
    if (params_.deltaMeasure)
        lines.MarkInUse(MarkerDifferenceLine);
    else
        lines.MarkNotInUse(MarkerDifferenceLine);
    UpdateMarkerIcon();
    Update();
    Repaint();
    UpdateList();
}

void CMarker::SetOnFreq(double freq, bool clamp)
{
    // std::clamp requires the axis minimum not to exceed the maximum. On an axis from 10 to 100 an
    // input of 250 becomes 100; without clamping it is kept and Repaint hides the marker.
    if (clamp)
        freq = std::clamp(freq, chart_.BottomMinimum(), chart_.BottomMaximum());
    current_ = params_.position = freq;
    found_ = true;
    UpdateList();
    Repaint();
}

void CMarker::Activate()
{
    Show();
    // An inactive marker starts from where its line stands. An active one keeps its argument,
    // which would otherwise be rounded to a pixel.
    if (!activated_)
        current_ = ConvertPosToFreq();
    // A parked line stands left of the plot, where its pixel gives no argument on the axis, so the
    // marker starts at the axis minimum.
    if (params_.parked) {
        current_ = chart_.BottomMinimum();
        params_.parked = false;
    }
    params_.position = current_;
    // On a first activation activated_ is still false here, so this call refreshes texts and
    // geometry but skips the search, which a later Update runs.
    Update();
    activated_ = true;
    if (hasConnectors_)
        UpdateConnectors();
}

void CMarker::Deactivate()
{
    Hide();
    // Cleared before the connectors are told, so that GetActivated already answers false inside
    // their Update.
    activated_ = false;
    if (hasConnectors_)
        UpdateConnectors();
}

void CMarker::Show()
{
    face_->Line().Show();
    frame_.Show();
    shown_ = true;
}

// Clearing shown_ also stops the readings, since CalcYValue returns MarkerNoValue while it is
// false. The set's own flag hiddenBySet_ is not touched.
void CMarker::Hide()
{
    face_->Line().Hide();
    frame_.Hide();
    shown_ = false;
}

void CMarker::Reset()
{
    SetParams(manager_.Defaults());
    // Zero is clamped to the axis: from 10 to 100 it gives 10, while an axis from -30 to 10 keeps
    // 0.
    SetOnFreq(0, true);
    BringToFront();
}

// A failing trace reads as having no value, so UpdateList can go on with the other lines.
// Exceptions not derived from std::runtime_error still pass through.
double CMarker::GetSeriesValue(int trace) const
{
    try {
        return CalcYValue(current_, frame_.Lines().Series(trace));
    } catch (const std::runtime_error&) {
        return MarkerNoValue; // the trace's points could not be had
    }
}

double CMarker::CalcYValue(double x, const ITraceView* series) const
{
    if (!shown_)
        return MarkerNoValue;
    return SeriesValueAt(x, series);
}

std::string CMarker::GetSeriesTitle(int trace) const
{
    return TraceUsable(trace) ? GetSeries(trace)->Title() : std::string();
}

std::string CMarker::GetSeriesUnits(int trace) const
{
    if (trace == MarkerArgumentLine)
        return BottomAxisUnits(chart_);
    if (trace > 0 && trace < MarkerLineCount)
        return SeriesUnits(GetSeries(trace));
    return {};
}

TColor CMarker::GetSeriesColor(int trace) const
{
    const ITraceView* series = GetSeries(trace);
    return series ? series->Color() : 0;
}

// The result is as coarse as a pixel: on a linear axis of 900 MHz across 600 pixels, neighbouring
// positions differ by 1.5 MHz.
double CMarker::ConvertPosToFreq() const
{
    return chart_.BottomValue(GetLeft());
}

SMarkStat CMarker::GetStat(int seriesIndex)
{
    const int line = seriesIndex + 1;
    const MarkStatistics* statistics =
        line > 0 && line < MarkerLineCount && GetSeries(line) ? frame_.Lines().Statistics(line)
                                                              : nullptr;
    return statistics ? statistics->Stat() : MarkStatistics().Stat();
}

SMarkStat CMarker::GetFreqStat()
{
    const MarkStatistics* statistics = frame_.Lines().Statistics(MarkerArgumentLine);
    return statistics ? statistics->Stat() : MarkStatistics().Stat();
}

bool CMarker::TraceUsable(int trace) const
{
    // The bounds are tested before the index reaches GetSeries, so callers may pass an unchecked
    // trace number from a record or a menu.
    if (trace < 0 || trace >= MarkerLineCount)
        return false;
    const ITraceView* series = GetSeries(trace);
    return series && series->Active();
}

// The difference mode ends: its line is no longer used.
void CMarker::DropDifference()
{
    params_.deltaMeasure = false;
    frame_.Lines().MarkNotInUse(MarkerDifferenceLine);
}

// Trace choices are checked before the search, which uses GetSeries(linkTrace) without a null
// test. Keep that order when adding steps.
void CMarker::Update()
{
    UpdateRangeLine();
    if (params_.extremeMode)
        AutoSearchUpdate();
    if (params_.action == maFree && params_.deltaMeasure) {
        params_.deltaMeasure = false;
        UpdateMarkerIcon();
    }
    // Zero stands for no link. Losing the linked trace frees the marker, which then stays at its
    // present argument.
    if (params_.linkTrace == 0 || !TraceUsable(params_.linkTrace)) {
        params_.linkTrace = 0;
        params_.action = maFree;
        if (params_.deltaMeasure)
            DropDifference();
        UpdateMarkerIcon();
    }
    if (params_.deltaTrace == 0 || !TraceUsable(params_.deltaTrace)) {
        params_.deltaTrace = 0;
        // Losing the second trace ends a difference search, but a search on the linked trace alone
        // goes on.
        if (params_.deltaMeasure) {
            DropDifference();
            params_.action = maFree;
        }
        UpdateMarkerIcon();
    }
    // The bounds are compared exactly, so the smallest axis change counts. It closes an open
    // editor without applying the text typed in it.
    if (chart_.BottomMinimum() != axisMinimum_ || chart_.BottomMaximum() != axisMaximum_) {
        axisMinimum_ = chart_.BottomMinimum();
        axisMaximum_ = chart_.BottomMaximum();
        if (face_->Editor().IsVisible())
            DeactivateEdit();
    }
    if (params_.linkTrace != 0 && activated_ && params_.action != maFree) {
        const TracePoints link = GetSeries(params_.linkTrace)->Points();
        // A trace without points leaves the argument and found_ as they were, so the marker does
        // not vanish while data is absent.
        if (link.count > 0) {
            const ITraceView* delta = GetSeries(params_.deltaTrace);
            const TracePoints deltaPoints = delta ? delta->Points() : TracePoints{};
            const std::optional<double> found =
                SearchPosition(params_, link, delta ? &deltaPoints : nullptr);
            // An axis may contain -1 as a real argument, so found_ and not this value tells
            // Repaint and UpdateList that the search failed.
            current_ = params_.position = found.value_or(-1);
            found_ = found.has_value();
            // Without tracking the search runs once: the mode returns to free, and the marker
            // stays at the place found and can be dragged again.
            if (!params_.tracking) {
                params_.action = maFree;
                params_.deltaMeasure = false;
                UpdateMarkerIcon();
            }
        }
    }
    UpdateList();
    Repaint();
}

// The value text of a trace line (1 … 18), feeding its statistics.
std::string CMarker::LineValueText(int line)
{
    const double value = GetSeriesValue(line);
    // Returns before the statistics are fed, so missing values do not enter them.
    if (value == MarkerNoValue)
        return NoValueText;
    const char separator = manager_.DecimalSeparator();
    if (MarkStatistics* statistics = frame_.Lines().Statistics(line)) {
        statistics->Add(value);
        return StatisticsText(*statistics, params_.valueFraction, separator);
    }
    return FormatMarkerValue(value, params_.valueFraction, separator);
}

// With statistics on, a call is more than a refresh: it adds the present argument and line values
// as one more sample. An extra call therefore weighs the current place more heavily.
void CMarker::UpdateList()
{
    LineList& lines = frame_.Lines();
    const char separator = manager_.DecimalSeparator();
    std::string argument = NoValueText;
    if (found_) {
        if (MarkStatistics* statistics = lines.Statistics(MarkerArgumentLine)) {
            statistics->Add(current_);
            argument = StatisticsText(*statistics, params_.freqFraction, separator);
        } else {
            argument = FormatMarkerValue(current_, params_.freqFraction, separator);
        }
    }
    lines.Set(MarkerArgumentLine, argument, Spaced(BottomAxisUnits(chart_)));
    for (int line = 1; line < MarkerLineCount; ++line) {
        // A hidden line is skipped before LineValueText, so its statistics gain no samples while
        // it is hidden.
        if (!lines.Visible(line) || !(line == MarkerDifferenceLine || GetSeries(line)))
            continue;
        if (line != MarkerDifferenceLine) {
            lines.Set(line, LineValueText(line), Spaced(GetSeriesUnits(line)));
            continue;
        }
        const std::string units = GetSeriesUnits(params_.linkTrace);
        const double a = GetSeriesValue(params_.linkTrace);
        const double b = GetSeriesValue(params_.deltaTrace);
        // Missing values are tested first, so MarkerNoValue never enters the subtraction. Readings
        // of -20 and -35 give a difference of 15, whichever trace is linked; the units appear when
        // both traces share them.
        lines.Set(line,
                a == MarkerNoValue || b == MarkerNoValue
                    ? NoValueText
                    : "d " + FormatMarkerValue(std::fabs(a - b), params_.valueFraction, separator),
                units == GetSeriesUnits(params_.deltaTrace) ? Spaced(units) : std::string());
    }
}

// The linked trace needs at least four points, the same limit as in AutoSearchUpdate. The marker
// is set free first, since Moveable refuses a drag in a search mode.
void CMarker::AutoSearchStart()
{
    if (!params_.extremeMode || !TraceUsable(params_.linkTrace)
        || GetSeries(params_.linkTrace)->Points().count < 4)
        return;
    SMarkParams p = GetParams();
    p.action = maFree;
    SetParams(p);
    // Raised after SetParams, whose Update would otherwise look for the extrema once before the
    // call below does so again.
    autosearch_ = true;
    AutoSearchUpdate();
}

void CMarker::AutoSearchUpdate()
{
    if (!autosearch_ || !TraceUsable(params_.linkTrace))
        return;
    const ITraceView& link = *GetSeries(params_.linkTrace);
    if (link.Points().count <= 3)
        return;
    extrema_ = FindTraceExtrema(link.Points());
    face_->ShowExtrema(extrema_, link.Axis());
}

// Picks the extremum near the place where the marker was dropped and takes over its action and
// limits, so the Update inside SetParams does the actual snapping. Without a choice the marker
// stays free where it is. The abort comes last because it clears extrema_.
void CMarker::AutoSearchFinish()
{
    if (autosearch_ && params_.extremeMode) {
        const std::optional<AutoSearchChoice> choice = NearestExtremum(
            extrema_, current_, chart_.BottomMinimum(), chart_.BottomMaximum());
        if (choice) {
            SMarkParams p = GetParams();
            p.action = choice->action;
            p.posMin = choice->posMin;
            p.posMax = choice->posMax;
            SetParams(p);
        }
    }
    AutoSearchAbort();
}

void CMarker::AutoSearchAbort()
{
    if (!autosearch_)
        return;
    autosearch_ = false;
    extrema_ = {};
    face_->RemoveExtrema();
}

void CMarker::Draw()
{
    const PlotRect r = chart_.ChartRect();
    IRMObject& line = face_->Line();
    IMarkerKnob& knob = face_->Knob();
    // A parked line stands one knob width left of the plot: with the plot at 50 and a knob of 20
    // it goes to 30.
    if (params_.parked)
        line.SetLeft(r.left - knob.GetWidth());
    else if (inRange_)
        line.SetLeft(chart_.BottomPixel(current_));
    else
        line.SetLeft(std::max(line.GetLeft(), r.left));
    line.SetTop(r.top - 5);
    line.SetHeight(r.bottom - r.top + 5);
    if (!params_.parked && line.GetLeft() < r.left)
        line.SetLeft(r.left);
    knob.SetTop(line.GetTop() - knob.GetHeight());
    knob.SetLeft(line.GetLeft() - knob.GetWidth() / 2);
    if (shown_) {
        // A frame left of its line ends on the line's own pixel: with the line at 300 and a width
        // of 80 it starts at 221 and covers 221 to 300.
        const int left =
            frame_.LeftSide() ? line.GetLeft() - frame_.Width() + 1 : line.GetLeft();
        frame_.MoveBy(left - frame_.Left(), 0);
        if (activated_ && inRange_
            && (frame_.LeftSide() ? frame_.Left() < r.left : frame_.Right() > r.right))
            frame_.Flip();
        int dx = 0, dy = 0;
        if (frame_.Top() < r.top)
            dy = r.top - frame_.Top();
        // The bottom limit is applied after the top one and wins for a frame taller than the plot.
        // In a plot from 20 to 200, a frame from 10 to 210 first gets a step of 10, then -10, and
        // ends at the bottom edge.
        if (frame_.Bottom() + dy > r.bottom)
            dy = r.bottom - frame_.Bottom();
        if (frame_.Right() > r.right)
            dx = r.right - frame_.Right();
        frame_.MoveBy(dx, dy);
    }
    if (hasConnectors_)
        RepaintConnectors();
}

void CMarker::Repaint()
{
    const double low = chart_.BottomMinimum() - RangeTolerance;
    const double high = chart_.BottomMaximum() + RangeTolerance;
    if (!found_ || current_ < low || current_ > high) {
        // activated_ stays set, so an active marker that left the axis comes back by itself once
        // the axis covers its argument again.
        inRange_ = false;
        Hide();
    } else {
        inRange_ = true;
        if (activated_)
            Show();
    }
    // A knob outside the axis would stand where its argument no longer is; a parked knob stays
    // left of the plot.
    if (inRange_ || params_.parked)
        face_->Knob().Show();
    else
        face_->Knob().Hide();
    // Must follow the decisions above, as Draw reads inRange_ and shown_ to place the line and
    // frame.
    Draw();
}

// The cursor moves by the shift that Flip returns, so it stays over the same point of the frame
// and the drag goes on without a jump.
void CMarker::FlipWithCursor(bool moveCursor)
{
    const int shift = frame_.Flip();
    if (moveCursor)
        face_->MoveCursor(shift, 0);
}

void CMarker::Move(int dx, int dy, bool moveFrameVertically)
{
    const PlotRect r = chart_.ChartRect();
    if (frame_.LeftSide() ? frame_.Left() + dx < r.left : frame_.Right() + dx > r.right)
        FlipWithCursor(moveFrameVertically);
    if (frame_.Top() + dy < r.top)
        dy = r.top - frame_.Top();
    if (frame_.Bottom() + dy > r.bottom)
        dy = r.bottom - frame_.Bottom();
    const int lineLeft = GetLeft();
    // A hidden marker is exempt, because its knob may stand parked left of the plot. Otherwise the
    // step is cut: with the line at 60 and the plot at 50, a step of -25 becomes -10.
    if (shown_ && lineLeft + dx < r.left)
        dx = r.left - lineLeft;
    if (lineLeft + dx > r.right - 1)
        dx = r.right - 1 - lineLeft;
    // Dragging the knob takes the frame along sideways and leaves its height alone.
    if (!moveFrameVertically)
        dy = 0;
    face_->Line().MoveBy(dx, 0);
    face_->Knob().MoveBy(dx, 0);
    frame_.MoveBy(dx, dy);
    // A purely vertical drag keeps the argument, which reading back from the pixel could round.
    if (dx != 0) {
        current_ = params_.position = ConvertPosToFreq();
        found_ = true;
        UpdateList();
        if (hasConnectors_)
            UpdateConnectors();
    }
    if (frame_.Lines().HasStatistics())
        frame_.Lines().SetStatistics(true);
}

// A negative coordinate arrives as a huge unsigned number and fails the same test as one beyond
// the chart. The argument is not changed, so the next Draw of an unparked marker in range takes
// the line back to it.
void CMarker::SetXY(unsigned x, unsigned y)
{
    if (x > static_cast<unsigned>(std::max(chart_.Width(), 0)) || y > static_cast<unsigned>(std::max(chart_.Height(), 0)))
        return;
    const int left = static_cast<int>(x), top = static_cast<int>(y);
    face_->Line().SetLeft(left);
    face_->Line().SetTop(top);
    frame_.MoveBy(left - frame_.Left(), top - frame_.Top());
}

bool CMarker::PointBelongToMark(int x, int y) const
{
    if (!frame_.IsVisible())
        return false;
    if (x > frame_.Left() && x < frame_.Right() && y > frame_.Top() && y < frame_.Bottom())
        return true;
    const IRMObject& line = face_->Line();
    const int right = line.GetLeft() + line.GetWidth();
    // The line can be hit one pixel beyond its right edge: a line at 100 with width 1 answers to
    // 100 and 101.
    return x > line.GetLeft() - 1 && x < right + 1 && y > line.GetTop()
           && y < line.GetTop() + line.GetHeight();
}

void CMarker::UpdateRangeLine()
{
    IRMObject& bar = face_->RangeBar();
    if (!bar.IsVisible())
        return;
    const PlotRect r = chart_.ChartRect();
    const int from = chart_.BottomPixel(std::max(params_.posMin, chart_.BottomMinimum()));
    const int to = chart_.BottomPixel(std::min(params_.posMax, chart_.BottomMaximum()));
    bar.SetTop(r.bottom - 1);
    bar.SetLeft(from);
    // A search range wholly beyond the axis can put the end before the start, so the width is held
    // at 1 or more.
    bar.SetWidth(std::max(to - from, 1));
}

void CMarker::UpdateMarkerIcon()
{
    static constexpr int Plain[] = {7, 9, 10, 8};
    static constexpr std::pair<int, int> Difference[] = {{7, 8}, {16, 17}, {18, 19}, {14, 15}};
    const auto tint = [this](int trace) {
        return GetSeries(trace) ? GetSeriesColor(trace) : clGray;
    };
    // The tables have one entry for each action up to maFixed; a higher value uses the last entry
    // and does not read past the end.
    const int action = std::min<int>(params_.action, maFixed);
    MarkerIconPicture picture;
    picture.baseTint = tint(params_.linkTrace);
    if (params_.deltaMeasure) {
        picture.base = Difference[action].first;
        picture.overlay = Difference[action].second;
        picture.overlayTint = tint(params_.deltaTrace);
    } else {
        picture.base = Plain[action];
    }
    face_->Icon().SetPicture(picture);
}

// The frame is raised last, so it ends above the marker's own line and knob and its labels stay
// readable.
void CMarker::BringToFront()
{
    face_->Line().BringToFront();
    face_->Knob().BringToFront();
    frame_.BringToFront();
}

// The pointer is not owned and is read again later through GetSeries, so the trace must outlive
// its registration. A null series leaves the line without a trace.
void CMarker::RegisterTrace(int trace, const ITraceView* series)
{
    LineList& lines = frame_.Lines();
    lines.SetSeries(trace, series);
    lines.Set(trace, NoValueText, " дБ");
    if (series && series->Active())
        lines.MarkInUse(trace);
    frame_.Layout();
}

void CMarker::SetLineInUse(int line, bool inUse)
{
    if (inUse)
        frame_.Lines().MarkInUse(line);
    else
        frame_.Lines().MarkNotInUse(line);
}

bool CMarker::Moveable()
{
    // A marker in a search mode takes its argument from Update, so a drag would be overwritten by
    // the next search.
    if (params_.action != maFree)
        return false;
    for (IMarkerConnector* relation : connectors_)
        if (relation && !relation->CanMove())
            return false;
    return true;
}

// The slot must lie from 0 to 9, and the relation is not owned, so it has to disconnect before it
// is destroyed. Replacing an occupied slot does not raise the count, which would otherwise keep
// hasConnectors_ set after the last Disconnect.
void CMarker::Connect(IMarkerConnector* relation, int slot)
{
    if (!connectors_[slot])
        ++connectorCount_;
    connectors_[slot] = relation;
    hasConnectors_ = true;
}

void CMarker::Disconnect(int slot)
{
    if (!connectors_[slot])
        return;
    connectors_[slot] = nullptr;
    if (--connectorCount_ == 0)
        hasConnectors_ = false;
}

void CMarker::UpdateConnectors()
{
    for (IMarkerConnector* relation : connectors_)
        if (relation)
            relation->Update(this);
}

void CMarker::RepaintConnectors()
{
    for (IMarkerConnector* relation : connectors_)
        if (relation)
            relation->UpdatePosition(this);
}

void CMarker::MetOnMouseDown(MarkerPart part, int line, MarkerButton button, int x, int y)
{
    BringToFront();
    // An editor in use keeps the focus, so pressing the mouse on the marker does not cut off the
    // entry.
    if (!face_->Editor().HasFocus())
        face_->Knob().TakeFocus();
    UpdateRangeLine();
    AutoSearchAbort();
    if (button == MarkerButton::Left) {
        AutoSearchStart();
        downX_ = x;
        downY_ = y;
    } else if (button == MarkerButton::Right) {
        face_->PopupMenu(BuildMenu(part, line));
    }
}

// With the mouse outside the frame on the side away from the line, the frame follows it over.
bool CMarker::MouseLeftFrame(int x) const
{
    // The line is at the right edge of a frame on its left, so in a frame 80 wide an x of 81 is
    // past the line. For a frame on the right, an x below 0 is past it.
    return frame_.LeftSide() ? x > frame_.Width() : x < 0;
}

void CMarker::MetOnMouseMove(MarkerPart part, int x, int y, bool leftHeld, bool shift)
{
    // The marker is locked while its argument editor is open, so it cannot be dragged away from
    // under the editor.
    if (!unlocked_ || !leftHeld)
        return;
    const PlotRect r = chart_.ChartRect();
    // Positions are relative to the pressed part, which moves along, so the difference is the step
    // still to make. Pressed at 12 and now at 15 gives 3; after that move the resting mouse reads
    // 12 again.
    int dx = x - downX_;
    const int dy = y - downY_;
    const bool onFrame = part == MarkerPart::Frame || part == MarkerPart::Label;
    if (shift) {
        if (onFrame && MouseLeftFrame(x))
            frame_.Flip();
        dx = 0;
    }
    params_.parked = false;
    // A hidden marker's knob dragged past the plot's left edge is parked one knob width outside,
    // where Draw also puts it. Its argument is left alone, and Activate later starts it at the
    // axis minimum.
    if (!shown_ && GetLeft() + dx < r.left) {
        dx = r.left - GetLeft() - face_->Knob().GetWidth();
        params_.parked = true;
        face_->Line().MoveBy(dx, 0);
        face_->Knob().MoveBy(dx, 0);
        return;
    }
    if (!Moveable()) {
        if (onFrame && MouseLeftFrame(x))
            frame_.Flip();
        dx = 0;
    }
    Move(dx, dy, part != MarkerPart::Knob);
}

void CMarker::MetOnMouseUp()
{
    AutoSearchFinish();
}

void CMarker::MetOnClick()
{
    if (activated_)
        Deactivate();
    else
        Activate();
}

void CMarker::MetOnLabelClick()
{
    ActivateEdit();
}

void CMarker::IndOnMouseDown(int x, int y)
{
    ILinkLine& link = face_->LinkLine();
    link.SetLeft(GetLeft());
    link.SetTop(y);
    link.SetWidth(std::max(x - GetLeft(), 1));
    link.SetStyle(false, clBlack);
    link.Show();
    link.BringToFront();
}

void CMarker::IndOnMouseMove(int x, int y)
{
    ILinkLine& link = face_->LinkLine();
    CMarker* other = manager_.MarkerAt(x, y);
    const int to = other && other != this ? other->GetLeft() : x;
    // The pointer may be on either side: a marker at 200 and a pointer at 150 give a link from 150
    // with width 50. Over another marker the end snaps to that marker's line.
    link.SetLeft(std::min(GetLeft(), to));
    link.SetTop(y);
    link.SetWidth(std::max(std::abs(to - GetLeft()), 1));
    if (other && other != this)
        link.SetStyle(true, clFuchsia);
    else
        link.SetStyle(false, clBlack);
}

void CMarker::IndOnMouseUp(int x, int y)
{
    ILinkLine& link = face_->LinkLine();
    CMarker* other = manager_.MarkerAt(x, y);
    // Released over empty space or over itself, the marker joins nothing. The link's top, set by
    // the last drag step, gives the height of the relation.
    if (other && other != this)
        manager_.Join(*this, *other, link.GetTop());
    link.Hide();
}

void CMarker::OnEnter()
{
    face_->Knob().SetColor(clBlue);
    // The bar must be shown before UpdateRangeLine, which returns at once for a hidden bar.
    face_->RangeBar().Show();
    face_->RangeBar().BringToFront();
    UpdateRangeLine();
}

void CMarker::OnExit()
{
    face_->Knob().SetColor(clNavy);
    face_->RangeBar().Hide();
}

void CMarker::KeyDown(int key, bool ctrl)
{
    SMarkParams p = GetParams();
    if (key == MarkerKeyLeft || key == MarkerKeyRight) {
        p.position = key == MarkerKeyLeft ? p.posMin : p.posMax;
        SetParams(p);
        // In autosearch mode this snaps from the range end to a nearby extremum at once, as a drag
        // and release would. With the mode off both calls change nothing.
        AutoSearchStart();
        AutoSearchFinish();
    } else if (key == 'A') {
        p.extremeMode = !p.extremeMode;
        SetParams(p);
    } else if (key == 'T') {
        p.tracking = !p.tracking;
        SetParams(p);
    } else if (key == 'V') {
        MetOnClick();
    } else if (ctrl && key >= '1' && key <= '9') {
        // Ctrl with 3 links trace 3. A digit whose trace is not usable leaves the marker without a
        // link, as SetParams resets it to 0.
        p.linkTrace = key - '0';
        SetParams(p);
    }
}

std::vector<MarkerMenuItem> CMarker::BuildMenu(MarkerPart part, int line) const
{
    using C = MarkerCommand;
    // The entry stays disabled unless the press was on the label of a usable trace.
    MarkerMenuItem hide{"Не отображать трассу", C::TraceLabel, 0, false};
    if (part == MarkerPart::Label && line > 0 && line < MarkerDifferenceLine && TraceUsable(line))
        hide = {"Не отображать трассу \"" + GetSeriesTitle(line) + "\"", C::TraceLabel, line, true};
    MarkerMenuItem shownTraces{"Отображаемые трассы"};
    shownTraces.submenu = {{"Отобразить все трассы", C::TraceLabel, -1}, {"-"}};
    for (int l = 1; l < MarkerLineCount; ++l)
        if (frame_.Lines().InUse(l) && GetSeries(l))
            shownTraces.submenu.push_back(
                {GetSeries(l)->Title(), C::TraceLabel, l, true, frame_.Lines().Visible(l)});
    // The number after the command comes back to MenuCommand as its tag, so SetMode entries carry
    // an action and the SetSeries entries below carry a trace.
    std::vector<MarkerMenuItem> items = {
        {"Свойства...", C::Properties},
        {"Активный", C::Active, 0, true, activated_},
        {"-"},
        hide,
        shownTraces,
        {"-"},
        {"Автопоиск", C::ExtremeMode, 0, true, params_.extremeMode},
        {"Слежение", C::Tracking, 0, true, params_.tracking},
        {"-"},
        {"Свободное положение", C::SetMode, maFree, true, params_.action == maFree},
        {"Минимальное значение", C::SetMode, maMinimum, true, params_.action == maMinimum},
        {"Максимальное значение", C::SetMode, maMaximum, true, params_.action == maMaximum},
        {"Фиксированное значение", C::SetMode, maFixed, true, params_.action == maFixed},
        {"-"},
        {"Сбросить все маркеры", C::ResetAll},
        {"-"},
    };
    for (int trace = 0; trace < MarkerLineCount; ++trace)
        if (TraceUsable(trace))
            items.push_back({GetSeries(trace)->Title(), C::SetSeries, trace, true,
                             trace == params_.linkTrace});
    return items;
}

void CMarker::MenuCommand(MarkerCommand command, int tag)
{
    SMarkParams p = GetParams();
    switch (command) {
    case MarkerCommand::Properties:
        if (manager_.onProperties)
            manager_.onProperties(*this);
        break;
    case MarkerCommand::Active:
        MetOnClick();
        break;
    case MarkerCommand::SetMode:
        p.action = static_cast<TMarkAction>(tag);
        SetParams(p);
        break;
    case MarkerCommand::SetSeries:
        p.linkTrace = tag;
        SetParams(p);
        break;
    case MarkerCommand::ExtremeMode:
        p.extremeMode = !p.extremeMode;
        // Leaving the autosearch from the menu also frees the marker, unlike the A key, which
        // flips the flag alone.
        if (!p.extremeMode)
            p.action = maFree;
        SetParams(p);
        break;
    case MarkerCommand::Tracking:
        // Written straight to the record without an Update, so tracking switched on here takes
        // effect at the next one.
        params_.tracking = !params_.tracking;
        if (!params_.tracking) {
            params_.action = maFree;
            params_.deltaMeasure = false;
            UpdateMarkerIcon();
        }
        break;
    case MarkerCommand::ResetAll:
        manager_.ResetAll();
        break;
    case MarkerCommand::TraceLabel:
        if (tag == -1)
            frame_.Lines().ShowAll();
        else
            frame_.Lines().ToggleLine(tag);
        frame_.Layout();
        // Needed after the toggle, because lines were not given new texts while they were hidden.
        UpdateList();
        break;
    case MarkerCommand::None:
        break;
    }
}

// Every call needs a matching DeactivateEdit, which removes the lock again; until then the marker
// ignores dragging.
void CMarker::ActivateEdit()
{
    Lock();
    IMarkerEditor& editor = face_->Editor();
    editor.SetLeft(frame_.Left() + 2);
    editor.SetTop(frame_.Top() + 2);
    editor.SetWidth(frame_.Width() - 4);
    editor.SetText(frame_.Lines().Value(MarkerArgumentLine));
    editor.SetError(false);
    editor.Show();
    editor.BringToFront();
    editor.TakeFocus();
}

void CMarker::DeactivateEdit()
{
    face_->Editor().Hide();
    Unlock();
}

bool CMarker::EditKeyPress(std::string_view character, int caret)
{
    face_->Editor().SetError(false);
    if (character == "\r") {
        DispatchEditText();
        return false;
    }
    if (character == "\x1b") {
        DeactivateEdit();
        return false;
    }
    // Input longer than one byte, such as a non-Latin letter in UTF-8, is refused. Both decimal
    // separators pass because DispatchEditText reads either, and a minus is taken at the very
    // start.
    if (character.size() != 1)
        return false;
    const char c = character[0];
    return (c >= '0' && c <= '9') || c == '\b' || c == ',' || c == '.' || (c == '-' && caret == 0);
}

void CMarker::EditExit()
{
    // Enter and Escape have already hidden the editor, so its losing the focus afterwards does not
    // apply the text a second time or after a cancel.
    if (face_->Editor().IsVisible())
        DispatchEditText();
}

bool CMarker::DispatchEditText()
{
    const std::optional<double> value =
        ReadNumberAnySeparator(face_->Editor().Text(), manager_.DecimalSeparator());
    // Unreadable text leaves the editor open and marked, with the marker still locked and its
    // argument unchanged. A readable value beyond the axis is moved to its end: 1200 on an axis up
    // to 1000 gives 1000.
    if (!value) {
        face_->Editor().SetError(true);
        return false;
    }
    SetOnFreq(*value, true);
    DeactivateEdit();
    return true;
}

} // namespace components

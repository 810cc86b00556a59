/*
 * Turns the state of two markers into one number and shows it on a label over a bar drawn between
 * them. A change arrives at Update, which settles visibility, has UpdatePosition place bar and
 * label, and ends in UpdateText; there Evaluate writes the markers' values into the interpreter's
 * variables and the result is formatted. Mouse and menu actions run through the same methods.
 * active_ gates the drawing path, while moving_ and askingMove_ cut off calls that come back from
 * the markers.
 */
#include "components/core/CRelationMarker.h"

#include "components/core/CMarkersManager.h"
#include "platform/float_format.h"

#include <algorithm>
#include <array>
#include <cstdlib>
#include <limits>
#include <utility>

namespace components {

namespace {

// Pixels between a relation marker and a marker frame it keeps clear of.
constexpr int FrameGap = 2;

// The order must match the values array in UpdateText, which pairs tag and number by index.
constexpr std::array<std::string_view, 5> StatisticsTags{"%мин", "%макс", "%ср", "%ско", "%выб"};

bool HoldsStatisticsTag(const std::string& print)
{
    return std::any_of(StatisticsTags.begin(), StatisticsTags.end(),
                       [&](std::string_view tag) { return print.find(tag) != std::string::npos; });
}

// Every occurrence of the tag replaced by the text.
void ReplaceTag(std::string& text, std::string_view tag, const std::string& by)
{
    // The search resumes after the inserted text, so a replacement that held the tag itself could
    // not loop forever.
    for (std::size_t at = text.find(tag); at != std::string::npos; at = text.find(tag, at))
        text.replace(at, tag.size(), by), at += by.size();
}

} // namespace

CRelationMarker::CRelationMarker(CMarkersManager& manager, const IChartView& chart, CMarker* a,
                                 CMarker* b, const RelationFaceFactory& makeFace,
                                 std::unique_ptr<IExpressionInterpreter> interpreter)
    : manager_(manager), chart_(chart), interpreter_(std::move(interpreter)), a_(a), b_(b)
{
    face_ = makeFace(*this);
    IRMObject& bar = face_->Bar();
    bar.SetHeight(1);
    bar.SetWidth(1);
    bar.SetLeft(1);
    bar.SetTop(1);
    bar.Hide();
    face_->Label().Hide();
}

int CRelationMarker::DeclareVariable(const std::string& name)
{
    if (!interpreter_ || interpreter_->AddVariable(name) < 0)
        return -1;
    return 0;
}

int CRelationMarker::SetParams(const SRelationParams& params)
{
    if (!interpreter_ || interpreter_->Parse(params.expression) < 0)
        return -1;
    params_ = params;
    // The flag follows from the print text, whatever the caller passed; "%зн" alone collects no
    // statistics.
    params_.statistics = HoldsStatisticsTag(params_.print);
    if (params_.active && !active_)
        Activate();
    else if (!params_.active && active_)
        Deactivate();
    MoveBy(0, params_.framePos - GetTop());
    // Comes last because Activate and MoveBy may each have added a value through Update.
    ResetStatistics();
    return 0;
}

SRelationParams CRelationMarker::GetParams() const
{
    SRelationParams p = params_;
    p.active = active_;
    p.framePos = GetTop();
    return p;
}

void CRelationMarker::SetMarkers(CMarker* a, CMarker* b)
{
    a_ = a;
    b_ = b;
    Update(nullptr);
}

void CRelationMarker::Update(CMarker* moved)
{
    if (!active_)
        return;
    if (a_->GetStandby() || b_->GetStandby())
        Hide();
    else if (!labelShown_)
        Show();
    UpdatePosition(moved);
    UpdateText(true);
}

void CRelationMarker::UpdatePosition(CMarker* moved)
{
    // Placing the partner below can report back to this relation marker; moving_ ends that nested
    // call before it shifts the first marker again.
    if (!active_ || moving_)
        return;
    if (params_.lock) {
        moving_ = true;
        // The bandwidth is B minus A and may be negative. With 30, A moved to 110 puts B at 140,
        // and B moved to 150 puts A at 120; a null `moved` shifts neither.
        if (moved == a_)
            b_->SetOnFreq(a_->GetFreq() + params_.bandwidth, false);
        else if (moved == b_)
            a_->SetOnFreq(b_->GetFreq() - params_.bandwidth, false);
        moving_ = false;
    } else {
        // Measured anew on each unlocked pass, so a later lock holds the last distance.
        params_.bandwidth = b_->GetFreq() - a_->GetFreq();
    }
    // Either marker may be the left one: A at 300 and B at 180 give left 180 and width 120, and a
    // label 50 wide starts at 180 + 60 − 25 = 215.
    SetLeft(std::min(a_->GetLeft(), b_->GetLeft()));
    SetWidth(std::abs(a_->GetLeft() - b_->GetLeft()));
    IMarkerLabel& label = face_->Label();
    label.SetLeft(GetLeft() + GetWidth() / 2 - label.GetWidth() / 2);
    const PlotRect plot = chart_.ChartRect();
    // The upper limit leaves room for the label: with a total height of 18 and plot.top 20, a bar
    // at 30 goes down to 38.
    if (GetTop() - GetHeight() < plot.top)
        SetTop(plot.top + GetHeight());
    else if (GetTop() > plot.bottom)
        SetTop(plot.bottom);
    // The label can be wider than the bar, so the span covers both. This runs after the label's
    // column is set and before its row, which depends on the bar's final top.
    KeepClearOfFrames(std::min(GetLeft(), label.GetLeft()),
                      std::max(GetLeft() + GetWidth(), label.GetLeft() + label.GetWidth()));
    label.SetTop(GetTop() - label.GetHeight() - 2);
    if (a_->GetStandby() || b_->GetStandby())
        Hide();
    else if (!labelShown_)
        Show();
    if (labelShown_)
        label.Show();
    else
        label.Hide();
}

// The bar and its label, spanning the columns left … right − 1, would hide the readings of a
// marker frame they cross: the bar goes just below the frames it meets, or just above them when
// that is nearer, as far as the plot has room.
void CRelationMarker::KeepClearOfFrames(int left, int right)
{
    // These extremes form an empty band, top greater than bottom, which the test below reads as no
    // frame met. Two frames met merge into one band, the gap between them included.
    int bandTop = std::numeric_limits<int>::max();
    int bandBottom = std::numeric_limits<int>::min();
    for (CMarker* marker : {a_, b_}) {
        const MarkerFrame& frame = marker->Frame();
        if (frame.IsVisible() && frame.Left() < right && left < frame.Right()) {
            bandTop = std::min(bandTop, frame.Top());
            bandBottom = std::max(bandBottom, frame.Bottom());
        }
    }
    const int top = GetTop();
    const int barHeight = face_->Bar().GetHeight();
    if (bandTop > bandBottom || top - GetHeight() >= bandBottom + FrameGap
        || top + barHeight + FrameGap <= bandTop)
        return;
    const PlotRect plot = chart_.ChartRect();
    const int below = bandBottom + FrameGap + GetHeight();
    const int above = bandTop - FrameGap - barHeight;
    const bool belowFits = below <= plot.bottom;
    const bool aboveFits = above - GetHeight() >= plot.top;
    // The nearer side wins, below on a tie, and the bar stays put if neither fits. For a band 40 …
    // 120, a bar one pixel high at 80 and a total height of 18, below is 140 and above is 37: 60
    // pixels against 43, so it goes above if the plot has room.
    if (belowFits && (!aboveFits || below - top <= top - above))
        SetTop(below);
    else if (aboveFits)
        SetTop(above);
}

bool CRelationMarker::CanMove()
{
    // A nested call while the markers are being asked answers true, which leaves the decision to
    // the outer call.
    if (askingMove_)
        return true;
    askingMove_ = true;
    const bool moveA = a_->Moveable();
    const bool moveB = b_->Moveable();
    askingMove_ = false;
    return params_.lock ? moveA && moveB : moveA || moveB;
}

void CRelationMarker::ResetStatistics()
{
    statistics_.Reset();
    UpdateText(false);
}

void CRelationMarker::Activate()
{
    // Set first, as Update returns at once while it is false. If either marker is not activated
    // yet, drawing is left to a later Update.
    active_ = true;
    if (a_->GetActivated() && b_->GetActivated()) {
        Update(nullptr);
        Show();
    }
}

void CRelationMarker::Deactivate()
{
    // From here on CMarkersManager::Join may take this object for another pair; until then it
    // keeps its markers and record.
    active_ = false;
    Hide();
}

void CRelationMarker::Reset()
{
    Deactivate();
    params_.lock = false;
}

std::string CRelationMarker::Format(double value) const
{
    return platform::FloatToStrF(value, platform::TFloatFormat::ffFixed, 15, 3,
                                 manager_.DecimalSeparator());
}

void CRelationMarker::SetVariable(VariablePlace& place, const std::string& prefix,
                                  const std::string& title, double value)
{
    // A place that was not found is looked up again on the next call, and the value is dropped
    // meanwhile. The prefix needs no check because each place serves a single prefix.
    if (!place.value || place.title != title) {
        place.title = title;
        place.value = interpreter_->ValuePlace(prefix + title);
    }
    if (place.value)
        *place.value = value;
}

// The marker's argument, then its titled traces' values (a trace titled "арг" wins).
void CRelationMarker::SetMarkerVariables(const std::string& prefix, const CMarker& marker,
                                         MarkerPlaces& places)
{
    SetVariable(places[0], prefix, "арг", marker.GetFreq());
    for (int trace = 0; trace < MarkerLineCount; ++trace) {
        const std::string title = marker.GetSeriesTitle(trace);
        if (!title.empty())
            SetVariable(places[trace + 1], prefix, title, marker.GetSeriesValue(trace));
    }
}

double CRelationMarker::Evaluate()
{
    if (!interpreter_)
        return 0;
    static_assert(std::tuple_size_v<decltype(places_)> == CMarkersManager::count + 2);
    for (int k = 0; k < CMarkersManager::count; ++k) {
        const CMarker& marker = manager_.Marker(k);
        // The variables of an inactive marker are not written and keep what was last stored in
        // them.
        if (marker.GetActivated())
            SetMarkerVariables("м" + std::to_string(k) + ".", marker, places_[k]);
    }
    SetMarkerVariables("а.", *a_, places_[CMarkersManager::count]);
    SetMarkerVariables("б.", *b_, places_[CMarkersManager::count + 1]);
    double value = 0;
    if (interpreter_->Evaluate(value) < 0)
        return 0;
    return value;
}

void CRelationMarker::UpdateText(bool addValue)
{
    const double value = Evaluate();
    std::string text;
    if (params_.print.empty()) {
        text = Format(value);
    } else {
        text = params_.print;
        ReplaceTag(text, "%зн", Format(value));
        if (params_.statistics) {
            // Added before Stat() is read, so the figures shown include the current value.
            if (addValue)
                statistics_.Add(value);
            const SMarkStat stat = statistics_.Stat();
            const std::array<double, 5> values{stat.min, stat.max, stat.mean, stat.rmsDeviation,
                                               stat.count};
            for (std::size_t i = 0; i < StatisticsTags.size(); ++i)
                ReplaceTag(text, StatisticsTags[i], Format(values[i]));
        }
    }
    labelText_ = text;
    face_->Label().SetText(text);
}

void CRelationMarker::MoveBy(int, int dy)
{
    // The horizontal shift is ignored, since the bar's columns follow from its two markers.
    MoveInsidePlot(*this, chart_.ChartRect(), 0, dy);
    Update(nullptr);
}

int CRelationMarker::GetHeight() const
{
    return face_->Bar().GetHeight() + face_->Label().GetHeight() + 2;
}

void CRelationMarker::Hide()
{
    face_->Bar().Hide();
    face_->Label().Hide();
    labelShown_ = false;
}

void CRelationMarker::Show()
{
    face_->Bar().Show();
    labelShown_ = true;
    face_->Label().Show();
}

void CRelationMarker::OnMouseDown(MarkerButton button, int x, int y)
{
    ResetStatistics();
    BringToFront();
    if (button == MarkerButton::Left) {
        downX_ = x;
        downY_ = y;
    } else if (button == MarkerButton::Right) {
        face_->PopupMenu({
            {"Свойства...", MarkerCommand::None, RelationProperties},
            {"Закрепить", MarkerCommand::None, RelationLock, true, params_.lock},
            {"Удалить", MarkerCommand::None, RelationDelete},
        });
    }
}

void CRelationMarker::OnMouseMove(int x, int y, bool leftHeld)
{
    if (!leftHeld)
        return;
    // Positions are relative to the pressed control, which moves along with the bar, so the
    // difference is one step and not the whole drag: pressed at 3 and now at 8 gives 5.
    MoveBy(0, y - downY_);
    if (CanMove())
        DragMarkers(x - downX_);
    UpdatePosition(nullptr);
    ResetStatistics();
}

// Moves both markers by dx pixels, the bar stopping at the plot's edges.
void CRelationMarker::DragMarkers(int dx)
{
    const PlotRect plot = chart_.ChartRect();
    const int left = GetLeft();
    const int right = left + GetWidth();
    if ((left <= plot.left && dx < 0) || (right >= plot.right && dx > 0))
        return;
    // With the plot's left edge at 50 and the bar at 60, a dx of −25 is cut to −10.
    if (dx < 0 && -dx > left - plot.left)
        dx = -(left - plot.left);
    if (dx > 0 && dx > plot.right - right)
        dx = plot.right - right;
    // Taken before A moves and applied again as an argument, not in pixels: with A at 100 and B at
    // 130, A moved to 104 puts B at 134.
    const double distance = b_->GetFreq() - a_->GetFreq();
    if (a_->Moveable())
        a_->Move(dx, 0, false);
    if (b_->Moveable())
        b_->SetOnFreq(a_->GetFreq() + distance, true);
}

void CRelationMarker::OnMouseUp()
{
    ResetStatistics();
}

void CRelationMarker::MenuClick(int tag)
{
    switch (tag) {
    case RelationDelete:
        Deactivate();
        break;
    case RelationProperties:
        if (manager_.onRelationProperties)
            manager_.onRelationProperties(*this);
        break;
    case RelationLock:
        params_.lock = !params_.lock;
        break;
    default:
        break;
    }
}

} // namespace components

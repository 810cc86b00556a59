#pragma once
// One vertical marker of a chart: a line at an argument (a frequency in MHz, or a power level in
// the power-sweep mode), a knob with the marker's name above the plot, and a label frame with
// one value line per trace. It stays where the user puts it or searches its argument on a trace
// or on the difference of two traces (minimum, maximum, fixed level), snaps to extrema in the
// autosearch, keeps statistics, and is joined to other markers by relation markers.
//
// The marker reads the chart through IChartView, drives its visual parts through the face its
// set creates for it, and gets the user's actions through the handlers below, which the face
// calls. Mouse positions passed to the Met* handlers are in the coordinates of the part pressed
// (labels in the frame's); the Ind* handlers (the frame's icon) take chart pixels. Ten markers
// "0" … "9" belong to one CMarkersManager. GUI thread only.
//
// A search that finds nothing puts `position` to −1 and leaves the marker "not found": hidden,
// knob and all, like an argument outside the axis, its lines "n/a", until a search succeeds or
// the marker is placed.
#include "components/core/ChartView.h"
#include "components/core/MarkerFace.h"
#include "components/core/MarkerFrame.h"
#include "components/core/SMarkParams.h"

#include <array>
#include <functional>
#include <memory>
#include <string>
#include <string_view>

namespace components {

class CMarker;
class CMarkersManager;

// A relation marker as the markers it joins see it (the relation markers implement it).
class IMarkerConnector {
public:
    virtual ~IMarkerConnector() = default;
    // Whether the relation lets its markers move.
    virtual bool CanMove() = 0;
    // Refresh after a marker moved, was activated or deactivated (none: a plain update).
    virtual void Update(CMarker* moved) = 0;
    // Refresh the position only, after a marker was redrawn.
    virtual void UpdatePosition(CMarker* moved) = 0;
};

// The part of a marker under the mouse.
enum class MarkerPart { Knob, Frame, Label };
enum class MarkerButton { Left, Right, Other };

// Keys of the focused knob besides the letters and digits.
inline constexpr int MarkerKeyLeft = -1;
inline constexpr int MarkerKeyRight = -2;

using MarkerFaceFactory = std::function<std::unique_ptr<IMarkerFace>(CMarker&)>;

class CMarker {
public:
    CMarker(CMarkersManager& manager, const IChartView& chart, std::string name,
            const MarkerFaceFactory& makeFace);
    CMarker(const CMarker&) = delete;
    CMarker& operator=(const CMarker&) = delete;

    const std::string& Name() const { return name_; }
    SMarkParams GetParams() const;
    void SetParams(const SMarkParams& params);
    // Puts the marker on an argument (limited to the bottom axis with `clamp`).
    void SetOnFreq(double freq, bool clamp);
    double GetFreq() const { return current_; }
    void Activate();
    void Deactivate();
    bool GetActivated() const { return activated_; }
    // Line and frame shown or hidden; the knob stays.
    void Show();
    void Hide();
    bool GetStandby() const { return !shown_; }
    void SetHided(bool hidden) { hiddenBySet_ = hidden; }
    bool GetHided() const { return hiddenBySet_; }
    bool Found() const { return found_; }
    void Lock() { unlocked_ = false; }
    void Unlock() { unlocked_ = true; }
    // The set's default record, on the bottom axis' minimum.
    void Reset();

    // The trace's value at the marker; MarkerNoValue while hidden or without a value.
    double GetSeriesValue(int trace) const;
    double CalcYValue(double x, const ITraceView* series) const;
    std::string GetSeriesTitle(int trace) const;
    std::string GetSeriesUnits(int trace) const;
    TColor GetSeriesColor(int trace) const;
    const ITraceView* GetSeries(int trace) const { return frame_.Lines().Series(trace); }
    int GetLeft() const { return face_->Line().GetLeft(); }
    int GetXPos() const { return GetLeft(); }
    // The bottom axis' value at the line's pixel.
    double ConvertPosToFreq() const;
    SMarkStat GetStat(int seriesIndex);
    SMarkStat GetFreqStat();

    // Search (when tracking), value texts and redraw; the chart runs it after every redraw.
    void Update();
    void UpdateList();
    void AutoSearchStart();
    void AutoSearchUpdate();
    void AutoSearchFinish();
    void AutoSearchAbort();
    bool AutoSearchRunning() const { return autosearch_; }

    // Places line, knob and frame for the current argument.
    void Draw();
    // Hides the marker, its knob too unless parked, outside the bottom axis (or not found), shows
    // it back inside; Draw.
    void Repaint();
    void Move(int dx, int dy, bool moveFrameVertically);
    // Puts the line and the frame at a chart point; a point beyond the chart's width or height
    // moves nothing.
    void SetXY(unsigned x, unsigned y);
    // True when the chart point lies in the visible frame or on the line.
    bool PointBelongToMark(int x, int y) const;
    void UpdateRangeLine();
    void UpdateMarkerIcon();
    void BringToFront();
    MarkerFrame& Frame() { return frame_; }
    IMarkerFace& Face() { return *face_; }

    // The set registers a trace on line `trace`, or marks a line used or unused.
    void RegisterTrace(int trace, const ITraceView* series);
    void SetLineInUse(int line, bool inUse);

    bool Moveable();
    void Connect(IMarkerConnector* relation, int slot);
    void Disconnect(int slot);
    bool HasConnectors() const { return hasConnectors_; }
    void UpdateConnectors();
    void RepaintConnectors();

    // The user's actions, passed on by the face.
    void MetOnMouseDown(MarkerPart part, int line, MarkerButton button, int x, int y);
    void MetOnMouseMove(MarkerPart part, int x, int y, bool leftHeld, bool shift);
    void MetOnMouseUp();
    void MetOnClick();
    void MetOnLabelClick();
    void IndOnMouseDown(int x, int y);
    void IndOnMouseMove(int x, int y);
    void IndOnMouseUp(int x, int y);
    void OnEnter();
    void OnExit();
    // A key of the focused knob: MarkerKeyLeft/Right, 'A', 'T', 'V' or a digit.
    void KeyDown(int key, bool ctrl);
    void MenuCommand(MarkerCommand command, int tag);
    // A character typed in the argument editor at the caret: true when the editor takes it.
    bool EditKeyPress(std::string_view character, int caret);
    void EditExit();
    void ActivateEdit();
    void DeactivateEdit();
    bool DispatchEditText();

private:
    std::vector<MarkerMenuItem> BuildMenu(MarkerPart part, int line) const;
    bool TraceUsable(int trace) const;
    void DropDifference();
    void FlipWithCursor(bool moveCursor);
    bool MouseLeftFrame(int x) const;
    std::string LineValueText(int line);

    CMarkersManager& manager_;
    const IChartView& chart_;
    double axisMinimum_ = 0;
    double axisMaximum_ = 0;
    SMarkParams params_;
    std::string name_;
    std::unique_ptr<IMarkerFace> face_;
    MarkerFrame frame_;
    TraceExtrema extrema_;
    bool autosearch_ = false;
    int downX_ = 0;
    int downY_ = 0;
    bool unlocked_ = true;
    bool inRange_ = true;
    bool activated_ = false;
    bool shown_ = false;
    bool hasConnectors_ = false;
    bool hiddenBySet_ = false;
    bool found_ = true;
    double current_ = 0;
    std::array<IMarkerConnector*, 10> connectors_{};
    int connectorCount_ = 0;
};

} // namespace components

#pragma once
// The chart control of the measurement windows and the verification: a
// QCustomPlot with ten markers and ten relation markers behind the facade
// `Markers` (TMarkersManager), a divisions mode in which each vertical axis
// shows a fixed number of divisions around a reference level, and lower limits
// on the span a zoom may leave on each axis.
//
// Public interface (GUI thread only):
//  - Axes: graphs on xAxis (bottom, the argument) and yAxis (left) or yAxis2
//  (right); xAxis2 is
//    the top axis. Set ranges through SetMinMaxLeft/Right/Bottom/Top: they are
//    the ranges a refused zoom returns to. A graph's name() is its title;
//    untitled graphs get no markers.
//  - Zoom: dragging a rectangle with the left button towards the lower right
//  zooms all four
//    axes to it (then the zoom limits apply, then onZoom); towards the upper
//    left it undoes the zooms (onUndoZoom). SetAllowZoom(false) switches
//    zooming off (divisions mode does).
//  - Scroll: dragging with the right button pans the axes; onAllowScroll may
//  refuse an axis,
//    divisions mode refuses all; onScroll follows.
//  - SetDivisions(n ≥ 3) enters divisions mode (the vertical axes' ranges,
//  ticks and the zoom
//    flag are saved; below 3 restores them); SetRefLevelLeft/Right(scale,
//    level, refPos) place the reference level at division refPos from the
//    bottom, ignored while the mode is off.
//  - Every replot ends in the redraw hook: Markers.Update() with AutoUpdate,
//  otherwise the
//    markers only (repainted once after a resize, zoom or scroll); then the
//    reference lines; then onAfterDraw. Replots asked for inside the hook are
//    queued.
//  - Markers: SetEnabled(true) after the graphs are titled; the operations that
//  need markers
//    return -1 (or do nothing) while they are disabled.
#include "components/core/CMarkersManager.h"
#include "components/core/ReportModel.h"
#include "components/core/XmlDocument.h"
#include "components/core/ZlvChartState.h"
#include "components/qt/QcpChartView.h"

#include <qcustomplot.h>

#include <functional>
#include <memory>
#include <string>

namespace components {

class ChartMarkers;
class TfrmReportManager;
class TZlvChart;

// The report manager of the chart's markers. Once the markers are enabled, their report
// (CMarkersManager::ShowReport) shows the report form through `showForm`; by default the form
// ("Менеждер отчётов") is created at the first report, runs modally for the chart, its markers
// and its shown relation markers, and lives as long as the markers. Any failure on the way is
// said as "Error in QuickReport component".
class TReportManager {
public:
    TReportManager(TZlvChart* chart, CMarkersManager* markers);
    ~TReportManager();
    TReportManager(const TReportManager&) = delete;
    TReportManager& operator=(const TReportManager&) = delete;

    // −1 without markers; otherwise shows the report and returns 0.
    int ShowModal();
    CMarkersManager* Markers() const { return markers_; }
    // The report form; null before the first report.
    TfrmReportManager* Form() const { return form_.get(); }
    std::function<void(TZlvChart&, CMarkersManager&)> showForm;

private:
    void ShowForm();

    TZlvChart* chart_;
    CMarkersManager* markers_;
    std::unique_ptr<TfrmReportManager> form_;
};

class TMarkersManager {
public:
    explicit TMarkersManager(TZlvChart* chart);
    ~TMarkersManager();
    TMarkersManager(const TMarkersManager&) = delete;
    TMarkersManager& operator=(const TMarkersManager&) = delete;

    // Enabling creates the markers over the chart's titled graphs (graph i as
    // trace i + 1); disabling destroys them.
    void SetEnabled(bool enabled);
    bool GetEnabled() const { return markers_ != nullptr; }
    // Argument limits of the markers; they take effect at the next enabling.
    void SetMinArg(int minArg) { minArg_ = minArg; }
    void SetMaxArg(int maxArg) { maxArg_ = maxArg; }
    int GetMinArg() const { return minArg_; }
    int GetMaxArg() const { return maxArg_; }
    // False hides every active marker, true shows again those it hid; kept only
    // while enabled.
    void SetActivated(bool activated);
    bool GetActivated() const { return activated_; }
    bool GetAutoUpdate() const { return autoUpdate_; }
    // The markers' decimal separator (0: the system's); it takes effect at the next enabling.
    void SetDecimalSeparator(char separator) { decimalSeparator_ = separator; }
    void SetAutoUpdate(bool autoUpdate) { autoUpdate_ = autoUpdate; }

    // The marker set file: 0; 1 when the save failed (the old file kept); −1 while disabled.
    int SaveToFile(const std::string& fileName);
    // 0, or −1 while disabled; throws std::runtime_error "Ошибка загрузки XML" for a file that
    // does not load (the markers are then reset).
    int LoadFromFile(const std::string& fileName);
    // `markerList` and `relationList` below a node of the caller's document: 0, or −1 while
    // disabled.
    int WriteMarksToXMLNode(xmlNode* node);
    int ReadMarksFromXMLNode(xmlNode* node);
    // Keeps the markers across a change of the chart's graphs: they are written out, built
    // again over the graphs now titled, and read back.
    void SeriesUpdate();

    // The value line of trace `trace` in all ten markers: in use, or not in use
    // and hidden.
    void SetLabelState(int trace, bool show);
    // Recomputes and redraws every marker, then the relation markers.
    void Update();
    // The markers only: 10, or −1 while disabled.
    int UpdateMarksOnly();
    // 0, or −1 while disabled.
    int Repaint();
    CMarkersManager* GetMarksManager();
    // The relation markers shown, in relation marker order; none while disabled.
    std::vector<ReportRelation> ReportRelations() const;
    // Empties the relation markers' statistics: 10, or −1 while disabled.
    int ResetStatistics();
    // Hands the relation preset file to the relation dialog: 0 when it was read, −1 when it
    // was not or while disabled.
    int SetLinkMarkPresetFileName(const std::string& fileName);
    ChartMarkers* GetChartMarkers() { return markers_.get(); }
    TReportManager* GetReport() { return report_.get(); }

private:
    TZlvChart* chart_;
    std::unique_ptr<ChartMarkers> markers_;
    std::unique_ptr<TReportManager> report_;
    int minArg_ = 0;
    int maxArg_ = 20000;
    bool activated_ = true;
    bool autoUpdate_ = true;
    char decimalSeparator_ = 0;
};

class TZlvChart : public QCustomPlot, private IChartAxes {
    Q_OBJECT
public:
    explicit TZlvChart(QWidget* parent = nullptr);
    ~TZlvChart() override;

    TMarkersManager* GetMarkers() { return markers_.get(); }

    void SetDivisions(int divisions) { state_.SetDivisions(divisions); }
    int GetDivisions() const { return state_.GetDivisions(); }
    void SetRefLevelLeft(double scale, double level, int refPos)
    {
        state_.SetRefLevel(ChartAxis::Left, scale, level, refPos);
    }
    void SetRefLevelRight(double scale, double level, int refPos)
    {
        state_.SetRefLevel(ChartAxis::Right, scale, level, refPos);
    }
    RefLevel GetRefLevelLeft() const { return state_.GetRefLevel(ChartAxis::Left); }
    RefLevel GetRefLevelRight() const { return state_.GetRefLevel(ChartAxis::Right); }

    void SetMinMaxLeft(double min, double max) { state_.SetMinMax(ChartAxis::Left, min, max); }
    void SetMinMaxRight(double min, double max) { state_.SetMinMax(ChartAxis::Right, min, max); }
    void SetMinMaxBottom(double min, double max) { state_.SetMinMax(ChartAxis::Bottom, min, max); }
    void SetMinMaxTop(double min, double max) { state_.SetMinMax(ChartAxis::Top, min, max); }

    double GetLimitLeft() const { return state_.GetLimit(ChartAxis::Left); }
    double GetLimitRight() const { return state_.GetLimit(ChartAxis::Right); }
    double GetLimitBottom() const { return state_.GetLimit(ChartAxis::Bottom); }
    double GetLimitTop() const { return state_.GetLimit(ChartAxis::Top); }
    void SetLimitLeft(double limit) { state_.SetLimit(ChartAxis::Left, limit); }
    void SetLimitRight(double limit) { state_.SetLimit(ChartAxis::Right, limit); }
    void SetLimitBottom(double limit) { state_.SetLimit(ChartAxis::Bottom, limit); }
    void SetLimitTop(double limit) { state_.SetLimit(ChartAxis::Top, limit); }

    bool AllowZoom() const override { return allowZoom_; }
    void SetAllowZoom(bool allow) override;
    void UpdateRefLines() { state_.UpdateRefLines(); }
    // The dotted reference line of a vertical axis; null when none exists.
    QCPItemStraightLine* RefLine(ChartAxis axis) const;
    const QcpChartView& View() const { return view_; }

    // The user's handlers, called after the control's own work.
    std::function<void()> onAfterDraw;
    std::function<void()> onScroll;
    std::function<void()> onZoom;
    std::function<void()> onUndoZoom;
    std::function<void()> onResize;
    std::function<void(ChartAxis axis, double& min, double& max, bool& allow)> onAllowScroll;
    // A mouse button released over the chart, after the control's zoom or scroll.
    std::function<void(Qt::MouseButton button)> onMouseUp;

protected:
    void resizeEvent(QResizeEvent* event) override;
    void mousePressEvent(QMouseEvent* event) override;
    void mouseMoveEvent(QMouseEvent* event) override;
    void mouseReleaseEvent(QMouseEvent* event) override;

private:
    AxisRange Range(ChartAxis axis) const override;
    void SetRange(ChartAxis axis, double min, double max) override;
    void SetDivisionTicks(ChartAxis axis, double step, double origin) override;
    void RestoreTicks(ChartAxis axis) override;
    void Redraw() override;
    void ShowRefLine(ChartAxis axis, const ITraceView& trace, double level, bool visible) override;
    void RemoveRefLine(ChartAxis axis) override;

    QCPAxis* AxisOf(ChartAxis axis) const;
    void AfterDraw();
    void OnSelectionRect(const QRect& rect);
    void ZoomTo(const QRect& rect);
    void UndoZoom();
    void ScrollBy(const QPoint& to);

    QcpChartView view_;
    ZlvChartState state_;
    std::unique_ptr<TMarkersManager> markers_;
    QSharedPointer<QCPAxisTicker> savedTickers_[2];
    QCPItemStraightLine* refLines_[2] = {nullptr, nullptr};
    std::array<AxisRange, 4> unzoomed_;
    bool zoomed_ = false;
    bool allowZoom_ = true;
    bool inDrawHook_ = false;
    bool scrolling_ = false;
    QPoint scrollFrom_;
    std::array<AxisRange, 4> scrollStart_;
};

} // namespace components

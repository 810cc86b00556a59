#include "components/qt/ZlvChart.h"

#include "components/core/MarkerSetFile.h"
#include "components/qt/ChartMarkers.h"
#include "components/qt/MarkLinkProps.h"
#include "components/core/MessageService.h"
#include "components/qt/RMObjects.h"
#include "components/qt/ReportManagerForm.h"
#include "platform/EventLog.h"

#include <QMouseEvent>

#include <algorithm>
#include <cstdlib>

namespace components {

namespace {
// A drag shorter than this in both directions is a click, not a zoom.
constexpr int MinZoomPixels = 3;
constexpr std::array<ChartAxis, 4> AllAxes{ChartAxis::Left, ChartAxis::Right, ChartAxis::Bottom,
                                           ChartAxis::Top};

int VerticalIndex(ChartAxis axis)
{
    return axis == ChartAxis::Right ? 1 : 0;
}
} // namespace

TReportManager::TReportManager(TZlvChart* chart, CMarkersManager* markers) : chart_(chart), markers_(markers)
{
    if (!markers_)
        return;
    markers_->onReport = [this] { ShowForm(); };
    showForm = [this](TZlvChart& source, CMarkersManager& set) {
        if (!form_)
            form_ = std::make_unique<TfrmReportManager>(&source);
        form_->Execute(source, set, source.GetMarkers()->ReportRelations());
    };
}

TReportManager::~TReportManager()
{
    if (markers_)
        markers_->onReport = nullptr;
}

int TReportManager::ShowModal()
{
    if (!markers_)
        return -1;
    markers_->ShowReport();
    return 0;
}

void TReportManager::ShowForm()
{
    try {
        if (showForm)
            showForm(*chart_, *markers_);
    } catch (...) { // any exception on the way, whatever it is
        platform::LogCurrentException("Error in QuickReport component");
        ShowError("Error in QuickReport component");
    }
}

TMarkersManager::TMarkersManager(TZlvChart* chart)
    : chart_(chart)
    , report_(std::make_unique<TReportManager>(chart, nullptr))
{
}

TMarkersManager::~TMarkersManager() = default;

void TMarkersManager::SetEnabled(bool enabled)
{
    if (enabled == GetEnabled())
        return;
    report_.reset();
    if (enabled)
        markers_ = std::make_unique<ChartMarkers>(chart_, minArg_, maxArg_, decimalSeparator_);
    else
        markers_.reset();
    report_ = std::make_unique<TReportManager>(chart_, GetMarksManager());
    chart_->replot(QCustomPlot::rpQueuedReplot);
}

void TMarkersManager::SetActivated(bool activated)
{
    if (!markers_)
        return;
    if (activated)
        markers_->Manager().ShowHidden();
    else
        markers_->Manager().HideActive();
    activated_ = activated;
}

int TMarkersManager::SaveToFile(const std::string& fileName)
{
    if (!markers_)
        return -1;
    try {
        SaveMarkerSet(markers_->Manager(), fileName);
    } catch (const std::runtime_error&) {
        platform::LogCurrentException("Не удалось сохранить шаблон маркеров " + fileName);
        return 1;
    }
    return 0;
}

int TMarkersManager::LoadFromFile(const std::string& fileName)
{
    if (!markers_)
        return -1;
    LoadMarkerSet(markers_->Manager(), fileName);
    return 0;
}

int TMarkersManager::WriteMarksToXMLNode(xmlNode* node)
{
    if (!markers_)
        return -1;
    components::WriteMarksToXMLNode(markers_->Manager(), node);
    return 0;
}

int TMarkersManager::ReadMarksFromXMLNode(xmlNode* node)
{
    if (!markers_)
        return -1;
    components::ReadMarksFromXMLNode(markers_->Manager(), node);
    return 0;
}

void TMarkersManager::SeriesUpdate()
{
    if (!markers_)
        return;
    const std::string snapshot = WriteMarksToXMLText(markers_->Manager());
    SetEnabled(false);
    SetEnabled(true);
    // The new markers place their lines once the chart has been laid out.
    chart_->replot();
    ReadMarksFromXMLText(markers_->Manager(), snapshot);
}

void TMarkersManager::SetLabelState(int trace, bool show)
{
    if (markers_)
        markers_->Manager().SetLineInUse(trace, show);
}

void TMarkersManager::Update()
{
    if (markers_)
        markers_->Manager().Update();
}

int TMarkersManager::UpdateMarksOnly()
{
    if (!markers_)
        return -1;
    markers_->Manager().UpdateMarksOnly();
    return CMarkersManager::count;
}

int TMarkersManager::Repaint()
{
    if (!markers_)
        return -1;
    markers_->Manager().Repaint();
    return 0;
}

CMarkersManager* TMarkersManager::GetMarksManager()
{
    return markers_ ? &markers_->Manager() : nullptr;
}

std::vector<ReportRelation> TMarkersManager::ReportRelations() const
{
    std::vector<ReportRelation> relations;
    if (!markers_)
        return relations;
    const CMarkersManager& set = markers_->Manager();
    for (int r = 0; r < set.RelationCount(); ++r) {
        const CRelationMarker& relation = set.Relation(r);
        if (relation.IsShown())
            relations.push_back({set.IndexOf(*relation.MarkerA()),
                                 set.IndexOf(*relation.MarkerB()), relation.GetLabelText()});
    }
    return relations;
}

int TMarkersManager::ResetStatistics()
{
    if (!markers_)
        return -1;
    markers_->Manager().ResetStatistics();
    return CMarkersManager::count;
}

int TMarkersManager::SetLinkMarkPresetFileName(const std::string& fileName)
{
    if (!markers_)
        return -1;
    return markers_->LinkDialog().SetPresetFileName(fileName);
}

TZlvChart::TZlvChart(QWidget* parent)
    : QCustomPlot(parent)
    , view_(this)
    , state_(*this, view_)
    , markers_(std::make_unique<TMarkersManager>(this))
{
    // The chart shows no legend: its graphs stay out of it, so a replot does not lay out a
    // hidden item per graph.
    setAutoAddPlottableToLegend(false);
    setSelectionRectMode(QCP::srmCustom);
    connect(selectionRect(), &QCPSelectionRect::accepted, this,
            [this](const QRect& rect, QMouseEvent*) { OnSelectionRect(rect); });
    connect(this, &QCustomPlot::afterReplot, this, &TZlvChart::AfterDraw);
}

TZlvChart::~TZlvChart()
{
    // The markers' widgets are the plot's children: they go first.
    markers_.reset();
}

void TZlvChart::SetAllowZoom(bool allow)
{
    allowZoom_ = allow;
    setSelectionRectMode(allow ? QCP::srmCustom : QCP::srmNone);
}

QCPItemStraightLine* TZlvChart::RefLine(ChartAxis axis) const
{
    return refLines_[VerticalIndex(axis)];
}

QCPAxis* TZlvChart::AxisOf(ChartAxis axis) const
{
    switch (axis) {
    case ChartAxis::Left:
        return yAxis;
    case ChartAxis::Right:
        return yAxis2;
    case ChartAxis::Bottom:
        return xAxis;
    case ChartAxis::Top:
        break;
    }
    return xAxis2;
}

AxisRange TZlvChart::Range(ChartAxis axis) const
{
    const QCPRange range = AxisOf(axis)->range();
    return {range.lower, range.upper};
}

void TZlvChart::SetRange(ChartAxis axis, double min, double max)
{
    AxisOf(axis)->setRange(min, max);
}

void TZlvChart::SetDivisionTicks(ChartAxis axis, double step, double origin)
{
    QCPAxis* chartAxis = AxisOf(axis);
    QSharedPointer<QCPAxisTicker>& saved = savedTickers_[VerticalIndex(axis)];
    if (!saved)
        saved = chartAxis->ticker();
    auto ticker = QSharedPointer<QCPAxisTickerFixed>::create();
    ticker->setTickStep(step);
    ticker->setTickOrigin(origin);
    ticker->setScaleStrategy(QCPAxisTickerFixed::ssNone);
    chartAxis->setTicker(ticker);
}

void TZlvChart::RestoreTicks(ChartAxis axis)
{
    QSharedPointer<QCPAxisTicker>& saved = savedTickers_[VerticalIndex(axis)];
    if (!saved)
        return;
    AxisOf(axis)->setTicker(saved);
    saved.reset();
}

void TZlvChart::Redraw()
{
    // QCustomPlot drops a replot asked for while it draws: queue it then.
    replot(inDrawHook_ ? rpQueuedReplot : rpRefreshHint);
}

void TZlvChart::ShowRefLine(ChartAxis axis, const ITraceView& trace, double level, bool visible)
{
    QCPItemStraightLine*& line = refLines_[VerticalIndex(axis)];
    if (!line) {
        line = new QCPItemStraightLine(this);
        line->setClipToAxisRect(true);
        line->setSelectable(false);
    }
    QPen pen(ToQColor(trace.Color()));
    pen.setStyle(Qt::DotLine);
    const bool changed =
        line->pen() != pen || line->visible() != visible || line->point1->value() != level;
    line->setPen(pen);
    line->setVisible(visible);
    for (QCPItemPosition* point : {line->point1, line->point2})
        point->setAxes(xAxis, AxisOf(axis));
    line->point1->setCoords(0, level);
    line->point2->setCoords(1, level);
    if (changed)
        replot(rpQueuedReplot);
}

void TZlvChart::RemoveRefLine(ChartAxis axis)
{
    QCPItemStraightLine*& line = refLines_[VerticalIndex(axis)];
    if (line)
        removeItem(line);
    line = nullptr;
    replot(rpQueuedReplot);
}

void TZlvChart::AfterDraw()
{
    inDrawHook_ = true;
    if (markers_->GetAutoUpdate()) {
        markers_->Update();
    } else {
        markers_->UpdateMarksOnly();
        if (state_.TakeRepaintPending())
            markers_->Repaint();
    }
    UpdateRefLines();
    if (onAfterDraw)
        onAfterDraw();
    inDrawHook_ = false;
}

void TZlvChart::OnSelectionRect(const QRect& rect)
{
    // The rectangle runs from the press to the release point.
    const QPoint from = rect.topLeft();
    const QPoint to = rect.bottomRight();
    if (std::abs(to.x() - from.x()) < MinZoomPixels && std::abs(to.y() - from.y()) < MinZoomPixels)
        return;
    if (to.x() > from.x() && to.y() > from.y())
        ZoomTo(rect);
    else
        UndoZoom();
}

void TZlvChart::ZoomTo(const QRect& rect)
{
    if (!zoomed_)
        for (ChartAxis axis : AllAxes)
            unzoomed_[static_cast<int>(axis)] = Range(axis);
    zoomed_ = true;
    for (ChartAxis axis : {ChartAxis::Bottom, ChartAxis::Top}) {
        QCPAxis* chartAxis = AxisOf(axis);
        SetRange(axis, chartAxis->pixelToCoord(rect.left()), chartAxis->pixelToCoord(rect.right()));
    }
    for (ChartAxis axis : {ChartAxis::Left, ChartAxis::Right}) {
        QCPAxis* chartAxis = AxisOf(axis);
        SetRange(axis, chartAxis->pixelToCoord(rect.bottom()), chartAxis->pixelToCoord(rect.top()));
    }
    state_.OnZoom();
    replot();
    if (onZoom)
        onZoom();
}

void TZlvChart::UndoZoom()
{
    if (zoomed_)
        for (ChartAxis axis : AllAxes)
            state_.SetMinMax(axis, unzoomed_[static_cast<int>(axis)].min,
                             unzoomed_[static_cast<int>(axis)].max);
    zoomed_ = false;
    state_.SetRepaintPending();
    replot();
    if (onUndoZoom)
        onUndoZoom();
}

void TZlvChart::resizeEvent(QResizeEvent* event)
{
    QCustomPlot::resizeEvent(event);
    state_.SetRepaintPending();
    if (onResize)
        onResize();
}

void TZlvChart::mousePressEvent(QMouseEvent* event)
{
    if (event->button() != Qt::RightButton) {
        QCustomPlot::mousePressEvent(event);
        return;
    }
    scrolling_ = true;
    scrollFrom_ = event->position().toPoint();
    for (ChartAxis axis : AllAxes)
        scrollStart_[static_cast<int>(axis)] = Range(axis);
}

void TZlvChart::mouseMoveEvent(QMouseEvent* event)
{
    if (scrolling_ && (event->buttons() & Qt::RightButton))
        ScrollBy(event->position().toPoint());
    else
        QCustomPlot::mouseMoveEvent(event);
}

void TZlvChart::mouseReleaseEvent(QMouseEvent* event)
{
    if (event->button() == Qt::RightButton && scrolling_)
        scrolling_ = false;
    else
        QCustomPlot::mouseReleaseEvent(event);
    if (onMouseUp)
        onMouseUp(event->button());
}

void TZlvChart::ScrollBy(const QPoint& to)
{
    const QRect plotRect = axisRect()->rect();
    for (ChartAxis axis : AllAxes) {
        const AxisRange start = scrollStart_[static_cast<int>(axis)];
        const double span = start.max - start.min;
        const bool vertical = axis == ChartAxis::Left || axis == ChartAxis::Right;
        // Dragging moves the contents with the mouse: the range moves the other
        // way.
        const double shift =
            vertical ? span * (to.y() - scrollFrom_.y()) / std::max(1, plotRect.height())
                     : -span * (to.x() - scrollFrom_.x()) / std::max(1, plotRect.width());
        double min = start.min + shift;
        double max = start.max + shift;
        bool allow = state_.ScrollAllowed();
        if (allow && onAllowScroll)
            onAllowScroll(axis, min, max, allow);
        if (allow)
            SetRange(axis, min, max);
    }
    state_.SetRepaintPending();
    replot();
    if (onScroll)
        onScroll();
}

} // namespace components

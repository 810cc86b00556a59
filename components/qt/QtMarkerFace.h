#pragma once
// The visual parts of one marker as child widgets of a QCustomPlot: the line, the knob (a
// TExPanel named after the marker, "MarkerKnob<name>"), the frame ("MarkerFrame<name>") with its
// labels ("MarkerLabel<name>_<line>") and icon ("MarkerIcon<name>"), the range bar, the link line and
// the in-place editor ("MarkerEditor<name>"), plus the autosearch's two triangle graphs. It
// passes the user's mouse, key, focus and menu actions on to its CMarker. A click on the knob
// or a label is a press and release without a drag. GUI thread only; the plot outlives it.
#include "components/core/CMarker.h"
#include "components/qt/RMObjects.h"

#include <QLabel>
#include <QLineEdit>
#include <QObject>
#include <QPointer>
#include <qcustomplot.h>

#include <array>
#include <functional>
#include <memory>
#include <optional>


class QMenu;

namespace components {

// A label on the chart: its size follows its text.
class ChartLabel : public RMObject<TextLabel, IMarkerLabel> {
public:
    using RMObject::RMObject;
    void SetText(const std::string& text) override;
    void SetColor(TColor color) override;

private:
    std::optional<TColor> color_;
    std::optional<std::string> text_; // what the label shows, once set
};

// Fills a menu with the items; a chosen item's command and tag go to `chosen`, while `context`
// lives.
void FillMarkerMenu(QMenu* menu, const std::vector<MarkerMenuItem>& items, QObject* context,
                    const std::function<void(MarkerCommand, int)>& chosen);

class QtMarkerFace : public QObject, public IMarkerFace {
    Q_OBJECT
public:
    QtMarkerFace(QCustomPlot* plot, const IChartView& view, CMarker& marker);
    ~QtMarkerFace() override;

    IRMObject& Line() override;
    IMarkerKnob& Knob() override;
    IRMObject& Frame() override;
    IMarkerLabel& Label(int line) override;
    IMarkerIcon& Icon() override;
    IRMObject& RangeBar() override;
    ILinkLine& LinkLine() override;
    IMarkerEditor& Editor() override;
    void ShowExtrema(const TraceExtrema& extrema, VertAxis axis) override;
    void RemoveExtrema() override;
    void MoveCursor(int dx, int dy) override;
    void PopupMenu(const std::vector<MarkerMenuItem>& items) override;

    // The autosearch's graphs while they exist (minima, maxima); null otherwise.
    QCPGraph* MinimaGraph() const { return minima_; }
    QCPGraph* MaximaGraph() const { return maxima_; }

protected:
    bool eventFilter(QObject* watched, QEvent* event) override;

private:
    class KnobPart;
    class IconPart;
    class LinkPart;
    class EditorPart;

    bool KnobEvent(QEvent* event);
    bool FrameEvent(QWidget* sender, int line, QEvent* event);
    bool IconEvent(QEvent* event);
    bool EditorEvent(QEvent* event);
    bool MouseEvent(QWidget* sender, MarkerPart part, int line, QEvent* event, QPoint local);

    QCustomPlot* plot_;
    CMarker& marker_;
    std::unique_ptr<RMObject<ShapeWidget>> line_;
    std::unique_ptr<KnobPart> knob_;
    std::unique_ptr<RMObject<ShapeWidget>> frame_;
    std::array<std::unique_ptr<ChartLabel>, MarkerLineCount> labels_;
    std::unique_ptr<IconPart> icon_;
    std::unique_ptr<ChartObject<ShapeWidget>> rangeBar_;
    std::unique_ptr<LinkPart> link_;
    std::unique_ptr<EditorPart> editor_;
    QPointer<QCPGraph> minima_;
    QPointer<QCPGraph> maxima_;
    TraceExtrema shownExtrema_;
    bool dragged_ = false;
    bool destroying_ = false;
};

} // namespace components

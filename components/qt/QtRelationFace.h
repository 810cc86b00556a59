#pragma once
// The visual parts of one relation marker as child widgets of a QCustomPlot: the bar
// ("RelationBar<n>", a black line one pixel high) and the label above it ("RelationLabel<n>").
// It passes presses, drags and releases on either, and the chosen menu item, on to its
// CRelationMarker; the positions it hands on are in the pressed widget's coordinates. GUI
// thread only; the plot outlives it.
#include "components/core/CRelationMarker.h"
#include "components/qt/QtMarkerFace.h"
#include "components/qt/RMObjects.h"

#include <QObject>

#include <memory>

namespace components {

class QtRelationFace : public QObject, public IRelationFace {
    Q_OBJECT
public:
    QtRelationFace(QCustomPlot* plot, CRelationMarker& relation, int index);
    ~QtRelationFace() override;

    IRMObject& Bar() override { return *bar_; }
    IMarkerLabel& Label() override { return *label_; }
    void PopupMenu(const std::vector<MarkerMenuItem>& items) override;

    ShapeWidget* BarWidget() const { return bar_->Control(); }
    QLabel* LabelWidget() const { return label_->Control(); }

protected:
    bool eventFilter(QObject* watched, QEvent* event) override;

private:
    CRelationMarker& relation_;
    std::unique_ptr<RMObject<ShapeWidget>> bar_;
    std::unique_ptr<ChartLabel> label_;
};

} // namespace components

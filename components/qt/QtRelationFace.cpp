/*
 * Builds the two widgets hidden and without any geometry logic of its own; the relation places and
 * shows them through the interface objects that Bar and Label return. The object installs itself
 * as event filter on both widgets, so either one starts, continues and ends the same drag. Handled
 * mouse events stop in the filter and do not reach the widgets themselves.
 */
#include "components/qt/QtRelationFace.h"

#include <QMenu>
#include <QMouseEvent>

#include <qcustomplot.h>

namespace components {

QtRelationFace::QtRelationFace(QCustomPlot* plot, CRelationMarker& relation, int index)
    : relation_(relation),
      bar_(std::make_unique<RMObject<ShapeWidget>>(plot, 1, 1, 1, 1)),
      label_(std::make_unique<ChartLabel>(plot, 15, 40, 0, 0))
{
    // The index makes the object names distinct, so index 2 gives "RelationBar2" and
    // "RelationLabel2".
    const QString number = QString::number(index);
    bar_->Control()->setObjectName("RelationBar" + number);
    bar_->Control()->SetPen(Qt::black);
    bar_->Control()->SetBrush(Qt::black);
    label_->Control()->setObjectName("RelationLabel" + number);
    for (QWidget* widget : {static_cast<QWidget*>(bar_->Control()),
                            static_cast<QWidget*>(label_->Control())}) {
        widget->setCursor(Qt::SizeAllCursor);
        widget->installEventFilter(this);
    }
}

QtRelationFace::~QtRelationFace()
{
    // Runs before the members delete the widgets. A widget that the plot has deleted first reads
    // as null, hence the test.
    for (QWidget* widget : {static_cast<QWidget*>(bar_->Control()),
                            static_cast<QWidget*>(label_->Control())})
        if (widget)
            widget->removeEventFilter(this);
}

void QtRelationFace::PopupMenu(const std::vector<MarkerMenuItem>& items)
{
    // popup returns at once, so the menu must outlive this call: it lives on the heap and deletes
    // itself on closing.
    auto* menu = new QMenu(label_->Control());
    menu->setObjectName("RelationMenu");
    menu->setAttribute(Qt::WA_DeleteOnClose);
    FillMarkerMenu(menu, items, label_->Control(),
                   [this](MarkerCommand, int tag) { relation_.MenuClick(tag); });
    menu->popup(QCursor::pos());
}

bool QtRelationFace::eventFilter(QObject*, QEvent* event)
{
    const QEvent::Type type = event->type();
    // Must come before the cast, which is valid for mouse events only.
    if (type != QEvent::MouseButtonPress && type != QEvent::MouseMove
        && type != QEvent::MouseButtonRelease)
        return false;
    auto* mouse = static_cast<QMouseEvent*>(event);
    switch (type) {
    case QEvent::MouseButtonPress: {
        const QPoint at = mouse->position().toPoint();
        const MarkerButton button = mouse->button() == Qt::LeftButton    ? MarkerButton::Left
                                    : mouse->button() == Qt::RightButton ? MarkerButton::Right
                                                                         : MarkerButton::Other;
        relation_.OnMouseDown(button, at.x(), at.y());
        return true;
    }
    case QEvent::MouseMove: {
        const QPoint at = mouse->position().toPoint();
        // A move event names no button of its own, so the held ones are read from buttons().
        relation_.OnMouseMove(at.x(), at.y(), mouse->buttons() & Qt::LeftButton);
        return true;
    }
    case QEvent::MouseButtonRelease:
        relation_.OnMouseUp();
        return true;
    default:
        return false;
    }
}

} // namespace components

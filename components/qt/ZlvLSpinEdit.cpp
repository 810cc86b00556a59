/*
 * Keeps the edit at its fixed left offset while the container follows its parent. Geometry events
 * arrive in the handlers here, which may set the geometry again; that loop ends in FillParent,
 * which does nothing once the container already covers the parent's rectangle.
 */
#include "components/qt/ZlvLSpinEdit.h"

#include <QEvent>

namespace components {

TZlvLSpinEdit::TZlvLSpinEdit(QWidget* parent)
    : QWidget(parent), edit_(new QLineEdit(this)), label_(new QLabel(this))
{
    edit_->setObjectName("Edit");
    label_->setObjectName("Label");
    label_->move(0, 0);
    if (parent)
        parent->installEventFilter(this);
    PlaceEdit();
}

void TZlvLSpinEdit::SetCaption(const QString& caption)
{
    label_->setText(caption);
    label_->adjustSize();
}

void TZlvLSpinEdit::SetAlign(TAlign align)
{
    align_ = align;
    if (align_ == TAlign::alClient)
        FillParent();
}

void TZlvLSpinEdit::resizeEvent(QResizeEvent* event)
{
    QWidget::resizeEvent(event);
    PlaceEdit();
    // FillParent may resize the container from inside this handler, so OnResize can be emitted for
    // the inner resize before the outer one.
    SetAlign(TAlign::alClient);
    emit OnResize();
}

void TZlvLSpinEdit::moveEvent(QMoveEvent* event)
{
    QWidget::moveEvent(event);
    PlaceEdit();
}

bool TZlvLSpinEdit::eventFilter(QObject* watched, QEvent* event)
{
    if (watched == parentWidget() && event->type() == QEvent::Resize && align_ == TAlign::alClient)
        FillParent();
    return QWidget::eventFilter(watched, event);
}

void TZlvLSpinEdit::FillParent()
{
    if (parentWidget() && geometry() != parentWidget()->rect())
        setGeometry(parentWidget()->rect());
}

void TZlvLSpinEdit::PlaceEdit() { edit_->move(kEditLeft, edit_->y()); }

} // namespace components

#include "components/qt/RMObjects.h"

#include <QPainter>

namespace components {

ShapeWidget::ShapeWidget(QWidget* parent) : QWidget(parent) {}

void ShapeWidget::SetPen(const QColor& color, Qt::PenStyle style)
{
    pen_ = color;
    penStyle_ = style;
    update();
}

void ShapeWidget::SetBrush(const QColor& color)
{
    brush_ = color;
    update();
}

void ShapeWidget::paintEvent(QPaintEvent*)
{
    QPainter painter(this);
    if (brush_.isValid())
        painter.fillRect(rect(), brush_);
    QPen pen(pen_);
    pen.setStyle(penStyle_);
    painter.setPen(pen);
    painter.setBrush(Qt::NoBrush);
    painter.drawRect(rect().adjusted(0, 0, -1, -1));
}

TExPanel::TExPanel(QWidget* parent) : QFrame(parent)
{
    setFocusPolicy(Qt::StrongFocus);
    setFrameStyle(QFrame::Panel | QFrame::Raised);
    setLineWidth(2);
}

void TExPanel::SetCaption(const QString& caption)
{
    caption_ = caption;
    update();
}

void TExPanel::SetColors(const QColor& face, const QColor& font)
{
    face_ = face;
    font_ = font;
    update();
}

void TExPanel::paintEvent(QPaintEvent* event)
{
    {
        QPainter painter(this);
        painter.fillRect(rect(), face_);
        painter.setPen(face_.darker(200));
        painter.drawRect(rect().adjusted(2, 2, -3, -3)); // the lowered inner bevel
        QFont bold = font();
        bold.setBold(true);
        painter.setFont(bold);
        painter.setPen(font_);
        painter.drawText(rect(), Qt::AlignCenter, caption_);
    }
    QFrame::paintEvent(event);
}

} // namespace components

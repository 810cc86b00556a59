#include "components/qt/RMObjects.h"

#include <QPainter>
#include <QStyle>
#include <QStyleOption>
#include <QTextDocument>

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
    const QRect r = rect();
    if (brush_.isValid())
        painter.fillRect(r, brush_);
    if (penStyle_ != Qt::SolidLine) {
        QPen pen(pen_);
        pen.setStyle(penStyle_);
        painter.setPen(pen);
        painter.setBrush(Qt::NoBrush);
        painter.drawRect(r.adjusted(0, 0, -1, -1));
        return;
    }
    // A solid outline one pixel wide is the four edge rows and columns; filled, they cost far
    // less than a stroke pixel by pixel. A shape of one pixel has no outline, as a stroke of
    // its empty rectangle has none; one filled with the pen's colour shows none.
    if ((r.width() == 1 && r.height() == 1) || brush_ == pen_)
        return;
    painter.fillRect(r.left(), r.top(), r.width(), 1, pen_);
    painter.fillRect(r.left(), r.bottom(), r.width(), 1, pen_);
    painter.fillRect(r.left(), r.top(), 1, r.height(), pen_);
    painter.fillRect(r.right(), r.top(), 1, r.height(), pen_);
}

StyleLook StyleLookOf(const QWidget& widget)
{
    QStyleOption option;
    option.initFrom(&widget);
    return {widget.style(), option.palette.cacheKey(), option.palette.currentColorGroup(),
            option.state};
}

// The text as a label without frame, margin or indent draws it.
void TextLabel::Draw(QPainter& painter) const
{
    QStyleOption option;
    option.initFrom(this);
    const bool rightToLeft = text().isRightToLeft();
    const int flags =
        static_cast<int>(QStyle::visualAlignment(rightToLeft ? Qt::RightToLeft : Qt::LeftToRight,
                                                 alignment()))
        | (rightToLeft ? Qt::TextForceRightToLeft : Qt::TextForceLeftToRight);
    style()->drawItemText(&painter, contentsRect(), flags, option.palette, isEnabled(), text(),
                          foregroundRole());
}

void TextLabel::paintEvent(QPaintEvent* event)
{
    if (textFormat() == Qt::RichText
        || (textFormat() == Qt::AutoText && Qt::mightBeRichText(text()))) {
        QLabel::paintEvent(event);
        return;
    }
    picture_.Paint(*this, {text(), font(), alignment(), StyleLookOf(*this)},
                   [this](QPainter& painter) { Draw(painter); });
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

void TExPanel::Draw(QPainter& painter)
{
    painter.fillRect(rect(), face_);
    painter.setPen(face_.darker(200));
    painter.drawRect(rect().adjusted(2, 2, -3, -3)); // the lowered inner bevel
    QFont bold = font();
    bold.setBold(true);
    painter.setFont(bold);
    painter.setPen(font_);
    painter.drawText(rect(), Qt::AlignCenter, caption_);
    drawFrame(&painter);
}

void TExPanel::paintEvent(QPaintEvent*)
{
    picture_.Paint(*this, {caption_, face_, font_, font(), StyleLookOf(*this)},
                   [this](QPainter& painter) { Draw(painter); });
}

} // namespace components

#pragma once
// The overlay objects of the chart over Qt widgets: RMObject owns one child widget of the chart
// and gives it the IRMObject geometry, visibility and z-order; ChartObject keeps its MoveBy
// inside the plot area; ShapeWidget draws a rectangle as a shape control does (pen and brush,
// a clear brush leaves the chart visible); TextLabel (the frame's texts) and TExPanel (the
// marker's focusable knob) copy a picture they keep, drawing it anew only when it changes. GUI
// thread only. A widget the chart deleted first is simply gone: the object then does nothing.
#include "components/core/ChartView.h"
#include "components/core/RMObject.h"
#include "components/qt/ColorValue.h"

#include <QFrame>
#include <QLabel>
#include <QPainter>
#include <QPixmap>
#include <QPointer>
#include <QStyle>
#include <QWidget>

namespace components {

// Interface: IRMObject or an interface derived from it that the subclass completes.
template <class T, class Interface = IRMObject>
class RMObject : public Interface {
public:
    // Creates the control on the parent with the given geometry, hidden.
    RMObject(QWidget* parent, int height, int width, int left, int top)
        : control_(new T(parent))
    {
        control_->setGeometry(left, top, width, height);
        control_->hide();
    }
    ~RMObject() override { delete control_.data(); }
    RMObject(const RMObject&) = delete;
    RMObject& operator=(const RMObject&) = delete;

    T* Control() const { return control_.data(); }

    int GetLeft() const override { return control_ ? control_->x() : 0; }
    int GetTop() const override { return control_ ? control_->y() : 0; }
    void SetLeft(int left) override
    {
        if (control_ && left != control_->x())
            control_->move(left, control_->y());
    }
    void SetTop(int top) override
    {
        if (control_ && top != control_->y())
            control_->move(control_->x(), top);
    }
    int GetWidth() const override { return control_ ? control_->width() : 0; }
    void SetWidth(int width) override
    {
        if (control_ && width != control_->width())
            control_->resize(width, control_->height());
    }
    int GetHeight() const override { return control_ ? control_->height() : 0; }
    void SetHeight(int height) override
    {
        if (control_ && height != control_->height())
            control_->resize(control_->width(), height);
    }
    void Hide() override
    {
        if (control_ && !control_->isHidden())
            control_->hide();
    }
    bool IsVisible() const override { return control_ && !control_->isHidden(); }
    void Show() override
    {
        if (control_ && control_->isHidden())
            control_->show();
    }
    void BringToFront() override
    {
        if (control_)
            control_->raise();
    }

private:
    QPointer<T> control_;
};

template <class T, class Interface = IRMObject>
class ChartObject : public RMObject<T, Interface> {
public:
    ChartObject(QWidget* chart, const IChartView& view, int height, int width, int left, int top)
        : RMObject<T, Interface>(chart, height, width, left, top), view_(view)
    {
    }
    void MoveBy(int dx, int dy) override { MoveInsidePlot(*this, view_.ChartRect(), dx, dy); }

private:
    const IChartView& view_;
};

// A rectangle with a pen (outline) and a brush (fill); no brush: the chart shows through.
class ShapeWidget : public QWidget {
    Q_OBJECT
public:
    explicit ShapeWidget(QWidget* parent);
    void SetPen(const QColor& color, Qt::PenStyle style = Qt::SolidLine);
    void SetBrush(const QColor& color); // an invalid colour: clear
    QColor PenColor() const { return pen_; }
    Qt::PenStyle PenStyle() const { return penStyle_; }

protected:
    void paintEvent(QPaintEvent* event) override;

private:
    QColor pen_ = Qt::black;
    Qt::PenStyle penStyle_ = Qt::SolidLine;
    QColor brush_ = Qt::white;
};

// A widget's picture kept from one paint to the next: drawn anew only when the widget's look
// (what the picture shows, a record with ==) or its size changes, otherwise only copied.
template <class Look>
class KeptPicture {
public:
    template <class Draw>
    void Paint(QWidget& widget, Look look, Draw draw)
    {
        const qreal ratio = widget.devicePixelRatioF();
        const QSize size = widget.size() * ratio;
        if (size.isEmpty())
            return;
        if (picture_.size() != size || picture_.devicePixelRatio() != ratio || !(look == look_)) {
            picture_ = QPixmap(size);
            picture_.setDevicePixelRatio(ratio);
            picture_.fill(Qt::transparent);
            QPainter painter(&picture_);
            painter.setFont(widget.font());
            painter.setLayoutDirection(widget.layoutDirection());
            draw(painter);
            look_ = std::move(look);
        }
        QPainter(&widget).drawPixmap(0, 0, picture_);
    }

private:
    Look look_{};
    QPixmap picture_;
};

// What a widget's style draws it with: the style, its palette in the colour group of its
// state, and the state.
struct StyleLook {
    const QStyle* style = nullptr;
    qint64 palette = 0;
    QPalette::ColorGroup group = QPalette::Active;
    QStyle::State state;
    bool operator==(const StyleLook&) const = default;
};
StyleLook StyleLookOf(const QWidget& widget);

// A label of plain text on the chart that keeps its picture until its text, font, colours or
// size change. Rich text is drawn as any label draws it.
class TextLabel : public QLabel {
    Q_OBJECT
public:
    using QLabel::QLabel;

protected:
    void paintEvent(QPaintEvent* event) override;

private:
    struct Look {
        QString text;
        QFont font;
        Qt::Alignment alignment;
        StyleLook style;
        bool operator==(const Look&) const = default;
    };
    void Draw(QPainter& painter) const;

    KeptPicture<Look> picture_;
};

// The marker's knob: a raised panel with a lowered inner bevel showing a bold caption; takes
// the focus (and the arrow keys) by Tab and by click.
class TExPanel : public QFrame {
    Q_OBJECT
public:
    explicit TExPanel(QWidget* parent);
    void SetCaption(const QString& caption);
    QString Caption() const { return caption_; }
    void SetColors(const QColor& face, const QColor& font);
    QColor FaceColor() const { return face_; }

protected:
    void paintEvent(QPaintEvent* event) override;

private:
    struct Look {
        QString caption;
        QColor face;
        QColor font;
        QFont captionFont;
        StyleLook style;
        bool operator==(const Look&) const = default;
    };
    void Draw(QPainter& painter);

    KeptPicture<Look> picture_;
    QString caption_;
    QColor face_ = QColor(0, 0, 128);
    QColor font_ = QColor(255, 0, 255);
};

} // namespace components

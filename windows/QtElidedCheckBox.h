#pragma once
// A check box whose caption, when it is longer than the room the box has, is cut with "…" and
// shown whole in its tooltip: a long caption (a dynamic calibration's conditions) never widens
// the panel the box stands in. Its size hints are those of its design caption.
#include <QCheckBox>

namespace windows {

class QtElidedCheckBox : public QCheckBox {
public:
    QtElidedCheckBox(const QString& caption, QWidget* parent);

    void SetFullText(const QString& text);
    const QString& FullText() const { return full_; }

    QSize sizeHint() const override { return hint_; }
    QSize minimumSizeHint() const override { return hint_; }

protected:
    void resizeEvent(QResizeEvent* event) override;

private:
    void Elide();

    QString full_;
    QSize hint_;
};

} // namespace windows

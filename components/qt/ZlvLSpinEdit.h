#pragma once
// The labelled edit container: a caption label at (0, 0) and a single-line edit whose left edge
// is kept at 400 pixels after every change of the container's geometry. The container has an
// alignment of its own in its parent; alClient fills the parent and follows its size. Any resize
// of the container switches it to alClient, so an alignment set afterwards holds only until the
// next resize. GUI thread only.
#include <QLabel>
#include <QLineEdit>
#include <QWidget>

namespace components {

enum class TAlign { alNone, alTop, alBottom, alLeft, alRight, alClient };

class TZlvLSpinEdit : public QWidget {
    Q_OBJECT
public:
    static constexpr int kEditLeft = 400;

    explicit TZlvLSpinEdit(QWidget* parent = nullptr);

    QString Caption() const { return label_->text(); }
    void SetCaption(const QString& caption);
    int Width() const { return width(); }
    void SetWidth(int width) { resize(width, height()); }
    TAlign Align() const { return align_; }
    void SetAlign(TAlign align);
    void SetBounds(int left, int top, int width, int height) { setGeometry(left, top, width, height); }

    QLabel* Label() const { return label_; }
    QLineEdit* Edit() const { return edit_; }

signals:
    void OnResize();

protected:
    void resizeEvent(QResizeEvent* event) override;
    void moveEvent(QMoveEvent* event) override;
    bool eventFilter(QObject* watched, QEvent* event) override;

private:
    void FillParent();
    void PlaceEdit();

    QLineEdit* edit_;
    QLabel* label_;
    TAlign align_ = TAlign::alNone;
};

} // namespace components

/*
 * Shortens a check box caption with an ellipsis to fit the current width, redone on each resize
 * and text change from the full caption kept aside.
 */
#include "windows/QtElidedCheckBox.h"

namespace windows {

// The hint is taken while the whole caption is still shown, before any shortening.
QtElidedCheckBox::QtElidedCheckBox(const QString& caption, QWidget* parent)
    : QCheckBox(caption, parent), full_(caption), hint_(QCheckBox::sizeHint())
{
}

void QtElidedCheckBox::SetFullText(const QString& text)
{
    full_ = text;
    Elide();
}

void QtElidedCheckBox::resizeEvent(QResizeEvent* event)
{
    QCheckBox::resizeEvent(event);
    Elide();
}

void QtElidedCheckBox::Elide()
{
    // What the indicator and its spacing take of the width beside the caption.
    const int indicator = QCheckBox::sizeHint().width() - fontMetrics().horizontalAdvance(text());
    // With a hint of 140 and text 120 wide, the indicator takes 20, so a width of 100 leaves 80.
    const QString shown = fontMetrics().elidedText(full_, Qt::ElideRight, width() - indicator);
    // Setting text invalidates the layout, so an unchanged caption is not set again.
    if (shown != text())
        setText(shown);
    setToolTip(shown == full_ ? QString() : full_);
}

} // namespace windows

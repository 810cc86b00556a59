#pragma once
// What a one-line edit shows of its text, as it paints it.
#include <QLineEdit>
#include <QVariant>

namespace test_support {

// True when the edit shows its whole text: with the caret at the end the text has not scrolled
// (its start stays where it is with the caret at the start), and the caret at the end stays left
// of the text margin (a spin edit's button). The caret's rectangle reaches a few pixels either
// side of it: its centre is where it stands. Moves the caret, as a click would.
inline bool ShowsWholeText(QLineEdit& edit)
{
    const auto caretAt = [&edit](int position, bool paint) {
        edit.setCursorPosition(position);
        if (paint)
            edit.grab(); // the edit scrolls its text to the caret as it paints
        return edit.inputMethodQuery(Qt::ImCursorRectangle).toRect();
    };
    const int start = caretAt(0, true).center().x();
    const int end = caretAt(static_cast<int>(edit.text().size()), true).center().x();
    const int startScrolled = caretAt(0, false).center().x();
    return startScrolled == start && end < edit.width() - edit.textMargins().right();
}

} // namespace test_support

#pragma once
// Mouse events sent straight to a widget, and the popup menu a trigger opens, for the widget
// tests of the chart's overlays.
#include "support/ModalDialogs.h"
#include "support/QtTestSupport.h"

#include <QAction>
#include <QApplication>
#include <QDialog>
#include <QMenu>
#include <QMouseEvent>
#include <QTimer>

#include <gtest/gtest.h>

#include <functional>

namespace test_widgets {

inline void Send(QWidget* widget, QEvent::Type type, QPoint local, Qt::MouseButton button,
          Qt::MouseButtons buttons, Qt::KeyboardModifiers modifiers = Qt::NoModifier)
{
    QMouseEvent event(type, local, widget->mapToGlobal(local), button, buttons, modifiers);
    QApplication::sendEvent(widget, &event);
}

inline void Click(QWidget* widget, Qt::MouseButton button = Qt::LeftButton, QPoint at = {5, 5})
{
    Send(widget, QEvent::MouseButtonPress, at, button, button);
    Send(widget, QEvent::MouseButtonRelease, at, button, Qt::NoButton);
}

// A left-button drag by (dx, dy) in one step.
inline void Drag(QWidget* widget, int dx, int dy, Qt::KeyboardModifiers modifiers = Qt::NoModifier,
          QPoint from = {5, 5})
{
    Send(widget, QEvent::MouseButtonPress, from, Qt::LeftButton, Qt::LeftButton, modifiers);
    Send(widget, QEvent::MouseMove, from + QPoint(dx, dy), Qt::NoButton, Qt::LeftButton, modifiers);
    Send(widget, QEvent::MouseButtonRelease, from, Qt::LeftButton, Qt::NoButton, modifiers);
}

// Runs `act` on the popup menu that the trigger opens.
inline void WithPopupMenu(const std::function<void()>& trigger, const std::function<void(QMenu&)>& act)
{
    bool seen = false;
    QTimer::singleShot(0, [&] {
        if (auto* menu = qobject_cast<QMenu*>(QApplication::activePopupWidget())) {
            seen = true;
            act(*menu);
            menu->close();
        }
    });
    trigger();
    EXPECT_TRUE(test_support::WaitUntil([&] { return seen; }, 2000));
}

using test_support::WithModalDialog;

inline QAction* Item(QMenu& menu, const QString& caption)
{
    for (QAction* action : menu.actions())
        if (action->text() == caption)
            return action;
    return nullptr;
}

} // namespace test_widgets

#pragma once
// Reaching the service tool's controls in widget tests: by name, and typing into an edit as a
// user does.
#include <gtest/gtest.h>

#include <QApplication>
#include <QLineEdit>
#include <QTabWidget>
#include <QTest>
#include <QWidget>

namespace client_test {

template <class T>
T* Control(QWidget& form, const char* name)
{
    T* control = form.findChild<T*>(name);
    EXPECT_NE(control, nullptr) << name;
    return control;
}

// Shows a page the window hides and turns to it.
inline QWidget* ShowPage(QWidget& form, const char* name)
{
    auto* pages = Control<QTabWidget>(form, "PageControl1");
    auto* page = Control<QWidget>(form, name);
    pages->setTabVisible(pages->indexOf(page), true);
    pages->setCurrentWidget(page);
    QApplication::processEvents();
    return page;
}

inline void TypeInto(QLineEdit* edit, const QString& text)
{
    edit->selectAll();
    QTest::keyClick(edit, Qt::Key_Delete);
    QTest::keyClicks(edit, text);
}

} // namespace client_test

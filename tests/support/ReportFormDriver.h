#pragma once
// Drives the report manager form as a user does: clicks on its buttons and check boxes, keys
// typed into the entry cell of its data grid, its context menu, and the modal windows it opens.
#include "components/qt/ReportManagerForm.h"
#include "support/ChildProcess.h"
#include "support/Files.h"
#include "support/ModalDialogs.h"
#include "support/QtTestSupport.h"

#include <QAbstractButton>
#include <QContextMenuEvent>
#include <QElapsedTimer>
#include <QPointer>
#include <QStandardPaths>
#include <QTest>
#include <QTimer>

#include <gtest/gtest.h>

#include <functional>

namespace test_report {

inline QTableWidget* DataGrid(QWidget& form)
{
    return form.findChild<QTableWidget*>("StringGrid1");
}

inline QTableWidget* RelationGrid(QWidget& form)
{
    return form.findChild<QTableWidget*>("StringGrid2");
}

inline QStringList Column(const QTableWidget& grid, int c)
{
    QStringList texts;
    for (int r = 0; r < grid.rowCount(); ++r)
        texts << grid.item(r, c)->text();
    return texts;
}

inline QStringList Row(const QTableWidget& grid, int r)
{
    QStringList texts;
    for (int c = 0; c < grid.columnCount(); ++c)
        texts << grid.item(r, c)->text();
    return texts;
}

// The marker numbers labelled on the form's chart.
inline QStringList MarkLabels(const components::TfrmReportManager& form)
{
    QStringList names;
    for (int i = 0; i < form.Chart()->itemCount(); ++i)
        if (auto* text = qobject_cast<QCPItemText*>(form.Chart()->item(i)))
            names << text->text();
    return names;
}

// Clicks near the left edge, where a check box has its box.
inline void Click(QWidget& form, const char* name)
{
    auto* button = form.findChild<QAbstractButton*>(name);
    ASSERT_NE(button, nullptr) << name;
    QTest::mouseClick(button, Qt::LeftButton, {}, QPoint(8, button->height() / 2));
}

// Types the text key by key (any letters, not only those QTest::keyClicks knows).
inline void TypeText(QWidget& widget, const QString& text)
{
    for (const QChar c : text) {
        QKeyEvent press(QEvent::KeyPress, Qt::Key_unknown, Qt::NoModifier, QString(c));
        QApplication::sendEvent(&widget, &press);
        QKeyEvent release(QEvent::KeyRelease, Qt::Key_unknown, Qt::NoModifier, QString(c));
        QApplication::sendEvent(&widget, &release);
    }
}

// Types into the entry cell of the data grid and presses Enter.
inline void TypeEntry(QTableWidget& grid, const QString& text)
{
    const int last = grid.rowCount() - 1;
    grid.setFocus();
    grid.setCurrentCell(last, 1);
    QTest::keyClick(&grid, Qt::Key_F2);
    QLineEdit* editor = nullptr;
    ASSERT_TRUE(test_support::WaitUntil([&] {
        for (QLineEdit* e : grid.viewport()->findChildren<QLineEdit*>())
            if (e->isVisible())
                editor = e;
        return editor != nullptr;
    }));
    const QPointer<QLineEdit> open = editor;
    QTest::keyClicks(editor, text);
    QTest::keyClick(editor, Qt::Key_Return);
    // The grid is rebuilt once the editor has closed: its entry cell holds the text no more.
    EXPECT_TRUE(test_support::WaitUntil([&] {
        const QTableWidgetItem* entry = grid.item(last, 1);
        return (!open || !open->isVisible()) && (!entry || entry->text() != text);
    }));
}

// "Удалить" from the context menu of a data grid row.
inline void DeleteRow(QWidget& form, int row)
{
    QTableWidget& grid = *DataGrid(form);
    const QPoint at = grid.visualItemRect(grid.item(row, 1)).center();
    QContextMenuEvent event(QContextMenuEvent::Mouse, at, grid.viewport()->mapToGlobal(at));
    QApplication::sendEvent(grid.viewport(), &event);
    auto* menu = form.findChild<QMenu*>("PopupMenu2");
    ASSERT_TRUE(test_support::WaitUntil([&] { return menu->isVisible(); }));
    QTest::mouseClick(menu, Qt::LeftButton, {}, menu->actionGeometry(menu->actions().at(0)).center());
}

// Runs `body` on the next modal dialog that `open` shows (open returns when that dialog closes),
// then closes the dialog unless the body did; false when no such dialog came.
inline bool OnModal(const std::function<void()>& open, const std::function<void(QWidget&)>& body)
{
    test_support::ModalDialogs dialogs({[&](QDialog& dialog) {
        body(dialog);
        if (dialog.isVisible())
            dialog.close();
    }});
    open();
    return dialogs.Done();
}

// The standard output of a program (poppler's tools) as UTF-8. The program is spawned as the
// programs of the build are: QProcess starts its child with vfork semantics, and that child then
// runs ThreadSanitizer's hooks in the test's own memory while the test's other threads go on,
// which ThreadSanitizer does not support.
inline QString Run(const QString& program, const QStringList& arguments)
{
    const QString path = QStandardPaths::findExecutable(program);
    EXPECT_FALSE(path.isEmpty()) << program.toStdString() << " is not installed";
    const test_support::TempFolder folder;
    const std::filesystem::path output = folder / "output";
    std::vector<std::string> words;
    for (const QString& argument : arguments)
        words.push_back(argument.toStdString());
    test_support::ChildProcess child(path.toStdString(), words, folder.path(), {}, output,
                                     test_support::ChildProcess::ClosedStream);
    EXPECT_TRUE(child.Ended(20000)) << program.toStdString();
    return QString::fromStdString(test_support::ReadFile(output));
}

} // namespace test_report

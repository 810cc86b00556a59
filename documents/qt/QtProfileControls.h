#pragma once
// The profile view of a Qt window's controls: controls are found by objectName among the
// window's descendants and sorted into the profile's control kinds.
//
//   Edit         QLineEdit (spin edits built on one included), QTextEdit, QPlainTextEdit
//   CheckBox     QCheckBox
//   RadioButton  QRadioButton
//   Chart        QCustomPlot (or a widget whose direct child is one); series are its
//                plottables, line series its QCPGraphs, named by objectName
//   TreeView     QTreeView; the absolute index counts every row in display order (pre-order)
//   ComboBox     QComboBox itself, not a class derived from it
//
// Values are set through the widgets' ordinary setters, so `textChanged`, `toggled`,
// `currentIndexChanged` and the tree's selection signals run as on a user's change.
#include "documents/profile_controls.h"

#include <QWidget>

#include <filesystem>

class QtProfileControlOwner : public IProfileControlOwner {
public:
    explicit QtProfileControlOwner(QWidget* owner) : owner_(owner) {}
    std::unique_ptr<IProfileControl> FindControl(std::string_view name) override;

private:
    QWidget* owner_;
};

// Developer aid: writes one line `cnts_names.push_back( "<name>" );` per single-line edit, check
// box, radio button, tree view and list view of the window, in creation order, the closing
// parts lined up after the longest edit, check box or radio button name; the lines are meant
// for a window's control-name list. Throws std::ios_base::failure "Не удалось открыть файл".
void write_control_names_file(QWidget* owner, const std::filesystem::path& path);

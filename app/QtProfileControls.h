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
#include "app/profile_controls.h"

#include <QWidget>

class QtProfileControlOwner : public IProfileControlOwner {
public:
    explicit QtProfileControlOwner(QWidget* owner) : owner_(owner) {}
    std::unique_ptr<IProfileControl> FindControl(std::string_view name) override;

private:
    QWidget* owner_;
};

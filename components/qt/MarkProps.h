#pragma once
// The marker dialog "Свойства маркера": a marker's mode (a tree of modes), frequency, offset,
// search range, traces and decimals. Every change reaches the marker at once; Cancel, Escape
// or the close box put it back as the dialog found it (MarkPropertiesModel holds the logic).
// Controls carry the names the marker code and the tests find them by. One dialog per marker
// set, shown for each marker that asks; it keeps its mode selection between openings.
// GUI thread only.
#include "components/core/MarkPropertiesModel.h"

#include <QDialog>

#include <memory>
#include <optional>

class QButtonGroup;
class QCheckBox;
class QComboBox;
class QGroupBox;
class QLabel;
class QLineEdit;
class QRadioButton;
class QTreeWidget;
class QTreeWidgetItem;

namespace components {

class TZlvSpinEdit;

class TMarkProperties : public QDialog {
    Q_OBJECT
public:
    explicit TMarkProperties(QWidget* parent);
    ~TMarkProperties() override;

    // Opens the dialog on the marker; the record applied on OK, nothing otherwise.
    std::optional<SMarkParams> ShowModal(CMarker& marker);
    // Selects the leaves of the mode with the state index (1 … 7).
    void TreeViewSelectItem(int stateIndex);

private:
    QGroupBox* BuildGroup(const char* name, const char* caption);
    void BuildTree();
    void FillSeries(QComboBox* box, int selectedTrace);
    void TreeViewModeChange();
    void OnParamsChange();
    void ShowLayout(int state);
    static int TraceOf(const QComboBox* box);

    std::unique_ptr<MarkPropertiesModel> model_;
    bool loading_ = false;
    int state_ = 0; // the mode leaf selected

    TZlvSpinEdit* fracDim_ = nullptr;
    TZlvSpinEdit* fracDim1_ = nullptr;
    QCheckBox* stat_ = nullptr;
    QTreeWidget* tree_ = nullptr;
    QGroupBox* groupFreq_ = nullptr;
    QGroupBox* groupDelta_ = nullptr;
    QGroupBox* groupRange_ = nullptr;
    QGroupBox* groupLink_ = nullptr;
    QLineEdit* frequency_ = nullptr;
    QLineEdit* deltaP_ = nullptr;
    QLabel* deltaUnits_ = nullptr;
    QRadioButton* alignLeft_ = nullptr;
    QRadioButton* alignRight_ = nullptr;
    QLineEdit* minFreq_ = nullptr;
    QLineEdit* maxFreq_ = nullptr;
    QComboBox* series1_ = nullptr;
    QComboBox* series2_ = nullptr;
};

} // namespace components

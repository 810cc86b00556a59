#pragma once
// The detector characteristic dialog of a device object: the file of each input's
// characteristic and the buttons that change it ("Изменить"), one for all three when
// "Загрузить одну для всех" is ticked. Closing it only hides it. The work is DetectorSelection's.
#include "app/DetectorSelection.h"

#include <QDialog>

#include <array>

class QCheckBox;
class QLineEdit;
class QPushButton;

class Tfrm_select_detect_cahr : public QDialog, private IDetectorSelectionView {
    Q_OBJECT
public:
    Tfrm_select_detect_cahr(QWidget* owner, CalculateData& a, CalculateData& b, CalculateData& r);

protected:
    // Centred on the main window.
    void showEvent(QShowEvent* event) override;

private:
    void ShowPathText(int input, const std::string& text) override;
    void chb_one_for_allClick();

    QCheckBox* chb_one_for_all;
    std::array<QLineEdit*, 3> edits_{};   // edit_path_a, edit_path_b, edit_path_r
    std::array<QPushButton*, 3> buttons_{}; // but_load_a, but_load_b, but_load_r
    DetectorSelection selection_;
};

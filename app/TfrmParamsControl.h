#pragma once
// The display-parameters dialog "Параметры отображения": frequency precision and the pens of
// the traces of the measurement window it is attached to. Changes apply at once; OK keeps
// them, Cancel or closing any other way puts back what the window had when the dialog was
// attached (every trace's pen and the precision). Hiding detaches the dialog (the window is
// told); attaching to another window tells the previous one. One instance for the whole run,
// owned by the main window; shown without being modal. GUI thread only.
#include "windows/IParamsControlWindow.h"

#include <QDialog>

#include <vector>

class QComboBox;
class QPushButton;

// What a window had when the dialog was attached.
struct DisplaySnapshot {
    std::vector<TracePen> pens; // every trace, by index
    int precision = 0;

    static DisplaySnapshot Take(const IParamsControlWindow& window);
    void Restore(IParamsControlWindow& window) const;
};

class TfrmParamsControl : public QDialog {
public:
    explicit TfrmParamsControl(QWidget* owner);
    ~TfrmParamsControl() override;

    // Attaches the dialog to a window, or detaches it (nullptr).
    void SetTraceList(IParamsControlWindow* window);
    IParamsControlWindow* Window() const { return window_; }

    void reject() override;

protected:
    void hideEvent(QHideEvent* event) override;

private:
    void BuildControls();
    void TraceChanged();
    void WidthChanged();
    void ColorChosen();
    void Apply();
    void SelectColor(components::TColor color);
    void Detach();

    IParamsControlWindow* window_ = nullptr;
    DisplaySnapshot saved_;
    bool restoreOnClose_ = true;
    QComboBox* ComboBoxFreqAcc;
    QComboBox* ComboBoxTrace;
    QComboBox* ColorBoxLineColor;
    QComboBox* ComboBoxLineWidth;
    QComboBox* ComboBoxLineStyle;
    QPushButton* BitBtnOK;
    QPushButton* BitBtnCancel;
};

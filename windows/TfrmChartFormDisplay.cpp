// The measurement window's form: the bindings of the display channels and axes.
#include "windows/TfrmChartForm.h"

#include "components/qt/ZlvSpinEdit.h"
#include "windows/ChartWindow.h"
#include "windows/DisplayChannels.h"

#include <QAbstractButton>
#include <QComboBox>
#include <QSignalBlocker>

namespace windows {

// Call this after the widgets exist, because the connections look them up by name through
// controls. The lambdas hold a reference to the DisplayChannels inside logic, so that object has
// to live as long as the form can still emit. With this as the context object, the connections end
// when the form is destroyed.
void TfrmChartForm::BindDisplay(ChartWindow& logic)
{
    using components::TZlvSpinEdit;
    DisplayChannels& display = logic.Display();
    const auto spin = [this](const char* name) { return &controls->Get<TZlvSpinEdit>(name); };
    const auto check = [this](const char* name) { return &controls->Get<QAbstractButton>(name); };
    // The side number picks the widget names and is also what the handlers receive: side 1 binds
    // cmbRightUnits, edtMinR and edtMaxR and passes 1, side 0 takes the left-hand names.
    for (int side = 0; side < 2; ++side) {
        const bool right = side == 1;
        // activated comes only from a user's choice, so filling the combo box or setting its index
        // from code does not run the handler.
        connect(&controls->Get<QComboBox>(right ? "cmbRightUnits" : "cmbLeftUnits"), &QComboBox::activated, this,
                [&display, side] { display.OnUnitsChanged(side); });
        for (const char* name : {right ? "edtMinR" : "edtMinL", right ? "edtMaxR" : "edtMaxL"})
            connect(spin(name), &TZlvSpinEdit::OnValidate, this, [&display, side] { display.OnLimitsValidated(side); });
        for (const char* name : {right ? "edtRefLevelR" : "edtRefLevelL", right ? "edtRefScaleR" : "edtRefScaleL",
                                 right ? "edtRefPosR" : "edtRefPosL"})
            connect(spin(name), &TZlvSpinEdit::OnValidate, this, [&display, side] { display.OnRefLevelValidated(side); });
        // Unlike activated, toggled also fires when code changes the check state, so loading a
        // state into this box reaches the handler too.
        connect(check(right ? "chb_right_grid_enabled" : "chb_left_grid_enabled"), &QAbstractButton::toggled, this,
                [&display, side] { display.OnGridChecked(side); });
        connect(check(right ? "btn_right_grid_autoscale" : "btn_left_grid_autoscale"), &QAbstractButton::clicked,
                this, [&display, side] { display.OnAutoscale(side); });
    }
    // When one radio button takes over from the other, both emit toggled, one with false and one
    // with true. Reacting only to true runs the handler once per switch.
    for (const char* name : {"RadioButtonScaleAdaptive", "RadioButtonScaleFixed"})
        connect(check(name), &QAbstractButton::toggled, this, [&display](bool on) {
            if (on)
                display.OnGridModeClicked();
        });
    connect(check("chb_use_top_axis"), &QAbstractButton::toggled, this, [&display] { display.OnUseTopAxis(); });
    for (const char* name : {"rbt_top_axis_offset", "rbt_top_axis_limits"})
        connect(check(name), &QAbstractButton::toggled, this, [&display](bool on) {
            if (on)
                display.OnTopAxisModeClicked();
        });
    for (const char* name : {"edt_top_axis_offset", "edt_top_axis_min", "edt_top_axis_max"})
        connect(spin(name), &QLineEdit::textChanged, this, [&display] { display.ApplyTopAxisRange(); });
    connect(check("chb_top_axis_grid_enabled"), &QAbstractButton::toggled, this,
            [&display] { display.OnTopAxisGridChecked(); });
    // Each pair of frequency edits follows the other without running the other's handlers.
    TZlvSpinEdit* start = spin("edtMinFreq");
    TZlvSpinEdit* stop = spin("edtMaxFreq");
    TZlvSpinEdit* centre = spin("edt_cnt_freq");
    TZlvSpinEdit* span = spin("edt_delta_freq");
    for (TZlvSpinEdit* edit : {start, stop})
        connect(edit, &QLineEdit::textChanged, this, [&display, centre, span] {
            // The blockers drop everything these two edits emit until the lambda returns, not just
            // textChanged. Without them, a value written into centre or span would start the
            // centre/span handler, which could write back into the edit being typed in.
            const QSignalBlocker blockCentre(centre), blockSpan(span);
            display.OnStartStopChanged();
        });
    for (TZlvSpinEdit* edit : {centre, span})
        connect(edit, &QLineEdit::textChanged, this, [&display, start, stop] {
            const QSignalBlocker blockStart(start), blockStop(stop);
            display.OnCentreSpanChanged();
        });
}

} // namespace windows

#pragma once
// The controls of the service tool's window reached by name over its widgets: edits, memos,
// labels, buttons, check boxes and radio buttons, radio groups, combos, list boxes, the header
// grids and the pages' tabs. Message boxes and file dialogs go through the replaceable message
// service; the calibration chart draws the trace it is shown.
#include "client/Controls.h"

#include <QHash>
#include <QString>

class QWidget;
class QTabWidget;
class QCustomPlot;
class QCPItemStraightLine;

namespace client {

class QtControls : public IClientView {
public:
    // `form` holds every control as a child with the control's name.
    QtControls(QWidget& form, QTabWidget& pages, QCustomPlot& chart);

    std::string Text(std::string_view name) const override;
    void SetText(std::string_view name, const std::string& text) override;
    std::vector<std::string> Lines(std::string_view name) const override;
    void SetLines(std::string_view name, const std::vector<std::string>& lines) override;
    void AddLine(std::string_view name, const std::string& line) override;
    bool Checked(std::string_view name) const override;
    void SetChecked(std::string_view name, bool checked) override;
    int ItemIndex(std::string_view name) const override;
    void SetItemIndex(std::string_view name, int index) override;
    std::string Cell(std::string_view grid, int row) const override;
    void SetCell(std::string_view grid, int row, const std::string& text) override;
    bool Enabled(std::string_view name) const override;
    void SetEnabled(std::string_view name, bool enabled) override;
    bool Visible(std::string_view name) const override;
    void SetVisible(std::string_view name, bool visible) override;
    bool Current(std::string_view name) const override;
    void SetCurrent(std::string_view name, bool current) override;

    void ShowMessage(const std::string& text) override;
    void ShowError(const std::string& text) override;
    void ShowLastErrorBox(int error) override;
    std::string AskSaveFileName(const std::string& proposed) override;
    std::string AskOpenFileName(const std::string& filter, const std::string& suffix) override;
    bool AskYesNo(const std::string& text) override;
    bool AskOkCancel(const std::string& text) override;
    void SetTimerActive(std::string_view timer, bool active) override;
    void ShowSeries(const Series& series, bool rebuilt) override;
    char DecimalSeparator() const override;
    void ZoomChart(const ChartRange& range) override;
    void UndoChartZoom() override;
    void MarkChart(std::optional<double> x) override;
    void ShowSeries2(const Series& series, bool visible) override;

    // The window has closed: no box or dialog comes up any more, a question is answered No
    // (Cancel) and a file dialog cancelled.
    void WindowClosed() { closed_ = true; }
    // Whether the tool is writing into a memo now: a change of its text then is not the user's.
    bool Writing() const { return writing_; }

private:
    QWidget& At(std::string_view name) const;
    void TakeFocusFrom(QWidget& w);

    QWidget& form_;
    QTabWidget& pages_;
    QCustomPlot& chart_;
    QHash<QString, QWidget*> widgets_;
    QCPItemStraightLine* mark_ = nullptr;
    bool closed_ = false;
    bool writing_ = false;
};

} // namespace client

#pragma once
// How the service tool's logic reaches the controls of its window: by the control's name, as the
// form names them. Edits and labels have a text, memos and list boxes lines, check boxes and
// radio buttons a checked state, combos, radio groups and list boxes an item index, the header
// grids a value cell per row. The Qt form implements it over its widgets, the tests with a
// ControlModel. An unknown name is a programming error (std::out_of_range).
#include <optional>
#include <string>
#include <string_view>
#include <vector>

namespace client {

struct Series;
struct ChartRange;

class IControls {
public:
    virtual ~IControls() = default;

    virtual std::string Text(std::string_view name) const = 0;
    virtual void SetText(std::string_view name, const std::string& text) = 0;
    virtual std::vector<std::string> Lines(std::string_view name) const = 0;
    virtual void SetLines(std::string_view name, const std::vector<std::string>& lines) = 0;
    virtual void AddLine(std::string_view name, const std::string& line) = 0;
    // Setting a state or an item runs no handler: only the user's click does.
    virtual bool Checked(std::string_view name) const = 0;
    virtual void SetChecked(std::string_view name, bool checked) = 0;
    virtual int ItemIndex(std::string_view name) const = 0;
    virtual void SetItemIndex(std::string_view name, int index) = 0;
    // Column 1 (the values) of a header grid.
    virtual std::string Cell(std::string_view grid, int row) const = 0;
    virtual void SetCell(std::string_view grid, int row, const std::string& text) = 0;
    virtual bool Enabled(std::string_view name) const = 0;
    virtual void SetEnabled(std::string_view name, bool enabled) = 0;
    virtual bool Visible(std::string_view name) const = 0;
    virtual void SetVisible(std::string_view name, bool visible) = 0;
    // A control showing a value read from the instrument looks current, or greyed as a value
    // that a later read did not confirm.
    virtual bool Current(std::string_view name) const = 0;
    virtual void SetCurrent(std::string_view name, bool current) = 0;
};

// What the window shows besides its controls: message boxes, the application's error box,
// the system error box, and the calibration chart's trace.
class IClientView : public IControls {
public:
    // A plain message box ("ShowMessage").
    virtual void ShowMessage(const std::string& text) = 0;
    // The application's box for an error that ended a handler.
    virtual void ShowError(const std::string& text) = 0;
    // The box captioned "GetLastError" with the system's text for an errno value.
    virtual void ShowLastErrorBox(int error) = 0;
    // Asks for a file name to save to; empty when cancelled.
    virtual std::string AskSaveFileName(const std::string& proposed) = 0;
    // Asks for an existing file to open ("Name (*.ext)" filters, ";;" between them); empty
    // when cancelled.
    virtual std::string AskOpenFileName(const std::string& filter, const std::string& suffix) = 0;
    // A question with Yes and No: true for Yes.
    virtual bool AskYesNo(const std::string& text) = 0;
    // A warning with OK and Cancel: true for OK.
    virtual bool AskOkCancel(const std::string& text) = 0;
    // Starts a timer of the window (its interval counts from now) or stops it.
    virtual void SetTimerActive(std::string_view timer, bool active) = 0;
    // The trace of the calibration chart changed: rebuilt (another point count) or in place.
    virtual void ShowSeries(const Series& series, bool rebuilt) = 0;
    // The window's decimal separator (the system's).
    virtual char DecimalSeparator() const = 0;

    // The calibration chart: shows a range, or both axes automatic again; the vertical line at
    // an extremum (none: removed); the second trace, shown or kept hidden.
    virtual void ZoomChart(const ChartRange& range) = 0;
    virtual void UndoChartZoom() = 0;
    virtual void MarkChart(std::optional<double> x) = 0;
    virtual void ShowSeries2(const Series& series, bool visible) = 0;
};

} // namespace client
